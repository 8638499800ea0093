/*
 * Checks the context menu that MyEditWndProc adds to an edit control, and the library's resource
 * module. SetUp puts MyEditWndProc in place of the control's own window procedure. The tests then
 * run small UI scripts that hold or tap on the edit and pick menu commands, and read the text,
 * selection, focus and clipboard afterwards. The last test needs no window and reads strings and
 * dialogs through the module.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/services/EditContextMenu.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "tests/support/DeviceFixture.h"

namespace plat::ui {
namespace {

LRESULT frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return defWindowProc(window, message, wParam, lParam);
}

class EditContextMenuTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        // SetUp runs for each test, while the window class is registered once per process.
        static bool registered = false;
        if (!registered) {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = frameProc;
            windowClass.lpszClassName = u"EditMenuFrame";
            registerClass(windowClass);
            registered = true;
        }
        frame =
            createWindow(0, u"EditMenuFrame", u"frame", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
        edit = createWindow(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, frame, reinterpret_cast<HMENU>(5),
                            nullptr, nullptr);
        WNDCLASS editClass;
        ASSERT_TRUE(getClassInfo(WC_EDIT, &editClass));
        // The control's own procedure is stored before MyEditWndProc replaces it, so it is
        // available from the first message that arrives.
        SetOldEditWndProc(editClass.lpfnWndProc);
        setWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&MyEditWndProc));
    }
    void TearDown() override { destroyAllWindowsOfThread(); }

    // Runs a script and returns its failure ("" when it succeeded).
    std::string run(const std::string& text) {
        std::string error;
        auto script = UiScript::parse(text, error);
        EXPECT_TRUE(script) << error;
        Automation automation(*script);
        automation.run();
        return automation.failure();
    }

    HWND frame = nullptr;
    HWND edit = nullptr;
};

TEST_F(EditContextMenuTest, OnAFreshEmptyEditOnlyPasteIsEnabled) {
    for (const char* command : {"0xE123", "0xE122", "0xE12A", "0xE12B"}) {
        // Picking a greyed item ends a script with a failure, so each command gets a run of its
        // own. The point 20,20 lies inside the edit, which covers 10 to 110 across and 10 to 30
        // down.
        std::string failure = run(std::string("hold 20,20\nmenu ") + command + "\n");
        EXPECT_NE(failure.find("greyed"), std::string::npos) << command << ": " << failure;
    }
    Clipboard::setText(u"pasted");
    EXPECT_EQ(run("hold 20,20\nmenu 0xE125\nidle\n"), "");
    EXPECT_EQ(windowText(edit), u"pasted");
}

TEST_F(EditContextMenuTest, MenuCommandsActOnTheEdit) {
    setWindowText(edit, u"abc");
    setFocus(edit);
    EXPECT_EQ(run("hold 20,20\nmenu 0xE12A\nidle\n"), "");
    // The start values differ from the expected 0 and 3, so a call that wrote nothing would fail
    // the checks.
    DWORD start = 1, end = 0;
    sendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u);
    // This cut works on the selection left by the previous command, and the undo below needs the
    // cut; the three scripts must keep their order.
    EXPECT_EQ(run("hold 20,20\nmenu 0xE123\nidle\n"), "");
    EXPECT_EQ(windowText(edit), u"");
    EXPECT_EQ(Clipboard::text().value_or(u""), u"abc");
    // The cut can be undone now.
    EXPECT_EQ(run("hold 20,20\nmenu 0xE12B\nidle\n"), "");
    EXPECT_EQ(windowText(edit), u"abc");
    EXPECT_EQ(getFocus(), edit);
}

TEST_F(EditContextMenuTest, ANormalTapIsLeftToTheEdit) {
    // A popup menu here would fail the script as unexpected.
    EXPECT_EQ(run("tap 20,20\n"), "");
    EXPECT_EQ(getFocus(), edit);
    // 4711 is none of the command ids used above; such a command is answered with 0.
    EXPECT_EQ(EditWndProc(edit, WM_COMMAND, 4711, 0), 0);
}

}  // namespace
}  // namespace plat::ui

#include "core/services/QvrResourceModule.h"
#include "core/services/Resources.h"
#include "platform/ui/ResourceModule.h"

namespace {

TEST(QvrResourceModuleTest, TheWindowSystemReadsTheLibrarysStringTable) {
    HINSTANCE library = qvrResourceModule().instance();
    // Looks up the string through the instance handle, the way the window system does, rather than
    // by asking the module directly.
    EXPECT_EQ(plat::ui::loadString(library, 79), u"Undo");
    EXPECT_FALSE(qvrResourceModule().hasString(99999));
    plat::ui::DialogTemplate dialog;
    dialog.id = 1999;
    // A dialog added here must be found both through the module and through the library's
    // resources.
    addQvrDialog(dialog);
    EXPECT_TRUE(qvrResourceModule().hasDialog(1999));
    EXPECT_TRUE(qvrResources().hasDialog(1999));
}

}  // namespace
