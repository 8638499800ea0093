/*
 * Drives the ppc2000 account functions and then checks what they left in the registry and in the
 * folder store. An account exists in both places: as a subkey of the service key holding its
 * settings, and as a folder under the root with subfolders for its mail. The value CurSvc of the
 * service key names the default account. Tests change accounts through the ppc2000 calls, or build
 * unusual states by hand, and read the outcome back with helpers that open the registry or the
 * store anew. Two cached option values act as a marker: a successful change removes them, a
 * refused one leaves them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "assistant/PocketInboxAccounts.h"
#include "assistant/PocketInboxPassword.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/mail/PocketInboxStore.h"
#include "platform/registry/RegistryKey.h"
#include "tests/support/DeviceFixture.h"

using namespace velmora::test;
using plat::Hive;
using plat::RegistryKey;
using plat::RegValue;
using plat::mail::FolderId;
using plat::mail::FolderProperties;
using plat::mail::kRootFolder;
using plat::mail::PocketInboxStore;

namespace {

// Subkeys of this key are accounts; CurSvc is a value of the key itself.
constexpr const char16_t* kServiceInfo = u"PMail\\ServiceInfo";

// The name is joined as it stands, so one containing a backslash would address a key further down.
std::u16string accountPath(const std::u16string& account) { return std::u16string(kServiceInfo) + u"\\" + account; }

// Every value of a key, by name.
std::map<std::u16string, RegValue> valuesOf(const std::u16string& path) {
    std::map<std::u16string, RegValue> values;
    // Opened rather than created, so that looking at a missing account does not bring it into
    // being. A missing key gives the same empty map as a key without values.
    auto key = RegistryKey::open(Hive::LocalMachine, path);
    if (!key)
        return values;
    std::u16string name;
    RegValue value;
    // The first nonzero result ends the loop. The map sorts by name, so a test that cares about
    // the stored order has to enumerate the key itself.
    for (DWORD i = 0; key->enumValue(i, &name, &value) == 0; ++i)
        values[name] = value;
    return values;
}

// Builds the bytes of a registry string: UTF-16 with the low byte first, so u"Hi" becomes 48 00 69
// 00 and then 00 00. Without withZero the closing pair is left out, which is the form a deletion
// gives CurSvc.
std::vector<uint8_t> textBytes(std::u16string_view text, bool withZero = true) {
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    if (withZero)
        bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// Low byte first as well: 100 becomes 64 00 00 00.
std::vector<uint8_t> dwordBytes(DWORD v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// Uses the real scrambler, so these tests show which password was stored and at what length; the
// scrambling itself is checked in PocketInboxPasswordTest.
std::vector<uint8_t> scrambledBytes(const char16_t* password) {
    DWORD length = 0;
    auto buffer = ppc2000::ScramblePassword(password, &length);
    return std::vector<uint8_t>(buffer.get(), buffer.get() + length);
}

// The defaults describe an account that can be added as it is, so a test sets just the fields it
// is about. It has to stay an aggregate, because some tests use designated initializers.
struct Account {
    std::u16string name = u"Work";
    // Decides SvcKey: 0 gives IMAP4, 1 gives SMTP, and the other numbers tried here give an empty
    // text.
    int type = 1;
    std::u16string incoming = u"pop.example.net";
    std::u16string userId = u"jdoe";
    std::u16string password = u"secret";
    BOOL remember = TRUE;
    // Off unless a test asks for it, so that an added account does not take over CurSvc by
    // accident.
    BOOL makeDefault = FALSE;
    std::u16string smtp = u"smtp.example.net";
    std::u16string email = u"jdoe@example.net";
};

// Returns 0 on success and an error code otherwise. The connection name, the third argument and
// the empty last one are fixed here; a test that needs others calls AddPmailService itself.
int32_t add(const Account& a) {
    return ppc2000::AddPmailService(a.type, a.name, 0, a.incoming, a.userId, a.password, a.remember, a.makeDefault,
                                    a.smtp, u"QVRConnection", a.email, u"");
}

class PocketInboxAccountsTest : public DeviceTest {
protected:
    // Plants the two cached values that optionCacheCleared() looks for. The first successful
    // change removes them, so a test that wants to observe a later change must write one of them
    // again first.
    void SetUp() override {
        auto pmail = RegistryKey::create(Hive::LocalMachine, u"PMail");
        pmail->setString(u"OptionStrings", u"cached");
        pmail->setDword(u"Options", 7);
    }

    // Both values must be gone. It also holds when the whole PMail key is missing, since
    // valuesOf() then returns an empty map.
    static bool optionCacheCleared() {
        auto values = valuesOf(u"PMail");
        return !values.count(u"OptionStrings") && !values.count(u"Options");
    }

    // Without the service key the result is nullopt. An empty string is a different answer: CurSvc
    // is there but names no account, as after the last account is deleted.
    static std::optional<std::u16string> currentService() {
        auto services = RegistryKey::open(Hive::LocalMachine, kServiceInfo);
        return services ? services->getString(u"CurSvc") : std::nullopt;
    }

    // Every folder of the store: identifier -> name.
    static std::map<FolderId, std::u16string> folders() {
        std::map<FolderId, std::u16string> all;
        // Opened with false, while tests that plant folders pass true. A store that does not open
        // counts as one without folders.
        auto store = PocketInboxStore::open(false);
        if (!store)
            return all;
        std::u16string name;
        // Probes identifiers 256 to 511, starting at the first one that accounts take. With four
        // folders to an account that is room for 64 accounts; a folder outside the range would go
        // unseen.
        for (FolderId id = 256; id < 512; ++id) {
            if (store->folderName(id, &name))
                all[id] = name;
        }
        return all;
    }

    // Looks for the name under the given parent, so the Inbox of one account is not mistaken for
    // that of another. A store that does not open and a folder that is not there both give
    // nullopt.
    static std::optional<FolderId> folderUnder(FolderId parent, const std::u16string& name) {
        auto store = PocketInboxStore::open(false);
        FolderId id = 0;
        if (!store || !store->findFolder(parent, name, &id))
            return std::nullopt;
        return id;
    }
};

}  // namespace

TEST_F(PocketInboxAccountsTest, AnAccountIsASubkeyOfTheServiceInfo) {
    EXPECT_FALSE(ppc2000::AreThereAnyMailAccounts());
    auto services = RegistryKey::create(Hive::LocalMachine, kServiceInfo);
    ASSERT_TRUE(services);
    services->setString(u"Default", u"POP3 Mail");  // a value is no account
    EXPECT_FALSE(ppc2000::AreThereAnyMailAccounts());
    // A bare subkey without a single value is enough to count as an account.
    ASSERT_TRUE(RegistryKey::create(Hive::LocalMachine, u"PMail\\ServiceInfo\\POP3 Mail"));
    EXPECT_TRUE(ppc2000::AreThereAnyMailAccounts());
}

TEST_F(PocketInboxAccountsTest, AddingWritesTheServiceValuesInTheClientsOrderAndTheFolders) {
    Account work;
    work.makeDefault = TRUE;
    // Called directly to pass telling values for the arguments that add() fixes: 99 turns up in
    // none of the expected values, and "corp" must arrive in SvcDomain.
    ASSERT_EQ(ppc2000::AddPmailService(work.type, work.name, 99, work.incoming, work.userId, work.password, TRUE, TRUE,
                                       work.smtp, u"QVRConnection", work.email, u"corp"),
              0);

    auto key = RegistryKey::open(Hive::LocalMachine, accountPath(u"Work"));
    ASSERT_TRUE(key);
    struct Expected {
        const char16_t* name;
        DWORD type;
        std::vector<uint8_t> data;
    };
    // The position in this table is part of the expectation, because entry i is compared with the
    // value that the key enumerates at index i. Moving one write in the code under test shifts its
    // neighbours too.
    const Expected expected[] = {
        {u"NumFolders", plat::kRegDword, dwordBytes(5)},
        {u"Attachments", plat::kRegDword, dwordBytes(0)},
        {u"SchedPlus", plat::kRegDword, dwordBytes(0)},
        {u"CopyMaxLines", plat::kRegDword, dwordBytes(100)},
        {u"GrabRead", plat::kRegDword, dwordBytes(1)},
        {u"CopyAllLines", plat::kRegDword, dwordBytes(0)},
        {u"TypeOfGrab", plat::kRegDword, dwordBytes(1)},
        {u"CheckBoxNDays", plat::kRegDword, dwordBytes(1)},
        {u"NDays", plat::kRegDword, dwordBytes(3)},
        {u"SendUsingMIME", plat::kRegDword, dwordBytes(1)},
        {u"NewMailNotify", plat::kRegDword, dwordBytes(0)},
        {u"SvcAutoDisco", plat::kRegDword, dwordBytes(0)},
        {u"DoRefresh", plat::kRegDword, dwordBytes(1)},
        {u"RefreshTime", plat::kRegDword, dwordBytes(15)},
        {u"SvcDomain", plat::kRegSz, textBytes(u"corp")},
        {u"SvcRtn", plat::kRegSz, textBytes(work.email)},
        {u"SvcSMTPHost", plat::kRegSz, textBytes(work.smtp)},
        {u"SvcRemember", plat::kRegDword, dwordBytes(1)},
        {u"SvcProfile", plat::kRegSz, textBytes(u"QVRConnection")},
        {u"SvcPass", plat::kRegBinary, scrambledBytes(u"secret")},
        {u"SvcUser", plat::kRegSz, textBytes(work.userId)},
        {u"SvcPOP3Host", plat::kRegSz, textBytes(work.incoming)},
        {u"SvcKey", plat::kRegSz, textBytes(u"SMTP")},
    };
    // Catches values beyond the table, which the loop would not reach. The 23 entries here are the
    // same 23 that two later tests expect as a bare number, so a new value has to be counted there
    // too.
    ASSERT_EQ(key->valueCount(), std::size(expected));
    for (DWORD i = 0; i < std::size(expected); ++i) {
        std::u16string name;
        RegValue value;
        ASSERT_EQ(key->enumValue(i, &name, &value), 0);
        EXPECT_EQ(name, expected[i].name) << i;
        EXPECT_EQ(value.type, expected[i].type) << i;
        EXPECT_EQ(value.data, expected[i].data) << i;
    }
    EXPECT_EQ(currentService(), u"Work");
    EXPECT_TRUE(optionCacheCleared());

    auto accountFolder = folderUnder(kRootFolder, u"Work");
    ASSERT_TRUE(accountFolder);
    auto store = PocketInboxStore::open(false);
    ASSERT_TRUE(store);
    // The number is the one property that differs between the subfolders; the other two, 2 and the
    // account's name, are shared by all three.
    const std::pair<const char16_t*, DWORD> subfolders[] = {{u"Inbox", 65}, {u"Outbox", 136}, {u"Sent", 264}};
    for (const auto& [name, flags] : subfolders) {
        SCOPED_TRACE(testing::Message() << flags);
        auto id = folderUnder(*accountFolder, name);
        ASSERT_TRUE(id);
        FolderProperties properties;
        ASSERT_TRUE(store->folderProperties(*id, &properties));
        EXPECT_EQ(properties, (FolderProperties{2, u"Work", flags}));
    }
    // The account's own folder and its three subfolders, and nothing else.
    EXPECT_EQ(folders().size(), 4u);
}

TEST_F(PocketInboxAccountsTest, TheServiceKeyFollowsTheType) {
    const std::pair<int, const char16_t*> cases[] = {{0, u"IMAP4"}, {1, u"SMTP"}, {2, u""}, {-1, u""}};
    for (const auto& [type, serviceKey] : cases) {
        Account account;
        // Maps the types -1, 0, 1 and 2 to the letters A, B, C and D. The names must differ, as a
        // repeated one would be refused as an existing account.
        account.name = u"Type " + std::u16string(1, char16_t(u'A' + type + 1));
        account.type = type;
        ASSERT_EQ(add(account), 0) << type;
        auto key = RegistryKey::open(Hive::LocalMachine, accountPath(account.name));
        EXPECT_EQ(key->getString(u"SvcKey"), serviceKey) << type;
    }
}

TEST_F(PocketInboxAccountsTest, AddingAnExistingAccountGives4001AndChangesNothing) {
    Account first;
    ASSERT_EQ(add(first), 0);
    // Names an account that does not exist, so that a write to CurSvc by the refused add would be
    // noticed.
    RegistryKey::create(Hive::LocalMachine, kServiceInfo)->setString(u"CurSvc", u"Other");
    const auto valuesBefore = valuesOf(accountPath(u"Work"));
    const auto foldersBefore = folders();
    auto pmail = RegistryKey::open(Hive::LocalMachine, u"PMail");
    // The first add has removed this value. It is planted again so that its survival shows the
    // refused add did not touch the cache.
    pmail->setString(u"OptionStrings", u"cached");

    Account again;
    again.name = u"WORK";  // account names compare without case, as keys do
    again.incoming = u"imap.other.net";
    again.password = u"other";
    again.makeDefault = TRUE;
    EXPECT_EQ(add(again), ppc2000::kPmailAccountExists);

    const auto valuesAfter = valuesOf(accountPath(u"Work"));
    // Equal sizes, together with finding every old name below, rule out added values as well as
    // lost ones.
    ASSERT_EQ(valuesAfter.size(), valuesBefore.size());
    for (const auto& [name, value] : valuesBefore) {
        EXPECT_EQ(valuesAfter.at(name).type, value.type);
        EXPECT_EQ(valuesAfter.at(name).data, value.data);
    }
    EXPECT_EQ(currentService(), u"Other");
    EXPECT_EQ(folders(), foldersBefore);
    EXPECT_EQ(pmail->getString(u"OptionStrings"), u"cached");
}

TEST_F(PocketInboxAccountsTest, AnExistingFolderOfTheAccountIsKeptAndNoSecondIsMade) {
    {
        // The inner block ends this store object before add() opens the store for itself.
        auto store = PocketInboxStore::open(true);
        ASSERT_TRUE(store->putFolder(256, kRootFolder, u"Work"));
        ASSERT_TRUE(store->putFolder(257, 256, u"Archive"));
    }
    Account work;
    ASSERT_EQ(add(work), 0);
    EXPECT_TRUE(RegistryKey::open(Hive::LocalMachine, accountPath(u"Work")));
    // Finding the account's folder also suppresses the subfolders: Archive remains its only child,
    // and no Inbox, Outbox or Sent appears.
    EXPECT_EQ(folders(), (std::map<FolderId, std::u16string>{{256, u"Work"}, {257, u"Archive"}}));
}

TEST_F(PocketInboxAccountsTest, FoldersTakeTheFirstFreeIdentifiers) {
    {
        auto store = PocketInboxStore::open(true);
        ASSERT_TRUE(store->putFolder(256, kRootFolder, u"Old"));
        // Leaves 257 as a gap between two used identifiers.
        ASSERT_TRUE(store->putFolder(258, kRootFolder, u"Older"));
    }
    ASSERT_EQ(add(Account{}), 0);
    // Work fills the gap at 257, 258 is taken, and the subfolders continue at 259. An account's
    // identifiers therefore need not be consecutive.
    const std::map<FolderId, std::u16string> expected{{256, u"Old"},   {257, u"Work"},   {258, u"Older"},
                                                      {259, u"Inbox"}, {260, u"Outbox"}, {261, u"Sent"}};
    EXPECT_EQ(folders(), expected);
}

TEST_F(PocketInboxAccountsTest, FolderNamesFollowTheInstalledLanguage) {
    struct Case {
        DWORD language;
        const char16_t* inbox;
        const char16_t* outbox;
        const char16_t* sent;
    };
    const Case cases[] = {
        {1, u"Inbox", u"Outbox", u"Sent"},
        {2, u"Posteingang", u"Postausgang", u"Gesendet"},
        {3, u"Postainarrivo", u"Postainuscita", u"Postainviata"},
        {4, u"Entrada", u"Salida", u"Enviado"},
        {5, u"Boîte de réception", u"Boîte des e-mails sortants", u"Envoyé"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Has to be set before the add, since the folder names are chosen when the account is
        // added. Accounts from earlier rounds stay in the store.
        RegistryKey::create(Hive::CurrentUser, u"Software\\Velmora\\Installer")->setDword(u"LanguageID", c.language);
        Account account;
        // Gives "Account 1" to "Account 5", because each round needs a name not used yet.
        account.name = u"Account " + std::u16string(1, char16_t(u'0' + c.language));
        ASSERT_EQ(add(account), 0);
        auto accountFolder = folderUnder(kRootFolder, account.name);
        ASSERT_TRUE(accountFolder);
        EXPECT_TRUE(folderUnder(*accountFolder, c.inbox));
        EXPECT_TRUE(folderUnder(*accountFolder, c.outbox));
        EXPECT_TRUE(folderUnder(*accountFolder, c.sent));
    }
}

// A device whose mail client has not written its key yet gets it with the
// first account.
TEST_F(PocketInboxAccountsTest, AddingWithoutTheMailClientsKeyMakesIt) {
    // SetUp's cached values go with the key, so optionCacheCleared() would be true here without
    // the add doing anything.
    RegistryKey::deleteKey(Hive::LocalMachine, u"PMail");
    EXPECT_EQ(add(Account{}), 0);
    std::vector<std::u16string> accounts;
    ASSERT_TRUE(ppc2000::GetPmailServices(&accounts));
    EXPECT_EQ(accounts, std::vector<std::u16string>({Account{}.name}));
    EXPECT_FALSE(folders().empty());
}

TEST_F(PocketInboxAccountsTest, AFolderStoreThatCannotBeOpenedFailsTheAddAfterTheValues) {
    // A directory under the database's file name keeps the store from being opened.
    std::filesystem::create_directories(plat::DeviceRoot::systemDir() / "pmailstore.db");
    const int32_t result = add(Account{});
    // The upper half 0x8007 marks an HRESULT that wraps a Win32 error, whose code sits in the
    // lower 16 bits. The test asks for some nonzero code, not a certain one. The cast avoids
    // comparing a negative number.
    EXPECT_EQ(static_cast<uint32_t>(result) & 0xFFFF0000u, 0x80070000u);
    EXPECT_NE(result & 0xFFFF, 0);
    // The registry part comes first and is not rolled back, so a failed add can leave an account
    // that has values but no folders.
    EXPECT_TRUE(RegistryKey::open(Hive::LocalMachine, accountPath(u"Work")));
    EXPECT_TRUE(optionCacheCleared());
}

TEST_F(PocketInboxAccountsTest, AccountNamesThatAreNoKeyNamesAreRefused) {
    ASSERT_EQ(add(Account{}), 0);
    // An empty name would lead to the service key itself, and a backslash to a key at another
    // level. All four functions that take a name must refuse them.
    for (const char16_t* name : {u"", u"Work\\Sub", u"..\\Work"}) {
        // The lengths 0, 8 and 7 tell the cases apart in a failure message.
        SCOPED_TRACE(testing::Message() << std::u16string(name).size());
        Account bad;
        bad.name = name;
        EXPECT_EQ(add(bad), static_cast<int32_t>(plat::kErrInvalidParameter));
        EXPECT_FALSE(ppc2000::DeletePmailService(name));
        EXPECT_FALSE(ppc2000::ModifyPmailService(name, u"a", u"b", u"c", TRUE, TRUE, u"d", u"e", 1));
        EMailInfo info;
        EXPECT_FALSE(ppc2000::GetPmailServiceInfo(name, &info));
    }
    std::vector<std::u16string> names;
    ASSERT_TRUE(ppc2000::GetPmailServices(&names));
    // The valid account added first must come through all the refused calls, with its values
    // complete.
    EXPECT_EQ(names, std::vector<std::u16string>{u"Work"});
    EXPECT_EQ(valuesOf(accountPath(u"Work")).size(), 23u);
}

TEST_F(PocketInboxAccountsTest, ServicesAreListedInCreationOrder) {
    std::vector<std::u16string> names{u"kept"};
    // Without accounts the call reports failure and leaves the caller's list as it was.
    EXPECT_FALSE(ppc2000::GetPmailServices(&names));
    EXPECT_EQ(names, std::vector<std::u16string>{u"kept"});
    for (const char16_t* name : {u"Zeta", u"Alpha", u"Mid"}) {
        Account account;
        account.name = name;
        ASSERT_EQ(add(account), 0);
    }
    ASSERT_TRUE(ppc2000::GetPmailServices(&names));
    // Names are appended behind what the list already holds, and not sorted: Alpha comes after
    // Zeta because it was added later.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"kept", u"Zeta", u"Alpha", u"Mid"}));
}

TEST_F(PocketInboxAccountsTest, ServiceInfoReadsTheAccountBack) {
    struct Case {
        const char* what;
        int type;
        BOOL remember;
        BOOL makeDefault;
        int expectedType;
    };
    const Case cases[] = {
        {"POP, remembered, default", 1, TRUE, TRUE, 1},
        {"IMAP, not remembered", 0, FALSE, FALSE, 0},
        {"other type reads as POP", 5, FALSE, FALSE, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Account account;
        account.name = u"Account " + std::u16string(1, char16_t(u'a' + n++));
        account.type = c.type;
        account.remember = c.remember;
        account.makeDefault = c.makeDefault;
        ASSERT_EQ(add(account), 0);
        EMailInfo info;
        // Presets that the call has to replace, apart from the password. With savePassword and
        // defaultAccount starting at 1, a 0 afterwards proves that they were written.
        info.type = 7;
        info.password = u"untouched";
        info.savePassword = 1;
        info.defaultAccount = 1;
        ASSERT_TRUE(ppc2000::GetPmailServiceInfo(account.name, &info));
        EXPECT_EQ(info.type, c.expectedType);
        EXPECT_EQ(info.incomingServer, account.incoming);
        EXPECT_EQ(info.userId, account.userId);
        EXPECT_EQ(info.smtpServer, account.smtp);
        EXPECT_EQ(info.emailAddress, account.email);
        // The stored password is not handed out; the field keeps what the caller put there.
        EXPECT_EQ(info.password, u"untouched");
        EXPECT_EQ(info.savePassword, c.remember ? 1 : 0);
        // Only the first case becomes the default, and the later accounts must not report
        // themselves as such.
        EXPECT_EQ(info.defaultAccount, c.makeDefault ? 1 : 0);
    }
}

TEST_F(PocketInboxAccountsTest, ServiceInfoLeavesMissingTextsAndReadsAMissingRememberAsZero) {
    // Written by hand, because add() would fill in the very values that have to be missing.
    auto key = RegistryKey::create(Hive::LocalMachine, accountPath(u"Bare"));
    key->setString(u"SvcUser", u"bare");
    key->setString(u"SvcRtn", std::u16string(600, u'x'));  // longer than the read buffer
    EMailInfo info;
    info.type = 0;
    info.incomingServer = u"kept.in";
    info.emailAddress = u"kept@mail";
    info.savePassword = 1;
    // The lower-case name finds the key "Bare", as key names compare without case.
    ASSERT_TRUE(ppc2000::GetPmailServiceInfo(u"bare", &info));
    // Without SvcKey the preset 0 stays. A SvcKey that is present but not IMAP4 would have given
    // 1, as in the test before.
    EXPECT_EQ(info.type, 0);
    EXPECT_EQ(info.userId, u"bare");
    EXPECT_EQ(info.incomingServer, u"kept.in");
    // The overlong SvcRtn is treated like a missing one: the old text stays, and no cut-off part
    // of the 600 characters is returned.
    EXPECT_EQ(info.emailAddress, u"kept@mail");
    // Unlike the texts, a missing SvcRemember does overwrite the preset 1.
    EXPECT_EQ(info.savePassword, 0);
    EXPECT_EQ(info.defaultAccount, 0);

    EXPECT_FALSE(ppc2000::GetPmailServiceInfo(u"Missing", &info));
    EXPECT_FALSE(ppc2000::GetPmailServiceInfo(u"Bare", nullptr));
}

TEST_F(PocketInboxAccountsTest, ModifyingRewritesTheAccountsValuesAndKeepsTheRest) {
    Account work;
    ASSERT_EQ(add(work), 0);
    Account home;
    home.name = u"Home";
    // Gives the default to another account, so that the first change to Work can be seen not to
    // take it away.
    home.makeDefault = TRUE;
    ASSERT_EQ(add(home), 0);
    auto pmail = RegistryKey::open(Hive::LocalMachine, u"PMail");
    pmail->setString(u"OptionStrings", u"cached");

    ASSERT_TRUE(ppc2000::ModifyPmailService(u"Work", u"imap.new.net", u"newuser", u"newpass", FALSE, FALSE,
                                            u"smtp.new.net", u"new@new.net", 0));
    const auto values = valuesOf(accountPath(u"Work"));
    EXPECT_EQ(values.at(u"SvcRtn").data, textBytes(u"new@new.net"));
    EXPECT_EQ(values.at(u"SvcSMTPHost").data, textBytes(u"smtp.new.net"));
    EXPECT_EQ(values.at(u"SvcRemember").data, dwordBytes(0));
    EXPECT_EQ(values.at(u"SvcPass").data, scrambledBytes(u"newpass"));
    EXPECT_EQ(values.at(u"SvcUser").data, textBytes(u"newuser"));
    EXPECT_EQ(values.at(u"SvcPOP3Host").data, textBytes(u"imap.new.net"));
    EXPECT_EQ(values.at(u"SvcKey").data, textBytes(u"IMAP4"));
    // Neither this value nor RefreshTime is an argument of the modify call, so both still hold
    // what the add wrote.
    EXPECT_EQ(values.at(u"SvcProfile").data, textBytes(u"QVRConnection"));
    EXPECT_EQ(values.at(u"RefreshTime").data, dwordBytes(15));
    EXPECT_EQ(values.size(), 23u);
    EXPECT_EQ(currentService(), u"Home");  // not made default: the default stays
    EXPECT_TRUE(optionCacheCleared());

    // Repeats the change with the default flag set, and this time CurSvc moves from Home to Work.
    ASSERT_TRUE(ppc2000::ModifyPmailService(u"Work", u"imap.new.net", u"newuser", u"newpass", TRUE, TRUE,
                                            u"smtp.new.net", u"new@new.net", 1));
    EXPECT_EQ(currentService(), u"Work");
    EXPECT_FALSE(ppc2000::ModifyPmailService(u"Missing", u"a", u"b", u"c", TRUE, TRUE, u"d", u"e", 1));
    // A refused change must not create the key as a side effect.
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, accountPath(u"Missing")));
}

TEST_F(PocketInboxAccountsTest, DeletingTheDefaultAccountMakesTheFirstRemainingOneDefault) {
    for (const char16_t* name : {u"First", u"Second", u"Third"}) {
        Account account;
        account.name = name;
        // The string_view makes this a comparison of the text; comparing the plain pointers would
        // compare addresses.
        account.makeDefault = std::u16string_view(name) == u"Second";
        ASSERT_EQ(add(account), 0);
    }
    ASSERT_EQ(currentService(), u"Second");
    auto pmail = RegistryKey::open(Hive::LocalMachine, u"PMail");
    // The three adds have removed the cached value, so it is planted again for the deletion to
    // clear.
    pmail->setString(u"OptionStrings", u"cached");

    EXPECT_TRUE(ppc2000::DeletePmailService(u"Second"));
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, accountPath(u"Second")));
    RegValue current;
    // Queried raw, because the exact bytes matter here and currentService() returns only the text.
    ASSERT_EQ(RegistryKey::open(Hive::LocalMachine, kServiceInfo)->query(u"CurSvc", &current), 0);
    EXPECT_EQ(current.type, plat::kRegSz);
    // The deletion writes the name without a closing zero: ten bytes for "First".
    EXPECT_EQ(current.data, textBytes(u"First", false));
    EMailInfo info;
    ASSERT_TRUE(ppc2000::GetPmailServiceInfo(u"First", &info));
    EXPECT_EQ(info.defaultAccount, 1);
    EXPECT_TRUE(optionCacheCleared());
    EXPECT_FALSE(folderUnder(kRootFolder, u"Second"));
    EXPECT_TRUE(folderUnder(kRootFolder, u"First"));
    EXPECT_TRUE(folderUnder(kRootFolder, u"Third"));
    // Two accounts remain, with four folders each.
    EXPECT_EQ(folders().size(), 8u);  // the deleted account's subfolders went with it

    EXPECT_TRUE(ppc2000::DeletePmailService(u"First"));
    EXPECT_TRUE(ppc2000::DeletePmailService(u"Third"));
    // After the last account CurSvc still exists, but its data is empty.
    ASSERT_EQ(RegistryKey::open(Hive::LocalMachine, kServiceInfo)->query(u"CurSvc", &current), 0);
    EXPECT_TRUE(current.data.empty());
    EXPECT_TRUE(folders().empty());
}

TEST_F(PocketInboxAccountsTest, AnAccountsFolderIsFoundAfterAnEarlierAccountWasDeleted) {
    for (const char16_t* name : {u"First", u"Second"})
        ASSERT_EQ(add(Account{.name = name}), 0);
    ASSERT_TRUE(ppc2000::DeletePmailService(u"First"));  // frees 256..259
    // First held 256 to 259 and Second 260 to 263, so Second's folder now lies behind a gap. A
    // search that stopped at the first unused identifier would miss it and leave its folders
    // behind.
    ASSERT_TRUE(ppc2000::DeletePmailService(u"Second"));
    EXPECT_TRUE(folders().empty());

    ASSERT_EQ(add(Account{.name = u"Third"}), 0);
    ASSERT_EQ(add(Account{.name = u"Fourth"}), 0);
    ASSERT_TRUE(ppc2000::DeletePmailService(u"Third"));
    // Fourth's folder sits behind the freed identifiers: adding it again keeps one folder.
    RegistryKey::deleteKey(Hive::LocalMachine, accountPath(u"Fourth"));
    // Only the key was removed, so the folders at 260 to 263 are still there. If the add did not
    // find them it would build a second set from 256 on, and the count would be eight instead of
    // four.
    ASSERT_EQ(add(Account{.name = u"Fourth"}), 0);
    EXPECT_EQ(folders().size(), 4u);
}

TEST_F(PocketInboxAccountsTest, DeletingWithoutAFolderStoreStillRemovesTheAccount) {
    // Written by hand, because add() would open the folder store before the directory below can
    // take its name.
    ASSERT_EQ(RegistryKey::create(Hive::LocalMachine, accountPath(u"Work"))->setString(u"SvcUser", u"x"), 0);
    RegistryKey::open(Hive::LocalMachine, kServiceInfo)->setString(u"CurSvc", u"Work");
    std::filesystem::create_directories(plat::DeviceRoot::systemDir() / "pmailstore.db");
    // FALSE reports the store that did not open, yet the registry part is done all the same: the
    // key is gone, CurSvc is emptied and the cache is cleared.
    EXPECT_FALSE(ppc2000::DeletePmailService(u"Work"));
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, accountPath(u"Work")));
    EXPECT_EQ(currentService(), u"");
    EXPECT_TRUE(optionCacheCleared());
}

TEST_F(PocketInboxAccountsTest, DeletingAnAccountWithoutAFolderSucceeds) {
    ASSERT_TRUE(RegistryKey::create(Hive::LocalMachine, accountPath(u"Work")));
    // The store opens here and merely holds no folder for the account, which is no failure.
    EXPECT_TRUE(ppc2000::DeletePmailService(u"Work"));
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, accountPath(u"Work")));
}
