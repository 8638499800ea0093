#pragma once
// The message stores of the device, kept in the object store as the property
// database "MessageStores" of the device root: one record per store with its
// display name, its entry identifier and its receive folder's entry identifier.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mail/MessagingTypes.h"

namespace plat::mail {

struct StoreRecord {
    std::u16string displayName;
    EntryId entryId{};
    EntryId receiveFolderId{};
};

class StoreDirectory {
public:
    // Every store in the order they were made; nullopt when the database cannot be read.
    static std::optional<std::vector<StoreRecord>> list();
    // A new store; MAPI_E_COLLISION when a store of that name exists.
    static HRESULT create(std::u16string_view displayName, StoreRecord* out);
    // The store whose entry identifier or receive folder's identifier is `id`.
    static std::optional<StoreRecord> find(const EntryId& id);
    // Deletes that store; MAPI_E_NOT_FOUND when there is none.
    static HRESULT remove(const EntryId& id);
};

}  // namespace plat::mail
