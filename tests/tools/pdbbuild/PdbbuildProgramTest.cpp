// The pdbbuild program on descriptions too large for a Palm database: a
// clear message, a failing exit status and no output file, not even a
// partial one; an ordinary description still builds its file.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/DeviceFixture.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string output;
};

class PdbbuildProgramTest : public velmora::test::DeviceTest {
protected:
    Result pdbbuild(const fs::path& description, const fs::path& output) {
        const char* bin = std::getenv("VELMORA_BIN_DIR");
        const std::string command = "'" + (bin ? std::string(bin) : std::string(".")) + "/pdbbuild' '" +
                                    description.string() + "' '" + output.string() + "' 2>&1";
        Result r;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            return r;
        }
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) {
            r.output.append(buf, n);
        }
        const int status = ::pclose(pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
};

TEST_F(PdbbuildProgramTest, TooManyRecordsFailCleanlyWithoutAFile) {
    const fs::path description = device.path() / "huge.txt";
    {
        std::ofstream out(description);
        for (int i = 0; i < 70000; ++i) {
            out << "raw 2 \"" << i << "\"\n";
        }
    }
    const fs::path output = device.path() / "huge.pdb";
    Result r = pdbbuild(description, output);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("too large"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(output));
    EXPECT_FALSE(fs::exists(device.path() / "huge.pdb.partial"));

    // An output that exists is left as it was.
    std::ofstream(output) << "old";
    r = pdbbuild(description, output);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(fs::file_size(output), 3u);

    // A small description replaces it whole.
    const fs::path small = device.path() / "small.txt";
    std::ofstream(small) << "database \"QVRChooserDB\" version 3\nraw 2 \"1001\"\n";
    r = pdbbuild(small, output);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_GT(fs::file_size(output), 78u);
    EXPECT_FALSE(fs::exists(device.path() / "huge.pdb.partial"));
}

}  // namespace
