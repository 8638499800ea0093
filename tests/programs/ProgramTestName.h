#pragma once
// The name a parameterised test over the programs gives each program's case:
// its name with every character that is not a letter or digit made '_'.

#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace velmora::test {

// For INSTANTIATE_TEST_SUITE_P over a parameter with a `const char* name`.
struct ProgramTestName {
    template <typename Program>
    std::string operator()(const ::testing::TestParamInfo<Program>& info) const {
        std::string name;
        for (const char* c = info.param.name; *c; ++c) {
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    }
};

}  // namespace velmora::test
