#include <gtest/gtest.h>

#include <vector>

#include "core/services/OwnerDrawnButtons.h"
#include "core/services/OwnerDrawnCombo.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemColors.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Painting.h"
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
        if (btnexSendMessage(message, wParam, lParam, &result) || chkexSendMessage(message, wParam, lParam, &result))
            return result;
    }
    return defWindowProc(window, message, wParam, lParam);
}

class OwnerDrawnControlsTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        static const bool registered = [] {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = formParentProc;
            windowClass.hbrBackground = plat::gdi::COLOR_WINDOW + 1;
            windowClass.lpszClassName = u"FormParent";
            return registerClass(windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        parent = createWindow(0, u"FormParent", u"form", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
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
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(btnexCount(), 1u);
    EXPECT_EQ(btnexCreate(nullptr, parent, &none, 105), E_INVALIDARG);
}

TEST_F(OwnerDrawnControlsTest, RadioButtonsOfAGroupClearEachOther) {
    HWND radios[3];
    for (int i = 0; i < 3; ++i) {
        const RECT r{10, 20 * i, 30, 20 * i + 15};
        ASSERT_EQ(btnexCreate(&r, parent, &radios[i], 200 + i), S_OK);
    }
    setWindowLong(radios[0], GWL_STYLE, getWindowLong(radios[0], GWL_STYLE) | WS_GROUP);
    const RECT other{100, 0, 120, 15};
    HWND outsider;
    ASSERT_EQ(btnexCreate(&other, parent, &outsider, 300), S_OK);  // a group of its own
    setWindowLong(outsider, GWL_STYLE, getWindowLong(outsider, GWL_STYLE) | WS_GROUP);
    sendMessage(radios[0], BM_SETCHECK, 1, 0);
    sendMessage(outsider, BM_SETCHECK, 1, 0);

    sendMessage(radios[1], BM_CLICK, 0, 0);
    EXPECT_FALSE(checked(radios[0]));
    EXPECT_TRUE(checked(radios[1]));
    EXPECT_FALSE(checked(radios[2]));
    EXPECT_TRUE(checked(outsider));

    sendMessage(radios[1], BM_CLICK, 0, 0);  // a click on a checked one clears it
    EXPECT_FALSE(checked(radios[1]));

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
    EXPECT_EQ(sendMessage(check, BM_SETCHECK, 5, 0), 0);
    EXPECT_TRUE(checked(check));

    LRESULT result = 77;
    // A command for a check box is not a radio button's.
    EXPECT_FALSE(btnexSendMessage(WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(check), &result));
    EXPECT_TRUE(chkexSendMessage(WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(check), &result));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(checked(check));
    // Other notifications are taken but change nothing.
    EXPECT_TRUE(chkexSendMessage(WM_COMMAND, MAKEWPARAM(1, 5), reinterpret_cast<LPARAM>(check), nullptr));
    EXPECT_FALSE(checked(check));
    EXPECT_FALSE(chkexSendMessage(WM_TIMER, 0, 0, &result));

    // The parent's WM_DESTROY: radio buttons go, check boxes stay.
    EXPECT_FALSE(chkexSendMessage(WM_DESTROY, 0, 0, &result));
    EXPECT_EQ(chkexCount(), 1u);
    result = 5;
    EXPECT_TRUE(btnexSendMessage(WM_DESTROY, 0, 0, &result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(btnexCount(), 0u);
    EXPECT_FALSE(isWindow(radio));

    EXPECT_EQ(chkexDestroy(check), 0);
    EXPECT_FALSE(isWindow(check));
    EXPECT_EQ(chkexDestroy(check), 0);  // unknown now: ignored
    HWND push;
    ASSERT_EQ(qvrPBCreate(&r, parent, &push, 3, u"Go"), S_OK);
    EXPECT_EQ(qvrPBDestroy(push), 0);
    EXPECT_EQ(qvrPBDestroy(push), -1);
}

TEST_F(OwnerDrawnControlsTest, DrawsFramesAndCrosses) {
    const RECT r{20, 20, 40, 36};  // check box: (20,25)-(40,41), 20 x 16
    HWND check, radio;
    ASSERT_EQ(chkexCreate(&r, parent, &check, 1), S_OK);
    const RECT rr{60, 20, 80, 36};  // radio: (62,25), 9 x 9
    ASSERT_EQ(btnexCreate(&rr, parent, &radio, 2), S_OK);

    auto screen = captureScreen();
    ASSERT_TRUE(screen);
    // Unchecked check box: the frame's four corners, nothing inside.
    for (POINT p : {POINT{20, 25}, POINT{39, 25}, POINT{39, 40}, POINT{20, 40}, POINT{30, 25}, POINT{20, 33}})
        EXPECT_EQ(screen->pixel(p.x, p.y), kBlack) << p.x << "," << p.y;
    EXPECT_EQ(screen->pixel(30, 33), kWhite);
    EXPECT_EQ(screen->pixel(21, 26), kWhite);
    // The radio button's 10 x 10 square shows its top and left sides in its 9 x 9 window.
    EXPECT_EQ(screen->pixel(62, 25), kBlack);
    EXPECT_EQ(screen->pixel(70, 25), kBlack);
    EXPECT_EQ(screen->pixel(62, 33), kBlack);
    EXPECT_EQ(screen->pixel(70, 33), kWhite);
    EXPECT_EQ(screen->pixel(71, 25), kWhite);  // outside the window

    sendMessage(check, BM_SETCHECK, 1, 0);
    sendMessage(radio, BM_SETCHECK, 1, 0);
    screen = captureScreen();
    EXPECT_EQ(screen->pixel(21, 26), kBlack);  // on the diagonals
    EXPECT_EQ(screen->pixel(38, 26), kBlack);
    EXPECT_EQ(screen->pixel(66, 29), kBlack);
    EXPECT_EQ(screen->pixel(30, 28), kWhite);  // off them
    EXPECT_EQ(screen->pixel(64, 29), kWhite);

    sendMessage(check, BM_SETCHECK, 0, 0);
    screen = captureScreen();
    EXPECT_EQ(screen->pixel(21, 26), kWhite);  // the cross is gone again
}

}  // namespace
