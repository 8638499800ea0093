/*
 * Checks a mutex shared by name, first between handles in one process and then between processes.
 * Creating it may ask for ownership, and the held flag reports whether it was already taken;
 * owned(), wait() and release() then show ownership passing on. For the last case a child process
 * takes the mutex and is killed while holding it.
 */
#include "platform/process/NamedMutex.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "tests/support/ChildProcess.h"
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
    // Both handles belong to this thread, so nobody could release the first during the wait;
    // without a limit it would not return.
    EXPECT_FALSE(second->wait(20));
    EXPECT_EQ(plat::lastError(), plat::kErrTimeout);

    first->release();
    // A wait of 0 succeeds only if the mutex is free at once.
    EXPECT_TRUE(second->wait(0));
    EXPECT_TRUE(second->owned());
}

TEST_F(NamedMutexTest, OpeningWithoutOwnershipLeavesItFree) {
    bool held = true;
    auto observer = plat::NamedMutex::create(u"Other Mutex", false, &held);
    ASSERT_TRUE(observer);
    EXPECT_FALSE(held);
    EXPECT_FALSE(observer->owned());
    // The observer's handle is still open, which must not count as holding the mutex.
    auto owner = plat::NamedMutex::create(u"Other Mutex", true, &held);
    ASSERT_TRUE(owner);
    EXPECT_TRUE(owner->owned());
}

// Takes the mutex, tells the test whether it holds it ('y' or 'n' on its
// output) and keeps it until killed.
VELMORA_CHILD(HoldMutexUntilKilled) {
    auto mutex = plat::NamedMutex::create(u"QVRBeamerMutex", true);
    char byte = mutex && mutex->owned() ? 'y' : 'n';
    if (write(STDOUT_FILENO, &byte, 1) != 1)
        return 1;
    // The loop never ends, so the destructor of mutex does not run and only the death of the
    // process can give the mutex up.
    for (;;)
        pause();
}

TEST_F(NamedMutexTest, UnboundedWaitEndsWhenTheHolderDies) {
    auto child = velmora::test::ChildProcess::start("HoldMutexUntilKilled", {}, velmora::test::ChildIo::Piped);
    ASSERT_TRUE(child.started());
    // Blocks until the child holds the mutex. Without this the waiter below could get there first
    // and own it.
    ASSERT_EQ(child.readFromChild(1), "y");

    bool held = false;
    auto waiter = plat::NamedMutex::create(u"QVRBeamerMutex", true, &held);
    ASSERT_TRUE(waiter);
    EXPECT_TRUE(held);
    child.kill(SIGKILL);
    // SIGKILL cannot be caught, so the child cleans up nothing, and this wait returns only if its
    // death frees the mutex.
    EXPECT_TRUE(waiter->wait());
    EXPECT_TRUE(child.wait().killedBy(SIGKILL));
}

}  // namespace
