#pragma once
// The SIM PIN the person chose to keep (HKLM\SOFTWARE\Velmora\Connection,
// value SimPIN), stored protected.

#include <string>

#include "platform/Types.h"

// FALSE when none is stored or it cannot be read.
BOOL LoadSavedPin(std::u16string* pin);
// Stores the PIN (empty forgets it); FALSE when it cannot be written.
BOOL SavePin(const std::u16string& pin);
