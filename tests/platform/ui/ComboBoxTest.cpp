// Drop-down combo boxes: the logic of taps and keys as a table, the list's
// scroll bar, and the control in a dialog driven by taps at pixels and keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemColors.h"
#include "platform/ui/Automation.h"
#include "platform/ui/ComboBoxControl.h"
#include "platform/ui/ComboBoxLogic.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DropDownListWindow.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "tests/support/DeviceFixture.h"

namespace plat::ui {
namespace {

// --- the logic ---------------------------------------------------------------

// One step of a case: a key (with Alt), a typed character, the stylus over a
// row, a tap that ends on a row, a scroll, or dropping the list.
struct Step {
    enum Kind { Key, AltKey, Char, Mark, Choose, Scroll, Open, Cancel } kind;
    // A virtual key for Key and AltKey, a character for Char, a row counted from the top of the
    // shown list for Mark and Choose, a number of rows for Scroll. Open and Cancel ignore it.
    int value = 0;
};

// The table fills these fields by position, so a field added or moved here shifts the meaning of
// every row below.
struct LogicCase {
    const char* name;
    int selection;  // before
    std::vector<Step> steps;
    int chosen;  // after
    bool dropped;
    // An item index, not a row on the screen; -1 when nothing is marked, as after the list has
    // closed.
    int mark;
    // The item on the first shown row. It keeps its value when the list closes, so a case can end
    // closed with a top other than 0.
    int top;
    // What the last step answered.
    bool closed;
    ComboBoxLogic::Outcome::End end;
    bool selectionChanged;
};

// Plays each case against the logic alone, without a window. Chosen, marked and top item are item
// indexes, so Austria is 0 and Japan 9.
TEST(ComboBoxLogicTest, TapsAndKeysOpenScrollChooseAndClose) {
    ItemList items;
    for (const char16_t* text :
         {u"Austria", u"Belgium", u"Chile", u"Denmark", u"Egypt", u"France", u"Ghana", u"Haiti", u"India", u"Japan"}) {
        items.add(text);
    }
    using End = ComboBoxLogic::Outcome::End;
    // Ten items in four rows put the last possible top at 6. That is why opening on item 9 gives
    // top 6, and why scrolling by 50 also ends there.
    const int rows = 4;
    // Opening puts the choice on the first row where it can, and moving the mark scrolls just far
    // enough to show it. Five times Down from item 0 marks 5 and needs top 2, so that rows 2 to 5
    // show; the letter g marks Ghana, item 6, with top 3. A tapped row is added to the top: after
    // scrolling by 4, row 1 is item 5. On a closed list the page key moves the choice by one item,
    // from 4 to 5.
    const LogicCase cases[] = {
        {"F4 drops with the choice marked", 5, {{Step::Key, VK_F4}}, 5, true, 5, 5, false, End::None, false},
        {"Alt+Down drops", 1, {{Step::AltKey, VK_DOWN}}, 1, true, 1, 1, false, End::None, false},
        {"no choice marks nothing", -1, {{Step::Open}}, -1, true, -1, 0, false, End::None, false},
        {"the last rows fill the list", 9, {{Step::Open}}, 9, true, 9, 6, false, End::None, false},
        {"Down on a closed list chooses the next", 1, {{Step::Key, VK_DOWN}}, 2, false, -1, 0, false, End::None, true},
        {"Up stops at the first", 0, {{Step::Key, VK_UP}}, 0, false, -1, 0, false, End::None, false},
        {"Enter on a closed list is the dialog's",
         3,
         {{Step::Key, VK_RETURN}},
         3,
         false,
         -1,
         0,
         false,
         End::None,
         false},
        {"arrows mark, Enter chooses",
         1,
         {{Step::Open}, {Step::Key, VK_DOWN}, {Step::Key, VK_DOWN}, {Step::Key, VK_RETURN}},
         3,
         false,
         -1,
         1,
         true,
         End::Chosen,
         true},
        {"Escape forgets the mark",
         1,
         {{Step::Open}, {Step::Key, VK_DOWN}, {Step::Key, VK_ESCAPE}},
         1,
         false,
         -1,
         1,
         true,
         End::Cancelled,
         false},
        {"F4 again chooses the mark",
         1,
         {{Step::Open}, {Step::Key, VK_UP}, {Step::Key, VK_F4}},
         0,
         false,
         -1,
         0,
         true,
         End::Chosen,
         true},
        {"the mark stays in view going down",
         0,
         {{Step::Open},
          {Step::Key, VK_DOWN},
          {Step::Key, VK_DOWN},
          {Step::Key, VK_DOWN},
          {Step::Key, VK_DOWN},
          {Step::Key, VK_DOWN}},
         0,
         true,
         5,
         2,
         false,
         End::None,
         false},
        {"the mark stays in view going up",
         9,
         {{Step::Open}, {Step::Key, VK_HOME}},
         9,
         true,
         0,
         0,
         false,
         End::None,
         false},
        {"a page is a list less one row",
         0,
         {{Step::Open}, {Step::Key, VK_NEXT}},
         0,
         true,
         3,
         0,
         false,
         End::None,
         false},
        {"End marks the last", 0, {{Step::Open}, {Step::Key, VK_END}}, 0, true, 9, 6, false, End::None, false},
        {"a letter marks the next item it begins",
         0,
         {{Step::Open}, {Step::Char, u'g'}},
         0,
         true,
         6,
         3,
         false,
         End::None,
         false},
        {"a letter on a closed list chooses", 0, {{Step::Char, u'D'}}, 3, false, -1, 0, false, End::None, true},
        {"the stylus marks and a tap chooses",
         2,
         {{Step::Open}, {Step::Mark, 3}, {Step::Choose, 1}},
         3,
         false,
         -1,
         2,
         true,
         End::Chosen,
         true},
        {"a tap on the chosen item changes nothing",
         2,
         {{Step::Open}, {Step::Choose, 0}},
         2,
         false,
         -1,
         2,
         true,
         End::Chosen,
         false},
        {"a tap past the rows does nothing",
         2,
         {{Step::Open}, {Step::Choose, rows}},
         2,
         true,
         2,
         2,
         false,
         End::None,
         false},
        {"scrolled rows are chosen where they show",
         0,
         {{Step::Open}, {Step::Scroll, 4}, {Step::Choose, 1}},
         5,
         false,
         -1,
         4,
         true,
         End::Chosen,
         true},
        {"scrolling stops at the last rows",
         0,
         {{Step::Open}, {Step::Scroll, 50}},
         0,
         true,
         0,
         6,
         false,
         End::None,
         false},
        {"a tap outside cancels",
         4,
         {{Step::Open}, {Step::Mark, 2}, {Step::Cancel}},
         4,
         false,
         -1,
         4,
         true,
         End::Cancelled,
         false},
        {"keys on a closed list scroll nothing", 4, {{Step::Key, VK_NEXT}}, 5, false, -1, 0, false, End::None, true},
        {"other keys are not the combo box's", 4, {{Step::Key, VK_LEFT}}, 4, false, -1, 0, false, End::None, false},
    };
    for (const LogicCase& c : cases) {
        // A fresh logic for each case, so nothing carries over from the one before; the items are
        // shared because no step changes them.
        ComboBoxLogic logic(items);
        logic.setSelection(c.selection);
        // Set before the steps because some cases send keys without ever opening the list.
        logic.showRows(rows);
        // Overwritten by each step, so the checks on the outcome concern the last step alone,
        // while selection, mark and top show the sum of them all.
        ComboBoxLogic::Outcome last;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Key: last = logic.key(static_cast<UINT>(step.value), false); break;
            // The second argument says that Alt is held.
            case Step::AltKey: last = logic.key(static_cast<UINT>(step.value), true); break;
            case Step::Char: last = logic.character(static_cast<char16_t>(step.value)); break;
            case Step::Mark: last = logic.markRow(step.value); break;
            case Step::Choose: last = logic.chooseRow(step.value); break;
            case Step::Scroll: last = logic.scrollBy(step.value); break;
            case Step::Open: last = logic.open(rows); break;
            case Step::Cancel: last = logic.close(ComboBoxLogic::Close::Cancel); break;
            }
        }
        SCOPED_TRACE(c.name);
        EXPECT_EQ(logic.selection(), c.chosen);
        EXPECT_EQ(logic.dropped(), c.dropped);
        EXPECT_EQ(logic.mark(), c.mark);
        EXPECT_EQ(logic.top(), c.top);
        EXPECT_EQ(last.closed, c.closed);
        EXPECT_EQ(last.end, c.end);
        EXPECT_EQ(last.selectionChanged, c.selectionChanged);
    }
}

TEST(ComboBoxLogicTest, ItemChangesKeepTheChoiceOnItsItem) {
    ItemList items;
    for (const char16_t* text : {u"a", u"b", u"c"}) {
        items.add(text);
    }
    ComboBoxLogic logic(items);
    logic.setSelection(1);
    items.insert(0, u"first");
    // The logic does not watch the list: after a change to the items it must be told, with the
    // index of the change. Inserting at 0 moves the chosen "a b c" item b from 1 to 2.
    logic.itemInserted(0);
    EXPECT_EQ(logic.selection(), 2);
    items.remove(2);
    // Item 2 is the chosen one, so its removal leaves no choice instead of moving it to a
    // neighbour.
    logic.itemRemoved(2);
    EXPECT_EQ(logic.selection(), -1);
    logic.setSelection(7);  // out of range: none
    EXPECT_EQ(logic.selection(), -1);
}

// Checks the sums of the scroll bar both ways: from the top item to the place of the thumb, and
// from that place back to the top item.
TEST(DropDownScrollBarTest, TheThumbShowsWhichRowsAreShownAndDragsThem) {
    const RECT client{0, 0, 100, 66};
    EXPECT_FALSE(DropDownScrollBar::place(client, 4, 4, 0).shown);  // everything fits
    struct Case {
        int count, rows, top;
        LONG thumbTop, thumbBottom;
    };
    // Arrows of 13 pixels; a track from 13 to 53 of 40 pixels.
    const Case cases[] = {
        {10, 4, 0, 13, 29},   // four tenths of the track
        {10, 4, 6, 37, 53},   // at the end of its travel
        {10, 4, 3, 25, 41},   // half way
        {200, 4, 0, 13, 21},  // never thinner than a tap can take
    };
    // The thumb takes the shown share of the track, 40 * 4 / 10 = 16 pixels, which leaves 24 to
    // travel for tops 0 to 6. Top 3 therefore starts at 13 + 24 * 3 / 6 = 25. With 200 items the
    // share would be under one pixel, and the thumb is held at 8.
    for (const Case& c : cases) {
        auto bar = DropDownScrollBar::place(client, c.count, c.rows, c.top);
        SCOPED_TRACE(std::to_string(c.count) + " items from " + std::to_string(c.top));
        ASSERT_TRUE(bar.shown);
        EXPECT_EQ(bar.up.left, 100 - kDropDownScrollBarWidth);
        EXPECT_EQ(bar.thumb.top, c.thumbTop);
        EXPECT_EQ(bar.thumb.bottom, c.thumbBottom);
        // The way back must give the same top, or a thumb that is merely pressed would shift the
        // rows.
        EXPECT_EQ(DropDownScrollBar::topForThumb(client, c.count, c.rows, c.thumbTop), c.top);
    }
    // A thumb dragged beyond either end stops at the first or the last top.
    EXPECT_EQ(DropDownScrollBar::topForThumb(client, 10, 4, -40), 0);
    EXPECT_EQ(DropDownScrollBar::topForThumb(client, 10, 4, 400), 6);
}

// --- the control in a dialog --------------------------------------------------

constexpr int kCombo = 1001, kBelow = 1002, kEditCombo = 1003;
// With four rows shown the last top is 6, a number the drag test counts on.
constexpr int kItemCount = 10;

// The combo box keeps 60 dialog units for its box and list (four rows); the
// button lies inside those units, under the closed box.
const DialogTemplate& comboDialog() {
    static const DialogTemplate dialog{1200,
                                       u"Combo",
                                       WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                       0,
                                       0,
                                       150,
                                       60,
                                       {
                                           {WC_COMBOBOX, kCombo, u"", 4, 20, 100, 60, WS_TABSTOP | CBS_DROPDOWNLIST},
                                           {WC_BUTTON, kBelow, u"Below", 4, 40, 50, 14, WS_TABSTOP},
                                           {WC_COMBOBOX, kEditCombo, u"", 110, 4, 36, 60, WS_TABSTOP | CBS_DROPDOWN},
                                       }};
    return dialog;
}

// What one dialog reported. Its address is handed over when the dialog is created, so it must
// outlive the dialog, and two dialogs can keep separate records.
struct Heard {
    std::vector<int> combo;  // notification codes of the drop-down list
    int pressed = 0;         // taps on the button below
};

BOOL comboProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the pointer, so commands that arrive earlier are passed
    // over by the check below.
    auto* heard = reinterpret_cast<Heard*>(getWindowLong(dialog, DWL_USER));
    if (message == WM_INITDIALOG) {
        setWindowLong(dialog, DWL_USER, lParam);
        return TRUE;
    }
    if (message == WM_COMMAND && heard) {
        // Focus notices are left out: they follow the focus and not the choice, and would blur the
        // sequences the tests compare.
        if (LOWORD(wParam) == kCombo && HIWORD(wParam) != CBN_SETFOCUS && HIWORD(wParam) != CBN_KILLFOCUS) {
            heard->combo.push_back(HIWORD(wParam));
        }
        if (LOWORD(wParam) == kBelow && HIWORD(wParam) == BN_CLICKED) {
            ++heard->pressed;
        }
        // Reached by Escape when no open list has taken the key first.
        if (LOWORD(wParam) == IDCANCEL) {
            endDialog(dialog, IDCANCEL);
        }
        return TRUE;
    }
    return FALSE;
}

UiScript script(const std::string& text) {
    std::string error;
    auto parsed = UiScript::parse(text, error);
    EXPECT_TRUE(parsed) << error;
    // A text that does not parse has already failed the test above; the empty script lets the
    // caller go on without reading a missing result.
    return parsed ? *parsed : UiScript();
}

// Each step ends in its own newline, so steps can be joined with a plus: a tap at 230,5 gives "tap
// 230,5" and a line end.
std::string tap(POINT p) { return "tap " + std::to_string(p.x) + "," + std::to_string(p.y) + "\n"; }

POINT centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Taps are given in screen pixels, so rectangles are taken in the same coordinates, and must be
// taken again after a window has moved.
RECT screenRect(HWND window) {
    RECT r;
    getWindowRect(window, &r);
    return r;
}

class ComboBoxTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        dialog =
            createDialogIndirectParam(nullptr, comboDialog(), nullptr, comboProc, reinterpret_cast<LPARAM>(&heard));
        ASSERT_NE(dialog, nullptr);
        combo = getDlgItem(dialog, kCombo);
        for (int i = 0; i < kItemCount; ++i) {
            // The items run from "Item 0" to "Item 9". All begin with the same letter, so typing i
            // goes on to the next item.
            std::u16string text = u"Item " + std::u16string(1, static_cast<char16_t>(u'0' + i));
            sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        // The tests start from item 1, which leaves one item above the first row of the dropped
        // list to scroll to.
        sendMessage(combo, CB_SETCURSEL, 1, 0);
        runUntilIdle();
    }
    void TearDown() override { destroyAllWindowsOfThread(); }

    void run(const std::string& steps) {
        // Clears the notices but not the count of presses, which therefore adds up over several
        // runs in a test.
        heard.combo.clear();
        Automation automation(script(steps));
        EXPECT_TRUE(automation.run()) << automation.failure();
    }
    // Null while the list is closed, which the tests use as the sign that it is.
    HWND list() const { return windowStateAs<ComboBoxControl>(combo)->listWindow(); }
    int chosen() const { return static_cast<int>(sendMessage(combo, CB_GETCURSEL, 0, 0)); }
    RECT box() const { return screenRect(combo); }
    // A tap on row `row` of the list that a tap on the box drops.
    POINT row(int row) const {
        RECT b = box();
        // One pixel of border, then rows of 16 pixels, aimed at the middle of the row: row 2 lies
        // 1 + 32 + 8 = 41 pixels below the box. Holds for a list that drops downwards.
        return POINT{b.left + 20, b.bottom + 1 + row * 16 + 8};
    }
    POINT listRightEdge(int y) const {
        RECT b = box();
        // Four pixels in from the right edge falls on the scroll bar instead of on a row.
        return POINT{b.right - 4, y};
    }

    // The dialog holds a pointer to this; TearDown destroys the windows before the fixture's
    // members go.
    Heard heard;
    HWND dialog = nullptr;
    HWND combo = nullptr;
};

TEST_F(ComboBoxTest, TheClosedBoxAloneTakesTapsAndTheListLiesOverTheDialog) {
    RECT b = box();
    EXPECT_EQ(b.bottom - b.top, 20);  // the box, not the 97 pixels of the template
    RECT button = screenRect(getDlgItem(dialog, kBelow));
    // The button lies inside the rectangle the template gives the combo box, so this fails if the
    // closed control still covers all of it.
    EXPECT_EQ(windowFromPoint(centre(button)), getDlgItem(dialog, kBelow));
    run(tap(centre(button)));
    EXPECT_EQ(heard.pressed, 1);
    EXPECT_TRUE(heard.combo.empty());

    run(tap(centre(b)));
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(sendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    EXPECT_EQ(heard.combo, std::vector<int>{CBN_DROPDOWN});
    RECT place = screenRect(list());
    EXPECT_EQ(place.top, b.bottom);
    // The 97 pixels less the box of 20 leave 77. Four rows and the border take 66; a fifth row
    // would need 82.
    EXPECT_EQ(place.bottom - place.top, 4 * 16 + 2);     // as many rows as the template leaves
    EXPECT_GT(place.bottom, screenRect(dialog).bottom);  // past its dialog
    EXPECT_EQ(windowFromPoint(row(3)), list());
    // The screen shows the list over the dialog, its choice marked.
    auto screen = captureScreen();
    // The list opens with item 1 on its first row, so row 0 is the marked one. The pixel is 5 from
    // the left edge of the box.
    EXPECT_EQ(screen->pixel(row(0).x - 15, row(0).y), gdi::sysColor(gdi::COLOR_HIGHLIGHT));
    EXPECT_EQ(screen->pixel(row(1).x - 15, row(1).y), gdi::kWhite);
    RECT dropped;
    sendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, 97);

    // Over the button the open list takes the tap: its row there is chosen.
    run(tap(centre(button)));
    EXPECT_EQ(list(), nullptr);
    // Still one press from before: the tap went to the list and not to the button beneath it.
    EXPECT_EQ(heard.pressed, 1);
    EXPECT_EQ(heard.combo, (std::vector<int>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    // The same sum as in row(), turned round: a tap 30 pixels below the box is on row (30 - 1) /
    // 16 = 1, and with item 1 on top that is item 2.
    EXPECT_EQ(chosen(), 1 + (centre(button).y - b.bottom - 1) / 16);
}

TEST_F(ComboBoxTest, TapsAndKeysChooseThroughTheScreenInput) {
    RECT b = box();
    struct Case {
        const char* name;
        std::string steps;
        int chosen;
        std::vector<int> heard;
    };
    const std::vector<int> opened{CBN_DROPDOWN};
    const std::vector<int> choice{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE};
    // Choosing the item that is already chosen closes the list like any choice but reports no
    // change.
    const std::vector<int> same{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP};
    const std::vector<int> cancelled{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP};
    // The list drops with item 1 on its first row; its scroll bar's arrows
    // are 13 pixels high, at the right of the list.
    const int listTop = b.bottom;
    const int listBottom = b.bottom + 4 * 16 + 2;
    // The list opens with item 1 on top. Two taps on the down arrow bring item 3 to row 0, and one
    // on the up arrow item 0. A tap 16 pixels above the end of the list is just above the lower
    // arrow and under the thumb, so it pages by three rows, to item 4. Key 115 is F4.
    const Case cases[] = {
        {"a tap on a row", tap(centre(b)) + tap(row(2)), 3, choice},
        {"a tap on the chosen row", tap(centre(b)) + tap(row(0)), 1, same},
        {"a tap on the box again", tap(centre(b)) + tap(centre(b)), 1, cancelled},
        {"a tap outside", tap(centre(b)) + tap(POINT{230, 5}), 1, cancelled},
        {"the down arrow twice, then a row",
         tap(centre(b)) + tap(listRightEdge(listBottom - 4)) + tap(listRightEdge(listBottom - 4)) + tap(row(0)), 3,
         choice},
        {"the up arrow", tap(centre(b)) + tap(listRightEdge(listTop + 4)) + tap(row(0)), 0, choice},
        {"the track under the thumb pages", tap(centre(b)) + tap(listRightEdge(listBottom - 16)) + tap(row(0)), 4,
         choice},
        {"F4, Down twice and Enter", "key 115\nkey down\nkey down\nkey enter\n", 3, choice},
        {"F4, Down and Escape", "key 115\nkey down\nkey escape\n", 1, cancelled},
        {"End and Enter in the list", tap(centre(b)) + "key end\nkey enter\n", 9, choice},
        {"a letter in the list", tap(centre(b)) + "key i\nkey enter\n", 2, choice},
        {"Down on the closed box", "key down\n", 2, {CBN_SELCHANGE}},
        {"the list stays open between taps on its scroll bar", tap(centre(b)) + tap(listRightEdge(listBottom - 4)), 1,
         opened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sendMessage(combo, CB_SETCURSEL, 1, 0);
        // Keys go to the window with the focus, and a case before may have moved it.
        setFocus(combo);
        run(c.steps);
        EXPECT_EQ(chosen(), c.chosen);
        EXPECT_EQ(heard.combo, c.heard);
        // The list may still be open in just the case that expects no notice beyond the drop.
        EXPECT_EQ(list() == nullptr, c.heard != opened);
        // Closes a list that a case left open, so that the next one starts closed. Notices this
        // causes are cleared by the next run.
        sendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    }
}

TEST_F(ComboBoxTest, TheThumbDragsTheRows) {
    run(tap(centre(box())));
    ASSERT_NE(list(), nullptr);
    // The thumb of four rows from row 1 of ten: pressed and moved to the end.
    RECT place = screenRect(list());
    // The same sums as the control's, over the list's full size with item 1 on top: the thumb runs
    // from 17 to 33, so the grip two pixels into it is at 19.
    auto bar =
        DropDownScrollBar::place(RECT{0, 0, place.right - place.left, place.bottom - place.top}, kItemCount, 4, 1);
    POINT grip{bar.thumb.left + 4, bar.thumb.top + 2};
    sendMessage(list(), WM_LBUTTONDOWN, 1, pointToLParam(grip.x, grip.y));
    // A hundred pixels is more than the thumb can travel, so the rows stop at the last top, 6.
    sendMessage(list(), WM_MOUSEMOVE, 1, pointToLParam(grip.x, grip.y + 100));
    sendMessage(list(), WM_LBUTTONUP, 0, pointToLParam(grip.x, grip.y + 100));
    ASSERT_NE(list(), nullptr);  // still open
    run(tap(row(3)));
    // Row 3 with item 6 on top.
    EXPECT_EQ(chosen(), 9);
}

TEST_F(ComboBoxTest, AListWithoutRoomBelowDropsAbove) {
    // Moves the dialog down so that the list no longer fits beneath the box. The flags keep size
    // and stacking, so the zero width and height are ignored.
    setWindowPos(dialog, nullptr, 0, 230, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT b = box();
    run(tap(centre(b)));
    ASSERT_NE(list(), nullptr);
    RECT place = screenRect(list());
    EXPECT_EQ(place.bottom, b.top);
    // The point is measured from the top of the box because row() counts downwards from its
    // bottom.
    run(tap(POINT{b.left + 20, b.top - 2 - 8}));  // the last row, just above the box
    // Item 1 is still on the first row when the list drops upwards, so the fourth row is item 4.
    EXPECT_EQ(chosen(), 4);
}

TEST_F(ComboBoxTest, EscapeInADialogClosesTheListFirstThenTheDialog) {
    HWND modeless = dialog;
    // Both dialogs come from one template and share caption and place. Hiding this one leaves the
    // modal dialog to take the taps, while its box still gives the pixels to aim at.
    showWindow(modeless, SW_HIDE);
    RECT b = box();
    Heard modal;
    // Made before the modal dialog opens, because the call that opens it does not return until the
    // script has closed it. The caption check after the first Escape shows that the dialog
    // outlived its list.
    Automation automation(script("expect-dialog Combo\n" + tap(centre(b)) + "key escape\nassert-caption Combo\n" +
                                 tap(centre(b)) + "key down\nkey enter\nkey escape\n"));
    INT_PTR result =
        dialogBoxIndirectParam(nullptr, comboDialog(), nullptr, comboProc, reinterpret_cast<LPARAM>(&modal));
    EXPECT_TRUE(automation.succeeded()) << automation.failure();
    // The last Escape finds the list closed and so ends the dialog.
    EXPECT_EQ(result, IDCANCEL);
    // The modal dialog's list was empty: Enter chose nothing, Escape closed the list first.
    EXPECT_EQ(modal.combo,
              (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}));
}

TEST_F(ComboBoxTest, TypedTextInAnEditableListIsDrawnAsItIsTyped) {
    HWND edit = getDlgItem(dialog, kEditCombo);
    runUntilIdle();
    RECT dirty;
    // Nothing waits to be painted, so an area found after the key can be put down to what follows.
    EXPECT_FALSE(getUpdateRect(edit, &dirty, FALSE));
    setFocus(edit);
    sendMessage(edit, WM_CHAR, u'x', 1);
    // The area is marked for painting as soon as the character is handled, with no need for
    // another message to bring the text to the screen.
    EXPECT_TRUE(getUpdateRect(edit, &dirty, FALSE));
    EXPECT_EQ(windowText(edit), u"x");
}

}  // namespace
}  // namespace plat::ui
