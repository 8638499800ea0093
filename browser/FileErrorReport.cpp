/*
 * Turns a file error into localized text and hands it to a loader sink. send builds the caption
 * and the message; the message picks a string resource by error code and fills in the file's name
 * and, for some codes, the system's reason. The strings come from one helper that loads them into
 * a buffer of fixed capacity.
 */
#include "browser/FileErrorReport.h"

#include <cstring>

#include "browser/BrowserModule.h"
#include "browser/BrowserStrings.h"
#include "engine/browser/LocalMemory.h"
#include "engine/browser/LocalizedResourceId.h"
#include "platform/Error.h"
#include "platform/text/Format.h"

namespace qvrweb {

namespace {

constexpr int kCaptionCapacity = 32;
constexpr int kFormatCapacity = 64;

std::u16string localString(UINT baseId, int capacity) {
    const HINSTANCE module = browserInstance();
    std::u16string buffer(static_cast<size_t>(capacity), u'\0');
    const int length =
        plat::ui::loadString(module, qvr::LocalizedResourceId(module, baseId, qvr::RT_STRING), buffer.data(), capacity);
    // The buffer is cut to the length reported, so a string that fails to load becomes empty text
    // and not a run of NULs.
    buffer.resize(static_cast<size_t>(length > 0 ? length : 0));
    return buffer;
}

UINT formatIdOf(FileError error) {
    switch (error) {
    case kFileOpenFailed: return IDS_FILE_OPEN_FAILED;
    case kFileMapFailed: return IDS_FILE_MAP_FAILED;
    case kFileNotDrovix: return IDS_FILE_NOT_DROVIX;
    case kFileNotPageFile: return IDS_FILE_NOT_PAGE_FILE;
    }
    // Reached for a value outside the enum, which then reads as a file that is no page file.
    return IDS_FILE_NOT_PAGE_FILE;
}

std::u16string systemReason(DWORD systemError) {
    switch (systemError) {
    case plat::kErrFileNotFound: return localString(IDS_SYSTEM_FILE_NOT_FOUND, kFormatCapacity);
    case plat::kErrPathNotFound: return localString(IDS_SYSTEM_PATH_NOT_FOUND, kFormatCapacity);
    case plat::kErrOutOfMemory: return localString(IDS_SYSTEM_OUT_OF_MEMORY, kFormatCapacity);
    default: return plat::formatWide(u"%u", static_cast<unsigned>(systemError));
    }
}

}  // namespace

std::u16string FileErrorReport::caption() { return localString(IDS_FILE_CAPTION, kCaptionCapacity); }

std::u16string FileErrorReport::message(FileError error, std::u16string_view fileName, DWORD systemError) {
    const std::u16string format = localString(formatIdOf(error), kFormatCapacity);
    const std::u16string name(fileName);
    const bool withReason = error == kFileOpenFailed || error == kFileMapFailed;
    // For 34 and 35 the reason stays empty, whatever system error is passed: their formats take
    // only the file's name.
    const std::u16string reason = withReason ? systemReason(systemError) : std::u16string();
    return plat::formatWide(format.c_str(), name.c_str(), reason.c_str());
}

void FileErrorReport::send(qvr::LoaderSink* sink, FileError error, std::u16string_view fileName, DWORD systemError) {
    if (!sink) {
        return;
    }
    const std::u16string title = caption();
    const std::u16string text = message(error, fileName, systemError);
    // The + 1 makes room for the NUL: a text of 40 characters takes 41 units, 82 bytes.
    auto* copy = static_cast<char16_t*>(qvr::memAlloc((text.size() + 1) * sizeof(char16_t)));
    if (!copy) {
        sink->table->onError(sink, 0, 0);
        return;
    }
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    sink->table->onError(sink, reinterpret_cast<uintptr_t>(title.c_str()), reinterpret_cast<uintptr_t>(copy));
    // The sink can use both texts only during onError: the copy is freed here and the title dies
    // with this function.
    qvr::memFree(copy);
}

}  // namespace qvrweb
