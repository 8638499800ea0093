/*
 * Tests the basic controls by sending them messages directly and reading back their answers, their
 * text or the pixels on the screen. Their parent window logs each command it receives and, when a
 * brush is set, supplies the colours of static controls. Both go through globals, because a window
 * procedure cannot reach the fixture. The fixture connects the log before creating the parent and
 * disconnects it after the windows are destroyed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "tests/support/DeviceFixture.h"

namespace plat::ui {
namespace {

// Each entry is the control's id followed by its notification code, in order of arrival.
std::vector<std::pair<int, int>>* g_commands = nullptr;
// Null except while the colour test paints; then parentProc answers for static controls.
const gdi::Brush* g_labelBrush = nullptr;

LRESULT parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CTLCOLORSTATIC && g_labelBrush) {
        // The text colour is set on the control's device context, while the background is given by
        // the returned brush. Returning here keeps default processing from answering with its own
        // colours.
        reinterpret_cast<HDC>(wParam)->setTextColor(RGB(255, 0, 0));
        return reinterpret_cast<LRESULT>(g_labelBrush);
    }
    if (message == WM_COMMAND && g_commands) {
        g_commands->push_back({LOWORD(wParam), HIWORD(wParam)});
    }
    return defWindowProc(window, message, wParam, lParam);
}

class ControlsTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = parentProc;
            windowClass.lpszClassName = u"ControlParent";
            registerClass(windowClass);
            registered = true;
        }
        g_commands = &commands;
        parent = createWindow(0, u"ControlParent", u"parent", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                              nullptr);
    }
    void TearDown() override {
        // The log must stay connected until here, as controls can still send commands while they
        // are destroyed.
        destroyAllWindowsOfThread();
        g_commands = nullptr;
    }
    HWND make(const char16_t* cls, DWORD style, int id, const char16_t* text = u"") {
        return createWindow(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20, parent,
                            reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    }
    // Sends one WM_CHAR for each character straight to the edit, so neither focus nor key
    // translation is involved.
    void typeInto(HWND edit, std::u16string_view text) {
        for (char16_t c : text) {
            sendMessage(edit, WM_CHAR, c, 1);
        }
    }
    HWND parent = nullptr;
    std::vector<std::pair<int, int>> commands;
};

TEST_F(ControlsTest, EditSelectionUndoAndClipboard) {
    HWND edit = make(WC_EDIT, 0, 10);
    EXPECT_EQ(sendMessage(edit, EM_CANUNDO, 0, 0), FALSE);  // nothing to undo after creation
    typeInto(edit, u"hello world");
    EXPECT_EQ(windowText(edit), u"hello world");
    EXPECT_EQ(commands.back(), (std::pair<int, int>{10, EN_CHANGE}));
    sendMessage(edit, EM_SETSEL, 0, 5);
    DWORD start = 0, end = 0;
    sendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 5u);
    sendMessage(edit, WM_CUT, 0, 0);
    EXPECT_EQ(windowText(edit), u" world");
    EXPECT_EQ(Clipboard::text().value_or(u""), u"hello");
    EXPECT_EQ(sendMessage(edit, EM_CANUNDO, 0, 0), TRUE);
    // Undo brings the text back but leaves the clipboard alone, so "hello" can still be pasted
    // below.
    sendMessage(edit, WM_UNDO, 0, 0);
    EXPECT_EQ(windowText(edit), u"hello world");
    sendMessage(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);  // no selection, caret kept
    // 11 is the length of "hello world", which puts the caret at the end for the paste.
    sendMessage(edit, EM_SETSEL, 11, 11);
    sendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(windowText(edit), u"hello worldhello");
    // 0 to -1 selects the whole text, so the single backspace removes all of it.
    sendMessage(edit, EM_SETSEL, 0, -1);
    sendMessage(edit, WM_CHAR, VK_BACK, 1);
    EXPECT_EQ(windowText(edit), u"");
}

TEST_F(ControlsTest, EditLimitPasswordReadOnlyAndLines) {
    HWND limited = make(WC_EDIT, ES_PASSWORD, 11);
    // Counted in characters: of the six typed, 5 and 6 are dropped.
    sendMessage(limited, EM_LIMITTEXT, 4, 0);
    typeInto(limited, u"123456");
    EXPECT_EQ(windowText(limited), u"1234");
    EXPECT_EQ(sendMessage(limited, EM_GETPASSWORDCHAR, 0, 0), u'*');
    // Known contents make a refused copy visible; an empty clipboard could not show the
    // difference.
    Clipboard::setText(u"keep");
    sendMessage(limited, EM_SETSEL, 0, -1);
    sendMessage(limited, WM_COPY, 0, 0);  // a password is never copied
    EXPECT_EQ(Clipboard::text().value_or(u""), u"keep");

    HWND readOnly = make(WC_EDIT, ES_READONLY, 12, u"fixed");
    typeInto(readOnly, u"x");
    // The clipboard still holds "keep", so the paste has something to insert and must be refused
    // for being read-only.
    sendMessage(readOnly, WM_PASTE, 0, 0);
    EXPECT_EQ(windowText(readOnly), u"fixed");

    HWND lines = make(WC_EDIT, ES_MULTILINE | ES_WANTRETURN, 13);
    // The carriage return is stored as a pair, \r\n, which the indices below include.
    typeInto(lines, u"ab\rcde");
    EXPECT_EQ(windowText(lines), u"ab\r\ncde");
    EXPECT_EQ(sendMessage(lines, EM_GETLINECOUNT, 0, 0), 2);
    // The second line starts after a, b, \r and \n, at index 4.
    EXPECT_EQ(sendMessage(lines, EM_LINEINDEX, 1, 0), 4);
    // Takes a character index, not a line number: index 4 lies in "cde", which is 3 long.
    EXPECT_EQ(sendMessage(lines, EM_LINELENGTH, 4, 0), 3);
    HWND single = make(WC_EDIT, 0, 14);
    // A single-line edit keeps the text up to the first line break.
    sendMessage(single, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"one\r\ntwo"));
    EXPECT_EQ(windowText(single), u"one");
}

TEST_F(ControlsTest, SortedListBoxKeepsItemDataAndTellsItsParent) {
    HWND list = make(WC_LISTBOX, LBS_SORT | LBS_NOTIFY, 20);
    for (auto [text, data] : {std::pair{u"b", 2}, {u"C", 3}, {u"a", 1}}) {
        // The returned index is the sorted position at this moment, so the data must be attached
        // before the next insertion shifts it: b goes to 0, C to 1, then a to 0.
        LRESULT index = sendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        sendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(index), data);
    }
    // The order is a, b, C without regard to case, so the data reads 1, 2, 3 and shows that it
    // moved along with its text.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0), i + 1);
    }
    EXPECT_EQ(sendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    // Starting from -1 searches the whole list, and "c" matches "C" at index 2.
    EXPECT_EQ(sendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"c")), 2);
    EXPECT_EQ(sendMessage(list, LB_SETCURSEL, 7, 0), LB_ERR);
    commands.clear();
    sendMessage(list, WM_LBUTTONDOWN, 0, pointToLParam(5, 17));  // second row
    EXPECT_EQ(sendMessage(list, LB_GETCURSEL, 0, 0), 1);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), (std::pair<int, int>{20, LBN_SELCHANGE}));
    sendMessage(list, LB_DELETESTRING, 0, 0);
    // The selected row b was at 1; with the row above it deleted, the same item is now at 0.
    EXPECT_EQ(sendMessage(list, LB_GETCURSEL, 0, 0), 0);  // follows its item
}

// WS_GROUP opens a group that lasts until the next control with that style: 30, 31 and 32 belong
// together and 33 stands alone.
TEST_F(ControlsTest, AutomaticRadioButtonsCheckOneOfTheirGroup) {
    HWND first = make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 30);
    HWND second = make(WC_BUTTON, BS_AUTORADIOBUTTON, 31);
    HWND third = make(WC_BUTTON, BS_AUTORADIOBUTTON, 32);
    HWND other = make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 33);
    // Checked beforehand, so that a click in the first group would show if it cleared buttons
    // beyond its own group.
    sendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
    sendMessage(first, BM_CLICK, 0, 0);
    sendMessage(third, BM_CLICK, 0, 0);
    EXPECT_EQ(sendMessage(first, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(sendMessage(second, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(sendMessage(third, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(sendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED);  // another group
    EXPECT_EQ(commands.back(), (std::pair<int, int>{32, BN_CLICKED}));
    // FALSE asks for the next button: after 32 comes 30, not 33.
    EXPECT_EQ(getNextDlgGroupItem(parent, third, FALSE), first);  // wraps within the group
}

TEST_F(ControlsTest, AColourStaticTakesItsColoursFromItsParent) {
    gdi::Brush blue = gdi::createSolidBrush(RGB(0, 0, 255));
    // Set before the label is made, so that its first painting already asks for these colours.
    g_labelBrush = &blue;
    HWND label = make(WC_STATIC, SS_LEFT, 45, u"Velmora");
    auto screen = captureScreen();
    // The brush is a local variable, so the global must not keep pointing at it after the capture.
    g_labelBrush = nullptr;
    RECT place;
    getWindowRect(label, &place);
    // The bottom right corner is away from the left-aligned text and shows the brush alone.
    EXPECT_EQ(screen->pixel(place.right - 2, place.bottom - 2), RGB(0, 0, 255));
    bool red = false;
    for (LONG y = place.top; y < place.bottom; ++y) {
        for (LONG x = place.left; x < place.right; ++x) {
            // Thresholds rather than an exact colour, since glyph edges may be blended with the
            // blue behind them.
            red = red || (GetRValue(screen->pixel(x, y)) > 200 && GetBValue(screen->pixel(x, y)) < 100);
        }
    }
    EXPECT_TRUE(red);  // the text in the parent's colour
}

TEST_F(ControlsTest, ProgressBarClampsAndSteps) {
    HWND bar = make(PROGRESS_CLASS, 0, 40);
    // The low word is the minimum and the high word the maximum, so the range is 0 to 50.
    sendMessage(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 50));
    sendMessage(bar, PBM_SETSTEP, 20, 0);
    sendMessage(bar, PBM_STEPIT, 0, 0);
    sendMessage(bar, PBM_STEPIT, 0, 0);
    // Two steps of 20 from the start at 0; setting 80 next goes past the maximum and is held at
    // 50.
    EXPECT_EQ(sendMessage(bar, PBM_GETPOS, 0, 0), 40);
    sendMessage(bar, PBM_SETPOS, 80, 0);
    EXPECT_EQ(sendMessage(bar, PBM_GETPOS, 0, 0), 50);
}

}  // namespace
}  // namespace plat::ui
