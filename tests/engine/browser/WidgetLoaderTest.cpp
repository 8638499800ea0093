/*
 * Drives the widget's loader through its sink's function table, without a real transport, and
 * checks the document stack, the messages for the window, the host's events and the history. A
 * navigation runs in a fixed order: begin decides whether a fetch is needed, onRecords hands over
 * the reply, onComplete makes the document and places it on the stack, and onEnd tells the host.
 * Documents pushed out by a new one return to the window as messages, so they are freed when the
 * widget's thread pumps, even if the load ran on a worker. Record sets are reference counted, and
 * tests give back the references they hold.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/requests/UrlRecord.h"
#include "engine/browser/store/history.h"
#include "tests/engine/browser/LoaderFixture.h"

namespace qvr::test {
namespace {

using ::testing::ElementsAre;

// Follows one navigation from begin to history. The document keeps the record set, the fetcher and
// the request, which later navigations rely on: the shown document's fetcher is the one offered
// the next page.
TEST_F(LoaderTest, APageBecomesTheShownDocumentAndEndsWithEventFiveAndAHistoryEntry) {
    NavigationParams params;
    ASSERT_EQ(begin("http://a.example/one", kPlaceReplaceStack, kLoadNormal, 1, -1, &params), kBeginFetch);
    // The id is the low 32 bits of the request's address, so in a 64-bit build 0x7f0012345678
    // becomes 0x12345678.
    EXPECT_EQ(params.requestId, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(params.request)));
    EXPECT_EQ(fetcher.starts, 0);  // nothing shown yet: no fetcher to offer it to

    TestRecordSet* set = TestRecordSet::make({widgetPage("http://a.example/one", "First page")});
    deliver(set);

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].code, kLoaderShow);
    EXPECT_EQ(messages[0].document, current());
    EXPECT_EQ(current()->records, set);
    EXPECT_EQ(current()->fetcher, &fetcher.fetcher);
    ASSERT_NE(current()->request, nullptr);
    // The first entry of an empty history has the key 0, even though the navigation began with -1.
    EXPECT_EQ(current()->historyKey, 0);

    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, kEventDocumentShown);
    EXPECT_EQ(events[0].words[0], 0u);
    EXPECT_EQ(events[0].url, "http://a.example/one");
    EXPECT_EQ(events[0].title, "First page");

    HistoryEntry entry;
    HistoryStep step;
    ASSERT_EQ(HistoryGetEntry(historyId, 0, &entry, &step), kHistoryOk);
    // The history keeps the URL as 16-bit text, unlike the loader's 8-bit strings.
    EXPECT_EQ(entry.url, u"http://a.example/one");
    // Gives back the test's own reference; the document still has its own.
    set->Release();
}

// Starts each case from a stack of two, so the counts differ by placement: replacing the stack
// leaves 1, replacing the current document leaves 2, and going over it gives 3.
TEST_F(LoaderTest, PlacementDecidesWhatHappensToTheStack) {
    struct Case {
        int32_t placement;
        int32_t stackAfter;
        std::vector<uint16_t> codes;  // after the first page's "show"
    };
    const Case cases[] = {
        {kPlaceReplaceStack, 1, {kLoaderRelease, kLoaderShow}},
        {kPlaceOver, 3, {kLoaderCovered, kLoaderShow}},
        {kPlaceOverToo, 3, {kLoaderCovered, kLoaderShow}},
        {kPlaceReplaceCurrent, 2, {kLoaderRelease, kLoaderShow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        // Replacing the stack also clears away what the case before left behind.
        show("http://a.example/1", kPlaceReplaceStack);
        show("http://a.example/2", kPlaceOver);
        Document* covered = current();
        // Drops the messages of the two preparing pages, so that the list holds just those of the
        // third.
        messages.clear();
        show("http://a.example/3", c.placement);
        EXPECT_EQ(stackSize(), c.stackAfter);
        std::vector<uint16_t> seen = codes();
        if (c.placement == kPlaceReplaceStack) {
            // Both earlier documents are released (and freed), then the new one shown.
            EXPECT_EQ(seen, (std::vector<uint16_t>{kLoaderRelease, kLoaderRelease, kLoaderShow}));
        } else {
            EXPECT_EQ(seen, c.codes);
            // The pointer is compared but must not be followed: after a replacement the document
            // may already be freed.
            EXPECT_EQ(messages[0].document, covered);
        }
        for (const SeenMessage& m : messages) {
            if (m.code == kLoaderRelease) {
                EXPECT_EQ(m.option, kLoaderOptionFree);
            }
        }
        // The loader's reading functions are called under its lock, as the fixture's own helpers
        // do.
        std::lock_guard guard(instance->loader.lock);
        EXPECT_EQ(LoaderHasCoveredDocument(&instance->loader), c.stackAfter > 1);
        EXPECT_STREQ(LoaderCurrentPageUrl(&instance->loader), "http://a.example/3");
    }
}

// Uses the reference count of the first page's set to see when its document dies: 2 while the
// document lives, 1 once it is freed.
TEST_F(LoaderTest, ReplacedDocumentsAreFreedOnTheWidgetThread) {
    TestRecordSet* first = TestRecordSet::make({widgetPage("http://a.example/1", "One")});
    ASSERT_EQ(begin("http://a.example/1"), kBeginFetch);
    deliver(first);
    EXPECT_EQ(first->references.load(), 2u);  // ours and the document's

    // The second page completes on the worker; the first document goes back to
    // the window, which frees it on its own thread.
    ASSERT_EQ(begin("http://a.example/2"), kBeginFetch);
    TestRecordSet* second = TestRecordSet::make({widgetPage("http://a.example/2", "Two")});
    // Plays the transport: the three calls of a load, made on a thread other than the window's.
    std::thread worker([&] {
        sink()->table->onRecords(sink(), second, &fetcher.fetcher);
        sink()->table->onComplete(sink());
        sink()->table->onEnd(sink());
    });
    worker.join();
    EXPECT_EQ(first->references.load(), 2u);  // not freed on the worker
    pump();
    // The first page's show, then the release of its document and the show of the second.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1].code, kLoaderRelease);
    EXPECT_EQ(messages[1].thread, std::this_thread::get_id());
    // The pump delivered the release and the window freed the document, which let go of the set.
    EXPECT_EQ(first->references.load(), 1u);
    first->Release();
    second->Release();
}

// A URL that differs from the shown one just by its fragment is answered without a fetch. Of the
// two anchors named "part", at 10,300 and 20,400, the later one wins.
TEST_F(LoaderTest, TheShownUrlWithAFragmentScrollsToTheLastAnchorOfThatName) {
    show("http://a.example/page", kPlaceReplaceStack, "T",
         {{"top", 0, 0}, {"part", 10, 300}, {"other", 5, 5}, {"part", 20, 400}});
    fetcher.starts = 0;
    events.clear();

    // Handled means the loader is done and the caller must not fetch.
    EXPECT_EQ(begin("http://a.example/page#part"), kBeginHandled);
    EXPECT_THAT(scrolls, ElementsAre(std::make_pair(20, 400)));
    EXPECT_EQ(begin("http://a.example/page#missing"), kBeginHandled);  // no anchor: nothing moves
    EXPECT_EQ(scrolls.size(), 1u);
    // The shown URL without a fragment leaves nothing to do at all, which has a result of its own,
    // different from a handled one.
    EXPECT_EQ(begin("http://a.example/page"), kBeginNothing);
    EXPECT_EQ(fetcher.starts, 0);
    EXPECT_TRUE(events.empty());

    // A reload fetches even the shown page, and is not answered by the shown
    // document's fetcher.
    EXPECT_EQ(begin("http://a.example/page", kPlaceReplaceCurrent, kLoadReload), kBeginFetch);
    EXPECT_EQ(fetcher.starts, 0);
}

// The offer is made in cache-only mode from inside begin. If the fetcher serves the page, begin
// answers that the navigation is handled; if it declines, the caller has to fetch.
TEST_F(LoaderTest, AnotherDocumentIsOfferedToTheShownDocumentsFetcherFirst) {
    show("http://a.example/1");
    TestRecordSet* cached = TestRecordSet::make({widgetPage("http://a.example/2", "Cached")});
    // Delivers the page while begin is still running, so the sink has to cope with being called
    // back from there.
    fetcher.onStart = [&](NavigationParams*, LoaderSink* s) -> int32_t {
        s->table->onRecords(s, cached, &fetcher.fetcher);
        s->table->onComplete(s);
        s->table->onEnd(s);
        return 0;
    };
    events.clear();
    EXPECT_EQ(begin("http://a.example/2"), kBeginHandled);
    // Counts 1 because the first page had no shown document before it, and so no fetcher to ask.
    EXPECT_EQ(fetcher.starts, 1);
    EXPECT_EQ(fetcher.lastLoadMode, kLoadCacheOnly);
    pump();
    EXPECT_EQ(current()->records, cached);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].title, "Cached");

    // Not served: the navigation goes on to fetch.
    fetcher.onStart = nullptr;
    EXPECT_EQ(begin("http://a.example/3"), kBeginFetch);
    // The fetcher was asked again, as it also came with the cached page's records, but this time
    // it did not serve.
    EXPECT_EQ(fetcher.starts, 2);
    cached->Release();
}

// Going back in the history passes an existing key and asks for no new entry. The two shown pages
// made entries 0 and 1; loading the first again under key 0 leaves the count at 2 and moves to the
// saved position 7,90.
TEST_F(LoaderTest, ARestoredHistoryEntryIsUpdatedAndScrolledTo) {
    show("http://a.example/1");
    show("http://a.example/2");
    NavigationParams params;
    params.scrollX = 7;
    params.scrollY = 90;
    ASSERT_EQ(begin("http://a.example/1", kPlaceReplaceStack, kLoadNormal, 0, 0, &params), kBeginFetch);
    TestRecordSet* set = TestRecordSet::make({widgetPage("http://a.example/1", "Again")});
    deliver(set);
    EXPECT_EQ(current()->historyKey, 0);
    EXPECT_THAT(scrolls, ElementsAre(std::make_pair(7, 90)));
    int32_t count = 0, position = 0;
    ASSERT_EQ(HistoryStatus(historyId, &count, &position), kHistoryOk);
    EXPECT_EQ(count, 2);  // no new entry
    set->Release();
}

// The caller may free its form records as soon as begin has returned, so the loader needs a copy
// of its own.
TEST_F(LoaderTest, SavedFormRecordsAreCopiedAtTheBeginAndGivenToTheDocument) {
    Bytes form = {18, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 7};
    uint8_t* callers = static_cast<uint8_t*>(memAlloc(form.size()));
    std::memcpy(callers, form.data(), form.size());
    NavigationParams params;
    params.savedFormRecords = callers;
    ASSERT_EQ(begin("http://a.example/f", kPlaceReplaceStack, kLoadNormal, 1, -1, &params), kBeginFetch);
    // Overwritten before it is freed, so a loader that kept the pointer would show 0xEE bytes in
    // the comparison below.
    std::memset(callers, 0xEE, form.size());
    memFree(callers);
    TestRecordSet* set = TestRecordSet::make({widgetPage("http://a.example/f")});
    deliver(set);
    ASSERT_NE(current()->savedFormRecords, nullptr);
    EXPECT_EQ(Bytes(current()->savedFormRecords, current()->savedFormRecords + form.size()), form);
    set->Release();
}

// A reply can come in segments, with onRecords and onComplete called again for the same set. The
// second completion finds its document already shown and asks for a repaint, so the stack stays at
// 1.
TEST_F(LoaderTest, MoreRecordsForTheShownDocumentOnlyRepaintIt) {
    ASSERT_EQ(begin("http://a.example/1"), kBeginFetch);
    TestRecordSet* set = TestRecordSet::make({widgetPage("http://a.example/1")});
    // The false leaves the navigation open, so that a second delivery can follow; the test ends it
    // itself further down.
    deliver(set, nullptr, false);
    // The reply's next segment arrives into the same set.
    set->records.push_back(widgetPage("http://a.example/1/sub"));
    deliver(set, nullptr, false);
    EXPECT_EQ(stackSize(), 1);
    EXPECT_EQ(codes(), (std::vector<uint16_t>{kLoaderShow, kLoaderRepaint}));
    sink()->table->onEnd(sink());
    // However many segments arrive, the host hears of the document once, at the end.
    EXPECT_EQ(eventCodes(), std::vector<int32_t>{kEventDocumentShown});
    set->Release();
}

// Replies that cannot become a document must leave the shown page as it is, without any message to
// the window.
TEST_F(LoaderTest, RepliesThatMakeNoDocumentLeaveTheStackAlone) {
    show("http://a.example/1");
    messages.clear();
    events.clear();
    struct Case {
        const char* what;
        std::vector<Bytes> records;
        int32_t placement;
    };
    const Case cases[] = {
        {"no records", {}, kPlaceReplaceStack},
        {"placement 0", {widgetPage("http://a.example/x")}, 0},
        {"placement 5", {widgetPage("http://a.example/x")}, 5},
        {"no handler for kind 6", {replyRecord(6, "http://a.example/x")}, kPlaceReplaceStack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A placement out of range is not refused at the beginning; it has its effect when the
        // reply completes.
        ASSERT_EQ(begin("http://a.example/x", c.placement), kBeginFetch);
        TestRecordSet* set = TestRecordSet::make(c.records);
        deliver(set, nullptr, false);
        EXPECT_EQ(stackSize(), 1);
        EXPECT_TRUE(messages.empty());
        // Ends the navigation that deliver left open before the next case begins.
        sink()->table->onEnd(sink());
        set->Release();
    }
    // OnComplete before any records does nothing either.
    ASSERT_EQ(begin("http://a.example/y"), kBeginFetch);
    sink()->table->onComplete(sink());
    pump();
    EXPECT_TRUE(messages.empty());
    EXPECT_STREQ(current()->records->GetRecord(0) ? DocumentUrl(current()) : "", "http://a.example/1");
}

// An error is raised to the host right away, on the thread that reports it, so the events are
// complete after the join and no pump is needed.
TEST_F(LoaderTest, AnErrorRaisesEventElevenThenEndsTheNavigation) {
    show("http://a.example/1", kPlaceReplaceStack, "Shown");
    events.clear();
    ASSERT_EQ(begin("http://a.example/2"), kBeginFetch);
    // The event carries these addresses unchanged, which is why the checks compare pointers and
    // not texts.
    static const char16_t title[] = u"Transport";
    static const char16_t text[] = u"Connection timed out";
    std::thread worker(
        [&] { sink()->table->onError(sink(), reinterpret_cast<uintptr_t>(title), reinterpret_cast<uintptr_t>(text)); });
    worker.join();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, kEventError);
    EXPECT_EQ(events[0].words[1], reinterpret_cast<uintptr_t>(title));
    EXPECT_EQ(events[0].words[2], reinterpret_cast<uintptr_t>(text));
    // The page still shown is announced again; nothing enters the history.
    EXPECT_EQ(events[1].event, kEventDocumentShown);
    EXPECT_EQ(events[1].url, "http://a.example/1");
    int32_t count = 0, position = 0;
    HistoryStatus(historyId, &count, &position);
    // The failed page made no entry; the 1 belongs to the page shown before.
    EXPECT_EQ(count, 1);

    // A cancel with nothing shown announces no document.
    WidgetInstanceDestroy(instance);
    // A new instance starts with an empty stack, which the cancel below needs.
    instance = WidgetInstanceCreate(window, nullptr, nullptr, &services);
    WidgetSetEventProc(instance, eventProc, nullptr);
    events.clear();
    ASSERT_EQ(begin("http://a.example/3"), kBeginFetch);
    sink()->table->cancel(sink(), 0);
    // Just the event for the cancel itself, with no title word: there is no shown page to announce
    // again.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].words[1], 0u);
}

// A reply of a kind that is not a page is passed to a content stream made by a service. From then
// on the sink's calls go to that stream, and neither the stack nor the host is touched.
TEST_F(LoaderTest, ANonPageReplyGoesToTheContentStream) {
    TestStream stream;
    // The service is a plain function pointer, so its lambda cannot capture; it reaches the test's
    // stream through these statics.
    static TestStream* created;
    static uint32_t askedKind;
    created = &stream;
    // Statics keep their value when the test is repeated in one process, so they are set again
    // here.
    askedKind = 0;
    instance->services.createContentStream = [](uint32_t kind, ContentStream** out) -> int32_t {
        askedKind = kind;
        *out = &created->stream;
        return 0;
    };
    ASSERT_EQ(begin("http://a.example/offline"), kBeginFetch);
    TestRecordSet* set = TestRecordSet::make({replyRecord(5, "http://a.example/offline")});
    deliver(set, nullptr, false);
    EXPECT_EQ(askedKind, 5u);
    EXPECT_EQ(stream.started, set);
    sink()->table->onComplete(sink());
    sink()->table->cancel(sink(), 0);
    sink()->table->onError(sink(), 3, 4);
    sink()->table->onEnd(sink());
    EXPECT_EQ(stream.calls, (std::vector<std::string>{"start", "notify", "notify", "notify", "error", "end"}));
    // The two words given to onError reach the stream as they were.
    EXPECT_EQ(stream.errorCode, 3u);
    EXPECT_EQ(stream.errorDetail, 4u);
    EXPECT_EQ(stackSize(), 0);
    EXPECT_TRUE(events.empty());  // the stream's business, not the host's

    // The next navigation releases the stream.
    ASSERT_EQ(begin("http://a.example/next"), kBeginFetch);
    EXPECT_EQ(stream.calls.back(), "release");
    // The end did not release the stream; it took the next begin to drop the loader's last
    // reference.
    EXPECT_EQ(stream.references, 0);
    set->Release();
}

// Fails allocation at three points: the beginning of a navigation, the making of a document, and
// the creation of an instance. In the first two, the page already shown must survive and the host
// must get an error event.
TEST_F(LoaderTest, WithoutMemoryANavigationIsRefusedAndTheStackKept) {
    show("http://a.example/1");
    events.clear();
    messages.clear();
    NavigationParams params;
    // Parsed before the hook is set, so that the failure hits the loader and not the making of the
    // request.
    ASSERT_EQ(UrlRecord::parse("http://a.example/2", kSchemeHttp, &params.request), 0);
    setAllocationFailureHook([](size_t) { return true; });
    EXPECT_EQ(sink()->table->beginNavigation(sink(), &params), kBeginRefused);
    setAllocationFailureHook({});
    // The caller still owns its reference to the request after a refusal.
    params.request->table->release(params.request);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, kEventError);
    // Both text words are 0: this error comes without a title or a message.
    EXPECT_EQ(events[0].words[1], 0u);
    EXPECT_EQ(events[0].words[2], 0u);

    // The page completes but its document cannot be made.
    events.clear();
    ASSERT_EQ(begin("http://a.example/3"), kBeginFetch);
    TestRecordSet* set = TestRecordSet::make({widgetPage("http://a.example/3")});
    sink()->table->onRecords(sink(), set, &fetcher.fetcher);
    // Set after the records were accepted, so it is the completion that runs out of memory.
    setAllocationFailureHook([](size_t) { return true; });
    EXPECT_EQ(sink()->table->onComplete(sink()), 1);
    setAllocationFailureHook({});
    pump();
    EXPECT_EQ(stackSize(), 1);
    EXPECT_TRUE(messages.empty());
    // The error takes the place of event 5; the page is not announced as shown.
    EXPECT_EQ(eventCodes(), std::vector<int32_t>{kEventError});
    EXPECT_STREQ(DocumentUrl(current()), "http://a.example/1");
    set->Release();

    setAllocationFailureHook([](size_t) { return true; });
    EXPECT_EQ(WidgetInstanceCreate(window, nullptr, nullptr, nullptr), nullptr);
    setAllocationFailureHook({});
}

TEST_F(LoaderTest, TheReadingSlotsAnswerForTheCurrentDocument) {
    // The invalid start values here and below prove that the slots write null themselves and do
    // not just leave the variable alone.
    RecordSet* records = reinterpret_cast<RecordSet*>(1);
    // Without a document this slot fails with -1, whereas getPageValue succeeds and gives a null
    // title.
    EXPECT_EQ(sink()->table->getCurrentRecordSet(sink(), &records), -1);
    EXPECT_EQ(records, nullptr);
    const char* title = "x";
    EXPECT_EQ(sink()->table->getPageValue(sink(), &title), 0);
    EXPECT_EQ(title, nullptr);

    TestRecordSet* set = show("http://a.example/1", kPlaceReplaceStack, "Hello");
    EXPECT_EQ(sink()->table->getCurrentRecordSet(sink(), &records), 0);
    EXPECT_EQ(records, set);
    EXPECT_EQ(sink()->table->getPageValue(sink(), &title), 0);
    EXPECT_STREQ(title, "Hello");

    uint8_t* form = reinterpret_cast<uint8_t*>(1);
    uint32_t length = 9;
    // A document without form state is no failure: the result is 0 with a null record and length
    // 0.
    EXPECT_EQ(sink()->table->getCurrentRecords(sink(), &form, &length), 0);
    EXPECT_EQ(form, nullptr);  // no form state
    EXPECT_EQ(length, 0u);

    static int freedStates;
    // Static, so it outlives the instance; the replaced free function counts its calls and frees
    // nothing.
    static DocumentFormState formState;
    freedStates = 0;
    instance->services.buildFormRecords = [](DocumentFormState*, uint8_t** record, uint32_t* size) -> int32_t {
        *record = static_cast<uint8_t*>(memAlloc(12));
        *size = 12;
        return 0;
    };
    instance->services.freeFormState = [](DocumentFormState*) { ++freedStates; };
    current()->formState = &formState;
    EXPECT_EQ(sink()->table->getCurrentRecords(sink(), &form, &length), 0);
    EXPECT_EQ(length, 12u);
    // As with a real form, the record passes to the caller, who frees it.
    memFree(form);

    EXPECT_EQ(sink()->table->addRef(sink()), 1);
    // A release that answers 0 does not destroy the widget; that takes the explicit call below.
    EXPECT_EQ(sink()->table->release(sink()), 0);

    // Destroying the widget frees its documents at once, form state included.
    WidgetInstanceDestroy(instance);
    instance = nullptr;
    EXPECT_EQ(freedStates, 1);
    // Checked before the pump, which shows that the documents were freed directly and not through
    // a message.
    EXPECT_EQ(TestRecordSet::alive.load(), 0);
    pump();
}

// Runs a loading worker against a reading window. It works because the stack is locked while it is
// read or changed, and because documents are freed by this thread's pump and not by the worker.
TEST_F(LoaderTest, TheWindowReadsTheStackWhileTheWorkerGrowsIt) {
    constexpr int kPages = 12;
    std::vector<TestRecordSet*> sets;
    for (int i = 0; i < kPages; ++i) {
        sets.push_back(TestRecordSet::make({widgetPage("http://a.example/" + std::to_string(i))}));
    }
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < kPages; ++i) {
            NavigationParams params;
            UrlRecord::parse(("http://a.example/" + std::to_string(i)).c_str(), kSchemeHttp, &params.request);
            // Pages 3, 7 and 11 replace the current document and the other nine go on top.
            params.placement = i % 4 == 3 ? kPlaceReplaceCurrent : kPlaceOver;
            params.newHistory = 0;
            if (sink()->table->beginNavigation(sink(), &params) == kBeginFetch) {
                sink()->table->onRecords(sink(), sets[i], &fetcher.fetcher);
                sink()->table->onComplete(sink());
                sink()->table->onEnd(sink());
            }
            // The worker gives back its own reference whether or not the navigation began.
            params.request->table->release(params.request);
        }
        done = true;
    });
    // The widget thread paints meanwhile: it reads the current document and
    // frees the documents that come back to it.
    while (!done) {
        RecordSet* records = nullptr;
        if (sink()->table->getCurrentRecordSet(sink(), &records) == 0) {
            // The set cannot vanish between the call and this line: its document is freed by the
            // pump below at the earliest.
            EXPECT_GE(records->GetCount(), 1);
        }
        pump();
    }
    worker.join();
    pump();
    // 12 - 12 / 4 = 9, one document for each page that did not replace another.
    EXPECT_EQ(stackSize(), kPages - kPages / 4);
    for (TestRecordSet* set : sets) {
        set->Release();
    }
}

// Without a window there is no one to post a release to, so a replaced document is freed on the
// spot and no message is recorded.
TEST_F(LoaderTest, AWidgetWithoutWindowFreesReplacedDocumentsAtOnce) {
    show("http://a.example/1");
    WidgetDetachWindow(instance);
    messages.clear();
    ASSERT_EQ(begin("http://a.example/2"), kBeginFetch);
    TestRecordSet* set = TestRecordSet::make({widgetPage("http://a.example/2")});
    deliver(set);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(stackSize(), 1);
    // The first page's set died with its document, although no release message was handled.
    EXPECT_EQ(TestRecordSet::alive.load(), 1);  // only the new page's set
    set->Release();
}

}  // namespace
}  // namespace qvr::test
