#pragma once
// The form state of one document (its `formState` field): one FormState per
// form that has been painted, in the order they were first painted, with the
// widget window the controls live in and the host module they are made with.

#include <cstdint>

#include "engine/browser/LocalAllocator.h"
#include "engine/browser/forms/FormState.h"
#include "engine/browser/page/Document.h"
#include "platform/ui/WindowTypes.h"

namespace qvr {

struct DocumentForms : DocumentFormState {
    LocalVector<FormState> forms;  // in the order first painted
    HWND window = nullptr;         // the widget window
    HINSTANCE instance = nullptr;  // the host program's module
    Document* document = nullptr;
};

// The document's form state, made when missing; nullptr without memory.
DocumentForms* DocumentFormsOf(Document* document, HWND window, HINSTANCE instance);
// The document's form state when it has one.
DocumentForms* DocumentFormsFind(const Document* document);

int32_t DocumentFormsCount(const DocumentForms* forms);
FormState* DocumentFormsAt(const DocumentForms* forms, int32_t index);
FormState* DocumentFormsFindForm(const DocumentForms* forms, const uint8_t* form);
// The form with this number (position + 1), or nullptr.
FormState* DocumentFormsByNumber(const DocumentForms* forms, int32_t formNumber);
// Appends the state of a form (number = position + 1); nullptr without memory.
FormState* DocumentFormsAdd(DocumentForms* forms, uint8_t* form, int32_t pageIndex);
// Frees every form's values and arrays, then the state itself. Controls must
// have been destroyed.
void DocumentFormsFree(DocumentForms* forms);

}  // namespace qvr
