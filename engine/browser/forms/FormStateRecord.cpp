/*
 * Turns kept form values into one byte record and reads them back. The writer collects its entries
 * in a single byte vector: beginForm opens an entry, addItem fills it and endForm closes it, while
 * addEntry copies a finished one; finish then puts the header in front. On the way back entriesOf
 * checks the header and bounds, FormStateRecordForEachEntry walks the entries, and
 * FormStateRecordReadForm takes the one with the wanted key and matches its offsets to elements of
 * the form. Both directions must agree on the sizes below and on which kinds carry a state byte or
 * a block.
 */
#include "engine/browser/forms/FormStateRecord.h"

#include <cstring>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/forms/FormElement.h"
#include "engine/browser/forms/FormItems.h"
#include "engine/browser/page/PageRecord.h"
#include "platform/bytes/ByteOrder.h"

namespace qvr {

namespace {

constexpr size_t kKeySize = 4;
constexpr size_t kLengthSize = 4;
constexpr size_t kOffsetSize = 2;
constexpr size_t kEntryHeadSize = kKeySize + kLengthSize;
constexpr uint32_t kMaxOffset = 0xFFFF;

bool kindHasBlock(uint8_t kind) { return FormKindHasText(kind) || FormKindHasIndices(kind); }

// Where the entries of a record lie within the bytes at hand.
bool entriesOf(const uint8_t* record, size_t available, const uint8_t** begin, const uint8_t** end) {
    // The size test comes first because reading the kind, and then the length form, needs bytes of
    // the short header to be there.
    if (!record || available < kFormStateHeaderSize || RecordKind(record) != kKindFormState) {
        return false;
    }
    const bool longForm = RecordIsLongForm(record);
    const size_t header = longForm ? kFormStateLongHeaderSize : kFormStateHeaderSize;
    // A long record keeps its 32-bit length at bytes 4 to 7, so the larger header must be at hand
    // before the length is read.
    if (available < header) {
        return false;
    }
    const size_t length = RecordLength(record);
    // A length below the header would put the end before the beginning and make the callers'
    // unsigned differences wrap.
    if (length < header || length > available) {
        return false;
    }
    *begin = record + header;
    *end = record + length;
    return true;
}

struct ResolvedElement {
    uint32_t offset;
    const uint8_t* record;
};

// The elements of a form that can have a value in the record, with their
// offsets from the form.
std::vector<ResolvedElement> valueElements(const uint8_t* form) {
    // Offsets are kept in 32 bits here. An element beyond 65535 gets an entry too, but no 2-byte
    // offset from a record can equal it.
    std::vector<ResolvedElement> out;
    ForEachFormItem(form, [&](const uint8_t*, const uint8_t* item) {
        const uint8_t kind = RecordKind(item);
        if (FormKindHasState(kind) || kindHasBlock(kind)) {
            out.push_back({static_cast<uint32_t>(item - form), item});
        }
    });
    return out;
}

}  // namespace

// Packs the form's position into one number: a form 0x0120 bytes into page 2 gets the key
// 0x00020120. The key holds only as long as the page record keeps the same layout.
bool FormStateKey(const uint8_t* page, const uint8_t* form, int32_t pageIndex, uint32_t* key) {
    if (!page || !form || form < page || pageIndex < 0 || pageIndex > static_cast<int32_t>(kMaxOffset)) {
        return false;
    }
    const auto offset = static_cast<size_t>(form - page);
    if (offset > kMaxOffset) {
        return false;
    }
    *key = static_cast<uint32_t>(offset) | (static_cast<uint32_t>(pageIndex) << 16);
    return true;
}

// Writes the key and a zero as placeholder for the list length, which endForm fills in. The start
// is remembered as an index because the vector may move while it grows. Only one start is held, so
// each form must be closed before the next is begun.
void FormStateRecordWriter::beginForm(uint32_t key) {
    formStart_ = entries_.size();
    inForm_ = true;
    items_ = 0;
    plat::bytes::appendLE32(entries_, key);
    plat::bytes::appendLE32(entries_, 0);
}

bool FormStateRecordWriter::addItem(const uint8_t* form, const FormValue& value) {
    // An element at the form's own address would get offset 0, which ends an item list, so it is
    // refused along with anything before the form.
    if (!inForm_ || !value.element || value.element <= form) {
        return false;
    }
    const auto offset = static_cast<size_t>(value.element - form);
    const uint8_t kind = RecordKind(value.element);
    if (offset > kMaxOffset) {
        return false;
    }
    // Nothing is appended until the value is known to be writable, so a refusal leaves the list
    // intact. A state item takes 3 bytes, a block item 6 plus its length; an empty but present
    // block is written with length 0.
    if (FormKindHasState(kind)) {
        plat::bytes::appendLE16(entries_, static_cast<uint16_t>(offset));
        entries_.push_back(value.state ? 1 : 0);
    } else if (kindHasBlock(kind) && value.block) {
        plat::bytes::appendLE16(entries_, static_cast<uint16_t>(offset));
        plat::bytes::appendLE32(entries_, value.length);
        entries_.insert(entries_.end(), value.block, value.block + value.length);
    } else {
        return false;
    }
    ++items_;
    return true;
}

void FormStateRecordWriter::endForm() {
    if (!inForm_) {
        return;
    }
    inForm_ = false;
    // Cutting back to the start removes the key and the length placeholder as well.
    if (items_ == 0) {
        entries_.resize(formStart_);
        return;
    }
    plat::bytes::appendLE16(entries_, 0);
    // The length leaves out the 8-byte head but counts the terminator: a form with one state item
    // has 3 + 2 = 5 list bytes in a 13-byte entry.
    const size_t listLength = entries_.size() - formStart_ - kEntryHeadSize;
    plat::bytes::storeLE32(entries_.data() + formStart_ + kKeySize, static_cast<uint32_t>(listLength));
}

// The bytes go in unchecked, head included. Call it between forms, as an entry added inside an
// open one would be counted into that form's list.
void FormStateRecordWriter::addEntry(const uint8_t* entry, size_t size) {
    entries_.insert(entries_.end(), entry, entry + size);
}

// Close the last form before calling this, or its length stays 0. The collected entries are not
// changed.
uint8_t* FormStateRecordWriter::finish(uint32_t contentKind, uint32_t* length) const {
    *length = 0;
    if (entries_.empty()) {
        return nullptr;
    }
    // 0xFFFF in the short length field marks the long form, so a short record ends at 65534 bytes.
    // 65522 entry bytes give 65534 and stay short; 65523 would give 65535 and become a long record
    // of 65539.
    const bool longForm = entries_.size() + kFormStateHeaderSize >= 0xFFFF;
    const size_t header = longForm ? kFormStateLongHeaderSize : kFormStateHeaderSize;
    const size_t total = header + entries_.size();
    if (total > 0xFFFFFFFFu) {
        return nullptr;
    }
    // Zeroed memory supplies the flags byte and the four reserved bytes, which are not written
    // below.
    auto* record = static_cast<uint8_t*>(memAllocZeroed(1, total));
    if (!record) {
        return nullptr;
    }
    record[0] = kKindFormState;
    if (longForm) {
        plat::bytes::storeBE16(record + 2, 0xFFFF);
        plat::bytes::storeBE32(record + 4, static_cast<uint32_t>(total));
        plat::bytes::storeBE32(record + 12, contentKind);
    } else {
        plat::bytes::storeBE16(record + 2, static_cast<uint16_t>(total));
        plat::bytes::storeBE32(record + 8, contentKind);
    }
    std::memcpy(record + header, entries_.data(), entries_.size());
    *length = static_cast<uint32_t>(total);
    return record;
}

bool FormStateRecordContentKind(const uint8_t* record, size_t available, uint32_t* contentKind) {
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    // The whole record has to be at hand, not just its header, since a stated length beyond the
    // available bytes fails too.
    if (!entriesOf(record, available, &begin, &end)) {
        return false;
    }
    *contentKind = PageContentKind(record);
    return true;
}

void FormStateRecordForEachEntry(const uint8_t* record, size_t available,
                                 const std::function<void(uint32_t key, const uint8_t* entry, size_t size)>& visit) {
    const uint8_t* at = nullptr;
    const uint8_t* end = nullptr;
    if (!entriesOf(record, available, &at, &end)) {
        return;
    }
    // Having a full head here keeps the subtraction in the length check from wrapping. Fewer than
    // 8 trailing bytes are ignored.
    while (static_cast<size_t>(end - at) >= kEntryHeadSize) {
        const uint32_t key = plat::bytes::readLE32(at);
        const uint32_t listLength = plat::bytes::readLE32(at + kKeySize);
        if (listLength > static_cast<size_t>(end - at) - kEntryHeadSize) {
            return;
        }
        visit(key, at, kEntryHeadSize + listLength);
        at += kEntryHeadSize + listLength;
    }
}

int32_t FormStateRecordReadForm(const uint8_t* record, size_t available, uint32_t key, const uint8_t* form,
                                const std::function<void(const FormStateItem& item)>& visit) {
    const uint8_t* list = nullptr;
    size_t listLength = 0;
    FormStateRecordForEachEntry(record, available, [&](uint32_t entryKey, const uint8_t* entry, size_t size) {
        // The walk cannot be stopped from inside the callback, so the null test is what keeps the
        // first match when a key occurs twice.
        if (!list && entryKey == key) {
            list = entry + kEntryHeadSize;
            listLength = size - kEntryHeadSize;
        }
    });
    if (!list || !form) {
        return 0;
    }
    const std::vector<ResolvedElement> elements = valueElements(form);
    int32_t visited = 0;
    size_t at = 0;
    // Each step checks the remaining bytes before moving on, so the position never passes the list
    // length and the difference cannot wrap.
    while (listLength - at >= kOffsetSize) {
        const uint32_t offset = plat::bytes::readLE16(list + at);
        at += kOffsetSize;
        if (offset == 0) {
            break;
        }
        const ResolvedElement* found = nullptr;
        for (const ResolvedElement& element : elements) {
            if (element.offset == offset) {
                found = &element;
                break;
            }
        }
        // Without the element its kind is unknown, and so is the size of the value that follows;
        // the next item cannot be found. Items already visited stand.
        if (!found) {
            break;
        }
        FormStateItem item;
        item.element = found->record;
        item.kind = RecordKind(found->record);
        if (FormKindHasState(item.kind)) {
            if (listLength - at < 1) {
                break;
            }
            item.state = list[at] ? 1 : 0;
            item.length = 1;
            at += 1;
        } else {
            if (listLength - at < kLengthSize) {
                break;
            }
            const uint32_t length = plat::bytes::readLE32(list + at);
            at += kLengthSize;
            if (length > listLength - at) {
                break;
            }
            // The block points into the record and is not a copy, so the visitor must copy what it
            // wants to keep beyond the record's life.
            item.block = list + at;
            item.length = length;
            at += length;
            // The position is already past the value, so a block that does not fit costs only its
            // own item, which is not counted.
            if (!FormBlockFitsKind(item.kind, item.block, item.length)) {
                continue;
            }
        }
        visit(item);
        ++visited;
    }
    return visited;
}

}  // namespace qvr
