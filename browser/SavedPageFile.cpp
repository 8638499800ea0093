/*
 * Creates files under one name pattern and later recognises such names by their text alone,
 * without looking at the disk. The pattern in CreateOwnFile and the tests in IsOwnSavedPageFile
 * must therefore change together.
 */
#include "browser/SavedPageFile.h"

#include <atomic>

#include "platform/fs/File.h"
#include "platform/process/Process.h"
#include "platform/text/Format.h"
#include "platform/text/HexDigit.h"
#include "platform/text/WideText.h"

namespace qvrweb {

namespace {

constexpr std::u16string_view kPrefix = u"\\QVRWeb";
constexpr std::u16string_view kSavedExtension = u"tmp";
constexpr std::u16string_view kFileScheme = u"file:";
constexpr size_t kMaxHexDigits = 8;
constexpr int kAttempts = 64;

}  // namespace

std::optional<std::u16string> CreateOwnFile(std::u16string_view extension) {
    static std::atomic<uint32_t> counter{0};
    uint32_t seed = plat::tickCount() ^ (plat::processId() << 16);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // The counter outlives the call, so calls within the same tick start from different
        // numbers.
        const uint32_t number = (seed + counter++) & 0xFFFF;
        std::u16string name =
            std::u16string(kPrefix) + plat::formatWide(u"%X", number) + u"." + std::u16string(extension);
        // CreateNew fails on a name that exists, which sends the loop on to the next number.
        plat::File file = plat::File::open(name, plat::kFileWrite, 0, plat::FileDisposition::CreateNew);
        if (file.isOpen()) {
            return name;
        }
    }
    return std::nullopt;
}

bool IsOwnSavedPageFile(std::u16string_view path) {
    // The shortest name that fits has 12 characters, such as "\QVRWebA.tmp"; shorter text is
    // turned away before it is cut up.
    if (path.size() < kPrefix.size() + 1 + 1 + kSavedExtension.size() ||
        !plat::wideEqualsNoCase(path.substr(0, kPrefix.size()), kPrefix)) {
        return false;
    }
    std::u16string_view rest = path.substr(kPrefix.size());
    const size_t dot = rest.find(u'.');
    if (dot == std::u16string_view::npos || dot == 0 || dot > kMaxHexDigits ||
        !plat::wideEqualsNoCase(rest.substr(dot + 1), kSavedExtension)) {
        return false;
    }
    for (size_t i = 0; i < dot; ++i) {
        // Allowing only hex digits before the dot also keeps out a second backslash, so the path
        // can't lead into a folder.
        if (plat::hexDigitValue(rest[i]) < 0) {
            return false;
        }
    }
    return true;
}

std::optional<std::u16string> OwnSavedPageOf(std::u16string_view lastPage) {
    if (lastPage.size() <= kFileScheme.size() ||
        !plat::wideEqualsNoCase(lastPage.substr(0, kFileScheme.size()), kFileScheme)) {
        return std::nullopt;
    }
    std::u16string_view path = lastPage.substr(kFileScheme.size());
    if (!IsOwnSavedPageFile(path)) {
        return std::nullopt;
    }
    return std::u16string(path);
}

}  // namespace qvrweb
