/*
 * Implements a growable array of fixed-size elements in one contiguous block, described by a
 * GrowableArray header. Insertions all end in arrayInsertAfter, which obtains space through
 * makeRoom and reserve; sorted insertion and sorted lookup share lowerBound. Each change of data
 * or lastIndex has to be matched in nextFree, which points just past the last element, or is null
 * without a block. Elements are moved as raw bytes, so their type must allow that.
 */
#include "engine/browser/GrowableArray.h"

#include <algorithm>
#include <cstring>

#include "engine/browser/LocalMemory.h"

namespace qvr {

namespace {

size_t bytesFor(const GrowableArray* a, int64_t elements) { return static_cast<size_t>(elements) * a->elementSize; }

void updateNextFree(GrowableArray* a) { a->nextFree = a->data ? a->data + bytesFor(a, a->count()) : nullptr; }

bool reserve(GrowableArray* a, int64_t capacity) {
    // The capacity has to fit its 32-bit field, and both limits are checked before the header or
    // block is touched.
    if (capacity > INT32_MAX || static_cast<uint64_t>(capacity) * a->elementSize > SIZE_MAX / 2)
        return false;
    uint8_t* data = a->data ? static_cast<uint8_t*>(memResize(a->data, bytesFor(a, capacity)))
                            : static_cast<uint8_t*>(memAlloc(bytesFor(a, capacity)));
    if (!data)
        return false;
    a->data = data;
    a->capacity = static_cast<int32_t>(capacity);
    updateNextFree(a);
    return true;
}

// Makes room for `needed` more elements.
bool makeRoom(GrowableArray* a, int32_t needed) {
    const int64_t free = static_cast<int64_t>(a->capacity) - a->count();
    if (free >= needed)
        return true;
    const int64_t shortfall = needed - free;
    int64_t increase = std::max<int64_t>(a->growthStep, shortfall);
    // If the full step cannot be had, smaller ones are tried, halving the surplus. With a step of
    // 100 and a shortfall of 10 the tries are 100, 54, 31, 20, 14, 11 and 10; the extra -1 ends
    // the loop after the bare shortfall.
    while (increase >= shortfall) {
        if (reserve(a, a->capacity + increase))
            return true;
        increase = increase - (increase - shortfall) / 2 - 1;
    }
    return false;
}

bool usable(const GrowableArray* a) { return a && a->elementSize > 0; }

// The first index whose element is not less than the key.
int32_t lowerBound(const GrowableArray* a, const void* key, ArrayCompare compare, bool* found) {
    int32_t low = 0, high = a->count();
    *found = false;
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        const int c = compare(key, a->at(mid));
        if (c > 0) {
            low = mid + 1;
        } else {
            // The search goes on to the left after a match, so among duplicates the first index is
            // returned: key 3 in 1, 3, 3, 5 gives 1.
            if (c == 0)
                *found = true;
            high = mid;
        }
    }
    return low;
}

}  // namespace

GrowableArray* arrayInit(GrowableArray* header, int32_t elementSize, int32_t initialCapacity, int32_t growthStep) {
    if (elementSize <= 0 || initialCapacity < 0 || growthStep < 0)
        return nullptr;
    const bool allocated = header == nullptr;
    if (allocated) {
        header = static_cast<GrowableArray*>(memAlloc(sizeof(GrowableArray)));
        if (!header)
            return nullptr;
    }
    *header = GrowableArray{};
    header->elementSize = elementSize;
    header->growthStep = growthStep;
    // With a capacity of 0, data stays null until the first insertion. On failure only a header
    // allocated here is freed; the caller's own stays with the caller.
    if (initialCapacity > 0 && !reserve(header, initialCapacity)) {
        if (allocated)
            memFree(header);
        return nullptr;
    }
    return header;
}

void arrayFree(GrowableArray* header, bool freeHeader) {
    if (!header)
        return;
    // elementSize and growthStep survive, so a header that is kept can be filled again.
    memFree(header->data);
    header->data = nullptr;
    header->nextFree = nullptr;
    header->capacity = 0;
    header->lastIndex = -1;
    if (freeHeader)
        memFree(header);
}

int32_t arrayClear(GrowableArray* header) {
    if (!header)
        return 0;
    header->lastIndex = -1;
    updateNextFree(header);
    return header->capacity;
}

int32_t arrayAppend(GrowableArray* header, const void* elements, int32_t count) {
    return usable(header) ? arrayInsertAfter(header, elements, count, header->lastIndex) : -1;
}

int32_t arrayInsertAfter(GrowableArray* header, const void* elements, int32_t count, int32_t index) {
    if (!usable(header) || count < 0 || !makeRoom(header, count))
        return -1;
    // Index -1 inserts at the front and an index past the end appends: with 3 elements, index 9
    // gives clamp(10, 0, 3) = 3.
    const int32_t at = std::clamp(index + 1, 0, header->count());
    const int32_t tail = header->count() - at;
    if (tail > 0)
        std::memmove(header->at(at + count), header->at(at), bytesFor(header, tail));
    // Null elements only open a gap, which the caller fills at the returned index.
    if (elements && count > 0)
        std::memcpy(header->at(at), elements, bytesFor(header, count));
    header->lastIndex += count;
    updateNextFree(header);
    return at;
}

int32_t arrayInsertSorted(GrowableArray* header, const void* element, ArrayCompare compare) {
    if (!usable(header) || !compare)
        return -1;
    bool found;
    const int32_t at = lowerBound(header, element, compare, &found);
    // Passing at - 1 puts the element at the found index, ahead of any equal ones.
    return arrayInsertAfter(header, element, 1, at - 1);
}

int32_t arrayRemove(GrowableArray* header, int32_t index, int32_t count) {
    if (!header)
        return 0;
    if (index < 0 || index >= header->count() || count <= 0)
        return header->count();
    // Cuts the count to what is there: with 5 elements, index 3 and count 10 remove 2.
    count = std::min(count, header->count() - index);
    const int32_t tail = header->count() - index - count;
    if (tail > 0)
        std::memmove(header->at(index), header->at(index + count), bytesFor(header, tail));
    header->lastIndex -= count;
    updateNextFree(header);
    return header->count();
}

int32_t arrayFindSorted(const GrowableArray* header, const void* key, ArrayCompare compare) {
    if (!usable(header) || !compare)
        return -1;
    bool found;
    const int32_t at = lowerBound(header, key, compare, &found);
    return found ? at : -1;
}

int32_t arrayFind(const GrowableArray* header, const void* key, ArrayCompare compare) {
    if (!usable(header) || !compare)
        return -1;
    // Walks from the start, so the array needs no order and the first match wins.
    for (int32_t i = 0; i < header->count(); ++i)
        if (compare(key, header->at(i)) == 0)
            return i;
    return -1;
}

}  // namespace qvr
