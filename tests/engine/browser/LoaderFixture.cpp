/*
 * Builds binary page records and drives a widget's loader with them, recording what comes back.
 * SetUp creates a window and an instance on it, begin opens a navigation at the loader's sink, and
 * deliver feeds it records from a worker thread before pumping the window's messages. The window
 * proc and event proc are static, so they find the running test through the `active` pointer and
 * append to its lists. The fetcher and stream are function tables over plain structs that count
 * references and note calls, and TearDown checks that no record set is left alive.
 */
#include "tests/engine/browser/LoaderFixture.h"

#include "engine/browser/requests/UrlRecord.h"
#include "engine/browser/schemes/NavigationDispatch.h"
#include "engine/browser/store/history.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

namespace qvr::test {

namespace {

// Writes a four-byte header of kind, zero and a big-endian length, then the body. The length
// counts the header too: a 5-byte body gives 9, so the header ends in 0, 9.
void appendRecord(Bytes& out, uint8_t kind, const Bytes& body) {
    const size_t length = 4 + body.size();
    out.insert(out.end(), {kind, 0, uint8_t(length >> 8), uint8_t(length)});
    out.insert(out.end(), body.begin(), body.end());
}

Bytes text(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

// Fills in bytes 2 and 3 of a top-level record once its children are appended, since the total is
// known only then. Two bytes hold the length, so a record has to stay below 65536 bytes.
void setLength(Bytes& r) {
    r[2] = uint8_t(r.size() >> 8);
    r[3] = uint8_t(r.size());
}

}  // namespace

// Starts from an 18-byte head with its length bytes still zero and appends the URL, the title if
// there is one, and then the anchors. An empty title leaves its record out altogether instead of
// adding an empty one.
Bytes widgetPage(const std::string& url, const std::string& title, const std::vector<Anchor>& anchors) {
    Bytes r = {3, 0, 0, 0, 0, 0, 0, 60, 0, 0, 0, 7, 0, 240, 1, 64, 0, 0};
    appendRecord(r, 2, text(url));
    if (!title.empty()) {
        appendRecord(r, 128, text(title));
    }
    for (const Anchor& a : anchors) {
        // Both coordinates are big-endian, so x = 300 becomes 1, 44. The name follows as a nested
        // record: "top" takes 4 bytes with its NUL, 8 with the nested header and 12 with the
        // coordinates, which makes the whole anchor record 16 bytes long.
        Bytes anchor = {uint8_t(a.x >> 8), uint8_t(a.x), uint8_t(a.y >> 8), uint8_t(a.y)};
        appendRecord(anchor, 128, text(a.name));
        appendRecord(r, 9, anchor);
    }
    setLength(r);
    return r;
}

Bytes replyRecord(uint8_t kind, const std::string& url) {
    Bytes r = {kind, 0, 0, 0};
    // Kind 5 has eight more bytes before its children, so its URL record begins at offset 12
    // instead of 4.
    if (kind == 5) {
        r.insert(r.end(), 8, 0);
    }
    appendRecord(r, 2, text(url));
    setLength(r);
    return r;
}

std::atomic<int> TestRecordSet::alive{0};

// The new set starts with one reference, which belongs to the caller and has to be given back with
// Release.
TestRecordSet* TestRecordSet::make(std::vector<Bytes> records) {
    auto* set = new TestRecordSet;
    set->records = std::move(records);
    ++alive;
    return set;
}

uint32_t TestRecordSet::Release() {
    // The result of the atomic decrement is kept in a local, so just one of several releasing
    // threads sees zero, and the return value can still be read after the object is deleted.
    const uint32_t left = --references;
    if (left == 0) {
        --alive;
        delete this;
    }
    return left;
}

// The pointer leads into the set's own storage and is valid only while the set is alive. An index
// outside the range gives null.
uint8_t* TestRecordSet::GetRecord(int32_t index) {
    return index >= 0 && index < GetCount() ? records[index].data() : nullptr;
}

namespace {

// The cast depends on `fetcher` being the first member of TestFetcher; the same holds for `stream`
// in TestStream.
TestFetcher* fetcherOf(Fetcher* f) { return reinterpret_cast<TestFetcher*>(f); }

// The counts are only kept, and reaching zero deletes nothing, because the structs are owned by
// the tests that declare them. A start without an onStart function returns -1.
const FetcherTable kFetcherTable = {
    [](Fetcher* f) -> int32_t { return ++fetcherOf(f)->references; },
    [](Fetcher* f) -> int32_t { return --fetcherOf(f)->references; },
    [](Fetcher* f, NavigationParams* params, LoaderSink* sink) -> int32_t {
        TestFetcher* t = fetcherOf(f);
        ++t->starts;
        t->lastLoadMode = params->loadMode;
        return t->onStart ? t->onStart(params, sink) : -1;
    },
    [](Fetcher*) -> int32_t { return 0; },
    [](Fetcher*, NavRequest*, const char* pageUrl, char** text, int32_t* length) -> int32_t {
        *text = const_cast<char*>(pageUrl);
        *length = 0;
        return 0;
    },
};

TestStream* streamOf(ContentStream* s) { return reinterpret_cast<TestStream*>(s); }

// Calls are noted by name in the order they arrive, so a test can compare the whole sequence.
// Adding a reference changes the count but leaves no entry in the list.
const ContentStreamTable kStreamTable = {
    [](ContentStream* s) -> int32_t { return ++streamOf(s)->references; },
    [](ContentStream* s) -> int32_t {
        streamOf(s)->calls.push_back("release");
        return --streamOf(s)->references;
    },
    [](ContentStream*) -> int32_t { return 0; },
    [](ContentStream* s, RecordSet* records, Fetcher*) -> int32_t {
        streamOf(s)->calls.push_back("start");
        streamOf(s)->started = records;
        return 0;
    },
    [](ContentStream* s) -> int32_t {
        streamOf(s)->calls.push_back("notify");
        return 0;
    },
    [](ContentStream*) -> int32_t { return 0; },
    [](ContentStream* s, uintptr_t code, uintptr_t detail) -> int32_t {
        streamOf(s)->calls.push_back("error");
        streamOf(s)->errorCode = code;
        streamOf(s)->errorDetail = detail;
        return 0;
    },
    [](ContentStream* s) -> int32_t {
        streamOf(s)->calls.push_back("end");
        return 0;
    },
};

}  // namespace

TestFetcher::TestFetcher() : fetcher{&kFetcherTable} {}
TestStream::TestStream() : stream{&kStreamTable} {}

LoaderTest* LoaderTest::active = nullptr;

LRESULT LoaderTest::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WIDGET_LOADER && active) {
        auto* document = reinterpret_cast<Document*>(lParam);
        active->messages.push_back({LOWORD(wParam), HIWORD(wParam), document, std::this_thread::get_id()});
        // A release message with the free option hands the document over to the window, so it is
        // freed here. The pointer already stored in `messages` dangles from then on and is good
        // only for comparing.
        if (LOWORD(wParam) == kLoaderRelease && HIWORD(wParam) == kLoaderOptionFree) {
            DocumentFree(document, &active->instance->services);
        }
        return 0;
    }
    return plat::ui::defWindowProc(window, message, wParam, lParam);
}

int32_t LoaderTest::eventProc(int32_t event, const WidgetEventData* data, uint32_t* answer) {
    if (!active) {
        return 0;
    }
    // The words, and below them the texts they point to, are copied, so a test can look at them
    // after the callback has returned.
    SeenEvent seen{event, std::vector<uintptr_t>(data->words, data->words + kEventWords), {}, {}};
    if (event == kEventDocumentShown || event == kEventLinkUnderStylus || event == kEventConnectionNeeded) {
        if (data->words[1]) {
            seen.url = reinterpret_cast<const char*>(data->words[1]);
        }
    }
    if (event == kEventDocumentShown && data->words[2]) {
        seen.title = reinterpret_cast<const char*>(data->words[2]);
    }
    active->events.push_back(seen);
    if (answer) {
        *answer = active->connectionAnswer;
    }
    return 1;
}

void LoaderTest::SetUp() {
    // The window class stays registered for the process, so only the first test registers it.
    static bool registered = false;
    if (!registered) {
        plat::ui::WNDCLASS windowClass;
        windowClass.lpfnWndProc = windowProc;
        windowClass.lpszClassName = u"LoaderTestWidget";
        ASSERT_NE(plat::ui::registerClass(windowClass), 0);
        registered = true;
    }
    // Set before the window and the instance exist, because the static callbacks can reach the
    // fixture only through this pointer.
    active = this;
    window = plat::ui::createWindow(0, u"LoaderTestWidget", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                                    nullptr);
    ASSERT_NE(window, nullptr);
    services.scrollTo = [](HWND, int32_t x, int32_t y) { active->scrolls.emplace_back(x, y); };
    instance = WidgetInstanceCreate(window, nullptr, nullptr, &services);
    ASSERT_NE(instance, nullptr);
    WidgetSetEventProc(instance, eventProc, nullptr);
    ASSERT_EQ(HistoryInit(nullptr), kHistoryOk);
    ASSERT_EQ(HistoryInit(&historyId), kHistoryOk);
    instance->history = historyId;
}

void LoaderTest::TearDown() {
    // Waiting messages are handled first, and `active` is cleared last: the window proc frees
    // released documents only while it is set. Clearing it sooner would leave documents holding
    // their record sets, and the count at the end would not be zero.
    pump();
    WidgetInstanceDestroy(instance);
    plat::ui::destroyAllWindowsOfThread();
    plat::ui::runUntilIdle();
    HistoryInit(nullptr);
    active = nullptr;
    EXPECT_EQ(TestRecordSet::alive.load(), 0);
}

int32_t LoaderTest::begin(const std::string& url, int32_t placement, int32_t loadMode, int32_t newHistory,
                          int32_t historyKey, NavigationParams* out) {
    NavigationParams params;
    EXPECT_EQ(UrlRecord::parse(url.c_str(), kSchemeHttp, &params.request), 0);
    params.placement = placement;
    params.loadMode = loadMode;
    params.newHistory = newHistory;
    params.historyKey = historyKey;
    // `out` works both ways: its scroll position and saved form records go into the navigation,
    // and the resulting parameters are copied back. The request pointer in that copy is not owned
    // by the caller, as its reference is released below.
    if (out) {
        params.scrollX = out->scrollX;
        params.scrollY = out->scrollY;
        params.savedFormRecords = out->savedFormRecords;
    }
    const int32_t result = sink()->table->beginNavigation(sink(), &params);
    if (out) {
        *out = params;
    }
    params.request->table->release(params.request);
    return result;
}

void LoaderTest::deliver(TestRecordSet* set, TestFetcher* by, bool end) {
    Fetcher* f = &(by ? by : &fetcher)->fetcher;
    // The worker is joined before the messages are pumped, so the sink calls come from another
    // thread while the window proc still runs on the test's own.
    std::thread worker([&] {
        sink()->table->onRecords(sink(), set, f);
        sink()->table->onComplete(sink());
        if (end) {
            sink()->table->onEnd(sink());
        }
    });
    worker.join();
    pump();
}

TestRecordSet* LoaderTest::show(const std::string& url, int32_t placement, const std::string& title,
                                const std::vector<Anchor>& anchors) {
    EXPECT_EQ(begin(url, placement), kBeginFetch);
    TestRecordSet* set = TestRecordSet::make({widgetPage(url, title, anchors)});
    deliver(set);
    set->Release();  // the documents hold their own references
    return set;
}

void LoaderTest::pump() { plat::ui::runUntilIdle(); }

int32_t LoaderTest::open(const std::string& url) {
    NavigationParams params;
    params.newHistory = 1;
    const int32_t result = NavigationDispatch::process().navigate(url.c_str(), &params, sink());
    pump();
    return result;
}

std::string LoaderTest::shownUrl() const {
    // Searches from the newest event backwards, so with several documents shown the last one
    // counts.
    for (auto e = events.rbegin(); e != events.rend(); ++e) {
        if (e->event == kEventDocumentShown) {
            return e->url;
        }
    }
    return "";
}

int32_t LoaderTest::stackSize() {
    std::lock_guard guard(instance->loader.lock);
    return LoaderDocumentCount(&instance->loader);
}

Document* LoaderTest::current() {
    // The lock covers the lookup only. The returned document gets no reference of its own and may
    // go away with the next navigation.
    std::lock_guard guard(instance->loader.lock);
    return LoaderCurrentDocument(&instance->loader);
}

std::vector<uint16_t> LoaderTest::codes() const {
    std::vector<uint16_t> out;
    for (const SeenMessage& m : messages) {
        out.push_back(m.code);
    }
    return out;
}

std::vector<int32_t> LoaderTest::eventCodes() const {
    std::vector<int32_t> out;
    for (const SeenEvent& e : events) {
        out.push_back(e.event);
    }
    return out;
}

}  // namespace qvr::test
