// Bookmark files come from anywhere (copied onto the device, written by other
// programs), and their names from page titles. The input is read as a file's
// content: the address found must be one line of it, without CR or LF. The
// same bytes read as a title (wide characters) must, when accepted as a file
// name, hold no separator, colon, control character or "..".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "browser/BookmarkFiles.h"

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    if (auto url = qvrweb::ParseBookmarkUrl(content)) {
        check(url->find_first_of("\r\n") == std::string::npos);
        check(content.find(*url) != std::string_view::npos);
    }
    std::u16string title;
    for (size_t i = 0; i + 1 < size; i += 2) {
        title.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    if (qvrweb::IsSafeBookmarkName(title)) {
        check(!title.empty());
        check(title.find(u"..") == std::u16string::npos);
        for (char16_t c : title) {
            check(c >= 0x20 && c != u'\\' && c != u'/' && c != u':');
        }
    }
    check(qvrweb::IsSafeBookmarkUrl(title) ==
          (title.find(u'\r') == std::u16string::npos && title.find(u'\n') == std::u16string::npos));
    return 0;
}
