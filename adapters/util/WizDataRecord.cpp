#include "adapters/util/WizDataRecord.h"

#include <array>

#include "platform/bytes/ByteOrder.h"
#include "platform/mail/MailClientKey.h"

namespace qvrutil {

namespace {

// The platform's Internet network identifier {436EF144-B4FB-4863-A041-8F905A62C572}
// in binary GUID layout (first three groups little-endian).
constexpr uint8_t kInternetNetwork[16] = {0x44, 0xF1, 0x6E, 0x43, 0xFB, 0xB4, 0x63, 0x48,
                                          0xA0, 0x41, 0x8F, 0x90, 0x5A, 0x62, 0xC5, 0x72};

// Header fields after the offsets.
constexpr uint32_t kHeaderTail[5] = {3677, 15, 3, 2048, 25};

// Offsets of the offset fields, in the order of the texts.
enum TextSlot { Email, Type, Incoming, Smtp, UserId, Password, Empty, Account, Transport, kSlotCount };
constexpr size_t kFirstOffsetField = 28;

void putU32(std::vector<uint8_t>& out, size_t at, uint32_t value) { plat::bytes::storeLE32(out.data() + at, value); }

// The header's fields, which the record's size was checked to hold.
uint32_t getU32(const std::vector<uint8_t>& in, size_t at) { return plat::bytes::readLE32(in.data() + at); }

// Scrambles (or unscrambles) UTF-16 unit by unit from the header on.
void transformTextArea(std::vector<uint8_t>& record, bool scrambling) {
    const std::array<uint8_t, 7> key = plat::mail::wizardDataKey();
    for (size_t at = kWizDataHeaderSize, unit = 0; at + 1 < record.size(); at += 2, ++unit) {
        record[at] ^= key[unit % 7];
        record[at + 1] = scrambling ? key[(unit + 4) % 7] : 0;
    }
}

}  // namespace

std::vector<uint8_t> WizDataRecord::build(const WizDataFields& fields) {
    const std::u16string* texts[kSlotCount];
    static const std::u16string empty;
    static const std::u16string transport = u"mailtrns.dll";
    texts[Email] = &fields.emailAddress;
    texts[Type] = &fields.typeText;
    texts[Incoming] = &fields.incomingServer;
    texts[Smtp] = &fields.smtpServer;
    texts[UserId] = &fields.userId;
    texts[Password] = &fields.password;
    texts[Empty] = &empty;
    texts[Account] = &fields.accountName;
    texts[Transport] = &transport;

    size_t chars = 0;
    for (const std::u16string* text : texts)
        chars += text->size();
    const size_t length = 2 * (chars + 52);
    std::vector<uint8_t> record(length, 0);
    putU32(record, 0, kWizDataHeaderSize);
    putU32(record, 4, static_cast<uint32_t>(length));
    putU32(record, 8, 110);
    for (size_t i = 0; i < 16; ++i)
        record[12 + i] = kInternetNetwork[i];
    for (size_t i = 0; i < 5; ++i)
        putU32(record, 64 + 4 * i, kHeaderTail[i]);

    size_t at = kWizDataHeaderSize;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        putU32(record, kFirstOffsetField + 4 * slot, static_cast<uint32_t>(at));
        for (char16_t c : *texts[slot]) {
            record[at] = static_cast<uint8_t>(c);
            record[at + 1] = static_cast<uint8_t>(c >> 8);
            at += 2;
        }
        at += 2;  // terminating zero
    }
    scramble(record);
    return record;
}

std::optional<WizDataFields> WizDataRecord::parse(const std::vector<uint8_t>& scrambled) {
    if (scrambled.size() < kWizDataHeaderSize || getU32(scrambled, 0) != kWizDataHeaderSize)
        return std::nullopt;
    std::vector<uint8_t> record = scrambled;
    unscramble(record);

    // A text runs from its offset to the next one (the password to the empty text's).
    auto textAt = [&](int slot) -> std::optional<std::u16string> {
        const size_t begin = getU32(record, kFirstOffsetField + 4 * slot);
        const size_t end = getU32(record, kFirstOffsetField + 4 * (slot + 1));
        if (begin < kWizDataHeaderSize || end < begin || end > record.size() || begin % 2 != 0)
            return std::nullopt;
        std::u16string text;
        for (size_t at = begin; at + 1 < end && text.size() < kWizDataMaxTextChars; at += 2) {
            const char16_t c = static_cast<char16_t>(plat::bytes::readLE16(record.data() + at));
            if (c == 0)
                break;
            text.push_back(c);
        }
        return text;
    };

    WizDataFields fields;
    std::u16string* targets[] = {&fields.emailAddress, &fields.typeText, &fields.incomingServer,
                                 &fields.smtpServer,   &fields.userId,   &fields.password};
    for (int slot = Email; slot <= Password; ++slot) {
        auto text = textAt(slot);
        if (!text)
            return std::nullopt;
        *targets[slot] = std::move(*text);
    }
    return fields;
}

void WizDataRecord::scramble(std::vector<uint8_t>& record) { transformTextArea(record, true); }

void WizDataRecord::unscramble(std::vector<uint8_t>& record) { transformTextArea(record, false); }

}  // namespace qvrutil
