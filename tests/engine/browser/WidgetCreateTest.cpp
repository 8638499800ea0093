// zorbWidCreate and zorbWidDestroy in a process of their own: the widget's
// window classes are registered once for the life of the process, so only
// the first creation here can succeed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/browser/forms/ImageButton.h"
#include "engine/browser/widget/WidgetApi.h"
#include "engine/browser/widget/WidgetHostCallbacks.h"
#include "engine/browser/widget/WidgetProcessState.h"
#include "engine/browser/widget/WidgetWindow.h"
#include "platform/objectstore/IdleCursorRelease.h"
#include "platform/ui/Automation.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "tests/support/DeviceFixture.h"

using namespace qvr;

namespace {

// The threads of the process, but for the object store's own, which serves
// every handle of the process and stays once it was needed.
size_t threadCount() {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != plat::IdleCursorRelease::kThreadName) {
            ++count;
        }
    }
    return count;
}

int g_events = 0;
int32_t countEvents(int32_t, const WidgetEventData*, uint32_t*) { return ++g_events; }

LRESULT hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return plat::ui::defWindowProc(window, message, wParam, lParam);
}

class WidgetCreateTest : public velmora::test::DeviceTest {};

TEST_F(WidgetCreateTest, OneWidgetPerProcessAndTeardownLeavesNothingRunning) {
    plat::ui::WNDCLASS hostClass;
    hostClass.lpfnWndProc = hostProc;
    hostClass.lpszClassName = u"WidgetCreateHost";
    ASSERT_NE(plat::ui::registerClass(hostClass), 0);
    HWND host = plat::ui::createWindow(0, u"WidgetCreateHost", u"Host", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    const size_t threadsBefore = threadCount();

    ZorbWidCreateInfo info;
    info.parent = host;
    info.deviceId = 0x1FF;
    ZorbWidRect rect{0, 20, 240, 280};
    WidgetInstance* widget = nullptr;
    EXPECT_EQ(zorbWidCreate(nullptr, &rect, countEvents, &info), 7);
    ASSERT_EQ(zorbWidCreate(&widget, &rect, countEvents, &info), 0);
    ASSERT_NE(widget, nullptr);
    HWND window = widget->window.load();
    ASSERT_TRUE(plat::ui::isWindow(window));
    EXPECT_EQ(plat::ui::className(window), kWidgetWindowClass);
    EXPECT_EQ(plat::ui::getParent(window), host);
    EXPECT_EQ(plat::ui::getDlgCtrlID(window), 28928);
    const DWORD style = static_cast<DWORD>(plat::ui::getWindowLong(window, plat::ui::GWL_STYLE));
    EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL),
              WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL);
    EXPECT_EQ(WidgetWindow::instanceOf(window), widget);
    EXPECT_EQ(WidgetProcessState::window(), window);
    plat::ui::WNDCLASS registered;
    EXPECT_TRUE(plat::ui::getClassInfo(kImageButtonClass, &registered));
    EXPECT_NE(widget->session, nullptr);
    EXPECT_NE(widget->store, nullptr);
    EXPECT_NE(widget->history, 0);
    EXPECT_GT(threadCount(), threadsBefore);  // the transport worker

    // A second widget in the same process is refused with a message, before
    // and after the first one is gone.
    std::string error;
    auto script = plat::ui::UiScript::parse("expect-msgbox rowser -> ok\nexpect-msgbox rowser -> ok\n", error);
    ASSERT_TRUE(script) << error;
    plat::ui::Automation automation(*script);
    WidgetInstance* second = reinterpret_cast<WidgetInstance*>(&info);
    EXPECT_EQ(zorbWidCreate(&second, &rect, countEvents, &info), -1);
    EXPECT_EQ(second, nullptr);

    EXPECT_EQ(zorbWidDestroy(&widget), 0);
    EXPECT_EQ(widget, nullptr);
    EXPECT_FALSE(plat::ui::isWindow(window));
    EXPECT_EQ(WidgetProcessState::window(), nullptr);
    EXPECT_EQ(threadCount(), threadsBefore);
    EXPECT_EQ(zorbWidDestroy(&widget), 0);

    // The transport's callbacks reach no widget any more.
    HostCallbacks* callbacks = HostCallbacksAttach(nullptr);
    uint8_t proceed = 1;
    const int before = g_events;
    callbacks->table->askConnection(callbacks, "http://x/", &proceed);
    EXPECT_EQ(proceed, 0);
    EXPECT_EQ(g_events, before);

    EXPECT_EQ(zorbWidCreate(&second, &rect, countEvents, &info), -1);
    EXPECT_TRUE(automation.succeeded()) << automation.failure();
    ASSERT_EQ(automation.events().size(), 2u);
    EXPECT_EQ(automation.events()[0].caption, u"QVRWeb");

    plat::ui::destroyWindow(host);
    plat::ui::runUntilIdle();
}

}  // namespace
