// Scrambled texts come from imported database files: unscrambling any text
// must be safe, give half its length, and scramble back to the same digits.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/services/DecString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string stored(reinterpret_cast<const char*>(data), size);
    stored = stored.substr(0, stored.find('\0'));

    Decrypt::DecString unscrambler(stored.c_str());
    std::string plain(unscrambler.getString(), stored.size() / 2);
    if (plain.size() != stored.size() / 2)
        __builtin_trap();

    bool allHex = true;
    for (char c : stored)
        allHex = allHex && std::isxdigit(static_cast<unsigned char>(c));
    if (allHex && plain.find('\0') == std::string::npos) {
        Decrypt::DecString scrambler(plain.c_str());
        std::string again = scrambler.getEString();
        std::string expected = stored.substr(0, plain.size() * 2);
        for (char& c : expected)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (again != expected)
            __builtin_trap();
    }
    return 0;
}
