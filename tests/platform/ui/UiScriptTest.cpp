#include <gtest/gtest.h>

#include "platform/ui/UiScript.h"
#include "platform/ui/WindowMessages.h"

namespace plat::ui {
namespace {

using Kind = UiScriptStep::Kind;

TEST(UiScriptTest, ParsesEachKindOfLine) {
    std::string error;
    auto script = UiScript::parse(
        "# a comment\n"
        "\n"
        "expect-msgbox Import the file? -> yes\r\n"
        "expect-dialog #1100\n"
        "expect-dialog Settings\n"
        "click 0x3E9\n"
        "type 1001 two words\n"
        "select 1003 data=49\n"
        "select 1003 text=Germany\n"
        "select 1003 2\n"
        "tap 12,300\n"
        "hold 5, 6\n"
        "menu 57635\n"
        "menu cancel\n"
        "key ctrl+c\n"
        "assert-items 1003 a|b|c\n"
        "advance 1250\n"
        "drag 233,60 233,300\n"
        "assert-pixel 10,20 FFffe1\n"
        "wait-window Velmora - QVRWeb\n"
        "wait-gone  QVRWeb \n",
        error);
    ASSERT_TRUE(script) << error;
    const auto& s = script->steps();
    ASSERT_EQ(s.size(), 19u);
    EXPECT_EQ(s[0].kind, Kind::ExpectMessageBox);
    EXPECT_EQ(s[0].text, u"Import the file?");
    EXPECT_EQ(s[0].answer, IDYES);
    EXPECT_EQ(s[0].line, 3);
    EXPECT_TRUE(s[1].byTemplateId);
    EXPECT_EQ(s[1].id, 1100);
    EXPECT_EQ(s[2].text, u"Settings");
    EXPECT_EQ(s[3].id, 1001);
    EXPECT_EQ(s[4].text, u"two words");
    EXPECT_EQ(s[5].selectBy, UiScriptStep::SelectBy::Data);
    EXPECT_EQ(s[5].number, 49);
    EXPECT_EQ(s[6].text, u"Germany");
    EXPECT_EQ(s[7].number, 2);
    EXPECT_EQ(s[8].point, (POINT{12, 300}));
    EXPECT_EQ(s[9].kind, Kind::Hold);
    EXPECT_EQ(s[10].id, 57635);
    EXPECT_TRUE(s[11].cancel);
    EXPECT_TRUE(s[12].control);
    EXPECT_EQ(s[12].key, static_cast<UINT>('C'));
    EXPECT_EQ(s[13].items, (std::vector<std::u16string>{u"a", u"b", u"c"}));
    EXPECT_EQ(s[14].number, 1250);
    EXPECT_EQ(s[15].kind, Kind::Drag);
    EXPECT_EQ(s[15].point, (POINT{233, 60}));
    EXPECT_EQ(s[15].to, (POINT{233, 300}));
    EXPECT_EQ(s[16].kind, Kind::AssertPixel);
    EXPECT_EQ(s[16].point, (POINT{10, 20}));
    EXPECT_EQ(s[16].number, 0xE1FFFF);  // the device's 0x00BBGGRR
    EXPECT_EQ(s[17].kind, Kind::WaitWindow);
    EXPECT_EQ(s[17].text, u"Velmora - QVRWeb");
    EXPECT_EQ(s[18].kind, Kind::WaitGone);
    EXPECT_EQ(s[18].text, u"QVRWeb");
}

TEST(UiScriptTest, RejectsBadLinesNamingTheLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"jump 3\n", "line 1: unknown command 'jump'"},
        {"idle\nexpect-msgbox no arrow\n", "line 2: expected '<text> -> <answer>'"},
        {"expect-msgbox text -> maybe\n", "line 1: unknown answer"},
        {"click\n", "line 1: expected a control id"},
        {"tap 10\n", "line 1: expected x,y"},
        {"select 3 data=x\n", "line 1: bad item data"},
        {"advance -5\n", "line 1: expected milliseconds"},
        {"screenshot\n", "line 1: expected a file name"},
        {"key hyper\n", "line 1: unknown key"},
        {"click 0xFFFFFFFFFFFFFFFF\n", "line 1: expected a control id"},
        {"advance 99999999999\n", "line 1: expected milliseconds"},
        {"drag 1,2\n", "line 1: expected x,y x,y"},
        {"assert-pixel 1,2 fffff\n", "line 1: expected x,y rrggbb"},
        {"assert-pixel 1,2 gggggg\n", "line 1: expected x,y rrggbb"},
        {"wait-gone \n", "line 1: expected a caption"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(UiScript::parse(c.text, error)) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave " << error;
    }
}

}  // namespace
TEST(UiScript, DoubleTapTakesAPoint) {
    std::string error;
    auto parsed = UiScript::parse("double-tap 5,6\n", error);
    ASSERT_TRUE(parsed) << error;
    ASSERT_EQ(parsed->steps().size(), 1u);
    EXPECT_EQ(parsed->steps()[0].kind, UiScriptStep::Kind::DoubleTap);
    EXPECT_EQ(parsed->steps()[0].point, (POINT{5, 6}));
    EXPECT_FALSE(UiScript::parse("double-tap 5\n", error));
}

}  // namespace plat::ui
