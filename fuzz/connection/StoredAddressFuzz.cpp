// Stored name-server addresses as the network settings dialogs read them back
// (from the connection database and the registry), and the typed field texts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/connection/dialogs/AddressRule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text(size / 2, u'\0');
    if (!text.empty())
        std::memcpy(text.data(), data, text.size() * sizeof(char16_t));
    AddressNumbers address = ParseStoredAddress(text);
    for (DWORD number : address) {
        if (number > 99999)
            __builtin_trap();
    }
    // A valid address reads back as itself.
    if (IsValidPrimaryAddress(address) && ParseStoredAddress(FormatAddress(address)) != address)
        __builtin_trap();
    DWORD field = AddressNumberOf(text);
    if (field != kNotAnAddressNumber && field > 99999)
        __builtin_trap();
    (void)AddressRuleHolds(address, address);
    (void)FormatSecondaryAddress(address);
    return 0;
}
