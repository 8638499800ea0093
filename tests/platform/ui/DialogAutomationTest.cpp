/*
 * Drives dialogs and message boxes with small text scripts, then checks the script's verdict and
 * the values the dialog procedure hands back. In most tests an Automation is created first and a
 * modal dialog is opened after it; the script's steps run while that blocking call handles
 * messages, so the order matters. settingsProc keeps the caller's Values pointer in the dialog's
 * DWL_USER slot and fills the struct when OK is pressed. The fixture registers the template in a
 * module for the tests that open it by number; others pass the template directly.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemColors.h"
#include "platform/ui/Automation.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ResourceModule.h"
#include "tests/support/DeviceFixture.h"

namespace plat::ui {
namespace {

// The scripts spell these ids out as plain numbers, so a change here has to be repeated in their
// text.
constexpr int kName = 1001, kRemember = 1002, kCountry = 1003, kDetect = 1004;

const DialogTemplate& settingsTemplate() {
    // Static, so the returned reference stays valid after the call. Scripts match this dialog by
    // its number, as #1100, or by part of its caption, as Connection.
    static const DialogTemplate dialog{
        1100,
        u"Connection settings",
        WS_POPUP | WS_CAPTION | WS_VISIBLE,
        0,
        0,
        160,
        120,
        {
            {WC_STATIC, -1, u"User name:", 4, 4, 60, 10, SS_LEFT},
            {WC_EDIT, kName, u"", 4, 16, 100, 12, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
            {WC_BUTTON, kRemember, u"Remember", 4, 32, 80, 12, WS_TABSTOP | BS_AUTOCHECKBOX},
            {WC_COMBOBOX, kCountry, u"", 4, 48, 100, 60, WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT},
            {WC_BUTTON, kDetect, u"Detect", 4, 64, 50, 14, WS_TABSTOP | BS_PUSHBUTTON},
            {WC_BUTTON, IDOK, u"OK", 60, 100, 40, 14, WS_TABSTOP | BS_DEFPUSHBUTTON},
            {WC_BUTTON, IDCANCEL, u"Cancel", 104, 100, 40, 14, WS_TABSTOP | BS_PUSHBUTTON},
        }};
    return dialog;
}

// What the dialog handed back when it closed.
struct Values {
    std::u16string name;
    UINT remember = 0;
    uintptr_t country = 0;
    // No button id is 0, so 0 means that the Detect box was never answered.
    int detectAnswer = 0;
};

BOOL settingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The slot is filled in WM_INITDIALOG, so the pointer is only meaningful for later messages;
    // that branch does not use it.
    auto* values = reinterpret_cast<Values*>(getWindowLong(dialog, DWL_USER));
    switch (message) {
    case WM_INITDIALOG: {
        setWindowLong(dialog, DWL_USER, lParam);
        HWND combo = getDlgItem(dialog, kCountry);
        for (auto [name, id] : {std::pair{u"Germany", 49}, {u"Austria", 43}, {u"Italy", 39}}) {
            // CBS_SORT decides the place: Germany goes in at 0, then Austria takes 0 and moves
            // Germany to 1. The data has to be set with the returned index at once, before another
            // insertion shifts it.
            LRESULT index = sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            sendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), id);
        }
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kDetect:
            // Blocks inside this handler until the box is answered, so the script steps for the
            // box run within this call.
            values->detectAnswer = messageBox(dialog, u"No phone was found. Try again?", u"Velmora", MB_YESNO);
            return TRUE;
        case IDOK: {
            values->name = dlgItemText(dialog, kName);
            values->remember = isDlgButtonChecked(dialog, kRemember);
            // This is a position in the sorted list, not the country's number. With Germany
            // selected it is 1, and the item data there is 49.
            LRESULT index = sendDlgItemMessage(dialog, kCountry, CB_GETCURSEL, 0, 0);
            values->country = static_cast<uintptr_t>(
                sendDlgItemMessage(dialog, kCountry, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
            endDialog(dialog, IDOK);
            return TRUE;
        }
        // Copies nothing from the controls, so name, remember and country keep their initial
        // values.
        case IDCANCEL: endDialog(dialog, IDCANCEL); return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// A parse error is recorded as a test failure and an empty script is returned, so the caller still
// gets a usable value. EXPECT is needed here because a fatal ASSERT cannot be used in a function
// that returns a value.
UiScript script(const char* text) {
    std::string error;
    auto parsed = UiScript::parse(text, error);
    EXPECT_TRUE(parsed) << error;
    return parsed ? *parsed : UiScript();
}

class DialogAutomationTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        module.addDialog(settingsTemplate());
        ResourceModule::add(module);
    }
    void TearDown() override {
        // ResourceModule::find hands out the address of this fixture's member, so the module has
        // to leave the registry before the fixture goes away.
        ResourceModule::remove(module);
        // Also clears windows a test leaves open, such as the modeless dialog of the screenshot
        // test.
        destroyAllWindowsOfThread();
    }
    ResourceModule module{u"TestModule"};
};

// wait-window and wait-gone hold the script, while the thread's messages
// are handled, until a window with that caption shows and until it is gone.
HWND g_waitedFor = nullptr;

TEST_F(DialogAutomationTest, WaitStepsHoldUntilTheWindowComesAndGoes) {
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = defWindowProc;
    windowClass.lpszClassName = u"WaitedFor";
    registerClass(windowClass);
    // The callbacks capture nothing, as a plain function pointer requires, so the window handle
    // travels through g_waitedFor.
    setTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        // Timers repeat until killed; without this another window would be created every 50 ms.
        killTimer(nullptr, id);
        g_waitedFor = createWindow(0, u"WaitedFor", u"Velmora - QVRWeb", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                   nullptr, nullptr);
        // Started only once the window exists, so it stays up for about 50 ms and wait-window has
        // time to see it.
        setTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR later, DWORD) {
            killTimer(nullptr, later);
            destroyWindow(g_waitedFor);
        });
    });
    // Both steps match the caption "Velmora - QVRWeb": part of it is enough, and case does not
    // count.
    Automation automation(script("wait-window qvrweb\nwait-gone QVRWeb\n"));
    EXPECT_TRUE(automation.run()) << automation.failure();
    // The handle is kept after the window is destroyed, so a non-null value shows that it was
    // created and isWindow that it is gone.
    EXPECT_NE(g_waitedFor, nullptr);
    EXPECT_FALSE(isWindow(g_waitedFor));
}

TEST_F(DialogAutomationTest, AScriptFillsADialogFromATemplateAndItsValuesComeBack) {
    // The items read Austria, Germany, Italy because the list sorts them, and data=49 selects by
    // item data instead of position. Clicking 1004 opens the message box from within the handler,
    // so the next step has to answer it before the checkbox is looked at. The last click is on 1,
    // which is IDOK.
    Automation automation(script(R"(expect-dialog #1100
assert-caption Connection settings
assert-items 1003 Austria|Germany|Italy
type 1001 anna
click 1002
select 1003 data=49
assert-text 1003 Germany
click 1004
expect-msgbox no phone -> yes
assert-checked 1002 1
click 1
)"));
    Values values;
    INT_PTR result = dialogBoxParam(module.instance(), 1100, nullptr, settingsProc, reinterpret_cast<LPARAM>(&values));
    EXPECT_TRUE(automation.succeeded()) << automation.failure();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(values.name, u"anna");
    EXPECT_EQ(values.remember, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(values.country, 49u);
    EXPECT_EQ(values.detectAnswer, IDYES);
    // One event for the dialog and one for the message box. A wrong count stops the test here,
    // before the second entry is indexed.
    ASSERT_EQ(automation.events().size(), 2u);
    EXPECT_EQ(automation.events()[1].caption, u"Velmora");
}

// A dialog whose "Detect" button opens the settings dialog again, nested.
BOOL nestingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == kDetect) {
        // The outer dialog must be given an array of at least two Values; the inner one writes to
        // the element after its own.
        auto* inner = reinterpret_cast<Values*>(getWindowLong(dialog, DWL_USER)) + 1;
        // The inner dialog runs the plain settingsProc, so its own Detect button would show the
        // message box and not nest further.
        dialogBoxParam(ResourceModule::find(u"TestModule")->instance(), 1100, dialog, settingsProc,
                       reinterpret_cast<LPARAM>(inner));
        return TRUE;
    }
    return settingsProc(dialog, message, wParam, lParam);
}

TEST_F(DialogAutomationTest, AStepThatOpensADialogRunsTheNextStepsInsideIt) {
    // The second click does not return until the inner dialog closes, so the three steps after it
    // act on the inner dialog. Once click 1 has closed that, control 1001 means the outer edit
    // again, which must still read "outer".
    Automation automation(script(R"(expect-dialog #1100
type 1001 outer
click 1004
expect-dialog #1100
type 1001 inner
click 1
assert-text 1001 outer
click 1
)"));
    Values values[2];
    INT_PTR result = dialogBoxParam(module.instance(), 1100, nullptr, nestingProc, reinterpret_cast<LPARAM>(values));
    EXPECT_TRUE(automation.succeeded()) << automation.failure();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(values[0].name, u"outer");
    EXPECT_EQ(values[1].name, u"inner");
}

TEST_F(DialogAutomationTest, AnUnexpectedMessageBoxFailsTheRunAndNamesItsText) {
    // No expect-msgbox follows click 1004, so the box it opens is the unexpected one.
    Automation automation(script("expect-dialog Connection\nclick 1004\nclick 2\n"));
    Values values;
    INT_PTR result = dialogBoxParam(module.instance(), 1100, nullptr, settingsProc, reinterpret_cast<LPARAM>(&values));
    EXPECT_TRUE(automation.failed());
    EXPECT_NE(automation.failure().find("No phone was found"), std::string::npos) << automation.failure();
    EXPECT_EQ(values.detectAnswer, IDNO);  // answered with the harmless button
    EXPECT_EQ(result, IDCANCEL);           // and the dialog was closed
}

TEST_F(DialogAutomationTest, AnUnexpectedDialogFailsTheRun) {
    // The script has no expect-dialog step, so the dialog opened below fails the run and is
    // cancelled, which lets the modal call return.
    Automation automation(script("idle\n"));
    Values values;
    INT_PTR result =
        dialogBoxIndirectParam(nullptr, settingsTemplate(), nullptr, settingsProc, reinterpret_cast<LPARAM>(&values));
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_NE(automation.failure().find("Connection settings"), std::string::npos) << automation.failure();
}

TEST_F(DialogAutomationTest, ADialogLeftOpenWhenTheScriptEndsFailsTheRun) {
    // Nothing in the script closes the dialog. That the modal call below returns at all shows the
    // automation closes it when the steps run out.
    Automation automation(script("expect-dialog Connection\ntype 1001 x\n"));
    Values values;
    dialogBoxIndirectParam(nullptr, settingsTemplate(), nullptr, settingsProc, reinterpret_cast<LPARAM>(&values));
    EXPECT_NE(automation.failure().find("is open"), std::string::npos) << automation.failure();
}

TEST_F(DialogAutomationTest, DialogKeysMoveTheFocusAndPressTheDefaultButton) {
    // No step clicks OK; the result is IDOK only if enter presses the BS_DEFPUSHBUTTON button.
    Automation automation(script("expect-dialog Connection\nkey tab\ntype 1001 bob\nkey enter\n"));
    Values values;
    INT_PTR result =
        dialogBoxIndirectParam(nullptr, settingsTemplate(), nullptr, settingsProc, reinterpret_cast<LPARAM>(&values));
    EXPECT_TRUE(automation.succeeded()) << automation.failure();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(values.name, u"bob");
}

TEST_F(DialogAutomationTest, MessageBoxesWithoutAScriptGoToTheResponder) {
    auto previous = setMessageBoxResponder(
        [](const MessageBoxRequest& request) { return request.text == u"Import?" ? IDYES : IDNO; });
    EXPECT_EQ(messageBox(u"Import?", u"Velmora", MB_YESNO), IDYES);
    // The responder outlives the test, so the earlier one is put back.
    setMessageBoxResponder(previous);
}

TEST_F(DialogAutomationTest, ResourceModulesServeStringsAndSayWhichExist) {
    module.addStrings({{75, u"Cut"}, {1075, u"Ausschneiden"}});
    EXPECT_TRUE(module.hasString(75));
    EXPECT_FALSE(module.hasString(2075));
    char16_t buffer[4];
    // The size counts the terminating null, so the 12 letters of "Ausschneiden" are cut to 3, and
    // 3 is returned.
    EXPECT_EQ(loadString(module.instance(), 1075, buffer, 4), 3);
    EXPECT_EQ(std::u16string(buffer), u"Aus");
    EXPECT_EQ(loadString(module.instance(), 9999), u"");
    // Names are found without regard to case; the module was made as "TestModule".
    EXPECT_EQ(ResourceModule::find(u"testmodule"), &module);
    // While the scope lives, a null instance is looked up in this module.
    ResourceModule::Scope scope(&module);
    EXPECT_EQ(loadString(nullptr, 75), u"Cut");
}

}  // namespace
}  // namespace plat::ui

namespace plat::ui {
namespace {

TEST_F(DialogAutomationTest, TheScreenShowsTheDialogAndAScriptSavesIt) {
    Values values;
    HWND dialog = createDialogIndirectParam(nullptr, settingsTemplate(), nullptr, settingsProc,
                                            reinterpret_cast<LPARAM>(&values));
    ASSERT_TRUE(dialog);
    auto screen = captureScreen();
    ASSERT_TRUE(screen);
    // The capture has the size of the whole screen, not of the dialog.
    EXPECT_EQ(screen->width(), 240);
    EXPECT_EQ(screen->height(), 320);
    // The middle of the OK button shows the button face; left of the edit box's
    // text the edit is white; its frame is black.
    RECT ok;
    getWindowRect(getDlgItem(dialog, IDOK), &ok);
    EXPECT_EQ(screen->pixel(ok.left + 2, (ok.top + ok.bottom) / 2), gdi::sysColor(gdi::COLOR_BTNFACE));
    RECT edit;
    getWindowRect(getDlgItem(dialog, kName), &edit);
    EXPECT_EQ(screen->pixel(edit.left, edit.top), gdi::kBlack);
    EXPECT_EQ(screen->pixel(edit.right - 2, edit.top + 2), gdi::kWhite);

    auto file = device.path() / "shot.png";
    // The dialog is modeless, so run() carries out the steps itself. The joined string lives until
    // the end of this statement, long enough for script() to parse it.
    Automation automation(script(("type 1001 screen\nscreenshot " + file.string() + "\n").c_str()));
    EXPECT_TRUE(automation.run()) << automation.failure();
    std::ifstream in(file, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    // A PNG file has these letters in bytes 1 to 3 of its signature, after one non-text byte.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");

    auto record = device.path() / "draw.txt";
    Automation dump(script(("dump-draw " + record.string() + "\n").c_str()));
    EXPECT_TRUE(dump.run()) << dump.failure();
    std::ifstream lines(record);
    std::string line;
    bool sawOk = false;
    int calls = 0;
    while (std::getline(lines, line)) {
        sawOk = sawOk || line == "paint Button 1 \"OK\"";
        // rfind with position 0 is a prefix test: a "paint " heading adds 0, while any other line
        // counts as one drawing call.
        calls += line.rfind("paint ", 0) == 0 ? 0 : 1;
    }
    EXPECT_TRUE(sawOk);
    EXPECT_GT(calls, 10);
}

}  // namespace
}  // namespace plat::ui
