// pdbbuild: builds a Palm-format connection database from its readable
// description (DescriptionParser.h).
//
//   pdbbuild DESCRIPTION OUTPUT     host paths; "-" reads the description from stdin

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/services/DecString.h"
#include "platform/process/CommandLineUsage.h"
#include "tools/pdbbuild/ConnectionDatabaseBuilder.h"
#include "tools/pdbbuild/DescriptionParser.h"

namespace {

constexpr plat::ProgramUsage kUsage{"pdbbuild",
                                    "usage: pdbbuild DESCRIPTION OUTPUT\n"
                                    "Builds a Palm-format connection database from its readable description\n"
                                    "(tools/pdbbuild/DescriptionParser.h). Both are host paths; a DESCRIPTION\n"
                                    "of \"-\" is read from standard input.\n",
                                    {}};

}  // namespace

int main(int argc, char** argv) {
    // A value here means the command line has already been dealt with, and it becomes the exit
    // status; the argument count is checked only after that.
    if (auto answered = plat::answerCommandLine(kUsage, argc, argv))
        return *answered;
    if (argc != 3) {
        return plat::refuseCommandLine(kUsage, "needs DESCRIPTION and OUTPUT");
    }
    std::string description;
    if (std::string(argv[1]) == "-") {
        description.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "pdbbuild: cannot read %s\n", argv[1]);
            return 1;
        }
        description.assign(std::istreambuf_iterator<char>(in), {});
    }
    velmora::pdbbuild::ConnectionDatabaseBuilder builder;
    std::string error;
    // The view need not end in a zero byte, so it is copied into a string before c_str() is taken.
    // The result is returned as a string of its own because `text` ends with the lambda.
    auto scramble = [](std::string_view plain) {
        Decrypt::DecString text(std::string(plain).c_str());
        return std::string(text.getEString());
    };
    std::vector<uint8_t> bytes;
    try {
        // A description that is not understood comes back as false with `error` filled in, while
        // size and memory failures arrive as exceptions. All of them end with status 1 before the
        // output path is touched.
        if (!velmora::pdbbuild::buildFromDescription(description, scramble, builder, error)) {
            std::fprintf(stderr, "pdbbuild: %s: %s\n", argv[1], error.c_str());
            return 1;
        }
        bytes = builder.build();
    } catch (const std::length_error& tooLarge) {
        std::fprintf(stderr, "pdbbuild: %s: the database would be too large: %s\n", argv[1], tooLarge.what());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "pdbbuild: %s: not enough memory\n", argv[1]);
        return 1;
    }
    // Written beside the output and renamed into place, so that a failed
    // write never leaves a partial database under the output's name.
    const std::filesystem::path output = argv[2];
    // The suffix is appended to the full name, so "a.pdb" is written as "a.pdb.partial" in the
    // same directory, where a rename need not move data between file systems.
    std::filesystem::path partial = output;
    partial += ".partial";
    std::error_code ec;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing first flushes what is still buffered, so the test below also sees errors that
        // appear only then. A failed open is caught there too, as the stream stays in its failed
        // state.
        out.close();
        if (!out) {
            // With `ec` passed, a failing removal does not throw; its result is ignored because
            // the write error is the one to report.
            std::filesystem::remove(partial, ec);
            std::fprintf(stderr, "pdbbuild: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    // An existing output file is replaced only at this step. `ec` is cleared on success, so a
    // value left from earlier cannot be mistaken for a failure.
    std::filesystem::rename(partial, output, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        std::fprintf(stderr, "pdbbuild: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
