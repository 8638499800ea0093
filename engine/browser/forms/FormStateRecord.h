#pragma once
// The form-state record (kind 18): the values of a document's form controls,
// kept with its history entry and restored when the document is shown again.
//
//   header   kind 18, flags 0, length (FF FF + 32-bit length when the record is
//            65535 bytes or more), 4 zero bytes, 0x0804 the page's content kind
//   entries  one per form with values, numbers little-endian:
//     4  form key: offset of the form from the start of its page record, the
//        page index in the upper 16 bits
//     4  length of the item list in bytes (the terminating 0 counted)
//     n  items: 2 bytes offset of the element from the form; then for kinds
//        128, 130, 136, 137, 139 and 140 a 4-byte value length and the value
//        block, for kinds 132 and 138 one state byte
//     2  0
//
// The record comes back from storage, so reading checks every length against
// the bytes at hand, resolves every element offset to an element of the form
// whose value kind it names, and skips values whose block does not fit the
// kind. Building and reading are pure.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/browser/forms/FormValue.h"

namespace qvr {

inline constexpr size_t kFormStateHeaderSize = 12;
inline constexpr size_t kFormStateLongHeaderSize = 16;

// The key of a form of the page at `pageIndex`; false when the form's offset or
// the page index does not fit in 16 bits (such a form's values are not kept
// in the record).
bool FormStateKey(const uint8_t* page, const uint8_t* form, int32_t pageIndex, uint32_t* key);

class FormStateRecordWriter {
public:
    void beginForm(uint32_t key);
    // Writes an item for a kept value of an element of the current form;
    // false (nothing written) for a value without block where a block is due,
    // or an element further than 65535 bytes from the form.
    bool addItem(const uint8_t* form, const FormValue& value);
    // Closes the current form's entry; an entry without items is dropped.
    void endForm();
    // Appends a whole entry as it was read from an earlier record.
    void addEntry(const uint8_t* entry, size_t size);
    bool empty() const { return entries_.empty(); }
    // The record (memAlloc) with the page's content kind; nullptr when no
    // entry was written or without memory.
    uint8_t* finish(uint32_t contentKind, uint32_t* length) const;

private:
    std::vector<uint8_t> entries_;
    size_t formStart_ = 0;
    bool inForm_ = false;
    size_t items_ = 0;
};

struct FormStateItem {
    const uint8_t* element = nullptr;  // the element (or radio) record in the form
    uint8_t kind = 0;
    const uint8_t* block = nullptr;  // kinds with a block
    uint32_t length = 0;
    uint8_t state = 0;  // kinds 132, 138
};

// The content kind (field 0x0804) of a record of which `available` bytes are
// at hand; false when the bytes do not hold its header.
bool FormStateRecordContentKind(const uint8_t* record, size_t available, uint32_t* contentKind);

// Calls `visit` with the key, start and size of every well-formed entry of a
// record of which `available` bytes are at hand, in order; stops at the first
// entry that does not fit.
void FormStateRecordForEachEntry(const uint8_t* record, size_t available,
                                 const std::function<void(uint32_t key, const uint8_t* entry, size_t size)>& visit);

// Calls `visit` for every item of the first entry with `key` that resolves to
// an element of `form` and whose value fits the element's kind. Reading stops
// at an item that names no such element. Returns the number of items visited.
int32_t FormStateRecordReadForm(const uint8_t* record, size_t available, uint32_t key, const uint8_t* form,
                                const std::function<void(const FormStateItem& item)>& visit);

}  // namespace qvr
