/*
 * Tells the user how an import goes: progress calls pump one window message each, and a failure
 * becomes a message box.
 */
#include "core/database/PalmImportMessages.h"

#include <string>

#include "core/services/Language.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessagePump.h"

namespace {

constexpr char16_t kCaption[] = u"Velmora";
constexpr UINT IDS_PDB_CANNOT_OPEN = 73;
constexpr UINT IDS_PDB_DAMAGED = 74;

// The loaded string is used as a format with the error as its int argument, so it must not ask for
// more than that.
void showFileMessage(UINT stringId, DWORD error) {
    std::u16string format = LoadLocalString(stringId);
    plat::ui::messageBox(plat::formatWide(format.c_str(), static_cast<int>(error)), kCaption,
                         plat::ui::MB_OK | plat::ui::MB_ICONEXCLAMATION);
}

}  // namespace

void PalmImportMessages::progress(ImportStep, DWORD) { plat::ui::pumpOneMessage(); }

void PalmImportMessages::failed(ImportStep, ImportFailure failure, DWORD error) {
    switch (failure) {
    case ImportFailure::NoDatabase:
        plat::ui::messageBox(u"Corporate Database does not exist, to make an update via ActiveSync.", kCaption,
                             plat::ui::MB_OK);
        break;
    case ImportFailure::CannotOpen: showFileMessage(IDS_PDB_CANNOT_OPEN, error); break;
    case ImportFailure::Damaged: showFileMessage(IDS_PDB_DAMAGED, 0); break;
    // Failures not listed here show nothing.
    default: break;
    }
}
