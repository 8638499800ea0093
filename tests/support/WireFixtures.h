#pragma once
// The proxy's page records kept for the tests in tests/fixtures/wire (with
// the simulator's "pages.txt"), found through VELMORA_SOURCE_DIR.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace velmora::test {

inline std::string wireFixtureFolder() {
    return std::string(std::getenv("VELMORA_SOURCE_DIR")) + "/tests/fixtures/wire";
}

// The bytes of one fixture file; empty when it cannot be read.
inline std::vector<uint8_t> wireFixture(const std::string& name) {
    std::vector<uint8_t> out;
    if (FILE* f = std::fopen((wireFixtureFolder() + "/" + name).c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) {
            out.push_back(static_cast<uint8_t>(c));
        }
        std::fclose(f);
    }
    return out;
}

}  // namespace velmora::test
