#pragma once
// Loading and saving the settings record (QVRSettings) from and to the
// registry keys Bit, Security, Custom and Advanced. Loading and saving never
// fail as a whole: a missing key leaves its group at its defaults, a value of
// the wrong type or too long for its field is ignored, a key that can't be
// created is skipped.
//
// The password is never stored in clear: SaveSettings writes it protected
// with the device's data protection (REG_BINARY "Password"); LoadSettings
// also reads a plain REG_SZ, which is either the installer's initial
// password (marked by QVRInitPass) or a digest stored by an older save.

#include "browser/QVRSettings.h"

namespace qvrweb {

void LoadSettings(QVRSettings& settings);
void SaveSettings(const QVRSettings& settings);
// Drops the home page; with `fill` also puts the four groups back to their
// defaults (Bit to the built-in values, the other three to zero).
void DefaultSettings(QVRSettings& settings, bool fill);

// The built-in values of the Bit group.
inline constexpr uint16_t kDefaultProxyPort = 8001;
inline constexpr uint32_t kDefaultTimeoutSeconds = 60;
inline constexpr char16_t kDefaultCapabilities[] =
    u"OS=3;VERSION=30;ORDER=1;ALIGN=0;WIDTH=32;COLOUR=1;DEPTH=8;COMP=0;HTML=0;BXDE=1;FONT=0;X=214;Y=220";

}  // namespace qvrweb
