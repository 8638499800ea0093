/*
 * Moves the settings record between memory and four registry keys, with one load and one save
 * function for each key. A load function first puts its group at its defaults and then lays the
 * stored values over them, so whatever is missing keeps a defined value. A save function creates
 * its key and writes the group as it stands, deleting values that must not stay behind, such as a
 * password that is no longer to be remembered. The Security pair also keeps the password and its
 * QVRInitPass mark in step, since the mark decides how the next start treats the password.
 */
#include "browser/SettingsStore.h"

#include <algorithm>
#include <string_view>

#include "browser/BrowserModule.h"
#include "browser/SettingsKeys.h"
#include "browser/SettingsResources.h"
#include "engine/browser/LocalizedResourceId.h"
#include "engine/transport/GuestDefaults.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/SecretValue.h"
#include "platform/text/WideText.h"

namespace qvrweb {

namespace {

using plat::Hive;
using plat::RegistryKey;

// Stored sizes in bytes beyond which a text value is not taken.
constexpr size_t kHostMaxBytes = 130;
// 130 bytes are 65 UTF-16 units: 64 characters and a terminator.
constexpr size_t kUserNameMaxBytes = 130;
// 258 bytes are 129 UTF-16 units: 128 characters and a terminator.
constexpr size_t kCapabilityMaxBytes = 258;
// The default home page is cut to this many characters.
constexpr int kHomePageBufferChars = 261;

// Fills the whole array and not just its first character, so that nothing of a longer earlier text
// remains behind the terminator.
template <size_t N>
void clearField(char16_t (&field)[N]) {
    std::fill(std::begin(field), std::end(field), u'\0');
}

// The text of a string value, up to its first NUL or the end of its data;
// nullopt when the value is missing, not a string or longer than maxBytes.
std::optional<std::u16string> storedText(const RegistryKey& key, std::u16string_view name, size_t maxBytes = SIZE_MAX) {
    plat::RegValue value;
    if (key.query(name, &value, maxBytes) != 0 || (value.type != plat::kRegSz && value.type != plat::kRegExpandSz)) {
        return std::nullopt;
    }
    return plat::textOfStoredString(value.data);
}

// Takes a string value into a fixed field when it fits with its terminator;
// otherwise the field keeps what it holds.
template <size_t N>
bool readField(const RegistryKey& key, std::u16string_view name, size_t maxBytes, char16_t (&field)[N]) {
    auto text = storedText(key, name, maxBytes);
    // A text that doesn't fit is refused, not cut. For N = 65, a text of 64 characters is taken
    // and one of 65 is not, since the terminator needs the last place.
    if (!text || text->size() >= N) {
        return false;
    }
    plat::copyToField(field, N, *text);
    return true;
}

// Clears as well as sets, so the result doesn't depend on what the bit was before.
void setFlag(uint32_t& bits, uint32_t flag, bool on) { bits = on ? (bits | flag) : (bits & ~flag); }

// A missing value counts as 0, which makes off the default of each stored flag; any other number
// than 0 means on.
bool dwordSet(const RegistryKey& key, std::u16string_view name) { return key.getDword(name).value_or(0) != 0; }

std::u16string defaultHomePage() {
    const HINSTANCE module = browserInstance();
    char16_t buffer[kHomePageBufferChars] = {};
    plat::ui::loadString(module, qvr::LocalizedResourceId(module, IDS_HOME_PAGE, qvr::RT_STRING), buffer,
                         kHomePageBufferChars);
    return buffer;
}

// Serves both as the starting point of loadBit and as the reset in DefaultSettings, so the two
// can't drift apart.
void defaultBit(QVRSettings& s) {
    plat::copyToField(s.proxyHost, kProxyHostChars, qvr::kShippedProxyHost);
    s.proxyPort = kDefaultProxyPort;
    s.timeout = kDefaultTimeoutSeconds;
    s.transportBits = kTransportTunnel;
    plat::copyToField(s.capabilities, kCapabilityChars, kDefaultCapabilities);
}

// Resets kSecurityNewPassword with the other bits. loadSecurity relies on that, as it touches this
// bit only when it has read a password.
void zeroSecurity(QVRSettings& s) {
    clearField(s.engineUserName);
    clearField(s.userName);
    clearField(s.password);
    s.algorithm = 0;
    s.securityBits = 0;
}

// The texts are left without a value, not empty; setOptionalText saves that state by deleting the
// registry value.
void zeroCustom(QVRSettings& s) {
    s.homePage.reset();
    s.follow = 0;
    s.viewBits = 0;
    s.settingsPage = 0;
    s.openPage = 0;
    s.lastPage.reset();
}

void zeroAdvanced(QVRSettings& s) {
    s.historySize = 0;
    s.cacheSize = 0;
}

void loadBit(QVRSettings& s) {
    defaultBit(s);
    auto key = RegistryKey::open(Hive::CurrentUser, kSettingsBitKey);
    if (!key) {
        return;
    }
    readField(*key, u"Host", kHostMaxBytes, s.proxyHost);
    if (auto port = key->getDword(u"VOSK")) {
        // Only the low 16 bits of the stored number count: 73537, which is 65536 + 8001, gives
        // port 8001.
        s.proxyPort = static_cast<uint16_t>(*port & 0xFFFF);
    }
    if (auto timeout = key->getDword(u"Timeout")) {
        s.timeout = *timeout;
    }
    // The bit is on after each load, whatever the Tunnel value written by saveBit says; that value
    // is not read here.
    s.transportBits |= kTransportTunnel;
    readField(*key, u"CapString", kCapabilityMaxBytes, s.capabilities);
}

void loadSecurity(QVRSettings& s) {
    zeroSecurity(s);
    auto key = RegistryKey::open(Hive::CurrentUser, kSettingsSecurityKey);
    if (!key) {
        return;
    }
    if (readField(*key, u"Username", kUserNameMaxBytes, s.userName)) {
        // The engine's name is the user name in lower case, so "Anna" becomes "anna". It is not
        // stored but derived again at each load, and both names stay empty when Username can't be
        // read.
        plat::copyToField(s.engineUserName, kUserNameChars, plat::wideToLower(s.userName));
    }
    // Has to be settled first, because it decides whether the stored password is read or deleted.
    setFlag(s.securityBits, kSecuritySavePassword, dwordSet(*key, u"SavePassword"));
    if (s.securityBits & kSecuritySavePassword) {
        // A protected value, or a plain one from the installer or an older save.
        if (auto password = plat::readSecretString(*key, u"Password", kPasswordChars)) {
            plat::copyToField(s.password, kPasswordChars, *password);
            std::fill(password->begin(), password->end(), u'\0');
            // Only the exact mark makes the password a plain one. With the mark missing or holding
            // another number, the password counts as a digest.
            setFlag(s.securityBits, kSecurityNewPassword,
                    key->getDword(u"QVRInitPass").value_or(0) == kInitialPasswordMark);
        }
    } else {
        // Loading can therefore change the registry: when the password is not to be kept, a
        // leftover one is removed together with its mark.
        key->deleteValue(u"Password");
        key->deleteValue(u"QVRInitPass");
    }
    setFlag(s.securityBits, kSecurityAlwaysEncrypt, dwordSet(*key, u"AlwaysEncrypt"));
    setFlag(s.securityBits, kSecurityAuthenticate, dwordSet(*key, u"Authenticate"));
}

void loadCustom(QVRSettings& s) {
    zeroCustom(s);
    auto key = RegistryKey::open(Hive::CurrentUser, kSettingsCustomKey);
    if (key) {
        s.homePage = storedText(*key, u"HomePage");
    }
    // Filled in before the early return below, so a user without a Custom key still gets a home
    // page, as does one whose key lacks the value.
    if (!s.homePage) {
        s.homePage = defaultHomePage();
    }
    if (!key) {
        return;
    }
    s.follow = key->getDword(u"Follow").value_or(0);
    setFlag(s.viewBits, kViewDoubleClick, dwordSet(*key, u"DblClk"));
    setFlag(s.viewBits, kViewHideLocation, dwordSet(*key, u"HideLocation"));
    setFlag(s.viewBits, kViewHideStatus, dwordSet(*key, u"HideStatus"));
    // Taken without a range check; ShowSettingsSheet checks the number when it opens the sheet.
    s.settingsPage = key->getDword(u"SettingsPage").value_or(0);
    s.openPage = key->getDword(u"OpenPage").value_or(0);
    s.lastPage = storedText(*key, u"LastPage");
}

void loadAdvanced(QVRSettings& s) {
    zeroAdvanced(s);
    auto key = RegistryKey::open(Hive::CurrentUser, kSettingsAdvancedKey);
    if (!key) {
        return;
    }
    s.historySize = key->getDword(u"HistorySize").value_or(0);
    s.cacheSize = key->getDword(u"CacheSize").value_or(0);
}

void saveBit(const QVRSettings& s) {
    auto key = RegistryKey::create(Hive::CurrentUser, kSettingsBitKey);
    if (!key) {
        return;
    }
    key->setString(u"Host", s.proxyHost);
    key->setDword(u"VOSK", s.proxyPort);
    // Writes the masked bit itself, so the value is either 0 or kTransportTunnel.
    key->setDword(u"Tunnel", s.transportBits & kTransportTunnel);
    key->setDword(u"Timeout", s.timeout);
    key->setString(u"CapString", s.capabilities);
}

void saveSecurity(const QVRSettings& s) {
    auto key = RegistryKey::create(Hive::CurrentUser, kSettingsSecurityKey);
    if (!key) {
        return;
    }
    key->setString(u"Username", s.userName);
    // Normally the engine has replaced a new password by its digest before
    // a save; one that is still plain keeps the mark, so that the next start
    // hands it to the engine as a password and not as a digest.
    const bool plainPassword = (s.securityBits & kSecurityNewPassword) != 0;
    if (s.securityBits & kSecuritySavePassword) {
        plat::writeSecretString(*key, u"Password", s.password);
    } else {
        key->deleteValue(u"Password");
    }
    key->setDword(u"SavePassword", (s.securityBits & kSecuritySavePassword) ? 1 : 0);
    key->setDword(u"AlwaysEncrypt", (s.securityBits & kSecurityAlwaysEncrypt) ? 1 : 0);
    key->setDword(u"Authenticate", (s.securityBits & kSecurityAuthenticate) ? 1 : 0);
    key->setDword(u"Algorithm", s.algorithm);
    // The mark is kept only beside a stored plain password. Left standing next to a digest, it
    // would make the next load take the digest for a password and set kSecurityNewPassword.
    if (plainPassword && (s.securityBits & kSecuritySavePassword)) {
        key->setDword(u"QVRInitPass", kInitialPasswordMark);
    } else {
        key->deleteValue(u"QVRInitPass");
    }
}

// Keeps "no value" apart from an empty text: without a value the entry is deleted, and the next
// load finds it missing. For HomePage that brings back the default address.
void setOptionalText(RegistryKey& key, std::u16string_view name, const std::optional<std::u16string>& text) {
    if (text) {
        key.setString(name, *text);
    } else {
        key.deleteValue(name);
    }
}

void saveCustom(const QVRSettings& s) {
    auto key = RegistryKey::create(Hive::CurrentUser, kSettingsCustomKey);
    if (!key) {
        return;
    }
    setOptionalText(*key, u"HomePage", s.homePage);
    // Follow is loaded as the number it is but saved as 0 or 1, so a stored 5 comes back as 1
    // after a save.
    key->setDword(u"Follow", s.follow ? 1 : 0);
    key->setDword(u"DblClk", (s.viewBits & kViewDoubleClick) ? 1 : 0);
    key->setDword(u"HideLocation", (s.viewBits & kViewHideLocation) ? 1 : 0);
    key->setDword(u"HideStatus", (s.viewBits & kViewHideStatus) ? 1 : 0);
    key->setDword(u"SettingsPage", s.settingsPage);
    key->setDword(u"OpenPage", s.openPage);
    setOptionalText(*key, u"LastPage", s.lastPage);
}

void saveAdvanced(const QVRSettings& s) {
    auto key = RegistryKey::create(Hive::CurrentUser, kSettingsAdvancedKey);
    if (!key) {
        return;
    }
    key->setDword(u"HistorySize", s.historySize);
    key->setDword(u"CacheSize", s.cacheSize);
}

}  // namespace

// Each call fills its own group and needs nothing from the others. currentPage belongs to none of
// the groups, so it is neither loaded nor saved.
void LoadSettings(QVRSettings& settings) {
    loadBit(settings);
    loadSecurity(settings);
    loadCustom(settings);
    loadAdvanced(settings);
}

void SaveSettings(const QVRSettings& settings) {
    saveBit(settings);
    saveSecurity(settings);
    saveCustom(settings);
    saveAdvanced(settings);
}

// The home page has no value afterwards, with or without `fill`; the default address is put in by
// loadCustom, not here.
void DefaultSettings(QVRSettings& settings, bool fill) {
    settings.homePage.reset();
    if (!fill) {
        return;
    }
    defaultBit(settings);
    zeroSecurity(settings);
    zeroCustom(settings);
    zeroAdvanced(settings);
}

}  // namespace qvrweb
