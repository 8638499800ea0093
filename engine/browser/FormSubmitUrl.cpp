/*
 * Builds the submission URL by appending to one string: the constructor adds the action and the
 * opening separator, then each addPair adds one encoded pair in call order.
 */
#include "engine/browser/FormSubmitUrl.h"

#include "core/services/UrlCodec.h"

namespace qvr {

namespace {

constexpr char kTailSeparator = 0x01;

bool keptInPair(unsigned char c) {
    // Bytes from 0x80 up fail every range, so UTF-8 text is encoded byte by byte.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

FormSubmitUrl::FormSubmitUrl(std::string_view action, bool requestForm)
    : url_(action), between_(requestForm ? '&' : kTailSeparator), joiner_(requestForm ? '=' : kTailSeparator) {
    // Added even when no pair follows, so a request form without fields ends in "?".
    url_.push_back(requestForm ? '?' : kTailSeparator);
}

void FormSubmitUrl::addPair(std::string_view name, std::string_view value) {
    if (!first_) {
        url_.push_back(between_);
    }
    first_ = false;
    percentEncode(url_, name, keptInPair);
    url_.push_back(joiner_);
    percentEncode(url_, value, keptInPair);
}

std::string FormSubmitUrl::encode(std::string_view text) {
    std::string out;
    percentEncode(out, text, keptInPair);
    return out;
}

}  // namespace qvr
