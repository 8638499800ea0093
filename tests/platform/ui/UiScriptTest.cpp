#include <gtest/gtest.h>

#include <set>
#include <tuple>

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

// What a step holds apart from where it was written.
auto contentOf(const UiScriptStep& s) {
    return std::tie(s.kind, s.id, s.text, s.answer, s.selectBy, s.number, s.point, s.to, s.key, s.control, s.cancel,
                    s.byTemplateId, s.items);
}

TEST(UiScriptTest, EveryKeywordReadsItsOwnKindAndArguments) {
    using By = UiScriptStep::SelectBy;
    struct Case {
        const char* line;
        void (*expect)(UiScriptStep& step);
    } cases[] = {
        {"expect-msgbox Save? -> no", [](UiScriptStep& s) { s.kind = Kind::ExpectMessageBox; s.text = u"Save?"; s.answer = IDNO; }},
        {"expect-dialog #7", [](UiScriptStep& s) { s.kind = Kind::ExpectDialog; s.id = 7; s.byTemplateId = true; }},
        {"expect-file \\My Documents\\a.txt", [](UiScriptStep& s) { s.kind = Kind::ExpectFile; s.text = u"\\My Documents\\a.txt"; }},
        {"click 11", [](UiScriptStep& s) { s.kind = Kind::Click; s.id = 11; }},
        {"type 12 a b", [](UiScriptStep& s) { s.kind = Kind::Type; s.id = 12; s.text = u"a b"; }},
        {"select 13 text=x", [](UiScriptStep& s) { s.kind = Kind::Select; s.id = 13; s.text = u"x"; s.selectBy = By::Text; }},
        {"tap 1,2", [](UiScriptStep& s) { s.kind = Kind::Tap; s.point = POINT{1, 2}; }},
        {"hold 3,4", [](UiScriptStep& s) { s.kind = Kind::Hold; s.point = POINT{3, 4}; }},
        {"double-tap 5,6", [](UiScriptStep& s) { s.kind = Kind::DoubleTap; s.point = POINT{5, 6}; }},
        {"drag 1,2 3,4", [](UiScriptStep& s) { s.kind = Kind::Drag; s.point = POINT{1, 2}; s.to = POINT{3, 4}; }},
        {"menu 0x10", [](UiScriptStep& s) { s.kind = Kind::Menu; s.id = 16; }},
        {"key escape", [](UiScriptStep& s) { s.kind = Kind::Key; s.key = VK_ESCAPE; }},
        {"assert-text 14 c d", [](UiScriptStep& s) { s.kind = Kind::AssertText; s.id = 14; s.text = u"c d"; }},
        {"assert-caption Mail Setup", [](UiScriptStep& s) { s.kind = Kind::AssertCaption; s.text = u"Mail Setup"; }},
        {"assert-checked 15 2", [](UiScriptStep& s) { s.kind = Kind::AssertChecked; s.id = 15; s.number = 2; }},
        {"assert-enabled 16 1", [](UiScriptStep& s) { s.kind = Kind::AssertEnabled; s.id = 16; s.number = 1; }},
        {"assert-visible 17 1", [](UiScriptStep& s) { s.kind = Kind::AssertVisible; s.id = 17; s.number = 1; }},
        {"assert-items 18 p|q", [](UiScriptStep& s) { s.kind = Kind::AssertItems; s.id = 18; s.items = std::vector<std::u16string>{u"p", u"q"}; }},
        {"assert-pixel 7,8 010203", [](UiScriptStep& s) { s.kind = Kind::AssertPixel; s.number = 0x030201; s.point = POINT{7, 8}; }},
        {"screenshot shot.png", [](UiScriptStep& s) { s.kind = Kind::Screenshot; s.text = u"shot.png"; }},
        {"dump-draw draw.txt", [](UiScriptStep& s) { s.kind = Kind::DumpDraw; s.text = u"draw.txt"; }},
        {"idle", [](UiScriptStep& s) { s.kind = Kind::Idle; }},
        {"advance 40", [](UiScriptStep& s) { s.kind = Kind::Advance; s.number = 40; }},
        {"wait-window Inbox", [](UiScriptStep& s) { s.kind = Kind::WaitWindow; s.text = u"Inbox"; }},
        {"wait-gone Outbox", [](UiScriptStep& s) { s.kind = Kind::WaitGone; s.text = u"Outbox"; }},
    };
    std::set<Kind> kinds;
    for (const auto& c : cases) {
        std::string error;
        auto script = UiScript::parse(c.line, error);
        ASSERT_TRUE(script) << c.line << ": " << error;
        ASSERT_EQ(script->steps().size(), 1u) << c.line;
        const UiScriptStep& step = script->steps()[0];
        UiScriptStep expected;
        c.expect(expected);
        EXPECT_TRUE(contentOf(step) == contentOf(expected)) << c.line;
        EXPECT_EQ(step.source, c.line);
        kinds.insert(step.kind);
    }
    EXPECT_EQ(kinds.size(), UiScriptStep::kKindCount) << "a kind of step has no line above";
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
