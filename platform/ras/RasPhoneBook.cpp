/*
 * Keeps each phone book entry as one registry key whose values hold both the entry's properties
 * and its dial parameters. Names are turned into key paths by one helper, and missing values read
 * back as zero or empty text. The writers check lengths first, then write value by value and stop
 * at the first failure. Properties are written through a key that is created, while dial
 * parameters need a key that can already be opened, so an entry's properties have to be saved
 * before its user name and password.
 */
#include "platform/ras/RasPhoneBook.h"

#include "platform/registry/SecretValue.h"

namespace plat::ras {

namespace {

constexpr char16_t kBookKey[] = u"Comm\\RasBook";

std::u16string entryPath(std::u16string_view name) { return std::u16string(kBookKey) + u"\\" + std::u16string(name); }

// Falls back to empty text when the value gives no string, so an entry with only some of its
// values still loads.
std::u16string text(const RegistryKey& key, std::u16string_view name) { return key.getString(name).value_or(u""); }

DWORD number(const RegistryKey& key, std::u16string_view name) { return key.getDword(name).value_or(0); }

}  // namespace

// Rejects names that could not serve as a single key name under the book.
bool RasPhoneBook::isValidName(std::u16string_view name) {
    // The capacity counts the NUL, so with 21 the longest accepted name has 20 characters.
    if (name.empty() || name.size() >= kRasEntryNameChars)
        return false;
    if (name.front() == u' ' || name.front() == u'.')
        return false;
    for (char16_t c : name) {
        // A backslash would split the path made by entryPath into a deeper key; control characters
        // below 0x20 are refused too.
        if (c < 0x20 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
            c == u'>' || c == u'|')
            return false;
    }
    return true;
}

// On an error *entry is left as it was; otherwise it is replaced as a whole, so nothing the caller
// had in it survives.
DWORD RasPhoneBook::getEntryProperties(std::u16string_view name, RasEntry* entry) {
    if (!entry)
        return RAS_ERROR_INVALID_PARAMETER;
    if (name.empty()) {
        *entry = RasEntry{};
        entry->netProtocols = RASNP_Ip;
        entry->framingProtocol = RASFP_Ppp;
        entry->deviceType = u"modem";
        return RAS_OK;
    }
    auto key = RegistryKey::open(Hive::CurrentUser, entryPath(name));
    if (!key)
        return RAS_ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    RasEntry e;
    e.options = number(*key, u"Options");
    e.ipAddrDns = number(*key, u"Dns");
    e.ipAddrDnsAlt = number(*key, u"DnsAlt");
    e.ipAddrWins = number(*key, u"Wins");
    e.ipAddrWinsAlt = number(*key, u"WinsAlt");
    e.netProtocols = number(*key, u"NetProtocols");
    e.framingProtocol = number(*key, u"Framing");
    e.localPhoneNumber = text(*key, u"PhoneNumber");
    e.deviceType = text(*key, u"DeviceType");
    e.deviceName = text(*key, u"DeviceName");
    e.x25PadType = text(*key, u"X25PadType");
    e.x25Address = text(*key, u"X25Address");
    e.x25Facilities = text(*key, u"X25Facilities");
    e.x25UserData = text(*key, u"X25UserData");
    RegValue info;
    // Without a readable DevCfg the device configuration stays empty and the call still succeeds.
    if (key->query(u"DevCfg", &info) == 0)
        e.deviceInfo = std::move(info.data);
    *entry = std::move(e);
    return RAS_OK;
}

DWORD RasPhoneBook::setEntryProperties(std::u16string_view name, const RasEntry& e) {
    if (!isValidName(name))
        return RAS_ERROR_INVALID_NAME;
    // The phone number may have up to 128 characters and the device name up to 132 (33 + 100 - 1);
    // this is checked before the key is created, so a refused entry leaves no key behind.
    if (e.localPhoneNumber.size() >= kRasPhoneNumberChars || e.deviceName.size() >= kRasDeviceNameChars + 100)
        return RAS_ERROR_INVALID_PARAMETER;
    LONG error = 0;
    auto key = RegistryKey::create(Hive::CurrentUser, entryPath(name), nullptr, &error);
    if (!key)
        return RAS_ERROR_CANNOT_LOAD_PHONEBOOK;
    // The first failing write leaves its code in rc, and both helpers then skip the writes that
    // follow, which lets the list below go without checks.
    LONG rc = 0;
    auto dword = [&](std::u16string_view n, DWORD v) {
        if (rc == 0)
            rc = key->setDword(n, v);
    };
    auto sz = [&](std::u16string_view n, const std::u16string& v) {
        if (rc == 0)
            rc = key->setString(n, v);
    };
    dword(u"Options", e.options);
    dword(u"Dns", e.ipAddrDns);
    dword(u"DnsAlt", e.ipAddrDnsAlt);
    dword(u"Wins", e.ipAddrWins);
    dword(u"WinsAlt", e.ipAddrWinsAlt);
    dword(u"NetProtocols", e.netProtocols);
    dword(u"Framing", e.framingProtocol);
    sz(u"PhoneNumber", e.localPhoneNumber);
    sz(u"DeviceType", e.deviceType);
    sz(u"DeviceName", e.deviceName);
    sz(u"X25PadType", e.x25PadType);
    sz(u"X25Address", e.x25Address);
    sz(u"X25Facilities", e.x25Facilities);
    sz(u"X25UserData", e.x25UserData);
    if (rc == 0)
        rc = key->set(u"DevCfg", kRegBinary, e.deviceInfo.data(), e.deviceInfo.size());
    return rc == 0 ? RAS_OK : RAS_ERROR_CANNOT_LOAD_PHONEBOOK;
}

// The number and callback number are not stored here and come back empty; an empty number stands
// for the entry's own.
DWORD RasPhoneBook::getEntryDialParams(std::u16string_view name, RasDialParams* params, bool* hasPassword) {
    if (!params)
        return RAS_ERROR_INVALID_PARAMETER;
    auto key = RegistryKey::open(Hive::CurrentUser, entryPath(name));
    if (!key)
        return RAS_ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    RasDialParams p;
    p.entryName = std::u16string(name);
    p.userName = text(*key, u"User");
    p.domain = text(*key, u"Domain");
    std::optional<std::u16string> password = readSecretString(*key, u"Password", kRasPasswordChars);
    // A missing password also comes back as empty text, so this flag is what tells the two cases
    // apart.
    if (hasPassword)
        *hasPassword = password.has_value();
    p.password = password.value_or(u"");
    *params = std::move(p);
    return RAS_OK;
}

// User, domain and password are written in that order, each only if the one before succeeded.
DWORD RasPhoneBook::setEntryDialParams(const RasDialParams& params, bool removePassword) {
    if (params.userName.size() >= kRasUserNameChars || params.password.size() >= kRasPasswordChars)
        return RAS_ERROR_INVALID_PARAMETER;
    auto key = RegistryKey::open(Hive::CurrentUser, entryPath(params.entryName));
    if (!key)
        return RAS_ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    LONG rc = key->setString(u"User", params.userName);
    if (rc == 0)
        rc = key->setString(u"Domain", params.domain);
    if (rc == 0) {
        if (removePassword) {
            // The result is not taken into rc, so forgetting a password that was not stored still
            // counts as success.
            key->deleteValue(u"Password");
        } else {
            rc = writeSecretString(*key, u"Password", params.password);
        }
    }
    return rc == 0 ? RAS_OK : RAS_ERROR_CANNOT_LOAD_PHONEBOOK;
}

// The name's form is checked before the lookup, so an invalid name gets its own code and never
// reaches the registry.
DWORD RasPhoneBook::validateEntryName(std::u16string_view name) {
    if (!isValidName(name))
        return RAS_ERROR_INVALID_NAME;
    if (RegistryKey::open(Hive::CurrentUser, entryPath(name)))
        return RAS_ERROR_ALREADY_EXISTS;
    return RAS_OK;
}

DWORD RasPhoneBook::deleteEntry(std::u16string_view name) {
    // Opened first so that an unknown entry gets its own code; a failure of the deletion itself is
    // reported as a phone book error.
    if (!RegistryKey::open(Hive::CurrentUser, entryPath(name)))
        return RAS_ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    return RegistryKey::deleteKey(Hive::CurrentUser, entryPath(name)) == 0 ? RAS_OK : RAS_ERROR_CANNOT_LOAD_PHONEBOOK;
}

}  // namespace plat::ras
