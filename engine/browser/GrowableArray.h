#pragma once
// The growable array that every list of the engine uses: a header describing
// a block of fixed-size elements that grows by a step.
//
// Growth: when the free capacity is less than needed, the array grows by
// max(growth step, shortfall); when that allocation fails it retries with a
// smaller increase, increase - (increase - shortfall) / 2 - 1 each time, as
// long as that still covers the shortfall. A resize zero-fills the new part;
// the first allocation of the data is not zeroed.

#include <cstddef>
#include <cstdint>

namespace qvr {

struct GrowableArray {
    int32_t elementSize = 0;
    int32_t lastIndex = -1;  // -1 when empty
    int32_t capacity = 0;    // in elements
    int32_t growthStep = 0;  // in elements
    uint8_t* nextFree = nullptr;
    uint8_t* data = nullptr;

    int32_t count() const { return lastIndex + 1; }
    void* at(int32_t index) const { return data + static_cast<size_t>(index) * elementSize; }
};

// Compares a key with an element: <0, 0, >0.
using ArrayCompare = int (*)(const void* key, const void* element);

// Sets up a header (allocating one when `header` is nullptr). With an initial
// capacity above 0 the data is reserved at once; when that fails, an allocated
// header is freed and nullptr is returned.
GrowableArray* arrayInit(GrowableArray* header, int32_t elementSize, int32_t initialCapacity, int32_t growthStep);
// Frees the data and empties the array; frees the header too when asked.
void arrayFree(GrowableArray* header, bool freeHeader);
// Empties the array, keeping its data; returns the capacity.
int32_t arrayClear(GrowableArray* header);
// Appends `count` elements (copied from `elements`, or only space when it is
// nullptr). Returns the index of the first new element, -1 when it cannot grow.
int32_t arrayAppend(GrowableArray* header, const void* elements, int32_t count);
// Inserts after `index` (at the end when `index` is the last index or beyond;
// at the front for -1). Returns the index of the first inserted element, -1
// when it cannot grow.
int32_t arrayInsertAfter(GrowableArray* header, const void* elements, int32_t count, int32_t index);
// Inserts one element at the place a binary search finds; returns its index.
int32_t arrayInsertSorted(GrowableArray* header, const void* element, ArrayCompare compare);
// Removes `count` elements from `index` (cut to the end); returns the remaining count.
int32_t arrayRemove(GrowableArray* header, int32_t index, int32_t count);
// Binary search of a sorted array: an index whose element compares equal, or -1.
int32_t arrayFindSorted(const GrowableArray* header, const void* key, ArrayCompare compare);
// The first index whose element compares equal, or -1.
int32_t arrayFind(const GrowableArray* header, const void* key, ArrayCompare compare);

}  // namespace qvr
