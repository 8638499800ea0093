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
    ConnectionDatabaseBuilder builder;
    builder.setWithToc(false);
    std::string error;
    EXPECT_TRUE(buildFromDescription(line, mark, builder, error)) << error;
    auto file = builder.build();
    size_t offset = (size_t{file[78]} << 24) | (size_t{file[79]} << 16) | (size_t{file[80]} << 8) | file[81];
    if (type)
        *type = file[offset + 3];
    std::vector<std::string> texts;
    std::string current;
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
    auto country = textsOf("country 203=262 201=\"Ger many\" 205=262", &type);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(country, (std::vector<std::string>{"", "Ger many", "262", "<>", "<262>", "<>", "<>"}));

    auto conn = textsOf("conntype 401=Infrared 403=IrDA", &type);
    EXPECT_EQ(type, 3u);
    EXPECT_EQ(conn, (std::vector<std::string>{"", "Infrared", "<IrDA>", "<0>", "<>", "<>"}));

    auto over = textsOf("override 801=5 802=0800 803=u 804=p 811=1 812=2");
    EXPECT_EQ(over, (std::vector<std::string>{"<u>", "<p>", "<0800>", "5", "1", "2"}));

    auto mail = textsOf("mail 501=M 502=in imap=1");
    EXPECT_EQ(mail, (std::vector<std::string>{"<M>", "<in>", "<>", "<>", "1", "", ""}));

    auto raw = textsOf("raw 77 \"a\\x01b\" \"q\\\"uote\"", &type);
    EXPECT_EQ(type, 77u);
    EXPECT_EQ(raw, (std::vector<std::string>{"a\x01"
                                             "b",
                                             "q\"uote"}));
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
        {"raw x", "line 1: bad number"},
    };
    for (const auto& c : cases) {
        ConnectionDatabaseBuilder builder;
        std::string error;
        EXPECT_FALSE(buildFromDescription(c.text, mark, builder, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
