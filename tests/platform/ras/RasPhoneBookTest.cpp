/*
 * Stores phone book entries and their dial parameters through RasPhoneBook and reads them back,
 * and looks at the raw registry value behind the password. An entry is written first, then its
 * dial parameters under the same name; deleting the entry makes both unavailable. A second test
 * covers names that are refused.
 */
#include <gtest/gtest.h>

#include "platform/ras/RasPhoneBook.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "tests/support/DeviceFixture.h"

using namespace plat::ras;

class RasPhoneBookTest : public velmora::test::DeviceTest {};

TEST_F(RasPhoneBookTest, StoresEntriesAndDialParams) {
    EXPECT_EQ(RasPhoneBook::validateEntryName(u"QVRConnection"), 0u);
    RasEntry entry;
    ASSERT_EQ(RasPhoneBook::getEntryProperties(u"", &entry), 0u);  // the default entry
    EXPECT_EQ(entry.framingProtocol, RASFP_Ppp);
    EXPECT_EQ(entry.deviceType, u"modem");
    entry.localPhoneNumber = u"*99***1#";
    entry.deviceName = u"Hayes Compatible on COM3:";
    entry.options = RASEO_SpecificNameServers | RASEO_RequireEncryptedPw;
    entry.ipAddrDns = 0x0A000001;
    entry.deviceInfo = {1, 2, 3, 4};
    ASSERT_EQ(RasPhoneBook::setEntryProperties(u"QVRConnection", entry), 0u);
    // The check is meant for new names: the same name that gave 0 above is now refused because an
    // entry has it.
    EXPECT_EQ(RasPhoneBook::validateEntryName(u"QVRConnection"), DWORD(RAS_ERROR_ALREADY_EXISTS));

    RasEntry back;
    // Read back in another case on purpose, as entry names are matched without regard to case.
    ASSERT_EQ(RasPhoneBook::getEntryProperties(u"qvrconnection", &back), 0u);
    EXPECT_EQ(back.localPhoneNumber, u"*99***1#");
    EXPECT_EQ(back.deviceName, entry.deviceName);
    EXPECT_EQ(back.options, entry.options);
    EXPECT_EQ(back.ipAddrDns, 0x0A000001u);
    EXPECT_EQ(back.deviceInfo, entry.deviceInfo);

    RasDialParams params;
    params.entryName = u"QVRConnection";
    params.userName = u"web";
    params.password = u"s3cret";
    ASSERT_EQ(RasPhoneBook::setEntryDialParams(params, false), 0u);
    RasDialParams read;
    bool hasPassword = false;
    ASSERT_EQ(RasPhoneBook::getEntryDialParams(u"QVRConnection", &read, &hasPassword), 0u);
    EXPECT_EQ(read.userName, u"web");
    EXPECT_EQ(read.password, u"s3cret");
    EXPECT_TRUE(hasPassword);

    // The password is not kept in clear.
    auto key = plat::RegistryKey::open(plat::Hive::CurrentUser, u"Comm\\RasBook\\QVRConnection");
    ASSERT_TRUE(key);
    plat::RegValue raw;
    ASSERT_EQ(key->query(u"Password", &raw), 0);
    EXPECT_NE(raw.type, DWORD(plat::kRegSz));
    // The registry holds text as UTF-16, so the search is for the 12 bytes of these six
    // characters; a search for six plain bytes would prove nothing.
    std::u16string plain = u"s3cret";
    std::string bytes(reinterpret_cast<const char*>(raw.data.data()), raw.data.size());
    EXPECT_EQ(bytes.find(std::string(reinterpret_cast<const char*>(plain.data()), plain.size() * 2)),
              std::string::npos);

    // The true flag removes the stored password, even though params still carries one.
    ASSERT_EQ(RasPhoneBook::setEntryDialParams(params, true), 0u);
    ASSERT_EQ(RasPhoneBook::getEntryDialParams(u"QVRConnection", &read, &hasPassword), 0u);
    EXPECT_FALSE(hasPassword);

    EXPECT_EQ(RasPhoneBook::deleteEntry(u"QVRConnection"), 0u);
    EXPECT_EQ(RasPhoneBook::getEntryProperties(u"QVRConnection", &back), DWORD(RAS_ERROR_CANNOT_FIND_PHONEBOOK_ENTRY));
    EXPECT_EQ(RasPhoneBook::getEntryDialParams(u"QVRConnection", &read), DWORD(RAS_ERROR_CANNOT_FIND_PHONEBOOK_ENTRY));
    EXPECT_EQ(RasPhoneBook::deleteEntry(u"QVRConnection"), DWORD(RAS_ERROR_CANNOT_FIND_PHONEBOOK_ENTRY));
}

TEST_F(RasPhoneBookTest, RefusesInvalidNames) {
    // One name for each rule: empty, backslash, slash, colon, leading space, and too long with 25
    // characters. A failure prints the length to tell the names apart.
    for (const char16_t* name : {u"", u"a\\b", u"a/b", u"x:y", u" lead", u"this name is far too long"})
        EXPECT_EQ(RasPhoneBook::validateEntryName(name), DWORD(RAS_ERROR_INVALID_NAME)) << plat::wideLength(name);
    // Storing checks the name by itself, so a caller that skips validateEntryName is refused too.
    EXPECT_EQ(RasPhoneBook::setEntryProperties(u"bad\\name", RasEntry{}), DWORD(RAS_ERROR_INVALID_NAME));
}
