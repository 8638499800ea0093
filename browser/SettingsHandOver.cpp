#include "browser/SettingsHandOver.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/browser/widget/WidgetApi.h"
#include "platform/text/WideText.h"

namespace qvrweb {

namespace {

// Converts a wide field into an 8-bit field, cut to leave room for its NUL.
template <size_t N>
void copyNarrow(char (&field)[N], const char16_t* text) {
    const std::string narrow = plat::wideToAnsi(text);
    const size_t count = std::min(narrow.size(), N - 1);
    std::memcpy(field, narrow.data(), count);
    field[count] = '\0';
}

}  // namespace

void ApplySettings(qvr::WidgetInstance* widget, QVRSettings& settings) {
    qvr::ZorbWidParameters parameters;
    parameters.tunnel = 1;
    parameters.authenticate = (settings.securityBits & kSecurityAuthenticate) ? 1 : 0;
    parameters.alwaysEncrypt = (settings.securityBits & kSecurityAlwaysEncrypt) ? 1 : 0;
    parameters.plainPassword = (settings.securityBits & kSecurityNewPassword) ? 1 : 0;
    parameters.firstPort = settings.proxyPort;
    parameters.secondPort = settings.proxyPort;
    parameters.timeout = settings.timeout;
    copyNarrow(parameters.firstHost, settings.proxyHost);
    copyNarrow(parameters.secondHost, settings.proxyHost);
    copyNarrow(parameters.userName, settings.engineUserName);
    // A digest fills the field; the record's terminator byte follows it.
    const std::string password = plat::wideToAnsi(settings.password);
    std::memcpy(parameters.password, password.data(), std::min(password.size(), sizeof parameters.password));

    if (zorbWidSetParameters(widget, &parameters) == 0 && parameters.plainPassword) {
        // The engine left the digest of the password in the record.
        const std::string digest(parameters.password, strnlen(parameters.password, sizeof parameters.password));
        plat::copyToField(settings.password, kPasswordChars, plat::ansiToWide(digest));
        settings.securityBits &= ~kSecurityNewPassword;
    }
    std::fill(std::begin(parameters.password), std::end(parameters.password), '\0');
    zorbCchSetSize(widget, settings.cacheSize);
    zorbHstSetSize(widget, settings.historySize);
}

}  // namespace qvrweb
