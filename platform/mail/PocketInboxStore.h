#pragma once
// The folder store of the Pocket PC 2000 mail client (the Pocket Inbox), kept
// in <root>/system/pmailstore.db. Folders have 16-bit identifiers from 256
// upwards; kRootFolder stands for the root as a parent. Each folder may carry
// one property record. Opening gives a handle; closing is destroying it.
// Failing calls return false (or nullptr) and set plat::lastError():
// kErrFileNotFound for a missing store or folder, kErrAlreadyExists for a
// taken identifier or a name its parent already has, kErrPathNotFound for a
// missing parent, kErrInvalidParameter for an identifier outside the range,
// and the storage's error otherwise.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Types.h"
#include "platform/sqlite/Database.h"

namespace plat::mail {

using FolderId = uint16_t;
inline constexpr FolderId kRootFolder = 0xFFFF;
inline constexpr FolderId kFirstFolderId = 256;

// The property record of a folder.
struct FolderProperties {
    DWORD kind = 0;
    std::u16string account;
    DWORD flags = 0;

    bool operator==(const FolderProperties&) const = default;
};

class PocketInboxStore {
public:
    // Opens the device's store; with allowCreate a missing store is made empty.
    static std::unique_ptr<PocketInboxStore> open(bool allowCreate);
    ~PocketInboxStore();
    PocketInboxStore(const PocketInboxStore&) = delete;
    PocketInboxStore& operator=(const PocketInboxStore&) = delete;

    // The name of folder `id`.
    bool folderName(FolderId id, std::u16string* name);
    // The identifier of the folder named exactly `name` directly under `parent`.
    bool findFolder(FolderId parent, std::u16string_view name, FolderId* id);
    // With a name: creates folder `id` under `parent`. Without one: deletes
    // folder `id` with its subfolders and their property records.
    bool putFolder(FolderId id, FolderId parent, std::optional<std::u16string_view> name);
    // Sets (replaces) the property record of folder `id`.
    bool setFolderProperties(FolderId id, const FolderProperties& properties);
    // The property record of folder `id`; kErrNoData when it has none.
    bool folderProperties(FolderId id, FolderProperties* properties);

private:
    explicit PocketInboxStore(sqlite::Database db) : db_(std::move(db)) {}
    bool exists(FolderId id, bool* found);
    sqlite::Database db_;
};

}  // namespace plat::mail
