/*
 * Keeps the values and live controls of one form in two arrays sorted by element address. Lookups
 * by element are binary searches, so additions have to go through insertSorted to keep that order.
 * Values own memory that is released before their entry is overwritten or erased, while removing a
 * control entry only forgets it and leaves its window alone. Control ids join the form number with
 * a running counter, which lets a command id be traced back to its form.
 */
#include "engine/browser/forms/FormState.h"

#include <algorithm>

namespace qvr {

namespace {

// FormStateNextControlId looks at no more counter values than this: all of
// them and then some.
constexpr uint32_t kControlIdTries = 32 * 64u + kControlCounterMask;

// The result points into the array, so it is good only until the next insertion or removal. Its
// element must not be changed, or the sort order breaks.
template <class Entry>
Entry* findSorted(const LocalVector<Entry>& list, const uint8_t* element) {
    auto at = std::lower_bound(list.begin(), list.end(), element,
                               [](const Entry& entry, const uint8_t* key) { return entry.element < key; });
    return at != list.end() && at->element == element ? const_cast<Entry*>(&*at) : nullptr;
}

// Inserts in element order; false without memory (the list is unchanged).
template <class Entry>
bool insertSorted(LocalVector<Entry>& list, const Entry& entry) {
    // A second entry for the same element would land behind the first, where findSorted does not
    // reach it; callers have to rule out duplicates beforehand.
    auto at = std::upper_bound(list.begin(), list.end(), entry.element,
                               [](const uint8_t* key, const Entry& other) { return key < other.element; });
    try {
        list.insert(at, entry);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

template <class Entry>
void eraseElement(LocalVector<Entry>& list, const uint8_t* element) {
    if (Entry* found = findSorted(list, element)) {
        list.erase(list.begin() + (found - list.data()));
    }
}

}  // namespace

// Values already held are not passed to FormValueFree here, so a state in use goes through
// FormStateFree first.
bool FormStateInit(FormState* state, uint8_t* form, int32_t pageIndex, int32_t formNumber) {
    *state = FormState{};
    state->form = form;
    state->pageIndex = pageIndex;
    state->formNumber = formNumber;
    return true;
}

void FormStateFreeValues(FormState* state) {
    for (FormValue& value : state->values) {
        FormValueFree(&value);
    }
    state->values.clear();
}

void FormStateFree(FormState* state) {
    FormStateFreeValues(state);
    // Swapping with an empty temporary gives back the array's storage too, which clear() alone
    // does not promise.
    LocalVector<FormValue>().swap(state->values);
    LocalVector<FormControlEntry>().swap(state->controls);
}

int32_t FormNumberOfControlId(UINT id) { return static_cast<int32_t>((id >> kFormNumberShift) & kMaxFormNumber); }

FormValue* FormStateFindValue(const FormState* state, const uint8_t* element) {
    return findSorted(state->values, element);
}

// Takes over the value whatever the outcome: on success the caller's copy is blanked so the memory
// has one owner, on failure it is freed.
bool FormStateKeepValue(FormState* state, FormValue* value) {
    if (FormValue* kept = FormStateFindValue(state, value->element)) {
        FormValueFree(kept);
        *kept = *value;
        *value = FormValue{};
        return true;
    }
    if (!insertSorted(state->values, *value)) {
        FormValueFree(value);
        return false;
    }
    *value = FormValue{};
    return true;
}

void FormStateDropValue(FormState* state, const uint8_t* element) {
    if (FormValue* kept = FormStateFindValue(state, element)) {
        // Has to precede the erase, which removes the entry without releasing what it owns.
        FormValueFree(kept);
        eraseElement(state->values, element);
    }
}

FormControlEntry* FormStateFindControl(const FormState* state, const uint8_t* element) {
    return findSorted(state->controls, element);
}

// Entries are ordered by element, not by id, so this walks the whole list.
FormControlEntry* FormStateControlById(const FormState* state, UINT id) {
    for (const FormControlEntry& entry : state->controls) {
        if (entry.id == id) {
            return const_cast<FormControlEntry*>(&entry);
        }
    }
    return nullptr;
}

UINT FormStateNextControlId(FormState* state) {
    // 0 means failure and cannot clash with a real id, since both the form number and the counter
    // part are nonzero.
    if (state->formNumber < 1 || state->formNumber > kMaxFormNumber) {
        return 0;
    }
    for (uint32_t tries = 0; tries < kControlIdTries; ++tries) {
        state->controlCounter =
            static_cast<int32_t>((static_cast<uint32_t>(state->controlCounter) + 1) & kControlCounterMask);
        if (state->controlCounter == 0) {
            continue;
        }
        const UINT id =
            static_cast<UINT>(state->controlCounter) | (static_cast<UINT>(state->formNumber) << kFormNumberShift);
        // The counter carries on from the last call, so an id just released is not handed out
        // again until the counter has wrapped. The id is not reserved until its entry is added.
        if (!FormStateControlById(state, id)) {
            return id;
        }
    }
    return 0;
}

bool FormStateAddControl(FormState* state, const FormControlEntry& entry) {
    return insertSorted(state->controls, entry);
}

void FormStateRemoveControl(FormState* state, const uint8_t* element) { eraseElement(state->controls, element); }

}  // namespace qvr
