#pragma once
// The message for a status of the connection library (the CONN_STATUS codes,
// the entry builder's codes and the dialling states), in the current
// language. Never fails: a code without a text of its own gets the unknown
// error text with the number filled in.

#include <optional>
#include <string>

#include "platform/Types.h"

// The string id of a code's own text; nullopt for a code without one.
std::optional<UINT> ErrorTextId(DWORD status);

// The text; the win32 error text (4004) shows `systemError`.
std::u16string ErrorText(DWORD status, DWORD systemError);
