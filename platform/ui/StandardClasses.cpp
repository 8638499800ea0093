/*
 * Registers the window classes of the standard controls and gives controls two ways to report to
 * their parent, WM_COMMAND and WM_NOTIFY. Both reports are sent, not posted, so the parent has
 * handled them when the call returns.
 */
#include <mutex>

#include "platform/gdi/SystemColors.h"
#include "platform/ui/ButtonControl.h"
#include "platform/ui/ComboBoxControl.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/EditControl.h"
#include "platform/ui/ListBoxControl.h"
#include "platform/ui/StaticControl.h"

namespace plat::ui {

LRESULT dialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void registerCommonControlClasses();

void notifyParent(HWND control, WORD code) {
    HWND parent = getParent(control);
    if (parent) {
        sendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(getDlgCtrlID(control)), code),
                    reinterpret_cast<LPARAM>(control));
    }
}

// Fills in the whole header, so callers may pass an uninitialised one. The result is the parent's
// answer, or 0 without a parent, which TabControl takes as consent to a tab change.
LRESULT notifyParent(HWND control, NMHDR& header, UINT code) {
    header.hwndFrom = control;
    header.idFrom = static_cast<UINT_PTR>(getDlgCtrlID(control));
    header.code = code;
    HWND parent = getParent(control);
    return parent ? sendMessage(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

namespace {
void registerControl(const char16_t* name, WNDPROC proc, int windowExtra = 0, uintptr_t background = 0) {
    WNDCLASS windowClass;
    windowClass.style = CS_GLOBALCLASS | CS_DBLCLKS;
    windowClass.lpfnWndProc = proc;
    windowClass.cbWndExtra = windowExtra;
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    registerClass(windowClass);
}
}  // namespace

void ensureStandardClasses() {
    static std::once_flag once;
    // Threads arriving during the first call wait until it is done. Nothing run in here may call
    // ensureStandardClasses again, since that would deadlock on the same flag.
    std::call_once(once, [] {
        // Win32 takes a system colour as a class background by its index plus one, which keeps
        // colour 0 distinct from no background.
        uintptr_t window = gdi::COLOR_WINDOW + 1;
        registerControl(WC_STATIC, controlProc<StaticControl>, 0, window);
        registerControl(WC_BUTTON, controlProc<ButtonControl>, 0, window);
        registerControl(WC_EDIT, controlProc<EditControl>, 0, window);
        registerControl(WC_LISTBOX, controlProc<ListBoxControl>, 0, window);
        registerControl(WC_COMBOBOX, controlProc<ComboBoxControl>, 0, window);
        registerControl(WC_DIALOG, dialogWindowProc, 12, window);
        registerCommonControlClasses();
    });
}

}  // namespace plat::ui
