#include "platform/protect/DataProtection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"

namespace plat {

namespace {

constexpr char kMagic[] = "VPROT1";
constexpr size_t kMagicSize = sizeof(kMagic) - 1;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr size_t kKeySize = 32;
constexpr size_t kHeaderSize = kMagicSize + kNonceSize;

using Key = std::array<uint8_t, kKeySize>;

struct KeyCache {
    std::mutex mutex;
    bool loaded = false;
    Key key{};
};

KeyCache& keyCache() {
    static KeyCache c;
    return c;
}

void forgetKey() {
    KeyCache& c = keyCache();
    std::lock_guard lock(c.mutex);
    OPENSSL_cleanse(c.key.data(), c.key.size());
    c.loaded = false;
}

constexpr mode_t kKeyFileMode = 0600;

// Refuses the key file with a message that says why; the caller's protect
// or unprotect then fails with "access denied".
bool refuseKeyFile(int fd, const std::string& file, const char* why) {
    ::close(fd);
    std::fprintf(stderr, "protect: %s: %s; secrets cannot be protected or read\n", file.c_str(), why);
    setLastError(kErrAccessDenied);
    return false;
}

bool readKeyFile(const std::string& file, Key& key) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    // The key must be a plain file of this user that nobody else can read or
    // write. One that others could reach is set back to the owner's alone;
    // one that belongs to someone else is not used at all.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return refuseKeyFile(fd, file, "not a plain file");
    }
    if (st.st_uid != ::geteuid()) {
        return refuseKeyFile(fd, file, "the key file belongs to another user");
    }
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(fd, kKeyFileMode) != 0) {
        return refuseKeyFile(fd, file, "others can reach the key file and its mode cannot be set to 0600");
    }
    uint8_t buf[kKeySize + 1];
    ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    bool ok = n == static_cast<ssize_t>(kKeySize);
    if (ok) {
        std::memcpy(key.data(), buf, kKeySize);
    }
    OPENSSL_cleanse(buf, sizeof buf);
    return ok;
}

// Writes a new random key to a private temporary file and links it into place,
// so that of several processes creating the key at once exactly one wins and
// the others read the winner's key.
bool createKeyFile(const std::string& file) {
    Key fresh{};
    if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1) {
        return false;
    }
    std::string temp =
        file + ".new." + std::to_string(::getpid()) + "." + std::to_string(reinterpret_cast<uintptr_t>(&fresh));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kKeyFileMode);
    if (fd < 0) {
        OPENSSL_cleanse(fresh.data(), fresh.size());
        return false;
    }
    bool written = ::fchmod(fd, kKeyFileMode) == 0 &&
                   ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(kKeySize) && ::fsync(fd) == 0;
    ::close(fd);
    OPENSSL_cleanse(fresh.data(), fresh.size());
    bool linked = written && (::link(temp.c_str(), file.c_str()) == 0 || errno == EEXIST);
    ::unlink(temp.c_str());
    return linked;
}

// The device's key, created on first use. False when it cannot be had; an
// unreadable or damaged key file is never replaced, since that would lose
// every secret protected under it.
bool deviceKey(Key& out) {
    KeyCache& c = keyCache();
    std::lock_guard lock(c.mutex);
    if (!c.loaded) {
        DeviceRoot::addResetHook(&forgetKey);
        std::string file = (DeviceRoot::systemDir() / "protect.key").string();
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0 && errno == ENOENT && !createKeyFile(file)) {
            return false;
        }
        if (!readKeyFile(file, c.key)) {
            return false;
        }
        c.loaded = true;
    }
    out = c.key;
    return true;
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

}  // namespace

bool isProtectedBlob(const uint8_t* blob, size_t size) {
    return blob && size >= kHeaderSize + kTagSize && std::memcmp(blob, kMagic, kMagicSize) == 0;
}

std::vector<uint8_t> protectData(const uint8_t* data, size_t size) {
    if ((!data && size > 0) || size > static_cast<size_t>(INT32_MAX) - kHeaderSize - kTagSize) {
        setLastError(kErrInvalidParameter);
        return {};
    }
    Key key{};
    if (!deviceKey(key)) {
        setLastError(kErrAccessDenied);
        return {};
    }
    std::vector<uint8_t> blob(kHeaderSize + size + kTagSize);
    std::memcpy(blob.data(), kMagic, kMagicSize);
    uint8_t* nonce = blob.data() + kMagicSize;
    bool ok = RAND_bytes(nonce, kNonceSize) == 1;
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    ok = ok && ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
         EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
         // The header is authenticated too, so it cannot be swapped.
         EVP_EncryptUpdate(ctx.get(), nullptr, &len, blob.data(), kMagicSize) == 1;
    if (ok && size > 0) {
        ok = EVP_EncryptUpdate(ctx.get(), blob.data() + kHeaderSize, &len, data, static_cast<int>(size)) == 1;
    }
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), blob.data() + kHeaderSize + size, &len) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, blob.data() + kHeaderSize + size) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) {
        setLastError(kErrAccessDenied);
        return {};
    }
    return blob;
}

std::optional<std::vector<uint8_t>> unprotectData(const uint8_t* blob, size_t size) {
    if (!isProtectedBlob(blob, size) || size > static_cast<size_t>(INT32_MAX)) {
        setLastError(kErrInvalidData);
        return std::nullopt;
    }
    Key key{};
    if (!deviceKey(key)) {
        setLastError(kErrAccessDenied);
        return std::nullopt;
    }
    const size_t cipherSize = size - kHeaderSize - kTagSize;
    std::vector<uint8_t> plain(cipherSize);
    std::array<uint8_t, kTagSize> tag{};
    std::memcpy(tag.data(), blob + kHeaderSize + cipherSize, kTagSize);
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), blob + kMagicSize) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, blob, kMagicSize) == 1;
    if (ok && cipherSize > 0) {
        ok = EVP_DecryptUpdate(ctx.get(), plain.data(), &len, blob + kHeaderSize, static_cast<int>(cipherSize)) == 1;
    }
    uint8_t finalBlock[16];
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), finalBlock, &len) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        setLastError(kErrInvalidData);
        return std::nullopt;
    }
    return plain;
}

}  // namespace plat
