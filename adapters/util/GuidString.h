#pragma once
// Fresh GUID-shaped texts for the Connection Manager entries.

#include <string>

namespace qvrutil {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, made from the file
// time, the tick count and two numbers of the C library's generator.
void MakeGuidString(std::u16string& out);

}  // namespace qvrutil
