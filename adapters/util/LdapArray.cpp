/*
 * Returns an updated copy of a byte array made of fixed-size entries and leaves the input as it
 * is. The account name is first padded to the full width of its field, so that finding an entry is
 * a plain byte comparison.
 */
#include "adapters/util/LdapArray.h"

#include <algorithm>
#include <cstring>

namespace qvrutil {

namespace {

constexpr size_t kFlagOffset = 524;

// The text as zero-padded UTF-16 in a field of `bytes` bytes, keeping one
// terminating zero.
void putPaddedText(uint8_t* field, size_t bytes, std::u16string_view text) {
    std::memset(field, 0, bytes);
    // One unit is kept for the zero: a 130-byte field holds 64 characters and a 394-byte field
    // 196. The low byte of each is stored first.
    const size_t chars = std::min(text.size(), bytes / 2 - 1);
    for (size_t i = 0; i < chars; ++i) {
        field[2 * i] = static_cast<uint8_t>(text[i]);
        field[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
}

}  // namespace

std::vector<uint8_t> LdapArray::withEntry(const std::vector<uint8_t>& value, std::u16string_view account,
                                          std::u16string_view server) {
    uint8_t name[kLdapNameBytes];
    putPaddedText(name, sizeof name, account);

    std::vector<uint8_t> result = value;
    // Bytes at the end that do not make a whole entry are not compared, but they stay in the
    // result.
    for (size_t at = 0; at + kLdapEntrySize <= result.size(); at += kLdapEntrySize) {
        // The padding takes part in the comparison, so "ab" does not match "abc", and upper and
        // lower case differ.
        if (std::memcmp(result.data() + at, name, kLdapNameBytes) != 0)
            continue;
        uint8_t* entry = result.data() + at;
        std::memset(entry + kLdapNameBytes, 0, kLdapEntrySize - kLdapNameBytes);
        putPaddedText(entry + kLdapNameBytes, kLdapServerBytes, server);
        entry[kFlagOffset] = 1;
        return result;
    }
    std::vector<uint8_t> entry(kLdapEntrySize, 0);
    std::memcpy(entry.data(), name, kLdapNameBytes);
    putPaddedText(entry.data() + kLdapNameBytes, kLdapServerBytes, server);
    entry[kFlagOffset] = 1;
    entry.insert(entry.end(), value.begin(), value.end());
    return entry;
}

}  // namespace qvrutil
