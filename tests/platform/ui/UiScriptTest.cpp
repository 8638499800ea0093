/*
 * Feeds script text to UiScript::parse and checks the steps it returns, or the error when it
 * returns none; no window is opened and no step is carried out. One test reads a long script and
 * picks out fields by step index, another gives malformed lines with the messages they must cause.
 * A table then pairs each keyword with its kind and arguments, using argumentsOf to turn a step
 * into comparable words, and fails if some kind has no row.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/text/WideText.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/WindowMessages.h"

namespace plat::ui {
namespace {

using Kind = UiScriptStep::Kind;

TEST(UiScriptTest, ParsesEachKindOfLine) {
    std::string error;
    // The comment and the blank line make no step but still count as lines. The 21 lines therefore
    // give 19 steps, and the step at index i comes from line i + 3.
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
    // Stops the test on a wrong count, as the indexing below would otherwise run past the end.
    ASSERT_EQ(s.size(), 19u);
    EXPECT_EQ(s[0].kind, Kind::ExpectMessageBox);
    EXPECT_EQ(s[0].text, u"Import the file?");
    // This line ends in a carriage return and newline; had the return been kept, the answer would
    // not have matched "yes".
    EXPECT_EQ(s[0].answer, IDYES);
    EXPECT_EQ(s[0].line, 3);
    // A leading # asks for the dialog by template number; without it the rest of the line is its
    // caption.
    EXPECT_TRUE(s[1].byTemplateId);
    EXPECT_EQ(s[1].id, 1100);
    EXPECT_EQ(s[2].text, u"Settings");
    // Ids may be hexadecimal: 0x3E9 is 768 + 224 + 9 = 1001.
    EXPECT_EQ(s[3].id, 1001);
    EXPECT_EQ(s[4].text, u"two words");
    // The three select lines cover the three ways to name an item: by its data, by its text, and
    // by bare index.
    EXPECT_EQ(s[5].selectBy, UiScriptStep::SelectBy::Data);
    EXPECT_EQ(s[5].number, 49);
    EXPECT_EQ(s[6].text, u"Germany");
    EXPECT_EQ(s[7].number, 2);
    EXPECT_EQ(s[8].point, (POINT{12, 300}));
    EXPECT_EQ(s[9].kind, Kind::Hold);
    EXPECT_EQ(s[10].id, 57635);
    EXPECT_TRUE(s[11].cancel);
    EXPECT_TRUE(s[12].control);
    // Letters are held as virtual key codes, which are the capital letters, so a small c in the
    // script becomes 'C'.
    EXPECT_EQ(s[12].key, static_cast<UINT>('C'));
    EXPECT_EQ(s[13].items, (std::vector<std::u16string>{u"a", u"b", u"c"}));
    EXPECT_EQ(s[14].number, 1250);
    EXPECT_EQ(s[15].kind, Kind::Drag);
    EXPECT_EQ(s[15].point, (POINT{233, 60}));
    EXPECT_EQ(s[15].to, (POINT{233, 300}));
    // Colours are written red first and in either case: FFffe1 is red FF, green FF, blue E1, and
    // the blue byte ends up highest.
    EXPECT_EQ(s[16].kind, Kind::AssertPixel);
    EXPECT_EQ(s[16].point, (POINT{10, 20}));
    EXPECT_EQ(s[16].number, 0xE1FFFF);  // the device's 0x00BBGGRR
    EXPECT_EQ(s[17].kind, Kind::WaitWindow);
    EXPECT_EQ(s[17].text, u"Velmora - QVRWeb");
    EXPECT_EQ(s[18].kind, Kind::WaitGone);
    // Spaces around the caption are dropped, while those inside one, as in the step before, are
    // kept.
    EXPECT_EQ(s[18].text, u"QVRWeb");
}

TEST(UiScriptTest, RejectsBadLinesNamingTheLine) {
    // Each text holds one bad line, and its message starts with that line's number, counted from
    // 1. The two oversized numbers check that a value too big for its field is refused rather than
    // wrapped: sixteen F digits would otherwise turn into -1, and 99999999999 is beyond 32 bits.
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
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: the parser may add detail after the expected words.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave " << error;
    }
}

// What a step holds beyond its kind and where it was written: the fields
// that differ from a fresh step's, as "name=value" words.
std::string argumentsOf(const UiScriptStep& step) {
    // Comparing with a default step means the defaults are not repeated here. An argument equal to
    // its default leaves no word, so rows in the table below need values that differ from it.
    const UiScriptStep fresh;
    std::string out;
    auto add = [&](bool differs, const std::string& word) {
        if (differs) {
            out += (out.empty() ? "" : " ") + word;
        }
    };
    // The order of these calls fixes the order of the words: a select by text gives "id=13 text=x
    // by=2". A field added to the step has to be added here too, or the table cannot notice it.
    add(step.id != fresh.id, "id=" + std::to_string(step.id));
    add(step.text != fresh.text, "text=" + wideToUtf8(step.text));
    add(step.answer != fresh.answer, "answer=" + std::to_string(step.answer));
    add(step.selectBy != fresh.selectBy, "by=" + std::to_string(static_cast<int>(step.selectBy)));
    add(step.number != fresh.number, "number=" + std::to_string(step.number));
    add(step.point != fresh.point, "point=" + std::to_string(step.point.x) + "," + std::to_string(step.point.y));
    add(step.to != fresh.to, "to=" + std::to_string(step.to.x) + "," + std::to_string(step.to.y));
    add(step.key != fresh.key, "key=" + std::to_string(step.key));
    add(step.control != fresh.control, "control");
    add(step.cancel != fresh.cancel, "cancel");
    add(step.byTemplateId != fresh.byTemplateId, "template");
    for (const auto& item : step.items) {
        add(true, "item=" + wideToUtf8(item));
    }
    return out;
}

TEST(UiScriptTest, EveryKeywordReadsItsOwnKindAndArguments) {
    // The expected words hold plain decimal numbers: answer 7 is IDNO, key 27 is escape, menu 0x10
    // is 16. The colour 010203 is stored blue first as 0x030201, that is 3 * 65536 + 2 * 256 + 1 =
    // 197121.
    struct Case {
        const char* line;
        Kind kind;
        const char* arguments;
    } cases[] = {
        {"expect-msgbox Save? -> no", Kind::ExpectMessageBox, "text=Save? answer=7"},
        {"expect-dialog #7", Kind::ExpectDialog, "id=7 template"},
        {"expect-file cancel", Kind::ExpectFile, "cancel"},
        {"click 11", Kind::Click, "id=11"},
        {"type 12 a b", Kind::Type, "id=12 text=a b"},
        {"select 13 text=x", Kind::Select, "id=13 text=x by=2"},
        {"tap 1,2", Kind::Tap, "point=1,2"},
        {"hold 3,4", Kind::Hold, "point=3,4"},
        {"double-tap 5,6", Kind::DoubleTap, "point=5,6"},
        {"drag 1,2 3,4", Kind::Drag, "point=1,2 to=3,4"},
        {"menu 0x10", Kind::Menu, "id=16"},
        {"key ctrl+escape", Kind::Key, "key=27 control"},
        {"assert-text 14 c d", Kind::AssertText, "id=14 text=c d"},
        {"assert-caption Mail Setup", Kind::AssertCaption, "text=Mail Setup"},
        {"assert-checked 15 2", Kind::AssertChecked, "id=15 number=2"},
        {"assert-enabled 16 1", Kind::AssertEnabled, "id=16 number=1"},
        {"assert-visible 17 1", Kind::AssertVisible, "id=17 number=1"},
        {"assert-items 18 p|q", Kind::AssertItems, "id=18 item=p item=q"},
        {"assert-pixel 7,8 010203", Kind::AssertPixel, "number=197121 point=7,8"},
        {"screenshot shot.png", Kind::Screenshot, "text=shot.png"},
        {"dump-draw draw.txt", Kind::DumpDraw, "text=draw.txt"},
        {"idle", Kind::Idle, ""},
        {"advance 40", Kind::Advance, "number=40"},
        {"wait-window Inbox", Kind::WaitWindow, "text=Inbox"},
        {"wait-gone Outbox", Kind::WaitGone, "text=Outbox"},
    };
    std::set<Kind> kinds;
    for (const auto& c : cases) {
        std::string error;
        // These lines have no newline at the end, so this also shows that a last line without one
        // is read.
        auto script = UiScript::parse(c.line, error);
        ASSERT_TRUE(script) << c.line << ": " << error;
        ASSERT_EQ(script->steps().size(), 1u) << c.line;
        const UiScriptStep& step = script->steps()[0];
        EXPECT_EQ(step.kind, c.kind) << c.line;
        EXPECT_EQ(argumentsOf(step), c.arguments) << c.line;
        EXPECT_EQ(step.source, c.line);
        kinds.insert(step.kind);
    }
    // The set drops repeats, so its size reaches the number of kinds only when each has a row; a
    // new kind fails here until it gets one.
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
    // Half a point is an error, not a point with a default second coordinate.
    EXPECT_FALSE(UiScript::parse("double-tap 5\n", error));
}

}  // namespace plat::ui
