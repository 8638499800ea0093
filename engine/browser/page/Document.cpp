#include "engine/browser/page/Document.h"

#include <new>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/widget/WidgetServices.h"

namespace qvr {

namespace {
constexpr uint8_t kKindTitle = 128;
}

Document* DocumentCreate(RecordSet* records, Fetcher* fetcher, int32_t historyKey, uint8_t* savedFormRecords) {
    void* memory = memAllocZeroed(1, sizeof(Document));
    if (!memory) {
        return nullptr;
    }
    auto* document = new (memory) Document;
    document->records = records;
    if (records) {
        records->AddRef();
    }
    document->fetcher = fetcher;
    if (fetcher) {
        fetcher->table->addRef(fetcher);
    }
    document->historyKey = historyKey;
    document->savedFormRecords = savedFormRecords;
    return document;
}

void DocumentFree(Document* document, const WidgetServices* services) {
    if (!document) {
        return;
    }
    if (document->formState && services && services->freeFormState) {
        services->freeFormState(document->formState);
    }
    if (document->records) {
        document->records->Release();
    }
    if (document->request) {
        document->request->table->release(document->request);
    }
    if (document->fetcher) {
        document->fetcher->table->release(document->fetcher);
    }
    memFree(document->savedFormRecords);
    document->~Document();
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

void DocumentSetRequest(Document* document, NavRequest* request) {
    if (request) {
        request->table->addRef(request);
    }
    if (document->request) {
        document->request->table->release(document->request);
    }
    document->request = request;
}

}  // namespace qvr
