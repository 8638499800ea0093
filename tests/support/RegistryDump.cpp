/*
 * Walks both registry hives depth first and writes each key's path, then its values, then its
 * subkeys. Values and subkeys appear in enumeration order, without sorting.
 */
#include "tests/support/RegistryDump.h"

#include <cstdio>
#include <sstream>

#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"

namespace velmora::test {

namespace {

void dumpKey(plat::Hive hive, const std::u16string& path, std::ostringstream& out) {
    auto key = plat::RegistryKey::open(hive, path);
    if (!key) {
        // A key that cannot be opened still leaves a line, so it shows up in a comparison.
        out << "unopenable " << plat::wideToUtf8(path) << "\n";
        return;
    }
    out << (hive == plat::Hive::LocalMachine ? "HKLM\\" : "HKCU\\") << plat::wideToUtf8(path) << "\n";
    std::u16string name;
    plat::RegValue value;
    for (DWORD i = 0; key->enumValue(i, &name, &value) == 0; ++i) {
        out << "  " << plat::wideToUtf8(name) << " type " << value.type << " =";
        for (uint8_t byte : value.data) {
            char hex[4];
            // A space, two digits and the NUL fill the four chars exactly.
            std::snprintf(hex, sizeof hex, " %02x", byte);
            out << hex;
        }
        out << "\n";
    }
    for (DWORD i = 0; key->enumSubkey(i, &name) == 0; ++i) {
        // The hive's root has an empty path, so its subkeys get no leading backslash.
        dumpKey(hive, path.empty() ? name : path + u"\\" + name, out);
    }
}

}  // namespace

std::string dumpRegistry() {
    std::ostringstream out;
    dumpKey(plat::Hive::LocalMachine, u"", out);
    dumpKey(plat::Hive::CurrentUser, u"", out);
    return out.str();
}

}  // namespace velmora::test
