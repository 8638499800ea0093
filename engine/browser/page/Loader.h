#pragma once
// The widget's loader: the LoaderSink that every fetcher feeds the records of
// a navigation to. It keeps the widget's document stack (the last element is
// the current document), turns a completed page into a document and tells the
// widget window with WM_WIDGET_LOADER messages, hands a reply that is no page
// to a content stream, and ends navigations (final URL, history, event 5,
// scrolling).
//
// The loader lock guards the stack, the hit path, the pending navigation and
// the stream. Slots 2-7 take it for their work, except while a begin offers a
// request to the current document's fetcher; slots 8-10 take it only to read
// the stack. The lock is recursive so that a content stream or event proc
// called from a loader operation may read the current document. Events,
// scrolling and the "show" message happen after the lock is released.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/browser/LocalAllocator.h"
#include "engine/browser/page/Document.h"
#include "engine/browser/page/LoaderHost.h"
#include "engine/browser/page/RecordSet.h"
#include "engine/browser/requests/ContentStream.h"
#include "engine/browser/requests/Fetcher.h"
#include "engine/browser/requests/NavigationParams.h"
#include "platform/ui/WindowMessages.h"

namespace qvr {

struct Loader;
struct LoaderSink;

// Posted to the widget window: wParam low word the code, high word the
// option; lParam a Document*.
inline constexpr UINT WM_WIDGET_LOADER = WM_USER;
enum LoaderMessageCode : uint16_t {
    kLoaderShow = 1,     // a new document is on top of the stack
    kLoaderRepaint = 2,  // more records for the shown document
    kLoaderRelease = 3,  // the document leaves the screen; option 1: free it afterwards
    kLoaderCovered = 4,  // the document is being covered: keep its form values
};
inline constexpr uint16_t kLoaderOptionFree = 1;

// Results of BeginNavigation.
enum BeginResult : int32_t {
    kBeginFetch = 0,    // go on and fetch
    kBeginHandled = 1,  // a jump to an anchor, or served by the current document's fetcher
    kBeginNothing = 2,  // the request names the current document and has no fragment
    kBeginRefused = 3,  // no memory
};

struct LoaderSinkTable {
    int32_t (*addRef)(LoaderSink* sink);                                           // 0
    int32_t (*release)(LoaderSink* sink);                                          // 1
    int32_t (*beginNavigation)(LoaderSink* sink, NavigationParams* params);        // 2
    int32_t (*onRecords)(LoaderSink* sink, RecordSet* records, Fetcher* fetcher);  // 3
    int32_t (*onComplete)(LoaderSink* sink);                                       // 4
    int32_t (*cancel)(LoaderSink* sink, int32_t flag);                             // 5
    int32_t (*onError)(LoaderSink* sink, uintptr_t first, uintptr_t second);       // 6
    int32_t (*onEnd)(LoaderSink* sink);                                            // 7
    // 8: a fresh form-state record of the current document's controls (the
    // caller frees it with memFree), or none and 0.
    int32_t (*getCurrentRecords)(LoaderSink* sink, uint8_t** record, uint32_t* length);
    // 9: the current document's record set (no reference added); -1 and none
    // without a document.
    int32_t (*getCurrentRecordSet)(LoaderSink* sink, RecordSet** records);
    // 10: the current page's title text, or none.
    int32_t (*getPageValue)(LoaderSink* sink, const char** text);
};

struct LoaderSink {
    const LoaderSinkTable* table;
    Loader* loader;
};

struct PendingNavigation;
// Frees a pending navigation and what it holds.
struct PendingNavigationFree {
    void operator()(PendingNavigation* pending) const;
};

struct Loader {
    LoaderSink sink{nullptr, nullptr};
    // The document stack, the current document last. The loader owns the
    // documents: one leaves the stack to be freed (DocumentFree) by whoever
    // takes it off.
    LocalVector<Document*> documents;
    LocalVector<uint8_t*> hitPath;  // records of the current page, from the page down
    std::unique_ptr<PendingNavigation, PendingNavigationFree> pending;  // the navigation under way, or none
    ContentStream* stream = nullptr;
    LoaderHost* host = nullptr;
    std::atomic<int32_t> references{0};  // counted only; the loader goes with the instance
    std::recursive_mutex lock;
};

// Sets up the lists, the table and the host (nullptr: none). false without
// memory (nothing left allocated).
bool LoaderInit(Loader* loader, LoaderHost* host);
// Ends the loader: releases the stream, frees the pending navigation, drops
// every document (posted with code 3 and option 1, or freed at once without a
// window) and frees the lists.
void LoaderTeardown(Loader* loader);

// The small operations of the other engine modules; the caller holds the lock.
Document* LoaderCurrentDocument(Loader* loader);
const char* LoaderCurrentPageUrl(Loader* loader);
bool LoaderHasCoveredDocument(Loader* loader);
int32_t LoaderDocumentCount(Loader* loader);
// Whether the document is on the stack.
bool LoaderHoldsDocument(Loader* loader, const Document* document);
// Pushes a document on the stack; false without memory.
bool LoaderPushDocument(Loader* loader, Document* document);
// Takes the current document off the stack (the caller frees it); nullptr when empty.
Document* LoaderPopDocument(Loader* loader);
bool LoaderHitPathPush(Loader* loader, uint8_t* record);
uint8_t* LoaderHitPathPop(Loader* loader);
void LoaderHitPathClear(Loader* loader);

// Finds the anchor of a name among the kind-9 children of a page; the last of
// several of one name wins. false when there is none.
bool FindPageAnchor(const uint8_t* page, const char* name, int32_t length, int32_t* x, int32_t* y);

}  // namespace qvr
