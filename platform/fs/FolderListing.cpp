/*
 * Lists the names in one device folder, either its files or its sub-folders, as sorted wide
 * strings. Both public calls share one walk over the host folder and differ only in the kind of
 * entry they keep.
 */
#include "platform/fs/FolderListing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/Error.h"
#include "platform/HostError.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/text/WideText.h"

namespace plat {

namespace {

enum class EntryKind { File, Folder };

std::optional<std::vector<std::u16string>> listEntries(std::u16string_view folderPath, EntryKind kind) {
    auto host = hostPathFor(folderPath);
    if (!host)
        return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_directory(*host, ec)) {
        setLastError(kErrPathNotFound);
        return std::nullopt;
    }
    std::vector<std::u16string> names;
    for (std::filesystem::directory_iterator it(*host, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // A link to a file is listed as a file, but a link to a folder is left out. The separate
        // error code makes an unreadable entry drop out without ending the walk.
        const bool wanted = kind == EntryKind::File ? it->is_regular_file(typeError)
                                                    : (it->is_directory(typeError) && !it->is_symlink(typeError));
        if (wanted)
            names.push_back(utf8ToWide(it->path().filename().string()));
    }
    // An error also ends the loop, so a partial list is discarded here.
    if (ec) {
        setLastErrorFromErrno(ec.value());
        return std::nullopt;
    }
    // The host gives no fixed order. Comparison is by code unit, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::optional<std::vector<std::u16string>> listFiles(std::u16string_view folderPath) {
    return listEntries(folderPath, EntryKind::File);
}

std::optional<std::vector<std::u16string>> listFolders(std::u16string_view folderPath) {
    return listEntries(folderPath, EntryKind::Folder);
}

}  // namespace plat
