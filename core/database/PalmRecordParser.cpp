#include "core/database/PalmRecordParser.h"

#include <cstring>
#include <vector>

#include "platform/text/WideText.h"

namespace velmora::palm {

using records::FieldValue;
using records::RecordFields;

namespace {

// Splits the record into its NUL-terminated texts, as many as asked for.
std::optional<std::vector<std::string_view>> splitTexts(std::span<const uint8_t> bytes, size_t wanted) {
    std::vector<std::string_view> texts;
    texts.reserve(wanted);
    size_t at = 0;
    while (texts.size() < wanted) {
        if (at >= bytes.size()) {
            return std::nullopt;
        }
        const uint8_t* start = bytes.data() + at;
        const void* nul = std::memchr(start, 0, bytes.size() - at);
        if (!nul) {
            return std::nullopt;
        }
        size_t length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - start);
        texts.emplace_back(reinterpret_cast<const char*>(start), length);
        at += length + 1;
    }
    return texts;
}

bool setField(RecordFields& record, uint16_t kind, uint16_t propId, FieldValue value) {
    auto index = records::fieldIndex(kind, propId);
    if (!index || record[*index].isText != value.isText) {
        return false;
    }
    record[*index] = std::move(value);
    return true;
}

}  // namespace

uint16_t recordKindOf(FileRecordType type) {
    switch (type) {
        case FileRecordType::Phone: return 0;
        case FileRecordType::Country: return 1;
        case FileRecordType::Isp: return 2;
        case FileRecordType::ConnType: return 3;
        case FileRecordType::Protocol: return 5;
        case FileRecordType::Roaming: return 6;
        case FileRecordType::ProxyServer: return 8;
    }
    return records::kRecordKinds;
}

uint16_t recordKindOf(TocRecordKind kind) { return kind == TocRecordKind::MailPreset ? 4 : 7; }

int32_t parsePlainNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

uint32_t packDeviceCode(std::string_view code) {
    if (code.size() < 4) {
        return 0;
    }
    uint32_t packed = 0;
    for (size_t i = 0; i < 4; ++i) {
        packed = (packed << 8) | static_cast<uint8_t>(code[i]);
    }
    return packed;
}

std::optional<RecordFields> parseRecord(std::span<const FieldSpec> specs, uint16_t kind,
                                        std::span<const uint8_t> fields, const Unscrambler& unscramble) {
    auto texts = splitTexts(fields, specs.size());
    if (!texts) {
        return std::nullopt;
    }
    RecordFields record = records::emptyRecord(kind);
    if (record.empty()) {
        return std::nullopt;
    }
    auto number = [](int32_t v) { return FieldValue::ofNumber(static_cast<uint32_t>(v)); };
    bool ok = true;
    for (size_t i = 0; i < specs.size() && ok; ++i) {
        const FieldSpec& spec = specs[i];
        std::string_view text = (*texts)[i];
        switch (spec.encoding) {
            case FieldEncoding::Skipped:
                break;
            case FieldEncoding::PlainNumber:
                ok = setField(record, kind, spec.propId, number(parsePlainNumber(text)));
                break;
            case FieldEncoding::Text:
                ok = setField(record, kind, spec.propId, FieldValue::ofText(plat::ansiToWide(text)));
                break;
            case FieldEncoding::ScrambledNumber:
                ok = setField(record, kind, spec.propId, number(parsePlainNumber(unscramble(text))));
                break;
            case FieldEncoding::TextAndNumber:
                ok = setField(record, kind, spec.propId, FieldValue::ofText(plat::ansiToWide(text))) &&
                     setField(record, kind, spec.second, number(parsePlainNumber(text)));
                break;
            case FieldEncoding::DeviceCode: {
                uint32_t code = packDeviceCode(unscramble(text));
                ok = setField(record, kind, spec.propId, FieldValue::ofNumber(code)) &&
                     setField(record, kind, spec.second, FieldValue::ofNumber(code));
                break;
            }
            case FieldEncoding::UnscrambledText:
                ok = setField(record, kind, spec.propId, FieldValue::ofText(plat::ansiToWide(unscramble(text))));
                break;
            case FieldEncoding::ImapFlag:
                if (!text.empty() && text[0] == '1') {
                    auto pop = records::fieldIndex(kind, kPopServer);
                    auto imap = records::fieldIndex(kind, kImapServer);
                    ok = pop && imap;
                    if (ok) {
                        record[*imap].text = std::move(record[*pop].text);
                        record[*pop].text.clear();
                    }
                }
                break;
        }
    }
    if (!ok) {
        return std::nullopt;
    }
    return record;
}

}  // namespace velmora::palm
