// QVRUtil's mail-account wizard driving against the mail client stand-in
// running as its own process: every search, send, child lookup and text read
// crosses the process boundary.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "adapters/util/CoverWindowThread.h"
#include "adapters/util/InboxAccountWizard.h"
#include "core/connection/modules/MailAccountExports.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/mail/MessagingBalance.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/Window.h"
#include "tests/support/DeviceFixture.h"

using plat::Hive;
using plat::RegistryKey;

namespace {

void setDevice(DWORD lcid) {
    auto key = RegistryKey::create(Hive::LocalMachine, u"System\\Device");
    key->setString(u"Platform", u"PocketPC");
    key->setDword(u"OSMajor", 4);
    key->setDword(u"LCID", lcid);
}

// What the stand-in's finished wizard was given (name=value lines).
std::map<std::string, std::string> wizardResult() {
    std::map<std::string, std::string> result;
    std::ifstream in(plat::DeviceRoot::systemDir() / "standins" / "tmail.wizard");
    std::string line;
    while (std::getline(in, line)) {
        auto equals = line.find('=');
        if (equals != std::string::npos)
            result[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return result;
}

class MailClientProcessTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override { plat::ProcessLauncher::clearFakes(); }
    void TearDown() override {
        EXPECT_TRUE(plat::mail::MessagingBalance::counts().allZero());
        // The mail client was closed and the cover removed.
        EXPECT_EQ(plat::ui::findWindow(qvrutil::kMailClientWindowClass, nullptr), nullptr);
        EXPECT_EQ(qvrutil::CoverWindowThread::coverWindow(), nullptr);
    }

    static int32_t add(int type, BOOL savePassword) {
        return AddEmailAccount(&type, u"Work", nullptr, u"mail.example.org", u"anna", u"s3cret", savePassword, TRUE,
                               u"smtp.example.org", nullptr, u"anna@example.org");
    }
};

TEST_F(MailClientProcessTest, PopAccountIsTypedIntoTheWizardOfAnotherProcess) {
    setDevice(0x0409);
    EXPECT_FALSE(AreThereAnyMailAccounts());
    ASSERT_EQ(add(1, TRUE), 0);
    // The mail client keeps the account as a message store of its name.
    std::vector<std::u16string> accounts;
    ASSERT_EQ(GetMailAccounts(&accounts), 0);
    EXPECT_EQ(accounts, std::vector<std::u16string>{u"Work"});
    EXPECT_TRUE(AreThereAnyMailAccounts());
    EXPECT_EQ(IsMsgStoreExisting(u"Work"), TRUE);

    auto result = wizardResult();
    ASSERT_FALSE(result.empty()) << "the wizard was not finished";
    EXPECT_EQ(result["address"], "anna@example.org");
    EXPECT_EQ(result["name"], "Work");
    EXPECT_EQ(result["user"], "anna");
    EXPECT_EQ(result["password"], "s3cret");
    EXPECT_EQ(result["savePassword"], "1");
    EXPECT_EQ(result["type"], "POP3");
    EXPECT_EQ(result["typeSelection"], "1");  // the type box was not touched
    EXPECT_EQ(result["typeName"], "Work");
    EXPECT_EQ(result["incoming"], "mail.example.org");
    EXPECT_EQ(result["outgoing"], "smtp.example.org");
    EXPECT_EQ(result["mainHidden"], "1");

    EMailInfo info;
    ASSERT_TRUE(GetEMailInfo(u"Work", &info));
    EXPECT_EQ(info.emailAddress, u"anna@example.org");
    EXPECT_EQ(info.type, 1);
}

TEST_F(MailClientProcessTest, ImapAccountInItalianWithoutSavedPassword) {
    setDevice(0x0410);
    ASSERT_EQ(add(0, 2), 0);  // savePassword other than 1 leaves the box unchecked
    auto result = wizardResult();
    ASSERT_FALSE(result.empty()) << "the wizard was not finished";
    EXPECT_EQ(result["type"], "IMAP4");
    EXPECT_EQ(result["savePassword"], "0");
    EXPECT_EQ(result["incoming"], "mail.example.org");
    EXPECT_EQ(result["outgoing"], "smtp.example.org");
}

}  // namespace
