#include "platform/fs/DeviceRoot.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/Error.h"
#include "platform/fs/FolderNameCache.h"
#include "platform/text/WideText.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

struct RootState {
    std::mutex mutex;
    fs::path root;
    bool chosen = false;
    // files/ of the root as the host resolves it (links followed), worked
    // out on first need; empty until then and after use() chose another root.
    fs::path filesCanonical;
    std::vector<DeviceRoot::ResetHook> hooks;
};

RootState& state() {
    static RootState s;
    return s;
}

fs::path madeAbsolute(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    return (ec ? p : abs).lexically_normal();
}

// Modes of the folders the device root is made of.
constexpr mode_t kSharedFolderMode = 0755;   // the root, files/ and missing parents of the root
constexpr mode_t kPrivateFolderMode = 0700;  // system/ and below

// Creates `dir` (and missing parents, with kSharedFolderMode) with exactly
// `mode`: mkdir applies the umask, so the mode is set again afterwards. A
// folder that exists keeps its mode.
fs::path ensureDirectory(fs::path dir, mode_t mode = kSharedFolderMode) {
    std::error_code ec;
    if (dir.empty() || fs::is_directory(dir, ec)) {
        return dir;
    }
    const fs::path parent = dir.parent_path();
    if (!parent.empty() && parent != dir) {
        ensureDirectory(parent, kSharedFolderMode);
    }
    if (::mkdir(dir.c_str(), mode) == 0) {
        ::chmod(dir.c_str(), mode);
    }
    return dir;
}

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::vector<std::u16string_view> splitDevicePath(std::u16string_view path) {
    std::vector<std::u16string_view> parts;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && isSeparator(path[i])) {
            ++i;
        }
        size_t start = i;
        while (i < path.size() && !isSeparator(path[i])) {
            ++i;
        }
        if (i > start) {
            parts.push_back(path.substr(start, i - start));
        }
    }
    return parts;
}

// True when `p` (canonical) is `base` (canonical) or below it.
bool isWithin(const fs::path& p, const fs::path& base) {
    auto [baseEnd, pAt] = std::mismatch(base.begin(), base.end(), p.begin(), p.end());
    (void)pAt;
    return baseEnd == base.end();
}

std::optional<fs::path> refuse() {
    setLastError(kErrAccessDenied);
    return std::nullopt;
}

// The canonical form of files/ (`base`), resolved once per root: the links
// below it are judged against it.
std::optional<fs::path> canonicalFilesDir(const fs::path& base) {
    RootState& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (!s.filesCanonical.empty()) {
            return s.filesCanonical;
        }
    }
    std::error_code ec;
    fs::path canonical = fs::canonical(base, ec);
    if (ec) {
        return std::nullopt;
    }
    std::lock_guard lock(s.mutex);
    if (s.chosen && s.root / "files" == base) {
        s.filesCanonical = canonical;
    }
    return canonical;
}

}  // namespace

const fs::path& DeviceRoot::path() {
    RootState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.chosen) {
        const char* env = std::getenv("VELMORA_DEVICE");
        s.root = madeAbsolute(env && *env ? fs::path(env) : fs::path("device"));
        s.chosen = true;
        ensureDirectory(s.root);
    }
    return s.root;
}

fs::path DeviceRoot::filesDir() { return ensureDirectory(path() / "files"); }

fs::path DeviceRoot::systemDir() { return ensureDirectory(path() / "system", kPrivateFolderMode); }

fs::path DeviceRoot::systemSubdir(std::string_view name) {
    return ensureDirectory(systemDir() / fs::path(name), kPrivateFolderMode);
}

void DeviceRoot::use(const fs::path& root) {
    RootState& s = state();
    std::vector<ResetHook> hooks;
    {
        std::lock_guard lock(s.mutex);
        s.root = madeAbsolute(root);
        s.chosen = true;
        s.filesCanonical.clear();
        ensureDirectory(s.root);
        hooks = s.hooks;
    }
    for (ResetHook hook : hooks) {
        hook();
    }
}

void DeviceRoot::addResetHook(ResetHook hook) {
    RootState& s = state();
    std::lock_guard lock(s.mutex);
    if (std::find(s.hooks.begin(), s.hooks.end(), hook) == s.hooks.end()) {
        s.hooks.push_back(hook);
    }
}

std::optional<fs::path> hostPathFor(std::u16string_view devicePath) {
    // "\\server\share" names a network share, not a file of this device.
    if (devicePath.size() >= 2 && isSeparator(devicePath[0]) && isSeparator(devicePath[1])) {
        return refuse();
    }
    const fs::path base = DeviceRoot::filesDir();
    const std::optional<fs::path> baseCanonical = canonicalFilesDir(base);
    if (!baseCanonical) {
        return refuse();
    }
    std::error_code ec;
    fs::path current = base;
    bool existing = true;  // everything up to `current` exists on the host
    for (std::u16string_view part : splitDevicePath(devicePath)) {
        if (part == u".") {
            continue;
        }
        // "..", drive letters ("C:") and embedded NULs would name something
        // other than a file below files/.
        if (part == u".." || part.find(u':') != std::u16string_view::npos ||
            part.find(u'\0') != std::u16string_view::npos) {
            return refuse();
        }
        std::string name = wideToUtf8(part);
        struct stat st {};
        bool looked = false;  // `st` describes current / name
        if (existing) {
            looked = ::lstat((current / name).c_str(), &st) == 0;
            if (!looked) {
                std::string found = FolderNameCache::process().find(current, part);
                if (found.empty()) {
                    existing = false;
                } else {
                    name = found;
                }
            }
        }
        current /= name;
        if (existing) {
            if (!looked) {
                looked = ::lstat(current.c_str(), &st) == 0;
            }
            if (looked && S_ISLNK(st.st_mode)) {
                // A link is followed only when it resolves to a place below files/.
                fs::path target = fs::canonical(current, ec);
                if (ec || !isWithin(target, *baseCanonical)) {
                    return refuse();
                }
            }
        }
    }
    return current;
}

std::u16string devicePathFor(const fs::path& hostPath) {
    fs::path rel = hostPath.lexically_normal().lexically_relative(DeviceRoot::filesDir());
    if (rel.empty() || *rel.begin() == "..") {
        return {};
    }
    std::u16string out;
    for (const auto& part : rel) {
        if (part == "." || part.empty()) {
            continue;
        }
        out += u'\\';
        out += utf8ToWide(part.string());
    }
    return out.empty() ? u"\\" : out;
}

}  // namespace plat
