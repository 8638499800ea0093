#pragma once
// The device paths the packer and the self-installer work with.

#include <optional>
#include <string>
#include <vector>

struct ZipperPaths {
    std::u16string installFolder;   // "\" + TopDir + "\Velmora"
    std::u16string shortcut;        // Start-menu folder + "\Velmora.lnk"
    std::u16string shortcutTarget;  // "\"" + install folder + "\chooser.exe\""
    std::u16string renderLibrary;   // install folder + "\QVRRender.dll"
    std::u16string coreLibrary;     // install folder + "\QVR_DLL.dll"
    std::u16string flatFile;        // install folder + "\dbFlat.txt"
    std::u16string chooser;         // install folder + "\chooser.exe"
    std::u16string image;           // My Documents + "\Velmora.exe"

    // The archive files in the root folder.
    static constexpr const char16_t* kArchive = u"\\ZipFile";
    static constexpr const char16_t* kPackage = u"\\ZipFile.gz";
    // The folder the members are unpacked in before they join the install
    // folder, so that an install that is refused leaves nothing behind.
    static constexpr const char16_t* kStaging = u"\\ZipFile.parts";

    // From the mail client's root folder, value TopDir under HKLM
    // PMail\Attachments; nullopt when the key or the value is missing.
    static std::optional<ZipperPaths> fromRegistry();
    static ZipperPaths forTopDir(const std::u16string& topDir);

    // Creates each missing folder of a device path; the folders it created,
    // outermost first.
    static std::vector<std::u16string> createFolders(const std::u16string& path);
};
