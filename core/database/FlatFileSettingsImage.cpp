#include "core/database/FlatFileSettingsImage.h"

#include <iterator>

#include "platform/bytes/ByteOrder.h"
#include "core/database/FlatFileFormat.h"

using velmora::bytes::appendLE16;
using velmora::bytes::appendLE32;

namespace {

template <size_t N>
void appendText(std::vector<uint8_t>& out, const WCHAR (&field)[N]) {
    for (WCHAR unit : field) {
        appendLE16(out, unit);
    }
}

// Reads the image in field order.
class ImageReader {
public:
    explicit ImageReader(std::span<const uint8_t> image) : image_(image) {}
    DWORD integer() {
        DWORD v = static_cast<DWORD>(image_[at_]) | static_cast<DWORD>(image_[at_ + 1]) << 8 |
                  static_cast<DWORD>(image_[at_ + 2]) << 16 | static_cast<DWORD>(image_[at_ + 3]) << 24;
        at_ += 4;
        return v;
    }
    template <size_t N>
    void text(WCHAR (&field)[N]) {
        for (size_t i = 0; i < N; ++i, at_ += 2) {
            field[i] = static_cast<WCHAR>(image_[at_] | (image_[at_ + 1] << 8));
        }
        field[N - 1] = 0;
    }

private:
    std::span<const uint8_t> image_;
    size_t at_ = 0;
};

}  // namespace

std::vector<uint8_t> vpnConfigImage(const VPN_CONFIG& config) {
    std::vector<uint8_t> out;
    appendLE32(out, config.Active);
    appendText(out, config.VPNhost);
    appendText(out, config.VPNusername);
    appendText(out, config.VPNpassword);
    appendText(out, config.VPNp);
    appendText(out, config.VPNs);
    return out;
}

std::vector<uint8_t> securityConfigImage(const SECURITY_CONFIG& config) {
    std::vector<uint8_t> out;
    for (DWORD flag : {config.Active, config.ReqEncryption, config.ReqMEncryption, config.ReqDEncryption}) {
        appendLE32(out, flag);
    }
    return out;
}

std::vector<uint8_t> winsConfigImage(const WINS_CONFIG& config) {
    std::vector<uint8_t> out;
    appendText(out, config.WINSp);
    appendText(out, config.WINSs);
    return out;
}

std::optional<VPN_CONFIG> vpnConfigFromImage(std::span<const uint8_t> image) {
    if (image.size() != velmora::flatfile::kVpnConfigBytes) {
        return std::nullopt;
    }
    ImageReader reader(image);
    VPN_CONFIG config{};
    config.Active = reader.integer();
    reader.text(config.VPNhost);
    reader.text(config.VPNusername);
    reader.text(config.VPNpassword);
    reader.text(config.VPNp);
    reader.text(config.VPNs);
    return config;
}

std::optional<SECURITY_CONFIG> securityConfigFromImage(std::span<const uint8_t> image) {
    if (image.size() != velmora::flatfile::kSecurityConfigBytes) {
        return std::nullopt;
    }
    ImageReader reader(image);
    SECURITY_CONFIG config{};
    config.Active = reader.integer();
    config.ReqEncryption = reader.integer();
    config.ReqMEncryption = reader.integer();
    config.ReqDEncryption = reader.integer();
    return config;
}

std::optional<WINS_CONFIG> winsConfigFromImage(std::span<const uint8_t> image) {
    if (image.size() != velmora::flatfile::kWinsConfigBytes) {
        return std::nullopt;
    }
    ImageReader reader(image);
    WINS_CONFIG config{};
    reader.text(config.WINSp);
    reader.text(config.WINSs);
    return config;
}
