/*
 * Builds the export in a partial file and swaps it in for the target at the end. One ExportWriter
 * carries the state through all sections: the first write error, and the logo path picked up from
 * the APP records for the logo section that follows. Individual write results are not checked
 * along the way; the outcome is decided once, after the last section. The order of the sections
 * matters, since the import judges by the last one whether a file is whole.
 */
#include "core/database/FlatFileExport.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/database/CQVRDatabase.h"
#include "core/database/FlatFileFormat.h"
#include "core/database/FlatFileSettingsImage.h"
#include "core/database/RecordAccess.h"
#include "core/database/StagedSettings.h"
#include "core/services/Log.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/Error.h"
#include "platform/bytes/ByteOrder.h"
#include "platform/fs/File.h"
#include "platform/objectstore/PropertyDatabase.h"

using namespace velmora::flatfile;

namespace {

// Affects only the size of the single writes, not the file's content.
constexpr size_t kLogoChunk = 5000;
constexpr char16_t kPartialSuffix[] = u".part";
constexpr DWORD kLogoRecordId = 9999;
// A property id; less 1001, the first id of APP, it gives index 2 in the record's fields.
constexpr uint16_t kLogoPathField = 1003;

class ExportWriter {
public:
    explicit ExportWriter(plat::File& file) : file_(file) {}

    bool write(const std::vector<uint8_t>& bytes) { return writeBytes(bytes.data(), bytes.size()); }
    bool writeBytes(const uint8_t* data, size_t n) {
        // A failure sticks: once ok_ is false no further write reaches the file, so a later
        // success cannot hide a gap. A short write counts as a failure, and an empty buffer
        // succeeds without a call.
        ok_ = ok_ && (n == 0 || file_.write(data, n) == static_cast<int64_t>(n));
        return ok_;
    }
    bool ok() const { return ok_; }

    // Writes the kind's section; remembers the logo path while writing APP.
    void recordSection(CQVRDatabase& db, CONN_ELEM kind) {
        std::optional<DWORD> count = db.GetFullRecordCount(kind);
        if (!count) {
            return;
        }
        // Records are collected in memory first because the header goes before them and must carry
        // the number really encoded. With three records of which one cannot be read, the header
        // says 2; using *count would make the parser look for a third.
        std::vector<uint8_t> records;
        uint32_t written = 0;
        for (DWORD i = 0; i < *count; ++i) {
            auto fields = readRecordAt(db, kind, static_cast<LONG>(i), false);
            if (!fields || !appendRecord(records, static_cast<uint16_t>(kind), *fields)) {
                GetLog()->LogPrintf(u"export: record %lu of kind %u not written", static_cast<unsigned long>(i),
                                    unsigned{kind});
                continue;
            }
            ++written;
            // The indexing relies on appendRecord having succeeded: it has checked that the fields
            // match APP's layout. If several records have the logo id, the last one's path is
            // kept.
            if (kind == ELEM_APP && (*fields)[0].asU32() == kLogoRecordId) {
                logoPath_ = (*fields)[kLogoPathField - 1001].text;
            }
        }
        std::vector<uint8_t> header;
        appendSectionHeader(header, static_cast<uint16_t>(kind), written);
        write(header);
        write(records);
    }

    // Must run after the APP records were written, since they supply logoPath_. Without a path the
    // section is still written, with a count of 0 and no content.
    void logoSection() {
        std::vector<uint8_t> header;
        if (logoPath_.empty()) {
            appendSectionHeader(header, SECTION_APP_FILE, 0);
            write(header);
            return;
        }
        std::vector<uint8_t> logo;
        // The section's count is the logo's length in bytes and has 32 bits, so a larger file
        // cannot be described.
        if (!plat::readWholeFile(logoPath_, logo) || logo.size() > UINT32_MAX) {
            return;  // a logo that cannot be read has no section
        }
        appendSectionHeader(header, SECTION_APP_FILE, static_cast<uint32_t>(logo.size()));
        write(header);
        // A logo of 12000 bytes goes out as 5000, 5000 and 2000.
        for (size_t at = 0; at < logo.size(); at += kLogoChunk) {
            writeBytes(logo.data() + at, std::min(kLogoChunk, logo.size() - at));
        }
    }

    void rawSection(uint16_t id, const std::vector<uint8_t>& content) {
        std::vector<uint8_t> header;
        // The count is always 1 here; the parser takes the length of these sections from their id.
        appendSectionHeader(header, id, 1);
        write(header);
        write(content);
    }

private:
    plat::File& file_;
    bool ok_ = true;
    std::u16string logoPath_;
};

}  // namespace

extern "C" int MakeFlatFileFromDatabase(const WCHAR* path, int withOverrides, int corporate, DWORD userLevel) {
    if (!path) {
        return 0;
    }
    // Written beside the target and put in its place only when whole: an
    // export cut short (a full disk, a crash) leaves the previous file as it
    // was, never a shorter one that an import would take for complete.
    std::u16string target(path);
    std::u16string partial = target + kPartialSuffix;
    plat::File file = plat::File::open(partial, plat::kFileWrite, 0, plat::FileDisposition::CreateAlways);
    if (!file.isOpen()) {
        return 0;
    }
    CQVRDatabase db;
    ExportWriter writer(file);
    // Settings an interrupted import left staged are applied first: that
    // writes, which a read snapshot cannot.
    StagedSettings::applyStored();
    {
        // Every kind from one state of the databases, also while an import
        // commits beside the export.
        plat::ReadSnapshot snapshot;
        // Proxy servers stay last in this list: the import accepts a plain export only if it ends
        // with that section.
        for (CONN_ELEM kind : {ELEM_PHONE, ELEM_COUNTRY, ELEM_ISP, ELEM_CONN_TYPE, ELEM_EMAIL, ELEM_PROTOCOL,
                               ELEM_ROAMING, ELEM_OVERRIDE, ELEM_PROXY_SERVER}) {
            if (kind != ELEM_OVERRIDE || withOverrides == 1) {
                writer.recordSection(db, kind);
            }
        }
        if (corporate == 1) {
            for (CONN_ELEM kind : {ELEM_APP, ELEM_ACCESS, ELEM_DISABLE}) {
                writer.recordSection(db, kind);
            }
        }
    }
    if (corporate == 1) {
        writer.logoSection();
        VPN_CONFIG vpn{};
        GetVPNConfig(&vpn);
        writer.rawSection(SECTION_VPN_CONFIG, vpnConfigImage(vpn));
        SECURITY_CONFIG security{};
        GetSecurityConfig(&security);
        writer.rawSection(SECTION_SECURITY_CONFIG, securityConfigImage(security));
        WINS_CONFIG wins{};
        GetWINSConfig(&wins);
        writer.rawSection(SECTION_WINS_CONFIG, winsConfigImage(wins));
        // Must remain the last section of a corporate export: the import recognises a whole file
        // by it, and its presence marks the file as corporate. The value is the caller's argument.
        std::vector<uint8_t> level;
        plat::bytes::appendBE32(level, userLevel);
        writer.rawSection(SECTION_USER_LEVEL, level);
    }
    bool written = writer.ok() && file.flush();
    // Saved at once, because closing and deleting the partial file below may change the last
    // error; it is set again before returning.
    DWORD error = written ? 0 : plat::lastError();
    file.close();
    // The replacement is tried only after a complete write and with the file closed. If the
    // replacement itself fails, its own error is the one reported.
    if (!written || !plat::replaceFile(partial, target)) {
        if (written) {
            error = plat::lastError();
        }
        GetLog()->LogPrintf(u"export not written: %lu", static_cast<unsigned long>(error));
        plat::deleteFile(partial);
        plat::setLastError(error);
        return 0;
    }
    return 1;
}
