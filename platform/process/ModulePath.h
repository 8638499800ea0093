#pragma once
// The device path of the code a library runs in, for a library that looks
// for its neighbours in its own folder.

#include <string>

namespace plat {

// The library or program whose code holds `address`: a library libName.so of
// the bin folder is "Name.dll" in the running program's folder (where loading
// by name finds it); the program itself is executablePath().
std::u16string modulePathContaining(const void* address);

}  // namespace plat
