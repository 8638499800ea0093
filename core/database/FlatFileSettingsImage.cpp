/*
 * Turns three settings records into byte images and back, one field after another with no gaps
 * between them. The order of the calls is the layout: each writer and its reader go through the
 * same fields in the same order, so a field added or moved in one must follow in the other and in
 * the format's size constant. The readers compare the size first and rely on it for the rest.
 */
#include "core/database/FlatFileSettingsImage.h"

#include <iterator>

#include "core/database/FlatFileFormat.h"
#include "platform/bytes/ByteOrder.h"

using plat::bytes::appendLE16;
using plat::bytes::appendLE32;

namespace {

// N comes from the array type, so the whole field is written, units after the NUL included, and
// the image's length does not depend on the text.
template <size_t N>
void appendText(std::vector<uint8_t>& out, const WCHAR (&field)[N]) {
    for (WCHAR unit : field) {
        appendLE16(out, unit);
    }
}

// Reads the image in field order.
class ImageReader {
public:
    // The caller has checked the image's size, so every field is there; a
    // short image would read as zeros.
    explicit ImageReader(std::span<const uint8_t> image) : in_(image) {}
    DWORD integer() { return in_.le32().value_or(0); }
    template <size_t N>
    void text(WCHAR (&field)[N]) {
        // Takes N units wherever the NUL stands, which leaves the cursor at the next field.
        for (size_t i = 0; i < N; ++i) {
            field[i] = static_cast<WCHAR>(in_.le16().value_or(0));
        }
        // A field filled to its end has no NUL of its own: four units ABCD come back as ABC.
        field[N - 1] = 0;
    }

private:
    plat::bytes::ByteReader in_;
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
    // A longer image is refused as well as a shorter one, before a byte is read.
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
