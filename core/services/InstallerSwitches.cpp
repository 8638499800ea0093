#include "core/services/InstallerSwitches.h"

#include <algorithm>
#include <cstring>

#include "platform/registry/RegistryKey.h"

namespace {

constexpr char16_t kInstallerKey[] = u"Software\\Velmora\\Installer";
constexpr size_t kSwitchBytes = 4;
constexpr size_t kInstallDirBytes = 500;

// Reads a switch of at most 4 bytes whatever its type, as a little-endian word.
std::optional<DWORD> readSwitch(std::u16string_view name) {
    auto key = plat::RegistryKey::open(plat::Hive::CurrentUser, kInstallerKey);
    if (!key) {
        return std::nullopt;
    }
    plat::RegValue value;
    if (key->query(name, &value, kSwitchBytes) != 0) {
        return std::nullopt;
    }
    DWORD word = 0;
    std::memcpy(&word, value.data.data(), std::min(value.data.size(), sizeof word));
    return word;
}

}  // namespace

BOOL GetLanguageID(DWORD* language) {
    auto value = readSwitch(u"LanguageID");
    if (!value) {
        return FALSE;
    }
    if (language) {
        *language = *value;
    }
    return TRUE;
}

BOOL IsBraktonBuild() {
    auto value = readSwitch(u"BraktonBuild");
    return value && *value != 0 ? TRUE : FALSE;
}

BOOL IsCorpBuild() {
    auto value = readSwitch(u"CorpBuild");
    return value && *value != 0 ? TRUE : FALSE;
}

DWORD GetUserLevel() { return readSwitch(u"UserLevel").value_or(0); }

BOOL SetUserLevel(DWORD level) {
    auto key = plat::RegistryKey::create(plat::Hive::CurrentUser, kInstallerKey);
    if (!key) {
        return FALSE;
    }
    key->setDword(u"UserLevel", level);
    return TRUE;
}

std::optional<std::u16string> GetInstallDir() {
    auto key = plat::RegistryKey::open(plat::Hive::CurrentUser, kInstallerKey);
    if (!key) {
        return std::nullopt;
    }
    return key->getString(u"InstallDir", kInstallDirBytes);
}
