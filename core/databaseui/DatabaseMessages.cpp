/*
 * Turns the database's notices into message boxes and keeps the program's window alive during long
 * work. A progress or between-databases call serves at most one window message and returns, while
 * a told text or a reported failure waits in a box.
 */
#include "core/databaseui/DatabaseMessages.h"

#include <string>

#include "core/services/Language.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessagePump.h"

namespace {

constexpr char16_t kCaption[] = u"Velmora";
constexpr UINT IDS_PDB_CANNOT_OPEN = 73;
constexpr UINT IDS_PDB_DAMAGED = 74;

void showFileMessage(UINT stringId, DWORD error) {
    std::u16string format = LoadLocalString(stringId);
    plat::ui::messageBox(plat::formatWide(format.c_str(), static_cast<int>(error)), kCaption,
                         plat::ui::MB_OK | plat::ui::MB_ICONEXCLAMATION);
}

}  // namespace

void DatabaseMessages::progress(ImportStep, DWORD) { plat::ui::pumpOneMessage(); }

void DatabaseMessages::failed(ImportStep, ImportFailure failure, DWORD error) {
    switch (failure) {
    case ImportFailure::NoDatabase:
        plat::ui::messageBox(u"Corporate Database does not exist, to make an update via ActiveSync.", kCaption,
                             plat::ui::MB_OK);
        break;
    case ImportFailure::CannotOpen: showFileMessage(IDS_PDB_CANNOT_OPEN, error); break;
    // The format gets 0 here, so the error code passed in is not shown for a damaged file.
    case ImportFailure::Damaged: showFileMessage(IDS_PDB_DAMAGED, 0); break;
    // Other failures end here without a box.
    default: break;
    }
}

void DatabaseMessages::betweenDatabases() { plat::ui::pumpOneMessage(); }

void DatabaseMessages::tell(std::u16string_view text) { plat::ui::messageBox(text, kCaption, plat::ui::MB_OK); }
