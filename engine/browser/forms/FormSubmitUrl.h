#pragma once
// The URL a form submission navigates to: the form's action URL, the first
// separator, then the name/value pairs. A form whose flag bit 4 is set uses
// "?" before the pairs, "&" between them and "=" between name and value (the
// request form); any other form uses the byte 0x01 in all three places, so
// that the pairs travel as the URL's tail.
//
// Names and values go in as they are: the URL request percent-encodes the
// parts before the tail when it is sent, and the tail travels raw, as the
// proxy expects. A byte 0x01 inside a name or value (it cannot be typed; it
// can only come from a page or a stored form state) is dropped, so that no
// value can start the tail or a pair of it.

#include <string>
#include <string_view>

namespace qvr {

class FormSubmitUrl {
public:
    FormSubmitUrl(std::string_view action, bool requestForm);

    // Appends one pair: the separator before it, the name, the separator
    // between, the value.
    void addPair(std::string_view name, std::string_view value);
    const std::string& url() const { return url_; }

private:
    void append(std::string_view text);

    std::string url_;
    char between_;
    char joiner_;
    bool first_ = true;
};

}  // namespace qvr
