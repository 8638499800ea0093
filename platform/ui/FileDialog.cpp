/*
 * Gets a path from the automation script in place of a file browser, completes and checks it, and
 * copies it to the caller's buffer. Opening and saving share one function and differ only in the
 * default title. The buffer is written only when all checks have passed.
 */
#include "platform/ui/FileDialog.h"

#include <cstdio>
#include <filesystem>

#include "platform/fs/DeviceRoot.h"
#include "platform/text/WideText.h"
#include "platform/ui/Automation.h"

namespace plat::ui {

namespace {

// One value for each thread. Every dialog resets it first, so after a cancelled one it reads 0 and
// not an earlier error.
thread_local DWORD t_lastError = 0;

BOOL runFileDialog(OPENFILENAME* request, bool save) {
    t_lastError = 0;
    if (!request || !request->lpstrFile || request->nMaxFile == 0) {
        return FALSE;
    }
    std::u16string title = request->lpstrTitle ? request->lpstrTitle : (save ? u"Save As" : u"Open");
    auto answer = Automation::chooseFile(title);
    if (!answer) {
        std::fprintf(stderr, "[file dialog] %s: nobody to answer -> cancel\n", wideToUtf8(title).c_str());
        return FALSE;
    }
    std::u16string path = *answer;
    if (path.empty()) {
        return FALSE;
    }
    // Only the last part of the path is searched for a dot: with the extension "txt",
    // "\My.Docs\note" becomes "\My.Docs\note.txt".
    size_t name = path.find_last_of(u"\\/");
    std::u16string_view last =
        name == std::u16string::npos ? std::u16string_view(path) : std::u16string_view(path).substr(name + 1);
    if (request->lpstrDefExt && *request->lpstrDefExt && last.find(u'.') == std::u16string_view::npos) {
        path += u".";
        path += request->lpstrDefExt;
    }
    auto host = hostPathFor(path);
    std::error_code ec;
    if (!host) {
        return FALSE;
    }
    // With the error code passed in, a path that cannot be examined counts as missing instead of
    // throwing.
    if ((request->Flags & OFN_FILEMUSTEXIST) && !std::filesystem::is_regular_file(*host, ec)) {
        if (auto* automation = Automation::active()) {
            automation->fail("the file " + wideToUtf8(path) + " does not exist");
        }
        return FALSE;
    }
    if ((request->Flags & OFN_PATHMUSTEXIST) && !std::filesystem::is_directory(host->parent_path(), ec)) {
        if (auto* automation = Automation::active()) {
            automation->fail("the folder of " + wideToUtf8(path) + " does not exist");
        }
        return FALSE;
    }
    // One more for the closing NUL: a buffer of 260 takes a path of 259 characters.
    if (path.size() + 1 > request->nMaxFile) {
        t_lastError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    copyToField(request->lpstrFile, request->nMaxFile, path);
    return TRUE;
}

}  // namespace

BOOL getOpenFileName(OPENFILENAME* request) { return runFileDialog(request, false); }
BOOL getSaveFileName(OPENFILENAME* request) { return runFileDialog(request, true); }
DWORD commDlgExtendedError() { return t_lastError; }

}  // namespace plat::ui
