/*
 * Builds the submission URL piece by piece, filtering the pairs but not the action.
 */
#include "engine/browser/forms/FormSubmitUrl.h"

namespace qvr {

namespace {

constexpr char kTailSeparator = 0x01;

}  // namespace

FormSubmitUrl::FormSubmitUrl(std::string_view action, bool requestForm)
    : url_(action), between_(requestForm ? '&' : kTailSeparator), joiner_(requestForm ? '=' : kTailSeparator) {
    url_.push_back(requestForm ? '?' : kTailSeparator);
}

void FormSubmitUrl::addPair(std::string_view name, std::string_view value) {
    // The constructor has already written the separator before the first pair: action "a" with x=1
    // and y=2 becomes "a?x=1&y=2" as a request form.
    if (!first_) {
        url_.push_back(between_);
    }
    first_ = false;
    append(name);
    url_.push_back(joiner_);
    append(value);
}

void FormSubmitUrl::append(std::string_view text) {
    for (const char c : text) {
        if (c != kTailSeparator) {
            url_.push_back(c);
        }
    }
}

}  // namespace qvr
