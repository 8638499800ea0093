#pragma once
// Builds form element records for form tests: text fields, check boxes,
// hidden fields, buttons, lists with their options, radio groups, and the
// form around them with its action URL.

#include <string>
#include <vector>

#include "engine/browser/forms/FormElement.h"
#include "engine/browser/page/LayoutRecords.h"
#include "platform/gdi/Geometry.h"
#include "tests/engine/browser/PageBuilder.h"

namespace qvr::test {

inline constexpr uint8_t kFormFlagRequest = 0x10;  // flag bit 4: "?", "&" and "="
inline constexpr uint8_t kItemFlagOn = 0x10;       // checked, selected by default

inline Node named(uint8_t kind, const std::string& text) { return textNode(kind, text); }

// An element with its rectangle, `fixed` further big-endian 16-bit fields,
// and a name and value when given.
inline Node element(uint8_t kind, RECT r, std::vector<int> fixed, const std::string& name, const std::string& value,
                    uint8_t flags = 0) {
    Node n{kind, flags, rectFields(r.left, r.top, r.right, r.bottom), {}, {}};
    for (int v : fixed)
        appendBig(n.fixed, static_cast<uint32_t>(v), 2);
    if (!name.empty())
        n.children.push_back(named(128, name));
    if (!value.empty())
        n.children.push_back(named(129, value));
    return n;
}

inline Node textField(RECT r, const std::string& name, const std::string& value, int maxLength = 0, uint8_t flags = 0) {
    return element(kFormText, r, {maxLength}, name, value, flags);
}
inline Node checkBox(RECT r, const std::string& name, const std::string& value, bool on) {
    return element(kFormCheckBox, r, {}, name, value, on ? kItemFlagOn : 0);
}
inline Node hidden(const std::string& name, const std::string& value) {
    return Node{kFormHidden, 0, {}, {}, {named(128, name), named(129, value)}};
}
inline Node button(uint8_t kind, RECT r, const std::string& name, const std::string& value, const std::string& label) {
    Node n = element(kind, r, {}, name, value);
    n.children.push_back(named(130, label));
    return n;
}
inline Node option(const std::string& value, const std::string& label, bool on = false) {
    return Node{
        kFormOption, static_cast<uint8_t>(on ? kItemFlagOn : 0), {}, {}, {named(129, value), named(130, label)}};
}
inline Node list(uint8_t kind, RECT r, const std::string& name, int selected, std::vector<Node> options) {
    Node n = element(kind, r, kind == kFormMultipleList ? std::vector<int>{} : std::vector<int>{selected}, name, "");
    for (Node& o : options)
        n.children.push_back(std::move(o));
    return n;
}
inline Node radio(RECT r, const std::string& value, bool on) {
    return Node{kFormRadio,
                static_cast<uint8_t>(on ? kItemFlagOn : 0),
                rectFields(r.left, r.top, r.right, r.bottom),
                {},
                {named(129, value)}};
}
inline Node radioGroup(const std::string& name, std::vector<Node> radios) {
    Node n{kFormRadioGroup, 0, {}, {}, {named(128, name)}};
    for (Node& r : radios)
        n.children.push_back(std::move(r));
    return n;
}
// A form at `r` with its action URL (none when empty) and its elements.
inline Node formNode(RECT r, std::vector<Node> elements, bool requestForm, const std::string& action) {
    Node n = form(r.left, r.top, r.right, r.bottom, {});
    n.flags = requestForm ? kFormFlagRequest : 0;
    if (!action.empty())
        n.children.push_back(textNode(kKindString, action));
    for (Node& e : elements)
        n.children.push_back(std::move(e));
    return n;
}

}  // namespace qvr::test
