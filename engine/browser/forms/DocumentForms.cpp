/*
 * Keeps the form states that belong to a document, hung on its formState field. DocumentFormsOf
 * creates the holder on first use, DocumentFormsAdd appends to it, and the finders search it by
 * index, number or form pointer. DocumentFormsFree tears everything down and unhooks it from the
 * document. The finders accept a null holder and treat it as empty.
 */
#include "engine/browser/forms/DocumentForms.h"

#include <new>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/Document.h"

namespace qvr {

DocumentForms* DocumentFormsOf(Document* document, HWND window, HINSTANCE instance) {
    if (!document) {
        return nullptr;
    }
    if (document->formState) {
        auto* forms = static_cast<DocumentForms*>(document->formState);
        // Window and instance are filled in together, and only while no window is set; later calls
        // with another window leave both unchanged.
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
    forms->window = window;
    forms->instance = instance;
    forms->document = document;
    document->formState = forms;
    return forms;
}

DocumentForms* DocumentFormsFind(const Document* document) {
    return document ? static_cast<DocumentForms*>(document->formState) : nullptr;
}

int32_t DocumentFormsCount(const DocumentForms* forms) { return forms ? static_cast<int32_t>(forms->forms.size()) : 0; }

FormState* DocumentFormsAt(const DocumentForms* forms, int32_t index) {
    if (index < 0 || index >= DocumentFormsCount(forms)) {
        return nullptr;
    }
    return const_cast<FormState*>(&forms->forms[static_cast<size_t>(index)]);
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

// Numbers start at 1, so number 1 is index 0, and number 0 becomes index -1, which DocumentFormsAt
// answers with nullptr.
FormState* DocumentFormsByNumber(const DocumentForms* forms, int32_t formNumber) {
    return DocumentFormsAt(forms, formNumber - 1);
}

// Growing the vector can move its elements, so FormState pointers obtained earlier must not be
// used after this call.
FormState* DocumentFormsAdd(DocumentForms* forms, uint8_t* form, int32_t pageIndex) {
    try {
        forms->forms.emplace_back();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    FormState* state = &forms->forms.back();
    FormStateInit(state, form, pageIndex, static_cast<int32_t>(forms->forms.size()));
    return state;
}

void DocumentFormsFree(DocumentForms* forms) {
    if (!forms) {
        return;
    }
    for (int32_t i = 0; i < DocumentFormsCount(forms); ++i) {
        FormStateFree(DocumentFormsAt(forms, i));
    }
    // Cleared before the memory goes, so that DocumentFormsFind cannot return a freed state.
    if (forms->document && forms->document->formState == forms) {
        forms->document->formState = nullptr;
    }
    // The object was built by placement new in a memAllocZeroed block, so its destructor is called
    // by hand, which releases the vector's storage, before memFree returns the block.
    forms->~DocumentForms();
    memFree(forms);
}

}  // namespace qvr
