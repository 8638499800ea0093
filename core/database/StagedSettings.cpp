#include "core/database/StagedSettings.h"

#include <algorithm>
#include <optional>

#include "core/database/FlatFileImport.h"
#include "core/services/InstallerSwitches.h"
#include "core/services/Log.h"
#include "platform/Error.h"
#include "platform/fs/File.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/protect/DataProtection.h"

namespace {

// The database of a staged set: one record per setting.
constexpr char16_t kStagedDatabase[] = u"QVR_STAGED_SETTINGS_DB";
constexpr uint16_t kKindPropId = 1;
constexpr uint16_t kValuePropId = 2;  // the value, protected
constexpr size_t kLogoChunk = 5000;

StagedSettings::CommitHook g_commitHook = nullptr;

template <class T>
std::optional<T> valueOf(const std::vector<uint8_t>& bytes) {
    if (bytes.size() != sizeof(T)) {
        return std::nullopt;
    }
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

bool writeLogo(const std::vector<uint8_t>& logo) {
    std::u16string path = corporateLogoPath();
    for (size_t at = path.find(u'\\', 1); at != std::u16string::npos; at = path.find(u'\\', at + 1)) {
        plat::createDirectory(path.substr(0, at));
    }
    plat::File file = plat::File::open(path, plat::kFileWrite, 0, plat::FileDisposition::CreateAlways);
    if (!file.isOpen()) {
        return false;
    }
    for (size_t at = 0; at < logo.size(); at += kLogoChunk) {
        size_t n = std::min(kLogoChunk, logo.size() - at);
        if (file.write(logo.data() + at, n) != static_cast<int64_t>(n)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void StagedSettings::proxyHost(std::u16string_view host, WORD port) {
    std::vector<uint8_t> bytes = bytesOf(port);
    const auto* text = reinterpret_cast<const uint8_t*>(host.data());
    bytes.insert(bytes.end(), text, text + host.size() * sizeof(char16_t));
    add(Kind::ProxyHost, std::move(bytes));
}

bool StagedSettings::store() const {
    plat::PropertyDatabase::removeByName(kStagedDatabase);  // a set never applied is replaced
    if (entries_.empty()) {
        return true;
    }
    if (plat::PropertyDatabase::create(kStagedDatabase, 0, {}) == 0) {
        return false;
    }
    auto db = plat::PropertyDatabase::open(kStagedDatabase);
    if (!db) {
        return false;
    }
    for (const Entry& entry : entries_) {
        std::vector<plat::Property> props = {
            plat::Property::ofU32(kKindPropId, static_cast<uint32_t>(entry.kind)),
            plat::Property::ofBlob(kValuePropId, plat::protectData(entry.bytes.data(), entry.bytes.size()))};
        if (db->write(0, props) == 0) {
            return false;
        }
    }
    return true;
}

bool StagedSettings::apply(Kind kind, const std::vector<uint8_t>& bytes) {
    switch (kind) {
    case Kind::Selection:
        if (auto v = valueOf<CURRENT_SELECTION>(bytes))
            return WriteCurrentSelection(&*v) != FALSE;
        return false;
    case Kind::ProxyHost: {
        if (bytes.size() < sizeof(WORD) || (bytes.size() - sizeof(WORD)) % sizeof(char16_t) != 0) {
            return false;
        }
        WORD port = 0;
        std::memcpy(&port, bytes.data(), sizeof port);
        std::u16string host((bytes.size() - sizeof(WORD)) / sizeof(char16_t), u'\0');
        std::memcpy(host.data(), bytes.data() + sizeof(WORD), bytes.size() - sizeof(WORD));
        LONG status = putServerHostPort(host.c_str(), &port);
        if (status == static_cast<LONG>(plat::kErrFileNotFound)) {
            // No browser settings on the device yet (the browser makes them
            // when it is installed): there is nothing to point at the proxy,
            // and nothing to try again later.
            GetLog()->LogPrintf(u"no browser settings: default server host not written");
            return true;
        }
        GetLog()->LogPrintf(u"Wrote Default Server Host / Port");
        if (status != 0) {
            plat::setLastError(static_cast<DWORD>(status));
        }
        return status == 0;
    }
    case Kind::Vpn:
        if (auto v = valueOf<VPN_CONFIG>(bytes))
            return StoreVPNConfig(*v) != FALSE;
        return false;
    case Kind::Security:
        if (auto v = valueOf<SECURITY_CONFIG>(bytes))
            return StoreSecurityConfig(*v) != FALSE;
        return false;
    case Kind::Wins:
        if (auto v = valueOf<WINS_CONFIG>(bytes))
            return StoreWINSConfig(*v) != FALSE;
        return false;
    case Kind::UserLevel:
        if (auto v = valueOf<DWORD>(bytes))
            return SetUserLevel(*v) != FALSE;
        return false;
    case Kind::Logo: return writeLogo(bytes);
    }
    return false;
}

bool StagedSettings::applyStored() {
    // Most calls find nothing staged: say so without taking the write lock.
    if (!plat::PropertyDatabase::open(kStagedDatabase)) {
        return plat::lastError() == plat::kErrFileNotFound;
    }
    // Applied under the store's write lock: no other import can commit its
    // records (and stage their settings in place of these) between reading
    // the set and removing it, so the settings applied always belong to the
    // records committed last.
    static thread_local bool applying = false;
    if (applying) {
        return true;  // a database opened while applying: the outer call finishes
    }
    applying = true;
    struct Reset {
        ~Reset() { applying = false; }
    } reset;
    plat::Transaction transaction;
    if (!transaction.isOpen()) {
        GetLog()->LogPrintf(u"staged settings not applied: %lu", static_cast<unsigned long>(plat::lastError()));
        return false;
    }
    auto db = plat::PropertyDatabase::open(kStagedDatabase);
    if (!db) {
        return plat::lastError() == plat::kErrFileNotFound;  // another program applied it meanwhile
    }
    std::vector<std::pair<Kind, std::vector<uint8_t>>> entries;
    const std::vector<uint16_t> wanted = {kKindPropId, kValuePropId};
    for (auto oid = db->seek(plat::SeekType::Beginning, 0); oid; oid = db->seek(plat::SeekType::Current, 1)) {
        auto props = db->read(&wanted);
        if (!props || (*props)[0].missing || (*props)[1].missing) {
            GetLog()->LogPrintf(u"staged setting unreadable: %lu", static_cast<unsigned long>(plat::lastError()));
            continue;
        }
        auto plain = plat::unprotectData((*props)[1].blob.data(), (*props)[1].blob.size());
        if (!plain) {
            GetLog()->LogPrintf(u"staged setting %lu cannot be unprotected",
                                static_cast<unsigned long>((*props)[0].asU32()));
            continue;
        }
        entries.emplace_back(static_cast<Kind>((*props)[0].asU32()), std::move(*plain));
    }
    plat::ObjectId oid = db->oid();
    db.reset();
    DWORD failure = 0;
    for (const auto& [kind, bytes] : entries) {
        if (!apply(kind, bytes)) {
            failure = plat::lastError() ? plat::lastError() : plat::kErrInvalidData;
            GetLog()->LogPrintf(u"staged setting %lu not applied: %lu", static_cast<unsigned long>(kind),
                                static_cast<unsigned long>(failure));
        }
    }
    if (failure != 0) {
        // Kept for the next program that opens the database to apply again.
        plat::setLastError(failure);
        return false;
    }
    // Applying again after a crash right here writes the same values.
    if (!plat::PropertyDatabase::remove(oid) && plat::lastError() != plat::kErrFileNotFound) {
        return false;
    }
    return transaction.commit();
}

void StagedSettings::setCommitHook(CommitHook hook) { g_commitHook = hook; }

void StagedSettings::runCommitHook() {
    if (g_commitHook) {
        g_commitHook();
    }
}
