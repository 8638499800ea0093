/*
 * Creates a document, attaches its request, reads its page, URL and title, and frees it. The URL
 * and title lookups go through DocumentPage, so a null document or an empty record set gives
 * nullptr there too.
 */
#include "engine/browser/page/Document.h"

#include <new>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/EngineServices.h"
#include "engine/browser/page/PageRecord.h"

namespace qvr {

namespace {
// Record kinds are read in the context of their parent: 128 is the title among a page's children,
// but a text field inside a form.
constexpr uint8_t kKindTitle = 128;
}

Document* DocumentCreate(RecordSet* records, Fetcher* fetcher, int32_t historyKey, uint8_t* savedFormRecords) {
    void* memory = memAllocZeroed(1, sizeof(Document));
    if (!memory) {
        return nullptr;
    }
    // Built in place on memAllocZeroed memory, so DocumentFree has to run the destructor by hand
    // and then call memFree; delete would not match this allocation.
    auto* document = new (memory) Document;
    document->records.reset(records);
    document->fetcher.reset(fetcher);
    document->historyKey = historyKey;
    document->savedFormRecords = savedFormRecords;
    return document;
}

void DocumentFree(Document* document, const EngineServices* services) {
    if (!document) {
        return;
    }
    if (document->formState && services && services->freeFormState) {
        services->freeFormState(document->formState);
    }
    // A raw pointer that the destructor does not release, so it is freed while the document can
    // still be read.
    memFree(document->savedFormRecords);
    document->~Document();  // drops the records, request and fetcher
    memFree(document);
}

uint8_t* DocumentPage(const Document* document) {
    if (!document || !document->records || document->records->GetCount() < 1) {
        return nullptr;
    }
    return document->records->GetRecord(0);
}

const char* DocumentUrl(const Document* document) {
    const uint8_t* page = DocumentPage(document);
    return page ? RecordUrl(page) : nullptr;
}

const char* DocumentTitle(const Document* document) {
    const uint8_t* page = DocumentPage(document);
    if (!page || RecordKind(page) != kKindPage) {
        return nullptr;
    }
    const uint8_t* title = FindChild(page, FixedHeaderSize(page), kKindTitle);
    if (!title || RecordDataLength(title, 4) == 0) {
        return nullptr;
    }
    return reinterpret_cast<const char*>(RecordData(title, 4));
}

void DocumentSetRequest(Document* document, NavRequest* request) { document->request.reset(request); }

}  // namespace qvr
