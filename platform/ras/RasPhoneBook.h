#pragma once
// The device's dial-up phone book: named entries with their properties and
// dial parameters, kept in the registry under HKCU\Comm\RasBook\<name>. The
// password of the dial parameters is stored protected.

#include <string_view>

#include "platform/ras/RasTypes.h"

namespace plat::ras {

class RasPhoneBook {
public:
    // An empty name gives the system's default entry (a modem entry over PPP and IP).
    static DWORD getEntryProperties(std::u16string_view name, RasEntry* entry);
    static DWORD setEntryProperties(std::u16string_view name, const RasEntry& entry);
    // *hasPassword tells whether a password is stored.
    static DWORD getEntryDialParams(std::u16string_view name, RasDialParams* params, bool* hasPassword = nullptr);
    // The entry must exist; removePassword forgets a stored password.
    static DWORD setEntryDialParams(const RasDialParams& params, bool removePassword);
    // 0 when the name is valid and free, RAS_ERROR_ALREADY_EXISTS, RAS_ERROR_INVALID_NAME.
    static DWORD validateEntryName(std::u16string_view name);
    static DWORD deleteEntry(std::u16string_view name);
    static bool isValidName(std::u16string_view name);
};

}  // namespace plat::ras
