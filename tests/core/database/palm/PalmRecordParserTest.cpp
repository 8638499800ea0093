// Parsing the data records of a Palm-format connection database into record
// fields, with a transparent scrambler (hex digits of the plain bytes) so the
// expected values can be read off the inputs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database/PalmRecordParser.h"

using namespace velmora::palm;

namespace {

// Stands in for scrambling: "1" becomes "31". The loop takes unsigned characters, because a
// negative value from a byte above 0x7F would index outside the digit table.
std::string hexOf(std::string_view plain) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : plain) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The reverse of hexOf, passed to the parser as its unscrambler. A single digit left at the end is
// dropped, and text that does not start with a hex digit makes std::stoi throw, so the tests give
// scrambled fields real hex.
std::string fromHex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return out;
}

// Builds a record the way the file holds it: the texts follow each other and each ends with a NUL.
// An empty part still adds its NUL and so keeps its place in the order.
std::vector<uint8_t> texts(const std::vector<std::string>& parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
        out.push_back(0);
    }
    return out;
}

// Covers the records found by type. Mail presets and overrides have their own TocRecordKind, so
// their tests call parseRecord directly.
std::optional<ParsedRecord> parse(FileRecordType type, const std::vector<std::string>& parts) {
    auto bytes = texts(parts);
    return parseRecord(fieldsOf(type), recordKindOf(type), bytes, fromHex);
}

// The index is a position in the parsed record, which differs from the order of the texts in the
// file. The cast lets device codes and ids compare with unsigned literals.
uint32_t num(const ParsedRecord& r, size_t index) { return static_cast<uint32_t>(r.at(index).integer); }
std::u16string txt(const ParsedRecord& r, size_t index) { return r.at(index).text; }

TEST(PalmRecordParser, PlainNumbers) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Leading blanks and a sign are accepted, and parsing stops at the first character that is no
    // digit: "  -17x" gives -17. Text without digits gives 0. Values beyond the signed range wrap
    // to 32 bits, so 4294967295 becomes -1.
    const Case cases[] = {
        {"42", 42},         {"  -17x", -17},           {"+5", 5},     {"", 0},  {"abc", 0}, {"\t7", 7},
        {"4294967295", -1}, {"2147483648", INT32_MIN}, {"12 34", 12}, {"-", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parsePlainNumber(c.text), c.value) << c.text;
    }
}

TEST(PalmRecordParser, DeviceCodes) {
    EXPECT_EQ(packDeviceCode("IrDA"), 0x49724441u);
    // Only the first four characters count, so the "x" is ignored; with fewer than four, as in the
    // next check, the code is 0.
    EXPECT_EQ(packDeviceCode("COM1x"), 0x434F4D31u);
    EXPECT_EQ(packDeviceCode("abc"), 0u);
    // The length is given because the text contains a NUL. The first byte is above 0x7F and must
    // not be extended as a negative number, which would spoil the packed value.
    EXPECT_EQ(packDeviceCode(std::string("\xFF\x00\x01\x02", 4)), 0xFF000102u);
}

// A provider record as the file holds it.
std::vector<std::string> ispParts(const std::string& id, const std::string& name) {
    // Together the parts are 28 texts, for the fields 301 to 328. The file starts with the id, the
    // country and the name, which the parsed record holds at positions 10, 11 and 0.
    std::vector<std::string> parts = {id, "262", name};
    // 302 304 306 303 305 307 308 309 310 313 314 315 316 317 318
    const char* scrambledTexts[] = {"0800111", "user",        "pass",     "+49800111", "guser",
                                    "gpass",   "internet.fw", "10.0.0.1", "10.0.0.2",  "26207",
                                    "c14",     "c15",         "c16",      "c17",       "80"};
    for (const char* t : scrambledTexts)
        parts.push_back(hexOf(t));
    parts.push_back(hexOf("1"));    // 319
    parts.push_back(hexOf("c20"));  // 320
    parts.push_back(hexOf("c21"));  // 321
    // This number and 324 are plain in the file while their neighbours are scrambled. Using hexOf
    // here would give the parser "323234" to read as a number.
    parts.push_back("224");         // 322 plain
    parts.push_back(hexOf("32"));   // 323
    parts.push_back("5");           // 324 plain
    for (const char* n : {"6", "7", "8", "9"})
        parts.push_back(hexOf(n));  // 325-328
    return parts;
}

TEST(PalmRecordParser, IspFieldsInFileOrder) {
    // In the parsed record a field stands at its number less 301: field 311 is at position 10 and
    // field 328 at position 27.
    auto isp = parse(FileRecordType::Isp, ispParts("1001", "Funkwelle Mobil"));
    ASSERT_TRUE(isp);
    EXPECT_EQ(txt(*isp, 0), u"Funkwelle Mobil");
    EXPECT_EQ(txt(*isp, 1), u"30383030313131");                      // 302 stays scrambled
    EXPECT_EQ(txt(*isp, 2), std::u16string(u"2b3439383030313131"));  // 303 from the fourth text
    EXPECT_EQ(num(*isp, 10), 1001u);                                 // 311
    EXPECT_EQ(num(*isp, 11), 262u);                                  // 312
    // The file holds "31", which is unscrambled to "1" and then read as a number. Scrambled texts,
    // in contrast, are kept as they are.
    EXPECT_EQ(num(*isp, 18), 1u);                                    // 319 unscrambled
    EXPECT_EQ(num(*isp, 21), 224u);                                  // 322
    EXPECT_EQ(num(*isp, 22), 32u);                                   // 323
    EXPECT_EQ(num(*isp, 23), 5u);                                    // 324
    EXPECT_EQ(num(*isp, 26), 8u);                                    // 327
    EXPECT_EQ(num(*isp, 27), 9u);                                    // 328
}

TEST(PalmRecordParser, CountryConnTypeMailAndOverride) {
    auto country = parse(FileRecordType::Country,
                         {"ignored", "Germany", "262", hexOf("DE"), hexOf("262"), hexOf("x"), hexOf("y")});
    ASSERT_TRUE(country);
    EXPECT_EQ(txt(*country, 0), u"Germany");
    EXPECT_EQ(txt(*country, 1), u"262");
    // The third text "262" is used twice, as a text at position 1 and as a number here.
    EXPECT_EQ(num(*country, 2), 262u);
    EXPECT_EQ(txt(*country, 4), u"323632");

    auto conn = parse(FileRecordType::ConnType, {"", "Infrared", hexOf("IrDA"), hexOf("3"), "", ""});
    ASSERT_TRUE(conn);
    EXPECT_EQ(txt(*conn, 0), u"Infrared");
    EXPECT_EQ(num(*conn, 1), 0x49724441u);
    // One text supplies both positions 1 and 2: "IrDA" is unscrambled and packed into the same
    // device code for each.
    EXPECT_EQ(num(*conn, 2), 0x49724441u);
    EXPECT_EQ(num(*conn, 3), 3u);

    // The first of the three closing flags is 1, which marks IMAP. The server text "696e" then
    // moves to position 2 and leaves position 1 empty. In the record after this one the flag is 0
    // and the text stays at position 1.
    auto imap = parseRecord(fieldsOf(TocRecordKind::MailPreset), recordKindOf(TocRecordKind::MailPreset),
                            texts({hexOf("Brisa Mail"), "696e", "6f7574", "", "1", "1", "0"}), fromHex);
    ASSERT_TRUE(imap);
    // The name is unscrambled while parsing, unlike the server texts below, which keep their hex
    // form.
    EXPECT_EQ(txt(*imap, 0), u"Brisa Mail");
    EXPECT_EQ(txt(*imap, 1), u"");
    EXPECT_EQ(txt(*imap, 2), u"696e");
    EXPECT_EQ(txt(*imap, 3), u"6f7574");
    EXPECT_EQ(txt(*imap, 5), u"1");
    auto pop = parseRecord(fieldsOf(TocRecordKind::MailPreset), 4, texts({hexOf("P"), "696e", "", "", "0", "1", "1"}),
                           fromHex);
    ASSERT_TRUE(pop);
    EXPECT_EQ(txt(*pop, 1), u"696e");
    EXPECT_EQ(txt(*pop, 2), u"");

    // The six texts fill positions 3, 4... by field and not by file order: the fourth text, 1001,
    // becomes field 801 at position 0. Fields the file does not hold, such as 805, 810 and 813,
    // come out empty or 0.
    auto over = parseRecord(fieldsOf(TocRecordKind::Override), recordKindOf(TocRecordKind::Override),
                            texts({"75", "70", "6e", "1001", "1", "4"}), fromHex);
    ASSERT_TRUE(over);
    EXPECT_EQ(num(*over, 0), 1001u);  // 801
    EXPECT_EQ(txt(*over, 1), u"6e");  // 802
    EXPECT_EQ(txt(*over, 2), u"75");  // 803
    EXPECT_EQ(txt(*over, 3), u"70");  // 804
    EXPECT_EQ(txt(*over, 4), u"");    // 805
    EXPECT_EQ(num(*over, 9), 0u);     // 810
    EXPECT_EQ(num(*over, 10), 1u);    // 811
    EXPECT_EQ(num(*over, 11), 4u);    // 812
    EXPECT_EQ(num(*over, 12), 0u);    // 813
}

TEST(PalmRecordParser, TextsAreWindows1252) {
    // Byte 0x80 is the euro sign in Windows-1252, so it becomes U+20AC; taking bytes over
    // unchanged would give U+0080. For 0xE9 both ways agree.
    auto protocol = parse(FileRecordType::Protocol, {"3", "G\x80\xE9"});
    ASSERT_TRUE(protocol);
    EXPECT_EQ(txt(*protocol, 1), u"G\u20AC\u00E9");
}

TEST(PalmRecordParser, RecordsThatEndEarlyAreRefused) {
    EXPECT_FALSE(parse(FileRecordType::Protocol, {"3"}));
    auto cut = texts({"3", "GPRS"});
    cut.pop_back();  // the last text loses its NUL
    EXPECT_FALSE(parseRecord(fieldsOf(FileRecordType::Protocol), 5, cut, fromHex));
    EXPECT_FALSE(parseRecord(fieldsOf(FileRecordType::Protocol), 5, {}, fromHex));
    // Texts after the last known field are ignored, so a longer record is still accepted.
    auto extra = texts({"3", "GPRS", "more", "and more"});
    EXPECT_TRUE(parseRecord(fieldsOf(FileRecordType::Protocol), 5, extra, fromHex));
    // The check the import makes of every record before it parses any agrees.
    const auto specs = fieldsOf(FileRecordType::Protocol);
    EXPECT_FALSE(holdsEveryField(specs, texts({"3"})));
    EXPECT_FALSE(holdsEveryField(specs, cut));
    EXPECT_FALSE(holdsEveryField(specs, {}));
    EXPECT_TRUE(holdsEveryField(specs, texts({"3", "GPRS"})));
    EXPECT_TRUE(holdsEveryField(specs, extra));
}

TEST(PalmRecordParser, ParsingIntoOneRecordAfterAnotherGivesWhatAFreshParseGives) {
    // One record to parse. The bytes are owned by the step, while specs only refers to a field
    // table held elsewhere.
    struct Step {
        std::span<const FieldSpec> specs;
        uint16_t kind;
        std::vector<uint8_t> bytes;
    };
    auto fileStep = [](FileRecordType type, const std::vector<std::string>& parts) {
        return Step{fieldsOf(type), recordKindOf(type), texts(parts)};
    };
    auto mailStep = [](const std::vector<std::string>& parts) {
        return Step{fieldsOf(TocRecordKind::MailPreset), recordKindOf(TocRecordKind::MailPreset), texts(parts)};
    };
    const Step steps[] = {
        fileStep(FileRecordType::Isp, ispParts("1001", "A provider with a name longer than most")),
        fileStep(FileRecordType::Isp, ispParts("1002", "B")),  // shorter texts than the record before
        fileStep(FileRecordType::Country, {"", "Germany", "262", hexOf("DE"), hexOf("262"), hexOf("x"), hexOf("y")}),
        fileStep(FileRecordType::Protocol, {"3"}),  // ends early
        fileStep(FileRecordType::Protocol, {"3", "GPRS"}),
        mailStep({hexOf("Brisa Mail"), "696e", "6f7574", "", "1", "1", "0"}),  // IMAP: the server text moves
        mailStep({hexOf("P"), "696e", "", "", "0", "1", "1"}),
        fileStep(FileRecordType::Isp, ispParts("1003", "C")),
    };
    // One record object lives through all steps, so text, flags or extra fields left by one step
    // could show up in the next.
    ParsedRecord reused;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        auto fresh = parseRecord(step.specs, step.kind, step.bytes, fromHex);
        bool parsed = parseRecordInto(reused, step.specs, step.kind, step.bytes, fromHex);
        // The reused record must also agree on failure: the protocol that ends early is refused
        // both ways, and the step after it starts from whatever that attempt left behind.
        ASSERT_EQ(parsed, fresh.has_value()) << "step " << i;
        if (!parsed) {
            continue;
        }
        // Each successful step ends by adding property 9999, so a parser that only overwrote the
        // fields would leave one too many here.
        ASSERT_EQ(reused.size(), fresh->size()) << "step " << i;
        for (size_t f = 0; f < reused.size(); ++f) {
            const plat::Property& got = reused[f];
            const plat::Property& want = (*fresh)[f];
            EXPECT_TRUE(got.id == want.id && got.type == want.type && got.missing == want.missing &&
                        got.integer == want.integer && got.text == want.text && got.blob == want.blob)
                << "step " << i << ", field " << want.id;
        }
        // As a writer leaves it: a derived property after the fields.
        reused.push_back(plat::Property::ofText(9999, u"derived"));
    }
}

}  // namespace
