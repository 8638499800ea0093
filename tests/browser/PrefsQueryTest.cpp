/*
 * Tests how a query string of one-letter keys is parsed into optional values, and how those values
 * are then written over existing settings. Parsing leaves out what is empty, unknown or unusable,
 * and applying changes only what the query gave.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/PrefsQuery.h"

namespace qvrweb::test {
namespace {

struct ParseCase {
    const char* query;
    const char* user;  // nullptr: none
    const char* password;
    const char* host;
    int port;  // -1: none
};

TEST(PrefsQueryTest, TakesOneLetterKeysUpToTheNextAmpersand) {
    // Keys are case-sensitive and exactly one letter long, an empty value counts as absent, and a
    // later U replaces an earlier one. The host ends at the first colon; whatever follows must be
    // a whole number up to 65535, or the port alone is dropped, as "1:2" and "80x" show.
    const std::vector<ParseCase> cases = {
        {"U=anna&P=0123&S=proxy.example:8080", "anna", "0123", "proxy.example", 8080},
        {"S=proxy.example", nullptr, nullptr, "proxy.example", -1},
        {"U=", nullptr, nullptr, nullptr, -1},
        {"U=&P=x", nullptr, "x", nullptr, -1},
        {"u=anna&UU=b&X=c&U&=d&&", nullptr, nullptr, nullptr, -1},
        {"U=a=b&U=c", "c", nullptr, nullptr, -1},
        {"S=h:65535", nullptr, nullptr, "h", 65535},
        {"S=h:65536", nullptr, nullptr, "h", -1},
        {"S=h:80x", nullptr, nullptr, "h", -1},
        {"S=h:", nullptr, nullptr, "h", -1},
        {"S=h:1:2", nullptr, nullptr, "h", -1},
        {"", nullptr, nullptr, nullptr, -1},
    };
    for (const ParseCase& c : cases) {
        const PrefsQuery prefs = PrefsQuery::parse(c.query);
        EXPECT_EQ(prefs.userName.has_value(), c.user != nullptr) << c.query;
        if (c.user) {
            EXPECT_EQ(*prefs.userName, c.user) << c.query;
        }
        EXPECT_EQ(prefs.password.has_value(), c.password != nullptr) << c.query;
        if (c.password) {
            EXPECT_EQ(*prefs.password, c.password) << c.query;
        }
        EXPECT_EQ(prefs.proxyHost.has_value(), c.host != nullptr) << c.query;
        if (c.host) {
            EXPECT_EQ(*prefs.proxyHost, c.host) << c.query;
        }
        EXPECT_EQ(prefs.proxyPort ? int(*prefs.proxyPort) : -1, c.port) << c.query;
    }
}

TEST(PrefsQueryTest, ValuesAreCutToTheirFieldsAndTheNewPasswordBitStays) {
    QVRSettings settings;
    // The port and the bit are set beforehand to tell a value that was replaced from one left
    // alone.
    settings.proxyPort = 80;
    settings.securityBits = kSecuritySavePassword;
    const std::string longUser(100, 'u');
    const std::string longPassword(100, 'p');
    const std::string longHost(100, 'h');
    const std::string query = "U=" + longUser + "&P=" + longPassword + "&S=" + longHost + ":8080";
    EXPECT_TRUE(PrefsQuery::parse(query).applyTo(settings));
    // The string is read up to its terminator, so equality also proves that the cut value is still
    // terminated.
    EXPECT_EQ(std::u16string(settings.engineUserName), std::u16string(64, u'u'));
    EXPECT_EQ(std::u16string(settings.password), std::u16string(40, u'p'));
    EXPECT_EQ(std::u16string(settings.proxyHost), std::u16string(64, u'h'));
    EXPECT_EQ(settings.proxyPort, 8080);
    EXPECT_EQ(settings.securityBits, kSecuritySavePassword);
    // The query's user goes to engineUserName and must not spill into userName.
    EXPECT_EQ(settings.userName[0], u'\0');

    // A server without a usable port keeps the port; nothing named changes nothing.
    EXPECT_TRUE(PrefsQuery::parse("S=other:99999").applyTo(settings));
    // The shorter name must end where it ends, with nothing left of the 64 letters before it.
    EXPECT_EQ(std::u16string(settings.proxyHost), u"other");
    EXPECT_EQ(settings.proxyPort, 8080);
    // An empty value and an unknown key give nothing to apply, which the false result reports.
    EXPECT_FALSE(PrefsQuery::parse("U=&Q=1").applyTo(settings));
    EXPECT_EQ(std::u16string(settings.proxyHost), u"other");
}

}  // namespace
}  // namespace qvrweb::test
