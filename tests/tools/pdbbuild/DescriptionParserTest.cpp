// The fixture description: records come out in the file's field order with
// the scrambled fields scrambled, and mistakes name their line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/pdbbuild/ConnectionDatabaseBuilder.h"
#include "tools/pdbbuild/DescriptionParser.h"

using namespace velmora::pdbbuild;

namespace {

// Marks scrambled texts visibly.
std::string mark(std::string_view plain) { return "<" + std::string(plain) + ">"; }

// The texts of the first record of a file built from one description line.
std::vector<std::string> textsOf(const std::string& line, uint32_t* type = nullptr) {
    // Only a description with a single record fits this helper, because the texts are read from
    // that record's start to the end of the file.
    ConnectionDatabaseBuilder builder;
    builder.setWithToc(false);
    std::string error;
    EXPECT_TRUE(buildFromDescription(line, mark, builder, error)) << error;
    auto file = builder.build();
    // A Palm database header is 78 bytes long, so the first entry of the record list begins at
    // byte 78 with the record's offset, high byte first.
    size_t offset = (size_t{file[78]} << 24) | (size_t{file[79]} << 16) | (size_t{file[80]} << 8) | file[81];
    // Of the four bytes ahead of the texts only the last is read, so types checked through this
    // helper have to stay below 256, as 1, 3 and 77 do.
    if (type)
        *type = file[offset + 3];
    std::vector<std::string> texts;
    std::string current;
    // Every zero byte closes one text, so two zeros in a row yield an empty text; bytes after the
    // last zero would be dropped.
    for (size_t i = offset + 4; i < file.size(); ++i) {
        if (file[i] == 0) {
            texts.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(file[i]);
        }
    }
    return texts;
}

TEST(DescriptionParser, RecordsFollowTheFileLayout) {
    uint32_t type = 0;
    // The ids are given out of order and still land in fixed places. A field left out stays in the
    // list, as "" where the place is plain and as "<>" where it is scrambled.
    auto country = textsOf("country 203=262 201=\"Ger many\" 205=262", &type);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(country, (std::vector<std::string>{"", "Ger many", "262", "<>", "<262>", "<>", "<>"}));

    // One of the omitted fields comes out as a scrambled 0 rather than an empty text, so leaving a
    // field out does not always mean empty.
    auto conn = textsOf("conntype 401=Infrared 403=IrDA", &type);
    EXPECT_EQ(type, 3u);
    EXPECT_EQ(conn, (std::vector<std::string>{"", "Infrared", "<IrDA>", "<0>", "<>", "<>"}));

    // 801 is written first but comes fourth, behind the scrambled 803, 804 and 802. The leading
    // zero of 0800 survives because the value is kept as text.
    auto over = textsOf("override 801=5 802=0800 803=u 804=p 811=1 812=2");
    EXPECT_EQ(over, (std::vector<std::string>{"<u>", "<p>", "<0800>", "5", "1", "2"}));

    // A field can also go by a word instead of a number: imap=1 fills the fifth place.
    auto mail = textsOf("mail 501=M 502=in imap=1");
    EXPECT_EQ(mail, (std::vector<std::string>{"<M>", "<in>", "<>", "<>", "1", "", ""}));

    // A raw record takes its type and texts directly, and none of them passes through mark. The
    // parser itself resolves \x01 and \" inside the quotes.
    auto raw = textsOf("raw 77 \"a\\x01b\" \"q\\\"uote\"", &type);
    EXPECT_EQ(type, 77u);
    // The literal is split because C++ would read \x01b as one hex escape and swallow the b.
    EXPECT_EQ(raw, (std::vector<std::string>{"a\x01"
                                             "b",
                                             "q\"uote"}));
}

TEST(DescriptionParser, NumbersAtTheEndsOfTheirRangesAreTaken) {
    // One description holds both ends of three ranges: 16 bits unsigned for a version, 32 bits
    // signed for 311 and 32 bits unsigned for a raw type.
    ConnectionDatabaseBuilder builder;
    std::string error;
    EXPECT_TRUE(
        buildFromDescription("database D version 65535\nisp 311=2147483647\nisp 311=-2147483648\n"
                             "raw 4294967295\ndatabase D version 0\nraw 0",
                             mark, builder, error))
        << error;
    EXPECT_EQ(textsOf("isp 311=-2147483648")[0], "-2147483648");
}

TEST(DescriptionParser, MistakesNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"protocol 601=1\nmodem 1=2", "line 2: unknown kind 'modem'"},
        {"isp 311=1 999=x", "line 1: field '999' does not belong to this kind"},
        {"isp 311=\"open", "line 1: unterminated quote"},
        {"database D", "line 1: expected: database NAME version N"},
        {"phone 103=1 loose", "line 1: expected id=value, got 'loose'"},
        {"raw x", "line 1: 'x' is not a number from 0 to 4294967295"},
        {"raw 4294967296", "line 1: '4294967296' is not a number from 0 to 4294967295"},
        {"raw -1", "line 1: '-1' is not a number from 0 to 4294967295"},
        {"# numbers\nisp 311=99999999999999999999",
         "line 2: '99999999999999999999' is not a number from -2147483648 to 2147483647"},
        {"isp 311=2147483648", "line 1: '2147483648' is not a number from -2147483648 to 2147483647"},
        {"isp 311=-2147483649", "line 1: '-2147483649' is not a number from -2147483648 to 2147483647"},
        {"isp 311=12abc", "line 1: '12abc' is not a number from -2147483648 to 2147483647"},
        {"database D version -1", "line 1: '-1' is not a number from 0 to 65535"},
        {"database D version 65536", "line 1: '65536' is not a number from 0 to 65535"},
    };
    // The whole message is compared, so any change of wording in the parser has to be repeated in
    // the table.
    for (const auto& c : cases) {
        ConnectionDatabaseBuilder builder;
        std::string error;
        EXPECT_FALSE(buildFromDescription(c.text, mark, builder, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
