#include "adapters/util/UtilRegistry.h"

#include <string>

#include "platform/Error.h"

namespace qvrutil {

namespace {

plat::Hive hiveOf(int root) { return root == kRegRootCurrentUser ? plat::Hive::CurrentUser : plat::Hive::LocalMachine; }

}  // namespace

std::optional<plat::RegistryKey> CreateRegKey(int root, std::u16string_view path) {
    return plat::RegistryKey::create(hiveOf(root), path);
}

std::optional<plat::RegistryKey> CreateRegSubKey(const plat::RegistryKey& key, std::u16string_view name) {
    return plat::RegistryKey::create(key.hive(), key.path() + u"\\" + std::u16string(name));
}

BOOL SetRegString(plat::RegistryKey& key, std::u16string_view name, std::u16string_view text) {
    return key.setString(name, text) == plat::kErrSuccess ? TRUE : FALSE;
}

BOOL SetRegDword(plat::RegistryKey& key, std::u16string_view name, DWORD value) {
    return key.setDword(name, value) == plat::kErrSuccess ? TRUE : FALSE;
}

BOOL SetRegString(int root, std::u16string_view path, std::u16string_view name, std::u16string_view text) {
    auto key = CreateRegKey(root, path);
    return key ? SetRegString(*key, name, text) : FALSE;
}

BOOL SetRegDword(int root, std::u16string_view path, std::u16string_view name, DWORD value) {
    auto key = CreateRegKey(root, path);
    return key ? SetRegDword(*key, name, value) : FALSE;
}

}  // namespace qvrutil
