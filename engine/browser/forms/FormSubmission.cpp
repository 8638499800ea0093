/*
 * Collects the name/value pairs of a form and navigates to the URL made from them. FormSubmit asks
 * FormSubmissionUrl for the URL, which goes through the form's child records, gives each element
 * that takes part a SubmitCursor and hands the pairs to a FormSubmitUrl. The cursor takes an
 * item's value from the form state first and from the live control otherwise.
 */
#include "engine/browser/forms/FormSubmission.h"

#include "engine/browser/forms/FormControlClass.h"
#include "engine/browser/forms/FormSubmitUrl.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/schemes/NavigationDispatch.h"

namespace qvr {

namespace {

constexpr int32_t kSubmitTapOrigin = 3;

// Values of a radio group are kept per radio, of every other element per element.
const uint8_t* valueKey(const FormElement& element) {
    return element.itemKind == kFormRadio ? element.currentItem() : element.record;
}

}  // namespace

SubmitCursor::SubmitCursor(const uint8_t* element, const FormState* state) : element_(element), state_(state) {}

// Only a value read from a control belongs to the cursor; one found in the form state stays owned
// by that state, which must outlive the cursor.
SubmitCursor::~SubmitCursor() { FormValueFree(&read_); }

int32_t SubmitCursor::next() {
    if (!element_.valid()) {
        return -1;
    }
    while (element_.next() == 0) {
        const uint8_t* key = valueKey(element_);
        // The value is looked up once per key. A list with several selected items thus reads its
        // control once, while a radio group looks again for each radio.
        if (key != currentKey_) {
            currentKey_ = key;
            FormValueFree(&read_);
            current_ = FormStateFindValue(state_, key);
            if (!current_) {
                if (const FormControlEntry* control = FormStateFindControl(state_, key)) {
                    // Any other result, such as a radio still in its default state, leaves no
                    // current value, and isOn then decides with a null value.
                    if (element_.table->readControl(element_, control->window, &read_) == kFormReadDone) {
                        current_ = &read_;
                    }
                }
            }
        }
        if (element_.isOn(current_)) {
            return 0;
        }
    }
    return -1;
}

const char* SubmitCursor::name() const { return element_.name(); }

const char* SubmitCursor::value() const {
    // The text lies in the kept value or in the cursor's own read value, so it must be used before
    // the next call of next() and before the cursor goes.
    if (FormKindHasText(element_.kind()) && current_) {
        return FormValueText(current_);
    }
    return element_.value();
}

bool FormElementSubmits(const uint8_t* element, const uint8_t* activated) {
    switch (RecordKind(element)) {
    case kFormImageButton:
    // Compared by record address: of several buttons only the one pressed sends its pair, and none
    // does when nothing was activated.
    case kFormSubmit: return element == activated;
    case kFormReset: return false;
    default: return IsFormElementKind(RecordKind(element));
    }
}

bool FormSubmissionUrl(const FormState* state, const uint8_t* activated, const POINT* point, std::string* url) {
    const char* action = FormChildText(state->form, kFormChildrenOffset, kKindString);
    if (!action) {
        return false;
    }
    const bool requestForm = (GetField(state->form, kFieldFlagByte) & kFormFlagOn) != 0;
    FormSubmitUrl builder(action, requestForm);
    if (point && activated && RecordKind(activated) == kFormImageButton) {
        const FormElement button(activated);
        const std::string name = button.name() ? button.name() : "";
        builder.addPair(name + ".x", std::to_string(point->x));
        builder.addPair(name + ".y", std::to_string(point->y));
    }
    // The children fill the form record from the children offset up to the start of the following
    // record.
    const uint8_t* end = NextRecord(state->form);
    for (const uint8_t* element = RecordData(state->form, kFormChildrenOffset); element < end;
         element = NextRecord(element)) {
        if (!FormElementSubmits(element, activated)) {
            continue;
        }
        SubmitCursor cursor(element, state);
        while (cursor.next() == 0) {
            const char* name = cursor.name();
            const char* value = cursor.value();
            // An item with neither name nor value adds no pair; if just one is missing, an empty
            // string takes its place.
            if (name || value) {
                builder.addPair(name ? name : "", value ? value : "");
            }
        }
    }
    *url = builder.url();
    return true;
}

int32_t FormSubmit(const FormState* state, const uint8_t* activated, const POINT* point, LoaderSink* sink) {
    std::string url;
    if (!FormSubmissionUrl(state, activated, point, &url)) {
        return kFormCannotSubmit;
    }
    NavigationParams params;
    params.loadMode = kLoadReload;
    params.placement = kPlaceReplaceStack;
    params.tapOrigin = kSubmitTapOrigin;
    params.newHistory = 1;
    params.historyKey = -1;
    NavigationDispatch::process().navigate(url.c_str(), &params, sink);
    // Reports that the navigation was requested, not how it ended.
    return kFormSubmitted;
}

}  // namespace qvr
