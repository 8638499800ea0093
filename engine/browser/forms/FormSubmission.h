#pragma once
// Submitting a form: a SubmitCursor walks the items of one element that take
// part (reading a live control when the item has no kept value), and
// FormSubmit joins the successful name/value pairs of every element to the
// action URL and navigates there.

#include <cstdint>
#include <string>

#include "engine/browser/forms/FormElement.h"
#include "engine/browser/forms/FormState.h"
#include "engine/browser/forms/FormValue.h"
#include "platform/gdi/Geometry.h"

namespace qvr {

struct LoaderSink;

// Results of a submission.
inline constexpr int32_t kFormSubmitted = 0;
inline constexpr int32_t kFormCannotSubmit = -1;  // no action URL

class SubmitCursor {
public:
    SubmitCursor(const uint8_t* element, const FormState* state);
    ~SubmitCursor();
    SubmitCursor(const SubmitCursor&) = delete;
    SubmitCursor& operator=(const SubmitCursor&) = delete;

    // Advances to the next item that is on: 0, or -1 at the end.
    int32_t next();
    const char* name() const;
    // Kinds 128, 139 and 140: the kept or read text (the default text when
    // the element has neither); other kinds: the item's value.
    const char* value() const;

private:
    FormElement element_;
    const FormState* state_;
    const FormValue* current_ = nullptr;  // the kept or read value of the item's element
    const uint8_t* currentKey_ = nullptr;
    FormValue read_;  // a value read from a live control
};

// Whether a submission gives the element a cursor: kinds 131 and 133 only
// when they are the activated element, kind 134 never.
bool FormElementSubmits(const uint8_t* element, const uint8_t* activated);

// The URL a submission of the form goes to; false without action URL.
// `point` (the point in an activated image button, already scaled to the
// image) adds the two pairs name.x and name.y first.
bool FormSubmissionUrl(const FormState* state, const uint8_t* activated, const POINT* point, std::string* url);

// Builds the URL and navigates to it: reload, replacing the document stack,
// tap origin 3, a new history entry. kFormSubmitted or kFormCannotSubmit.
int32_t FormSubmit(const FormState* state, const uint8_t* activated, const POINT* point, LoaderSink* sink);

}  // namespace qvr
