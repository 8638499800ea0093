#pragma once
// The device root: one folder that is the whole device.
//
//   <root>/files/   the device's file system ("\My Documents\x" -> files/My Documents/x)
//   <root>/system/  state of the device's services (registry, object store, ...)
//
// The root is $VELMORA_DEVICE, else ./device; it is created on first use.
// Folders are created with fixed modes whatever the umask: the root and
// files/ readable by others but writable by the user only (0755), system/
// and the folders below it private to the user (0700). Folders that exist
// keep their modes.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

class DeviceRoot {
public:
    // The root of this process. Reads $VELMORA_DEVICE on first use.
    static const std::filesystem::path& path();
    static std::filesystem::path filesDir();   // <root>/files, created when missing
    static std::filesystem::path systemDir();  // <root>/system, created when missing
    // <root>/system/<name> (one component), created private when missing.
    static std::filesystem::path systemSubdir(std::string_view name);

    // Points this process at another root (tests). Services that keep state of
    // the old root (open registry, object store) drop it.
    static void use(const std::filesystem::path& root);

    // Called by services that cache per-root state; run when use() changes the root.
    using ResetHook = void (*)();
    static void addResetHook(ResetHook hook);
};

// Maps a device path ("\My Documents\velmora_db.dat", also with "/") to the
// host path under files/. Each existing component is looked up without case;
// components that do not exist keep the given spelling. A path that would leave
// files/ ("..", a link pointing outside) gives nullopt and sets the last error to
// "access denied".
std::optional<std::filesystem::path> hostPathFor(std::u16string_view devicePath);

// The reverse, for paths under files/: "\My Documents\x".
std::u16string devicePathFor(const std::filesystem::path& hostPath);

}  // namespace plat
