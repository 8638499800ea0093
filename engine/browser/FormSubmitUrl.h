#pragma once
// The URL a form submission navigates to: the form's action URL, the first
// separator, then the name/value pairs. A form whose flag bit 4 is set uses
// "?" before the pairs, "&" between them and "=" between name and value (the
// request form); any other form uses the byte 0x01 in all three places, so
// that the pairs travel as the URL's tail.
//
// Names and values are percent-encoded (every byte but ASCII letters, digits
// and "-", ".", "_", "~" becomes "%" and two upper-case hexadecimal digits),
// so that no value can end its pair, start another one or a fragment, or
// leave the tail.

#include <string>
#include <string_view>

namespace qvr {

class FormSubmitUrl {
public:
    FormSubmitUrl(std::string_view action, bool requestForm);

    // Appends one pair: the separator before it, the encoded name, the
    // separator between, the encoded value.
    void addPair(std::string_view name, std::string_view value);
    const std::string& url() const { return url_; }

    static std::string encode(std::string_view text);

private:
    std::string url_;
    char between_;
    char joiner_;
    bool first_ = true;
};

}  // namespace qvr
