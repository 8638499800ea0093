#include "platform/process/NamedMutex.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "tests/support/DeviceFixture.h"

namespace {

using velmora::test::DeviceTest;

class NamedMutexTest : public DeviceTest {};

TEST_F(NamedMutexTest, SecondOpenerSeesItHeldUntilReleased) {
    bool held = true;
    auto first = plat::NamedMutex::create(u"QVRBeamerMutex", true, &held);
    ASSERT_TRUE(first);
    EXPECT_FALSE(held);
    EXPECT_TRUE(first->owned());

    // The name compares without case.
    auto second = plat::NamedMutex::create(u"qvrbeamermutex", true, &held);
    ASSERT_TRUE(second);
    EXPECT_TRUE(held);
    EXPECT_EQ(plat::lastError(), plat::kErrAlreadyExists);
    EXPECT_FALSE(second->owned());
    EXPECT_FALSE(second->wait(20));
    EXPECT_EQ(plat::lastError(), plat::kErrTimeout);

    first->release();
    EXPECT_TRUE(second->wait(0));
    EXPECT_TRUE(second->owned());
}

TEST_F(NamedMutexTest, OpeningWithoutOwnershipLeavesItFree) {
    bool held = true;
    auto observer = plat::NamedMutex::create(u"Other Mutex", false, &held);
    ASSERT_TRUE(observer);
    EXPECT_FALSE(held);
    EXPECT_FALSE(observer->owned());
    auto owner = plat::NamedMutex::create(u"Other Mutex", true, &held);
    ASSERT_TRUE(owner);
    EXPECT_TRUE(owner->owned());
}

TEST_F(NamedMutexTest, UnboundedWaitEndsWhenTheHolderDies) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto mutex = plat::NamedMutex::create(u"QVRBeamerMutex", true);
        char byte = mutex && mutex->owned() ? 'y' : 'n';
        if (write(ready[1], &byte, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');

    bool held = false;
    auto waiter = plat::NamedMutex::create(u"QVRBeamerMutex", true, &held);
    ASSERT_TRUE(waiter);
    EXPECT_TRUE(held);
    kill(child, SIGKILL);
    EXPECT_TRUE(waiter->wait());
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
