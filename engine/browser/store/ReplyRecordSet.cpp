#include "engine/browser/store/ReplyRecordSet.h"

#include <cstring>
#include <new>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/PageRecord.h"

namespace qvr {

namespace {
constexpr int32_t kRecordsGrowth = 4;
constexpr int kNoMemory = 1;

ce_handle* handleAt(const GrowableArray& array, int32_t index) {
    return *static_cast<ce_handle**>(array.at(index));
}

// Whether the buffer's first record header fits and claims the whole buffer.
bool isOneRecord(const ce_handle* record) {
    if (!record->data || record->length < 4) {
        return false;
    }
    if (RecordIsLongForm(record->data) && record->length < 8) {
        return false;
    }
    return RecordLength(record->data) == record->length;
}
}  // namespace

ReplyRecordSet* ReplyRecordSet::Create() {
    void* place = memAlloc(sizeof(ReplyRecordSet));
    if (!place) {
        return nullptr;
    }
    auto* set = new (place) ReplyRecordSet();
    arrayInit(&set->records_, sizeof(ce_handle*), 0, kRecordsGrowth);
    return set;
}

ReplyRecordSet::~ReplyRecordSet() {
    for (int32_t i = 0; i < records_.count(); ++i) {
        ce_handle* record = handleAt(records_, i);
        ce_handle_free(&record);
    }
    arrayFree(&records_, false);
}

uint32_t ReplyRecordSet::AddRef() { return ++references_; }

uint32_t ReplyRecordSet::Release() {
    const uint32_t left = --references_;
    if (left == 0) {
        this->~ReplyRecordSet();
        memFree(this);
    }
    return left;
}

int32_t ReplyRecordSet::GetCount() {
    std::lock_guard guard(lock_);
    return records_.count();
}

uint8_t* ReplyRecordSet::GetRecord(int32_t index) {
    std::lock_guard guard(lock_);
    if (index < 0 || index >= records_.count()) {
        return nullptr;
    }
    return handleAt(records_, index)->data;
}

int ReplyRecordSet::checkWith(const ce_handle* record) const {
    const int32_t count = records_.count();
    if (count == 0) {
        return CheckRecordSet(record->data, record->length);
    }
    size_t total = record->length;
    for (int32_t i = 0; i < count; ++i) {
        total += handleAt(records_, i)->length;
    }
    auto* joined = static_cast<uint8_t*>(memAlloc(total));
    if (!joined) {
        return -1;
    }
    uint8_t* p = joined;
    for (int32_t i = 0; i < count; ++i) {
        const ce_handle* earlier = handleAt(records_, i);
        std::memcpy(p, earlier->data, earlier->length);
        p += earlier->length;
    }
    std::memcpy(p, record->data, record->length);
    const int checked = CheckRecordSet(joined, total);
    memFree(joined);
    return checked;
}

int ReplyRecordSet::Append(ce_handle** record) {
    if (!record || !*record) {
        return kRecordMalformed;
    }
    ce_handle* taken = *record;
    *record = nullptr;
    if (!isOneRecord(taken)) {
        ce_handle_free(&taken);
        return kRecordMalformed;
    }
    std::lock_guard guard(lock_);
    const int checked = checkWith(taken);
    int result = checked < 0 ? kNoMemory : (checked == kRecordOk ? kRecordOk : kRecordMalformed);
    if (result == kRecordOk && arrayAppend(&records_, &taken, 1) < 0) {
        result = kNoMemory;
    }
    if (result != kRecordOk) {
        ce_handle_free(&taken);
    }
    return result;
}

}  // namespace qvr
