#pragma once
// Protection of stored secrets (passwords, the SIM PIN), bound to the device
// and its user: AES-256-GCM under a per-device key kept in
// <root>/system/protect.key (mode 0600), created on first use.
//
// A protected blob starts with a fixed magic, so a reader can tell it from an
// older plain value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

std::vector<uint8_t> protectData(const uint8_t* data, size_t size);
// nullopt when the blob is not protected data of this device or was altered.
std::optional<std::vector<uint8_t>> unprotectData(const uint8_t* blob, size_t size);
bool isProtectedBlob(const uint8_t* blob, size_t size);

}  // namespace plat
