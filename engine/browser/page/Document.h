#pragma once
// One shown or stacked page of a widget: the reply's records (record 0 is the
// page), the request for its final URL, the fetcher that delivered it, its
// history entry and the form values to restore. It holds one reference on its
// record set, request and fetcher.
//
// Documents are made on the thread that completes a page and freed only on the
// widget's own thread (or at once when the widget has no window any more).

#include <cstdint>

#include "engine/browser/page/RecordSet.h"
#include "engine/browser/requests/Fetcher.h"
#include "engine/browser/requests/NavRequest.h"
#include "engine/support/CountedReference.h"

namespace qvr {

struct EngineServices;

// The state a document's forms keep (their values and live controls). The
// form module makes it, works on it and frees it through the services; the
// page layer only holds it.
struct DocumentFormState {};

struct Document {
    DocumentFormState* formState = nullptr;  // the form controls' state, or none
    CountedReference<RecordSet> records;
    CountedReference<NavRequest> request;  // set when the navigation ends
    CountedReference<Fetcher> fetcher;
    int32_t historyKey = -1;              // below 0: none
    uint8_t* savedFormRecords = nullptr;  // a form-state record (memAlloc) to restore, or none
};

// A new document holding a reference on `records` and `fetcher` (either may
// be none) and taking over `savedFormRecords`. nullptr without memory (the
// form records are then still the caller's).
Document* DocumentCreate(RecordSet* records, Fetcher* fetcher, int32_t historyKey, uint8_t* savedFormRecords);
// Releases everything the document holds (its form state through the
// services) and frees it. Nothing for nullptr.
void DocumentFree(Document* document, const EngineServices* services);

// Record 0 of the document: its page (or the non-page reply); nullptr when
// there is none.
uint8_t* DocumentPage(const Document* document);
// The page's URL text and title text (first kind-128 child), or nullptr.
const char* DocumentUrl(const Document* document);
const char* DocumentTitle(const Document* document);

// Makes `request` (one more reference) the document's request, dropping an
// earlier one.
void DocumentSetRequest(Document* document, NavRequest* request);

}  // namespace qvr
