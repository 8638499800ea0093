#include "engine/browser/forms/DocumentForms.h"

#include <new>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/Document.h"

namespace qvr {

namespace {
constexpr int32_t kFormsGrowth = 8;
}

DocumentForms* DocumentFormsOf(Document* document, HWND window, HINSTANCE instance) {
    if (!document) {
        return nullptr;
    }
    if (document->formState) {
        auto* forms = static_cast<DocumentForms*>(document->formState);
        if (!forms->window) {
            forms->window = window;
            forms->instance = instance;
        }
        return forms;
    }
    void* memory = memAllocZeroed(1, sizeof(DocumentForms));
    if (!memory) {
        return nullptr;
    }
    auto* forms = new (memory) DocumentForms;
    arrayInit(&forms->forms, sizeof(FormState), 0, kFormsGrowth);
    forms->window = window;
    forms->instance = instance;
    forms->document = document;
    document->formState = forms;
    return forms;
}

DocumentForms* DocumentFormsFind(const Document* document) {
    return document ? static_cast<DocumentForms*>(document->formState) : nullptr;
}

int32_t DocumentFormsCount(const DocumentForms* forms) { return forms ? forms->forms.count() : 0; }

FormState* DocumentFormsAt(const DocumentForms* forms, int32_t index) {
    if (index < 0 || index >= DocumentFormsCount(forms)) {
        return nullptr;
    }
    return static_cast<FormState*>(forms->forms.at(index));
}

FormState* DocumentFormsFindForm(const DocumentForms* forms, const uint8_t* form) {
    for (int32_t i = 0; i < DocumentFormsCount(forms); ++i) {
        FormState* state = DocumentFormsAt(forms, i);
        if (state->form == form) {
            return state;
        }
    }
    return nullptr;
}

FormState* DocumentFormsByNumber(const DocumentForms* forms, int32_t formNumber) {
    return DocumentFormsAt(forms, formNumber - 1);
}

FormState* DocumentFormsAdd(DocumentForms* forms, uint8_t* form, int32_t pageIndex) {
    const int32_t index = arrayAppend(&forms->forms, nullptr, 1);
    if (index < 0) {
        return nullptr;
    }
    auto* state = static_cast<FormState*>(forms->forms.at(index));
    FormStateInit(state, form, pageIndex, index + 1);
    return state;
}

void DocumentFormsFree(DocumentForms* forms) {
    if (!forms) {
        return;
    }
    for (int32_t i = 0; i < DocumentFormsCount(forms); ++i) {
        FormStateFree(DocumentFormsAt(forms, i));
    }
    arrayFree(&forms->forms, false);
    if (forms->document && forms->document->formState == forms) {
        forms->document->formState = nullptr;
    }
    forms->~DocumentForms();
    memFree(forms);
}

}  // namespace qvr
