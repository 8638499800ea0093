#pragma once
// The registry settings an import makes (the Palm-format import's selection
// and proxy host; the corporate import's VPN, security, WINS, user level and
// logo), staged in the object store inside the transaction of the records
// they belong to and applied to the registry after it committed. Records and
// registry live in two files that cannot commit together; staging makes the
// pair atomic: a staged set left behind by a crash is applied by the next
// program that opens the connection database (the first operation of a
// CQVRDatabase object, KindHandles.h),
// so the device ends with the old records and old settings or the new
// records and new settings.
//
// The staged values are stored protected (DataProtection.h): the VPN
// settings carry a password. Used on the importing thread.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "core/settings/ConnectionSettings.h"
#include "platform/Types.h"

class StagedSettings {
public:
    // Writes the set into the object store; called inside the transaction of
    // the records it belongs to. False with the platform's last error set.
    bool store() const;

    void selection(const CURRENT_SELECTION& value) { add(Kind::Selection, bytesOf(value)); }
    void proxyHost(std::u16string_view host, WORD port);
    void vpn(const VPN_CONFIG& value) { add(Kind::Vpn, bytesOf(value)); }
    void security(const SECURITY_CONFIG& value) { add(Kind::Security, bytesOf(value)); }
    void wins(const WINS_CONFIG& value) { add(Kind::Wins, bytesOf(value)); }
    void userLevel(DWORD level) { add(Kind::UserLevel, bytesOf(level)); }
    void logo(std::span<const uint8_t> bytes) { add(Kind::Logo, std::vector<uint8_t>(bytes.begin(), bytes.end())); }

    // Applies a stored set (when there is one) to the registry and the logo
    // file, then removes it, all under the store's write lock, so that it is
    // always the set of the records committed last. Called after the
    // import's commit, and by every CQVRDatabase object on its first
    // operation (roll forward after a crash). False (last error set) when the
    // lock cannot be had, or a setting cannot be written: the set then stays
    // for the next program to apply. Not inside a ReadSnapshot.
    static bool applyStored();

    // For tests: called after the import committed and before it applies the
    // set, where a crash is to be injected; nullptr for none.
    using CommitHook = void (*)();
    static void setCommitHook(CommitHook hook);
    static void runCommitHook();

private:
    enum class Kind : uint32_t { Selection = 1, ProxyHost, Vpn, Security, Wins, UserLevel, Logo };

    template <class T>
    static std::vector<uint8_t> bytesOf(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        std::vector<uint8_t> bytes(sizeof(T));
        std::memcpy(bytes.data(), &value, sizeof(T));
        return bytes;
    }
    void add(Kind kind, std::vector<uint8_t> bytes) { entries_.push_back({kind, std::move(bytes)}); }
    static bool apply(Kind kind, const std::vector<uint8_t>& bytes);

    struct Entry {
        Kind kind;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> entries_;
};
