#include "platform/objectstore/SortKey.h"

#include "platform/objectstore/RecordCodec.h"
#include "platform/text/WideText.h"

namespace plat {

namespace {

constexpr uint8_t kUnknownFirst = 0x00;
constexpr uint8_t kPresent = 0x01;
constexpr uint8_t kUnknownLast = 0x02;

bool isNumeric(PropType type) {
    switch (type) {
    case PropType::I2:
    case PropType::I4:
    case PropType::UI2:
    case PropType::UI4:
    case PropType::FileTime: return true;
    default: return false;
    }
}

// Signed and unsigned 64-bit values in one order: a sign byte, then the value.
void appendNumber(std::vector<uint8_t>& key, bool negative, uint64_t bits) {
    key.push_back(negative ? 0x00 : 0x01);
    for (int shift = 56; shift >= 0; shift -= 8) {
        key.push_back(static_cast<uint8_t>(bits >> shift));
    }
}

void appendText(std::vector<uint8_t>& key, const std::u16string& text, bool ignoreCase) {
    // Written through a pointer into room for the longest key the text can
    // make (every byte escaped), then cut to what was written.
    const size_t start = key.size();
    key.resize(start + 4 * text.size() + 2);
    uint8_t* at = key.data() + start;
    auto put = [&at](uint8_t b) {
        *at++ = b;
        if (b == 0x00) {
            *at++ = 0xFF;
        }
    };
    for (char16_t c : text) {
        char16_t unit = ignoreCase ? wideToLower(c) : c;
        put(static_cast<uint8_t>(unit >> 8));
        put(static_cast<uint8_t>(unit));
    }
    *at++ = 0x00;
    *at++ = 0x00;
    key.resize(static_cast<size_t>(at - key.data()));
}

std::optional<std::vector<uint8_t>> keyOf(const SortOrder& order, const Property& value) {
    bool wantText = order.type == PropType::String;
    if (wantText != (value.type == PropType::String) || (!wantText && !isNumeric(value.type))) {
        return std::nullopt;
    }
    std::vector<uint8_t> key;
    // At most: the mark, two bytes per unit each doubled by a 0x00 escape and
    // the end; or the mark, the sign and eight bytes.
    key.reserve(value.type == PropType::String ? 1 + 4 * value.text.size() + 2 : 10);
    key.push_back(kPresent);
    if (value.type == PropType::String) {
        appendText(key, value.text, order.ignoreCase);
    } else if (value.type == PropType::FileTime) {
        uint64_t bits = (static_cast<uint64_t>(value.fileTime.dwHighDateTime) << 32) | value.fileTime.dwLowDateTime;
        appendNumber(key, false, bits);
    } else {
        int64_t v = RecordCodec::normalizedInteger(value.type, value.integer);
        appendNumber(key, v < 0, static_cast<uint64_t>(v));
    }
    if (order.descending) {
        for (size_t i = 1; i < key.size(); ++i) {
            key[i] = static_cast<uint8_t>(~key[i]);
        }
    }
    return key;
}

}  // namespace

bool SortKey::isSortable(PropType type) { return type == PropType::String || isNumeric(type); }

bool SortKey::isComparable(const SortOrder& order, PropType type) {
    if (order.type == PropType::String) {
        return type == PropType::String;
    }
    return isNumeric(order.type) && isNumeric(type);
}

std::optional<std::vector<uint8_t>> SortKey::forRecord(const SortOrder& order, const std::vector<Property>& props) {
    for (const Property& p : props) {
        if (p.id == order.propId && !p.missing) {
            return keyOf(order, p);
        }
    }
    return std::vector<uint8_t>{order.unknownFirst ? kUnknownFirst : kUnknownLast};
}

std::optional<std::vector<uint8_t>> SortKey::forValue(const SortOrder& order, const Property& value) {
    return keyOf(order, value);
}

std::optional<std::vector<uint8_t>> SortKey::forInteger(const SortOrder& order, int64_t value) {
    if (!isNumeric(order.type)) {
        return std::nullopt;
    }
    Property p;
    p.type = PropType::I4;
    if (order.type == PropType::FileTime) {
        p.type = PropType::FileTime;
        uint64_t bits = static_cast<uint64_t>(value);
        p.fileTime.dwLowDateTime = static_cast<DWORD>(bits);
        p.fileTime.dwHighDateTime = static_cast<DWORD>(bits >> 32);
    } else {
        // The value as the order's own type holds it, so that a seek for a
        // 32-bit unsigned key finds the value the record stores.
        p.type = order.type;
        p.integer = value;
    }
    return keyOf(order, p);
}

}  // namespace plat
