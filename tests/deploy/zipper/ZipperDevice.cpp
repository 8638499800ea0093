/*
 * Supplies the packer's tests with files, registry values, gzip data and installer images. The
 * file and registry helpers act on the device root that is current at the call, so a test has to
 * select its device first. gzip and selfInstallerImage build the installer's input, and MessageLog
 * takes over the process's message boxes for as long as it lives.
 */
#include "tests/deploy/zipper/ZipperDevice.h"

#include <zlib.h>

#include <filesystem>
#include <stdexcept>

#include "deploy/zipper/SelfInstallerImage.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/registry/RegistryKey.h"

namespace zipper_test {

void setMailRoot() {
    auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, u"PMail\\Attachments");
    key->setString(u"TopDir", u"Storage");
}

void setDeviceValue(const char16_t* name, DWORD value) {
    auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, u"System\\Device");
    key->setDword(name, value);
}

// Makes the parent folders on the host first, so a test needs no set-up for a path. A failed write
// throws, so that the test does not go on with missing input.
void writeFile(const std::u16string& devicePath, const std::string& content) {
    auto host = plat::hostPathFor(devicePath);
    std::filesystem::create_directories(host->parent_path());
    if (!plat::writeWholeFile(devicePath, content.data(), content.size()))
        throw std::runtime_error("cannot write a test file");
}

// The marker makes a missing file differ from an empty one and shows up readably in a failed
// comparison.
std::string readFile(const std::u16string& devicePath) {
    std::vector<uint8_t> bytes;
    if (!plat::readWholeFile(devicePath, bytes))
        return "<missing>";
    return std::string(bytes.begin(), bytes.end());
}

std::string gzip(const std::string& plain) {
    z_stream stream{};
    // 31 is the largest window, 15, plus 16, which makes zlib write a gzip header and trailer
    // instead of its own.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // The output has room for the worst case, so a single deflate call with Z_FINISH completes.
    // The string is then cut to the bytes written.
    std::string out(deflateBound(&stream, plain.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string gunzip(const std::string& compressed) {
    z_stream stream{};
    inflateInit2(&stream, 31);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::string out;
    char buffer[4096];
    int result = Z_OK;
    // Each round adds what inflate put into the buffer. Input that is cut short ends in an error
    // once no progress is possible, and then the marker is returned instead of the partial text.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : "<not gzip>";
}

// A package of 5 bytes follows 27 program bytes and is followed by 5, 0, 0, 0: 36 bytes in all.
std::string selfInstallerImage(const std::string& package) {
    auto trailer = imageTrailer(static_cast<uint32_t>(package.size()));
    return "ELF program bytes of zipper" + package + std::string(trailer.begin(), trailer.end());
}

// Folders are left out, so a test that cares about empty ones has to look for them separately.
std::vector<std::string> allDeviceFiles() {
    std::vector<std::string> files;
    auto root = plat::DeviceRoot::filesDir();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), root).string());
    }
    return files;
}

MessageLog::MessageLog() {
    // The responder holds this object's address, so the log must stay where it is while installed.
    // The request is stored before whileShown runs, so the callback already finds it in shown().
    previous_ = plat::ui::setMessageBoxResponder([this](const plat::ui::MessageBoxRequest& request) {
        shown_.push_back(request);
        if (whileShown)
            whileShown(request);
        return plat::ui::IDOK;
    });
}

// Restoring the previous responder lets logs be nested, provided the inner one is destroyed first.
MessageLog::~MessageLog() { plat::ui::setMessageBoxResponder(previous_); }

std::vector<std::u16string> MessageLog::texts() const {
    std::vector<std::u16string> texts;
    for (const auto& request : shown_)
        texts.push_back(request.text);
    return texts;
}

}  // namespace zipper_test
