/*
 * Reads and writes per-user installation settings in the registry. The four switches go through
 * readSwitch, which keeps one cached answer for each, a missing one as nullopt, and the public
 * getters turn nullopt into their own default. SetUserLevel and GetInstallDir open the key
 * themselves at each call.
 */
#include "core/services/InstallerSwitches.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/registry/RegistryCache.h"
#include "platform/registry/RegistryKey.h"

namespace {

constexpr char16_t kInstallerKey[] = u"Software\\Velmora\\Installer";
constexpr size_t kSwitchBytes = 4;
// Counted in bytes: 500 bytes hold 250 UTF-16 units.
constexpr size_t kInstallDirBytes = 500;

enum class Switch : size_t { LanguageID, BraktonBuild, CorpBuild, UserLevel, Count };
// Indexed by Switch, so the names must stand in the order of the enumerators; the assertion below
// checks only their number.
constexpr const char16_t* kSwitchNames[] = {u"LanguageID", u"BraktonBuild", u"CorpBuild", u"UserLevel"};
static_assert(std::size(kSwitchNames) == static_cast<size_t>(Switch::Count));

// Reads a switch of at most 4 bytes whatever its type, as a little-endian word.
std::optional<DWORD> readStoredSwitch(std::u16string_view name) {
    auto key = plat::RegistryKey::open(plat::Hive::CurrentUser, kInstallerKey);
    if (!key) {
        return std::nullopt;
    }
    plat::RegValue value;
    if (key->query(name, &value, kSwitchBytes) != 0) {
        return std::nullopt;
    }
    // Zeroed first, because a shorter value fills only the low bytes: the single byte 02 gives 2.
    DWORD word = 0;
    std::memcpy(&word, value.data.data(), std::min(value.data.size(), sizeof word));
    return word;
}

// The switches are asked on every string load (the language) and for every
// menu built (the edition); each is read again only after the registry changed.
std::optional<DWORD> readSwitch(Switch which) {
    using Kept = std::array<plat::RegistryCache<std::optional<DWORD>>, static_cast<size_t>(Switch::Count)>;
    // Not deleted, so a switch read during static destruction at exit still finds the caches.
    static auto* kept = new Kept();
    const size_t index = static_cast<size_t>(which);
    return (*kept)[index].get([index] { return readStoredSwitch(kSwitchNames[index]); });
}

}  // namespace

BOOL GetLanguageID(DWORD* language) {
    auto value = readSwitch(Switch::LanguageID);
    if (!value) {
        return FALSE;
    }
    // A null pointer asks only whether a language is stored.
    if (language) {
        *language = *value;
    }
    return TRUE;
}

BOOL IsBraktonBuild() {
    auto value = readSwitch(Switch::BraktonBuild);
    // Any nonzero word means on, not just 1.
    return value && *value != 0 ? TRUE : FALSE;
}

BOOL IsCorpBuild() {
    auto value = readSwitch(Switch::CorpBuild);
    return value && *value != 0 ? TRUE : FALSE;
}

DWORD GetUserLevel() { return readSwitch(Switch::UserLevel).value_or(0); }

BOOL SetUserLevel(DWORD level) {
    // Creates the key where needed, so a level can be stored before anything else is.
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
