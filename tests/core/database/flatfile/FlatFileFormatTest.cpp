// The export file's encoding: records of every kind, the raw sections, and
// files that end early, carry a wrong version or an unknown section.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database/FlatFileFormat.h"
#include "core/database/RecordLayout.h"

using namespace velmora::flatfile;

namespace {

// Collects what the parser hands out.
struct Collector : FlatFileVisitor {
    std::vector<std::pair<uint16_t, uint32_t>> sections;
    std::vector<std::pair<uint16_t, FlatRecord>> records;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> raws;
    bool section(uint16_t id, uint32_t count) override {
        sections.emplace_back(id, count);
        return true;
    }
    bool record(uint16_t kind, const FlatRecord& r) override {
        records.emplace_back(kind, r);
        return true;
    }
    bool raw(uint16_t id, std::span<const uint8_t> c) override {
        // Copies the bytes, so what is collected does not depend on the parsed buffer staying
        // alive.
        raws.emplace_back(id, std::vector<uint8_t>(c.begin(), c.end()));
        return true;
    }
};

// A record of the kind with every field set to something of its own.
FlatRecord sampleRecord(uint16_t kind) {
    FlatRecord record;
    for (const FieldLayout& field : recordLayout(kind)->fields) {
        if (field.type == FieldType::Integer) {
            // The top bit is set and the id added, so 601 gives 0x80000259: a lost sign bit or two
            // swapped fields would show.
            record.push_back(plat::Property::ofU32(field.propId, 0x80000000u + field.propId));
        } else {
            // Lengths vary with the id and the accented letter lies outside ASCII: 902 gives "f"
            // and six accented letters. Ids divisible by three, such as 1002, get an empty text
            // instead.
            std::u16string text = u"f" + std::u16string(field.propId % 7, u'\u00e9');
            record.push_back(plat::Property::ofText(field.propId, field.propId % 3 ? text : std::u16string()));
        }
    }
    return record;
}

TEST(FlatFileFormat, EveryKindRoundTrips) {
    std::vector<uint8_t> file;
    for (uint16_t kind = 0; kind < kRecordSectionCount; ++kind) {
        // The header's count is the caller's promise; two records have to follow. The second one
        // also shows that the first was read to its exact end.
        appendSectionHeader(file, kind, 2);
        ASSERT_TRUE(appendRecord(file, kind, sampleRecord(kind)));
        ASSERT_TRUE(appendRecord(file, kind, sampleRecord(kind)));
    }
    Collector seen;
    ASSERT_EQ(parseFlatFile(file, seen), ParseResult::Complete);
    ASSERT_EQ(seen.records.size(), 2u * kRecordSectionCount);
    for (const auto& [kind, record] : seen.records) {
        FlatRecord expected = sampleRecord(kind);
        ASSERT_EQ(record.size(), expected.size());
        for (size_t i = 0; i < record.size(); ++i) {
            EXPECT_EQ(record[i].id, expected[i].id);
            EXPECT_EQ(record[i].type, expected[i].type);
            // Integer and text are both compared whatever the type, so the half a property does
            // not use has to match as well.
            EXPECT_EQ(record[i].integer, expected[i].integer);
            EXPECT_EQ(record[i].text, expected[i].text);
        }
    }
}

TEST(FlatFileFormat, TextIsLengthThenLittleEndianUnits) {
    std::vector<uint8_t> out;
    FlatRecord protocol{plat::Property::ofU32(601, 3), plat::Property::ofText(602, std::u16string(49, u'A'))};
    ASSERT_TRUE(appendRecord(out, 5, protocol));
    // Four bytes of integer, two of length and 49 units of two bytes each; the property ids are
    // not written.
    ASSERT_EQ(out.size(), 4u + 2u + 98u);
    EXPECT_EQ(out[3], 3);
    // The length is stored high byte first, 0 then 49, whereas the text's units below have their
    // low byte first.
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[5], 49);
    EXPECT_EQ(out[6], 'A');
    EXPECT_EQ(out[7], 0);

    std::vector<uint8_t> header;
    appendSectionHeader(header, SECTION_USER_LEVEL, 1);
    // Two bytes of version 1, two of section id 4444 (0x115C) and four of count, each high byte
    // first.
    EXPECT_EQ(header, (std::vector<uint8_t>{0, 1, 0x11, 0x5C, 0, 0, 0, 1}));
}

TEST(FlatFileFormat, RecordsThatDoNotFitTheLayoutAreRefused) {
    std::vector<uint8_t> out;
    using P = plat::Property;
    // The refusals in turn: a text where an integer belongs, a missing field, a wrong id, a text
    // too long for a 16-bit length, and a kind without a layout.
    EXPECT_FALSE(appendRecord(out, 5, {P::ofText(601, u"x"), P::ofText(602, u"y")}));
    EXPECT_FALSE(appendRecord(out, 5, {P::ofU32(601, 1)}));
    EXPECT_FALSE(appendRecord(out, 5, {P::ofU32(601, 1), P::ofText(603, u"y")}));
    EXPECT_FALSE(appendRecord(out, 5, {P::ofU32(601, 1), P::ofText(602, std::u16string(70000, u'x'))}));
    EXPECT_FALSE(appendRecord(out, 12, {}));
    // Some of the refused records begin with a valid integer, so an empty buffer shows that
    // nothing is written before the whole record is accepted.
    EXPECT_TRUE(out.empty());
}

TEST(FlatFileFormat, RawSectionsCarryTheirBytes) {
    std::vector<uint8_t> file;
    // Here the count is the content's length in bytes; the three configuration sections below have
    // count 1 and a fixed size.
    appendSectionHeader(file, SECTION_APP_FILE, 3000);
    file.insert(file.end(), 3000, 0xAB);
    appendSectionHeader(file, SECTION_VPN_CONFIG, 1);
    file.insert(file.end(), kVpnConfigBytes, 1);
    appendSectionHeader(file, SECTION_SECURITY_CONFIG, 1);
    file.insert(file.end(), kSecurityConfigBytes, 2);
    appendSectionHeader(file, SECTION_WINS_CONFIG, 1);
    file.insert(file.end(), kWinsConfigBytes, 3);
    appendSectionHeader(file, SECTION_USER_LEVEL, 1);
    file.insert(file.end(), {0, 0, 0, 2});
    // A record section may be empty: it is announced with count 0 and hands out neither a record
    // nor raw bytes.
    appendSectionHeader(file, 8, 0);
    Collector seen;
    ASSERT_EQ(parseFlatFile(file, seen), ParseResult::Complete);
    ASSERT_EQ(seen.raws.size(), 5u);
    EXPECT_EQ(seen.raws[0].second.size(), 3000u);
    EXPECT_EQ(seen.raws[1].second.size(), kVpnConfigBytes);
    EXPECT_EQ(seen.raws[2].second.size(), kSecurityConfigBytes);
    EXPECT_EQ(seen.raws[3].second.size(), kWinsConfigBytes);
    EXPECT_EQ(seen.raws[4].second, (std::vector<uint8_t>{0, 0, 0, 2}));
    ASSERT_EQ(seen.sections.size(), 6u);
    EXPECT_EQ(seen.sections.back(), (std::pair<uint16_t, uint32_t>{8, 0}));
}

TEST(FlatFileFormat, DamagedFiles) {
    std::vector<uint8_t> good;
    appendSectionHeader(good, 5, 1);
    appendRecord(good, 5, {plat::Property::ofU32(601, 1), plat::Property::ofText(602, u"GSM")});
    appendSectionHeader(good, SECTION_USER_LEVEL, 1);
    good.insert(good.end(), {0, 0, 0, 1});

    // The file has 32 bytes: a header of 8 and a record of 12 end at 20, then come a header of 8
    // and the level's 4. A cut at 20 falls between sections and so parses as complete.
    for (size_t cut = 1; cut < good.size(); ++cut) {
        Collector seen;
        std::span<const uint8_t> part(good.data(), cut);
        ParseResult result = parseFlatFile(part, seen);
        EXPECT_TRUE(result == ParseResult::Truncated || (cut == 20 && result == ParseResult::Complete))
            << "cut at " << cut;
    }
    Collector none;
    EXPECT_EQ(parseFlatFile({}, none), ParseResult::Empty);

    auto badVersion = good;
    badVersion[1] = 2;
    Collector a;
    EXPECT_EQ(parseFlatFile(badVersion, a), ParseResult::BadVersion);

    auto unknown = good;
    // The second header starts at 20, and its id's low byte is the fourth byte.
    unknown[20 + 3] = 0x5D;  // 4444 -> 4445
    Collector b;
    EXPECT_EQ(parseFlatFile(unknown, b), ParseResult::UnknownSection);
    // The first section has already been handed out when the unknown one is met, so a visitor must
    // not act for good before the parse has ended.
    EXPECT_EQ(b.records.size(), 1u);

    // A huge count with too few bytes ends as truncated, without reading past the end.
    std::vector<uint8_t> huge;
    appendSectionHeader(huge, SECTION_APP_FILE, 0xFFFFFFFF);
    huge.insert(huge.end(), 10, 0);
    Collector c;
    EXPECT_EQ(parseFlatFile(huge, c), ParseResult::Truncated);
    std::vector<uint8_t> manyRecords;
    appendSectionHeader(manyRecords, 11, 0xFFFFFFFF);
    // A record of kind 11 is six integers, 24 bytes: three whole records are handed out, and the 5
    // bytes left over end the parse.
    manyRecords.insert(manyRecords.end(), 24 * 3 + 5, 0);
    Collector d;
    EXPECT_EQ(parseFlatFile(manyRecords, d), ParseResult::Truncated);
    EXPECT_EQ(d.records.size(), 3u);
}

}  // namespace
