/*
 * Turns a tree of Node values into the big-endian record bytes that the page code reads. The
 * factories fill in a record's kind number and fixed fields; build() then serialises the tree from
 * the leaves up, because a record's size is known once its children are finished. The same kind
 * number stands for different records under different parents: 129 is a colour table in a page, a
 * text run in a block and the URL text in a link. VectorRecordSet offers the built records through
 * the RecordSet interface.
 */
#pragma once
// Builds page records for layout and painting tests: nodes with their fixed
// fields, data and children, laid out in the short form.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/browser/page/PageRecord.h"
#include "engine/browser/page/RecordSet.h"
#include "platform/bytes/ByteOrder.h"

namespace qvr::test {

using Bytes = std::vector<uint8_t>;

// The factories initialise the members by position, so their order must not change.
struct Node {
    uint8_t kind = 0;
    uint8_t flags = 0;
    Bytes fixed;  // the fields after the 4-byte header
    Bytes data;
    std::vector<Node> children;
};

inline void appendBig(Bytes& out, uint32_t value, int size) {
    plat::bytes::appendBE(out, value, static_cast<size_t>(size));
}

inline Bytes build(const Node& node) {
    Bytes body = node.fixed;
    // The low two flag bits give the number of filler bytes between the fixed fields and the data:
    // flags 2 puts in two, while 0x10, 0x20 and 0x40 put in none.
    for (int i = 0; i < (node.flags & 3); ++i)
        body.push_back(0xEE);
    body.insert(body.end(), node.data.begin(), node.data.end());
    for (const Node& child : node.children) {
        const Bytes bytes = build(child);
        body.insert(body.end(), bytes.begin(), bytes.end());
    }
    Bytes out{node.kind, node.flags};
    // The size includes the header: textNode(2, "ab") has 3 data bytes and becomes 02 00 00 07 61
    // 62 00. With a two-byte size field, a whole record must stay within 65535 bytes.
    appendBig(out, static_cast<uint32_t>(body.size() + 4), 2);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes rectFields(int left, int top, int right, int bottom) {
    Bytes out;
    for (int v : {left, top, right, bottom})
        appendBig(out, static_cast<uint32_t>(v), 2);
    return out;
}

inline Node textNode(uint8_t kind, const std::string& text) {
    Node n{kind, 0, {}, Bytes(text.begin(), text.end()), {}};
    n.data.push_back(0);
    return n;
}

inline Node run(int left, int top, int right, int bottom, const std::string& text, int font = 0, uint32_t colour = 0,
                uint8_t flags = 0) {
    Node n{129, flags, rectFields(left, top, right, bottom), {}, {textNode(128, text)}};
    // The colour is written as red, green, blue, so 0xFF0000 is red, unlike in a COLORREF, whose
    // lowest byte is red.
    appendBig(n.fixed, colour, 3);
    n.fixed.push_back(static_cast<uint8_t>(font));
    return n;
}

inline Node rule(int left, int top, int right, int bottom, uint8_t flags = 0) {
    return Node{130, flags, rectFields(left, top, right, bottom), {}, {}};
}

inline Node image(int left, int top, int right, int bottom, const Bytes& bitmap, int width, int height) {
    Node n{131, 0, rectFields(left, top, right, bottom), {}, {Node{128, 0, {}, bitmap, {}}}};
    appendBig(n.fixed, static_cast<uint32_t>(width), 2);
    appendBig(n.fixed, static_cast<uint32_t>(height), 2);
    return n;
}

inline Node block(int left, int top, int right, int bottom, std::vector<Node> children) {
    return Node{1, 0, rectFields(left, top, right, bottom), {}, std::move(children)};
}

inline Node subPage(int left, int top, int right, int bottom, const std::string& url) {
    return Node{10, 0, rectFields(left, top, right, bottom), {}, {textNode(2, url)}};
}

inline Node form(int left, int top, int right, int bottom, std::vector<Node> elements) {
    return Node{11, 0, rectFields(left, top, right, bottom), {}, std::move(elements)};
}

// A form element with the rectangle and `extra` bytes of further fixed fields.
inline Node formElement(uint8_t kind, int left, int top, int right, int bottom, int extra = 0) {
    Node n{kind, 0, rectFields(left, top, right, bottom), {}, {}};
    n.fixed.resize(n.fixed.size() + static_cast<size_t>(extra), 0);
    return n;
}

inline Node colourTable(const Bytes& triples) { return Node{129, 0, {}, triples, {}}; }

inline Node page(const std::string& url, int width, int height, std::vector<Node> children, uint32_t contentKind = 0) {
    Node n{3, 0, {}, {}, {}};
    appendBig(n.fixed, 0, 4);
    // Lands at offset 8 of the built record, after the header and the first 4-byte field.
    appendBig(n.fixed, contentKind, 4);
    appendBig(n.fixed, static_cast<uint32_t>(width), 2);
    appendBig(n.fixed, static_cast<uint32_t>(height), 2);
    appendBig(n.fixed, 0, 2);
    // The URL goes in front, so the first of `children` is child 1 of a page with a URL and child
    // 0 of one without.
    if (!url.empty())
        n.children.push_back(textNode(2, url));
    for (Node& child : children)
        n.children.push_back(std::move(child));
    return n;
}

// The `index`th child of a record, its children starting at `offset`.
inline uint8_t* childAt(uint8_t* record, uint32_t offset, int index) {
    uint8_t* child = RecordData(record, offset);
    // The walk does not look for the end of the record, so `index` must name a child that exists.
    for (int i = 0; i < index; ++i)
        child = NextRecord(child);
    return child;
}

// A record set over copies of whole records.
class VectorRecordSet final : public RecordSet {
public:
    explicit VectorRecordSet(std::vector<Bytes> records) : records(std::move(records)) {}
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override { return --references; }  // lives on the test's stack
    int32_t GetCount() override { return static_cast<int32_t>(records.size()); }
    // The pointer leads into the stored bytes: what is written through it changes `records`, and
    // replacing `records` makes it invalid.
    uint8_t* GetRecord(int32_t index) override {
        return index >= 0 && index < GetCount() ? records[static_cast<size_t>(index)].data() : nullptr;
    }
    std::vector<Bytes> records;
    uint32_t references = 1;
};

}  // namespace qvr::test
