#include "engine/browser/forms/FormState.h"

namespace qvr {

namespace {

constexpr int32_t kValuesGrowth = 64;
constexpr int32_t kControlsGrowth = 32;

int compareElement(const uint8_t* key, const uint8_t* element) { return key < element ? -1 : (key > element ? 1 : 0); }

int compareValue(const void* key, const void* element) {
    return compareElement(static_cast<const FormValue*>(key)->element, static_cast<const FormValue*>(element)->element);
}

int compareControl(const void* key, const void* element) {
    return compareElement(static_cast<const FormControlEntry*>(key)->element,
                          static_cast<const FormControlEntry*>(element)->element);
}

}  // namespace

bool FormStateInit(FormState* state, uint8_t* form, int32_t pageIndex, int32_t formNumber) {
    *state = FormState{};
    state->form = form;
    state->pageIndex = pageIndex;
    state->formNumber = formNumber;
    arrayInit(&state->values, sizeof(FormValue), 0, kValuesGrowth);
    arrayInit(&state->controls, sizeof(FormControlEntry), 0, kControlsGrowth);
    return true;
}

void FormStateFreeValues(FormState* state) {
    for (int32_t i = 0; i < state->values.count(); ++i) {
        FormValueFree(static_cast<FormValue*>(state->values.at(i)));
    }
    arrayClear(&state->values);
}

void FormStateFree(FormState* state) {
    FormStateFreeValues(state);
    arrayFree(&state->values, false);
    arrayFree(&state->controls, false);
}

int32_t FormNumberOfControlId(UINT id) { return static_cast<int32_t>((id >> kFormNumberShift) & kMaxFormNumber); }

FormValue* FormStateFindValue(const FormState* state, const uint8_t* element) {
    FormValue key;
    key.element = element;
    const int32_t index = arrayFindSorted(&state->values, &key, compareValue);
    return index < 0 ? nullptr : static_cast<FormValue*>(state->values.at(index));
}

bool FormStateKeepValue(FormState* state, FormValue* value) {
    if (FormValue* kept = FormStateFindValue(state, value->element)) {
        FormValueFree(kept);
        *kept = *value;
        *value = FormValue{};
        return true;
    }
    if (arrayInsertSorted(&state->values, value, compareValue) < 0) {
        FormValueFree(value);
        return false;
    }
    *value = FormValue{};
    return true;
}

void FormStateDropValue(FormState* state, const uint8_t* element) {
    FormValue key;
    key.element = element;
    const int32_t index = arrayFindSorted(&state->values, &key, compareValue);
    if (index >= 0) {
        FormValueFree(static_cast<FormValue*>(state->values.at(index)));
        arrayRemove(&state->values, index, 1);
    }
}

FormControlEntry* FormStateFindControl(const FormState* state, const uint8_t* element) {
    FormControlEntry key;
    key.element = element;
    const int32_t index = arrayFindSorted(&state->controls, &key, compareControl);
    return index < 0 ? nullptr : static_cast<FormControlEntry*>(state->controls.at(index));
}

FormControlEntry* FormStateControlById(const FormState* state, UINT id) {
    for (int32_t i = 0; i < state->controls.count(); ++i) {
        auto* entry = static_cast<FormControlEntry*>(state->controls.at(i));
        if (entry->id == id) {
            return entry;
        }
    }
    return nullptr;
}

UINT FormStateNextControlId(FormState* state) {
    if (state->formNumber < 1 || state->formNumber > kMaxFormNumber) {
        return 0;
    }
    for (uint32_t tries = 0; tries < kControlsGrowth * 64u + kControlCounterMask; ++tries) {
        state->controlCounter =
            static_cast<int32_t>((static_cast<uint32_t>(state->controlCounter) + 1) & kControlCounterMask);
        if (state->controlCounter == 0) {
            continue;
        }
        const UINT id =
            static_cast<UINT>(state->controlCounter) | (static_cast<UINT>(state->formNumber) << kFormNumberShift);
        if (!FormStateControlById(state, id)) {
            return id;
        }
    }
    return 0;
}

bool FormStateAddControl(FormState* state, const FormControlEntry& entry) {
    return arrayInsertSorted(&state->controls, &entry, compareControl) >= 0;
}

void FormStateRemoveControl(FormState* state, const uint8_t* element) {
    FormControlEntry key;
    key.element = element;
    const int32_t index = arrayFindSorted(&state->controls, &key, compareControl);
    if (index >= 0) {
        arrayRemove(&state->controls, index, 1);
    }
}

}  // namespace qvr
