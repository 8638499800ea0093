/*
 * Exercises the owner-drawn radio buttons, check boxes, push buttons and combo boxes on a
 * simulated screen of 240 x 320. The tests create controls on a form window, drive them by
 * messages or by stylus and keys, and then check handles, state, window positions and single
 * pixels. Buttons depend on their parent: it must pass WM_COMMAND and WM_DRAWITEM on to the
 * library. A combo opens its list as a separate top-level window, which the second fixture looks
 * up, taps and scrolls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "core/services/controls/OwnerDrawnButtons.h"
#include "core/services/controls/OwnerDrawnCombo.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemColors.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/text/Format.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/ScrollBars.h"
#include "platform/ui/Window.h"
#include "tests/support/DeviceFixture.h"

using namespace plat::ui;
using plat::gdi::kBlack;
using plat::gdi::kWhite;

namespace {

// The engine's window procedure hands its children's messages to the library.
LRESULT formParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (message == WM_DRAWITEM || message == WM_COMMAND) {
        // A click on a child arrives here as WM_COMMAND, and the library changes the button's
        // state in answer. Each forwarder returns false for a window of another kind, so the radio
        // buttons can be asked first and the check boxes still get their messages.
        if (btnexSendMessage(message, wParam, lParam, &result) || chkexSendMessage(message, wParam, lParam, &result))
            return result;
    }
    return defWindowProc(window, message, wParam, lParam);
}

class OwnerDrawnControlsTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        // The static is set once per process, so the class is registered for the first test only;
        // registering the same name again would fail.
        static const bool registered = [] {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = formParentProc;
            // A system colour used as a background brush is given as its number plus one, so that
            // colour 0 is not taken for "no brush".
            windowClass.hbrBackground = plat::gdi::COLOR_WINDOW + 1;
            windowClass.lpszClassName = u"FormParent";
            return registerClass(windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        parent =
            createWindow(0, u"FormParent", u"form", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        // The library's lists of controls outlive a single test. They are emptied while the
        // windows still exist, then the remaining windows go; otherwise counts such as
        // btnexCount() would include controls of earlier tests.
        btnexDestroyAll();
        chkexDestroyAll();
        qvrPBDestroyAll();
        qvrComboDestroyAll();
        destroyAllWindowsOfThread();
    }
    static RECT windowRect(HWND window) {
        RECT r{};
        getWindowRect(window, &r);
        return r;
    }
    static bool checked(HWND button) { return sendMessage(button, BM_GETCHECK, 0, 0) != 0; }
    HWND parent = nullptr;
};

TEST_F(OwnerDrawnControlsTest, CreatePlacesTheWindowsAsTheFamilySays) {
    const RECT given{10, 20, 100, 40};
    HWND radio = nullptr, check = nullptr, push = nullptr;
    ASSERT_EQ(btnexCreate(&given, parent, &radio, 101), S_OK);
    ASSERT_EQ(chkexCreate(&given, parent, &check, 102), S_OK);
    ASSERT_EQ(qvrPBCreate(&given, parent, &push, 103, u"Send"), S_OK);
    // The radio button ignores the given size: it moves 2 right and 5 down and is 9 x 9, so
    // (10,20) becomes 12,25 to 21,34. The check box keeps its size and moves 5 down, and the push
    // button stays as given.
    EXPECT_EQ(windowRect(radio), (RECT{12, 25, 21, 34}));
    EXPECT_EQ(windowRect(check), (RECT{10, 25, 100, 45}));
    EXPECT_EQ(windowRect(push), (RECT{10, 20, 100, 40}));
    EXPECT_EQ(static_cast<DWORD>(getWindowLong(push, GWL_STYLE)), 0x50810F00u);
    EXPECT_EQ(windowText(push), u"Send");
    EXPECT_NE(sendMessage(push, WM_GETFONT, 0, 0), 0);
    EXPECT_TRUE(getWindowLong(check, GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(getWindowLong(radio, GWL_STYLE) & WS_TABSTOP);
    EXPECT_EQ(getDlgCtrlID(check), 102);
    EXPECT_EQ(windowText(radio), u"");

    // A window that cannot be made: an error, no handle, nothing registered.
    HWND none = reinterpret_cast<HWND>(1);
    EXPECT_NE(btnexCreate(&given, reinterpret_cast<HWND>(0x7777), &none, 104), S_OK);
    // The handle was preset to 1, so null here shows that the failed call itself cleared it.
    EXPECT_EQ(none, nullptr);
    // Only the radio button made at the start is listed; the failed one left no entry.
    EXPECT_EQ(btnexCount(), 1u);
    EXPECT_EQ(btnexCreate(nullptr, parent, &none, 105), E_INVALIDARG);
}

TEST_F(OwnerDrawnControlsTest, RadioButtonsOfAGroupClearEachOther) {
    HWND radios[3];
    for (int i = 0; i < 3; ++i) {
        const RECT r{10, 20 * i, 30, 20 * i + 15};
        ASSERT_EQ(btnexCreate(&r, parent, &radios[i], 200 + i), S_OK);
    }
    // A group runs from a control with WS_GROUP to the next one that has it, in the order of
    // creation. The two radio buttons after this one therefore belong to it.
    setWindowLong(radios[0], GWL_STYLE, getWindowLong(radios[0], GWL_STYLE) | WS_GROUP);
    const RECT other{100, 0, 120, 15};
    HWND outsider;
    ASSERT_EQ(btnexCreate(&other, parent, &outsider, 300), S_OK);  // a group of its own
    setWindowLong(outsider, GWL_STYLE, getWindowLong(outsider, GWL_STYLE) | WS_GROUP);
    sendMessage(radios[0], BM_SETCHECK, 1, 0);
    sendMessage(outsider, BM_SETCHECK, 1, 0);

    // The click travels through the parent's WM_COMMAND, where the library sets this button and
    // clears the others in the group. The button outside the group must keep its mark.
    sendMessage(radios[1], BM_CLICK, 0, 0);
    EXPECT_FALSE(checked(radios[0]));
    EXPECT_TRUE(checked(radios[1]));
    EXPECT_FALSE(checked(radios[2]));
    EXPECT_TRUE(checked(outsider));

    sendMessage(radios[1], BM_CLICK, 0, 0);  // a click on a checked one clears it
    EXPECT_FALSE(checked(radios[1]));

    // The same choice made by press and release; the point (3,3) lies inside the 9 x 9 window.
    sendMessage(radios[2], WM_LBUTTONDOWN, 0, pointToLParam(3, 3));
    sendMessage(radios[2], WM_LBUTTONUP, 0, pointToLParam(3, 3));
    EXPECT_TRUE(checked(radios[2]));
}

TEST_F(OwnerDrawnControlsTest, CheckBoxesToggleAndForwardersAnswerOnlyForTheirOwn) {
    const RECT r{10, 10, 30, 30};
    HWND check, radio;
    ASSERT_EQ(chkexCreate(&r, parent, &check, 1), S_OK);
    ASSERT_EQ(btnexCreate(&r, parent, &radio, 2), S_OK);
    sendMessage(check, BM_CLICK, 0, 0);
    EXPECT_TRUE(checked(check));
    sendMessage(check, BM_CLICK, 0, 0);
    EXPECT_FALSE(checked(check));
    // A value other than 0 or 1 also counts as checked. The message itself answers 0, not the new
    // state.
    EXPECT_EQ(sendMessage(check, BM_SETCHECK, 5, 0), 0);
    EXPECT_TRUE(checked(check));

    // 77 is a marker that differs from the 0 which a handled message stores.
    LRESULT result = 77;
    // A command for a check box is not a radio button's.
    EXPECT_FALSE(btnexSendMessage(WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(check), &result));
    EXPECT_TRUE(chkexSendMessage(WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(check), &result));
    EXPECT_EQ(result, 0);
    // The box was checked by BM_SETCHECK above, so the one click handed over here clears it.
    EXPECT_FALSE(checked(check));
    // Other notifications are taken but change nothing.
    EXPECT_TRUE(chkexSendMessage(WM_COMMAND, MAKEWPARAM(1, 5), reinterpret_cast<LPARAM>(check), nullptr));
    // The notification code, here 5, is the high word of wParam and the control's id the low word.
    // The call also shows that a null result pointer is accepted.
    EXPECT_FALSE(checked(check));
    EXPECT_FALSE(chkexSendMessage(WM_TIMER, 0, 0, &result));

    // The parent's WM_DESTROY: radio buttons go, check boxes stay.
    EXPECT_FALSE(chkexSendMessage(WM_DESTROY, 0, 0, &result));
    // The check box is still listed after WM_DESTROY, so its owner has to remove it with
    // chkexDestroy or chkexDestroyAll.
    EXPECT_EQ(chkexCount(), 1u);
    result = 5;
    EXPECT_TRUE(btnexSendMessage(WM_DESTROY, 0, 0, &result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(btnexCount(), 0u);
    EXPECT_FALSE(isWindow(radio));

    // A check box whose window went with its parent stays listed, but no
    // message reaches it through a null handle.
    HWND other = createWindow(0, u"FormParent", u"other", WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HWND orphan;
    ASSERT_EQ(chkexCreate(&r, other, &orphan, 9), S_OK);
    destroyWindow(other);
    EXPECT_FALSE(isWindow(orphan));
    // The first check box and the orphan: an entry leaves the list through the destroy functions,
    // not when its window disappears.
    EXPECT_EQ(chkexCount(), 2u);
    EXPECT_FALSE(chkexSendMessage(WM_COMMAND, MAKEWPARAM(9, BN_CLICKED), 0, &result));

    EXPECT_EQ(chkexDestroy(check), 0);
    EXPECT_FALSE(isWindow(check));
    EXPECT_EQ(chkexDestroy(check), 0);  // unknown now: ignored
    HWND push;
    ASSERT_EQ(qvrPBCreate(&r, parent, &push, 3, u"Go"), S_OK);
    EXPECT_EQ(qvrPBDestroy(push), 0);
    // Unlike chkexDestroy, which answers 0 for an unknown handle, the push button's function
    // reports -1.
    EXPECT_EQ(qvrPBDestroy(push), -1);
}

TEST_F(OwnerDrawnControlsTest, DrawsFramesAndCrosses) {
    const RECT r{20, 20, 40, 36};  // check box: (20,25)-(40,41), 20 x 16
    HWND check, radio;
    ASSERT_EQ(chkexCreate(&r, parent, &check, 1), S_OK);
    const RECT rr{60, 20, 80, 36};  // radio: (62,25), 9 x 9
    ASSERT_EQ(btnexCreate(&rr, parent, &radio, 2), S_OK);

    // A capture is a picture of one moment, so a new one is taken after each change of state.
    auto screen = captureScreen();
    ASSERT_TRUE(screen);
    // Unchecked check box: the frame's four corners, nothing inside.
    for (POINT p : {POINT{20, 25}, POINT{39, 25}, POINT{39, 40}, POINT{20, 40}, POINT{30, 25}, POINT{20, 33}})
        EXPECT_EQ(screen->pixel(p.x, p.y), kBlack) << p.x << "," << p.y;
    // Right and bottom edges are exclusive: the box covers x 20 to 39 and y 25 to 40, which is why
    // the corner tested above is (39,40).
    EXPECT_EQ(screen->pixel(30, 33), kWhite);
    EXPECT_EQ(screen->pixel(21, 26), kWhite);
    // The radio button's 10 x 10 square shows its top and left sides in its 9 x 9 window.
    EXPECT_EQ(screen->pixel(62, 25), kBlack);
    EXPECT_EQ(screen->pixel(70, 25), kBlack);
    EXPECT_EQ(screen->pixel(62, 33), kBlack);
    // The window covers x 62 to 70 and y 25 to 33. The square's right side would fall on x 71 and
    // its bottom side on y 34, both cut off, so the window's own last corner stays white.
    EXPECT_EQ(screen->pixel(70, 33), kWhite);
    EXPECT_EQ(screen->pixel(71, 25), kWhite);  // outside the window

    sendMessage(check, BM_SETCHECK, 1, 0);
    sendMessage(radio, BM_SETCHECK, 1, 0);
    screen = captureScreen();
    // One pixel in from the upper left corner, where the frame alone left white before. The next
    // line tests the mirrored pixel, one in from the upper right corner.
    EXPECT_EQ(screen->pixel(21, 26), kBlack);  // on the diagonals
    EXPECT_EQ(screen->pixel(38, 26), kBlack);
    // (66,29) is 4 right and 4 down from the radio button's corner and so on its diagonal;
    // (64,29), 2 right and 4 down, is off it.
    EXPECT_EQ(screen->pixel(66, 29), kBlack);
    EXPECT_EQ(screen->pixel(30, 28), kWhite);  // off them
    EXPECT_EQ(screen->pixel(64, 29), kWhite);

    sendMessage(check, BM_SETCHECK, 0, 0);
    screen = captureScreen();
    // Clearing must repaint the background too, since drawing the frame alone would leave the
    // cross.
    EXPECT_EQ(screen->pixel(21, 26), kWhite);  // the cross is gone again
}

}  // namespace

namespace {

// Builds on the button fixture for the parent window and its cleanup, and adds helpers that find
// an open list and read it. Handles returned by openList() are good only until the list closes, so
// tests fetch a new one after each opening.
class OwnerDrawnComboTest : public OwnerDrawnControlsTest {
protected:
    HWND makeCombo(const RECT& r, std::initializer_list<const char16_t*> items, UINT id = 7) {
        HWND combo = nullptr;
        EXPECT_EQ(qvrComboCreate(&r, parent, &combo, id), S_OK);
        // Items get their index in the order they are added, whatever order the list later shows.
        for (const char16_t* item : items)
            qvrComboAddString(combo, item);
        return combo;
    }
    // A press alone is enough: both the combo and its list act when the button goes down. The
    // point is relative to the window, unlike that of tapAt, which is a place on the screen.
    static void tap(HWND window, int x, int y) { sendMessage(window, WM_LBUTTONDOWN, 0, pointToLParam(x, y)); }
    // The list window that a combo opened (an owned window with the list's id).
    HWND openList() {
        // The list has the combo as owner, not as parent, so it is found among the top-level
        // windows. Null means that no list is open.
        for (HWND w : topLevelWindows())
            if (getDlgCtrlID(w) == 0x3C6F && isWindow(w))
                return w;
        return nullptr;
    }
    // The rows the list's height holds.
    static int rowsOf(HWND list) {
        RECT client{};
        getClientRect(list, &client);
        // The division drops a row that is only partly visible.
        return static_cast<int>(client.bottom / sendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    }
    static void runPostedMessages() {
        MSG msg;
        // peekMessage returns false once the queue is empty, where getMessage would wait and hang
        // the test.
        while (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            translateMessage(&msg);
            dispatchMessage(&msg);
        }
    }
    // A key as the device screen hands it to the focused window.
    static void press(UINT key) {
        pressKey(key, false);
        // The key has its effect only when the queue is run, so a caller can check the result
        // straight after press().
        runPostedMessages();
    }
    static int topOf(HWND list) { return static_cast<int>(sendMessage(list, LB_GETTOPINDEX, 0, 0)); }
    static int selectionOf(HWND list) { return static_cast<int>(sendMessage(list, LB_GETCURSEL, 0, 0)); }
    static std::u16string listText(HWND list, int position) {
        char16_t buffer[64] = {};
        // LB_GETTEXT is given no buffer size, so an item must fit in 63 characters and the closing
        // zero.
        sendMessage(list, LB_GETTEXT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }
};

TEST_F(OwnerDrawnComboTest, ListShowsItemsSortedAndAChoiceSelectsItsIndex) {
    HWND combo = makeCombo(RECT{10, 10, 110, 28}, {u"b", u"c", u"a"});
    EXPECT_EQ(windowText(combo), u"OurCombo");
    EXPECT_EQ(static_cast<DWORD>(getWindowLong(combo, GWL_STYLE)), 0x50010000u);
    EXPECT_EQ(qvrComboGetCurSel(combo), -1);
    tap(combo, 5, 5);
    HWND list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(static_cast<DWORD>(getWindowLong(list, GWL_STYLE)), 0x10A10102u);
    EXPECT_EQ(sendMessage(list, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(listText(list, 0), u"a");
    EXPECT_EQ(listText(list, 1), u"b");
    EXPECT_EQ(listText(list, 2), u"c");
    // The list is sorted but the combo is not: row 0 shows "a", which was added third, and the
    // row's item data keeps that index 2. A choice is translated back through it.
    EXPECT_EQ(sendMessage(list, LB_GETITEMDATA, 0, 0), 2);
    // The list takes the focus, so that keys reach it and not the form.
    EXPECT_EQ(getFocus(), list);

    // Placed under the combo, one pixel below, a scroll bar wider.
    const LRESULT itemHeight = sendMessage(list, LB_GETITEMHEIGHT, 0, 0);
    // The left edge is the combo's 10, the top is its bottom 28 plus 1, the right edge 110 plus
    // 13, and the height is that of three rows.
    EXPECT_EQ(windowRect(list), (RECT{10, 29, 10 + 100 + 13, 29 + 3 * static_cast<LONG>(itemHeight)}));

    tap(list, 5, static_cast<int>(itemHeight / 2));  // "a"
    EXPECT_EQ(openList(), nullptr);
    // The combo reports the index of "a" in the order of adding, not its row.
    EXPECT_EQ(qvrComboGetCurSel(combo), 2);
    char16_t text[8];
    qvrGetSelText(combo, text, 8);
    EXPECT_EQ(std::u16string(text), u"a");

    // Opening again selects the current item in the list.
    tap(combo, 5, 5);
    list = openList();
    ASSERT_NE(list, nullptr);
    // The same translation the other way: the combo's index 2 is row 0 of the sorted list.
    EXPECT_EQ(sendMessage(list, LB_GETCURSEL, 0, 0), 0);
    tap(combo, 5, 5);  // a tap on the open combo closes it, keeping the choice
    EXPECT_EQ(openList(), nullptr);
    EXPECT_EQ(qvrComboGetCurSel(combo), 2);
}

TEST_F(OwnerDrawnComboTest, SelectionAndTextEdges) {
    HWND combo = makeCombo(RECT{10, 10, 110, 28}, {u"Abcdefg", u"x"});
    qvrComboSetCurSel(combo, 0);
    char16_t text[4] = {u'?', u'?', u'?', u'?'};
    qvrGetSelText(combo, text, 4);
    // The size counts the closing zero: a buffer of 4 holds three characters of "Abcdefg".
    EXPECT_EQ(std::u16string(text), u"Abc");
    qvrComboSetCurSel(combo, 2);  // the count: nothing selected
    EXPECT_EQ(qvrComboGetCurSel(combo), -1);
    text[0] = u'?';
    qvrGetSelText(combo, text, 4);
    // With nothing selected the buffer still gets an empty string, so the caller does not read old
    // text.
    EXPECT_EQ(text[0], 0);
    qvrComboSetCurSel(combo, -5);
    EXPECT_EQ(qvrComboGetCurSel(combo), -1);

    HWND unknown = reinterpret_cast<HWND>(0x1234);
    // An unknown handle answers -1, which cannot be taken for the index of an item.
    EXPECT_EQ(qvrComboAddString(unknown, u"z"), -1);
    EXPECT_EQ(qvrComboGetCurSel(unknown), -1);
    EXPECT_EQ(qvrComboAddString(combo, u"third"), 2);
    EXPECT_EQ(qvrComboDestroy(unknown), 0);
}

TEST_F(OwnerDrawnComboTest, OneListOpenAtATimeAndLongListsGoUp) {
    HWND first = makeCombo(RECT{10, 10, 110, 28}, {u"one", u"two"});
    std::vector<std::u16string> many;
    // Letters repeat after 26 items: number 0 is "item A0", 25 is "item Z0" and 26 is "item A1".
    // Sorting puts A1 right after A0, so rows and indexes differ in the long list.
    for (int i = 0; i < 30; ++i)
        many.push_back(u"item " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                       std::u16string(1, u'0' + i / 26));
    HWND second = makeCombo(RECT{10, 200, 110, 218}, {});
    for (const auto& item : many)
        qvrComboAddString(second, item.c_str());
    qvrComboSetCurSel(second, 20);

    tap(first, 5, 5);
    HWND firstList = openList();
    ASSERT_NE(firstList, nullptr);
    tap(second, 5, 5);  // closes the first one's list
    EXPECT_FALSE(isWindow(firstList));
    HWND secondList = openList();
    ASSERT_NE(secondList, nullptr);
    const RECT placed = windowRect(secondList);
    // The combo is too low on the screen for 30 rows beneath it, so the list is placed to end 20
    // pixels above the bottom of the 320-pixel screen.
    EXPECT_EQ(placed.bottom, 320 - 20);
    EXPECT_GE(placed.top, 0);
    EXPECT_EQ(placed.left, 10);
    // The selected item is scrolled to the top, as far as the rows after it
    // fill the list.
    const LRESULT position = sendMessage(secondList, LB_GETCURSEL, 0, 0);
    EXPECT_EQ(sendMessage(secondList, LB_GETITEMDATA, static_cast<WPARAM>(position), 0), 20);
    // Index 20 is "item U0". Four items ending in 1 sort before it, so it stands in row 24. If 15
    // rows fitted, the top would be min(24, 30 - 15) = 15.
    EXPECT_EQ(sendMessage(secondList, LB_GETTOPINDEX, 0, 0), std::min<LRESULT>(position, 30 - rowsOf(secondList)));

    // Null spares no combo. Closing this way keeps the selection, as the check on 20 shows.
    qvrComboUnpopAll(nullptr);
    EXPECT_EQ(openList(), nullptr);
    EXPECT_EQ(qvrComboGetCurSel(second), 20);

    tap(second, 5, 5);
    ASSERT_NE(openList(), nullptr);
    qvrComboUnpopAll(second);  // all but this one
    EXPECT_NE(openList(), nullptr);
    qvrComboDestroy(second);  // destroying closes the list first
    EXPECT_EQ(openList(), nullptr);
    EXPECT_EQ(qvrComboCount(), 1u);
}

// A list longer than the room it has shows the scroll bar of the device's
// windows, and a person scrolls it with the stylus (arrows, track, thumb)
// and with keys without closing it; short lists have none.
TEST_F(OwnerDrawnComboTest, ALongListScrollsByItsBarAndByKeys) {
    HWND shortOne = makeCombo(RECT{10, 10, 110, 28}, {u"one", u"two"});
    // tapAt goes through the screen's input with screen coordinates; (15,15) lies inside the first
    // combo.
    tapAt(POINT{15, 15});
    HWND list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(scrollBarShown(list, SB_VERT));
    tapAt(POINT{15, 15});
    ASSERT_EQ(openList(), nullptr);

    HWND combo = makeCombo(RECT{10, 200, 110, 218}, {});
    constexpr int kCount = 40;
    // Two digits make the sorted order equal to the order of adding ("item 02" before "item 10"),
    // so in this test a row number is also the combo's index.
    for (int i = 0; i < kCount; ++i)
        qvrComboAddString(combo, plat::formatWide(u"item %02d", i).c_str());
    tapAt(POINT{15, 205});
    list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(scrollBarShown(list, SB_VERT));
    const int rows = rowsOf(list);
    ASSERT_LT(rows, kCount);
    // The highest row that can stand at the top with the list still full: with 12 rows shown, 40 -
    // 12 = 28.
    const int lastTop = kCount - rows;
    const RECT place = windowRect(list);
    // The bar's rectangle is relative to the list window, as the check against the list's width
    // shows, so place.left is added to get screen positions.
    const RECT bar = scrollBarRect(list, SB_VERT);
    EXPECT_EQ(bar.right - bar.left, plat::gdi::systemMetric(plat::gdi::SM_CXVSCROLL));
    EXPECT_EQ(bar.right, place.right - place.left);
    const LONG barX = place.left + (bar.left + bar.right) / 2;
    // The arrows are taken to be as high as the bar is wide.
    const LONG arrow = bar.right - bar.left;
    EXPECT_EQ(topOf(list), 0);

    struct Step {
        const char* what;
        std::function<void()> act;
        int top;
    };
    // The steps depend on each other: each starts from the position the one before has left, so
    // they can be neither reordered nor run alone.
    const Step steps[] = {
        {"the down arrow scrolls a row",
         [&] {
             tapAt(POINT{barX, place.bottom - arrow / 2});
         },
         1},
        {"the up arrow scrolls back",
         [&] {
             tapAt(POINT{barX, place.top + arrow / 2});
         },
         0},
        {"the track under the thumb scrolls a page",
         [&] {
             // Two pixels above the lower arrow is track below the thumb. A page is one row less
             // than is shown, so the last row seen becomes the first.
             tapAt(POINT{barX, place.bottom - arrow - 2});
         },
         rows - 1},
        {"the thumb dragged to the end shows the last rows",
         [&] {
             // The thumb, as long as the rows shown are of all, stands a page down.
             const LONG trough = place.bottom - place.top - 2 * arrow;
             // The place of the thumb is worked out as the bar draws it. With a trough of 100 and
             // 10 of 40 rows shown, the thumb is 25 long; at top row 9 of at most 30 it begins 75
             // * 9 / 30 = 22 pixels below the arrow.
             const LONG thumb = std::max<LONG>(8, trough * rows / kCount);
             const LONG thumbTop = place.top + arrow + (trough - thumb) * (rows - 1) / lastTop;
             // Pressing the middle of the thumb takes hold of it; a press beside it would scroll a
             // page instead.
             stylusDown(POINT{barX, thumbTop + thumb / 2});
             stylusMove(POINT{barX, place.top + (place.bottom - place.top) / 2});
             // The stylus leaves the list by 40 pixels, yet the position must stop at the last
             // full page and the list stay open.
             stylusMove(POINT{barX, place.bottom + 40});
             stylusUp(POINT{barX, place.bottom + 40});
         },
         lastTop},
        {"Home selects the first item and shows it", [&] { press(VK_HOME); }, 0},
        {"Down moves within the rows shown", [&] { press(VK_DOWN); }, 0},
        {"Page Down moves a page less a row, the list following", [&] { press(VK_NEXT); }, 1},
        {"End selects the last item and shows it", [&] { press(VK_END); }, lastTop},
        {"Up moves within the rows shown", [&] { press(VK_UP); }, lastTop},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The same window must still be open after each step, since scrolling is not a choice.
        ASSERT_EQ(openList(), list);
        EXPECT_EQ(topOf(list), step.top);
        SCROLLINFO info;
        // Only the position is asked for. It must agree with the list's top row, or the thumb
        // would show a wrong place.
        info.fMask = SIF_POS;
        getScrollInfo(list, SB_VERT, &info);
        EXPECT_EQ(info.nPos, step.top);
    }
    // Traced through the keys: Home selects 0, Down 1, and Page Down adds rows - 1 to give row
    // number rows, which fits only with row 1 on top. End goes to 39 and Up to 38.
    EXPECT_EQ(selectionOf(list), kCount - 2);

    // Enter closes the list with the item selected.
    press(VK_RETURN);
    EXPECT_EQ(openList(), nullptr);
    EXPECT_EQ(qvrComboGetCurSel(combo), kCount - 2);

    // Escape closes it with the item it opened with.
    tapAt(POINT{15, 205});
    list = openList();
    ASSERT_NE(list, nullptr);
    // Item 38 is selected but cannot be the top row, because too few rows follow it; the top stops
    // at the last full page.
    EXPECT_EQ(topOf(list), lastTop);
    // Home moves the selection inside the list to 0. Escape must drop that move, so it may not
    // reach the combo before Enter or a tap confirms it.
    press(VK_HOME);
    press(VK_ESCAPE);
    EXPECT_EQ(openList(), nullptr);
    EXPECT_EQ(qvrComboGetCurSel(combo), kCount - 2);

    // After scrolling, a tap on a row chooses the item shown there.
    tapAt(POINT{15, 205});
    list = openList();
    ASSERT_NE(list, nullptr);
    tapAt(POINT{barX, place.top + arrow + 2});  // the track above the thumb: a page up
    const int top = topOf(list);
    EXPECT_EQ(top, lastTop - (rows - 1));
    const LRESULT itemHeight = sendMessage(list, LB_GETITEMHEIGHT, 0, 0);
    // One and a half row heights below the top edge is the middle of the second row shown, which
    // is item top + 1.
    tapAt(POINT{place.left + 5, place.top + static_cast<LONG>(itemHeight) + static_cast<LONG>(itemHeight) / 2});
    EXPECT_EQ(openList(), nullptr);
    EXPECT_EQ(qvrComboGetCurSel(combo), top + 1);

    // A typed letter selects the next item that begins with it.
    tapAt(POINT{15, 205});
    ASSERT_NE(openList(), nullptr);
    // All items begin with "i", so the search has to start after the selected item: from top + 1
    // it finds top + 2. A search from the beginning would give 0.
    typeCharacter(u'i');
    runPostedMessages();
    press(VK_RETURN);
    EXPECT_EQ(qvrComboGetCurSel(combo), top + 2);
    (void)shortOne;
}

TEST_F(OwnerDrawnComboTest, PaintsFrameArrowAndSelectedText) {
    HWND combo = makeCombo(RECT{20, 40, 120, 58}, {u"Velmora"});
    auto screen = captureScreen();
    ASSERT_TRUE(screen);
    // Frame: the client rectangle's outline.
    for (POINT p : {POINT{20, 40}, POINT{119, 40}, POINT{119, 57}, POINT{20, 57}, POINT{70, 40}, POINT{70, 57}})
        EXPECT_EQ(screen->pixel(p.x, p.y), kBlack) << p.x << "," << p.y;
    // The arrow at (2, 3): two black rows, edges growing white, one black pixel at the tip.
    for (int x = 0; x < 7; ++x) {
        // The arrow's corner is the combo's (20,40) plus (2,3), which is (22,43), and its upper
        // rows are 7 pixels wide.
        EXPECT_EQ(screen->pixel(22 + x, 43), kBlack) << x;
        EXPECT_EQ(screen->pixel(22 + x, 44), kBlack) << x;
    }
    // From here the arrow narrows from both sides: x 22 is already white while x 23 is black, and
    // the tip ends in the middle column, 22 + 3 = 25.
    EXPECT_EQ(screen->pixel(22, 45), kWhite);
    EXPECT_EQ(screen->pixel(23, 45), kBlack);
    EXPECT_EQ(screen->pixel(23, 47), kWhite);
    EXPECT_EQ(screen->pixel(25, 49), kBlack);
    EXPECT_EQ(screen->pixel(24, 49), kWhite);
    // No selection: no text.
    const auto inkRight = [&](const plat::gdi::Surface& s) {
        // Counts what is not white inside the frame and right of the arrow. The limits leave out
        // the frame at y 40 and 57 and at x 119, as it would be counted as text.
        int count = 0;
        for (int y = 41; y < 57; ++y)
            for (int x = 30; x < 119; ++x)
                count += s.pixel(x, y) != kWhite;
        return count;
    };
    EXPECT_EQ(inkRight(*screen), 0);
    qvrComboSetCurSel(combo, 0);
    screen = captureScreen();
    // Selecting an item must repaint the combo without further help. The limit of 20 pixels shows
    // that text is there without fixing the exact shape of the letters.
    EXPECT_GT(inkRight(*screen), 20);
    // The text starts at x = 10 of the combo.
    bool before = false;
    // Only column 29 is tested: it lies between the arrow, which ends at x 28, and the text, which
    // starts at 20 + 10 = 30.
    for (int y = 41; y < 57; ++y)
        for (int x = 29; x < 30; ++x)
            before |= screen->pixel(x, y) != kWhite;
    EXPECT_FALSE(before);
}

}  // namespace
