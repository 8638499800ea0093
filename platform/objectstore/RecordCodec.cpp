/*
 * Packs a record's properties, and a database's sort orders, into flat little-endian byte strings
 * and unpacks them again. A property is written as its id and type word, two bytes each, followed
 * by the value; texts and blobs carry a 32-bit length in front. Nothing records how many
 * properties there are, so decoding walks from header to header and must end exactly at the last
 * byte. Encoding and decoding therefore have to agree on the width of each type. No state is kept
 * between calls; changing a stored record means decoding it, merging the changes and encoding the
 * result.
 */
#include "platform/objectstore/RecordCodec.h"

#include <cstring>

#include "platform/bytes/ByteOrder.h"

namespace plat {

using bytes::appendLE16;
using bytes::appendLE32;
using bytes::ByteReader;

namespace {

// The number of properties in a record's bytes, by their headers and
// lengths alone, so that decoding allocates the list once; counts up to the
// first malformed property.
size_t propertyCount(const uint8_t* data, size_t size) {
    size_t count = 0;
    ByteReader in(data, size);
    while (in.has(4)) {
        // The id plays no part in the count; the check for four bytes above covers both it and the
        // type word that is read next.
        in.skip(2);
        uint64_t value = 0;
        switch (static_cast<PropType>(*in.le16())) {
        case PropType::I2:
        case PropType::UI2: value = 2; break;
        case PropType::I4:
        case PropType::UI4: value = 4; break;
        case PropType::FileTime: value = 8; break;
        case PropType::String: {
            auto units = in.le32();
            if (!units) {
                return count;
            }
            // Widened before doubling: 0x80000000 units would wrap to a length of 0 in 32 bits and
            // pass as an empty text.
            value = 2 * static_cast<uint64_t>(*units);  // UTF-16 units
            break;
        }
        case PropType::Blob: {
            auto bytes = in.le32();
            if (!bytes) {
                return count;
            }
            value = *bytes;
            break;
        }
        default: return count;
        }
        if (!in.skip(value)) {
            return count;
        }
        ++count;
    }
    return count;
}

}  // namespace

bool RecordCodec::isKnownType(PropType type) {
    switch (type) {
    case PropType::I2:
    case PropType::I4:
    case PropType::UI2:
    case PropType::UI4:
    case PropType::FileTime:
    case PropType::String:
    case PropType::Blob: return true;
    }
    // Reached by a value cast from a raw number that matches no enumerator.
    return false;
}

// Cuts a value to the width of its type and widens it again with that type's signedness, so that
// equal stored bits give equal integers. For example, 0xFFFE becomes -2 as I2 but stays 65534 as
// UI2, and -1 as UI4 becomes 4294967295. Types that are not integers pass through unchanged.
int64_t RecordCodec::normalizedInteger(PropType type, int64_t value) {
    switch (type) {
    case PropType::I2: return static_cast<int16_t>(value);
    case PropType::UI2: return static_cast<uint16_t>(value);
    case PropType::I4: return static_cast<int32_t>(value);
    case PropType::UI4: return static_cast<uint32_t>(value);
    default: return value;
    }
}

std::vector<uint8_t> RecordCodec::encode(const std::vector<Property>& props) {
    // The size first, so that the bytes are written into one allocation.
    size_t size = 0;
    // These sizes must match what the second loop writes, since that loop has no bounds check. A
    // UI2 property takes 4 + 2 = 6 bytes and the text "ab" takes 4 + 4 + 2 * 2 = 12, so a record
    // of both is 18 bytes.
    for (const Property& p : props) {
        size += 4;
        switch (p.type) {
        case PropType::I2:
        case PropType::UI2: size += 2; break;
        case PropType::I4:
        case PropType::UI4: size += 4; break;
        case PropType::FileTime: size += 8; break;
        case PropType::String: size += 4 + 2 * p.text.size(); break;
        case PropType::Blob: size += 4 + p.blob.size(); break;
        }
    }
    // Written through a pointer into the sized buffer: no capacity check
    // per byte.
    std::vector<uint8_t> out(size);
    uint8_t* at = out.data();
    // The write position is captured by reference, so the helpers and the blob copy below advance
    // the same pointer.
    auto put16 = [&at](uint16_t v) {
        *at++ = static_cast<uint8_t>(v);
        *at++ = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&put16](uint32_t v) {
        put16(static_cast<uint16_t>(v));
        put16(static_cast<uint16_t>(v >> 16));
    };
    for (const Property& p : props) {
        put16(p.id);
        put16(static_cast<uint16_t>(p.type));
        switch (p.type) {
        case PropType::I2:
        case PropType::UI2: put16(static_cast<uint16_t>(p.integer)); break;
        case PropType::I4:
        case PropType::UI4: put32(static_cast<uint32_t>(p.integer)); break;
        case PropType::FileTime:
            put32(p.fileTime.dwLowDateTime);
            put32(p.fileTime.dwHighDateTime);
            break;
        case PropType::String:
            put32(static_cast<uint32_t>(p.text.size()));
            for (char16_t c : p.text) {
                put16(static_cast<uint16_t>(c));
            }
            break;
        case PropType::Blob:
            put32(static_cast<uint32_t>(p.blob.size()));
            // An empty vector may have a null data pointer, which memcpy must not be given even
            // for zero bytes.
            if (!p.blob.empty()) {
                std::memcpy(at, p.blob.data(), p.blob.size());
                at += p.blob.size();
            }
            break;
        }
    }
    return out;
}

// Gives nullopt for a truncated value or an unknown type, never a partial list. Properties come
// back in stored order, and repeated ids are kept as they are.
std::optional<std::vector<Property>> RecordCodec::decode(const uint8_t* data, size_t size) {
    std::vector<Property> props;
    // Tested before the pointer, so a record without properties may come with null data and still
    // decodes to an empty list.
    if (size == 0) {
        return props;
    }
    if (!data) {
        return std::nullopt;
    }
    // Only a capacity hint: the count stops early on malformed bytes, and the loop below does its
    // own checking.
    props.reserve(propertyCount(data, size));
    ByteReader in(data, size);
    while (!in.atEnd()) {
        if (!in.has(4)) {
            return std::nullopt;
        }
        Property p;
        p.id = *in.le16();
        p.type = static_cast<PropType>(*in.le16());
        switch (p.type) {
        case PropType::I2:
        case PropType::UI2:
            if (!in.has(2)) {
                return std::nullopt;
            }
            // The reader delivers unsigned bits; normalizing restores the sign, so stored 0xFFFF
            // reads as -1 for I2 and 65535 for UI2.
            p.integer = normalizedInteger(p.type, *in.le16());
            break;
        case PropType::I4:
        case PropType::UI4:
            if (!in.has(4)) {
                return std::nullopt;
            }
            p.integer = normalizedInteger(p.type, *in.le32());
            break;
        case PropType::FileTime:
            if (!in.has(8)) {
                return std::nullopt;
            }
            p.fileTime.dwLowDateTime = *in.le32();
            p.fileTime.dwHighDateTime = *in.le32();
            break;
        case PropType::String: {
            if (!in.has(4)) {
                return std::nullopt;
            }
            uint32_t units = *in.le32();
            // Checked before the resize, so a corrupt length cannot cause a huge allocation.
            if (!in.has(static_cast<size_t>(units) * 2)) {
                return std::nullopt;
            }
            p.text.resize(units);
            for (uint32_t i = 0; i < units; ++i) {
                p.text[i] = static_cast<char16_t>(*in.le16());
            }
            break;
        }
        case PropType::Blob: {
            if (!in.has(4)) {
                return std::nullopt;
            }
            uint32_t n = *in.le32();
            if (!in.has(n)) {
                return std::nullopt;
            }
            const uint8_t* bytes = in.take(n)->data();
            p.blob.assign(bytes, bytes + n);
            break;
        }
        default: return std::nullopt;
        }
        props.push_back(std::move(p));
    }
    return props;
}

// Replaces in place and appends what is new, which keeps the stored order: ids 5, 9 merged with 9,
// 7 give 5, 9, 7, with the new value at 9. A change may also alter the property's type. Appended
// properties are searched too, so when an id occurs twice among the changes the later one wins.
std::vector<Property> RecordCodec::merge(std::vector<Property> stored, const std::vector<Property>& changes) {
    for (const Property& change : changes) {
        if (change.missing) {
            continue;  // carries no value: writing back a read leaves it absent
        }
        bool replaced = false;
        for (Property& p : stored) {
            if (p.id == change.id) {
                p = change;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            stored.push_back(change);
        }
    }
    return stored;
}

std::vector<uint8_t> RecordCodec::encodeSortOrders(const std::vector<SortOrder>& sorts) {
    std::vector<uint8_t> out;
    for (const SortOrder& s : sorts) {
        appendLE16(out, s.propId);
        appendLE16(out, static_cast<uint16_t>(s.type));
        // Three flags share one byte: descending with unknownFirst gives 1 | 4 = 5.
        out.push_back(static_cast<uint8_t>((s.descending ? 1 : 0) | (s.ignoreCase ? 2 : 0) | (s.unknownFirst ? 4 : 0)));
    }
    return out;
}

std::optional<std::vector<SortOrder>> RecordCodec::decodeSortOrders(const uint8_t* data, size_t size) {
    constexpr size_t kOrderSize = 5;
    std::vector<SortOrder> sorts;
    // Whole five-byte entries are required here, which is why the loop can read its fields without
    // further checks. Zero bytes, even with a null pointer, mean no sort orders.
    if (size % kOrderSize != 0 || (size > 0 && !data)) {
        return std::nullopt;
    }
    ByteReader in(data, size);
    while (!in.atEnd()) {
        SortOrder s;
        s.propId = *in.le16();
        s.type = static_cast<PropType>(*in.le16());
        uint8_t flags = *in.u8();
        s.descending = flags & 1;
        s.ignoreCase = flags & 2;
        s.unknownFirst = flags & 4;
        sorts.push_back(s);
    }
    return sorts;
}

}  // namespace plat
