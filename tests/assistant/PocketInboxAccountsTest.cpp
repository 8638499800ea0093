#include <gtest/gtest.h>

#include "assistant/PocketInboxAccounts.h"
#include "platform/registry/RegistryKey.h"
#include "tests/support/DeviceFixture.h"

using namespace velmora::test;
using plat::Hive;
using plat::RegistryKey;

class PocketInboxAccountsTest : public DeviceTest {};

TEST_F(PocketInboxAccountsTest, AnAccountIsASubkeyOfTheServiceInfo)
{
    EXPECT_FALSE(ppc2000::AreThereAnyMailAccounts());
    auto services = RegistryKey::create(Hive::LocalMachine, u"PMail\\ServiceInfo");
    ASSERT_TRUE(services);
    services->setString(u"Default", u"POP3 Mail");  // a value is no account
    EXPECT_FALSE(ppc2000::AreThereAnyMailAccounts());
    ASSERT_TRUE(RegistryKey::create(Hive::LocalMachine, u"PMail\\ServiceInfo\\POP3 Mail"));
    EXPECT_TRUE(ppc2000::AreThereAnyMailAccounts());
}
