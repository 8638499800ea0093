/*
 * Walks a package's records once, in order, and sends each usable one to a page file in My
 * Documents or to the engine's cache. The choice rests on one piece of state, the path left by a
 * page-file record, which the next usable page record uses up. The language import makes the same
 * walk with page files switched off, then deletes the packages.
 */
#include "browser/PackageImport.h"

#include <optional>
#include <vector>

#include "browser/BookmarkFiles.h"
#include "browser/BrowserModule.h"
#include "browser/DrovixPackage.h"
#include "browser/ImportProgressWindow.h"
#include "browser/OfflineRecordFields.h"
#include "browser/OfflineReplyImport.h"
#include "browser/PageFile.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/widget/WidgetApi.h"
#include "platform/Error.h"
#include "platform/fs/File.h"
#include "platform/process/Process.h"

namespace qvrweb {

namespace {

constexpr uint8_t kPageFileKind = 14;
constexpr char kFiller[] = "vesm";
constexpr std::string_view kSubResourcePrefix = "nc:";
constexpr const char16_t* kLanguagePackages[] = {u"\\velmora_de.pdb", u"\\velmora_es.pdb", u"\\velmora_fr.pdb",
                                                 u"\\velmora_it.pdb", u"\\velmora_uk.pdb"};

// A record that can be used: its own tree is sound.
bool usable(const uint8_t* record) { return qvr::CheckRecordSet(record, qvr::RecordLength(record)) == qvr::kRecordOk; }

bool isSubResource(const uint8_t* record) {
    const char* url = qvr::RecordUrl(record);
    return url && std::string_view(url).substr(0, kSubResourcePrefix.size()) == kSubResourcePrefix;
}

// Fills up to the step at which PageFile expects the next record: a 10-byte record gets 2 filler
// bytes, a 12-byte one none. The four filler characters are enough for any length, even 0.
void writePadded(plat::File& file, const uint8_t* record) {
    const uint32_t length = qvr::RecordLength(record);
    file.write(record, length);
    const size_t filler = static_cast<size_t>(PageFile::step(length) - length);
    if (filler) {
        file.write(kFiller, filler);
    }
}

}  // namespace

DWORD ImportPackage(qvr::WidgetInstance* widget, HWND owner, std::u16string_view path, bool languagePackage) {
    std::vector<uint8_t> bytes;
    if (!plat::readWholeFile(path, bytes)) {
        const DWORD error = plat::lastError();
        // A zero error code would read as success to the caller, so a failed read without a code
        // gets a substitute.
        return error ? error : plat::kErrFileNotFound;
    }
    const uint8_t* data = bytes.data();
    if (!DrovixPackage::headerIsValid(data, bytes.size()) || DrovixPackage::recordCount(data) == 0) {
        return 0;
    }
    const std::vector<size_t> offsets = DrovixPackage::recordOffsets(data, bytes.size());
    const size_t count = DrovixPackage::recordCount(data);
    ImportProgressWindow progress(browserInstance(), owner);
    std::optional<std::u16string> pending;
    for (size_t i = 0; i < offsets.size(); ++i) {
        progress.show(i, count);
        const uint8_t* record = data + offsets[i];
        if (!usable(record)) {
            // A path that is waiting survives a skipped record, so a damaged record between a
            // page-file record and its page doesn't part them.
            continue;
        }
        const uint8_t kind = qvr::RecordKind(record);
        if (kind == kPageFileKind) {
            if (!languagePackage) {
                auto name = PageFileName(record, qvr::RecordLength(record));
                // A record without a usable name also clears an older waiting path, so the next
                // page can't land under the wrong name.
                pending = name ? OfflineReplyImport::PageFilePath(MyDocumentsFolder(), *name) : std::nullopt;
            }
            continue;
        }
        if (kind == qvr::kKindPage && pending) {
            plat::File file =
                plat::File::open(*pending, plat::kFileWrite, plat::kShareRead, plat::FileDisposition::CreateAlways);
            // One path serves one page; a later page needs its own page-file record or goes to the
            // cache.
            pending.reset();
            if (file.isOpen()) {
                writePadded(file, record);
            }
            // Sub-resources are passed over even when the file didn't open, so they don't reach
            // the cache without their page. With the page at 3 and sub-resources at 4 and 5, i
            // ends at 5 and the outer loop resumes at 6.
            while (i + 1 < offsets.size() && usable(data + offsets[i + 1]) && isSubResource(data + offsets[i + 1])) {
                ++i;
                if (file.isOpen()) {
                    writePadded(file, data + offsets[i]);
                }
            }
            continue;
        }
        zorbAddToCache(widget, record);
    }
    return 0;
}

std::u16string StartPackagePath() { return MyDocumentsFolder() + u"\\QVRDrovix.pdb"; }

std::u16string LanguagePackagePath(DWORD primaryLanguage) {
    // The indexes follow the order of kLanguagePackages, whose last entry is the fallback, so the
    // two must change together.
    switch (primaryLanguage) {
    case 0x07: return MyDocumentsFolder() + kLanguagePackages[0];
    case 0x0A: return MyDocumentsFolder() + kLanguagePackages[1];
    case 0x0C: return MyDocumentsFolder() + kLanguagePackages[2];
    case 0x10: return MyDocumentsFolder() + kLanguagePackages[3];
    default: return MyDocumentsFolder() + kLanguagePackages[4];
    }
}

DWORD ImportLanguagePackage(qvr::WidgetInstance* widget, HWND owner) {
    const DWORD result = ImportPackage(widget, owner, LanguagePackagePath(plat::defaultPrimaryLanguage()), true);
    // Deletion has to follow the import, which reads one of these files, and happens even when
    // that import failed.
    for (const char16_t* name : kLanguagePackages) {
        plat::deleteFile(MyDocumentsFolder() + name);
    }
    return result;
}

}  // namespace qvrweb
