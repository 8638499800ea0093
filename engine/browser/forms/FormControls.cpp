/*
 * Keeps the windows of a document's form controls in step with what is in view, and carries out
 * their commands. Painting walks a form's items and makes, moves or removes a control for each; a
 * value sits in the live control while the item is visible and as a kept FormValue in the
 * FormState once it is not. Commands are traced from the control id to form and item, then submit,
 * reset or settle a radio group. buildRecord collects values from both places into a saved record,
 * which restoreSavedValues reads back when a form gets a new state. The engine reaches this code
 * through the pointers set in provideServices.
 */
#include "engine/browser/forms/FormControls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/forms/DocumentForms.h"
#include "engine/browser/forms/FormControlClass.h"
#include "engine/browser/forms/FormControlWindows.h"
#include "engine/browser/forms/FormElement.h"
#include "engine/browser/forms/FormItems.h"
#include "engine/browser/forms/FormStateRecord.h"
#include "engine/browser/forms/FormSubmission.h"
#include "engine/browser/page/Document.h"
#include "engine/browser/page/EngineRect.h"
#include "engine/browser/page/EngineServices.h"
#include "engine/browser/page/LayoutRecords.h"
#include "engine/browser/page/PageRecord.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"

namespace qvr {

namespace {

// The radio group of the form that holds `radio`, or nullptr.
const uint8_t* groupOf(const uint8_t* form, const uint8_t* radio) {
    const uint8_t* group = nullptr;
    ForEachFormItem(form, [&](const uint8_t* element, const uint8_t* item) {
        // The second test leaves out an element that is its own item, so only a record inside a
        // group matches.
        if (item == radio && element != radio) {
            group = element;
        }
    });
    return group;
}

// An element object positioned at `item`: the radio of a group, or the
// first item of any other element (whose control answers for all its items).
FormElement elementAt(const uint8_t* element, const uint8_t* item) {
    FormElement object(element);
    // An invalid object is returned as it is; callers must test valid() before using its table.
    if (!object.valid()) {
        return object;
    }
    if (object.itemKind == kFormRadio) {
        // The body is empty because the condition does the walking. If the radio is not in this
        // group, the walk ends without a current item, which readItem then detects by comparing.
        while (object.next() == 0 && object.currentItem() != item) {
        }
    } else {
        object.next();
    }
    return object;
}

// Reads the live control of an item into `out` (FormReadResult).
int32_t readItem(const uint8_t* element, const uint8_t* item, HWND control, FormValue* out) {
    FormElement object = elementAt(element, item);
    if (!object.valid() || (object.itemKind == kFormRadio && object.currentItem() != item)) {
        return kFormReadNoControl;
    }
    return object.table->readControl(object, control, out);
}

// Gives null for a radio that is in no group of the form; its control can then only be destroyed,
// not read.
const uint8_t* elementOfItem(const FormState* state, const uint8_t* item) {
    return RecordKind(item) == kFormRadio ? groupOf(state->form, item) : item;
}

// Turns a live control into a kept value and destroys it.
void keepAndDestroy(FormState* state, const FormControlEntry entry) {
    // The entry is taken by value, because its original is removed from the state's list at the
    // end and a reference would dangle.
    const uint8_t* element = elementOfItem(state, entry.element);
    if (element) {
        FormValue value;
        const int32_t read = readItem(element, entry.element, entry.window, &value);
        if (read == kFormReadDone) {
            FormStateKeepValue(state, &value);
        } else {
            FormValueFree(&value);
            // The radio is at its default again, so an older kept value must go, or it would
            // override that default when the control is next made.
            if (read == kFormReadUnchanged) {
                FormStateDropValue(state, entry.element);
            }
        }
    }
    // Destroyed only after reading, since the value is in the window until then.
    FormDestroyControl(RecordKind(entry.element), entry.window);
    FormStateRemoveControl(state, entry.element);
}

// Throws the current values away; callers that need them go through keepAndDestroy.
void destroyControls(FormState* state) {
    for (const FormControlEntry& entry : state->controls) {
        FormDestroyControl(RecordKind(entry.element), entry.window);
    }
    state->controls.clear();
}

// ---------------------------------------------------------------------------
// The page image an image button shows: the first image of the document's
// page, or of the pages its sub-pages show, whose rectangle in page
// coordinates equals the button's.

struct ImageSearch {
    RecordSet* records;
    RECT target;
    // Counts blocks over the whole search, sub-pages included, as one ImageSearch is passed along
    // by reference.
    int32_t steps = 0;
};

const uint8_t* findImageInPage(ImageSearch& search, const uint8_t* page, POINT origin, int32_t depth);

const uint8_t* findImageInBlock(ImageSearch& search, const uint8_t* block, POINT origin, int32_t depth) {
    // Depth bounds the nesting and steps the total work, so pages that show each other cannot make
    // the search run forever. Once steps are used up, each further block answers null and the
    // button gets no image.
    if (depth >= kMaxPaintDepth || ++search.steps > kMaxSubPagePaints * 64) {
        return nullptr;
    }
    const RECT moved = RecordRect(block, &origin);
    const POINT inner{addCoordinates(origin.x, moved.left), addCoordinates(origin.y, moved.top)};
    const POINT corner{moved.left, moved.top};
    // Children lie inside the block's record, so the next record's address is where they end.
    const uint8_t* end = NextRecord(block);
    for (const uint8_t* child = RecordData(block, kBlockChildrenOffset); child < end; child = NextRecord(child)) {
        const uint8_t kind = RecordKind(child);
        if (kind == kKindBlock) {
            if (const uint8_t* found = findImageInBlock(search, child, inner, depth + 1)) {
                return found;
            }
        } else if (kind == kKindImage) {
            const RECT rect = RecordRect(child, &corner);
            // A RECT is four numbers without padding, so comparing bytes compares the edges. All
            // four must agree exactly; an image one pixel wider is not taken.
            if (std::memcmp(&rect, &search.target, sizeof rect) == 0) {
                return child;
            }
        } else if (kind == kKindSubPage) {
            const uint8_t* url = FindChild(child, kBlockChildrenOffset, kKindString);
            int32_t index = 0;
            // A sub-page without an address, or whose page is not in the record set, is passed
            // over and the search goes on with the next child.
            if (!url || RecordDataLength(url, 4) == 0) {
                continue;
            }
            const char* text = reinterpret_cast<const char*>(RecordData(url, 4));
            if (FindPageByUrl(search.records, text, static_cast<uint32_t>(std::strlen(text)), &index) != kRecordOk) {
                continue;
            }
            const RECT element = RecordRect(child, &corner);
            const POINT nested{addCoordinates(origin.x, element.left), addCoordinates(origin.y, element.top)};
            // Depth goes on counting across the page boundary and does not start again at 0.
            if (const uint8_t* found = findImageInPage(search, search.records->GetRecord(index), nested, depth + 1)) {
                return found;
            }
        }
    }
    return nullptr;
}

const uint8_t* findImageInPage(ImageSearch& search, const uint8_t* page, POINT origin, int32_t depth) {
    // The index may lead to no record or to one of another kind, which has no page children to
    // walk.
    if (!page || RecordKind(page) != kKindPage) {
        return nullptr;
    }
    const uint8_t* end = NextRecord(page);
    for (const uint8_t* child = RecordData(page, kPageChildrenOffset); child < end; child = NextRecord(child)) {
        if (RecordKind(child) == kKindBlock) {
            if (const uint8_t* found = findImageInBlock(search, child, origin, depth + 1)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The search runs in record order and stops at the first match, so of two images with the same
// rectangle the earlier is used.
const uint8_t* pageImageAt(const Document* document, const RECT& rect) {
    if (!document || !document->records) {
        return nullptr;
    }
    ImageSearch search{document->records, rect};
    return findImageInPage(search, DocumentPage(document), POINT{0, 0}, 0);
}

// ---------------------------------------------------------------------------
// Painting.

// Restores the items of the document's saved form-state record that belong
// to this form as kept values.
void restoreSavedValues(const Document* document, FormState* state) {
    const uint8_t* saved = document->savedFormRecords;
    uint32_t key = 0;
    // Saved values are filed by a key made from the page and the form; without a key there is
    // nothing to match them by.
    if (!saved || !document->records ||
        !FormStateKey(document->records->GetRecord(state->pageIndex), state->form, state->pageIndex, &key)) {
        return;
    }
    FormStateRecordReadForm(saved, memSize(saved), key, state->form, [&](const FormStateItem& item) {
        FormValue value;
        // Kinds with a plain on/off state are restored as such, the rest as a copy of the saved
        // block. These are the two shapes the form element tables tell apart.
        if (FormKindHasState(item.kind)) {
            FormValueSetState(&value, item.element, item.state != 0);
        } else if (!FormValueSetBlock(&value, item.element, item.block, item.length)) {
            // Leaves the callback for this item only; it is not kept and so shows its default.
            return;
        }
        FormStateKeepValue(state, &value);
    });
}

// Saved values are restored only when the state is new. Doing it on each paint would overwrite
// what the user has entered since.
FormState* stateForPaint(DocumentForms* forms, uint8_t* form, int32_t pageIndex) {
    if (FormState* state = DocumentFormsFindForm(forms, form)) {
        return state;
    }
    FormState* state = DocumentFormsAdd(forms, form, pageIndex);
    if (state) {
        restoreSavedValues(forms->document, state);
    }
    return state;
}

void setGroupStart(HWND control, bool start) {
    using namespace plat::ui;
    LONG_PTR style = getWindowLong(control, GWL_STYLE);
    style = start ? (style | static_cast<LONG_PTR>(WS_GROUP)) : (style & ~static_cast<LONG_PTR>(WS_GROUP));
    setWindowLong(control, GWL_STYLE, style);
}

// The radios of a group follow each other in the tab order, even when one of
// them was made later than the controls after the group (it scrolled into
// view).
void placeInTabOrderAfter(HWND control, HWND previous) {
    using namespace plat::ui;
    // Tab order among siblings follows their z-order, so the control must come directly after the
    // previous radio. Testing first spares a window change on each repaint.
    if (getWindow(previous, GW_HWNDNEXT) != control) {
        setWindowPos(control, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
}

// Carries what the items of one form share during a single paint. Item rectangles are relative to
// formCorner, which is in page coordinates.
struct FormPaint {
    PaintContext* context;
    DocumentForms* forms;
    FormState* state;
    POINT formCorner;
    // The last radio of the current group that has a control; paint must clear it before each
    // group.
    HWND previousRadio = nullptr;

    // Makes, moves or removes the control of one item.
    void item(const uint8_t* element, const uint8_t* item) {
        const uint8_t itemKind = RecordKind(item);
        // A hidden element has no window, and FormCreateControl would fail for it on each paint.
        if (itemKind == kFormHidden) {
            return;
        }
        const RECT rect = RecordRect(item, &formCorner);
        // Without clip rectangles nothing counts as visible and the clip entry is not read.
        const bool visible = context->clipCount > 0 && rectIntersect(rect, context->clip[kClientClip], nullptr);
        FormControlEntry* entry = FormStateFindControl(state, item);
        if (!visible) {
            if (entry) {
                // Out of view, the value moves into the state and the window goes; create picks
                // the value up when the item is visible again.
                keepAndDestroy(state, *entry);
            }
            return;
        }
        // Visibility is tested in page coordinates, but the control needs window coordinates.
        const RECT window = PageToWindow(*context, rect);
        HWND control = entry ? entry->window : nullptr;
        if (control) {
            FormMoveControl(itemKind, control, window);
        } else {
            control = create(element, item, window);
        }
        if (control && itemKind == kFormRadio) {
            // The first radio that has a control starts the dialog group, and the others must not.
            // This changes with scrolling: if the first of three radios is out of view, the second
            // becomes the start, so the style is set again on each paint.
            setGroupStart(control, previousRadio == nullptr);
            if (previousRadio) {
                placeInTabOrderAfter(control, previousRadio);
            }
            previousRadio = control;
        }
    }

    HWND create(const uint8_t* element, const uint8_t* item, const RECT& window) {
        const UINT id = FormStateNextControlId(state);
        // No control is recorded then, so the next paint that shows the item tries again.
        if (id == 0 || !forms->window) {
            return nullptr;
        }
        FormControlSpec spec;
        spec.parent = forms->window;
        spec.instance = forms->instance;
        spec.id = id;
        spec.rect = window;
        spec.element = element;
        spec.item = item;
        // Points into the state, so the kept value must not be dropped until the control has been
        // made from it.
        spec.kept = FormStateFindValue(state, item);
        spec.boldFont = context->pageFlag != 0;
        if (RecordKind(item) == kFormImageButton) {
            // Images are compared in page coordinates, hence the rectangle is taken again and not
            // the window one.
            spec.image = pageImageAt(forms->document, RecordRect(item, &formCorner));
        }
        HWND control = nullptr;
        if (FormCreateControl(spec, &control) != kFormControlMade) {
            return nullptr;
        }
        FormControlEntry entry;
        entry.element = item;
        entry.id = id;
        entry.window = control;
        // A window that is not in the state could not be found by id or destroyed later, so it
        // goes at once. The kept value is still there for the next attempt.
        if (!FormStateAddControl(state, entry)) {
            FormDestroyControl(RecordKind(item), control);
            return nullptr;
        }
        // The control holds the value now.
        FormStateDropValue(state, item);
        return control;
    }
};

// ---------------------------------------------------------------------------
// Commands.

// The point in an image button scaled to the image's own bitmap size.
POINT scaledImagePoint(const uint8_t* button, POINT point) {
    // Scales by bitmap size over displayed size: x = 25 in a button with edges 0 to 99 and a
    // bitmap width of 200 gives 25 * 200 / 100 = 50.
    const RECT rect = RecordRect(button);
    const double width = static_cast<double>(rect.right) - rect.left + 1;
    const double height = static_cast<double>(rect.bottom) - rect.top + 1;
    const auto scale = [](LONG value, uint32_t bitmapSize, double size) -> LONG {
        // An inverted rectangle would divide by zero or flip the sign, so the point stays
        // unscaled.
        if (size <= 0) {
            return value;
        }
        const float scaled = static_cast<float>(static_cast<double>(value) * bitmapSize / size);
        if (!std::isfinite(scaled)) {
            return 0;
        }
        // Clamped before the cast, because converting a floating-point number outside the range of
        // LONG is undefined.
        return static_cast<LONG>(
            std::clamp<double>(std::trunc(scaled), std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
    };
    return POINT{scale(point.x, GetField(button, kFieldFormNumber), width),
                 scale(point.y, GetField(button, kFieldFormNumber2), height)};
}

// Kept values and windows both go, and the repaint makes the controls again from the defaults. The
// state itself stays, so stateForPaint does not bring the saved values back.
void resetForm(DocumentForms* forms, FormState* state) {
    FormStateFreeValues(state);
    destroyControls(state);
    if (forms->window) {
        plat::ui::invalidateRect(forms->window, nullptr, TRUE);
    }
}

// After a radio changed: the group's other radios without a live control
// drop a kept "checked" and, when checked by default, are kept unchecked; those
// with a live control are unchecked when this one is checked now.
void radioChanged(FormState* state, const FormControlEntry& changed) {
    const uint8_t* group = groupOf(state->form, changed.element);
    if (!group) {
        return;
    }
    // Read from the window, as the state holds no value for an item with a live control.
    const bool checked = FormControlChecked(changed.window);
    FormElement radios(group);
    while (radios.next() == 0) {
        const uint8_t* radio = radios.currentItem();
        if (radio == changed.element) {
            continue;
        }
        if (const FormControlEntry* other = FormStateFindControl(state, radio)) {
            // If the changed radio is off, the others are left alone; nothing else is switched on
            // for it.
            if (checked) {
                FormSetControlChecked(other->window, false);
            }
            continue;
        }
        const FormValue* kept = FormStateFindValue(state, radio);
        // Cleared to null after dropping, so that the default test below also covers this radio.
        if (kept && kept->state == 1) {
            FormStateDropValue(state, radio);
            kept = nullptr;
        }
        // Without an explicit "off", a radio checked by default would come back checked when
        // scrolled into view. Example: A is the default and out of view, the user checks B; A has
        // no kept value, so it is kept unchecked here.
        if (!kept && radios.selectedByDefault()) {
            FormValue value;
            FormValueSetState(&value, radio, false);
            FormStateKeepValue(state, &value);
        }
    }
}

// The widget services' entries, which name a document by its form state.
void keepValuesOfState(DocumentFormState* formState, HWND /*window*/) {
    if (const auto* forms = static_cast<const DocumentForms*>(formState)) {
        FormControls::keepValues(forms->document);
    }
}

// A submission navigates through the loader of the widget whose window holds
// the controls.
int32_t commandOfState(DocumentFormState* formState, UINT controlId, POINT point, uint8_t* /*element*/,
                       LoaderSink* sink) {
    const auto* forms = static_cast<const DocumentForms*>(formState);
    // Without a window or a sink no command is carried out, not even a reset or a radio change.
    if (!forms || !forms->window || !sink) {
        return kFormCommandNone;
    }
    return FormControls::onCommand(forms->document, controlId, point, sink);
}

}  // namespace

// Makes, moves and removes the controls of one form. The result is kRecordOk on each path: a form
// that gets no state just has no controls. origin places the form on the page, and the form's own
// corner then places its items.
int32_t FormControls::paint(PaintContext* context, POINT origin, int32_t pageIndex, uint8_t* form) {
    if (!context || !context->document || !form) {
        return kRecordOk;
    }
    const DrawingSurface* surface = context->surface;
    DocumentForms* forms =
        DocumentFormsOf(context->document, surface ? surface->window : nullptr, surface ? surface->instance : nullptr);
    FormState* state = forms ? stateForPaint(forms, form, pageIndex) : nullptr;
    if (!state) {
        return kRecordOk;
    }
    const RECT formRect = RecordRect(form, &origin);
    FormPaint painter{context, forms, state, POINT{formRect.left, formRect.top}};
    const uint8_t* end = NextRecord(form);
    for (const uint8_t* element = RecordData(form, kFormChildrenOffset); element < end; element = NextRecord(element)) {
        const uint8_t kind = RecordKind(element);
        if (kind == kFormRadioGroup) {
            // Otherwise the first radio here would be chained to the last one of the group before
            // and would not start a dialog group.
            painter.previousRadio = nullptr;
            FormElement radios(element);
            while (radios.next() == 0) {
                painter.item(element, radios.currentItem());
            }
        } else if (IsFormElementKind(kind)) {
            // Any other element has one control for all its options, so it is passed as its own
            // item.
            painter.item(element, element);
        }
    }
    return kRecordOk;
}

int32_t FormControls::onCommand(Document* document, UINT controlId, POINT pointInControl, LoaderSink* sink) {
    DocumentForms* forms = DocumentFormsFind(document);
    // The id contains the form's number, which leads to the state; the full id then finds the
    // control within it.
    FormState* state = DocumentFormsByNumber(forms, FormNumberOfControlId(controlId));
    const FormControlEntry* found = state ? FormStateControlById(state, controlId) : nullptr;
    if (!found) {
        return kFormCommandNone;
    }
    // Copied, because a reset clears the list that found points into.
    const FormControlEntry entry = *found;
    switch (RecordKind(entry.element)) {
    case kFormImageButton: {
        // Only an image button sends a point along; a plain submit passes null.
        const POINT point = scaledImagePoint(entry.element, pointInControl);
        return FormSubmit(state, entry.element, &point, sink);
    }
    case kFormSubmit: return FormSubmit(state, entry.element, nullptr, sink);
    case kFormReset: resetForm(forms, state); return kFormCommandDone;
    case kFormRadio: radioChanged(state, entry); return kFormCommandDone;
    // Edits, lists and check boxes hold their state in the window until it is read, so their
    // commands need no work here.
    default: return kFormCommandNone;
    }
}

// Moves the values of all live controls into the kept values and destroys the windows. A later
// paint makes the visible ones again from them.
void FormControls::keepValues(Document* document) {
    DocumentForms* forms = DocumentFormsFind(document);
    for (int32_t i = 0; i < DocumentFormsCount(forms); ++i) {
        FormState* state = DocumentFormsAt(forms, i);
        // Each round removes the front entry, which is what ends the loop. An index or iterator
        // would be upset by the shrinking list.
        while (!state->controls.empty()) {
            const FormControlEntry first = state->controls.front();
            keepAndDestroy(state, first);
        }
    }
}

// Gathers the values of the document's forms without disturbing the live controls. It returns 0 on
// each path; without a page the record stays null and the length 0.
int32_t FormControls::buildRecord(DocumentFormState* formState, uint8_t** record, uint32_t* length) {
    *record = nullptr;
    *length = 0;
    auto* forms = static_cast<DocumentForms*>(formState);
    const Document* document = forms ? forms->document : nullptr;
    const uint8_t* page = DocumentPage(document);
    if (!page) {
        return 0;
    }
    FormStateRecordWriter writer;
    std::vector<uint32_t> keys;
    for (int32_t i = 0; i < DocumentFormsCount(forms); ++i) {
        FormState* state = DocumentFormsAt(forms, i);
        uint32_t key = 0;
        // A form without a key could not be found again when restoring, so it is left out.
        if (!FormStateKey(document->records->GetRecord(state->pageIndex), state->form, state->pageIndex, &key)) {
            continue;
        }
        keys.push_back(key);
        writer.beginForm(key);
        ForEachFormItem(state->form, [&](const uint8_t* element, const uint8_t* item) {
            // A kept value is taken first; create drops it once a control holds the value, so a
            // live control is normally the only source for its item.
            if (const FormValue* kept = FormStateFindValue(state, item)) {
                writer.addItem(state->form, *kept);
            } else if (const FormControlEntry* control = FormStateFindControl(state, item)) {
                FormValue value;
                // A radio at its default answers "unchanged" and is not written; after restoring
                // it has no value and shows the default again.
                if (readItem(element, item, control->window, &value) == kFormReadDone) {
                    writer.addItem(state->form, value);
                }
                // Freed here, as this value is not handed to the state the way keepAndDestroy does
                // it.
                FormValueFree(&value);
            }
        });
        writer.endForm();
    }
    // Values of forms that were not painted this time stay as they were saved.
    const uint8_t* saved = document->savedFormRecords;
    uint32_t savedKind = 0;
    // Old entries are carried over only if the saved record has the same content kind as the page
    // shown now.
    if (saved && FormStateRecordContentKind(saved, memSize(saved), &savedKind) && savedKind == PageContentKind(page)) {
        FormStateRecordForEachEntry(saved, memSize(saved), [&](uint32_t key, const uint8_t* entry, size_t size) {
            // Forms written above win over their saved entries. Adding the key also stops a second
            // saved entry with the same key.
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                keys.push_back(key);
                writer.addEntry(entry, size);
            }
        });
    }
    *record = writer.finish(PageContentKind(page), length);
    return 0;
}

void FormControls::freeState(DocumentFormState* formState) {
    auto* forms = static_cast<DocumentForms*>(formState);
    // The windows go first, since the handles needed to destroy them are stored in the states
    // freed below.
    for (int32_t i = 0; i < DocumentFormsCount(forms); ++i) {
        destroyControls(DocumentFormsAt(forms, i));
    }
    DocumentFormsFree(forms);
}

// Two services go through adapters, because the engine passes the form state where the functions
// here expect the document.
void FormControls::provideServices(EngineServices& services) {
    services.paintForm = &FormControls::paint;
    services.keepFormValues = &keepValuesOfState;
    services.formCommand = &commandOfState;
    services.buildFormRecords = &FormControls::buildRecord;
    services.freeFormState = &FormControls::freeState;
}

// For a radio this takes the radio's own record, not the group's. An item out of view gives null,
// as its control has been destroyed.
HWND FormControls::controlOf(const Document* document, const uint8_t* element) {
    const DocumentForms* forms = DocumentFormsFind(document);
    for (int32_t i = 0; i < DocumentFormsCount(forms); ++i) {
        if (const FormControlEntry* entry = FormStateFindControl(DocumentFormsAt(forms, i), element)) {
            return entry->window;
        }
    }
    return nullptr;
}

}  // namespace qvr
