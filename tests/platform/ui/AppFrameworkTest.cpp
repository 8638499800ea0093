// The application framework: frame and menu bar, command routing, the
// static splitter with replaceable panes, form views and bitmap buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/BmpEncoder.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/DibBitmap.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/BitmapButton.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/FormView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/StaticSplitter.h"
#include "tests/support/DeviceFixture.h"

namespace plat::ui {
namespace {

// Runs a small application end to end and checks what its framework parts do together. The fixture
// opens a document whose frame fills itself with a splitter, a form in the upper pane and a plain
// view in the lower, and the tests then route commands, run scripts or send messages. Handlers
// append to the shared log g_calls, which tests compare in order, so it is cleared before a step
// that is to be measured. Menu, form and pictures come from a module built in code once per
// process. The ResourceModuleBitmaps tests use modules of their own and no window.
constexpr UINT kMenuId = 500;
constexpr UINT kTemplateString = 128;
// Named after who takes the command: view, frame and application all accept kCmdEveryone, and none
// accepts kCmdNobody. The expected log entries spell these numbers out, as in "view 103".
constexpr UINT kCmdViewOnly = 100, kCmdFrameOnly = 101, kCmdAppOnly = 102, kCmdEveryone = 103, kCmdNobody = 104;
constexpr UINT kFormId = 600;
// The scripts below name controls by these numbers in plain text, as in "click 1003", so a change
// here must be made there too.
constexpr int kNameEdit = 1001, kRememberBox = 1002, kSwapButton = 1003, kPicture = 1004;
constexpr UINT kUpBitmap = 700, kDownBitmap = 701;
// Two plain colours, so that one pixel tells which picture is showing.
constexpr COLORREF kUpColor = RGB(200, 0, 0), kDownColor = RGB(0, 0, 200);

std::vector<uint8_t> solidBmp(int width, int height, COLORREF color) {
    auto surface = gdi::Surface::create(width, height, color);
    return gdi::encodeBmpFile(*surface);
}

// The flag makes the filling and the registration happen on the first call; later calls return the
// same module. It stays registered, so its instance handle keeps working from test to test.
ResourceModule& resources() {
    static ResourceModule module(u"FrameworkTest");
    static bool filled = false;
    if (!filled) {
        filled = true;
        MenuItemTemplate tools{u"Tools", 0, 0, {}};
        tools.popup = {{u"View only", kCmdViewOnly, 0, {}},
                       {u"Frame only", kCmdFrameOnly, 0, {}},
                       {u"Application only", kCmdAppOnly, 0, {}},
                       {u"Everyone", kCmdEveryone, 0, {}},
                       {u"Nobody", kCmdNobody, 0, {}}};
        module.addMenu(kMenuId, MenuTemplate{{tools}});
        // Fields are told apart by their position between the newlines, so an empty field must
        // keep its newline.
        module.addStrings({{kTemplateString, u"Framework\n\nFramework\n\n\nFramework.Document"}});
        // The dialog id doubles as the id by which the swap test looks for the form's window under
        // the frame.
        DialogTemplate form{int(kFormId), u"", WS_POPUP, 0, 0, 160, 120, {}};
        form.items = {
            {WC_EDIT, kNameEdit, u"", 4, 4, 100, 12, WS_TABSTOP | WS_BORDER},
            {WC_BUTTON, kRememberBox, u"Remember", 4, 20, 80, 12, WS_TABSTOP | BS_AUTOCHECKBOX},
            {WC_BUTTON, kSwapButton, u"Swap", 4, 36, 50, 14, WS_TABSTOP},
            {WC_BUTTON, kPicture, u"", 4, 60, 20, 20, BS_OWNERDRAW},
        };
        module.addDialog(form);
        module.addBitmap(kUpBitmap, solidBmp(24, 24, kUpColor));
        module.addBitmap(kDownBitmap, solidBmp(24, 24, kDownColor));
        ResourceModule::add(module);
    }
    return module;
}

std::vector<std::string> g_calls;

// The last stop of a command: it arrives here after the active view and the frame have answered
// false. What this class does not take goes on to the base class, which the tests expect to refuse
// kCmdNobody.
class TestApp : public Application {
public:
    TestApp() : Application(u"Framework") {}
    bool onCommand(UINT command) override {
        if (command == kCmdAppOnly || command == kCmdEveryone) {
            g_calls.push_back("app " + std::to_string(command));
            return true;
        }
        return Application::onCommand(command);
    }
};

class TestFrame;

class NameForm : public FormView {
public:
    NameForm() : FormView(resources().instance(), int(kFormId)) {}
    std::u16string name;
    BOOL remember = FALSE;
    BitmapButton picture;
    // Set by a test to decide what the Swap button does; while it is empty the click counts as not
    // handled.
    std::function<void()> onSwap;

    // The button must be attached to the template's control and have its pictures before
    // sizeToContent, which gives it their 24 by 24 pixels in place of the template's size. SetUp
    // calls this by hand for the first form.
    void onInitialUpdate() override {
        g_calls.push_back("form initial update");
        picture.subclass(window(), kPicture);
        picture.loadBitmaps(resources().instance(), kUpBitmap, kDownBitmap);
        picture.sizeToContent();
    }
    void onActivateView(bool active) override { g_calls.push_back(active ? "form active" : "form inactive"); }
    bool onCommand(UINT command) override {
        if (command == kCmdViewOnly || command == kCmdEveryone) {
            g_calls.push_back("view " + std::to_string(command));
            return true;
        }
        // False passes the command on to the frame; true would end its way here.
        return false;
    }

protected:
    bool onControl(int id, WORD code) override {
        if (id == kSwapButton && code == BN_CLICKED && onSwap) {
            // The callback may replace this very view, so nothing after the call touches a member.
            onSwap();
            return true;
        }
        return false;
    }
    // One list of fields serves both directions: updateData(false) fills the controls from the
    // members, updateData(true) reads the controls back into them.
    void doDataExchange(DataExchange& exchange) override {
        exchange.text(kNameEdit, name);
        exchange.check(kRememberBox, remember);
    }
};

class PlainView : public View {
public:
    void onInitialUpdate() override { g_calls.push_back("plain initial update"); }
    void onActivateView(bool active) override { g_calls.push_back(active ? "plain active" : "plain inactive"); }
    // Returning true reports the background as done. The swap test looks for this green on the
    // screen to prove that the new view painted itself.
    bool onEraseBackground(HDC dc) override {
        RECT client;
        getClientRect(window(), &client);
        dc->fillRect(client, RGB(0, 128, 0));
        return true;
    }
};

class TestFrame : public FrameWindow {
public:
    StaticSplitter splitter;
    bool onCommand(UINT command) override {
        if (command == kCmdFrameOnly || command == kCmdEveryone) {
            g_calls.push_back("frame " + std::to_string(command));
            return true;
        }
        return false;
    }

protected:
    // Two rows and one column. The upper row asks for the full height of the area, which leaves
    // the lower one nothing, so it stays collapsed. The width asked for, three fifths, does not
    // narrow the single column: the pane still spans the area. The chain stops at the first step
    // that fails and reports false.
    bool onCreateClient() override {
        RECT area = viewArea();
        SIZE ideal{area.right * 3 / 5, area.bottom};
        return splitter.createStatic(*this, 2, 1) &&
               splitter.createView(
                   0, 0, [] { return std::make_unique<NameForm>(); }, ideal) &&
               splitter.createView(
                   1, 0, [] { return std::make_unique<PlainView>(); }, ideal);
    }
};

class AppFramework : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        g_calls.clear();
        app.setDocumentTemplate(std::make_unique<DocumentTemplate>(
            resources().instance(), kTemplateString, kMenuId, nullptr, [] { return std::make_unique<TestFrame>(); },
            [] { return std::make_unique<NameForm>(); }));
        // A fatal failure here keeps the test body from running, so no test works with a null
        // frame.
        ASSERT_TRUE(app.openNewDocument());
        frame = static_cast<TestFrame*>(app.mainFrame());
        showWindow(frame->window(), SW_SHOW);
        auto* form = static_cast<NameForm*>(frame->splitter.view(0, 0));
        // Hooks up the picture button before the form becomes active; the tests of the button and
        // of the swap rely on a form that is ready.
        form->onInitialUpdate();
        frame->setActiveView(form);
        runUntilIdle();
        // Drops the entries that the set-up itself caused, "form initial update" and "form
        // active", so tests start with an empty log.
        g_calls.clear();
    }
    void TearDown() override {
        app.setDocumentTemplate(nullptr);
        destroyAllWindowsOfThread();
    }

    // Valid while the upper pane still holds the form. After a swap the pane holds a PlainView and
    // the cast would be wrong, so the swap test asks the splitter for a View instead.
    NameForm* form() { return static_cast<NameForm*>(frame->splitter.view(0, 0)); }

    TestApp app;
    TestFrame* frame = nullptr;
};

TEST_F(AppFramework, FrameTakesItsCaptionFromTheTemplateAndItsMenuFromTheResource) {
    EXPECT_EQ(windowText(frame->window()), u"Framework");
    EXPECT_EQ(findWindow(nullptr, u"Framework"), frame->window());
    ASSERT_NE(frame->menuBar(), nullptr);
    // Enabled although nothing handles it: the state of an item does not depend on there being a
    // handler.
    EXPECT_TRUE(frame->isMenuItemEnabled(kCmdNobody));

    // A deleted item is gone; a greyed one stays but cannot be chosen.
    EXPECT_TRUE(frame->deleteMenuItem(kCmdNobody));
    // The second deletion finds no item and says so.
    EXPECT_FALSE(frame->deleteMenuItem(kCmdNobody));
    EXPECT_EQ(findMenuItem(frame->menu(), kCmdNobody), nullptr);
    EXPECT_TRUE(frame->enableMenuItem(kCmdViewOnly, false));
    EXPECT_FALSE(frame->isMenuItemEnabled(kCmdViewOnly));
    EXPECT_FALSE(chooseMenuCommand(frame->window(), kCmdViewOnly));
    EXPECT_TRUE(frame->enableMenuItem(kCmdViewOnly, true));
    EXPECT_TRUE(chooseMenuCommand(frame->window(), kCmdViewOnly));
    EXPECT_FALSE(frame->enableMenuItem(kCmdNobody, true));
}

TEST_F(AppFramework, CommandsGoToTheActiveViewThenTheFrameThenTheApplication) {
    struct Case {
        UINT command;
        bool handled;
        std::vector<std::string> calls;
    };
    // A single entry for kCmdEveryone shows that the route ends at the first taker, since frame
    // and application would have logged it as well.
    const Case cases[] = {
        {kCmdEveryone, true, {"view 103"}},
        {kCmdViewOnly, true, {"view 100"}},
        {kCmdFrameOnly, true, {"frame 101"}},
        {kCmdAppOnly, true, {"app 102"}},
        {kCmdNobody, false, {}},
    };
    for (const auto& c : cases) {
        g_calls.clear();
        EXPECT_EQ(frame->routeCommand(c.command), c.handled) << c.command;
        EXPECT_EQ(g_calls, c.calls) << c.command;
    }
    // Chosen from the menu bar, the same road.
    g_calls.clear();
    ASSERT_TRUE(chooseMenuCommand(frame->window(), kCmdEveryone));
    EXPECT_EQ(g_calls, std::vector<std::string>({"view 103"}));
    // Without an active view the frame is first.
    g_calls.clear();
    // Taking the active view away tells the form first, which is the one entry expected before the
    // command is sent.
    frame->setActiveView(nullptr);
    EXPECT_EQ(g_calls, std::vector<std::string>({"form inactive"}));
    g_calls.clear();
    EXPECT_TRUE(frame->routeCommand(kCmdEveryone));
    EXPECT_EQ(g_calls, std::vector<std::string>({"frame 103"}));
}

TEST_F(AppFramework, SecondRowAskingNoRoomStaysCollapsed) {
    RECT area = frame->viewArea();
    RECT top = frame->splitter.paneRect(0, 0);
    RECT bottom = frame->splitter.paneRect(1, 0);
    EXPECT_EQ(top.bottom - top.top, area.bottom - area.top);
    EXPECT_EQ(top.right - top.left, area.right - area.left);
    // Collapsed means a pane of no height, with its view still there but hidden.
    EXPECT_EQ(bottom.bottom, bottom.top);
    EXPECT_FALSE(isWindowVisible(frame->splitter.view(1, 0)->window()));
    // The menu bar is not covered by the views.
    RECT bar;
    getWindowRect(frame->menuBar(), &bar);
    EXPECT_LE(area.bottom, bar.top);
}

TEST_F(AppFramework, ViewReplacingItselfFromItsOwnButtonGetsANewViewActive) {
    // Runs inside the form's own click handling, so the splitter has to replace a view whose code
    // is still on the call stack.
    form()->onSwap = [this] {
        RECT area = frame->viewArea();
        EXPECT_TRUE(frame->splitter.replaceView(
            0, 0, [] { return std::make_unique<PlainView>(); }, SIZE{area.right * 3 / 4, area.bottom}));
    };
    std::string error;
    auto script = UiScript::parse("click 1003\nidle\n", error);
    ASSERT_TRUE(script) << error;
    Automation automation(std::move(*script));
    EXPECT_TRUE(automation.run()) << automation.failure();
    // The order matters: the old view is told it is inactive, then the new one is set up, and last
    // it becomes active.
    EXPECT_EQ(g_calls, std::vector<std::string>({"form inactive", "plain initial update", "plain active"}));
    View* now = frame->splitter.view(0, 0);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(frame->activeView(), now);
    // The form's id finds nothing under the frame any more, so the old window did not stay behind.
    EXPECT_EQ(getDlgItem(frame->window(), kFormId), nullptr);
    // The new view paints its own background in its pane.
    auto screen = captureScreen();
    RECT pane = frame->splitter.paneRect(0, 0);
    // Pane rectangles are in the frame's client coordinates and the captured picture is in screen
    // coordinates, hence the conversion.
    POINT inside{pane.left + 5, pane.top + 5};
    clientToScreen(frame->window(), &inside);
    EXPECT_EQ(screen->pixel(inside.x, inside.y), RGB(0, 128, 0));
    // A factory that makes nothing keeps the old view.
    EXPECT_FALSE(frame->splitter.replaceView(
        0, 0, [] { return std::unique_ptr<View>(); }, SIZE{10, 10}));
    EXPECT_EQ(frame->splitter.view(0, 0), now);
}

TEST_F(AppFramework, FormExchangesItsFieldsWithItsControls) {
    form()->name = u"Alice";
    form()->remember = TRUE;
    form()->updateData(false);
    EXPECT_EQ(dlgItemText(form()->window(), kNameEdit), u"Alice");
    EXPECT_EQ(isDlgButtonChecked(form()->window(), kRememberBox), BST_CHECKED);

    std::string error;
    // Typing replaces the text, so "Alice" becomes "Bob" and not "AliceBob"; the click clears the
    // box that was checked above.
    auto script = UiScript::parse("type 1001 Bob\nclick 1002\n", error);
    ASSERT_TRUE(script) << error;
    Automation automation(std::move(*script));
    ASSERT_TRUE(automation.run()) << automation.failure();
    form()->updateData(true);
    EXPECT_EQ(form()->name, u"Bob");
    EXPECT_EQ(form()->remember, FALSE);
}

TEST(ResourceModuleBitmaps, APictureDrawnOnDemandIsMadeOnceWhenFirstAskedFor) {
    ResourceModule module(u"OnDemand");
    int made = 0;
    module.addBitmap(1, [&made] {
        ++made;
        return solidBmp(2, 2, kUpColor);
    });
    EXPECT_TRUE(module.hasBitmap(1));
    EXPECT_EQ(made, 0);
    const std::vector<uint8_t>* first = module.bitmap(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, solidBmp(2, 2, kUpColor));
    // The same pointer comes back, so the bytes were kept and not drawn again.
    EXPECT_EQ(module.bitmap(1), first);
    EXPECT_EQ(made, 1);
    // A stored file given later takes its place.
    module.addBitmap(1, solidBmp(3, 3, kDownColor));
    EXPECT_EQ(*module.bitmap(1), solidBmp(3, 3, kDownColor));
    // Still one: the new file replaced the drawing function, which is not asked again.
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(module.hasBitmap(2));
    EXPECT_EQ(module.bitmap(2), nullptr);
}

TEST(ResourceModuleBitmaps, APictureDrawnAsASurfaceGivesTheSamePixelsAsItsFileAndCopiesOfItsOwn) {
    ResourceModule module(u"Pictures");
    int made = 0;
    module.addPicture(1, [&made] {
        ++made;
        auto surface = gdi::Surface::create(3, 2, kUpColor);
        // One odd pixel in the last column and last row makes the picture lopsided, so a file
        // written upside down or mirrored would fail the comparison below.
        surface->setPixel(2, 1, kDownColor);
        return surface;
    });
    EXPECT_TRUE(module.hasBitmap(1));
    EXPECT_EQ(made, 0);
    std::shared_ptr<gdi::Surface> first = module.bitmapSurface(1);
    ASSERT_NE(first, nullptr);
    const std::vector<uint8_t>* file = module.bitmap(1);
    ASSERT_NE(file, nullptr);
    std::shared_ptr<gdi::Surface> decoded = gdi::createBitmapFromBmpFile(*file);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(first->width(), 3);
    ASSERT_EQ(first->height(), 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(first->row(y)[x], decoded->row(y)[x]) << x << "," << y;
    }
    EXPECT_EQ(first->pixel(2, 1), kDownColor);
    // Drawing into one copy leaves the picture as it was.
    first->fill(kDownColor);
    EXPECT_EQ(module.bitmapSurface(1)->pixel(0, 0), kUpColor);
    // The surfaces and the file all came from one drawing.
    EXPECT_EQ(made, 1);
    // A stored file given later takes its place.
    module.addBitmap(1, solidBmp(4, 4, kDownColor));
    EXPECT_EQ(module.bitmapSurface(1)->width(), 4);
    EXPECT_EQ(module.bitmapSurface(2), nullptr);
}

TEST_F(AppFramework, BitmapButtonShowsItsDownPictureWhilePressed) {
    HWND button = form()->picture.window();
    ASSERT_NE(button, nullptr);
    RECT place;
    getWindowRect(button, &place);
    EXPECT_EQ(place.right - place.left, 24);
    EXPECT_EQ(place.bottom - place.top, 24);
    EXPECT_EQ(captureScreen()->pixel(place.left + 12, place.top + 12), kUpColor);
    sendMessage(button, WM_LBUTTONDOWN, 0, pointToLParam(5, 5));
    EXPECT_EQ(captureScreen()->pixel(place.left + 12, place.top + 12), kDownColor);
    // Released at 40,40, outside the 24 pixel button: the up picture must return even when the
    // press does not end on the button.
    sendMessage(button, WM_LBUTTONUP, 0, pointToLParam(40, 40));
    EXPECT_EQ(captureScreen()->pixel(place.left + 12, place.top + 12), kUpColor);
    // Missing pictures are refused and the old ones kept.
    BitmapButton other;
    EXPECT_FALSE(other.loadBitmaps(resources().instance(), kUpBitmap, 9999));
}

TEST(ResourceModuleBitmaps, AButtonDrawsItsDownPictureOnlyWhenFirstAskedFor) {
    ResourceModule module(u"PressedLater");
    int upMade = 0;
    int downMade = 0;
    module.addBitmap(1, [&upMade] {
        ++upMade;
        return solidBmp(4, 4, kUpColor);
    });
    module.addBitmap(2, [&downMade] {
        ++downMade;
        return solidBmp(4, 4, kDownColor);
    });
    // loadBitmaps looks the module up by its instance handle, so it must be registered first.
    ResourceModule::add(module);
    BitmapButton button;
    ASSERT_TRUE(button.loadBitmaps(module.instance(), 1, 2));
    EXPECT_EQ(upMade, 1);
    EXPECT_EQ(downMade, 0);
    // Asking for the image is what draws the down picture, as the counter shows.
    ASSERT_TRUE(button.downImage());
    EXPECT_EQ(button.downImage()->pixel(1, 1), kDownColor);
    EXPECT_EQ(downMade, 1);
    // A down picture the module does not have is refused at once.
    BitmapButton other;
    EXPECT_FALSE(other.loadBitmaps(module.instance(), 1, 3));
    // The module is local, so it must leave the registry before it is destroyed.
    ResourceModule::remove(module);
}

BOOL questionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        endDialog(dialog, IDOK);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

TEST_F(AppFramework, ProgramScriptAnswersADialogThatOneOfItsStepsOpened) {
    INT_PTR answer = 0;
    form()->onSwap = [&] {
        DialogTemplate question{0, u"Question", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 100, 60, {}};
        // IDOK is 1, which is the control that the script's "click 1" presses.
        question.items = {{WC_BUTTON, IDOK, u"OK", 25, 30, 50, 14, BS_DEFPUSHBUTTON}};
        // Does not return until the dialog ends, so the step that clicked Swap is still under way
        // while the following steps must run in the dialog's loop.
        answer = dialogBoxIndirectParam(nullptr, question, frame->window(), questionProc, 0);
    };
    std::string error;
    auto script = UiScript::parse("click 1003\nexpect-dialog Question\nclick 1\n", error);
    ASSERT_TRUE(script) << error;
    Automation automation(std::move(*script));
    automation.setProgramMode(true);
    // The program's own loop runs the steps; the script's end ends it.
    EXPECT_EQ(runMessageLoop(), 0);
    EXPECT_TRUE(automation.succeeded()) << automation.failure();
    EXPECT_EQ(answer, IDOK);
}

}  // namespace
}  // namespace plat::ui
