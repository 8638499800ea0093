#pragma once
// The state of one painted form of a document: the form record, the page it
// belongs to, its number among the document's forms (1-31, the upper bits of
// its control ids), the counter of controls made for it, the kept values of
// elements without a live control and the live controls, both sorted by
// element record.
//
// Control id: counter (bits 0-10) | form number << 11. The counter wraps
// within its 11 bits and skips ids still in use, so a form whose controls are
// made and destroyed many times by scrolling never hands out an id twice.

#include <cstdint>

#include "engine/browser/LocalAllocator.h"
#include "engine/browser/forms/FormValue.h"
#include "platform/ui/WindowTypes.h"

namespace qvr {

inline constexpr int32_t kMaxFormNumber = 31;
inline constexpr uint32_t kFormNumberShift = 11;
inline constexpr uint32_t kControlCounterMask = (1u << kFormNumberShift) - 1;

struct FormControlEntry {
    const uint8_t* element = nullptr;  // the element record (the radio for a group)
    UINT id = 0;
    HWND window = nullptr;
};

struct FormState {
    uint8_t* form = nullptr;  // the kind-11 record
    int32_t pageIndex = 0;    // in the document's record set
    int32_t formNumber = 0;   // position among the document's forms + 1
    int32_t controlCounter = 0;
    LocalVector<FormValue> values;           // sorted by element; each value owns its block
    LocalVector<FormControlEntry> controls;  // sorted by element
};

// Sets up an empty state; true (the lists allocate as they grow).
bool FormStateInit(FormState* state, uint8_t* form, int32_t pageIndex, int32_t formNumber);
// Frees the kept values (and, FormStateFree, the lists' memory). The
// controls must have been destroyed (FormControls does that).
void FormStateFreeValues(FormState* state);
void FormStateFree(FormState* state);

// The form number of a control id (0 when it names none).
int32_t FormNumberOfControlId(UINT id);

FormValue* FormStateFindValue(const FormState* state, const uint8_t* element);
// Keeps a value (taking over its block), replacing a kept value of the same
// element; false without memory (the value is then freed).
bool FormStateKeepValue(FormState* state, FormValue* value);
// Drops and frees the kept value of an element, if any.
void FormStateDropValue(FormState* state, const uint8_t* element);

FormControlEntry* FormStateFindControl(const FormState* state, const uint8_t* element);
FormControlEntry* FormStateControlById(const FormState* state, UINT id);
// The id for the next control: 0 when the form has no number that ids can carry.
UINT FormStateNextControlId(FormState* state);
bool FormStateAddControl(FormState* state, const FormControlEntry& entry);
void FormStateRemoveControl(FormState* state, const uint8_t* element);

}  // namespace qvr
