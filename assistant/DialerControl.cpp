/*
 * Finds the phone dialer on disk and on screen, and closes it when the user agrees to free the
 * port. The install folder comes from the registry, while a running dialer is known only by its
 * window caption, so both window lookups depend on kDialerCaption. CloseDialer reports through its
 * result and an optional status that agree: TRUE goes with QVR_STATUS_NONE, FALSE with
 * QVR_STATUS_PHONE_BLOCKS.
 */
#include "assistant/DialerControl.h"

#include "assistant/ChooserMessage.h"
#include "assistant/ChooserResources.h"
#include "assistant/ChooserViewResources.h"
#include "assistant/WindowWait.h"
#include "core/connection/ConnStatus.h"
#include "core/services/Log.h"
#include "platform/Error.h"
#include "platform/fs/File.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"

namespace {

constexpr char16_t kDialerKey[] = u"SOFTWARE\\Apps\\Brakton Tavo Phone";
constexpr char16_t kDialerProgram[] = u"\\TavoPhone.exe";
// The stored folders are read as the device did, into 260-byte buffers.
constexpr size_t kFolderValueBytes = 260;

void setStatus(DWORD* status, DWORD value) {
    if (status)
        *status = value;
}

}  // namespace

BOOL GetDialerPath(std::u16string* path) {
    LogScope scope(u"GetDialerPath");
    LONG error = 0;
    auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, kDialerKey, &error);
    if (!key) {
        GetLog()->LogPrintfA("RegOpenKeyEx failed. Error = %d", int(error));
        return FALSE;
    }
    // A missing value counts as an empty folder, which leaves the bare program name at the root to
    // be tested. The first path wins when both files exist.
    std::u16string path1 = key->getString(u"InstallDir", kFolderValueBytes).value_or(u"") + kDialerProgram;
    std::u16string path2 = key->getString(u"InstlDir", kFolderValueBytes).value_or(u"") + kDialerProgram;
    GetLog()->LogPrintf(u"Path1 = %s", path1.c_str());
    GetLog()->LogPrintf(u"Path2 = %s", path2.c_str());
    if (plat::fileExists(path1)) {
        GetLog()->LogPrintf(u"Path1 %s found", path1.c_str());
        if (path)
            *path = path1;
        return TRUE;
    }
    if (plat::fileExists(path2)) {
        GetLog()->LogPrintf(u"Path2 %s found", path2.c_str());
        if (path)
            *path = path2;
        return TRUE;
    }
    return FALSE;
}

HWND GetDialerHandle() {
    LogScope scope(u"GetDialerHandle");
    return plat::ui::findWindow(nullptr, kDialerCaption);
}

BOOL CloseDialer(DWORD* status) {
    LogScope scope(u"CloseDialer");
    HWND dialer = plat::ui::findWindow(nullptr, kDialerCaption);
    // An absent dialer is success, so the caller can go on without the user being asked.
    if (!dialer) {
        GetLog()->LogWriteLine("Dialer not found");
        setStatus(status, QVR_STATUS_NONE);
        return TRUE;
    }
    GetLog()->LogWriteLine("Dialer found");
    int answer = ShowChooserMessage(nullptr, LoadChooserString(kTextCloseDialer),
                                    plat::ui::MB_YESNO | plat::ui::MB_ICONEXCLAMATION);
    if (answer != plat::ui::IDYES) {
        GetLog()->LogWriteLine("User doesn't want to close Dialer. returning FALSE.");
        setStatus(status, QVR_STATUS_PHONE_BLOCKS);
        return FALSE;
    }
    GetLog()->LogWriteLine("Closing Dialer..");
    // Posting only queues the request for the dialer's own message loop, so the close counts as
    // done when the window is gone; running out of time is reported like a refusal.
    plat::ui::postMessage(dialer, WM_QUIT, 1, 0);
    if (!WaitForWindowGone(dialer, kDialerCaption, kProgramWindowWaitMs)) {
        GetLog()->LogWriteLine("Dialer did not close in time");
        setStatus(status, QVR_STATUS_PHONE_BLOCKS);
        return FALSE;
    }
    setStatus(status, QVR_STATUS_NONE);
    return TRUE;
}
