/*
 * Keeps secret text in the registry as a protected blob and hands it back in plain. Writing adds a
 * NUL and protects the bytes before storing them; reading undoes this, or takes the plain string
 * types as they stand. The byte buffers that held plain text are wiped once used.
 */
#include "platform/registry/SecretValue.h"

#include <openssl/crypto.h>

#include <cstring>

#include "platform/Error.h"
#include "platform/protect/DataProtection.h"

namespace plat {

std::optional<std::u16string> readSecretString(const RegistryKey& key, std::u16string_view name, size_t maxChars) {
    RegValue value;
    if (key.query(name, &value) != kErrSuccess) {
        return std::nullopt;
    }
    std::optional<std::u16string> text;
    if (value.type == kRegSz || value.type == kRegExpandSz) {
        text = textOfStoredString(value.data);  // written in plain by an older installation
    } else if (value.type == kRegBinary && isProtectedBlob(value.data.data(), value.data.size())) {
        auto plain = unprotectData(value.data.data(), value.data.size());
        if (plain) {
            text = textOfStoredString(*plain);
            OPENSSL_cleanse(plain->data(), plain->size());
        }
    }
    OPENSSL_cleanse(value.data.data(), value.data.size());
    // The limit counts the NUL, so a text of 8 characters needs a maxChars of at least 9.
    if (text && text->size() + 1 > maxChars) {
        OPENSSL_cleanse(text->data(), text->size() * sizeof(char16_t));
        return std::nullopt;
    }
    return text;
}

LONG writeSecretString(RegistryKey& key, std::u16string_view name, std::u16string_view plain) {
    std::vector<uint8_t> bytes((plain.size() + 1) * sizeof(char16_t), 0);
    if (!plain.empty()) {
        std::memcpy(bytes.data(), plain.data(), plain.size() * sizeof(char16_t));
    }
    std::vector<uint8_t> blob = protectData(bytes.data(), bytes.size());
    OPENSSL_cleanse(bytes.data(), bytes.size());
    // An empty blob is taken as failure to protect, and nothing is written then.
    if (blob.empty()) {
        return static_cast<LONG>(lastError());
    }
    return key.set(name, kRegBinary, blob.data(), blob.size());
}

}  // namespace plat
