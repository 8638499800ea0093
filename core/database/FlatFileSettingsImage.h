#pragma once
// The export file's raw images of the corporate settings records: every
// integer as 4 bytes little-endian, every text field its full width of UTF-16
// code units little-endian, NUL-padded. Written and read field by field.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/settings/ConnectionSettings.h"

std::vector<uint8_t> vpnConfigImage(const VPN_CONFIG& config);
std::vector<uint8_t> securityConfigImage(const SECURITY_CONFIG& config);
std::vector<uint8_t> winsConfigImage(const WINS_CONFIG& config);

// nullopt when the image is not of the record's size. Every text comes back
// NUL-terminated within its field.
std::optional<VPN_CONFIG> vpnConfigFromImage(std::span<const uint8_t> image);
std::optional<SECURITY_CONFIG> securityConfigFromImage(std::span<const uint8_t> image);
std::optional<WINS_CONFIG> winsConfigFromImage(std::span<const uint8_t> image);
