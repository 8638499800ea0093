#pragma once
// Helpers for the packer's tests: a device with the suite's install folder,
// gzip in memory, and a log of the message boxes shown.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/MessageBox.h"

namespace zipper_test {

inline constexpr const char16_t* kInstallFolder = u"\\Storage\\Velmora";

// Points HKLM\PMail\Attachments TopDir at "Storage" on the current device.
void setMailRoot();
// Sets a value under HKLM\System\Device (FreeStorage, LCID).
void setDeviceValue(const char16_t* name, DWORD value);

void writeFile(const std::u16string& devicePath, const std::string& content);
std::string readFile(const std::u16string& devicePath);

std::string gzip(const std::string& plain);
std::string gunzip(const std::string& compressed);

// The image the beam command builds: program bytes, package, little-endian length.
std::string selfInstallerImage(const std::string& package);

// Every file under the device's files/ folder, as host paths relative to it.
std::vector<std::string> allDeviceFiles();

// Records every message box of this process and answers it with OK.
class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    const std::vector<plat::ui::MessageBoxRequest>& shown() const { return shown_; }
    std::vector<std::u16string> texts() const;
    // Runs while a box is up, before it is answered.
    std::function<void(const plat::ui::MessageBoxRequest&)> whileShown;

private:
    std::vector<plat::ui::MessageBoxRequest> shown_;
    plat::ui::MessageBoxResponder previous_;
};

}  // namespace zipper_test
