#pragma once
// The SIM card in the device's radio, kept in <root>/system/sim.conf so that
// tests and tools can script it. Same text format as telephony.conf:
//
//   [sim]
//   present=1                    0: no SIM is inserted
//   init-error=0                 non-zero: starting the SIM manager fails with it
//
//   [file]                       one elementary file of the SIM
//   id=6F07                      its file id (hexadecimal)
//   data=08 29 26 10 32 54 76 98 10   its bytes in hexadecimal, blanks allowed
//   error=0                      non-zero: reading the file fails with it
//
// Codes may be decimal or 0x-hexadecimal (taken as their 32-bit pattern).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace plat {

struct SimFile {
    DWORD id = 0;
    std::vector<BYTE> data;
    LONG readError = 0;
};

struct SimCard {
    bool present = true;
    LONG initError = 0;
    std::vector<SimFile> files;

    const SimFile* findFile(DWORD id) const;

    // Parses the text of such a file; a [file] without a valid id or with
    // data that is not hexadecimal is left out.
    static SimCard parse(std::string_view text);
    std::string format() const;
    // Reads <root>/system/sim.conf; no file means no SIM.
    static SimCard load();
    // Writes it (tests and tools); 0 or an error code.
    DWORD save() const;
};

// "08 29 26" or "082926" -> bytes; nullopt when it is not whole hex bytes.
std::optional<std::vector<BYTE>> parseHexBytes(std::string_view text);

}  // namespace plat
