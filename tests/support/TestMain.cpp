// The main of every test program: a start as a child process runs its child
// entry (see ChildProcess.h); any other start runs the tests.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"

int main(int argc, char** argv) {
    int status = 0;
    if (velmora::test::runChildEntryIfAsked(argc, argv, &status)) {
        return status;
    }
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
