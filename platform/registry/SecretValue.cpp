#include "platform/registry/SecretValue.h"

#include <openssl/crypto.h>

#include <cstring>

#include "platform/Error.h"
#include "platform/protect/DataProtection.h"

namespace plat {

namespace {

// UTF-16 text from stored bytes, up to the first NUL.
std::u16string textOf(const std::vector<uint8_t>& bytes) {
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos) {
        text.resize(nul);
    }
    return text;
}

}  // namespace

std::optional<std::u16string> readSecretString(const RegistryKey& key, std::u16string_view name, size_t maxChars) {
    RegValue value;
    if (key.query(name, &value) != kErrSuccess) {
        return std::nullopt;
    }
    std::optional<std::u16string> text;
    if (value.type == kRegSz || value.type == kRegExpandSz) {
        text = textOf(value.data);  // written in plain by an older installation
    } else if (value.type == kRegBinary && isProtectedBlob(value.data.data(), value.data.size())) {
        auto plain = unprotectData(value.data.data(), value.data.size());
        if (plain) {
            text = textOf(*plain);
            OPENSSL_cleanse(plain->data(), plain->size());
        }
    }
    OPENSSL_cleanse(value.data.data(), value.data.size());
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
    if (blob.empty()) {
        return static_cast<LONG>(lastError());
    }
    return key.set(name, kRegBinary, blob.data(), blob.size());
}

}  // namespace plat
