/*
 * Puts a widget into a host window for a test and plays both its neighbours: the server that
 * answers page requests and the host that receives events. A "wtest" navigation reaches the
 * fetcher table, which looks the page up in the server's map and passes it to the loader's sink
 * before returning; a pump then lets the window show it. Replies from the transport come on
 * another thread, so waitForUrl polls while pumping, and recorded events are guarded by a lock.
 * The page server lives as long as the process, so SetUp empties it for the next test.
 */
#include "tests/engine/browser/WidgetFixture.h"
#include "tests/support/Patience.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/Document.h"
#include "engine/browser/page/RecordSet.h"
#include "engine/browser/requests/SimpleRequest.h"
#include "engine/browser/schemes/SchemeRegistry.h"
#include "engine/browser/widget/EngineModule.h"
#include "engine/browser/widget/WidgetLifecycle.h"
#include "engine/browser/widget/WidgetWindow.h"
#include "engine/transport/bxti.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

namespace qvr::test {

namespace {

// Counted up in the constructor and down just before the delete, so a set that someone still
// references stays in the count.
std::atomic<int> g_liveRecordSets{0};

// A record set that owns copies of its records and frees itself.
class OwnedRecordSet final : public RecordSet {
public:
    explicit OwnedRecordSet(Bytes record) {
        records_.push_back(std::move(record));
        ++g_liveRecordSets;
    }
    uint32_t AddRef() override { return ++references_; }
    // The new count is kept in a local because the object, and its counter with it, is gone after
    // the delete.
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0) {
            --g_liveRecordSets;
            delete this;
        }
        return left;
    }
    int32_t GetCount() override { return static_cast<int32_t>(records_.size()); }
    uint8_t* GetRecord(int32_t index) override {
        // With one record, index 0 gives its bytes, while -1 and 1 give null.
        return index >= 0 && index < GetCount() ? records_[static_cast<size_t>(index)].data() : nullptr;
    }

private:
    // Private, so a set cannot live on the stack or be deleted from outside; Release is the way to
    // end it.
    ~OwnedRecordSet() = default;
    std::vector<Bytes> records_;
    std::atomic<uint32_t> references_{1};
};

// The cast relies on `factory` being the first member of PageServer. Put another member before it
// and the table's functions would work on a wrong address.
PageServer* serverOfFactory(SchemeFactory* factory) { return reinterpret_cast<PageServer*>(factory); }
// The fetcher is not the first member, so its address is not the server's; the single instance is
// used instead.
PageServer* serverOfFetcher(Fetcher*) { return &PageServer::instance(); }

const SchemeFactoryTable kFactoryTable = {
    [](SchemeFactory*) -> int32_t { return 1; },
    [](SchemeFactory*) -> int32_t { return 1; },
    [](SchemeFactory*, const char* url, int32_t schemeId, int32_t, NavigationParams* params) -> int32_t {
        return SimpleRequest::make(url, schemeId, &params->request) == 0 ? 0 : -1;
    },
    [](SchemeFactory* factory, NavRequest*, Fetcher** fetcher) -> int32_t {
        *fetcher = &serverOfFactory(factory)->fetcher;
        return 0;
    },
};

const FetcherTable kFetcherTable = {
    [](Fetcher*) -> int32_t { return 1; },
    [](Fetcher*) -> int32_t { return 1; },
    [](Fetcher* fetcher, NavigationParams* params, LoaderSink* sink) -> int32_t {
        PageServer* server = serverOfFetcher(fetcher);
        char* text = nullptr;
        int32_t length = 0;
        // The URL comes back in a buffer that this function must give to memFree; the Start takes
        // a copy of it first.
        params->request->table->getUrl(params->request, &text, &length);
        PageServer::Start start{text ? text : "", *params};
        // The recorded copy outlasts this call but holds no reference to the request, so it must
        // not keep the pointer.
        start.params.request = nullptr;
        memFree(text);
        // Recorded before the checks below, so tests also see the starts that were turned down
        // with -1.
        server->starts.push_back(start);
        if (params->loadMode == kLoadCacheOnly && !server->serveCacheOnly) {
            return -1;
        }
        auto page = server->pages.find(start.url);
        if (page == server->pages.end()) {
            return -1;
        }
        // The set is born with a count of 1, which belongs to this function and is given up by the
        // Release below. A document that took its own reference keeps the set alive.
        auto* records = new OwnedRecordSet(page->second);
        // The order matters: the records arrive first, the completion makes the document from
        // them, and the end closes the navigation.
        sink->table->onRecords(sink, records, fetcher);
        sink->table->onComplete(sink);
        sink->table->onEnd(sink);
        records->Release();
        return 0;
    },
    [](Fetcher*) -> int32_t { return 0; },
    [](Fetcher*, NavRequest*, const char* pageUrl, char** text, int32_t* length) -> int32_t {
        *text = const_cast<char*>(pageUrl);
        *length = 0;
        return 0;
    },
};

LRESULT hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return plat::ui::defWindowProc(window, message, wParam, lParam);
}

}  // namespace

int liveTestRecordSets() { return g_liveRecordSets.load(); }

PageServer::PageServer() : factory{&kFactoryTable}, fetcher{&kFetcherTable} {}

PageServer& PageServer::instance() {
    // Allocated once and not deleted, so the factory pointer given to the scheme registry stays
    // valid until the process ends.
    static PageServer* server = [] {
        auto* s = new PageServer;
        int32_t id = 0;
        RegisterSchemeFactory(&s->factory, "wtest", &id);
        return s;
    }();
    return *server;
}

// The corners are inclusive: a 240 by 300 page gets a block from 0,0 to 239,299. The title goes in
// front of the block, and an empty title adds no text node.
Bytes testPage(const std::string& url, const std::string& title, int width, int height, std::vector<Node> body) {
    std::vector<Node> children;
    if (!title.empty()) {
        children.push_back(textNode(128, title));
    }
    children.push_back(block(0, 0, width - 1, height - 1, std::move(body)));
    return build(page(url, width, height, std::move(children)));
}

// The event callback is static and gets no context pointer, so it finds the running test through
// this.
WidgetTest* WidgetTest::active = nullptr;

void WidgetTest::SetUp() {
    plat::ui::WNDCLASS existing;
    // Window classes outlast a test. Both are registered together, so finding the widget's class
    // means a former test has done this step.
    if (!plat::ui::getClassInfo(kWidgetWindowClass, &existing)) {
        ASSERT_TRUE(WidgetWindow::registerClasses(engineInstance()));
        plat::ui::WNDCLASS hostClass;
        hostClass.lpfnWndProc = hostProc;
        hostClass.lpszClassName = u"WidgetTestHost";
        ASSERT_NE(plat::ui::registerClass(hostClass), 0);
    }
    // Set before the widget is built, so that events raised during the build are recorded too.
    active = this;
    server.pages.clear();
    server.starts.clear();
    server.serveCacheOnly = false;
    host = plat::ui::createWindow(0, u"WidgetTestHost", u"Host", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(TransportInit(), 0);
    ZorbWidCreateInfo info;
    info.parent = host;
    info.deviceId = 0x1234;
    ZorbWidRect rect;
    rect.width = 240;
    rect.height = 300;
    ASSERT_EQ(WidgetLifecycle::build(&widget, rect, eventProc, info), 0);
    window = widget->window.load();
    pump();
}

void WidgetTest::TearDown() {
    // Messages already posted may carry documents to release, so they are handled while the widget
    // still exists.
    pump();
    EXPECT_EQ(zorbWidDestroy(&widget), 0);
    EXPECT_EQ(widget, nullptr);
    plat::ui::destroyAllWindowsOfThread();
    plat::ui::runUntilIdle();
    // From here on eventProc ignores what arrives and answers 0.
    active = nullptr;
}

void WidgetTest::open(const std::string& url, uint32_t flags) {
    EXPECT_EQ(zorbWidGetURL(widget, url.c_str(), flags), 0);
    pump();
}

void WidgetTest::pump() {
    // Handling a message can post further ones, so this repeats until a run finds nothing to do.
    while (plat::ui::runUntilIdle() > 0) {
    }
}

void WidgetTest::useProxy(uint16_t port, const std::string& user, const std::string& password) {
    ZorbWidParameters parameters;
    parameters.tunnel = 1;
    parameters.plainPassword = 1;
    parameters.firstPort = port;
    parameters.secondPort = port;
    parameters.timeout = 10;
    // snprintf cuts a text that is too long for the fixed array and still ends it with a zero.
    std::snprintf(parameters.firstHost, sizeof parameters.firstHost, "127.0.0.1");
    std::snprintf(parameters.secondHost, sizeof parameters.secondHost, "127.0.0.1");
    std::snprintf(parameters.userName, sizeof parameters.userName, "%s", user.c_str());
    std::snprintf(parameters.password, sizeof parameters.password, "%s", password.c_str());
    ASSERT_EQ(zorbWidSetParameters(widget, &parameters), 0);
}

bool WidgetTest::waitForUrl(const std::string& url) {
    const auto deadline = std::chrono::steady_clock::now() + velmora::test::kPatience;
    // The loader makes the document current first and then posts the window
    // the message that shows it; the host hears of the page (event 5) only
    // after that post, so once it has, the pump below shows the page.
    const auto shown = [&] {
        // The document is used after current() has dropped the lock. That works because replaced
        // documents are freed on this thread, by a pump, and none runs in between.
        const char* text = DocumentUrl(current());
        if (!text || url != text) {
            return false;
        }
        std::lock_guard guard(eventsLock);
        // The newest event 5 counts, not just some earlier one: on the way back to a page, its
        // first showing is still in the list.
        const auto last = std::find_if(events.rbegin(), events.rend(),
                                       [](const SeenWidgetEvent& e) { return e.event == kEventDocumentShown; });
        return last != events.rend() && last->hasText && last->text == url;
    };
    while (!shown() && std::chrono::steady_clock::now() < deadline) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pump();
    // Asked again after the last pump, so a page that arrives right at the deadline still counts.
    return shown();
}

Document* WidgetTest::current() {
    std::lock_guard guard(widget->loader.lock);
    return LoaderCurrentDocument(&widget->loader);
}

int32_t WidgetTest::stackSize() {
    std::lock_guard guard(widget->loader.lock);
    return LoaderDocumentCount(&widget->loader);
}

std::vector<int32_t> WidgetTest::eventCodes() const {
    std::vector<int32_t> codes;
    for (const SeenWidgetEvent& e : events) {
        codes.push_back(e.event);
    }
    return codes;
}

int32_t WidgetTest::eventProc(int32_t event, const WidgetEventData* data, uint32_t* answer) {
    if (!active) {
        return 0;
    }
    if (event == kEventConnectionNeeded && answer) {
        *answer = 1;  // the connection is up
    }
    SeenWidgetEvent seen;
    seen.event = event;
    // For these two events the words hold text pointers. The texts are copied here, so the record
    // does not depend on the widget's memory afterwards.
    if (event == kEventLinkUnderStylus || event == kEventDocumentShown) {
        if (data->words[1]) {
            seen.hasText = true;
            seen.text = reinterpret_cast<const char*>(data->words[1]);
        }
        if (event == kEventDocumentShown && data->words[2]) {
            seen.title = reinterpret_cast<const char*>(data->words[2]);
        }
    }
    std::lock_guard guard(active->eventsLock);  // the transport's events come on its thread
    active->events.push_back(seen);
    return 1;
}

}  // namespace qvr::test
