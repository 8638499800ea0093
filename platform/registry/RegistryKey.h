#pragma once
// The device's registry: keys under HKLM and HKCU, compared without case,
// holding typed values with their exact byte length. Backed by
// <root>/system/registry.db, shared by every process of the device; every
// write is atomic.
//
// Results are the device's registry error codes: 0 success, kErrFileNotFound
// (2) for a missing key or value, kErrMoreData (234) when a value does not fit
// the caller's size, kErrNoMoreItems (259) at the end of an enumeration.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace plat {

enum class Hive { LocalMachine, CurrentUser };

enum RegType : DWORD {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiSz = 7,
};

struct RegValue {
    DWORD type = kRegNone;
    std::vector<uint8_t> data;  // exact bytes; a REG_SZ keeps its UTF-16 NUL when written with it
};

// The UTF-16 text of a stored string value, up to its first NUL (an odd last
// byte is ignored).
std::u16string textOfStoredString(const std::vector<uint8_t>& data);

// An open key. Move-only; "closing" is dropping it.
class RegistryKey {
public:
    RegistryKey() = default;

    // Opens an existing key ("SOFTWARE\\Velmora\\Connection"); nullopt and the
    // error in *error when it does not exist.
    static std::optional<RegistryKey> open(Hive hive, std::u16string_view path, LONG* error = nullptr);
    // Opens or creates the key and its missing parents; *created tells whether it was new.
    static std::optional<RegistryKey> create(Hive hive, std::u16string_view path, bool* created = nullptr,
                                             LONG* error = nullptr);
    // Deletes a key with its whole subtree.
    static LONG deleteKey(Hive hive, std::u16string_view path);

    Hive hive() const { return hive_; }
    const std::u16string& path() const { return path_; }

    // Reads a value. With maxBytes set, a value longer than that gives kErrMoreData
    // (and *value gets the type and the required size in data.size()).
    LONG query(std::u16string_view name, RegValue* value, std::optional<size_t> maxBytes = std::nullopt) const;
    LONG set(std::u16string_view name, DWORD type, const void* data, size_t size);
    LONG deleteValue(std::u16string_view name);

    // Typed helpers. getString reads REG_SZ/EXPAND_SZ/MULTI_SZ text up to the first NUL;
    // maxBytes bounds the stored size as the device's query does (NUL included).
    std::optional<DWORD> getDword(std::u16string_view name) const;
    std::optional<std::u16string> getString(std::u16string_view name, size_t maxBytes = SIZE_MAX) const;
    LONG setDword(std::u16string_view name, DWORD value);
    LONG setString(std::u16string_view name, std::u16string_view text);  // stored with its NUL
    LONG setMultiString(std::u16string_view name, const std::vector<std::u16string>& items);

    // Enumeration by index, in creation order. kErrNoMoreItems past the end.
    LONG enumSubkey(DWORD index, std::u16string* name) const;
    LONG enumValue(DWORD index, std::u16string* name, RegValue* value = nullptr) const;
    DWORD subkeyCount() const;
    DWORD valueCount() const;

private:
    RegistryKey(Hive hive, int64_t id, std::u16string path) : hive_(hive), id_(id), path_(std::move(path)) {}
    Hive hive_ = Hive::LocalMachine;
    int64_t id_ = 0;
    std::u16string path_;
};

}  // namespace plat
