#pragma once
// A widget instance on a test window, with record sets, a fetcher and a
// content stream that count what the loader does to them, and the events and
// loader messages the widget produced.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/browser/page/Loader.h"
#include "engine/browser/widget/WidgetInstance.h"
#include "tests/support/DeviceFixture.h"

namespace qvr::test {

using Bytes = std::vector<uint8_t>;

struct Anchor {
    std::string name;
    uint16_t x = 0;
    uint16_t y = 0;
};

// A kind-3 page with its URL, an optional title and named anchors.
Bytes widgetPage(const std::string& url, const std::string& title = "", const std::vector<Anchor>& anchors = {});
// A top-level record of another kind (5 or 6) with a URL.
Bytes replyRecord(uint8_t kind, const std::string& url);

class TestRecordSet final : public RecordSet {
public:
    static TestRecordSet* make(std::vector<Bytes> records);
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override;
    int32_t GetCount() override { return static_cast<int32_t>(records.size()); }
    uint8_t* GetRecord(int32_t index) override;

    std::vector<Bytes> records;
    std::atomic<uint32_t> references{1};
    static std::atomic<int> alive;

private:
    TestRecordSet() = default;
    ~TestRecordSet() = default;
};

struct TestFetcher {
    Fetcher fetcher;
    std::atomic<int32_t> references{1};
    int starts = 0;
    int32_t lastLoadMode = -1;
    // What Start does; the default serves nothing (-1).
    std::function<int32_t(NavigationParams*, LoaderSink*)> onStart;
    TestFetcher();
};

struct TestStream {
    ContentStream stream;
    int32_t references = 1;
    std::vector<std::string> calls;
    RecordSet* started = nullptr;
    uintptr_t errorCode = 0;
    uintptr_t errorDetail = 0;
    TestStream();
};

struct SeenEvent {
    int32_t event;
    std::vector<uintptr_t> words;
    std::string url;    // word 1 as 8-bit text for events 4, 5, 9
    std::string title;  // word 2 as 8-bit text for event 5
};

struct SeenMessage {
    uint16_t code;
    uint16_t option;
    Document* document;
    std::thread::id thread;
};

class LoaderTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    LoaderSink* sink() { return &instance->loader.sink; }
    // Begins a navigation to an http URL the way the navigation call does;
    // the request is released when it returns, as the caller does.
    int32_t begin(const std::string& url, int32_t placement = kPlaceReplaceStack, int32_t loadMode = kLoadNormal,
                  int32_t newHistory = 1, int32_t historyKey = -1, NavigationParams* out = nullptr);
    // Delivers records as a fetcher does: OnRecords, OnComplete, OnEnd, on
    // another thread (the transport worker), then pumps the window's messages.
    void deliver(TestRecordSet* set, TestFetcher* by = nullptr, bool end = true);
    // Navigates and delivers a page for the URL.
    TestRecordSet* show(const std::string& url, int32_t placement = kPlaceReplaceStack,
                        const std::string& title = "Title", const std::vector<Anchor>& anchors = {});
    void pump();
    // Opens `url` in a new history entry through the process's navigation
    // dispatch, as the widget does, then pumps; the dispatch's result.
    int32_t open(const std::string& url);
    // The URL of the last document shown; empty when none was.
    std::string shownUrl() const;
    int32_t stackSize();
    Document* current();
    std::vector<uint16_t> codes() const;
    std::vector<int32_t> eventCodes() const;

    static LoaderTest* active;
    static LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static int32_t eventProc(int32_t event, const WidgetEventData* data, uint32_t* answer);

    HWND window = nullptr;
    WidgetInstance* instance = nullptr;
    EngineServices services;
    uint16_t historyId = 0;
    TestFetcher fetcher;
    std::vector<SeenMessage> messages;
    std::vector<SeenEvent> events;
    std::vector<std::pair<int32_t, int32_t>> scrolls;
    uint32_t connectionAnswer = 0;
};

}  // namespace qvr::test
