/*
 * Checks two binary layouts byte by byte: the record that carries an account's texts to the mail
 * wizard, and the array of name and server entries built by LdapArray. The wizard record is an
 * 84-byte header, with nine text offsets in it, followed by scrambled UTF-16 texts; the tests
 * build it, unscramble or parse it, and damage copies of it. The array is a row of 528-byte
 * entries, and each call returns the whole new value, which the tests pass into the next call.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "adapters/util/LdapArray.h"
#include "adapters/util/WizDataRecord.h"
#include "platform/mail/MailClientKey.h"

using qvrutil::LdapArray;
using qvrutil::WizDataFields;
using qvrutil::WizDataRecord;

namespace {

// Copies the bytes, since `at` need not be aligned for a uint32_t. The caller must keep at + 4
// within the vector.
uint32_t u32At(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Nearly all the texts differ, so two swapped fields show up in the comparisons.
WizDataFields sampleFields() {
    WizDataFields fields;
    fields.emailAddress = u"anna@example.org";
    fields.typeText = u"POP3";
    fields.incomingServer = u"pop.example.org";
    fields.smtpServer = u"smtp.example.org";
    fields.userId = u"anna";
    fields.password = u"s3cret";
    fields.accountName = u"Work";
    return fields;
}

std::u16string textAt(const std::vector<uint8_t>& plain, size_t at) {
    std::u16string text;
    // Ends at a zero character or at the end of the bytes, whichever comes first. An offset past
    // the end gives an empty text, not a read outside the vector.
    for (; at + 1 < plain.size() && (plain[at] | plain[at + 1]); at += 2)
        text.push_back(static_cast<char16_t>(plain[at] | (plain[at + 1] << 8)));
    return text;
}

}  // namespace

TEST(WizDataRecordTest, HeaderLayoutAndTextOrder) {
    const WizDataFields fields = sampleFields();
    std::vector<uint8_t> record = WizDataRecord::build(fields);
    // The lengths of the nine texts, 77 in all. The 52 added below are 42 characters' worth of
    // header (84 bytes), nine terminating zeros and one more zero character, so the record has 2 *
    // 129 = 258 bytes.
    const size_t chars = 16 + 4 + 15 + 16 + 4 + 6 + 0 + 4 + 12;
    ASSERT_EQ(record.size(), 2 * (chars + 52));
    EXPECT_EQ(u32At(record, 0), 84u);
    EXPECT_EQ(u32At(record, 4), record.size());
    EXPECT_EQ(u32At(record, 8), 110u);
    const uint8_t network[16] = {0x44, 0xF1, 0x6E, 0x43, 0xFB, 0xB4, 0x63, 0x48,
                                 0xA0, 0x41, 0x8F, 0x90, 0x5A, 0x62, 0xC5, 0x72};
    EXPECT_EQ(std::memcmp(record.data() + 12, network, 16), 0);
    // The header adds up without gaps: 16 bytes from 12 to 27, nine offsets from 28 to 63, and
    // these five values from 64 to 83.
    const uint32_t tail[5] = {3677, 15, 3, 2048, 25};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(u32At(record, 64 + 4 * i), tail[i]);

    // The text area is scrambled: high bytes carry key bytes, not zeros.
    const auto key = plat::mail::wizardDataKey();
    // The high byte of 'a' is zero, and XOR with zero leaves the key byte itself. The two bytes of
    // the first character use key bytes 0 and 4.
    EXPECT_EQ(record[85], key[4]);
    EXPECT_EQ(record[84], static_cast<uint8_t>('a' ^ key[0]));

    // Works in place, so the checks on scrambled bytes have to come before it.
    WizDataRecord::unscramble(record);
    const std::u16string expected[9] = {fields.emailAddress,
                                        fields.typeText,
                                        fields.incomingServer,
                                        fields.smtpServer,
                                        fields.userId,
                                        fields.password,
                                        u"",
                                        fields.accountName,
                                        u"mailtrns.dll"};
    EXPECT_EQ(u32At(record, 28), 84u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(textAt(record, u32At(record, 28 + 4 * i)), expected[i]) << "text " << i;
    EXPECT_EQ(record[record.size() - 1], 0);
    EXPECT_EQ(record[record.size() - 2], 0);
}

TEST(WizDataRecordTest, ReadsBackFieldsAndLosesHighBytes) {
    WizDataFields fields = sampleFields();
    fields.password = u"p\u00e4\u0141w";  // ä survives, Ł (0x141) becomes 0x41
    fields.typeText = u"IMAP";
    auto parsed = WizDataRecord::parse(WizDataRecord::build(fields));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->emailAddress, fields.emailAddress);
    EXPECT_EQ(parsed->typeText, u"IMAP");
    EXPECT_EQ(parsed->incomingServer, fields.incomingServer);
    EXPECT_EQ(parsed->smtpServer, fields.smtpServer);
    EXPECT_EQ(parsed->userId, fields.userId);
    EXPECT_EQ(parsed->password, u"p\u00e4\u0041w");
}

// The server after the cut one must still come back whole, which shows that the cut does not shift
// its neighbours.
TEST(WizDataRecordTest, LongTextsAreCutAtNinetyNineCharacters) {
    WizDataFields fields = sampleFields();
    fields.incomingServer = std::u16string(150, u'x');
    auto parsed = WizDataRecord::parse(WizDataRecord::build(fields));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->incomingServer, std::u16string(99, u'x'));
    EXPECT_EQ(parsed->smtpServer, fields.smtpServer);
}

// Each case damages one thing in a copy of a good record, so a refusal can be traced to that
// check.
TEST(WizDataRecordTest, MalformedRecordsAreRefused) {
    const std::vector<uint8_t> good = WizDataRecord::build(sampleFields());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 60)});
    auto badSize = good;
    badSize[0] = 85;
    cases.push_back({"wrong header size", badSize});
    auto offsetOutside = good;
    // Bytes 36 to 39 hold the third offset, 28 + 2 * 4, that of the incoming server. It becomes at
    // least 65535, far beyond the 258 bytes of the record.
    offsetOutside[36] = 0xFF;
    offsetOutside[37] = 0xFF;
    cases.push_back({"offset past the end", offsetOutside});
    auto offsetInHeader = good;
    // Changes the first offset from 84 to 10, which lies inside the record but before the texts.
    offsetInHeader[28] = 10;
    cases.push_back({"offset inside the header", offsetInHeader});
    auto oddOffset = good;
    oddOffset[36] += 1;
    cases.push_back({"text starting inside a character", oddOffset});
    // The header is whole, but just 16 bytes of text remain, eight characters of the address.
    auto truncated = std::vector<uint8_t>(good.begin(), good.begin() + 100);
    cases.push_back({"texts cut off", truncated});
    for (const Case& c : cases)
        EXPECT_FALSE(WizDataRecord::parse(c.bytes)) << c.name;
}

// An entry holds the name at 0, the server at 130 and a 32-bit 1 at 524. A new name goes in front,
// moving "Work" to 528; a known name is rewritten where it stands, so "Work" stays second.
TEST(LdapArrayTest, AddsNewEntriesInFrontAndRewritesExistingOnes) {
    std::vector<uint8_t> value = LdapArray::withEntry({}, u"Work", u"pop.old.org");
    ASSERT_EQ(value.size(), qvrutil::kLdapEntrySize);
    EXPECT_EQ(value[0], 'W');
    EXPECT_EQ(value[130], 'p');
    EXPECT_EQ(value[524], 1);
    EXPECT_EQ(value[525] | value[526] | value[527], 0);

    value = LdapArray::withEntry(value, u"Home", u"mail.home.net");
    ASSERT_EQ(value.size(), 2 * qvrutil::kLdapEntrySize);
    EXPECT_EQ(value[0], 'H');
    EXPECT_EQ(value[528], 'W');

    // Rewriting clears the old, longer server completely.
    value = LdapArray::withEntry(value, u"Work", u"x");
    ASSERT_EQ(value.size(), 2 * qvrutil::kLdapEntrySize);
    EXPECT_EQ(value[528 + 130], 'x');
    // Starts at 132, after the two bytes of 'x', and runs to the end of the server field. Remains
    // of "pop.old.org" would show up here.
    for (size_t at = 528 + 132; at < 528 + 524; ++at)
        ASSERT_EQ(value[at], 0) << at;
    EXPECT_EQ(value[528 + 524], 1);
}

// The server field has room for 196 characters and a zero: 130 + 2 * 197 = 524, where the number
// begins. The second call must cut the name in the same way before searching, or it would add a
// second entry.
TEST(LdapArrayTest, LongTextsAreCutToTheirFields) {
    const std::u16string longName(80, u'n');
    const std::u16string longServer(300, u's');
    std::vector<uint8_t> value = LdapArray::withEntry({}, longName, longServer);
    ASSERT_EQ(value.size(), qvrutil::kLdapEntrySize);
    EXPECT_EQ(value[2 * 63], 'n');
    EXPECT_EQ(value[2 * 64], 0);  // 64 characters and a terminating zero
    EXPECT_EQ(value[130 + 2 * 195], 's');
    EXPECT_EQ(value[130 + 2 * 196], 0);
    // The cut name still finds its entry.
    EXPECT_EQ(LdapArray::withEntry(value, longName, u"a").size(), qvrutil::kLdapEntrySize);
}
