#pragma once
// The system's captions in the device's language: QVRUtil follows the
// primary language of the system's default locale alone.

#include "platform/Types.h"

namespace qvrutil {

// +100 English, +200 Italian, +300 Spanish, +400 French, +0 any other (German).
UINT SystemLanguageOffset();
// Loads caption `id` in the system's language into `buffer` of `length`
// characters; the characters copied (0 when missing).
int LoadSystemCaption(UINT id, char16_t* buffer, int length);

}  // namespace qvrutil
