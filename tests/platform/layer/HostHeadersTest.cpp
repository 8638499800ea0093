// Only platform/ knows the host: a platform header that code outside
// platform/ includes, and every platform header it includes in turn, may
// include the standard C++ library and nothing else of the host (no
// <sqlite3.h>, <cairo.h>, <curl/curl.h>, <termios.h>, POSIX or SDL headers).
// Headers that only platform/ includes may keep their host headers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Include {
    bool angled = false;
    std::string name;
};

std::vector<Include> includesOf(const fs::path& file) {
    static const std::regex line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> found;
    std::ifstream in(file);
    std::string text;
    while (std::getline(in, text)) {
        const size_t first = text.find_first_not_of(" \t");
        std::smatch m;
        if (first != std::string::npos && text[first] == '#' && std::regex_search(text, m, line)) {
            found.push_back({m[1] == "<", m[2]});
        }
    }
    return found;
}

// A standard C++ library header: <vector>, <cstdint>; a host header has a
// file ending or a folder: <sqlite3.h>, <curl/curl.h>.
bool isHostHeader(const std::string& name) { return name.find_first_of("./") != std::string::npos; }

bool isPlatformPath(const std::string& relative) { return relative.rfind("platform/", 0) == 0; }

// Walks the include chains of the tree at `root` from every file outside
// platform/ into platform/ and lists each host header reached, as the chain
// "platform/a.h -> platform/b.h -> <host.h> (included from outside by x.cpp)".
class HostHeaderWalk {
public:
    explicit HostHeaderWalk(fs::path root) : root_(std::move(root)) {}

    std::vector<std::string> violations() {
        std::map<std::string, std::string> entries;  // platform header -> one outside includer
        for (auto it = fs::recursive_directory_iterator(root_); it != fs::recursive_directory_iterator(); ++it) {
            const std::string relative = fs::relative(it->path(), root_).generic_string();
            const std::string leaf = it->path().filename().string();
            const bool skipped =
                leaf[0] == '.' || (it.depth() == 0 && (leaf.rfind("build", 0) == 0 || leaf == "platform"));
            if (it->is_directory() && skipped) {
                it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file() || !isSource(it->path())) {
                continue;
            }
            for (const Include& inc : includesOf(it->path())) {
                if (!inc.angled && isPlatformPath(inc.name) && fs::exists(root_ / inc.name)) {
                    entries.emplace(inc.name, relative);
                }
            }
        }
        reached_.clear();
        std::vector<std::string> out;
        for (const auto& [header, includer] : entries) {
            for (const std::string& chain : hostChains(header, {})) {
                out.push_back(chain + " (included from outside by " + includer + ")");
            }
        }
        return out;
    }

    // The platform headers the last walk reached.
    const std::set<std::string>& reached() const { return reached_; }

private:
    static bool isSource(const fs::path& file) {
        const std::string ext = file.extension().string();
        return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
    }

    std::vector<std::string> hostChains(const std::string& header, std::set<std::string> onPath) {
        reached_.insert(header);
        onPath.insert(header);
        std::vector<std::string> chains;
        for (const Include& inc : includesOf(root_ / header)) {
            if (inc.angled && isHostHeader(inc.name)) {
                chains.push_back(header + " -> <" + inc.name + ">");
            } else if (!inc.angled && isPlatformPath(inc.name) && !onPath.count(inc.name) &&
                       fs::exists(root_ / inc.name)) {
                for (const std::string& rest : hostChains(inc.name, onPath)) {
                    chains.push_back(header + " -> " + rest);
                }
            }
        }
        return chains;
    }

    fs::path root_;
    std::set<std::string> reached_;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += "\n  " + line;
    }
    return text;
}

class SmallTree : public ::testing::Test {
protected:
    void SetUp() override {
        root_ =
            fs::temp_directory_path() /
            ("velmora_host_headers_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& relative, const std::string& text) {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
    }

    fs::path root_;
};

}  // namespace

TEST(HostHeaders, NoPlatformHeaderSeenFromOutsideReachesAHostHeader) {
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    HostHeaderWalk walk{fs::path(source)};
    const std::vector<std::string> found = walk.violations();
    EXPECT_TRUE(found.empty()) << "host headers reach code outside platform/:" << joined(found);
    // The walk really went through the tree: the layer's public headers were reached.
    EXPECT_TRUE(walk.reached().count("platform/registry/RegistryKey.h"));
    EXPECT_TRUE(walk.reached().count("platform/mail/PocketInboxStore.h"));
    EXPECT_TRUE(walk.reached().count("platform/sqlite/Database.h"));
}

TEST_F(SmallTree, HostHeadersAreFoundAlongChainsFromOutsideOnly) {
    write("platform/store/Store.h", "#pragma once\n#include <vector>\n#include \"platform/store/Handle.h\"\n");
    write("platform/store/Handle.h", "#pragma once\n#  include <sqlite3.h>\n");
    write("platform/store/Store.cpp", "#include <curl/curl.h>\n#include \"platform/store/Store.h\"\n");
    write("platform/gdi/Internal.h", "#pragma once\n#include <cairo.h>\n");  // only platform/ includes it
    write("platform/gdi/Paint.cpp", "#include \"platform/gdi/Internal.h\"\n");
    write("platform/loop/A.h", "#pragma once\n#include \"platform/loop/B.h\"\n");
    write("platform/loop/B.h", "#pragma once\n#include \"platform/loop/A.h\"\n#include <termios.h>\n");
    write("core/User.cpp", "#include \"platform/store/Store.h\"\n#include \"platform/loop/A.h\"\n");
    write("build/test/Generated.cpp", "#include \"platform/gdi/Internal.h\"\n");  // build trees are not the source

    HostHeaderWalk walk{root_};
    const std::vector<std::string> expected = {
        "platform/loop/A.h -> platform/loop/B.h -> <termios.h> (included from outside by core/User.cpp)",
        "platform/store/Store.h -> platform/store/Handle.h -> <sqlite3.h> (included from outside by core/User.cpp)",
    };
    EXPECT_EQ(walk.violations(), expected);
}

TEST_F(SmallTree, ForwardDeclaredHandlesAndStandardHeadersPass) {
    write("platform/store/Store.h",
          "#pragma once\n#include <cstdint>\n#include <memory>\nstruct sqlite3;\n"
          "// #include <sqlite3.h> in a comment is not an include\n");
    write("assistant/User.cpp", "#include \"platform/store/Store.h\"\n#include <sqlite3.h>\n");
    HostHeaderWalk walk{root_};
    EXPECT_EQ(walk.violations(), std::vector<std::string>{});
    EXPECT_EQ(walk.reached(), std::set<std::string>{"platform/store/Store.h"});
}
