/*
 * Reads the guest account and proxy host from the machine-wide installation key and writes them,
 * together with fixed browser defaults, into the current user's settings. InstallationGuest starts
 * from the shipped values and replaces each one separately, so a partly filled key still gives a
 * complete result. InitAsGuest spreads that result over four subkeys; one that cannot be created
 * is skipped and the others are still written.
 */
#include "engine/transport/GuestDefaults.h"

#include <string_view>

#include "platform/registry/RegistryKey.h"
#include "platform/registry/SecretValue.h"

namespace qvr {

namespace {

constexpr char16_t kInstallationKey[] = u"SOFTWARE\\Velmora\\Installation";
constexpr char16_t kSettingsKey[] = u"Software\\Velmora\\Velmora\\Settings";
constexpr DWORD kInitialPasswordMark = 15471;

// Text values of the settings are stored without a terminating NUL.
void setText(plat::RegistryKey& key, std::u16string_view name, std::u16string_view text) {
    // The registry takes the size in bytes: a text of five characters is stored as 10 bytes, so a
    // reader has to rely on the stored length and not on a terminator.
    key.set(name, plat::kRegSz, text.data(), text.size() * sizeof(char16_t));
}

struct DwordValue {
    const char16_t* name;
    DWORD value;
};

void writeDwords(plat::RegistryKey& key, std::initializer_list<DwordValue> values) {
    for (const DwordValue& v : values) {
        key.setDword(v.name, v.value);
    }
}

}  // namespace

GuestCredentials InstallationGuest() {
    GuestCredentials guest{kShippedGuestName, kShippedGuestName, kShippedProxyHost};
    auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, kInstallationKey);
    if (!key) {
        return guest;
    }
    if (auto user = key->getString(u"GuestUser"); user && !user->empty()) {
        guest.user = *user;
    }
    // An empty password that is read successfully replaces the shipped one, unlike an empty user
    // name or host; the shipped password stays only when the read gives no value.
    if (auto password = plat::readSecretString(*key, u"GuestPassword")) {
        guest.password = *password;
    }
    if (auto host = key->getString(u"ProxyHost"); host && !host->empty()) {
        guest.proxyHost = *host;
    }
    return guest;
}

}  // namespace qvr

extern "C" int InitAsGuest() {
    using plat::Hive;
    using plat::RegistryKey;
    auto settings = RegistryKey::create(Hive::CurrentUser, qvr::kSettingsKey);
    if (!settings) {
        return 1;
    }
    // Read once up front, so the host written under Bit and the name and password written under
    // Security come from the same reading.
    qvr::GuestCredentials guest = qvr::InstallationGuest();
    auto sub = [&](const char16_t* name) {
        return RegistryKey::create(Hive::CurrentUser, std::u16string(qvr::kSettingsKey) + u"\\" + name);
    };
    if (auto advanced = sub(u"Advanced")) {
        qvr::writeDwords(*advanced, {{u"CacheSize", 409600}, {u"HistorySize", 409600}});
    }
    if (auto bit = sub(u"Bit")) {
        qvr::writeDwords(*bit, {{u"TimeOut", 90}, {u"Tunnel", 1}, {u"VOSK", 8001}});
        qvr::setText(*bit, u"Host", guest.proxyHost);
    }
    if (auto custom = sub(u"Custom")) {
        qvr::writeDwords(*custom, {{u"OpenPage", 0},
                                   {u"SettingsPage", 3},
                                   {u"HideStatus", 0},
                                   {u"HideLocation", 1},
                                   {u"DblClk", 0},
                                   {u"Follow", 0},
                                   {u"Start", 0}});
    }
    if (auto security = sub(u"Security")) {
        qvr::writeDwords(*security, {{u"Algorithm", 0},
                                     {u"QVRInitPass", qvr::kInitialPasswordMark},
                                     {u"Authenticate", 1},
                                     {u"AlwaysEncrypt", 1},
                                     {u"SavePassword", 1}});
        // Written with the counterpart of the readSecretString call in InstallationGuest; the user
        // name goes in as ordinary text.
        plat::writeSecretString(*security, u"Password", guest.password);
        qvr::setText(*security, u"Username", guest.user);
    }
    return 1;
}
