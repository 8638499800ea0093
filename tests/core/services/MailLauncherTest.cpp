/*
 * Checks which mail program a mailto link starts and with what arguments. Fakes stand in for the
 * two mail programs and record each start in a list; a test sets the platform in the registry,
 * calls brLaunchMail and compares the list. The arguments are compared one by one, so spaces and
 * order count.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/services/MailLauncher.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/registry/RegistryKey.h"
#include "tests/support/DeviceFixture.h"

namespace {

class MailLauncherTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        for (const char16_t* program : {u"\\windows\\tmail.exe", u"\\windows\\pmail.exe"}) {
            std::u16string name = program;
            // name is captured by value because the loop's variable is gone by the time the fake
            // runs. The fixture itself is captured by pointer.
            plat::ProcessLauncher::registerFake(name, [this, name](const std::vector<std::u16string>& arguments) {
                // The lock lets a fake run on another thread than the test that reads the list.
                std::lock_guard lock(mutex);
                started.push_back({name, arguments});
                return 0;
            });
        }
    }
    // The fakes point to this fixture; if they stayed registered, a later launch would write into
    // a destroyed object.
    void TearDown() override { plat::ProcessLauncher::clearFakes(); }
    // The two values together describe the device: in these tests PocketPC with 4 leads to
    // tmail.exe and Palm PC2 with 3 to pmail.exe.
    void usePlatform(const char16_t* platform, DWORD osMajor) {
        auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, u"System\\Device");
        ASSERT_TRUE(key);
        key->setString(u"Platform", platform);
        key->setDword(u"OSMajor", osMajor);
    }
    struct Start {
        std::u16string program;
        std::vector<std::u16string> arguments;
    };
    // A fake program has ended by the time brLaunchMail returns.
    std::vector<Start> launches() {
        std::lock_guard lock(mutex);
        // A copy is returned, so a test can look through it without holding the lock.
        return started;
    }
    std::mutex mutex;
    std::vector<Start> started;
};

using Arguments = std::vector<std::u16string>;

TEST_F(MailLauncherTest, ALinkWithoutParametersPassesTheRecipientOnly) {
    usePlatform(u"PocketPC", 4);
    EXPECT_TRUE(brLaunchMail(u"mailto:anna@example.com"));
    auto started = launches();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, u"\\windows\\tmail.exe");
    EXPECT_EQ(started[0].arguments, (Arguments{u"-to", u"anna@example.com"}));
}

TEST_F(MailLauncherTest, ParametersBecomeDecodedOptionsInOrder) {
    usePlatform(u"Palm PC2", 3);
    // Each parameter name gets a dash and its value follows as a separate argument:
    // subject=Hello%20there becomes -subject and "Hello there", and %2B becomes a plus sign.
    EXPECT_TRUE(brLaunchMail(u"mailto:bob%40x.org?subject=Hello%20there&body=a%2Bb&cc"));
    auto started = launches();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, u"\\windows\\pmail.exe");
    // The recipient is passed as written; a part without "=" is an option alone.
    EXPECT_EQ(started[0].arguments,
              (Arguments{u"-to", u"bob%40x.org", u"-subject", u"Hello there", u"-body", u"a+b", u"-cc"}));
}

TEST_F(MailLauncherTest, QuotesAndControlCharactersAreRefused) {
    usePlatform(u"PocketPC", 4);
    // A quote inside an argument could end it early and turn the rest of the link into options of
    // its own. Values and names have to be judged after decoding, since %22 becomes a quote only
    // then.
    const char16_t* attacks[] = {
        u"mailto:a@b.c\" -attach \"\\My Documents\\secret.txt",  // a quote in the recipient
        u"mailto:a@b.c?subject=x%22%20-attach%20%22secret",      // an encoded quote in a value
        u"mailto:a@b.c?subject=line%0Dbreak",                    // a control character
        u"mailto:a@b.c?x%22y=1",                                 // a quote in a name
    };
    for (const char16_t* link : attacks) {
        EXPECT_FALSE(brLaunchMail(link));
    }
    EXPECT_FALSE(brLaunchMail(nullptr));
    // A refused link must start no program, not even with the parts that were acceptable.
    EXPECT_TRUE(launches().empty());
}

}  // namespace
