#pragma once
// The mail client's LdapArray value: 528-byte entries, each an account name
// (bytes 0-129, UTF-16 zero-padded), a server (bytes 130-523) and a flag
// byte 524 = 1. Pure update of the value's bytes.

#include <cstdint>
#include <string_view>
#include <vector>

namespace qvrutil {

inline constexpr size_t kLdapEntrySize = 528;
inline constexpr size_t kLdapNameBytes = 130;
inline constexpr size_t kLdapServerBytes = 394;

class LdapArray {
public:
    // The value with the account's entry pointing at `server`: the first entry
    // of that account is rewritten in place; without one, a new entry goes
    // before all old ones. Texts longer than their fields are cut.
    static std::vector<uint8_t> withEntry(const std::vector<uint8_t>& value, std::u16string_view account,
                                          std::u16string_view server);
};

}  // namespace qvrutil
