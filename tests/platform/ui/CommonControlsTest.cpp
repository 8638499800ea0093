/*
 * Runs the common controls inside a plain host window and checks both what they answer and what
 * they tell their parent. The host's window procedure writes the notifications and commands it
 * receives into a record that the running test reads and may clear between steps. Input comes from
 * messages sent straight to a control or from small Automation scripts. A script for an ordinary
 * control is played with run(). A property sheet or file dialog blocks its caller, so there the
 * script must exist before the call, which then consumes its steps, and its outcome is read
 * afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/SystemColors.h"
#include "platform/ui/Automation.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/DateTimePickerControl.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Painting.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/ToolBarControl.h"
#include "platform/ui/ToolTipWindow.h"
#include "platform/ui/Window.h"
#include "tests/support/DeviceFixture.h"

namespace plat::ui {
namespace {

// What the host has received since the test began or last cleared a list. refuseTabChange goes the
// other way: a test sets it to decide how the host answers.
struct Seen {
    std::vector<UINT> notifications;
    // Copies rather than pointers, because the sender's structure need not outlive the message.
    std::vector<NMLISTVIEW> listClicks;
    std::vector<int> commands;
    LRESULT refuseTabChange = FALSE;
};
// A window procedure has no fixture object to reach, so the record is found through this pointer.
// It is null between tests, hence the checks before each use.
Seen* g_seen = nullptr;
// Clicks are recorded in full for this one id. NM_CLICK also comes from other controls, such as
// the status bar, so the cast to NMLISTVIEW holds only when the sender is known to be a list view.
constexpr int kTappedList = 61;
// Filled by menuBarCallback and destroyed by the test once the sheet has closed.
HMENU g_menu = nullptr;

// Records and then lets default processing go on. The exception is TCN_SELCHANGING, where the
// return value is itself the parent's decision: nonzero keeps the current tab.
LRESULT hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_seen && message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        g_seen->notifications.push_back(header->code);
        if (header->code == NM_CLICK && header->idFrom == kTappedList) {
            g_seen->listClicks.push_back(*reinterpret_cast<const NMLISTVIEW*>(lParam));
        }
        if (header->code == TCN_SELCHANGING) {
            return g_seen->refuseTabChange;
        }
    }
    if (g_seen && message == WM_COMMAND) {
        // The low word is the id of the control or menu item. The notification code in the high
        // word is dropped, so menu and button commands look alike here.
        g_seen->commands.push_back(LOWORD(wParam));
    }
    return defWindowProc(window, message, wParam, lParam);
}

// A script that does not parse fails the test with the parser's message, and an empty script is
// returned so that the caller never dereferences a missing result.
UiScript parse(const char* text) {
    std::string error;
    auto script = UiScript::parse(text, error);
    EXPECT_TRUE(script) << error;
    return script ? *script : UiScript();
}

// The host fills 240 by 320 pixels from the screen's origin, so positions inside it can be used
// directly as tap coordinates.
class CommonControlsTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        // Outlives the fixture objects: the class is registered by the first test of the process
        // and the later ones rely on that registration.
        static bool registered = false;
        if (!registered) {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = hostProc;
            windowClass.lpszClassName = u"ControlHost";
            registerClass(windowClass);
            registered = true;
        }
        // Set before the host exists, so that messages sent during creation are already recorded.
        g_seen = &seen;
        host = createWindow(0, u"ControlHost", u"host", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        // Windows go first, while the record is still alive, because controls may notify their
        // parent as they are destroyed.
        destroyAllWindowsOfThread();
        g_seen = nullptr;
    }
    // Places the control at the host's top left with 200 by 100 pixels, so a point in the control
    // equals the point to tap. Controls made one after another therefore overlap. For a child
    // window the menu argument carries its id.
    HWND make(const char16_t* cls, DWORD style, int id) {
        return createWindow(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 100, host,
                            reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    }
    Seen seen;
    HWND host = nullptr;
};

TEST_F(CommonControlsTest, TabsAskTheParentBeforeChanging) {
    HWND tabs = make(WC_TABCONTROL, 0, 50);
    for (const char16_t* name : {u"Custom", u"Advanced"}) {
        // pszText is a writable pointer, so the literal is copied into a string that lives until
        // the message has been handled.
        std::u16string text = name;
        TCITEM item;
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        // Index 9 is past the end, which appends: Custom becomes tab 0 and Advanced tab 1.
        sendMessage(tabs, TCM_INSERTITEM, 9, reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_EQ(sendMessage(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(sendMessage(tabs, TCM_GETCURSEL, 0, 0), 0);
    seen.refuseTabChange = TRUE;
    Automation refused(parse("select 50 1\n"));
    // A refusal by the parent is not a script failure, so run() succeeds while the selection stays
    // at 0.
    EXPECT_TRUE(refused.run()) << refused.failure();
    EXPECT_EQ(sendMessage(tabs, TCM_GETCURSEL, 0, 0), 0);
    seen.refuseTabChange = FALSE;
    // Drops the TCN_SELCHANGING of the refused attempt, so that the comparison below sees one
    // change from start to end.
    seen.notifications.clear();
    Automation allowed(parse("select 50 1\n"));
    EXPECT_TRUE(allowed.run()) << allowed.failure();
    EXPECT_EQ(sendMessage(tabs, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(seen.notifications, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    char16_t buffer[4];
    TCITEM read;
    read.mask = TCIF_TEXT;
    read.pszText = buffer;
    // The size includes the terminating zero: 4 leaves room for three characters, so "Advanced" is
    // cut to "Adv".
    read.cchTextMax = 4;
    sendMessage(tabs, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(std::u16string(buffer), u"Adv");
}

TEST_F(CommonControlsTest, TabsTooWideForEqualSharesAreSizedToTheirLabels) {
    HWND tabs = make(WC_TABCONTROL, 0, 50);
    for (const char16_t* name : {u"Application", u"Access", u"Networks", u"Import / Export"}) {
        std::u16string text = name;
        TCITEM item;
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        sendMessage(tabs, TCM_INSERTITEM, 9, reinterpret_cast<LPARAM>(&item));
    }
    updateWindow(tabs);
    // In equal shares of the 200 pixels the point would be on "Networks"; the
    // widest label takes a larger share, and the tap lands on it.
    Automation tapped(parse("tap 140,10\n"));
    EXPECT_TRUE(tapped.run()) << tapped.failure();
    // Four equal shares would be 50 pixels each, and 140 / 50 gives tab 2. Getting tab 3 shows
    // that the last tab begins at or before 140 and so is at least 60 pixels wide.
    EXPECT_EQ(sendMessage(tabs, TCM_GETCURSEL, 0, 0), 3);
    Automation first(parse("tap 5,10\n"));
    EXPECT_TRUE(first.run()) << first.failure();
    EXPECT_EQ(sendMessage(tabs, TCM_GETCURSEL, 0, 0), 0);
}

TEST_F(CommonControlsTest, ListViewItemsSubItemsAndSelection) {
    HWND list = make(WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL, 60);
    for (auto [name, data] : {std::pair{u"Standard", 1}, {u"Admin", 2}, {u"Guest", 3}}) {
        std::u16string text = name;
        LVITEM item;
        item.mask = LVIF_TEXT | LVIF_PARAM;
        // Past the end, so each row is appended: Standard is 0, Admin 1 and Guest 2.
        item.iItem = 100;
        item.pszText = text.data();
        item.lParam = data;
        sendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
    std::u16string level = u"level 2";
    LVITEM sub;
    sub.iSubItem = 1;
    sub.pszText = level.data();
    // The row travels in wParam and the column in iSubItem, so this writes the second column of
    // Admin. The text is kept although the list was given no columns.
    sendMessage(list, LVM_SETITEMTEXT, 1, reinterpret_cast<LPARAM>(&sub));
    char16_t buffer[16];
    LVITEM read;
    read.iSubItem = 1;
    read.pszText = buffer;
    read.cchTextMax = 16;
    // The returned length leaves out the terminating zero: "level 2" has 7 characters.
    EXPECT_EQ(sendMessage(list, LVM_GETITEMTEXT, 1, reinterpret_cast<LPARAM>(&read)), 7);
    EXPECT_EQ(std::u16string(buffer), u"level 2");

    // The first step finds Guest by its lParam, the second finds Admin by its text without regard
    // to case.
    Automation automation(parse("select 60 data=3\nselect 60 text=admin\n"));
    EXPECT_TRUE(automation.run()) << automation.failure();
    // Single selection: choosing Admin cleared Guest.
    EXPECT_EQ(sendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    // Starting from -1 searches from before the first row, so row 0 would be found too; the answer
    // is Admin's index.
    EXPECT_EQ(sendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    EXPECT_NE(std::find(seen.notifications.begin(), seen.notifications.end(), LVN_ITEMCHANGED),
              seen.notifications.end());
    sendMessage(list, LVM_DELETEALLITEMS, 0, 0);
    // Clearing the list still announces each of the three rows, which is where a parent can
    // release what it keeps behind lParam.
    EXPECT_EQ(std::count(seen.notifications.begin(), seen.notifications.end(), LVN_DELETEITEM), 3);
}

TEST_F(CommonControlsTest, DateTimePickerRefusesNoneWithoutTheStyleAndImpossibleDates) {
    HWND plain = make(DATETIMEPICK_CLASS, 0, 70);
    HWND optional = make(DATETIMEPICK_CLASS, DTS_SHOWNONE, 71);
    SYSTEMTIME day;
    day.year = 2004;
    day.month = 2;
    day.day = 29;
    // 2004 is a leap year, so 29 February exists and is accepted.
    EXPECT_EQ(sendMessage(plain, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day)), TRUE);
    EXPECT_EQ(windowText(plain), u"29.02.2004");
    SYSTEMTIME bad = day;
    bad.year = 2003;  // no 29 February
    EXPECT_EQ(sendMessage(plain, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&bad)), FALSE);
    EXPECT_EQ(sendMessage(plain, DTM_SETSYSTEMTIME, GDT_NONE, 0), FALSE);
    SYSTEMTIME out;
    // Both refused calls must leave the earlier date in place, so the picker still reports a valid
    // day 29.
    EXPECT_EQ(sendMessage(plain, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&out)), GDT_VALID);
    EXPECT_EQ(out.day, 29);
    // DTS_SHOWNONE is what makes the empty state possible; the same call on the plain picker was
    // refused above.
    EXPECT_EQ(sendMessage(optional, DTM_SETSYSTEMTIME, GDT_NONE, 0), TRUE);
    EXPECT_EQ(sendMessage(optional, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&out)), GDT_NONE);
}

// A closed drop-down list takes taps on its box only: a button in the room
// its list drops into (as dialog templates lay them out) is tapped itself.
TEST_F(CommonControlsTest, ClosedDropDownListLeavesTheRoomOfItsListToWhatLiesThere) {
    // The window is 100 pixels high, but that height includes the room for the dropped list; the
    // closed box takes up just the top of it.
    HWND combo = make(u"ComboBox", CBS_DROPDOWNLIST, 70);
    sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"GPRS"));
    // Covers x from 10 to 89 and y from 60 to 79, inside the combo box's rectangle. The tap at
    // 50,70 is thus a point that both windows could claim.
    HWND ok = createWindow(0, u"Button", u"OK", WS_CHILD | WS_VISIBLE, 10, 60, 80, 20, host,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(IDOK)), nullptr, nullptr);
    ASSERT_TRUE(ok);
    Automation button(parse("tap 50,70\n"));
    EXPECT_TRUE(button.run()) << button.failure();
    // The exact comparison also shows that the combo box sent no command for this tap.
    EXPECT_EQ(seen.commands, (std::vector<int>{IDOK}));
    EXPECT_EQ(sendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    Automation box(parse("tap 50,8\n"));
    EXPECT_TRUE(box.run()) << box.failure();
    EXPECT_EQ(sendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
}

TEST_F(CommonControlsTest, StatusBarPartsAndToolBarButtons) {
    HWND status = make(STATUSCLASSNAME, 0, 80);
    RECT place;
    getWindowRect(status, &place);
    EXPECT_EQ(place.bottom, 320);  // placed along the parent's bottom
    // Right edges of the parts: part 0 ends at 100 and -1 stretches part 1 to the bar's end.
    int edges[] = {100, -1};
    sendMessage(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    sendMessage(status, SB_SETTEXT, 1, reinterpret_cast<LPARAM>(u"Connected"));
    char16_t buffer[16];
    // The length is in the low word of the result, so the rest must be cut off before comparing.
    EXPECT_EQ(LOWORD(static_cast<uintptr_t>(sendMessage(status, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer)))), 9);
    EXPECT_EQ(std::u16string(buffer), u"Connected");
    // A tap on the bar tells the parent.
    Automation tap(parse("tap 150,310\n"));
    EXPECT_TRUE(tap.run()) << tap.failure();
    // The list has not been cleared, so this also shows that setting parts and text notified
    // nobody.
    EXPECT_EQ(seen.notifications, (std::vector<UINT>{NM_CLICK}));

    HWND bar = make(TOOLBARCLASSNAME, 0, 81);
    TBBUTTON buttons[3];
    buttons[0].idCommand = 4001;
    buttons[1].fsStyle = TBSTYLE_SEP;
    buttons[2].idCommand = 4002;
    // A check button flips its state when pressed, which TB_ISBUTTONCHECKED reads below.
    buttons[2].fsStyle = TBSTYLE_CHECK;
    sendMessage(bar, TB_ADDBUTTONS, 3, reinterpret_cast<LPARAM>(buttons));
    sendMessage(bar, TB_ENABLEBUTTON, 4001, FALSE);
    Automation automation(parse("click 4002\n"));
    EXPECT_TRUE(automation.run()) << automation.failure();
    EXPECT_EQ(sendMessage(bar, TB_ISBUTTONCHECKED, 4002, 0), TRUE);
    Automation disabled(parse("click 4001\n"));
    EXPECT_FALSE(disabled.run());                                     // a greyed button cannot be pressed
    // x is 35: 24 for the first button, 8 for the separator and 3 into the next button. The
    // release alone is enough to press it.
    sendMessage(bar, WM_LBUTTONUP, 0, pointToLParam(24 + 8 + 3, 5));  // a tap on the second button
    // One entry from the script and one from the sent message; the disabled 4001 added nothing.
    EXPECT_EQ(seen.commands, (std::vector<int>{4002, 4002}));
}

TEST_F(CommonControlsTest, MenuBarCommandsRunAfterThePopupIsPrepared) {
    HMENU menu = createMenu();
    HMENU go = createPopupMenu();
    appendMenu(go, MF_STRING, 40001, u"Home");
    appendMenu(go, MF_STRING | MF_GRAYED, 40002, u"Back");
    // With MF_POPUP the id argument carries the handle of the submenu.
    appendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(go), u"Go");
    ASSERT_TRUE(createMenuBar(host, menu));
    Automation automation(parse("menu 40001\n"));
    EXPECT_TRUE(automation.run()) << automation.failure();
    EXPECT_EQ(seen.commands, (std::vector<int>{40001}));
    Automation greyed(parse("menu 40002\n"));
    // Choosing a greyed item makes the script fail, and the failure text names the id so that the
    // step can be found.
    EXPECT_FALSE(greyed.run());
    EXPECT_NE(greyed.failure().find("40002"), std::string::npos);
    destroyMenu(menu);
}

// Property sheet pages: page 0 refuses to apply while its edit is empty.
BOOL pageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_APPLY) {
        // Pages share this procedure and are told apart by their first child: 301 is the edit of
        // the first page. On the page whose first child is 302 the test stops there and the page
        // accepts.
        bool empty = getDlgCtrlID(getWindow(page, GW_CHILD)) == 301 && getWindowTextLength(getDlgItem(page, 301)) == 0;
        // A dialog procedure's return value only says that the message was handled. The real
        // answer goes through DWL_MSGRESULT and needs the TRUE below to count.
        setWindowLong(page, DWL_MSGRESULT, empty ? PSNRET_INVALID : PSNRET_NOERROR);
        if (g_seen) {
            g_seen->notifications.push_back(PSN_APPLY);
        }
        return TRUE;
    }
    return FALSE;
}

TEST_F(CommonControlsTest, PropertySheetAppliesEveryPageItMade) {
    DialogTemplate first{3076, u"Custom", WS_POPUP, 0, 0, 0, 0, {{WC_EDIT, 301, u"", 4, 4, 80, 12, WS_TABSTOP}}};
    DialogTemplate second{
        3075, u"Advanced", WS_POPUP, 0, 0, 0, 0, {{WC_BUTTON, 302, u"Always encrypt", 4, 4, 80, 12, BS_AUTOCHECKBOX}}};
    PROPSHEETHEADER header;
    header.pszCaption = u"Settings";
    // The pages point at the two local templates, which must stay alive until propertySheet
    // returns.
    header.pages = {PROPSHEETPAGE{&first, 0, nullptr, pageProc, 0, nullptr},
                    PROPSHEETPAGE{&second, 0, nullptr, pageProc, 0, nullptr}};
    // The first OK finds the first page's edit empty: the sheet stays open on
    // that page until it is filled in.
    Automation automation(parse(R"(expect-dialog Settings
select 0x3020 1
click 302
click 1
type 301 proxy
click 1
)"));
    // Blocks until the sheet closes, so the script above was created first and plays while this
    // call runs.
    EXPECT_EQ(propertySheet(header), 1);
    EXPECT_TRUE(automation.succeeded()) << automation.failure();
    // The first OK asks page 0, which refuses, and stops there: one. The second OK asks both
    // pages: two more. Going on after the refusal would give 4.
    EXPECT_EQ(std::count(seen.notifications.begin(), seen.notifications.end(), PSN_APPLY), 3);
}

// A sheet's menu bar sends its commands to the sheet, which passes them on
// to the page that is shown.
BOOL commandPageProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && g_seen) {
        // The page records the command itself, because the sheet's messages do not pass through
        // hostProc.
        g_seen->commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Waits for PSCB_INITIALIZED because the sheet window must exist before a menu bar can be attached
// to it. Other calls are ignored.
int menuBarCallback(HWND sheet, UINT message, LPARAM) {
    if (message == PSCB_INITIALIZED) {
        HMENU menu = createMenu();
        HMENU edit = createPopupMenu();
        appendMenu(edit, MF_STRING, 2566, u"Select All");
        appendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"Edit");
        createMenuBar(sheet, menu);
        g_menu = menu;
    }
    return 0;
}

TEST_F(CommonControlsTest, PropertySheetPassesMenuCommandsToTheShownPage) {
    DialogTemplate first{3076, u"Custom", WS_POPUP, 0, 0, 0, 0, {}};
    DialogTemplate second{3075, u"Advanced", WS_POPUP, 0, 0, 0, 0, {}};
    PROPSHEETHEADER header;
    header.pszCaption = u"Settings";
    header.pfnCallback = menuBarCallback;
    header.pages = {PROPSHEETPAGE{&first, 0, nullptr, pageProc, 0, nullptr},
                    PROPSHEETPAGE{&second, 0, nullptr, commandPageProc, 0, nullptr}};
    // The same command is chosen twice, before and after switching pages, so the two results
    // differ only by the page shown.
    Automation automation(parse("expect-dialog Settings\nmenu 2566\nselect 0x3020 1\nmenu 2566\nclick 1\n"));
    EXPECT_EQ(propertySheet(header), 1);
    EXPECT_TRUE(automation.succeeded()) << automation.failure();
    // pageProc ignores WM_COMMAND, so the first choice leaves no trace; commandPageProc records
    // the second.
    EXPECT_EQ(seen.commands, (std::vector<int>{2566}));  // only the second page counts
    // Left until the sheet is gone, since its menu bar uses this menu.
    destroyMenu(g_menu);
}

}  // namespace
}  // namespace plat::ui

#include "platform/ui/UpDownControl.h"

namespace plat::ui {
namespace {

TEST_F(CommonControlsTest, UpDownMovesWithinItsRangeAndWritesItsBuddy) {
    HWND field = make(WC_EDIT, 0, 90);
    // UDS_AUTOBUDDY picks the window created just before as the buddy, so the edit has to be made
    // first. The control sits at x 200, directly to the right of the 200 pixel wide edit.
    HWND spin = createWindow(0, UPDOWN_CLASS, u"", WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_SETBUDDYINT, 200, 0, 16,
                             20, host, reinterpret_cast<HMENU>(91), nullptr, nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(sendMessage(spin, UDM_GETBUDDY, 0, 0)), field);
    sendMessage(spin, UDM_SETRANGE32, 0, 1000);
    // One below the top of the range, so the first tap reaches the limit and the second has to be
    // held there.
    sendMessage(spin, UDM_SETPOS, 0, MAKELPARAM(999, 0));
    EXPECT_EQ(windowText(field), u"999");
    // The upper half raises and the lower half lowers: 999 becomes 1000, stays 1000, then returns
    // to 999.
    Automation automation(parse("tap 205,2\ntap 205,2\ntap 205,18\n"));
    EXPECT_TRUE(automation.run()) << automation.failure();
    EXPECT_EQ(LOWORD(static_cast<uintptr_t>(sendMessage(spin, UDM_GETPOS, 0, 0))),
              999);  // stopped at the top, then one down
    EXPECT_EQ(windowText(field), u"999");
    // The tap at the limit is announced as well, though the position does not move.
    EXPECT_EQ(std::count(seen.notifications.begin(), seen.notifications.end(), UDN_DELTAPOS), 3);
}

}  // namespace
}  // namespace plat::ui

#include <fstream>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ImageList.h"

namespace plat::ui {
namespace {

TEST_F(CommonControlsTest, FileDialogsAreAnsweredByTheScript) {
    std::filesystem::create_directories(device.files() / "My Documents");
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // dialog looks for it.
    std::ofstream(device.files() / "My Documents" / "page.bxd") << "x";
    char16_t path[261] = u"";
    OPENFILENAME open;
    open.lpstrFile = path;
    open.nMaxFile = 261;
    open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    open.lpstrDefExt = u"bxd";
    // Each dialog takes one step in order: the first call gets the path, the second the cancel.
    // Script paths start at the device's file root.
    Automation automation(parse("expect-file \\My Documents\\page\nexpect-file cancel\n"));
    EXPECT_TRUE(getOpenFileName(&open));
    // Only page.bxd exists, so with OFN_FILEMUSTEXIST the extension has to be added before the
    // file is looked up.
    EXPECT_EQ(std::u16string(path), u"\\My Documents\\page.bxd");  // the default extension added
    EXPECT_FALSE(getOpenFileName(&open));
    // A zero code is how a caller tells a cancelled dialog from one that failed.
    EXPECT_EQ(commDlgExtendedError(), 0u);
    EXPECT_TRUE(automation.succeeded()) << automation.failure();

    Automation missing(parse("expect-file \\My Documents\\none.bxd\n"));
    EXPECT_FALSE(getOpenFileName(&open));
    EXPECT_NE(missing.failure().find("does not exist"), std::string::npos);

    // The script holds no answer for a file dialog. The call must then return FALSE and fail the
    // script instead of waiting for input.
    Automation unexpected(parse("idle\n"));
    EXPECT_FALSE(getSaveFileName(&open));
    EXPECT_NE(unexpected.failure().find("unexpected file dialog"), std::string::npos);
}

TEST_F(CommonControlsTest, ListViewTapsCarryThePointAndHitTestsTellImageFromText) {
    // Without a header the first row starts at y 0, which the rectangles and taps below count on.
    HWND list = make(WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER, kTappedList);
    HIMAGELIST images = imageListCreate(16, 16, ILC_MASK, 2, 0);
    auto strip = gdi::Surface::create(32, 16, RGB(255, 0, 255));
    // Column 20 belongs to the second 16 pixel image, where it is column 4. The rest of the strip
    // is the mask colour.
    strip->setPixel(20, 8, RGB(0, 128, 0));
    imageListAddMasked(images, strip.get(), RGB(255, 0, 255));
    sendMessage(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    std::u16string title = u"Apps";
    LVCOLUMN column;
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = title.data();
    column.cx = 150;
    sendMessage(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    for (const char16_t* name : {u"Mail", u"Notes"}) {
        std::u16string text = name;
        LVITEM item;
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        // Past the end, so the rows are appended: Mail is 0 and Notes is 1.
        item.iItem = 9;
        item.pszText = text.data();
        item.iImage = 1;
        sendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
    // On input the left field says which part is wanted; the reply overwrites it with a
    // coordinate.
    RECT icon{LVIR_ICON, 0, 0, 0};
    ASSERT_TRUE(sendMessage(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&icon)));
    EXPECT_EQ(std::vector<LONG>({icon.left, icon.top, icon.right, icon.bottom}), std::vector<LONG>({0, 16, 16, 32}));
    // The label starts where the 16 pixel image ends and runs to the column's width of 150.
    RECT label{LVIR_LABEL, 0, 0, 0};
    ASSERT_TRUE(sendMessage(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&label)));
    EXPECT_EQ(std::vector<LONG>({label.left, label.top, label.right, label.bottom}),
              std::vector<LONG>({16, 16, 150, 32}));
    struct Case {
        POINT at;
        int item;
        UINT flags;
    };
    // Rows are 16 pixels high: y 20 is row 1 and y 4 is row 0. x 4 is on the image and x 40 on the
    // text, while x 160 is beyond the column and y 60 below the two rows.
    const Case cases[] = {{{4, 20}, 1, LVHT_ONITEMICON},
                          {{40, 4}, 0, LVHT_ONITEMLABEL},
                          {{160, 4}, -1, LVHT_NOWHERE},
                          {{4, 60}, -1, LVHT_NOWHERE}};
    for (const Case& c : cases) {
        LVHITTESTINFO hit;
        hit.pt = c.at;
        EXPECT_EQ(sendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), c.item);
        EXPECT_EQ(hit.flags, c.flags);
    }
    // Taps (the list lies at the host's top left) and the automation's choice.
    Automation automation(parse("tap 4,20\ntap 40,60\nselect 61 0\nassert-items 61 Mail|Notes\n"));
    EXPECT_TRUE(automation.run()) << automation.failure();
    // Two taps and the select step, which also reaches the parent as a click. An assertion, since
    // the lines below index into the vector.
    ASSERT_EQ(seen.listClicks.size(), 3u);
    EXPECT_EQ(seen.listClicks[0].iItem, 1);
    EXPECT_EQ(seen.listClicks[0].ptAction.x, 4);
    EXPECT_EQ(seen.listClicks[0].ptAction.y, 20);
    EXPECT_EQ(seen.listClicks[1].iItem, -1);  // below the rows: no row, the marked one stays
    EXPECT_EQ(sendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
    LVHITTESTINFO chosen;
    // The select step names a row and no point, so the point it reported is hit-tested to show
    // that it lies on that row's text.
    chosen.pt = seen.listClicks[2].ptAction;
    sendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&chosen));
    EXPECT_EQ(chosen.iItem, 0);
    EXPECT_EQ(chosen.flags, LVHT_ONITEMLABEL);
    seen.notifications.clear();
    Automation twice(parse("double-tap 40,4\n"));
    EXPECT_TRUE(twice.run()) << twice.failure();
    EXPECT_EQ(seen.notifications.back(), NM_DBLCLK);
    // The rows draw their images.
    auto screen = captureScreen();
    ASSERT_TRUE(screen);
    // Row 0 draws its image at the origin, so the coloured pixel (4, 8) of the second image
    // appears at the same place on the screen.
    EXPECT_EQ(screen->pixel(4, 8), RGB(0, 128, 0));
    // The list goes before the images it draws with.
    destroyWindow(list);
    imageListDestroy(images);
}

TEST_F(CommonControlsTest, ImageListsCutBitmapsAndLeaveTheMaskColourOut) {
    auto strip = gdi::Surface::create(28, 14, RGB(255, 0, 255));
    strip->setPixel(3, 3, RGB(0, 128, 0));   // first image
    // The strip is cut every 14 pixels, so column 17 is column 3 of the second image.
    strip->setPixel(17, 5, RGB(0, 0, 200));  // second image
    HIMAGELIST list = imageListCreate(14, 14, ILC_MASK, 2, 3);
    // The return value is the index of the first image added; the 28 pixel strip yields two.
    EXPECT_EQ(imageListAddMasked(list, strip.get(), RGB(255, 0, 255)), 0);
    EXPECT_EQ(imageListGetImageCount(list), 2);
    auto target = gdi::Surface::create(20, 20, gdi::kWhite);
    gdi::DeviceContext dc(target);
    EXPECT_TRUE(imageListDraw(list, 1, &dc, 2, 2, ILD_TRANSPARENT));
    // The drawing origin (2, 2) plus the pixel's place in its image (3, 5).
    EXPECT_EQ(target->pixel(2 + 3, 2 + 5), RGB(0, 0, 200));
    EXPECT_EQ(target->pixel(2, 2), gdi::kWhite);  // magenta left out
    // The images are 0 and 1, so index 2 must be refused.
    EXPECT_FALSE(imageListDraw(list, 2, &dc, 0, 0, ILD_NORMAL));
    imageListDestroy(list);
}

// A button without text shows its image of the bar's list, centred; one
// whose image the list does not hold shows none.
TEST_F(CommonControlsTest, ToolBarButtonsShowTheirImagesFromTheBarsList) {
    auto strip = gdi::Surface::create(32, 16, gdi::kWhite);
    strip->setPixel(16 + 8, 8, RGB(0, 0, 200));  // the middle of the second image
    HIMAGELIST list = imageListCreate(16, 16, ILC_COLOR, 2, 0);
    ASSERT_EQ(imageListAdd(list, strip.get()), 0);
    HWND bar = make(TOOLBARCLASSNAME, 0, 82);
    // The answer is the previous image list, and a new bar has none.
    EXPECT_EQ(sendMessage(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list)), 0);
    TBBUTTON buttons[2];
    buttons[0].idCommand = 4001;
    buttons[0].iBitmap = 1;
    buttons[1].idCommand = 4002;
    // Beyond the two images in the list; the button must still be accepted and drawn without one.
    buttons[1].iBitmap = 5;
    sendMessage(bar, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons));
    // Lets the pending painting happen before the screen is read.
    runUntilIdle();
    auto screen = captureScreen();
    ASSERT_TRUE(screen);
    RECT place;
    getWindowRect(bar, &place);
    // Centres a 16 pixel image within the bar's height; the next line does the same across a
    // button's width.
    const int top = place.top + (place.bottom - place.top - 16) / 2;
    const int first = place.left + (ToolBarControl::kButtonWidth - 16) / 2;
    const int second = first + ToolBarControl::kButtonWidth;
    EXPECT_EQ(screen->pixel(first + 8, top + 8), RGB(0, 0, 200));
    EXPECT_EQ(screen->pixel(first + 2, top + 2), gdi::kWhite);
    EXPECT_NE(screen->pixel(second + 8, top + 8), RGB(0, 0, 200));
    destroyWindow(bar);
    imageListDestroy(list);
}

// A tap-and-hold on a tool bar button shows its tip above the button and runs
// nothing; the next tap hides the tip and presses the button.
TEST_F(CommonControlsTest, AHeldToolBarButtonShowsItsTipAndRunsNothing) {
    HWND bar = make(TOOLBARCLASSNAME, 0, 83);
    RECT place;
    // Moved to the bottom of the screen so that there is room for a tip above it; the rectangle is
    // read after the move.
    moveWindow(bar, 0, 320 - ToolBarControl::kHeight, 240, ToolBarControl::kHeight, TRUE);
    getWindowRect(bar, &place);
    TBBUTTON buttons[3];
    buttons[0].idCommand = 4001;
    buttons[1].fsStyle = TBSTYLE_SEP;
    buttons[2].idCommand = 4002;
    sendMessage(bar, TB_ADDBUTTONS, 3, reinterpret_cast<LPARAM>(buttons));
    // Two texts for three entries: the separator takes none, so the second text belongs to button
    // 4002.
    const char16_t* tips[] = {u"Home", u"Refresh page"};
    sendMessage(bar, TB_SETTOOLTIPS, 2, reinterpret_cast<LPARAM>(tips));
    runUntilIdle();
    // Skips the first button and the separator, then goes 12 pixels into the second button.
    const POINT second{place.left + ToolBarControl::kButtonWidth + ToolBarControl::kSeparatorWidth + 12,
                       place.top + 13};

    holdAt(second);
    EXPECT_TRUE(seen.commands.empty()) << "the held button ran its command";
    HWND tip = shownToolTip();
    ASSERT_TRUE(tip);
    EXPECT_EQ(shownToolTipText(), u"Refresh page");
    RECT tipPlace;
    getWindowRect(tip, &tipPlace);
    EXPECT_LE(tipPlace.bottom, place.top) << "the tip covers the bar";
    auto screen = captureScreen();
    ASSERT_TRUE(screen);
    // Near the right edge and just inside the border, where the tip shows its background; the left
    // edge checked next is the black frame.
    EXPECT_EQ(screen->pixel(tipPlace.right - 2, tipPlace.top + 2), gdi::sysColor(gdi::COLOR_INFOBK));
    EXPECT_EQ(screen->pixel(tipPlace.left, tipPlace.top + 2), gdi::kBlack);

    tapAt(second);
    EXPECT_FALSE(shownToolTip());
    EXPECT_EQ(seen.commands, (std::vector<int>{4002}));
}

}  // namespace
}  // namespace plat::ui

#include "platform/ui/TreeViewControl.h"

namespace plat::ui {
namespace {

TEST_F(CommonControlsTest, TreeViewKeepsItsHierarchyAndTellsTheParent) {
    HWND tree = make(WC_TREEVIEW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 95);
    // Inserts an item and returns its handle, which later calls use as parent or position. The
    // label only has to live through the message.
    auto add = [&](HTREEITEM parent, const char16_t* text, HTREEITEM after) {
        std::u16string label = text;
        TVINSERTSTRUCT insert;
        insert.hParent = parent;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = label.data();
        return reinterpret_cast<HTREEITEM>(sendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
    };
    HTREEITEM root = add(TVI_ROOT, u"PocketPC", TVI_LAST);
    HTREEITEM windows = add(root, u"Windows", TVI_SORT);
    // Added after Windows, but TVI_SORT places it first among the root's children, as the two
    // checks below confirm.
    HTREEITEM documents = add(root, u"My Documents", TVI_SORT);
    EXPECT_EQ(
        reinterpret_cast<HTREEITEM>(sendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root))),
        documents);
    EXPECT_EQ(
        reinterpret_cast<HTREEITEM>(sendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(documents))),
        windows);
    // Collapsed: only the root shows; index 1 does not exist yet.
    Automation closed(parse("select 95 1\n"));
    EXPECT_FALSE(closed.run());
    sendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    // select counts the rows that show: PocketPC is 0, My Documents 1 and Windows 2.
    Automation open(parse("select 95 2\n"));
    EXPECT_TRUE(open.run()) << open.failure();
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(sendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), windows);
    // Nothing was cleared before this, so inserting items and the failed select sent no
    // notification.
    EXPECT_EQ(seen.notifications,
              (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED, TVN_SELCHANGING, TVN_SELCHANGED}));
    Automation shown(parse("assert-items 95 PocketPC|My Documents|Windows\n"));
    EXPECT_TRUE(shown.run()) << shown.failure();
    // An item marked as having children opens with a tap on its button before it has any.
    TVITEM marked;
    marked.mask = TVIF_CHILDREN;
    marked.hItem = documents;
    // Claims children although none were inserted, so that the item gets a button.
    marked.cChildren = 1;
    sendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&marked));
    seen.notifications.clear();
    Automation tapped(parse("tap 16,24\n"));
    EXPECT_TRUE(tapped.run()) << tapped.failure();
    // The parent hears of the expansion even with no child present, which gives it the chance to
    // insert children on demand.
    EXPECT_EQ(seen.notifications, (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    sendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(root));
    // Deleting the root takes its descendants along, and the caret that was on Windows is cleared
    // with them.
    EXPECT_EQ(sendMessage(tree, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(sendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0), 0);
}

}  // namespace
}  // namespace plat::ui
