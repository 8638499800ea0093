/*
 * Checks how the telephony file is read, first as raw sections from a string, then as the list of
 * line names from telephony.conf on the device. The parser skips what it cannot use instead of
 * failing, and the line list is built from the sections named "line" in any case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/fs/DeviceRoot.h"
#include "platform/telephony/TelephonyConfig.h"
#include "platform/telephony/TelephonyConfigFile.h"
#include "tests/support/DeviceFixture.h"

using namespace plat;

TEST(TelephonyConfigFile, ParsesSectionsTolerantly) {
    auto sections = parseTelephonyConfig(
        "# telephony of the device\r\n"
        "orphan = before any section\n"
        "[line]\n"
        "  name = Cellular Line  \r\n"
        "NAME=second spelling\n"
        "[ Modem ]\n"
        "port=/dev/pts/3\n"
        "; comment\n"
        "garbage line without equals\n"
        "=no key\n"
        "[broken\n"
        "[line]\n"
        "name=");
    // The four are an unnamed section for the entry before any header, the first [line], [ Modem ]
    // with its spaces trimmed, and the last [line]. "[broken" opens none, and lines without an
    // equals sign or a key add no entry.
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[0].name, "");
    EXPECT_EQ(sections[0].value("orphan"), "before any section");
    EXPECT_TRUE(sections[1].isNamed("LINE"));
    EXPECT_EQ(sections[1].value("Name"), "Cellular Line");  // the first one counts
    // Both spellings of the key are kept as entries, although a lookup finds only the first.
    EXPECT_EQ(sections[1].entries.size(), 2u);
    EXPECT_EQ(sections[2].name, "Modem");
    EXPECT_EQ(sections[2].value("port"), "/dev/pts/3");
    EXPECT_EQ(sections[2].entries.size(), 1u);
    // A key with nothing after the equals sign has an empty value, which differs from a key that
    // is absent.
    EXPECT_EQ(sections[3].value("name"), "");
    EXPECT_EQ(sections[3].value("missing"), std::nullopt);
    EXPECT_TRUE(parseTelephonyConfig("").empty());
}

class TelephonyConfigTest : public velmora::test::DeviceTest {};

TEST_F(TelephonyConfigTest, LineNamesInFileOrder) {
    EXPECT_TRUE(telephonyLineNames().empty());  // no file: no lines
    // The temporary stream is destroyed at the end of this statement, which writes the file out
    // before it is read below. The modem section and the line without a name must not appear in
    // the result.
    std::ofstream(DeviceRoot::systemDir() / "telephony.conf") << "[line]\nname=Cellular Line\n"
                                                                 "[modem]\nname=Hayes\n"
                                                                 "[LINE]\nname=Infrarot-Modem \xC3\xBC\n"
                                                                 "[line]\n";
    EXPECT_EQ(telephonyLineNames(), std::vector<std::u16string>({u"Cellular Line", u"Infrarot-Modem \u00fc"}));
}
