#include "browser/BuiltInPageResources.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvrweb {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kKindBlock = 1;
constexpr uint8_t kKindString = 2;
constexpr uint8_t kKindPage = 3;
constexpr uint8_t kKindTitle = 128;  // under a page; the text of a run too
constexpr uint8_t kKindTextRun = 129;
constexpr uint16_t kPageWidth = 240;
constexpr uint16_t kPageHeight = 320;
constexpr uint16_t kLineHeight = 20;

void appendWord(Bytes& bytes, uint16_t word) {
    bytes.push_back(static_cast<uint8_t>(word >> 8));
    bytes.push_back(static_cast<uint8_t>(word));
}

void appendRect(Bytes& bytes, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
    appendWord(bytes, left);
    appendWord(bytes, top);
    appendWord(bytes, right);
    appendWord(bytes, bottom);
}

Bytes text(std::string_view value) {
    Bytes bytes(value.begin(), value.end());
    bytes.push_back(0);
    return bytes;
}

// A short-form record: kind, no flags, its length, the fixed fields, the body.
Bytes record(uint8_t kind, const Bytes& fixed, const Bytes& body) {
    Bytes bytes = {kind, 0, 0, 0};
    bytes.insert(bytes.end(), fixed.begin(), fixed.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
    bytes[2] = static_cast<uint8_t>(bytes.size() >> 8);
    bytes[3] = static_cast<uint8_t>(bytes.size());
    return bytes;
}

// One line of black text in the standard font across the page.
Bytes textLine(uint16_t top, std::string_view line) {
    Bytes fixed;
    appendRect(fixed, 4, top, kPageWidth - 4, top + kLineHeight);
    fixed.insert(fixed.end(), {0, 0, 0, 0});  // colour black, font 0
    return record(kKindTextRun, fixed, record(kKindTitle, {}, text(line)));
}

// A page that lives an hour, of content kind 7, as wide and high as the screen.
Bytes page(std::string_view url, std::string_view title, const std::vector<std::string_view>& lines) {
    Bytes fixed = {0, 0, 0x0E, 0x10, 0, 0, 0, 7};
    appendWord(fixed, kPageWidth);
    appendWord(fixed, kPageHeight);
    fixed.insert(fixed.end(), {0, 0});
    Bytes runs;
    uint16_t top = 0;
    for (std::string_view line : lines) {
        const Bytes run = textLine(top, line);
        runs.insert(runs.end(), run.begin(), run.end());
        top = static_cast<uint16_t>(top + kLineHeight);
    }
    Bytes blockFixed;
    appendRect(blockFixed, 0, 0, kPageWidth, top);
    Bytes body = record(kKindString, {}, text(url));
    const Bytes titled = record(kKindTitle, {}, text(title));
    const Bytes block = record(kKindBlock, blockFixed, runs);
    body.insert(body.end(), titled.begin(), titled.end());
    body.insert(body.end(), block.begin(), block.end());
    return record(kKindPage, fixed, body);
}

}  // namespace

void AddBuiltInPageResources(plat::ui::ResourceModule& module) {
    module.addNamedData(kRcDataResourceType, std::u16string(kSplashResourceName),
                        page("splash:", "QVRWeb", {"QVRWeb", "Mobile Internet"}));
}

}  // namespace qvrweb
