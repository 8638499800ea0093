/*
 * Exercises the mail account calls on two kinds of device, chosen by the OSMajor that setDevice
 * writes in SetUp before a test makes its first call. With 3, accounts are made through addAccount
 * and checked both through the calls themselves and through the raw registry bytes that stored
 * returns. MessagingFaults makes a chosen messaging operation fail, and TearDown then requires the
 * MessagingBalance counts to be back at zero. With 4, the tests write database records through
 * addRecord, read them with GetEMailInfo, and collect message boxes in a list instead of showing
 * them.
 */
#include <gtest/gtest.h>

#include "core/connection/modules/MailAccountExports.h"
#include "platform/mail/MessagingBalance.h"
#include "platform/mail/MessagingFaults.h"
#include "platform/mail/MessagingTypes.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/DeviceFixture.h"

using plat::Hive;
using plat::RegistryKey;
using plat::RegValue;
using plat::mail::MessagingBalance;
using plat::mail::MessagingFaults;
using plat::mail::MessagingOperation;

namespace {

constexpr char16_t kSettings[] = u"Software\\Microsoft\\Inbox\\Settings";
// The same provider subkey is used in two hives: the tests find Srv1 under the current user and
// Srv2 under the local machine.
constexpr char16_t kUserProviders[] = u"Software\\Microsoft\\Inbox\\SyncServiceProviders\\";
constexpr char16_t kMachineProviders[] = u"SOFTWARE\\Microsoft\\Inbox\\SyncServiceProviders\\";

void setDevice(const char16_t* platform, DWORD osMajor) {
    auto key = RegistryKey::create(Hive::LocalMachine, u"System\\Device");
    key->setString(u"Platform", platform);
    key->setDword(u"OSMajor", osMajor);
}

RegValue stored(Hive hive, const std::u16string& path, const std::u16string& name) {
    RegValue value;
    if (auto key = RegistryKey::open(hive, path))
        key->query(name, &value);
    return value;
}

std::vector<uint8_t> textBytes(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    // Low byte first and no terminating zero, so "Work" gives 8 bytes beginning 57 00 6F 00.
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

// Type 1 makes a POP3 account and 0 an IMAP one. The call takes the type by pointer, hence the
// address of the local copy. The TRUE after the password is the save-password flag.
int32_t addAccount(const char16_t* name, int type, BOOL makeDefault, const char16_t* password = u"pw") {
    return AddEmailAccount(&type, name, nullptr, u"pop.example.org", u"anna", password, TRUE, makeDefault,
                           u"smtp.example.org", nullptr, u"anna@example.org");
}

// Pocket PC 2002: accounts are message stores plus the mail client's registry.
class MailAccounts2002Test : public velmora::test::DeviceTest {
protected:
    void SetUp() override { setDevice(u"PocketPC", 3); }
    void TearDown() override {
        // Drops a fault that a failed test left unused, so it cannot hit the next one.
        MessagingFaults::clear();
        EXPECT_TRUE(MessagingBalance::counts().allZero());
    }

    std::vector<std::u16string> accounts() {
        std::vector<std::u16string> names;
        // Checks the result here, so a failed listing is not mistaken for an empty one. Tests that
        // expect an error call GetMailAccounts directly.
        EXPECT_EQ(GetMailAccounts(&names), 0);
        return names;
    }
};

TEST_F(MailAccounts2002Test, OnlyTheSyncStoreMeansNoAccounts) {
    EXPECT_TRUE(accounts().empty());
    EXPECT_FALSE(AreThereAnyMailAccounts());
    // The listing leaves this store out, yet the lookup finds it. The result is compared with TRUE
    // because the same call can also return an error code.
    EXPECT_EQ(IsMsgStoreExisting(u"ActiveSync"), TRUE);
    EXPECT_EQ(IsMsgStoreExisting(u"Work"), FALSE);
}

TEST_F(MailAccounts2002Test, AddWritesStoreAndRegistry) {
    ASSERT_EQ(addAccount(u"Work", 1, TRUE), 0);
    EXPECT_EQ(accounts(), std::vector<std::u16string>{u"Work"});
    EXPECT_TRUE(AreThereAnyMailAccounts());
    EXPECT_EQ(IsMsgStoreExisting(u"Work"), TRUE);
    // Account names are matched with regard to case.
    EXPECT_EQ(IsMsgStoreExisting(u"work"), FALSE);

    // Settings defaults and the current account (text without its zero).
    auto settings = RegistryKey::open(Hive::CurrentUser, kSettings);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->getDword(u"LeadChar"), 62u);
    EXPECT_EQ(settings->getDword(u"TrashEmpty"), 2u);
    EXPECT_EQ(stored(Hive::CurrentUser, kSettings, u"CurSvc").data, textBytes(u"Work"));

    const std::u16string provider = std::u16string(kUserProviders) + u"Work";
    EXPECT_EQ(stored(Hive::CurrentUser, provider, u"Type").data, textBytes(u"POP3"));
    EXPECT_EQ(stored(Hive::CurrentUser, provider, u"DLL").data.size(), 26u);
    // The identifier comes from the new store, so its size and type are checked rather than its
    // content.
    EXPECT_EQ(stored(Hive::CurrentUser, provider, u"MsgStoreId").data.size(), 16u);
    EXPECT_EQ(stored(Hive::CurrentUser, provider, u"MsgStoreId").type, plat::kRegBinary);
    EXPECT_EQ(stored(Hive::CurrentUser, provider, u"ConnGuid").data, textBytes(u"????????"));
    EXPECT_EQ(stored(Hive::CurrentUser, provider, u"Srv1").data, textBytes(u"pop.example.org"));
    EXPECT_EQ(stored(Hive::CurrentUser, provider, u"FetchSize").data.size(), 4u);
    EXPECT_EQ(stored(Hive::LocalMachine, std::u16string(kMachineProviders) + u"Work", u"Srv2").data,
              textBytes(u"smtp.example.org"));
    RegValue ldap = stored(Hive::LocalMachine, u"SOFTWARE\\Microsoft\\Inbox\\LdapInfo", u"LdapArray");
    EXPECT_EQ(ldap.type, plat::kRegNone);
    // One account takes 528 bytes; DeleteRemovesStoreAndRegistry counts on this size when it
    // expects 1056 for two.
    EXPECT_EQ(ldap.data.size(), 528u);

    EMailInfo info;
    ASSERT_TRUE(GetEMailInfo(u"Work", &info));
    EXPECT_EQ(info.type, 1);
    EXPECT_EQ(info.emailAddress, u"anna@example.org");
    EXPECT_EQ(info.incomingServer, u"pop.example.org");
    EXPECT_EQ(info.smtpServer, u"smtp.example.org");
    EXPECT_EQ(info.userId, u"anna");
    EXPECT_EQ(info.password, u"pw");
    EXPECT_EQ(info.defaultAccount, 1);
    EXPECT_EQ(info.savePassword, 0);  // left as the caller set it
}

TEST_F(MailAccounts2002Test, ReAddingKeepsTheExistingProviderValues) {
    ASSERT_EQ(addAccount(u"Work", 1, FALSE), 0);
    int imap = 0;
    // Succeeds although the new server, user and type do not take effect: provider values already
    // present win, and GetEMailInfo still reports anna. Changing an account is the job of
    // ModifyMailAccount.
    ASSERT_EQ(AddEmailAccount(&imap, u"Work", nullptr, u"imap.other.org", u"bob", u"x", FALSE, TRUE, u"smtp.other.org",
                              nullptr, u"bob@other.org"),
              0);
    EXPECT_EQ(accounts(), std::vector<std::u16string>{u"Work"});  // the old store was replaced
    const std::u16string provider = std::u16string(kUserProviders) + u"Work";
    EXPECT_EQ(stored(Hive::CurrentUser, provider, u"Srv1").data, textBytes(u"pop.example.org"));
    EXPECT_EQ(stored(Hive::CurrentUser, provider, u"Type").data, textBytes(u"POP3"));
    // The first add did not ask to be the default and this one did, so the current account is set
    // even though the provider values are kept.
    EXPECT_EQ(stored(Hive::CurrentUser, kSettings, u"CurSvc").data, textBytes(u"Work"));
    EMailInfo info;
    ASSERT_TRUE(GetEMailInfo(u"Work", &info));
    EXPECT_EQ(info.userId, u"anna");
}

TEST_F(MailAccounts2002Test, ModifyRewritesAccountAndClearsCurrentUnlessDefault) {
    ASSERT_EQ(addAccount(u"Work", 1, TRUE), 0);
    ASSERT_EQ(addAccount(u"Home", 1, FALSE), 0);
    int imap = 0;
    // The last letter of the password does not fit in one byte: 0x142 loses its high byte and
    // becomes 0x42, so the password reads back as "newB".
    ASSERT_TRUE(ModifyMailAccount(u"Home", u"imap.home.net", u"bob", u"new\u0142", 1, FALSE, u"smtp.home.net",
                                  u"bob@home.net", &imap, 0));
    // Work was the current account, not Home. Modifying any account without the default flag
    // empties CurSvc, whichever account it named.
    EXPECT_EQ(stored(Hive::CurrentUser, kSettings, u"CurSvc").data.size(), 0u);
    const std::u16string provider = std::u16string(kUserProviders) + u"Home";
    EXPECT_EQ(stored(Hive::CurrentUser, provider, u"Type").data, textBytes(u"IMAP"));
    EXPECT_EQ(stored(Hive::CurrentUser, provider, u"Srv1").data, textBytes(u"imap.home.net"));

    EMailInfo info;
    ASSERT_TRUE(GetEMailInfo(u"Home", &info));
    EXPECT_EQ(info.type, 0);
    EXPECT_EQ(info.userId, u"bob");
    EXPECT_EQ(info.password, u"new\u0042");  // high byte of 0x142 cleared
    EXPECT_EQ(info.emailAddress, u"bob@home.net");
    EXPECT_EQ(info.defaultAccount, 0);

    // An unknown name fails before CurSvc is touched: the default flag is TRUE here, yet the value
    // stays empty.
    EXPECT_FALSE(ModifyMailAccount(u"Nobody", u"a", u"b", u"c", 1, TRUE, u"d", u"e", &imap, 0));
    EXPECT_EQ(stored(Hive::CurrentUser, kSettings, u"CurSvc").data.size(), 0u);
}

TEST_F(MailAccounts2002Test, DeleteRemovesStoreAndRegistry) {
    ASSERT_EQ(addAccount(u"Work", 1, TRUE), 0);
    ASSERT_EQ(addAccount(u"Home", 1, TRUE), 0);
    EXPECT_FALSE(DeleteMsgStoreEx(u"Nobody"));
    // Both accounts were added as default, so the later one holds CurSvc, and the failed delete
    // has not changed that.
    EXPECT_EQ(stored(Hive::CurrentUser, kSettings, u"CurSvc").data, textBytes(u"Home"));

    ASSERT_TRUE(DeleteMsgStoreEx(u"Home"));
    EXPECT_EQ(accounts(), std::vector<std::u16string>{u"Work"});
    EXPECT_FALSE(RegistryKey::open(Hive::CurrentUser, std::u16string(kUserProviders) + u"Home"));
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, std::u16string(kMachineProviders) + u"Home"));
    EMailInfo info;
    EXPECT_FALSE(GetEMailInfo(u"Home", &info));
    // Deleting the current account hands CurSvc on to the one that is left; deleting the last
    // account, below, empties it.
    EXPECT_EQ(stored(Hive::CurrentUser, kSettings, u"CurSvc").data, textBytes(u"Work"));
    // The LdapArray entry stays.
    EXPECT_EQ(stored(Hive::LocalMachine, u"SOFTWARE\\Microsoft\\Inbox\\LdapInfo", u"LdapArray").data.size(), 1056u);

    ASSERT_TRUE(DeleteMsgStoreEx(u"Work"));
    EXPECT_EQ(stored(Hive::CurrentUser, kSettings, u"CurSvc").data.size(), 0u);
    EXPECT_FALSE(AreThereAnyMailAccounts());
}

TEST_F(MailAccounts2002Test, BadArgumentsAreRefused) {
    // Valid on purpose, so that the refusals below come from the name and not from the type.
    int pop = 1;
    EXPECT_EQ(AddEmailAccount(nullptr, u"Work", nullptr, u"a", u"b", u"c", 0, 0, u"d", nullptr, u"e"), -1);
    EXPECT_EQ(AddEmailAccount(&pop, nullptr, nullptr, u"a", u"b", u"c", 0, 0, u"d", nullptr, u"e"), -1);
    // A name that would reach into another key of the registry.
    EXPECT_EQ(AddEmailAccount(&pop, u"..\\Work", nullptr, u"a", u"b", u"c", 0, 0, u"d", nullptr, u"e"), -1);
    EXPECT_TRUE(accounts().empty());
    EXPECT_FALSE(GetEMailInfo(u"Work", nullptr));
    // Answers with an HRESULT, where AddEmailAccount uses a plain -1.
    EXPECT_EQ(GetMailAccounts(nullptr), E_INVALIDARG);
}

TEST_F(MailAccounts2002Test, MalformedWizardDataReadsAsMissing) {
    ASSERT_EQ(addAccount(u"Work", 1, TRUE), 0);
    auto wizData = RegistryKey::open(Hive::CurrentUser, u"Software\\Microsoft\\Inbox\\Settings\\WizData");
    ASSERT_TRUE(wizData);
    // The first byte is 84 and the other 89 are zero.
    const uint8_t junk[90] = {84};
    // Overwrites just the wizard data of this account. The store and the provider keys stay
    // intact, so the failure below can be put down to this value.
    wizData->set(u"Work", plat::kRegBinary, junk, sizeof junk);
    EMailInfo info;
    EXPECT_FALSE(GetEMailInfo(u"Work", &info));
}

TEST_F(MailAccounts2002Test, StartUpFaultsAreReturnedAndBalanced) {
    // Each row is a step needed before any store can be reached, with the exact code the calls
    // should hand back.
    const struct {
        MessagingOperation operation;
        HRESULT code;
    } cases[] = {
        {MessagingOperation::ComInitialize, static_cast<HRESULT>(0x8007000E)},
        {MessagingOperation::MapiInitialize, plat::mail::MAPI_E_CALL_FAILED},
        {MessagingOperation::Logon, plat::mail::MAPI_E_LOGON_FAILED},
    };
    for (const auto& c : cases) {
        std::vector<std::u16string> names;
        // Injected again before each call, because a fault is used up once it has struck.
        MessagingFaults::inject(c.operation, c.code);
        EXPECT_EQ(GetMailAccounts(&names), c.code);
        MessagingFaults::inject(c.operation, c.code);
        // The error code is nonzero, so a caller that treats the result as a plain truth value
        // would take a failed start-up for an existing store.
        EXPECT_EQ(IsMsgStoreExisting(u"Work"), c.code);
        MessagingFaults::inject(c.operation, c.code);
        // A bool result has no room for the code, so a failure looks the same as having no
        // accounts.
        EXPECT_FALSE(AreThereAnyMailAccounts());
        MessagingFaults::inject(c.operation, c.code);
        EXPECT_FALSE(DeleteMsgStoreEx(u"Work"));
        // The first logon is the removal of an older store; the second makes the store.
        MessagingFaults::inject(c.operation, c.code, 1);
        EXPECT_EQ(addAccount(u"Work", 1, TRUE), c.code);
        // Checked in each round, so that an unbalanced count points to the operation that caused
        // it; TearDown would show just the sum.
        EXPECT_TRUE(MessagingBalance::counts().allZero());
    }
    EXPECT_TRUE(accounts().empty());
    EXPECT_FALSE(RegistryKey::open(Hive::CurrentUser, std::u16string(kUserProviders) + u"Work"));
}

TEST_F(MailAccounts2002Test, WorkFaultsAreHandled) {
    ASSERT_EQ(addAccount(u"Work", 1, TRUE), 0);
    ASSERT_EQ(addAccount(u"Home", 1, TRUE), 0);

    // A row that cannot be read ends the listing with its error.
    MessagingFaults::inject(MessagingOperation::QueryRows, plat::mail::MAPI_E_CALL_FAILED, 2);
    std::vector<std::u16string> names;
    EXPECT_EQ(GetMailAccounts(&names), plat::mail::MAPI_E_CALL_FAILED);
    // Names gathered before the error stay in the list, so a caller has to look at the result
    // before using them.
    EXPECT_EQ(names, std::vector<std::u16string>{u"Work"});

    MessagingFaults::inject(MessagingOperation::QueryRows, plat::mail::MAPI_E_CALL_FAILED, 1);
    // With one row let through, the row of Home fails. Unlike a start-up fault, this is reported
    // as FALSE, the same answer as for a store that does not exist.
    EXPECT_EQ(IsMsgStoreExisting(u"Home"), FALSE);

    // A store that cannot be deleted keeps its registry.
    MessagingFaults::inject(MessagingOperation::DeleteStore, plat::mail::MAPI_E_CALL_FAILED);
    // The store is deleted before the registry, so a failure here leaves the account complete.
    EXPECT_FALSE(DeleteMsgStoreEx(u"Home"));
    EXPECT_TRUE(RegistryKey::open(Hive::CurrentUser, std::u16string(kUserProviders) + u"Home"));

    // Making the store fails: its error, and nothing written.
    MessagingFaults::inject(MessagingOperation::CreateStore, plat::mail::MAPI_E_CALL_FAILED);
    EXPECT_EQ(addAccount(u"Other", 1, TRUE), plat::mail::MAPI_E_CALL_FAILED);
    // The store gives no identifier: -1, and no registry for it.
    MessagingFaults::inject(MessagingOperation::GetProps, plat::mail::MAPI_E_CALL_FAILED);
    // Getting -1 instead of MAPI_E_CALL_FAILED also shows that the CreateStore fault above is
    // spent. Registry values are written after the store has given its identifier, so neither
    // failed account leaves a provider key.
    EXPECT_EQ(addAccount(u"Third", 1, TRUE), -1);
    EXPECT_FALSE(RegistryKey::open(Hive::CurrentUser, std::u16string(kUserProviders) + u"Third"));
    EXPECT_FALSE(RegistryKey::open(Hive::CurrentUser, std::u16string(kUserProviders) + u"Other"));
}

// Pocket PC 2003: accounts are records of the mail client's "pmailFolders".
class MailAccounts2003Test : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        setDevice(u"PocketPC", 4);
        // The earlier responder is kept so that TearDown can put it back. The lambda holds this
        // fixture's address and must not stay installed once the fixture is gone.
        previous_ = plat::ui::setMessageBoxResponder([this](const plat::ui::MessageBoxRequest& request) {
            boxes.push_back(request.text + u"/" + request.caption);
            return 1;
        });
    }
    void TearDown() override { plat::ui::setMessageBoxResponder(previous_); }

    void addRecord(std::vector<plat::Property> props) {
        // Called for each record, also when the database already exists, so its result is not
        // checked; the open below is what has to succeed.
        plat::PropertyDatabase::create(u"pmailFolders", 0, {});
        auto db = plat::PropertyDatabase::open(u"pmailFolders");
        ASSERT_TRUE(db);
        ASSERT_NE(db->write(0, props), 0u);
    }

    static std::vector<uint8_t> passwordBlob(uint8_t lengthByte) {
        std::vector<uint8_t> blob(96, 0);
        // Byte 88 gives the password length as (n - 2) / 2 characters: 10 stands for 4 characters
        // and 3 for none. The other bytes stay zero.
        blob[88] = lengthByte;
        return blob;
    }

    // One "text/caption" entry for each box, in the order they were raised.
    std::vector<std::u16string> boxes;
    plat::ui::MessageBoxResponder previous_;
};

TEST_F(MailAccounts2003Test, ReadsTheAccountRecord) {
    using plat::Property;
    // Comes first so that the lookup has to match the name in 0x3001 and cannot simply take the
    // first record. Of the other properties, 0x3003 holds the address in angle brackets, 0x3A00
    // the user, 0x8302 the type, 0x8304 the password blob, and 0x830C and 0x830D the incoming and
    // outgoing servers.
    addRecord({Property::ofText(0x3001, u"Other"), Property::ofText(0x3A00, u"someone")});
    addRecord({Property::ofText(0x3001, u"Work"), Property::ofText(0x3003, u"Work <anna@example.org>"),
               Property::ofText(0x3A00, u"anna"), Property::ofText(0x8302, u"POP3"),
               Property::ofBlob(0x8304, passwordBlob(10)), Property::ofText(0x830C, u"pop.example.org"),
               Property::ofText(0x830D, u"smtp.example.org")});
    addRecord({Property::ofText(0x3001, u"Plain"), Property::ofText(0x3003, u"no brackets"),
               Property::ofText(0x8302, u"IMAP4"), Property::ofBlob(0x8304, passwordBlob(3))});

    EMailInfo info;
    ASSERT_TRUE(GetEMailInfo(u"Work", &info));
    EXPECT_EQ(info.emailAddress, u"anna@example.org");
    EXPECT_EQ(info.userId, u"anna");
    EXPECT_EQ(info.type, 1);
    EXPECT_EQ(info.savePassword, 1);
    // A placeholder: the blob tells whether a password is saved, but its characters are not
    // returned.
    EXPECT_EQ(info.password, u"dummy");
    EXPECT_EQ(info.incomingServer, u"pop.example.org");
    EXPECT_EQ(info.smtpServer, u"smtp.example.org");

    EMailInfo plain;
    // Filled in beforehand to tell a field left alone from one written. Without brackets the
    // address is kept, while savePassword and type are both set from 1 to 0.
    plain.emailAddress = u"kept";
    plain.savePassword = 1;
    plain.type = 1;
    ASSERT_TRUE(GetEMailInfo(u"Plain", &plain));
    EXPECT_EQ(plain.emailAddress, u"kept");
    EXPECT_EQ(plain.savePassword, 0);  // (3 - 2) / 2 is no character
    EXPECT_EQ(plain.password, u"");
    EXPECT_EQ(plain.type, 0);

    // A short password blob is read safely.
    addRecord({Property::ofText(0x3001, u"Short"), Property::ofBlob(0x8304, {1, 2, 3})});
    EMailInfo shortBlob;
    // Starts at 1 so the 0 below must have been written: three bytes do not reach the length byte
    // at index 88.
    shortBlob.savePassword = 1;
    ASSERT_TRUE(GetEMailInfo(u"Short", &shortBlob));
    EXPECT_EQ(shortBlob.savePassword, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MailAccounts2003Test, ModifyRewritesTheRecord) {
    using plat::Property;
    // Has no address and no servers, so the modify call must add properties as well as replace
    // them.
    addRecord(
        {Property::ofText(0x3001, u"Work"), Property::ofText(0x3A00, u"anna"), Property::ofText(0x8302, u"POP3")});
    int imap = 0;
    EXPECT_TRUE(
        ModifyMailAccount(u"Work", u"imap.new.org", u"bob", u"pw", 1, TRUE, u"smtp.new.org", u"bob@new.org", &imap, 0));
    EMailInfo info;
    ASSERT_TRUE(GetEMailInfo(u"Work", &info));
    EXPECT_EQ(info.emailAddress, u"bob@new.org");
    EXPECT_EQ(info.userId, u"bob");
    EXPECT_EQ(info.type, 0);
    EXPECT_EQ(info.incomingServer, u"imap.new.org");
    EXPECT_EQ(info.smtpServer, u"smtp.new.org");

    auto db = plat::PropertyDatabase::open(u"pmailFolders");
    auto props = db->read();
    ASSERT_TRUE(props);
    // The address is stored as the account name followed by the address in angle brackets, the
    // form GetEMailInfo takes it from.
    for (const Property& prop : *props) {
        if (prop.id == 0x3003) {
            EXPECT_EQ(prop.text, u"Work <bob@new.org>");
        }
    }

    // skipDatabase 1 leaves the record alone.
    int pop = 1;
    EXPECT_TRUE(ModifyMailAccount(u"Work", u"x", u"y", u"z", 1, TRUE, u"s", u"e@f", &pop, 1));
    ASSERT_TRUE(GetEMailInfo(u"Work", &info));
    EXPECT_EQ(info.userId, u"bob");
}

TEST_F(MailAccounts2003Test, MissingDatabaseShowsTheDebugBoxAndStillSucceeds) {
    EMailInfo info;
    info.userId = u"unchanged";
    // No record was added, so there is no database to open. The call still returns true and leaves
    // the structure as it was, so the result alone does not prove that anything was read.
    EXPECT_TRUE(GetEMailInfo(u"Work", &info));
    EXPECT_EQ(info.userId, u"unchanged");
    int pop = 1;
    EXPECT_TRUE(ModifyMailAccount(u"Work", u"a", u"b", u"c", 1, TRUE, u"d", u"e", &pop, 0));
    // One box from GetEMailInfo and one from ModifyMailAccount.
    EXPECT_EQ(boxes, (std::vector<std::u16string>{u"DB Open Failed !/Debug", u"DB Open Failed !/Debug"}));
}

}  // namespace
