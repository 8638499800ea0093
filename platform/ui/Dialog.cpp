/*
 * Builds dialogs from templates, routes their messages and runs the modal ones. Creation hangs a
 * DialogState on the window at WM_NCCREATE, makes the controls, sends WM_INITDIALOG and only then
 * shows the dialog. From then on dialogWindowProc offers each message to the dialog's own
 * procedure first and falls back to defDlgProc. A modal call loops, passing messages through
 * isDialogMessage for the keyboard, until endDialog marks the shared state as ended or the window
 * is gone. The item functions at the end find a control by its id and tolerate a missing one.
 */
#include "platform/ui/Dialog.h"

#include <algorithm>

#include "platform/Error.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/SystemColors.h"
#include "platform/text/Format.h"
#include "platform/ui/Automation.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/Shell.h"

namespace plat::ui {

namespace {

// Owned by the dialog window. endDialog writes ended and result, and the modal loop reads them;
// ended is a flag of its own because any result, 0 included, is a valid answer.
class DialogState : public WindowState {
public:
    DLGPROC proc = nullptr;
    LPARAM param = 0;
    int templateId = 0;
    bool ended = false;
    INT_PTR result = 0;
    // The button Enter presses. A default push button in the template or DM_SETDEFID replaces it.
    WPARAM defaultId = IDOK;
};

// Carries the creation arguments through createWindow. It lives on the stack of
// createDialogWindow, so WM_NCCREATE copies its fields and keeps no pointer to it.
struct DialogCreation {
    DLGPROC proc = nullptr;
    LPARAM param = 0;
    int templateId = 0;
};

DialogState* stateOf(HWND dialog) { return windowStateAs<DialogState>(dialog); }

// Messages whose answer is the dialog procedure's own return value.
bool returnsProcValue(UINT message) {
    return message == WM_INITDIALOG || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
}

bool isTabStop(HWND control) {
    // The style bits must say all three: a tab stop, visible and not disabled.
    LONG_PTR style = getWindowLong(control, GWL_STYLE);
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

HWND buttonWithId(HWND dialog, int id) { return getDlgItem(dialog, id); }

}  // namespace

LRESULT dialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto state = std::make_unique<DialogState>();
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // A dialog window made without creation data still gets a state, but with no procedure, so
        // every message goes to the default handling.
        if (create && create->lpCreateParams) {
            const auto* creation = static_cast<const DialogCreation*>(create->lpCreateParams);
            state->proc = creation->proc;
            state->param = creation->param;
            state->templateId = creation->templateId;
        }
        setWindowState(dialog, std::move(state));
        return TRUE;
    }
    DialogState* state = stateOf(dialog);
    if (state && state->proc && message != WM_NCDESTROY) {
        // Cleared before each call, so that a procedure which sets no result answers 0 and not the
        // value left by an earlier message.
        setWindowLong(dialog, DWL_MSGRESULT, 0);
        BOOL handled = state->proc(dialog, message, wParam, lParam);
        if (returnsProcValue(message)) {
            // WM_INITDIALOG is answered even when the value is FALSE, as createDialogWindow reads
            // it to decide about the focus.
            if (handled || message == WM_INITDIALOG) {
                return handled;
            }
        } else if (handled) {
            // The procedure may have destroyed the dialog while handling the message, and then
            // there is no window left to read the result from.
            return isWindow(dialog) ? getWindowLong(dialog, DWL_MSGRESULT) : 0;
        }
    }
    return defDlgProc(dialog, message, wParam, lParam);
}

LRESULT defDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* state = stateOf(dialog);
    switch (message) {
    case WM_CLOSE:
        // Closing becomes a press of Cancel, so the dialog's procedure decides what happens. It is
        // posted and so handled after this message has returned.
        postMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(buttonWithId(dialog, IDCANCEL)));
        return 0;
    case WM_PAINT: {
        // The background is erased (WM_ERASEBKGND), so that what lay there
        // before (a page of a sheet shown until now) does not show through; a
        // dialog over part of its owner is framed.
        PAINTSTRUCT paint;
        HDC dc = beginPaint(dialog, &paint);
        RECT place;
        getWindowRect(dialog, &place);
        const RECT work = workArea();
        // The bottom may stop short by the height of the menu bar and the dialog still counts as
        // full screen.
        const bool fullScreen = place.left <= work.left && place.top <= work.top && place.right >= work.right &&
                                place.bottom >= work.bottom - kMenuBarHeight;
        if (dc && !(getWindowLong(dialog, GWL_STYLE) & WS_CHILD) && !fullScreen) {
            RECT client;
            getClientRect(dialog, &client);
            dc->selectBrush(gdi::hollowBrush());
            dc->rectangle(client);
        }
        endPaint(dialog, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        auto* dc = reinterpret_cast<HDC>(wParam);
        if (dc) {
            RECT client;
            getClientRect(dialog, &client);
            dc->fillRect(client, gdi::sysColor(gdi::COLOR_WINDOW));
        }
        return 1;
    }
    case DM_GETDEFID:
        // The id is in the low word and the DC_HASDEFID mark in the high word; isDialogMessage
        // takes the low word only.
        return state ? static_cast<LRESULT>(MAKELONG(static_cast<WORD>(state->defaultId), DC_HASDEFID)) : 0;
    case DM_SETDEFID:
        if (state) {
            state->defaultId = wParam;
        }
        return TRUE;
    default: return defWindowProc(dialog, message, wParam, lParam);
    }
}

// Four horizontal units make 6 pixels and eight vertical ones 13. Position and size are rounded
// apart, so controls of equal size stay equal wherever they lie: x = 5, cx = 5 gives 7 and 7 + 7 =
// 14, while converting 10 at once would give 15.
RECT dialogUnitsToPixels(short x, short y, short cx, short cy) {
    auto h = [](int units) { return units * 6 / 4; };
    auto v = [](int units) { return units * 13 / 8; };
    return RECT{h(x), v(y), h(x) + h(cx), v(y) + v(cy)};
}

BOOL mapDialogRect(HWND dialog, RECT* rect) {
    if (!rect || !isWindow(dialog)) {
        return FALSE;
    }
    // The size and not the right and bottom edges goes in, and all four values are narrowed to 16
    // bits, so they must fit in a short.
    RECT mapped =
        dialogUnitsToPixels(static_cast<short>(rect->left), static_cast<short>(rect->top),
                            static_cast<short>(rect->right - rect->left), static_cast<short>(rect->bottom - rect->top));
    *rect = mapped;
    return TRUE;
}

namespace {

HWND createDialogWindow(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND parent, DLGPROC proc,
                        LPARAM param, bool forceVisible) {
    // The dialog class and the control classes must be registered before the first createWindow
    // below.
    ensureStandardClasses();
    DialogCreation creation{proc, param, dialogTemplate.id};
    RECT place = dialogUnitsToPixels(dialogTemplate.x, dialogTemplate.y, dialogTemplate.cx, dialogTemplate.cy);
    bool child = dialogTemplate.style & WS_CHILD;
    SIZE screen = screenSize();
    if (!child && dialogTemplate.cx == 0) {
        // Full screen: the shell's work area below the navigation bar, whose
        // bottom belongs to the dialog's menu bar (see Shell.h).
        place = workArea();
    } else if (!child && (dialogTemplate.style & DS_CENTER)) {
        LONG width = place.right - place.left, height = place.bottom - place.top;
        // Centred on the whole screen and not the work area: a dialog 180 wide on a screen of 240
        // starts at 30. Its own x and y are dropped.
        place.left = (screen.cx - width) / 2;
        place.top = (screen.cy - height) / 2;
        place.right = place.left + width;
        place.bottom = place.top + height;
    } else if (!child && parent) {
        // A popup's place is counted from its owner's client area (from the
        // screen's corner when it has no owner).
        POINT origin{0, 0};
        clientToScreen(parent, &origin);
        place = RECT{place.left + origin.x, place.top + origin.y, place.right + origin.x, place.bottom + origin.y};
    }
    // Held back so that the dialog does not appear half built; it is shown at the end, once the
    // controls exist and WM_INITDIALOG has run.
    DWORD style = dialogTemplate.style & ~static_cast<DWORD>(WS_VISIBLE);
    // For a child window the menu parameter carries its id, which is how getDlgItem finds it; a
    // top-level dialog passes none.
    HWND dialog = createWindow(dialogTemplate.exStyle, WC_DIALOG, dialogTemplate.caption, style, place.left, place.top,
                               place.right - place.left, place.bottom - place.top, parent,
                               child ? reinterpret_cast<HMENU>(static_cast<uintptr_t>(dialogTemplate.id)) : nullptr,
                               instance, &creation);
    if (!dialog) {
        return nullptr;
    }
    for (const auto& item : dialogTemplate.items) {
        RECT r = dialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
        DWORD itemStyle = item.style | WS_CHILD | (item.visible ? WS_VISIBLE : 0);
        HWND control = createWindow(item.exStyle, item.className, item.text, itemStyle, r.left, r.top, r.right - r.left,
                                    r.bottom - r.top, dialog, reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)),
                                    instance, nullptr);
        // One control that cannot be made fails the whole dialog; destroying it takes the controls
        // made so far with it.
        if (!control) {
            destroyWindow(dialog);
            return nullptr;
        }
        // The button type is a number in the low style bits, so it is masked and compared as a
        // whole. The class is checked too, since other classes give those bits other meanings.
        // With several such buttons the last one wins.
        if ((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && item.className &&
            std::u16string_view(item.className) == std::u16string_view(WC_BUTTON)) {
            stateOf(dialog)->defaultId = static_cast<WPARAM>(item.id);
        }
    }
    HWND first = getNextDlgTabItem(dialog, nullptr, FALSE);
    // A nonzero answer asks for the focus on the first tab stop; a procedure that has set the
    // focus itself answers FALSE. The control is checked again because the procedure may have
    // destroyed it.
    if (sendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first && isWindow(first)) {
        setFocus(first);
    }
    // The procedure may also have destroyed the dialog during WM_INITDIALOG.
    if (!isWindow(dialog)) {
        return nullptr;
    }
    if (forceVisible || (dialogTemplate.style & WS_VISIBLE)) {
        showWindow(dialog, SW_SHOW);
    }
    return dialog;
}

// Gives nullptr and sets the last error when the instance has no module or the module no such
// template.
const DialogTemplate* templateFromResources(HINSTANCE instance, int templateId) {
    const ResourceModule* module = ResourceModule::fromInstance(instance);
    const DialogTemplate* found = module ? module->dialog(templateId) : nullptr;
    if (!found) {
        setLastError(kErrFileNotFound);
    }
    return found;
}

}  // namespace

HWND createDialogIndirectParam(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND parent, DLGPROC proc,
                               LPARAM param) {
    HWND dialog = createDialogWindow(instance, dialogTemplate, parent, proc, param, false);
    // Reported only for a visible top-level dialog; pages embedded as children and dialogs created
    // hidden are not.
    if (dialog && isWindowVisible(dialog) && !(dialogTemplate.style & WS_CHILD)) {
        Automation::dialogShown(dialog);
    }
    return dialog;
}

INT_PTR dialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND parent, DLGPROC proc,
                               LPARAM param) {
    // The whole top-level window is blocked, as disabling just a child passed as parent would
    // leave the rest of it usable.
    HWND owner = parent ? topLevelAncestor(parent) : nullptr;
    // Remembered so that an owner already disabled, for example by an outer modal dialog, is not
    // enabled when this one ends.
    bool ownerEnabled = owner && isWindowEnabled(owner);
    if (ownerEnabled) {
        enableWindow(owner, FALSE);
    }
    HWND dialog = createDialogWindow(instance, dialogTemplate, owner, proc, param, true);
    // Stays -1 when the dialog cannot be created.
    INT_PTR result = -1;
    if (dialog) {
        Automation::dialogShown(dialog);
        runModalLoop(
            [&] {
                // Looked up afresh each time: a missing state means the window was destroyed
                // without endDialog, which must end the loop too. The result is then 0.
                DialogState* state = stateOf(dialog);
                return !state || state->ended;
            },
            [&](MSG& msg) { return isDialogMessage(dialog, &msg) != FALSE; });
        DialogState* state = stateOf(dialog);
        result = state && state->ended ? state->result : 0;
    }
    // Enabled before the dialog goes, so that the owner can take input and become active again.
    if (ownerEnabled) {
        enableWindow(owner, TRUE);
    }
    // The dialog is still there after endDialog, which only hides it, but may have been destroyed
    // inside the loop.
    if (dialog && isWindow(dialog)) {
        destroyWindow(dialog);
    }
    if (owner && isWindow(owner) && isWindowVisible(owner)) {
        setActiveWindow(owner);
    }
    return result;
}

HWND createDialogParam(HINSTANCE instance, int templateId, HWND parent, DLGPROC proc, LPARAM param) {
    const DialogTemplate* found = templateFromResources(instance, templateId);
    return found ? createDialogIndirectParam(instance, *found, parent, proc, param) : nullptr;
}

// A missing template gives -1, like a failed creation, so it can be told from a result of 0.
INT_PTR dialogBoxParam(HINSTANCE instance, int templateId, HWND parent, DLGPROC proc, LPARAM param) {
    const DialogTemplate* found = templateFromResources(instance, templateId);
    return found ? dialogBoxIndirectParam(instance, *found, parent, proc, param) : -1;
}

// Only marks and hides the dialog; destroying it is left to the modal call, so the procedure
// calling this can return into a live window. A modeless dialog is therefore hidden but not
// destroyed.
BOOL endDialog(HWND dialog, INT_PTR result) {
    DialogState* state = stateOf(dialog);
    if (!state) {
        return FALSE;
    }
    state->ended = true;
    state->result = result;
    showWindow(dialog, SW_HIDE);
    // Without this the loop could go on waiting for a message and not notice that the dialog has
    // ended.
    wakeWindowThread(dialog);
    return TRUE;
}

int dialogTemplateId(HWND dialog) {
    DialogState* state = stateOf(dialog);
    return state ? state->templateId : 0;
}

bool isDialog(HWND window) { return stateOf(window) != nullptr; }

// TRUE means the message has been dealt with, including the plain case where it is dispatched
// here, so the caller must not dispatch it again. Messages for windows outside the dialog give
// FALSE and are left to the caller.
BOOL isDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !dialog || (msg->hwnd != dialog && !isChildOf(msg->hwnd, dialog))) {
        return FALSE;
    }
    if (msg->message == WM_KEYDOWN) {
        // The control with the key decides first: the codes it returns say whether it wants Tab or
        // all keys for itself. A key it wants goes on to the normal dispatch below.
        LRESULT code =
            msg->hwnd ? sendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
        switch (msg->wParam) {
        case VK_TAB:
            if (!(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) {
                // A negative key state means the key is down, so Shift+Tab goes backwards.
                HWND next = getNextDlgTabItem(dialog, getFocus(), getKeyState(VK_SHIFT) < 0);
                if (next) {
                    setFocus(next);
                    if (sendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
                        // Selects the whole text on arrival, so that typing replaces it.
                        sendMessage(next, EM_SETSEL, 0, -1);
                    }
                }
                return TRUE;
            }
            break;
        case VK_RETURN:
            if (!(code & DLGC_WANTALLKEYS)) {
                WORD id = LOWORD(static_cast<uintptr_t>(sendMessage(dialog, DM_GETDEFID, 0, 0)));
                HWND button = getDlgItem(dialog, id);
                // A disabled default button swallows Enter. When no control has the id the command
                // is sent all the same, so a dialog without an OK button still gets IDOK.
                if (!button || isWindowEnabled(button)) {
                    sendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
                }
                return TRUE;
            }
            break;
        case VK_ESCAPE:
            if (!(code & DLGC_WANTALLKEYS)) {
                sendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                            reinterpret_cast<LPARAM>(getDlgItem(dialog, IDCANCEL)));
                return TRUE;
            }
            break;
        default: break;
        }
    }
    translateMessage(msg);
    dispatchMessage(msg);
    return TRUE;
}

HWND getNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    auto controls = childWindows(dialog);
    if (controls.empty()) {
        return nullptr;
    }
    int n = static_cast<int>(controls.size());
    auto at = std::find(controls.begin(), controls.end(), control);
    // For an unknown or null control the start is chosen so that the first step lands on the first
    // control going forward, or on the last going back.
    int start = at == controls.end() ? (previous ? 0 : n - 1) : static_cast<int>(at - controls.begin());
    // Up to n steps, which ends at the starting control itself, so a lone tab stop is its own
    // successor. Adding n * 2 keeps the backward index from going negative.
    for (int step = 1; step <= n; ++step) {
        int index = previous ? (start - step + n * 2) % n : (start + step) % n;
        if (isTabStop(controls[static_cast<size_t>(index)])) {
            return controls[static_cast<size_t>(index)];
        }
    }
    return nullptr;
}

HWND getNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    auto controls = childWindows(dialog);
    auto at = std::find(controls.begin(), controls.end(), control);
    if (at == controls.end()) {
        return nullptr;
    }
    // The group runs from the nearest WS_GROUP control at or before this one to
    // the control before the next WS_GROUP control.
    size_t index = static_cast<size_t>(at - controls.begin());
    size_t first = index;
    while (first > 0 && !(getWindowLong(controls[first], GWL_STYLE) & WS_GROUP)) {
        --first;
    }
    size_t last = index;
    while (last + 1 < controls.size() && !(getWindowLong(controls[last + 1], GWL_STYLE) & WS_GROUP)) {
        ++last;
    }
    size_t size = last - first + 1;
    size_t offset = index - first;
    // Wraps within the group. With a group at 3 to 5 and the control at 5, size is 3 and offset 2,
    // so next is 0 and the answer is control 3.
    size_t next = previous ? (offset + size - 1) % size : (offset + 1) % size;
    return controls[first + next];
}

BOOL setDlgItemText(HWND dialog, int id, std::u16string_view text) {
    HWND control = getDlgItem(dialog, id);
    return control ? setWindowText(control, text) : FALSE;
}

UINT getDlgItemText(HWND dialog, int id, char16_t* buffer, int capacity) {
    HWND control = getDlgItem(dialog, id);
    if (!control) {
        if (buffer && capacity > 0) {
            // The caller gets an empty, terminated text even when the control is missing.
            buffer[0] = 0;
        }
        return 0;
    }
    return static_cast<UINT>(getWindowText(control, buffer, capacity));
}

std::u16string dlgItemText(HWND dialog, int id) {
    HWND control = getDlgItem(dialog, id);
    return control ? windowText(control) : std::u16string();
}

BOOL setDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The same bits read two ways: 0xFFFFFFFF is shown as -1 when signed and as 4294967295 when
    // not.
    std::u16string text = isSigned ? formatWide(u"%d", static_cast<int>(value)) : formatWide(u"%u", value);
    return setDlgItemText(dialog, id, text);
}

// The whole text must be one number, with spaces allowed only around it. Failure gives 0, so only
// translated tells it from a real 0; translated may be null.
UINT getDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    std::u16string text = dlgItemText(dialog, id);
    size_t i = 0;
    while (i < text.size() && text[i] == u' ') {
        ++i;
    }
    bool negative = false;
    if (isSigned && i < text.size() && text[i] == u'-') {
        negative = true;
        ++i;
    }
    uint64_t value = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
        value = value * 10 + static_cast<uint64_t>(text[i] - u'0');
        // Stops at the first value past 32 bits, before the 64-bit sum could overflow itself;
        // digits at 0 marks the failure.
        if (value > 0xFFFFFFFFull) {
            digits = 0;
            break;
        }
    }
    while (i < text.size() && text[i] == u' ') {
        ++i;
    }
    // Signed numbers have one more value below zero: -2147483648 is accepted and 2147483648 is
    // not, though it passes when unsigned. A lone minus sign has no digits and fails.
    bool ok = digits > 0 && i == text.size() && (!isSigned || value <= (negative ? 0x80000000ull : 0x7FFFFFFFull));
    if (translated) {
        *translated = ok ? TRUE : FALSE;
    }
    if (!ok) {
        return 0;
    }
    // Negated in 64 bits, as 2147483648 has no positive form in a 32-bit int.
    return negative ? static_cast<UINT>(-static_cast<int64_t>(value)) : static_cast<UINT>(value);
}

BOOL checkDlgButton(HWND dialog, int id, UINT check) {
    // Sending to a missing control also gives 0, so the control is looked up as well to tell the
    // two apart.
    return sendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0) == 0 && getDlgItem(dialog, id) ? TRUE : FALSE;
}

// A missing control reads as 0, the same as unchecked.
UINT isDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(sendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL checkRadioButton(HWND dialog, int first, int last, int check) {
    // The ids of the group must be consecutive. All are set, so the old choice is cleared too, and
    // a check outside the range clears the whole group.
    for (int id = first; id <= last; ++id) {
        sendDlgItemMessage(dialog, id, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

LRESULT sendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = getDlgItem(dialog, id);
    return control ? sendMessage(control, message, wParam, lParam) : 0;
}

}  // namespace plat::ui
