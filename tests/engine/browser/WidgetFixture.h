#pragma once
// A widget built around a test host window, with the "wtest" scheme served by
// a page server that hands its pages to the loader at once, and the events
// the widget raised.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/browser/requests/Fetcher.h"
#include "engine/browser/schemes/SchemeFactory.h"
#include "engine/browser/widget/WidgetApi.h"
#include "tests/engine/browser/PageBuilder.h"
#include "tests/support/DeviceFixture.h"

namespace qvr::test {

// The "wtest" scheme: a factory whose fetcher serves the pages it was given.
struct PageServer {
    struct Start {
        std::string url;
        NavigationParams params;  // request cleared
    };

    SchemeFactory factory;
    Fetcher fetcher;
    std::map<std::string, Bytes> pages;
    std::vector<Start> starts;
    bool serveCacheOnly = false;  // answer the loader's cache-only offers

    // The process's server, registered on first use.
    static PageServer& instance();

private:
    PageServer();
};

// A page of the "wtest" scheme with a title, a size and body elements.
Bytes testPage(const std::string& url, const std::string& title, int width, int height, std::vector<Node> body = {});

// Record sets the page server handed out that are still alive.
int liveTestRecordSets();

struct SeenWidgetEvent {
    int32_t event = 0;
    bool hasText = false;
    std::string text;   // word 1 as 8-bit text for events 4 and 5
    std::string title;  // word 2 for event 5
};

class WidgetTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Navigates through zorbWidGetURL and lets the window handle what the
    // loader posted.
    void open(const std::string& url, uint32_t flags = 0);
    void pump();
    // Points the widget's transport at a proxy on loopback with a user name
    // and a plain password.
    void useProxy(uint16_t port, const std::string& user, const std::string& password);
    // Pumps until the current document's URL is `url` and the widget has told
    // the host it is shown, then lets the window show it (the transport's
    // replies arrive on its own thread); false after 20 seconds.
    bool waitForUrl(const std::string& url);
    Document* current();
    int32_t stackSize();
    std::vector<int32_t> eventCodes() const;

    static int32_t eventProc(int32_t event, const WidgetEventData* data, uint32_t* answer);
    static WidgetTest* active;

    PageServer& server = PageServer::instance();
    HWND host = nullptr;
    HWND window = nullptr;
    WidgetInstance* widget = nullptr;
    std::mutex eventsLock;
    std::vector<SeenWidgetEvent> events;
};

}  // namespace qvr::test
