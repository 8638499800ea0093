#pragma once
// The 7-byte key with which the device's mail client scrambles the text area
// of its account-wizard data (HKCU\Software\Microsoft\Inbox\Settings\WizData).

#include <array>
#include <cstdint>

namespace plat::mail {

std::array<uint8_t, 7> wizardDataKey();

}  // namespace plat::mail
