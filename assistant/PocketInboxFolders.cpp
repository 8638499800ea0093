/*
 * Builds and removes an account's folder tree in the mail client's store. Both functions open the
 * store for the one call and look the account up by name under the root. New folders need an
 * unused identifier, which is searched for again before each one because the previous folder has
 * just taken the last one found.
 */
#include "assistant/PocketInboxFolders.h"

#include <string>

#include "assistant/ChooserResources.h"
#include "platform/mail/PocketInboxStore.h"

using plat::mail::FolderId;
using plat::mail::FolderProperties;
using plat::mail::kFirstFolderId;
using plat::mail::kRootFolder;
using plat::mail::PocketInboxStore;

namespace ppc2000 {

namespace {

constexpr DWORD kFolderRecordKind = 2;

struct AccountSubfolder {
    UINT nameString;
    DWORD flags;
};

// Pairs each subfolder's name string with the flags of its property record; the order here is the
// order of creation.
constexpr AccountSubfolder kSubfolders[] = {
    {kStringInboxFolder, 65},
    {kStringOutboxFolder, 136},
    {kStringSentFolder, 264},
};

// The calling thread's last error as a result code; a failure that left no
// error still counts as one.
HRESULT lastErrorCode() {
    const DWORD error = plat::lastError();
    if (error == 0)
        return E_FAIL;
    // A positive code is a plain system error and is wrapped, so 5 becomes 0x80070005. A negative
    // one already has the form of a result code and passes unchanged.
    if (static_cast<int32_t>(error) > 0)
        return static_cast<HRESULT>(0x80070000u | (error & 0xFFFF));
    return static_cast<HRESULT>(error);
}

// The lowest identifier from 256 on that no folder has (kRootFolder when all are taken).
FolderId firstFreeIdentifier(PocketInboxStore& store) {
    std::u16string name;
    for (FolderId id = kFirstFolderId; id != kRootFolder; ++id) {
        if (!store.folderName(id, &name))
            return id;
    }
    return kRootFolder;
}

}  // namespace

HRESULT CreatePmailFolders(std::u16string_view account) {
    auto store = PocketInboxStore::open(true);
    // The error is read right after the failing call, before another call can replace it.
    if (!store)
        return lastErrorCode();
    FolderId accountFolder = 0;
    // An existing folder counts as success and is left as it is, so its subfolders are not added
    // again.
    if (store->findFolder(kRootFolder, account, &accountFolder))
        return S_OK;
    accountFolder = firstFreeIdentifier(*store);
    if (!store->putFolder(accountFolder, kRootFolder, account))
        return lastErrorCode();
    for (const AccountSubfolder& subfolder : kSubfolders) {
        // If no identifier from 256 on is taken, the account gets 256 and its subfolders 257, 258
        // and 259.
        const FolderId id = firstFreeIdentifier(*store);
        if (store->putFolder(id, accountFolder, LoadChooserString(subfolder.nameString)))
            store->setFolderProperties(id,
                                       FolderProperties{kFolderRecordKind, std::u16string(account), subfolder.flags});
    }
    return S_OK;
}

BOOL DeletePmailFolders(std::u16string_view account) {
    auto store = PocketInboxStore::open(true);
    if (!store)
        return FALSE;
    FolderId accountFolder = 0;
    // A folder that was not found is as good as deleted; another lookup error is a failure.
    if (!store->findFolder(kRootFolder, account, &accountFolder))
        return plat::lastError() == plat::kErrFileNotFound ? TRUE : FALSE;
    // Passing no name is how the store is asked to delete the folder.
    return store->putFolder(accountFolder, kRootFolder, std::nullopt) ? TRUE : FALSE;
}

}  // namespace ppc2000
