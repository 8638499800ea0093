/*
 * Tests adding a Velmora entry to a quick launch menu, first as a pure edit of text and then on
 * files of a simulated device. The edit raises the number after ListCnt and puts the new item
 * before the first item that follows it, or says why it cannot. AddToQDXMenu applies this to the
 * menu file, which it first makes from a file of defaults, and logs each step. The file tests
 * check the menu, its attributes and the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/connection/QuickLaunchFile.h"
#include "core/connection/QuickLaunchMenu.h"
#include "platform/fs/FileAttributes.h"
#include "tests/support/DeviceFixture.h"

using Outcome = QuickLaunchEdit::Outcome;

namespace {

constexpr char kFolder[] = "\\Windows\\Start Menu";

// Built by the code under test, so comparing with it shows where the item goes but not whether its
// text is right; the first test spells that text out once.
std::string item() { return VelmoraQuickLaunchItem(kFolder); }

}  // namespace

TEST(QuickLaunchFile, ItemGoesBeforeTheFirstItemAndIsCounted) {
    std::string head = "[Menu]\r\nListCnt = 9;\r\nStyle = 2;\r\n";
    std::string items = "<MTItem>\r\nFile = \"\\Windows\\calc.exe\";\r\n<MTItem>\r\nFile = \"x\";\r\n";
    QuickLaunchEdit edit = AddVelmoraToQuickLaunch(head + items, kFolder);
    ASSERT_EQ(edit.outcome, Outcome::Added);
    EXPECT_EQ(edit.previousCount, 9);
    EXPECT_EQ(edit.text, "[Menu]\r\nListCnt = 10;\r\nStyle = 2;\r\n" + item() + items);
    EXPECT_EQ(item(),
              "<MTItem>\r\nFile = \"\\Windows\\Start Menu\\Velmora.lnk\";\r\nType = 0;\r\nBCnt = 1;\r\n"
              "ButtParam = X0, Y0, I5, E6, T9;\r\nText = \"Velmora\";\r\nIdx = 1;\r\n");
}

TEST(QuickLaunchFile, TextsThatCannotTakeTheItem) {
    struct Case {
        const char* text;
        Outcome outcome;
        // An @ marks the place of the new item. With nullptr only the outcome is checked, not the
        // returned text.
        const char* added;  // the new text when added
    } cases[] = {
        {"ListCnt = 1;\r\n<MTItem>\r\nText = \"Velmora\";\r\n", Outcome::AlreadyThere, nullptr},
        {"Count = 1;\r\n<MTItem>\r\n", Outcome::NoListCount, nullptr},
        {"ListCnt = 1\r\n<MTItem>\r\n", Outcome::NoSemicolon, nullptr},
        {"ListCnt = 1;\r\n", Outcome::NoItem, nullptr},
        // An item before the count is not where the new one goes.
        {"<MTItem>\r\nListCnt = 1;\r\n", Outcome::NoItem, nullptr},
        {"<MTItem>\r\nListCnt = 1;\r\n<MTItem>\r\n", Outcome::Added, "<MTItem>\r\nListCnt = 2;\r\n@<MTItem>\r\n"},
        // A count that is no number counts as 0; a huge one cannot overflow.
        {"ListCnt = abc;<MTItem>", Outcome::Added, "ListCnt = 1;@<MTItem>"},
        {"ListCnt = 99999999999999;<MTItem>", Outcome::Added, "ListCnt = 2147483647;@<MTItem>"},
    };
    for (const Case& c : cases) {
        QuickLaunchEdit edit = AddVelmoraToQuickLaunch(c.text, kFolder);
        EXPECT_EQ(edit.outcome, c.outcome) << c.text;
        if (c.added) {
            std::string expected = c.added;
            expected.replace(expected.find('@'), 1, item());
            EXPECT_EQ(edit.text, expected) << c.text;
        }
    }
}

class QuickLaunchMenu : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(device.files() / "windows");
        std::filesystem::create_directories(device.files() / "Temp");
    }
    void writeDefaults(const std::string& text) {
        std::ofstream(device.files() / "windows" / "QDXTDdef.ini", std::ios::binary) << text;
    }
    std::string menuFile() {
        std::ifstream in(device.files() / "windows" / "QDXTapdeck.ini", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The log is UTF-16 with the low byte first: the bytes 3E 00 become the character >. An odd
    // byte at the end is left out.
    std::u16string logText() {
        std::ifstream in(device.files() / "Temp" / "Tapdeck.log", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string bytes = text.str();
        std::u16string wide;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            wide += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
        return wide;
    }
};

TEST_F(QuickLaunchMenu, DefaultsAreCopiedAndTheItemIsAddedOnce) {
    writeDefaults("ListCnt = 9;\r\n<MTItem>\r\nFile = \"a\";\r\n");
    // A copy would take over the read-only state of the defaults and could not be written to, so
    // the test checks that the menu file ends up normal.
    std::filesystem::permissions(device.files() / "windows" / "QDXTDdef.ini", std::filesystem::perms::owner_read);
    ASSERT_TRUE(AddToQDXMenu());
    std::string once = menuFile();
    EXPECT_EQ(once, "ListCnt = 10;\r\n" + item() + "<MTItem>\r\nFile = \"a\";\r\n");
    EXPECT_EQ(plat::getFileAttributes(kQuickLaunchFile), plat::FILE_ATTRIBUTE_NORMAL) << "no longer read-only";

    // The second call finds the item, returns FALSE and must leave the file byte for byte as it
    // was, with ListCnt still at 10.
    EXPECT_FALSE(AddToQDXMenu());
    EXPECT_EQ(menuFile(), once);

    std::u16string log = logText();
    // Searching backwards from position 0 only tests the beginning, so nothing may precede the
    // first entry. The size of 37 is that of the defaults before the edit: 14, 10 and 13 bytes for
    // the three lines, line ends included.
    EXPECT_EQ(log.rfind(u">>AddToQDXMenu\r\nFile Size = 37\r\nPrevious ListCnt = 9\r\n"
                        u"Wrote all the data (hopefully ;-))\r\n<<AddToQDXMenu\r\n",
                        0),
              0u);
    EXPECT_NE(log.find(u"Velmora found in QDXTapdeck.ini. Not adding to Tapdeck..\r\n<<AddToQDXMenu\r\n"),
              std::u16string::npos);
}

TEST_F(QuickLaunchMenu, MissingFileOrLogFolder) {
    // There are no defaults to copy, so the menu file does not come into being. The log has to be
    // read before its folder is removed.
    EXPECT_FALSE(AddToQDXMenu());
    EXPECT_NE(logText().find(u"Could not open the file QDXTapdeck.ini\r\n"), std::u16string::npos);

    std::filesystem::remove_all(device.files() / "Temp");
    EXPECT_FALSE(LogIt(u"line"));
}
