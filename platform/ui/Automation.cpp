/*
 * Plays a script of user actions and checks against the program's windows. Steps are run either by
 * run() or from the message loop's idle hook, and act on the active window through messages and
 * stylus input. Message boxes, dialogs, popup menus and file dialogs instead ask the automation
 * for an answer as they open, and take the next step if it is the fitting one. Both paths advance
 * the same next_ index, so the script stays one ordered sequence even across nested modal loops.
 * The first failure is kept and stops the script; in program mode it ends the process.
 */
#include "platform/ui/Automation.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/gdi/Surface.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/TimerClock.h"
#include "platform/ui/TreeViewControl.h"
#include "platform/ui/UserSelect.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowDirectory.h"
#include "platform/ui/WindowStyles.h"

namespace plat::ui {

namespace {

// Guards the active automation and the id of the thread that made it, which are read together in
// active().
std::mutex g_mutex;
Automation* g_active = nullptr;
std::thread::id g_thread;

std::string utf8(std::u16string_view text) { return wideToUtf8(text); }

// Both sides are folded to lower case first. An empty needle is found in every text.
bool containsNoCase(std::u16string_view haystack, std::u16string_view needle) {
    return wideToLower(haystack).find(wideToLower(needle)) != std::u16string::npos;
}

// How long wait-window and wait-gone wait, and how often they look.
constexpr auto kWindowWaitLimit = std::chrono::minutes(5);
// With 50 ms between looks, a five-minute wait makes at most about 6000 of them.
constexpr auto kWindowWaitPoll = std::chrono::milliseconds(50);

// Whether a shown top-level window of this process or of another program
// of the device has a caption containing `text`.
bool windowCaptioned(std::u16string_view text) {
    for (HWND top : topLevelWindows()) {
        if (isWindowVisible(top) && containsNoCase(windowText(top), text)) {
            return true;
        }
    }
    // Windows of other programs are known through the directory alone. An entry without info is
    // skipped, and visibility is read from its style bits.
    for (HWND top : WindowDirectory::foreignTopLevel()) {
        const auto info = WindowDirectory::foreignInfo(top);
        if (info && (info->style & WS_VISIBLE) && containsNoCase(WindowDirectory::foreignText(top), text)) {
            return true;
        }
    }
    return false;
}

// The answer that declines, used when the script has none to give. The mask drops icon and
// default-button bits, so MB_YESNO with an icon still gives IDNO. Boxes with a Cancel button fall
// to the default; the three named types have none.
int harmlessAnswer(UINT flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_YESNO: return IDNO;
    case MB_OK: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
    }
}

// Looks through all direct children before going deeper, so when an id occurs twice the control
// nearer to the parent wins over a nested one. Hidden controls do not match, but their children
// are still searched.
HWND findDescendant(HWND parent, int id) {
    for (HWND child : childWindows(parent)) {
        if (getDlgCtrlID(child) == id && isWindowVisible(child)) {
            return child;
        }
    }
    for (HWND child : childWindows(parent)) {
        if (HWND inner = findDescendant(child, id)) {
            return inner;
        }
    }
    return nullptr;
}

bool classIs(HWND window, const char16_t* name) { return wideEqualsNoCase(className(window), name); }

// The items a list-like control shows.
// The texts of a list view's items, or of a tree view's shown items (from
// the top, as they are drawn).
std::vector<std::u16string> viewItemsOf(HWND control) {
    std::vector<std::u16string> items;
    constexpr int kTextChars = 260;
    if (classIs(control, WC_LISTVIEW)) {
        LRESULT count = sendMessage(control, LVM_GETITEMCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            std::u16string text(kTextChars, u'\0');
            LVITEM item;
            item.pszText = text.data();
            item.cchTextMax = kTextChars;
            // The message returns the number of characters copied, which cuts the buffer to the
            // text. Longer texts are cut to what fits in 260 characters with the terminator.
            text.resize(static_cast<size_t>(
                sendMessage(control, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item))));
            items.push_back(text);
        }
        return items;
    }
    auto next = [&](UINT relation, HTREEITEM from) {
        return reinterpret_cast<HTREEITEM>(
            sendMessage(control, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
    };
    // The walk follows what is shown and not the tree's structure, so children of a collapsed item
    // are left out. An empty tree gives null at once and thus no items.
    for (HTREEITEM shown = next(TVGN_FIRSTVISIBLE, nullptr); shown; shown = next(TVGN_NEXTVISIBLE, shown)) {
        std::u16string text(kTextChars, u'\0');
        TVITEM item;
        item.mask = TVIF_TEXT;
        item.hItem = shown;
        item.pszText = text.data();
        item.cchTextMax = kTextChars;
        sendMessage(control, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
        // TVM_GETITEM does not return a length, so the text is taken up to its first NUL.
        text.resize(std::u16string(text.c_str()).size());
        items.push_back(text);
    }
    return items;
}

// Reads the texts of a list view, tree view, list box or combo box. Other classes give an empty
// list, the same as a control without items.
std::vector<std::u16string> itemsOf(HWND control) {
    std::vector<std::u16string> items;
    if (classIs(control, WC_LISTVIEW) || classIs(control, WC_TREEVIEW)) {
        return viewItemsOf(control);
    }
    bool list = classIs(control, WC_LISTBOX);
    bool combo = classIs(control, WC_COMBOBOX);
    if (!list && !combo) {
        return items;
    }
    LRESULT count = sendMessage(control, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = sendMessage(control, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        // One character more than the length makes room for the terminator, which the resize below
        // removes: length 5 gets a buffer of 6, then shrinks to 5. An error reply (-1) counts as
        // length 0.
        std::u16string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, u'\0');
        sendMessage(control, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i),
                    reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(std::max<LRESULT>(length, 0)));
        items.push_back(text);
    }
    return items;
}

// The index an item choice names in a list-like control; -1 when none.
LRESULT indexFor(HWND control, const UiScriptStep& step) {
    using By = UiScriptStep::SelectBy;
    // Taken as given, without a range check: runSelect rejects a negative index and leaves the
    // upper bound to the control's reply.
    if (step.selectBy == By::Index) {
        return static_cast<LRESULT>(step.number);
    }
    if (classIs(control, WC_LISTVIEW)) {
        LVFINDINFO find;
        find.flags = step.selectBy == By::Data ? LVFI_PARAM : LVFI_STRING;
        find.lParam = static_cast<LPARAM>(step.number);
        find.psz = step.text.c_str();
        // Starting at -1 means before the first item, so item 0 is searched too.
        return sendMessage(control, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find));
    }
    bool list = classIs(control, WC_LISTBOX);
    if (!list && !classIs(control, WC_COMBOBOX)) {
        return -1;
    }
    if (step.selectBy == By::Text) {
        return sendMessage(control, list ? LB_FINDSTRINGEXACT : CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(step.text.c_str()));
    }
    // List and combo boxes have no message that searches by item data, so each item is asked in
    // turn and the first match wins.
    LRESULT count = sendMessage(control, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (sendMessage(control, list ? LB_GETITEMDATA : CB_GETITEMDATA, static_cast<WPARAM>(i), 0) ==
            static_cast<LRESULT>(step.number)) {
            return i;
        }
    }
    return -1;
}

// Presses a command button of a tool bar or menu bar inside `parent`.
bool pressToolBarCommand(HWND parent, int command) {
    // Tool bar buttons are not child windows, so each visible bar is asked whether it takes the
    // command. A non-zero reply ends the search; otherwise it goes on below that child and then to
    // the next one.
    for (HWND child : childWindows(parent)) {
        if (classIs(child, TOOLBARCLASSNAME) && isWindowVisible(child) &&
            sendMessage(child, kUserPressMessage, static_cast<WPARAM>(command), 0)) {
            return true;
        }
        if (pressToolBarCommand(child, command)) {
            return true;
        }
    }
    return false;
}

// One row of the table in execute(). As a row names its kind, the order of the rows does not
// matter.
template <typename Runner>
struct StepEntry {
    UiScriptStep::Kind kind;
    Runner run;
};

// The runners indexed by step kind. A kind without a runner, or with two,
// ends the compile here.
template <typename Runner, size_t N>
consteval std::array<Runner, UiScriptStep::kKindCount> stepTable(const StepEntry<Runner> (&entries)[N]) {
    // Starts with null runners, so null marks a kind that no row has filled yet.
    std::array<Runner, UiScriptStep::kKindCount> table{};
    for (const StepEntry<Runner>& entry : entries) {
        const auto slot = static_cast<size_t>(entry.kind);
        // The range is tested first, which keeps table[slot] within bounds. A throw reached in a
        // consteval function cannot be evaluated at compile time, and that is what stops the
        // build.
        if (slot >= table.size() || table[slot] != nullptr) {
            throw "a step kind is listed twice in the step table";
        }
        table[slot] = entry.run;
    }
    // Catches a kind that was added to the enumeration without a row in the table.
    for (const Runner& runner : table) {
        if (runner == nullptr) {
            throw "a step kind has no runner in the step table";
        }
    }
    return table;
}

}  // namespace

// Makes this the active automation for the calling thread, in place of an earlier one. The idle
// hook captures this, so the object must stay at its address until the destructor removes the
// hook.
Automation::Automation(UiScript script) : script_(std::move(script)) {
    std::lock_guard lock(g_mutex);
    g_active = this;
    g_thread = std::this_thread::get_id();
    setIdleHook([this](bool modal) { return onIdle(modal); });
}

Automation::~Automation() {
    std::lock_guard lock(g_mutex);
    // If a newer automation has taken over, the pointer and the hook belong to it and are left
    // alone.
    if (g_active == this) {
        g_active = nullptr;
        setIdleHook(nullptr);
    }
}

// Gives null on any thread but the one that made the automation, so the functions that answer
// dialogs return without touching the script there.
Automation* Automation::active() {
    std::lock_guard lock(g_mutex);
    return g_active && g_thread == std::this_thread::get_id() ? g_active : nullptr;
}

// Null stands both for the end of the script and for a failed one, which is why the answering
// functions test failed() as well.
const UiScriptStep* Automation::peek() const {
    if (failed() || finished()) {
        return nullptr;
    }
    return &script_.steps()[next_];
}

// Keeps the first reason; later failures are mostly its consequences and are dropped. In program
// mode this does not return, so whatever must be recorded has to be recorded before the call.
void Automation::fail(const std::string& why) {
    if (!failure_.empty()) {
        return;
    }
    failure_ = why;
    if (programMode_) {
        std::fprintf(stderr, "ui-script: %s\n", why.c_str());
        std::fflush(stderr);
        // The failure may come from deep inside the program (a message box
        // shown while a lock is held): the process ends at once, without
        // running destructors that could wait on that lock.
        std::_Exit(3);
    }
}

void Automation::failStep(const UiScriptStep& step, const std::string& why) {
    fail("line " + std::to_string(step.line) + " (" + step.source + "): " + why);
}

// Plays the whole script without the program's own loop. Messages are handled before each step, so
// it sees the effects of the one before, and once more at the end so that the last step's effects
// can still count.
bool Automation::run() {
    while (!finished() && !failed()) {
        runUntilIdle();
        step();
    }
    runUntilIdle();
    return succeeded();
}

bool Automation::step() {
    if (failed() || finished()) {
        return false;
    }
    // The index moves on before the step runs, because the step may open a modal dialog whose loop
    // continues the script. If the click at index 4 opens a dialog, dialogShown must already find
    // index 5. True means a step was taken, even if it failed.
    const UiScriptStep& current = script_.steps()[next_++];
    execute(current);
    return true;
}

// Called when the message loop has nothing to do; runs one step per call, so messages caused by it
// are handled before the next. Returns true when it did something and false when it left things as
// they were.
bool Automation::onIdle(bool modal) {
    HWND active = activeWindow();
    if (failed() || finished()) {
        if (modal && active && isDialog(active)) {
            if (!failed() && MessageQueue::current()->hasTimers()) {
                return false;  // the dialog waits for its timers
            }
            // Without timers and without further steps nothing is left that would close the
            // dialog, so this counts as a failure. Cancelling it then lets the code that opened it
            // return.
            if (!failed()) {
                fail("the script ended while the dialog \"" + utf8(windowText(active)) + "\" is open");
            }
            endDialog(active, IDCANCEL);
            return true;
        }
        // The hook can be called again before the loop has taken the quit message, so the flag
        // keeps it to a single post.
        if (programMode_ && !quitPosted_) {
            quitPosted_ = true;
            postQuitMessage(failed() ? 3 : 0);
            return true;
        }
        return false;
    }
    // While this callback returns true the script pauses. It is asked here and not in step(), so
    // run() does not heed it.
    if (hold_ && hold_()) {
        return false;
    }
    return step();
}

// Falls back to the first visible top-level window of this thread when the active one is missing
// or hidden. Windows of other threads are passed over; null means that nothing is open.
HWND Automation::activeWindow() const {
    HWND active = getActiveWindow();
    if (active && isWindowVisible(active)) {
        return active;
    }
    for (HWND top : topLevelWindows()) {
        if (windowThread(top) == std::this_thread::get_id() && isWindowVisible(top)) {
            return top;
        }
    }
    return nullptr;
}

// Finds a visible control by id in the active window. When it returns null it has already failed
// the step, so callers simply return.
HWND Automation::control(const UiScriptStep& step) {
    HWND active = activeWindow();
    if (!active) {
        failStep(step, "no window is open");
        return nullptr;
    }
    HWND found = findDescendant(active, step.id);
    if (!found) {
        failStep(step, "no control " + std::to_string(step.id) + " in \"" + utf8(windowText(active)) + "\"");
    }
    return found;
}

// This and the next two steps are normally consumed by answerMessageBox, dialogShown and
// chooseFile as the window opens. If one is run as an ordinary step, the program went idle without
// showing that window.
void Automation::runExpectMessageBox(const UiScriptStep& step) { failStep(step, "the message box was not shown"); }

void Automation::runExpectDialog(const UiScriptStep& step) { failStep(step, "the dialog was not shown"); }

void Automation::runExpectFile(const UiScriptStep& step) { failStep(step, "no file dialog was shown"); }

void Automation::runClick(const UiScriptStep& step) {
    HWND active = activeWindow();
    HWND target = active ? findDescendant(active, step.id) : nullptr;
    if (!target && active && (step.id == IDOK || step.id == IDCANCEL)) {
        // The caption's OK / close button of a dialog.
        sendMessage(active, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(step.id), BN_CLICKED), 0);
        return;
    }
    // Reached when no child window has this id: the number may still be a command on a tool bar.
    if (!target && active && pressToolBarCommand(active, step.id)) {
        return;
    }
    if (!target) {
        // Called for its failure message, which tells a missing window from a missing control.
        control(step);
        return;
    }
    // A user could not press it either, so the step fails instead of sending the click.
    if (!isWindowEnabled(target)) {
        failStep(step, "control " + std::to_string(step.id) + " is disabled");
        return;
    }
    // Buttons have a message for a click. Other controls get a stylus tap at their centre in
    // screen coordinates: edges 10 and 50 give 30.
    if (classIs(target, WC_BUTTON)) {
        sendMessage(target, BM_CLICK, 0, 0);
    } else {
        RECT r;
        getWindowRect(target, &r);
        tapAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
}

void Automation::runType(const UiScriptStep& step) {
    HWND target = control(step);
    if (!target) {
        return;
    }
    if (!isWindowEnabled(target)) {
        failStep(step, "control " + std::to_string(step.id) + " is disabled");
        return;
    }
    setFocus(target);
    // Selects the whole content, so that the first character typed replaces it.
    sendMessage(target, EM_SETSEL, 0, -1);
    // Characters are sent one by one, so the control handles each as typed input. One outside the
    // basic plane arrives as two messages, one per UTF-16 unit.
    for (char16_t c : step.text) {
        sendMessage(target, WM_CHAR, c, 1);
    }
}

void Automation::runSelect(const UiScriptStep& step) {
    HWND target = control(step);
    if (!target) {
        return;
    }
    LRESULT index = indexFor(target, step);
    // The step fails both when no item matched and when the control answers zero to the selection.
    if (index < 0 || !sendMessage(target, kUserSelectMessage, static_cast<WPARAM>(index), 0)) {
        failStep(step, "control " + std::to_string(step.id) + " has no such item");
    }
}

void Automation::runTap(const UiScriptStep& step) { tapAt(step.point); }

void Automation::runHold(const UiScriptStep& step) { holdAt(step.point); }

void Automation::runDoubleTap(const UiScriptStep& step) { doubleTapAt(step.point); }

void Automation::runDrag(const UiScriptStep& step) {
    stylusDown(step.point);
    // A move to the midpoint comes before the end point, so the program sees the stylus travel:
    // from (10,20) to (50,80) it passes (30,50).
    stylusMove(POINT{(step.point.x + step.to.x) / 2, (step.point.y + step.to.y) / 2});
    stylusMove(step.to);
    stylusUp(step.to);
}

void Automation::runMenu(const UiScriptStep& step) {
    // Cancelling makes sense for an open popup menu, and choosePopupCommand would have consumed
    // the step there.
    if (step.cancel) {
        failStep(step, "no popup menu is open");
        return;
    }
    HWND owner = activeWindow();
    // Climbs to the nearest window with a menu, so a child or dialog without one uses that of its
    // parent. A popup menu does not come this way; it takes its step in choosePopupCommand.
    while (owner && !getMenu(owner) && getParent(owner)) {
        owner = getParent(owner);
    }
    if (!owner || !chooseMenuCommand(owner, static_cast<UINT>(step.id))) {
        failStep(step, "menu command " + std::to_string(step.id) + " is not available");
    }
}

void Automation::runKey(const UiScriptStep& step) {
    if (!pressKey(step.key, step.control, activeWindow())) {
        failStep(step, "no window has the focus");
    }
}

void Automation::runAssertText(const UiScriptStep& step) {
    HWND target = control(step);
    // A missing control has already been reported by control(), so this and the following checks
    // compare only when there is one.
    if (target && windowText(target) != step.text) {
        failStep(step, "control " + std::to_string(step.id) + " shows \"" + utf8(windowText(target)) + "\"");
    }
}

void Automation::runAssertCaption(const UiScriptStep& step) {
    HWND active = activeWindow();
    // No open window counts as an empty caption. The whole caption must match, case included,
    // unlike the expect and wait steps, which look for a part in either case.
    std::u16string caption = active ? windowText(active) : u"";
    if (caption != step.text) {
        failStep(step, "the active window is \"" + utf8(caption) + "\"");
    }
}

void Automation::runAssertChecked(const UiScriptStep& step) {
    HWND target = control(step);
    // The number is compared with the raw check state: 0 unchecked, 1 checked, 2 indeterminate.
    if (target && sendMessage(target, BM_GETCHECK, 0, 0) != step.number) {
        failStep(step, "check state is " + std::to_string(sendMessage(target, BM_GETCHECK, 0, 0)));
    }
}

void Automation::runAssertEnabled(const UiScriptStep& step) {
    HWND target = control(step);
    // Both sides are reduced to true or false first, so any non-zero number means enabled.
    if (target && (isWindowEnabled(target) != 0) != (step.number != 0)) {
        failStep(step, isWindowEnabled(target) ? "control is enabled" : "control is disabled");
    }
}

void Automation::runAssertVisible(const UiScriptStep& step) {
    // A hidden control is found among the active window's own children,
    // where control() looks for shown ones only.
    HWND active = activeWindow();
    HWND target = nullptr;
    for (HWND child : active ? childWindows(active) : std::vector<HWND>()) {
        if (getDlgCtrlID(child) == step.id) {
            target = child;
        }
    }
    // Controls nested deeper are looked for among the shown ones, so a hidden one at that depth is
    // reported as missing.
    if (!target) {
        target = control(step);
    }
    if (target && (isWindowVisible(target) != 0) != (step.number != 0)) {
        failStep(step, isWindowVisible(target) ? "control is visible" : "control is hidden");
    }
}

void Automation::runAssertItems(const UiScriptStep& step) {
    HWND target = control(step);
    if (!target) {
        return;
    }
    auto items = itemsOf(target);
    // Count, order and exact text must all agree. The message joins the items in the script's
    // manner of a single line, such as "A|B" for two items.
    if (items != step.items) {
        std::string shown;
        for (size_t i = 0; i < items.size(); ++i) {
            shown += (i ? "|" : "") + utf8(items[i]);
        }
        failStep(step, "items are \"" + shown + "\"");
    }
}

void Automation::runAssertPixel(const UiScriptStep& step) {
    auto screen = captureScreen();
    const COLORREF wanted = static_cast<COLORREF>(step.number);
    // Without a captured screen a value that differs from the wanted one is used, so the check
    // fails rather than passes.
    const COLORREF shown = screen ? screen->pixel(step.point.x, step.point.y) : wanted + 1;
    if (shown != wanted) {
        // Six hex digits and the terminator need 7 characters. They are printed red first,
        // although a COLORREF holds red in its lowest byte: red 255, green 128, blue 0 prints
        // ff8000 while the number is 0x0080ff.
        char colour[8];
        std::snprintf(colour, sizeof(colour), "%02x%02x%02x", GetRValue(shown), GetGValue(shown), GetBValue(shown));
        failStep(step, std::string("the pixel is ") + colour);
    }
}

void Automation::runScreenshot(const UiScriptStep& step) {
    if (!saveScreenshot(std::filesystem::path(utf8(step.text)))) {
        failStep(step, "cannot write the screenshot");
    }
}

void Automation::runDumpDraw(const UiScriptStep& step) {
    std::ofstream out(std::filesystem::path(utf8(step.text)), std::ios::trunc);
    for (const auto& line : recordRepaint()) {
        out << line << "\n";
    }
    // A stream that could not be opened stays failed, so this one test after the loop covers that
    // case too.
    if (!out) {
        failStep(step, "cannot write the drawing record");
    }
}

void Automation::runIdle(const UiScriptStep&) { runUntilIdle(); }

void Automation::runAdvance(const UiScriptStep& step) {
    // Moving the clock only makes timers due; handling messages afterwards lets them fire before
    // the next step looks at the result.
    TimerClock::advance(step.number);
    runUntilIdle();
}

void Automation::waitForCaption(const UiScriptStep& step, bool shown) {
    // Another program's windows come and go on their own time: look again
    // while this thread's messages are handled, within a bound.
    const auto deadline = std::chrono::steady_clock::now() + kWindowWaitLimit;
    // The state is tested before the deadline, so a wait that is already met returns at once.
    // Waiting for a window to go lasts until no shown window matches, not just the first one
    // found. The steady clock keeps the limit unaffected by changes of the system time.
    while (windowCaptioned(step.text) != shown) {
        if (std::chrono::steady_clock::now() >= deadline) {
            failStep(step, shown ? "no such window showed" : "the window is still there");
            return;
        }
        runUntilIdle();
        std::this_thread::sleep_for(kWindowWaitPoll);
    }
}

void Automation::runWaitWindow(const UiScriptStep& step) { waitForCaption(step, true); }

void Automation::runWaitGone(const UiScriptStep& step) { waitForCaption(step, false); }

void Automation::execute(const UiScriptStep& step) {
    using Kind = UiScriptStep::Kind;
    // A new step kind needs a runner and a row here before the code compiles. The kind's number
    // then selects the runner directly.
    static constexpr auto kRunners = stepTable<StepRunner>({
        {Kind::ExpectMessageBox, &Automation::runExpectMessageBox},
        {Kind::ExpectDialog, &Automation::runExpectDialog},
        {Kind::ExpectFile, &Automation::runExpectFile},
        {Kind::Click, &Automation::runClick},
        {Kind::Type, &Automation::runType},
        {Kind::Select, &Automation::runSelect},
        {Kind::Tap, &Automation::runTap},
        {Kind::Hold, &Automation::runHold},
        {Kind::DoubleTap, &Automation::runDoubleTap},
        {Kind::Drag, &Automation::runDrag},
        {Kind::Menu, &Automation::runMenu},
        {Kind::Key, &Automation::runKey},
        {Kind::AssertText, &Automation::runAssertText},
        {Kind::AssertCaption, &Automation::runAssertCaption},
        {Kind::AssertChecked, &Automation::runAssertChecked},
        {Kind::AssertEnabled, &Automation::runAssertEnabled},
        {Kind::AssertVisible, &Automation::runAssertVisible},
        {Kind::AssertItems, &Automation::runAssertItems},
        {Kind::AssertPixel, &Automation::runAssertPixel},
        {Kind::Screenshot, &Automation::runScreenshot},
        {Kind::DumpDraw, &Automation::runDumpDraw},
        {Kind::Idle, &Automation::runIdle},
        {Kind::Advance, &Automation::runAdvance},
        {Kind::WaitWindow, &Automation::runWaitWindow},
        {Kind::WaitGone, &Automation::runWaitGone},
    });
    (this->*kRunners[static_cast<size_t>(step.kind)])(step);
}

// Answers a message box from the script; nullopt means that no automation runs on this thread. The
// next step is consumed if it expects a box and its text occurs in the message. After an earlier
// failure boxes are still recorded, but get the declining answer.
std::optional<int> Automation::answerMessageBox(HWND owner, const MessageBoxRequest& request) {
    (void)owner;
    Automation* self = active();
    if (!self) {
        return std::nullopt;
    }
    Event event{Event::Kind::MessageBox, request.text, request.caption, request.flags, 0, 0};
    const UiScriptStep* next = self->peek();
    if (self->failed()) {
        event.answer = harmlessAnswer(request.flags);
    } else if (next && next->kind == UiScriptStep::Kind::ExpectMessageBox && containsNoCase(request.text, next->text)) {
        ++self->next_;
        event.answer = next->answer;
    } else {
        event.answer = harmlessAnswer(request.flags);
        // Recorded before fail(), which does not return in program mode.
        self->events_.push_back(event);
        std::string where = next ? " at line " + std::to_string(next->line) : " after the end of the script";
        self->fail("unexpected message box \"" + utf8(request.text) + "\"" + where);
        return event.answer;
    }
    self->events_.push_back(event);
    return event.answer;
}

// Checks a dialog as it opens. An expected one consumes its step and stays open, and the steps
// after it are run from the idle hook of the dialog's own loop.
void Automation::dialogShown(HWND dialog) {
    Automation* self = active();
    if (!self) {
        return;
    }
    Event event{Event::Kind::Dialog, windowText(dialog), u"", 0, dialogTemplateId(dialog), 0};
    self->events_.push_back(event);
    // After a failure no step will close the dialog, so it is cancelled at once.
    if (self->failed()) {
        endDialog(dialog, IDCANCEL);
        return;
    }
    const UiScriptStep* next = self->peek();
    // A step names the dialog either by its template id, which must be equal, or by a part of its
    // caption.
    bool expected = next && next->kind == UiScriptStep::Kind::ExpectDialog &&
                    (next->byTemplateId ? next->id == event.templateId : containsNoCase(event.text, next->text));
    if (expected) {
        ++self->next_;
        return;
    }
    std::string where = next ? " at line " + std::to_string(next->line) : " after the end of the script";
    self->fail("unexpected dialog \"" + utf8(event.text) + "\"" + where);
    endDialog(dialog, IDCANCEL);
}

// Picks a command for a popup menu from the next menu step. Zero means that nothing was chosen,
// whether by a cancel step or after a failure; nullopt means that no automation runs on this
// thread.
std::optional<UINT> Automation::choosePopupCommand(HMENU menu) {
    Automation* self = active();
    if (!self) {
        return std::nullopt;
    }
    self->events_.push_back(Event{Event::Kind::PopupMenu, u"", u"", 0, 0, 0});
    const UiScriptStep* next = self->peek();
    if (self->failed()) {
        return 0;
    }
    if (!next || next->kind != UiScriptStep::Kind::Menu) {
        std::string where = next ? " at line " + std::to_string(next->line) : " after the end of the script";
        self->fail("unexpected popup menu" + where);
        return 0;
    }
    ++self->next_;
    if (next->cancel) {
        return 0;
    }
    // Looked up by command id in the popup itself, so an item missing or greyed there fails the
    // step, which by now is consumed.
    UINT state = getMenuState(menu, static_cast<UINT>(next->id), MF_BYCOMMAND);
    if (state == kMenuItemNotFound || (state & (MF_GRAYED | MF_DISABLED))) {
        self->failStep(*next, state == kMenuItemNotFound ? "the popup menu has no such command"
                                                         : "the command is greyed in the popup menu");
        return 0;
    }
    // The event was recorded with answer 0 before the choice was known, and gets the command now.
    self->events_.back().answer = next->id;
    return static_cast<UINT>(next->id);
}

// Takes the file name from the next step. The title is recorded and used in the failure message,
// but not compared with the step. A failure gives an empty name, as distinct from nullopt without
// an automation.
std::optional<std::u16string> Automation::chooseFile(const std::u16string& title) {
    Automation* self = active();
    if (!self) {
        return std::nullopt;
    }
    self->events_.push_back(Event{Event::Kind::FileDialog, title, u"", 0, 0, 0});
    const UiScriptStep* next = self->peek();
    if (self->failed()) {
        return std::u16string();
    }
    if (!next || next->kind != UiScriptStep::Kind::ExpectFile) {
        std::string where = next ? " at line " + std::to_string(next->line) : " after the end of the script";
        self->fail("unexpected file dialog \"" + utf8(title) + "\"" + where);
        return std::u16string();
    }
    ++self->next_;
    return next->text;
}

// Starts the script named on the command line, or returns null without the option. The caller must
// keep the result for as long as the script is to run, since destroying it removes the idle hook.
std::unique_ptr<Automation> startAutomationFromCommandLine(std::vector<std::string>& arguments) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--ui-script") {
            continue;
        }
        // A missing or unreadable script ends the process with code 2, which sets it apart from
        // the 3 of a script that failed while running.
        if (i + 1 >= arguments.size()) {
            std::fprintf(stderr, "ui-script: --ui-script needs a file\n");
            std::exit(2);
        }
        std::string error;
        auto script = UiScript::parseFile(arguments[i + 1], error);
        if (!script) {
            std::fprintf(stderr, "ui-script: %s\n", error.c_str());
            std::exit(2);
        }
        // Removes the option and its file name, so {"a", "--ui-script", "s", "b"} becomes {"a",
        // "b"} for the rest of the program. The function returns below, so the loop does not go on
        // over the shortened list.
        arguments.erase(arguments.begin() + static_cast<long>(i), arguments.begin() + static_cast<long>(i) + 2);
        auto automation = std::make_unique<Automation>(std::move(*script));
        // From here on a failure ends the process, and the end of the script makes the idle hook
        // post the quit message.
        automation->setProgramMode(true);
        return automation;
    }
    return nullptr;
}

}  // namespace plat::ui
