// One dialog holding each owner-drawn control of the library, saved as a PNG
// screenshot (build/.../screenshots/owner_drawn_controls.png) for a look by eye;
// the test itself checks a few points of each control.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/services/controls/OwnerDrawnButtons.h"
#include "core/services/controls/OwnerDrawnCombo.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Painting.h"
#include "tests/support/DeviceFixture.h"

using namespace plat::ui;
using plat::gdi::kBlack;
using plat::gdi::kWhite;

namespace {

// A text the dialog draws itself next to a control. The rectangle is in the dialog's client
// coordinates, and the text points to a literal that the struct does not own.
struct Label {
    RECT rect;
    const char16_t* text;
};
// The positions follow the controls created in WM_INITDIALOG: radio buttons end at x = 24 and
// their labels start at 28, with the same step of 20 pixels; check boxes and their labels both
// step by 24. Move a control and its label together.
const Label kLabels[] = {
    {{28, 8, 230, 24}, u"Radio: red"},   {{28, 28, 230, 44}, u"Radio: green"},
    {{28, 48, 230, 64}, u"Radio: blue"}, {{30, 78, 230, 94}, u"Check box, checked"},
    {{30, 102, 230, 118}, u"Check box"}, {{10, 170, 230, 186}, u"Combo box:"},
};

// Creates the controls in WM_INITDIALOG, passes their drawing and command messages back to the
// control library, and paints the labels. TRUE tells the dialog manager that the message was
// handled.
BOOL controlsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        HWND radios[3];
        for (int i = 0; i < 3; ++i) {
            // The tops are 8, 28 and 48 for the ids 100 to 102. The pixel checks in the test
            // depend on these numbers.
            const RECT r{8, 8 + 20 * i, 24, 24 + 20 * i};
            btnexCreate(&r, dialog, &radios[i], 100 + i);
        }
        // WS_GROUP on the first radio button opens the group of three; the same style on the first
        // check box further down closes it.
        setWindowLong(radios[0], GWL_STYLE, getWindowLong(radios[0], GWL_STYLE) | WS_GROUP);
        sendMessage(radios[1], BM_SETCHECK, 1, 0);
        HWND checks[2];
        for (int i = 0; i < 2; ++i) {
            const RECT r{10, 76 + 24 * i, 22, 88 + 24 * i};
            chkexCreate(&r, dialog, &checks[i], 110 + i);
        }
        setWindowLong(checks[0], GWL_STYLE, getWindowLong(checks[0], GWL_STYLE) | WS_GROUP);
        sendMessage(checks[0], BM_SETCHECK, 1, 0);
        HWND push;
        const RECT pushRect{10, 136, 110, 158};
        qvrPBCreate(&pushRect, dialog, &push, 120, u"Submit");
        HWND combo;
        const RECT comboRect{80, 168, 220, 184};
        qvrComboCreate(&comboRect, dialog, &combo, 130);
        for (const char16_t* item : {u"Germany", u"Velmora", u"Italy"})
            qvrComboAddString(combo, item);
        qvrComboSetCurSel(combo, 1);
        return TRUE;
    }
    case WM_DRAWITEM:
    case WM_COMMAND: {
        LRESULT result = 0;
        // Both control kinds share these messages. The radio button code is asked first, and the
        // check box code gets the message if the first did not take it.
        return btnexSendMessage(message, wParam, lParam, &result) || chkexSendMessage(message, wParam, lParam, &result);
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = beginPaint(dialog, &ps);
        if (dc) {
            plat::gdi::LogFont font;
            font.height = plat::gdi::fontHeightForPoints(8);
            font.faceName = u"Tahoma";
            dc->selectFont(plat::gdi::Font::create(font));
            for (const Label& label : kLabels) {
                RECT r = label.rect;
                dc->drawText(label.text, r, plat::gdi::DT_SINGLELINE | plat::gdi::DT_VCENTER);
            }
        }
        // endPaint is called even when beginPaint gave no device context, so the two calls stay
        // paired.
        endPaint(dialog, &ps);
        return TRUE;
    }
    default: return FALSE;
    }
}

class ControlsScreenshotTest : public velmora::test::DeviceTest {
protected:
    // GoogleTest runs this after a failed ASSERT too, so controls and windows do not carry over
    // into the next test.
    void TearDown() override {
        btnexDestroyAll();
        chkexDestroyAll();
        qvrPBDestroyAll();
        qvrComboDestroyAll();
        destroyAllWindowsOfThread();
    }
};

TEST_F(ControlsScreenshotTest, DialogWithEveryOwnerDrawnControl) {
    DialogTemplate form;
    form.id = 900;
    form.caption = u"Owner-drawn controls";
    // The dialog must be visible because the test reads its pixels from a capture of the screen. A
    // popup without caption or border has its client area at the window's corner, so control
    // coordinates can be used as offsets from place.
    form.style = WS_POPUP | WS_VISIBLE;
    HWND dialog = createDialogIndirectParam(nullptr, form, nullptr, controlsDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    RECT place{};
    getWindowRect(dialog, &place);

    auto screen = captureScreen();
    ASSERT_TRUE(screen);
    // Takes a point in dialog coordinates and moves it by the dialog's position on the screen.
    const auto at = [&](int x, int y) { return screen->pixel(place.left + x, place.top + y); };
    // The checked radio button (the second) shows its cross, the others only their frames.
    EXPECT_EQ(at(10 + 4, 33 + 4), kBlack);
    // The same spot as above, one radio button higher: (14, 17) instead of (14, 37), a difference
    // of 20.
    EXPECT_EQ(at(10 + 4, 13 + 4), kWhite);
    // The checked check box: frame and cross; the other one: frame only.
    EXPECT_EQ(at(10, 81), kBlack);
    EXPECT_EQ(at(16, 87), kBlack);
    // The point (16, 87) of the first box moved down by the 24 pixels between the boxes.
    EXPECT_EQ(at(16, 111), kWhite);
    // The combo: frame corner and the arrow's top row.
    EXPECT_EQ(at(80, 168), kBlack);
    // This point lies 4 pixels right and 3 down from the combo's corner at (80, 168).
    EXPECT_EQ(at(84, 171), kBlack);

    const char* bin = std::getenv("VELMORA_BIN_DIR");
    // The folder sits beside the binary directory: build/bin leads to build/screenshots. Without
    // the variable the path starts from the current directory.
    const std::filesystem::path folder = std::filesystem::path(bin ? bin : ".") / ".." / "screenshots";
    std::filesystem::create_directories(folder);
    // The point checks above use EXPECT, so the picture is saved even when one of them fails and
    // can help to explain the failure.
    ASSERT_TRUE(screen->savePng(folder / "owner_drawn_controls.png"));
}

}  // namespace
