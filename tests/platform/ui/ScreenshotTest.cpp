// One dialog holding each kind of standard control, drawn onto the device
// screen and saved as a PNG for a person to look at
// (<build>/screenshots/standard_controls.png).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemColors.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/Window.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/Screenshots.h"

namespace plat::ui {
namespace {

// The ids count up from 10 in the order written, so a failure message such as "control 17" means
// kList. Putting a new id in the middle shifts the ones after it.
enum : int {
    kLabel = 10,
    kEdit,
    kPassword,
    kCheck,
    kRadioA,
    kRadioB,
    kPush,
    kList,
    kCombo,
    kTabs,
    kProgress,
    kListView,
    kDate,
    kStatus,
    kGroup,
};

// Both tests build their dialog from this one template, made on the first call. WS_VISIBLE in the
// dialog's style puts it on the screen as it is created, so no show call is needed before a
// capture. WS_GROUP on the first radio button starts a group which the second, lacking that style,
// joins; that is what lets a tap on one clear the other.
const DialogTemplate& everyControl() {
    static const DialogTemplate dialog{950,
                                       u"Every control",
                                       WS_POPUP | WS_VISIBLE,
                                       0,
                                       0,
                                       160,
                                       196,
                                       {
                                           {WC_STATIC, kLabel, u"Name:", 4, 4, 30, 10, SS_LEFT},
                                           {WC_EDIT, kEdit, u"Velmora", 36, 3, 60, 12, WS_BORDER | ES_AUTOHSCROLL},
                                           {WC_EDIT, kPassword, u"secret", 100, 3, 56, 12, WS_BORDER | ES_PASSWORD},
                                           {WC_BUTTON, kGroup, u"Options", 2, 18, 156, 30, BS_GROUPBOX},
                                           {WC_BUTTON, kCheck, u"Remember", 6, 28, 58, 10, BS_AUTOCHECKBOX},
                                           {WC_BUTTON, kRadioA, u"GSM", 68, 28, 30, 10, BS_AUTORADIOBUTTON | WS_GROUP},
                                           {WC_BUTTON, kRadioB, u"GPRS", 102, 28, 36, 10, BS_AUTORADIOBUTTON},
                                           {WC_BUTTON, kPush, u"Detect", 120, 52, 36, 14, BS_PUSHBUTTON},
                                           {WC_LISTBOX, kList, u"", 4, 52, 56, 36, WS_BORDER | LBS_NOTIFY},
                                           {WC_COMBOBOX, kCombo, u"", 64, 52, 52, 60, CBS_DROPDOWNLIST},
                                           {WC_TABCONTROL, kTabs, u"", 4, 92, 152, 14, 0},
                                           {PROGRESS_CLASS, kProgress, u"", 4, 110, 152, 8, 0},
                                           {WC_LISTVIEW, kListView, u"", 4, 122, 80, 40, WS_BORDER | LVS_REPORT},
                                           {DATETIMEPICK_CLASS, kDate, u"", 88, 122, 68, 12, 0},
                                           {STATUSCLASSNAME, kStatus, u"", 0, 184, 160, 12, 0},
                                       }};
    return dialog;
}

// Dialog procedure that fills the controls while the dialog is being created, so they hold their
// contents by the time the creating call returns. Other messages get FALSE, which leaves them to
// the dialog's default handling.
BOOL fillControls(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) {
        return FALSE;
    }
    sendDlgItemMessage(dialog, kCheck, BM_SETCHECK, BST_CHECKED, 0);
    sendDlgItemMessage(dialog, kRadioB, BM_SETCHECK, BST_CHECKED, 0);
    for (const char16_t* item : {u"Germany", u"France", u"Italy"}) {
        sendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        sendDlgItemMessage(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    // Indexes count from zero: the list box has France chosen, the combo box Germany. A closed
    // drop-down list shows no text until something is chosen.
    sendDlgItemMessage(dialog, kList, LB_SETCURSEL, 1, 0);
    sendDlgItemMessage(dialog, kCombo, CB_SETCURSEL, 0, 0);
    // The item records take a pointer to writable text, which a literal does not give; data() of a
    // string held here does. The array also outlives the sends that read it.
    std::u16string tabs[] = {u"Bit", u"Security", u"Advanced"};
    for (int i = 0; i < 3; ++i) {
        TCITEM tab;
        // The mask names the fields the control may read; the rest of the record is ignored.
        tab.mask = TCIF_TEXT;
        tab.pszText = tabs[i].data();
        sendDlgItemMessage(dialog, kTabs, TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab));
    }
    // A position between the two ends leaves both a filled and an unfilled part of the bar in the
    // picture.
    sendDlgItemMessage(dialog, kProgress, PBM_SETPOS, 60, 0);
    std::u16string column = u"Account";
    // In report view the rows are laid out under columns, so a column has to exist before the row
    // texts can be seen.
    LVCOLUMN header;
    header.mask = LVCF_TEXT | LVCF_WIDTH;
    header.cx = 110;
    header.pszText = column.data();
    sendDlgItemMessage(dialog, kListView, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&header));
    std::u16string rows[] = {u"Work mail", u"Home mail"};
    for (int i = 0; i < 2; ++i) {
        LVITEM row;
        row.mask = LVIF_TEXT;
        row.iItem = i;
        row.pszText = rows[i].data();
        sendDlgItemMessage(dialog, kListView, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&row));
    }
    // A fixed day, rather than today's, keeps the picture the same from one run to the next.
    SYSTEMTIME day;
    day.year = 2004;
    day.month = 2;
    day.day = 14;
    sendDlgItemMessage(dialog, kDate, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day));
    sendDlgItemMessage(dialog, kStatus, SB_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Connected"));
    return TRUE;
}

// Both tests look at the whole screen, so windows are destroyed after each one; a dialog left
// standing could appear in the next capture.
class ScreenshotTest : public velmora::test::DeviceTest {
protected:
    void TearDown() override { destroyAllWindowsOfThread(); }
};

// True when some pixel inside the control differs from the control's first pixel.
bool showsSomething(const gdi::Surface& screen, HWND control) {
    RECT place{};
    getWindowRect(control, &place);
    // The window rectangle is in screen coordinates and the surface is the whole screen, so no
    // translation is needed. Starting one pixel in skips a one-pixel border: a bordered edit with
    // nothing inside counts as blank.
    COLORREF first = screen.pixel(place.left + 1, place.top + 1);
    // Right and bottom lie just outside the control, so stopping one short of them leaves out the
    // far border too. For a control from 0 to 10 the scan covers 1 to 8; one under three pixels
    // wide or high has nothing to scan and gives false.
    for (LONG y = place.top + 1; y < place.bottom - 1; ++y) {
        for (LONG x = place.left + 1; x < place.right - 1; ++x) {
            if (screen.pixel(x, y) != first) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(ScreenshotTest, DialogWithEachKindOfControl) {
    HWND dialog = createDialogIndirectParam(nullptr, everyControl(), nullptr, fillControls, 0);
    ASSERT_TRUE(dialog);
    auto screen = captureScreen();
    ASSERT_TRUE(screen);
    // The group box is not in this list: its rectangle encloses the check box and radio buttons,
    // whose pixels would make it pass whether or not its own frame was drawn.
    for (int id : {kLabel, kEdit, kPassword, kCheck, kRadioB, kPush, kList, kCombo, kTabs, kProgress, kListView, kDate,
                   kStatus}) {
        HWND control = getDlgItem(dialog, id);
        // A missing control ends the test, since its rectangle is needed next, while a blank one
        // is only recorded, so a single run names all the blank ones.
        ASSERT_TRUE(control) << "control " << id;
        EXPECT_TRUE(showsSomething(*screen, control)) << "control " << id << " is blank";
    }
    EXPECT_TRUE(screen->savePng(velmora::test::screenshotFolder() / "standard_controls.png"));
}

// The mark of a check box or radio button: its 11-pixel square at the left
// of the control, centred in its height.
RECT markOf(HWND control) {
    constexpr LONG kMark = 11;
    RECT place{};
    getWindowRect(control, &place);
    // For a control from 100 to 116 the spare height is 16 - 11 = 5, halved to 2, so the mark runs
    // from 102 up to but not including 113. The pixel checks below rely on this matching where the
    // control draws its mark.
    const LONG top = place.top + (place.bottom - place.top - kMark) / 2;
    return RECT{place.left, top, place.left + kMark, top + kMark};
}

// Counts pure black pixels within the outline: for an 11-pixel mark that is the inner 9 by 9, so
// at most 81. Grey pixels do not count, which is how a disabled tick is told from an enabled one.
int blackInside(const gdi::Surface& screen, const RECT& mark) {
    int count = 0;
    for (LONG y = mark.top + 1; y < mark.bottom - 1; ++y) {
        for (LONG x = mark.left + 1; x < mark.right - 1; ++x) {
            count += screen.pixel(x, y) == gdi::kBlack ? 1 : 0;
        }
    }
    return count;
}

// Radio buttons are round, the chosen one with a dot; a ticked check box
// shows a tick in its square (not a filled square). A tap on the other radio
// button moves the dot there; a disabled check box and edit look greyed.
TEST_F(ScreenshotTest, RadioButtonsAreRoundWithADotAndACheckBoxShowsATick) {
    HWND dialog = createDialogIndirectParam(nullptr, everyControl(), nullptr, fillControls, 0);
    ASSERT_TRUE(dialog);
    auto screen = captureScreen();
    ASSERT_TRUE(screen);
    // These rectangles are worked out once and used for the later captures as well, which holds
    // because nothing below moves the dialog or its controls.
    const RECT first = markOf(getDlgItem(dialog, kRadioA));
    const RECT second = markOf(getDlgItem(dialog, kRadioB));
    const RECT check = markOf(getDlgItem(dialog, kCheck));
    struct Radio {
        RECT mark;
        bool chosen;
    };
    auto expectRadios = [](const gdi::Surface& shot, std::initializer_list<Radio> radios) {
        for (const Radio& radio : radios) {
            const RECT& m = radio.mark;
            // Offset 5 is the exact middle of 11 pixels, with five on either side.
            const LONG cx = m.left + 5, cy = m.top + 5;
            EXPECT_NE(shot.pixel(m.left, m.top), gdi::kBlack) << "a radio button's corner is drawn: it is square";
            EXPECT_EQ(shot.pixel(cx, m.top), gdi::kBlack) << "no ring at the top";
            EXPECT_EQ(shot.pixel(m.left, cy), gdi::kBlack) << "no ring at the left";
            EXPECT_EQ(shot.pixel(cx, cy), radio.chosen ? gdi::kBlack : gdi::kWhite) << "the dot";
            // Three pixels from the centre lies between the dot and the ring at offset 5, so it
            // stays white even when the button is chosen.
            EXPECT_EQ(shot.pixel(cx + 3, cy), gdi::kWhite) << "the dot fills the circle";
        }
    };
    expectRadios(*screen, {{first, false}, {second, true}});
    EXPECT_EQ(screen->pixel(check.left, check.top), gdi::kBlack) << "a check box is square";
    EXPECT_EQ(screen->pixel(check.left + 2, check.top + 2), gdi::kWhite) << "the ticked box is filled";
    const int tick = blackInside(*screen, check);
    // Of the 81 inner pixels a tick must blacken between 9 and 39. A solid box would give 81 and
    // an empty one 0, so both fail, while the tick's shape may change a little.
    EXPECT_GT(tick, 8) << "no tick";
    EXPECT_LT(tick, 40) << "the ticked box is filled";
    EXPECT_TRUE(screen->savePng(velmora::test::screenshotFolder() / "radio_group.png"));

    // The tap goes to the middle of the first mark, in screen coordinates. The controls' own state
    // is asked first and the drawing checked afterwards, so a failure shows whether the state or
    // the painting went wrong.
    tapAt(POINT{first.left + 5, first.top + 5});
    EXPECT_EQ(sendDlgItemMessage(dialog, kRadioA, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(sendDlgItemMessage(dialog, kRadioB, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // The earlier surface still shows the screen before the tap, so a new capture is needed after
    // each change.
    screen = captureScreen();
    ASSERT_TRUE(screen);
    expectRadios(*screen, {{first, true}, {second, false}});

    // The box is still ticked here; disabling changes its colours, not its state.
    enableWindow(getDlgItem(dialog, kCheck), FALSE);
    enableWindow(getDlgItem(dialog, kEdit), FALSE);
    screen = captureScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->pixel(check.left, check.top), gdi::sysColor(gdi::COLOR_GRAYTEXT))
        << "a disabled box looks enabled";
    EXPECT_EQ(blackInside(*screen, check), 0) << "a disabled box's tick is black";
    RECT edit{};
    getWindowRect(getDlgItem(dialog, kEdit), &edit);
    // A point near the top right corner, in from the border and past the end of the short
    // left-aligned text, so it shows the background alone.
    EXPECT_EQ(screen->pixel(edit.right - 3, edit.top + 3), gdi::sysColor(gdi::COLOR_BTNFACE))
        << "a disabled edit is white inside";
    EXPECT_TRUE(screen->savePng(velmora::test::screenshotFolder() / "disabled_controls.png"));
}

}  // namespace
}  // namespace plat::ui
