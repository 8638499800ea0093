/*
 * Moves settings between registry values and the caller's structs and strings. Readers open their
 * key and give up when it is absent; fixed-size fields pass through readField or readSecretField,
 * which refuse a text that would not fit. Writers turn a field back into text with fieldView and
 * send passwords and the SIM PIN command through writeSecretString. Nothing is cached here, so a
 * call goes to the registry afresh. The proxy functions differ: they work in the current user's
 * hive and need the key to exist already, even for writing.
 */
#include "core/settings/ConnectionSettings.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "core/services/Log.h"
#include "core/services/LogMasking.h"
#include "platform/Error.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/SecretValue.h"
#include "platform/text/WideText.h"

using plat::Hive;
using plat::RegistryKey;

namespace {

constexpr char16_t kConnectionKey[] = u"SOFTWARE\\Velmora\\Connection";
constexpr char16_t kVpnKey[] = u"SOFTWARE\\Velmora\\Connection\\VPN";
constexpr char16_t kSecurityKey[] = u"SOFTWARE\\Velmora\\Connection\\Security";
constexpr char16_t kBrowserBitKey[] = u"Software\\Velmora\\Velmora\\Settings\\Bit";

constexpr size_t kLongInitChars = 255;
constexpr size_t kSimPinChars = 20;       // 19 characters and the NUL
constexpr size_t kServerHostBytes = 255;  // 126 characters and the NUL
constexpr size_t kUserDataChars = 100;

// Readers open keys without creating them; only the Store functions create.
std::optional<RegistryKey> openKey(const char16_t* path) { return RegistryKey::open(Hive::LocalMachine, path); }
std::optional<RegistryKey> openConnection() { return openKey(kConnectionKey); }
std::optional<RegistryKey> createKey(const char16_t* path) { return RegistryKey::create(Hive::LocalMachine, path); }

// Reads a text value that must fit a field of `width` characters with its NUL.
template <size_t N>
bool readField(const RegistryKey& key, std::u16string_view name, WCHAR (&field)[N]) {
    // The limit is in bytes, NUL included: a field of 50 characters gives 100.
    auto text = key.getString(name, N * sizeof(WCHAR));
    // A text of N characters leaves no room for the NUL, so a field of 25 takes at most 24. The
    // field is untouched on failure.
    if (!text || text->size() >= N) {
        return false;
    }
    plat::copyToField(field, N, *text);
    return true;
}

// As readField, but for a protected value; here the limit is passed in characters, not bytes.
template <size_t N>
bool readSecretField(const RegistryKey& key, std::u16string_view name, WCHAR (&field)[N]) {
    auto text = plat::readSecretString(key, name, N);
    if (!text || text->size() >= N) {
        return false;
    }
    plat::copyToField(field, N, *text);
    return true;
}

// The text of a field up to its first NUL. The view points into the field itself, so it must not
// outlive the struct.
template <size_t N>
std::u16string_view fieldView(const WCHAR (&field)[N]) {
    size_t n = 0;
    // The bound is tested before the character is read: a field filled to the end without a NUL
    // gives all N characters and no read past it.
    while (n < N && field[n] != 0) {
        ++n;
    }
    return std::u16string_view(field, n);
}

// Writes *out only when the value was read; otherwise the caller's number stays.
bool readDword(const RegistryKey& key, std::u16string_view name, DWORD* out) {
    auto value = key.getDword(name);
    if (!value) {
        return false;
    }
    *out = *value;
    return true;
}

}  // namespace

// The null test has to come before the range test, which dereferences the pointer. For example 4
// stays 4, while 0, 5 and -1 give 1.
DWORD NormalizeProtocolId(const LONG* protocolId) {
    if (protocolId && *protocolId >= 1 && *protocolId <= 4) {
        return static_cast<DWORD>(*protocolId);
    }
    return 1;
}

BOOL ReadCurrentSelection(CURRENT_SELECTION* selection) {
    if (!selection) {
        return FALSE;
    }
    // Cleared before the key is opened, so a missing key leaves all fields 0. The fallbacks below
    // apply only when the key exists but a value does not.
    std::memset(selection, 0, sizeof *selection);
    auto key = openConnection();
    if (!key) {
        return FALSE;
    }
    auto read = [&](std::u16string_view name, LONG fallback) {
        auto value = key->getDword(name);
        // The cast restores negative numbers: -1 is stored as 0xFFFFFFFF and reads back as -1, the
        // same as a missing value for the id fields.
        return value ? static_cast<LONG>(*value) : fallback;
    };
    selection->ISPId = read(u"ISPId", -1);
    selection->PHONEId = read(u"PHONEId", -1);
    selection->CONN_TYPEId = read(u"CONN_TYPEId", -1);
    selection->COUNTRYId = read(u"COUNTRYId", -1);
    selection->SIMId = read(u"SIMId", -1);
    selection->PROTOCOLId = read(u"PROTOCOLId", -1);
    // Unlike the ids, a missing AUTODETECT reads as 1, so detection is on until it is switched
    // off.
    selection->AUTODETECT = read(u"AUTODETECT", 1);
    selection->PhoneNetwork = read(u"PhoneNetwork", -1);
    GetLog()->LogPrintf(u"phoneNetID = %ld", static_cast<long>(selection->PhoneNetwork));
    return TRUE;
}

BOOL WriteCurrentSelection(const CURRENT_SELECTION* selection) {
    if (!selection) {
        return FALSE;
    }
    auto key = createKey(kConnectionKey);
    if (!key) {
        return FALSE;
    }
    // The names must match those in ReadCurrentSelection, or a stored choice reads back as its
    // fallback.
    const std::pair<const char16_t*, LONG> values[] = {
        {u"ISPId", selection->ISPId},           {u"PHONEId", selection->PHONEId},
        {u"COUNTRYId", selection->COUNTRYId},   {u"CONN_TYPEId", selection->CONN_TYPEId},
        {u"SIMId", selection->SIMId},           {u"PROTOCOLId", selection->PROTOCOLId},
        {u"AUTODETECT", selection->AUTODETECT}, {u"PhoneNetwork", selection->PhoneNetwork},
    };
    // Stops at the first value that cannot be written; the selection is then
    // not stored, and the caller hears of it.
    for (const auto& [name, value] : values) {
        if (LONG status = key->setDword(name, static_cast<DWORD>(value)); status != 0) {
            GetLog()->LogPrintf(u"selection value %s not written: %ld", name, static_cast<long>(status));
            // Set after the log call, so that nothing done while logging can replace the error the
            // caller will look up.
            plat::setLastError(static_cast<DWORD>(status));
            return FALSE;
        }
    }
    return TRUE;
}

BOOL GetVPNConfig(VPN_CONFIG* config) {
    if (!config) {
        return FALSE;
    }
    auto key = openKey(kVpnKey);
    if (!key) {
        return FALSE;
    }
    // The chain ends at the first value that is missing or too long. On FALSE the fields before it
    // are already filled and the later ones keep what the caller had there, so the struct is to be
    // used only after TRUE.
    bool complete = readDword(*key, u"Active", &config->Active) && readField(*key, u"VPNhost", config->VPNhost) &&
                    readField(*key, u"VPNusername", config->VPNusername) &&
                    readSecretField(*key, u"VPNpassword", config->VPNpassword) &&
                    readField(*key, u"VPNp", config->VPNp) && readField(*key, u"VPNs", config->VPNs);
    return complete ? TRUE : FALSE;
}

BOOL StoreVPNConfig(VPN_CONFIG config) {
    auto key = createKey(kVpnKey);
    if (!key) {
        return FALSE;
    }
    key->setDword(u"Active", config.Active);
    // The texts are written in this order and the first failure ends the chain, leaving the later
    // values as they were. The password must go through writeSecretString, since GetVPNConfig
    // reads it with the matching secret reader.
    bool written = key->setString(u"VPNhost", fieldView(config.VPNhost)) == 0 &&
                   key->setString(u"VPNusername", fieldView(config.VPNusername)) == 0 &&
                   plat::writeSecretString(*key, u"VPNpassword", fieldView(config.VPNpassword)) == 0 &&
                   key->setString(u"VPNp", fieldView(config.VPNp)) == 0 &&
                   key->setString(u"VPNs", fieldView(config.VPNs)) == 0;
    return written ? TRUE : FALSE;
}

BOOL GetWINSConfig(WINS_CONFIG* config) {
    if (!config) {
        return FALSE;
    }
    auto key = openConnection();
    if (!key) {
        return FALSE;
    }
    // These two values lie directly in the connection key, not in a subkey. Both must be present
    // and have at most 24 characters; if only the second fails, WINSp has already been filled.
    bool complete = readField(*key, u"WINSp", config->WINSp) && readField(*key, u"WINSs", config->WINSs);
    return complete ? TRUE : FALSE;
}

BOOL StoreWINSConfig(WINS_CONFIG config) {
    auto key = createKey(kConnectionKey);
    if (!key) {
        return FALSE;
    }
    // WINSs is written only after WINSp succeeded, and TRUE means that both were stored.
    bool written = key->setString(u"WINSp", fieldView(config.WINSp)) == 0 &&
                   key->setString(u"WINSs", fieldView(config.WINSs)) == 0;
    return written ? TRUE : FALSE;
}

BOOL GetSecurityConfig(SECURITY_CONFIG* config) {
    if (!config) {
        return FALSE;
    }
    auto key = openKey(kSecurityKey);
    if (!key) {
        return FALSE;
    }
    // All four numbers are required: one missing value gives FALSE, with the fields read before it
    // already set.
    bool complete = readDword(*key, u"Active", &config->Active) &&
                    readDword(*key, u"ReqEncryption", &config->ReqEncryption) &&
                    readDword(*key, u"ReqMEncryption", &config->ReqMEncryption) &&
                    readDword(*key, u"ReqDEncryption", &config->ReqDEncryption);
    return complete ? TRUE : FALSE;
}

BOOL StoreSecurityConfig(SECURITY_CONFIG config) {
    auto key = createKey(kSecurityKey);
    if (!key) {
        return FALSE;
    }
    const std::pair<const char16_t*, DWORD> values[] = {
        {u"Active", config.Active},
        {u"ReqEncryption", config.ReqEncryption},
        {u"ReqMEncryption", config.ReqMEncryption},
        {u"ReqDEncryption", config.ReqDEncryption},
    };
    for (const auto& [name, value] : values) {
        if (key->setDword(name, value) != 0) {
            break;
        }
    }
    return TRUE;
}

void getLongInitString(std::u16string& text) {
    text.clear();
    if (auto key = openConnection()) {
        // One character more than the longest text, for the NUL: 256 characters, or 512 bytes.
        if (auto value = key->getString(u"RealLongInitString", (kLongInitChars + 1) * sizeof(WCHAR))) {
            text = *value;
        }
    }
    // The string can carry a PIN, so its digits are masked before they reach the log; the length
    // logged is that of the unmasked text.
    GetLog()->LogPrintf(u"iString:%s------- %d", maskPinDigits(text).c_str(), static_cast<int>(text.size()));
}

void setSimPinString(const std::u16string& command) {
    GetLog()->LogPrintf(u"new pin cmd: %s", maskPinDigits(command).c_str());
    auto key = createKey(kConnectionKey);
    if (!key) {
        return;
    }
    // Removal comes first, so an empty command ends with no stored value, and a new one never sits
    // beside or behind the old. Deleting a value that is absent is no obstacle: the result is only
    // logged.
    LONG result = key->deleteValue(u"SIMPINSAVED");
    GetLog()->LogPrintf(u"delete value: %08lx", static_cast<unsigned long>(result));
    if (!command.empty()) {
        plat::writeSecretString(*key, u"SIMPINSAVED", command);
    }
}

void getSimPinString(std::u16string& command) {
    // Cleared first, so the caller's old text cannot be taken for a PIN command when the key or
    // the value is missing.
    command.clear();
    if (auto key = openConnection()) {
        if (auto value = plat::readSecretString(*key, u"SIMPINSAVED", kSimPinChars)) {
            command = *value;
        }
    }
}

BOOL GetUserData(std::u16string& user, std::u16string& password) {
    user.clear();
    password.clear();
    auto key = openConnection();
    if (!key) {
        return FALSE;
    }
    // Missing values become empty texts and still give TRUE; callers that need a user name must
    // test for the empty text. The limit is 101 characters with the NUL, so 202 bytes.
    user = key->getString(u"UData1", (kUserDataChars + 1) * sizeof(WCHAR)).value_or(std::u16string());
    password = plat::readSecretString(*key, u"UData2", kUserDataChars + 1).value_or(std::u16string());
    return TRUE;
}

BOOL StoreUserData(const std::u16string& user, const std::u16string& password) {
    auto key = createKey(kConnectionKey);
    if (!key) {
        return FALSE;
    }
    // Views let substr cut without copying. With start 0 it cannot throw, and a shorter text
    // passes whole: 120 characters are cut to 100, 8 stay 8. The cut keeps the stored text within
    // what GetUserData reads.
    std::u16string_view userText(user);
    std::u16string_view passwordText(password);
    bool written = key->setString(u"UData1", userText.substr(0, kUserDataChars)) == 0 &&
                   plat::writeSecretString(*key, u"UData2", passwordText.substr(0, kUserDataChars)) == 0;
    return written ? TRUE : FALSE;
}

LONG putServerHostPort(const WCHAR* host, const WORD* port) {
    LONG error = 0;
    auto key = RegistryKey::open(Hive::CurrentUser, kBrowserBitKey, &error);
    if (!key) {
        // A failed open that reported no error must not return 0, which callers take as success.
        return error ? error : static_cast<LONG>(plat::kErrFileNotFound);
    }
    // A null host stores an empty text, whereas a null port leaves VOSK as it is.
    key->setString(u"Host", host ? std::u16string_view(host) : std::u16string_view());
    if (port) {
        key->setDword(u"VOSK", *port);
    }
    return 0;
}

LONG getServerHostPort(WCHAR* host, size_t hostCapacity, WORD* port) {
    LONG error = 0;
    auto key = RegistryKey::open(Hive::CurrentUser, kBrowserBitKey, &error);
    if (!key) {
        return error ? error : static_cast<LONG>(plat::kErrFileNotFound);
    }
    if (host && hostCapacity > 0) {
        // The smaller limit wins, in bytes: a buffer of 50 characters allows 100 bytes, one of 200
        // characters is held to 255.
        size_t limit = std::min(kServerHostBytes, hostCapacity * sizeof(WCHAR));
        auto text = key->getString(u"Host", limit);
        // A missing host empties the buffer instead of leaving the caller's old text in it.
        plat::copyToField(host, hostCapacity, text.value_or(std::u16string()));
    }
    plat::RegValue vosk;
    // Type and size are both checked before the bytes are copied, so memcpy reads exactly the four
    // bytes that are there. Any mismatch leaves *port alone, and the function still returns 0.
    if (port && key->query(u"VOSK", &vosk, sizeof(DWORD)) == 0 && vosk.type == plat::kRegDword &&
        vosk.data.size() == sizeof(DWORD)) {
        DWORD value = 0;
        // Copied rather than cast, because the byte buffer need not be aligned for a DWORD. A
        // value of 0x00011F41 gives port 0x1F41, which is 8001.
        std::memcpy(&value, vosk.data.data(), sizeof value);
        *port = static_cast<WORD>(value & 0xFFFF);
    }
    return 0;
}
