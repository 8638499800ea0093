#pragma once
// A kept value of one form element (or of one radio of a group): the value of
// an element that has no live control. A value lives either here or in the
// element's control, never in both.
//
// Blocks by kind: 128, 139, 140 the 8-bit text with its NUL; 137 three 32-bit
// numbers {top visible index, selected index, -1}; 130 {-1, selected index,
// -1}; 136 {top visible index, the selected indices, -1}. Kinds 132 and 138
// keep one state byte (0 or 1) and no block; their length is 1.

#include <cstdint>
#include <string_view>
#include <vector>

namespace qvr {

struct FormValue {
    const uint8_t* element = nullptr;  // the element record (the radio for kind 138)
    uint8_t* block = nullptr;          // owned (memAlloc), or nullptr
    uint32_t length = 0;               // in bytes; 1 for a state byte
    uint8_t state = 0;                 // kinds 132 and 138
};

// Results of reading a control into a value.
enum FormReadResult : int32_t {
    kFormReadDone = 0,
    kFormReadNoMemory = 4,
    kFormReadUnchanged = -2,  // a radio in its default state: nothing kept
    kFormReadNoControl = -3,  // hidden fields and buttons keep nothing
};

// A value holding a copy of the text and its NUL; false without memory.
bool FormValueSetText(FormValue* value, const uint8_t* element, std::string_view text);
// A value holding the 32-bit numbers; false without memory.
bool FormValueSetIndices(FormValue* value, const uint8_t* element, const std::vector<int32_t>& numbers);
void FormValueSetState(FormValue* value, const uint8_t* element, bool on);
// Takes a copy of a block as it was kept; false without memory.
bool FormValueSetBlock(FormValue* value, const uint8_t* element, const uint8_t* block, uint32_t length);
// Frees the block and empties the value.
void FormValueFree(FormValue* value);

// The kept text (kinds 128, 139, 140), or nullptr.
const char* FormValueText(const FormValue* value);
// The number at `position` of a list block; -1 past its end.
int32_t FormValueNumber(const FormValue* value, uint32_t position);
// The count of numbers in a list block.
uint32_t FormValueNumberCount(const FormValue* value);
// Whether `index` is among the selected indices of a list block (from
// position 1 up to the first -1).
bool FormValueSelects(const FormValue* value, int32_t index);

// Whether a kept block fits the element kind: a text ends with its NUL; a
// list holds at least two 32-bit numbers and ends with -1.
bool FormBlockFitsKind(uint8_t kind, const uint8_t* block, uint32_t length);

}  // namespace qvr
