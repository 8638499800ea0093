/*
 * Exports the connection database to a flat file, lets the packer turn it and the suite into an
 * archive, joins packer and archive into one image, and offers that image to the infrared sender.
 * RunBeam drives the steps and their order is fixed: the packer needs the fresh export, buildImage
 * needs the archive the packer leaves, and the sender needs the closed image. The paths are worked
 * out once in a BeamFiles and passed along. Once the user has agreed, every way out removes the
 * flat file.
 */
#include "assistant/Beaming.h"

#include <cstdint>
#include <string>
#include <vector>

#include "assistant/ChooserMessage.h"
#include "assistant/ChooserResources.h"
#include "assistant/ChooserViewResources.h"
#include "assistant/PanelRoads.h"
#include "core/database/FlatFileExport.h"
#include "platform/Error.h"
#include "platform/fs/File.h"
#include "platform/process/LibraryLoader.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/shell/SpecialFolders.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"

namespace {

using plat::ui::MB_ICONEXCLAMATION;
using plat::ui::MB_ICONHAND;
using plat::ui::MB_OK;
using plat::ui::MB_OKCANCEL;

// The library, flat file and packer names are appended directly to ProgramFolder(), so that folder
// has to end with a separator. kImage brings its own backslash for the Personal folder's path,
// while kArchive and kInfraredSender are used as they stand, as full paths.
constexpr char16_t kCoreLibrary[] = u"QVR_DLL.dll";
constexpr char16_t kFlatFile[] = u"dbFlat.txt";
constexpr char16_t kPacker[] = u"zipper.exe";
constexpr char16_t kArchive[] = u"\\ZipFile.gz";
constexpr char16_t kImage[] = u"\\Velmora.exe";
constexpr char16_t kInfraredSender[] = u"\\windows\\irsquirt.exe";
constexpr char16_t kPackSwitch[] = u"/z";

using MakeFlatFileFn = int (*)(const WCHAR*, int, int, DWORD);

struct BeamFiles {
    std::u16string folder;
    std::u16string library;
    std::u16string flatFile;
    std::u16string packer;
    std::u16string image;
};

void say(HWND view, const std::u16string& text) { ShowChooserMessage(view, text, MB_OK); }

// Puts the error number in place of the first "%d": with error 5, "%d: Failed to beam." becomes
// "5: Failed to beam.". A format without "%d" comes back unchanged. The text is widened character
// by character, so formats must be plain ASCII.
std::u16string withError(const char* format, DWORD error) {
    std::string number = std::to_string(error);
    std::string text = std::string(format);
    size_t at = text.find("%d");
    if (at != std::string::npos)
        text.replace(at, 2, number);
    return std::u16string(text.begin(), text.end());
}

// The connection database without personal overrides and corporate
// sections, written by the library the packer packs with the suite.
bool exportDatabase(const BeamFiles& files) {
    // The local holds the library loaded until the function returns, so the pointer looked up
    // below stays valid during the call.
    auto library = plat::Library::load(files.library);
    if (!library)
        return false;
    auto makeFlatFile = library->function<MakeFlatFileFn>("MakeFlatFileFromDatabase");
    // A missing export and any result other than 1 both count as failure.
    return makeFlatFile && makeFlatFile(files.flatFile.c_str(), 0, 0, 0) == 1;
}

// Leaves the source's bytes in *bytes, from which buildImage later takes the archive's length. An
// empty source succeeds without a write; a short write counts as failure.
bool appendWhole(plat::File& image, std::u16string_view source, std::vector<uint8_t>* bytes) {
    if (!plat::readWholeFile(source, *bytes))
        return false;
    return bytes->empty() || image.write(bytes->data(), bytes->size()) == int64_t(bytes->size());
}

// Builds the image; false after a message (the partial image removed).
bool buildImage(HWND view, const BeamFiles& files) {
    plat::File image = plat::File::open(files.image, plat::kFileWrite, 0, plat::FileDisposition::CreateAlways);
    if (!image.isOpen()) {
        say(view, u"Velmora.exe could not be opened");
        return false;
    }
    // Shared failure exit: the image is closed before it is deleted, because Windows does not
    // delete a file that is still held open without delete sharing. It returns false so that a
    // caller can report, clean up and leave in one statement.
    auto abandon = [&](const std::u16string& text, bool framework) {
        image.close();
        plat::deleteFile(files.image);
        if (framework)
            plat::ui::messageBox(view, text, kApplicationName, MB_OK);
        else
            say(view, text);
        return false;
    };
    if (!plat::fileExists(files.packer))
        return abandon(u"zipper.exe does not exist.", true);
    std::vector<uint8_t> bytes;
    if (!appendWhole(image, files.packer, &bytes))
        return abandon(u" file zipper.exe could not be opened", false);
    if (!appendWhole(image, kArchive, &bytes))
        return abandon(u" archive could not be opened", false);
    // The buffer was last filled by the archive, so this is the archive's length and not the
    // packer's. Another appendWhole between the two would put a wrong length in the trailer.
    const uint32_t length = uint32_t(bytes.size());
    // Lowest byte first, whatever the processor's byte order: a length of 70000 (0x00011170) is
    // written as 70 11 01 00. Standing last, it lets the archive's start be found as image size
    // minus 4 minus length.
    const uint8_t trailer[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    if (image.write(trailer, sizeof(trailer)) != int64_t(sizeof(trailer)))
        return abandon(u"Velmora.exe could not be opened", false);
    // The image is closed here so that the sender can open a finished file, and the archive goes
    // only after all its bytes are in the image.
    image.close();
    plat::deleteFile(kArchive);
    return true;
}

}  // namespace

void RunBeam(HWND view) {
    BeamFiles files;
    files.folder = ProgramFolder();
    files.library = files.folder + kCoreLibrary;
    files.flatFile = files.folder + kFlatFile;
    files.packer = files.folder + kPacker;
    files.image = plat::shell::specialFolderPath(plat::shell::SpecialFolder::Personal) + kImage;

    if (ShowChooserMessage(view, LoadChooserString(kTextBeamQuestion), MB_OKCANCEL | MB_ICONEXCLAMATION) !=
        plat::ui::IDOK)
        return;
    plat::ui::invalidateRect(view, nullptr, TRUE);

    // No beam carries an old database: a failed export ends the command.
    plat::deleteFile(files.flatFile);
    // A failed export may leave part of a flat file behind, so it is deleted on this path too.
    if (!exportDatabase(files)) {
        ShowChooserMessage(view, LoadChooserString(kTextExportFailed), MB_OK | MB_ICONHAND);
        plat::deleteFile(files.flatFile);
        return;
    }

    // The image of an earlier beam goes before the packer runs.
    plat::deleteFile(files.image);
    auto packer = plat::ProcessLauncher::start(files.packer, {kPackSwitch});
    if (!packer) {
        say(view, withError("%d: Failed to compress.", plat::lastError()));
        plat::deleteFile(files.flatFile);
        return;
    }
    // The archive has to be complete before buildImage reads it.
    packer->wait();

    if (!buildImage(view, files)) {
        plat::deleteFile(files.flatFile);
        return;
    }

    if (ShowChooserMessage(view, LoadChooserString(kTextBeamNow), MB_OKCANCEL) == plat::ui::IDOK) {
        auto sender = plat::ProcessLauncher::start(kInfraredSender, {files.image});
        if (!sender)
            say(view, withError("%d: Failed to beam.", plat::lastError()));
        else
            sender->wait();
    }
    // Reached after sending, after a sender that did not start and after Cancel alike. The wait on
    // the sender keeps the image in place until it has finished with it.
    plat::deleteFile(files.image);
    plat::deleteFile(files.flatFile);
}
