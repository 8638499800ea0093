// Wizard data and LdapArray values come from the registry, which other
// programs write: parsing and updating them must stay within the bytes given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "adapters/util/LdapArray.h"
#include "adapters/util/WizDataRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    if (auto fields = qvrutil::WizDataRecord::parse(bytes)) {
        // What was read can be written again and reads back the same.
        fields->accountName = u"Fuzz";
        auto again = qvrutil::WizDataRecord::parse(qvrutil::WizDataRecord::build(*fields));
        if (!again || again->emailAddress != fields->emailAddress)
            __builtin_trap();
    }
    const std::vector<uint8_t> updated = qvrutil::LdapArray::withEntry(bytes, u"Fuzz", u"mail.example.org");
    if (updated.size() != bytes.size() && updated.size() != bytes.size() + qvrutil::kLdapEntrySize)
        __builtin_trap();
    return 0;
}
