/*
 * Adds the suite's entry to the quick-launch menu file and logs each step. AddToQDXMenu closes a
 * running menu, makes sure the file exists and is writable, then opens it and passes it to
 * addToOpenFile. That reads the whole text, lets AddVelmoraToQuickLaunch build the new text in
 * memory, and writes it back through the same handle. LogIt opens the log anew for each line, and
 * its result is ignored here, so a missing log never stops the work.
 */
#include "core/connection/QuickLaunchMenu.h"

#include <string>

#include "core/connection/QuickLaunchFile.h"
#include "platform/fs/File.h"
#include "platform/fs/FileAttributes.h"
#include "platform/shell/SpecialFolders.h"
#include "platform/text/Format.h"
#include "platform/text/WideText.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessages.h"

namespace {

// The whole file, or false when it cannot be read.
bool readAll(plat::File& file, std::string* text) {
    int64_t size = file.size();
    if (size < 0)
        return false;
    text->assign(size_t(size), '\0');
    size_t done = 0;
    // A read may return fewer bytes than asked for, so reading resumes at done until the buffer is
    // full or a read returns 0 or less. The resize then drops the unfilled zero bytes.
    while (done < text->size()) {
        int64_t n = file.read(text->data() + done, text->size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    text->resize(done);
    return true;
}

const char16_t* failureLine(QuickLaunchEdit::Outcome outcome) {
    switch (outcome) {
    case QuickLaunchEdit::Outcome::AlreadyThere: return u"Velmora found in QDXTapdeck.ini. Not adding to Tapdeck..";
    case QuickLaunchEdit::Outcome::NoListCount: return u"Could not find \"ListCnt = \" in QDXTapdeck.ini";
    case QuickLaunchEdit::Outcome::NoSemicolon: return u"Could not find \";\" in QDXTapdeck.ini after \"ListCnt = \"";
    case QuickLaunchEdit::Outcome::NoItem: return u"Could not find \"<MTItem>\" in QDXTapdeck.ini";
    case QuickLaunchEdit::Outcome::Added: break;
    }
    return u"";
}

// FALSE also covers a file that already names Velmora, which is left unwritten.
BOOL addToOpenFile(plat::File& file) {
    std::string text;
    if (!readAll(file, &text)) {
        LogIt(u"Could not read QDXTapdeck.ini");
        return FALSE;
    }
    LogIt(plat::formatWide(u"File Size = %d", int(text.size())).c_str());
    std::string folder = plat::wideToAnsi(plat::shell::specialFolderPath(plat::shell::SpecialFolder::StartMenu));
    QuickLaunchEdit edit = AddVelmoraToQuickLaunch(text, folder);
    if (edit.outcome != QuickLaunchEdit::Outcome::Added) {
        LogIt(failureLine(edit.outcome));
        return FALSE;
    }
    LogIt(plat::formatWide(u"Previous ListCnt = %d", int(edit.previousCount)).c_str());
    // Reading left the position at the end, so it must go back to 0 before writing. The tests run
    // in order: truncation happens only after a complete write and cuts the file at the position
    // where that write ended.
    if (file.seek(0, plat::File::Origin::Begin) != 0 ||
        file.write(edit.text.data(), edit.text.size()) != int64_t(edit.text.size()) || !file.truncateHere()) {
        LogIt(u"Could not write QDXTapdeck.ini");
        return FALSE;
    }
    LogIt(u"Wrote all the data (hopefully ;-))");
    return TRUE;
}

}  // namespace

BOOL AddToQDXMenu() {
    LogIt(u">>AddToQDXMenu");
    if (HWND menu = plat::ui::findWindow(nullptr, kQuickLaunchCaption)) {
        LogIt(u"QDXTapdeck window found and closing it.");
        plat::ui::postMessage(menu, WM_QUIT, 1, 0);
    }
    // The copy's result is not checked here, because a file that is still absent makes the
    // OpenExisting call below fail.
    if (!plat::fileExists(kQuickLaunchFile))
        plat::copyFile(kQuickLaunchDefaults, kQuickLaunchFile, true);
    // Clears a read-only attribute, which would otherwise make opening for writing fail. A failure
    // here is only logged, and the open decides.
    if (!plat::setFileAttributes(kQuickLaunchFile, plat::FILE_ATTRIBUTE_NORMAL))
        LogIt(u"Could not set the file attribs.");
    plat::File file =
        plat::File::open(kQuickLaunchFile, plat::kFileRead | plat::kFileWrite, 0, plat::FileDisposition::OpenExisting);
    if (!file.isOpen()) {
        LogIt(u"Could not open the file QDXTapdeck.ini");
        return FALSE;
    }
    BOOL added = addToOpenFile(file);
    file.close();
    LogIt(u"<<AddToQDXMenu");
    return added;
}

// Null text logs an empty line. FALSE also reports an append that wrote fewer bytes than the line
// has.
BOOL LogIt(const char16_t* text) {
    plat::File file = plat::File::open(kQuickLaunchLog, plat::kFileWrite, plat::kShareRead | plat::kShareWrite,
                                       plat::FileDisposition::OpenAlways);
    if (!file.isOpen())
        return FALSE;
    std::u16string line = text ? std::u16string(text) : std::u16string();
    line += u"\r\n";
    // UTF-16 little-endian, as the device writes wide text.
    std::string bytes;
    bytes.reserve(line.size() * 2);
    for (char16_t c : line) {
        // Low byte first: the closing CR LF becomes 0D 00 0A 00.
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return file.appendAtEnd(bytes.data(), bytes.size()) == int64_t(bytes.size()) ? TRUE : FALSE;
}
