/*
 * Stores bookmarks as shortcut files, reads them back and runs the dialog that edits one. Listing
 * goes from folder names through appendFolder to ParseBookmarkUrl, while writing, replacing and
 * deleting get their file name from BookmarkPath, which refuses unsuitable titles and folders. The
 * dialog uses the same check as the writer but writes nothing itself: its caller passes the
 * accepted bookmark on to WriteBookmarkReporting. Nothing is cached, so each call sees the folders
 * as they are at that moment.
 */
#include "browser/BookmarkFiles.h"

#include "browser/BrowserModule.h"
#include "browser/BrowserResourceIds.h"
#include "browser/SettingsResources.h"
#include "engine/browser/LocalizedResourceId.h"
#include "platform/fs/File.h"
#include "platform/fs/FolderListing.h"
#include "platform/shell/SpecialFolders.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/Shell.h"

namespace qvrweb {

namespace {

using namespace plat::ui;

constexpr std::string_view kHeader = "[InternetShortcut]\r\nURL=";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::u16string_view kExtension = u".url";

// Joins the name on without checking it. Callers must pass a name that IsSafeBookmarkName accepted
// or that came from a folder listing.
std::u16string folderPath(const std::u16string& folder) {
    return folder.empty() ? MyDocumentsFolder() : MyDocumentsFolder() + u"\\" + folder;
}

void appendFolder(std::vector<Bookmark>& out, const std::u16string& folder) {
    // A folder that cannot be listed adds nothing and leaves the entries already in out, so one
    // bad folder does not end a listing of all of them.
    auto names = plat::listFiles(folderPath(folder));
    if (!names) {
        return;
    }
    for (const std::u16string& name : *names) {
        if (!plat::wideEndsWithNoCase(name, kExtension)) {
            continue;
        }
        Bookmark bookmark;
        bookmark.title = BookmarkTitleOf(name);
        bookmark.folder = folder;
        std::vector<uint8_t> content;
        if (plat::readWholeFile(folderPath(folder) + u"\\" + name, content)) {
            // The view gets an explicit length because the file's bytes have no terminating zero.
            // If the read fails or no address line is found, the entry is still added, with an
            // empty url.
            if (auto url =
                    ParseBookmarkUrl(std::string_view(reinterpret_cast<const char*>(content.data()), content.size()))) {
                bookmark.url = plat::ansiToWide(*url);
            }
        }
        out.push_back(std::move(bookmark));
    }
}

std::u16string text(HINSTANCE instance, UINT id) {
    return loadString(instance, qvr::LocalizedResourceId(instance, id, qvr::RT_STRING));
}

// Fills the combo so that entry 0 is My Documents itself and the sub-folders follow from 1.
// selectedFolder relies on that order, so the combo must not sort its entries. A selected name
// that matches no folder falls back to entry 0.
void fillFolders(HWND combo, const std::u16string& selected) {
    sendMessage(combo, CB_RESETCONTENT, 0, 0);
    std::u16string top = MyDocumentsFolder();
    // Leading backslashes are dropped for display only; selectedFolder never reads this entry's
    // text back.
    while (!top.empty() && top.front() == u'\\') {
        top.erase(top.begin());
    }
    sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(top.c_str()));
    int selection = 0;
    int index = 1;
    for (const std::u16string& folder : BookmarkFolders()) {
        sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
        if (!selected.empty() && plat::wideEqualsNoCase(folder, selected)) {
            selection = index;
        }
        ++index;
    }
    sendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

std::u16string selectedFolder(HWND combo) {
    const LRESULT index = sendMessage(combo, CB_GETCURSEL, 0, 0);
    // Covers both entry 0, the top level, and the negative result for no selection; each gives the
    // empty folder name.
    if (index <= 0) {
        return {};
    }
    char16_t buffer[261] = {};
    sendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

// Tells the user why a bookmark is refused; nothing for Written or Failed.
void reportRefusal(HWND owner, BookmarkWrite refusal) {
    const HINSTANCE instance = browserInstance();
    UINT message = 0;
    switch (refusal) {
    case BookmarkWrite::BadTitle: message = IDS_BOOKMARK_BAD_TITLE; break;
    case BookmarkWrite::BadUrl: message = IDS_BOOKMARK_BAD_URL; break;
    case BookmarkWrite::Written:
    case BookmarkWrite::Failed: return;
    }
    messageBox(owner, text(instance, message), text(instance, IDS_CAPTION), MB_ICONEXCLAMATION);
}

// Edits the Bookmark whose pointer arrives with WM_INITDIALOG and is then kept in the dialog's
// user data. The fields are gathered into a separate object, and the target is overwritten only
// once CheckBookmark has accepted them.
BOOL bookmarkDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* bookmark = reinterpret_cast<Bookmark*>(getWindowLong(dialog, GWL_USERDATA));
    switch (message) {
    case WM_INITDIALOG: {
        setWindowLong(dialog, GWL_USERDATA, lParam);
        bookmark = reinterpret_cast<Bookmark*>(lParam);
        shInitDialog(dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLG);
        fillFolders(getDlgItem(dialog, IDC_FOLDER_COMBO), bookmark->folder);
        setDlgItemText(dialog, IDC_BOOKMARK_URL, bookmark->url);
        setDlgItemText(dialog, IDC_BOOKMARK_TITLE, bookmark->title);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            Bookmark typed;
            typed.folder = selectedFolder(getDlgItem(dialog, IDC_FOLDER_COMBO));
            typed.title = dlgItemText(dialog, IDC_BOOKMARK_TITLE);
            typed.url = dlgItemText(dialog, IDC_BOOKMARK_URL);
            const BookmarkWrite check = CheckBookmark(typed);
            if (check != BookmarkWrite::Written) {
                // The dialog stays open with what was typed, so that it can be mended.
                reportRefusal(dialog, check);
                // BadTitle also stands for a refused folder, so in that case too the focus goes to
                // the title field.
                setFocus(getDlgItem(dialog, check == BookmarkWrite::BadUrl ? IDC_BOOKMARK_URL : IDC_BOOKMARK_TITLE));
                return TRUE;
            }
            *bookmark = std::move(typed);
            endDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL: endDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

// Accepts a name that can serve as one path component. Besides the forbidden characters it refuses
// ".." anywhere, so "a..b" fails as well.
bool IsSafeBookmarkName(std::u16string_view name) {
    if (name.empty() || name.find(u"..") != std::u16string_view::npos) {
        return false;
    }
    bool visible = false;
    for (char16_t c : name) {
        if (c < 0x20 || c == 0x7F || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
            c == u'<' || c == u'>' || c == u'|') {
            return false;
        }
        // At least one character must be something other than a space or a dot. ". ." holds no
        // ".." and no forbidden character, but is refused here.
        visible = visible || (c != u' ' && c != u'.');
    }
    return visible;
}

bool IsSafeBookmarkUrl(std::u16string_view url) {
    return url.find(u'\r') == std::u16string_view::npos && url.find(u'\n') == std::u16string_view::npos;
}

// Walks the content line by line, treating CR and LF each as a line end. In
// "[InternetShortcut]\r\nURL=x" the first line ends at 18, an empty line lies between CR and LF,
// and the line starting at 20 yields "x".
std::optional<std::string> ParseBookmarkUrl(std::string_view content) {
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            // A last line without a line end runs to the end of the content; start then moves past
            // the size and the loop stops.
            end = content.size();
        }
        std::string_view line = content.substr(start, end - start);
        if (line.size() >= 4 && plat::wideEqualsNoCase(plat::ansiToWide(line.substr(0, 4)), u"URL=")) {
            return std::string(line.substr(4));
        }
        start = end + 1;
    }
    return std::nullopt;
}

// Cuts at the last dot only, so "a.b.url" gives "a.b". A name without a dot is returned whole.
std::u16string BookmarkTitleOf(std::u16string_view fileName) {
    const size_t dot = fileName.rfind(u'.');
    return std::u16string(dot == std::u16string_view::npos ? fileName : fileName.substr(0, dot));
}

std::u16string MyDocumentsFolder() { return plat::shell::specialFolderPath(plat::shell::SpecialFolder::Personal); }

std::vector<std::u16string> BookmarkFolders() {
    auto folders = plat::listFolders(MyDocumentsFolder());
    return folders ? *folders : std::vector<std::u16string>();
}

std::vector<Bookmark> ListBookmarks(const std::u16string& folder, bool everyFolder) {
    std::vector<Bookmark> out;
    if (!everyFolder) {
        // Without everyFolder, a name that could lead out of My Documents gives an empty list.
        // With everyFolder set, the folder argument is not used.
        if (folder.empty() || IsSafeBookmarkName(folder)) {
            appendFolder(out, folder);
        }
        return out;
    }
    appendFolder(out, {});
    for (const std::u16string& sub : BookmarkFolders()) {
        appendFolder(out, sub);
    }
    return out;
}

std::optional<std::u16string> BookmarkPath(const Bookmark& bookmark) {
    // An empty folder is allowed, since it means the top level, but an empty title is not.
    if (!IsSafeBookmarkName(bookmark.title) || (!bookmark.folder.empty() && !IsSafeBookmarkName(bookmark.folder))) {
        return std::nullopt;
    }
    return folderPath(bookmark.folder) + u"\\" + bookmark.title + std::u16string(kExtension);
}

// The title and folder are tested before the address, so a bookmark that is wrong in both is
// reported as BadTitle.
BookmarkWrite CheckBookmark(const Bookmark& bookmark) {
    if (!BookmarkPath(bookmark)) {
        return BookmarkWrite::BadTitle;
    }
    return IsSafeBookmarkUrl(bookmark.url) ? BookmarkWrite::Written : BookmarkWrite::BadUrl;
}

BookmarkWrite WriteBookmark(const Bookmark& bookmark) {
    const BookmarkWrite check = CheckBookmark(bookmark);
    if (check != BookmarkWrite::Written) {
        return check;
    }
    // Dereferencing is fine here because CheckBookmark returns Written only when BookmarkPath
    // gives a value.
    const std::u16string path = *BookmarkPath(bookmark);
    // My Documents is created when it is missing and the bookmark goes to its top level. A missing
    // sub-folder is not created here.
    if (bookmark.folder.empty() && !plat::fileExists(MyDocumentsFolder())) {
        plat::createDirectory(MyDocumentsFolder());
    }
    std::string content(kHeader);
    content += plat::wideToAnsi(bookmark.url);
    content += kLineEnd;
    return plat::writeWholeFile(path, content.data(), content.size()) ? BookmarkWrite::Written : BookmarkWrite::Failed;
}

BookmarkWrite ReplaceBookmark(const Bookmark& old, const Bookmark& replacement) {
    const BookmarkWrite result = WriteBookmark(replacement);
    if (result != BookmarkWrite::Written) {
        return result;
    }
    auto oldPath = BookmarkPath(old);
    auto newPath = BookmarkPath(replacement);
    // The comparison ignores case because the device's file names do: renaming "news" to "News"
    // names the same file, and deleting the old path would remove what was just written. A failed
    // deletion does not change the result.
    if (oldPath && newPath && !plat::wideEqualsNoCase(*oldPath, *newPath)) {
        plat::deleteFile(*oldPath);
    }
    return result;
}

bool DeleteBookmark(const Bookmark& bookmark) {
    auto path = BookmarkPath(bookmark);
    return path && plat::deleteFile(*path);
}

int BookmarkDialog(HINSTANCE instance, HWND owner, Bookmark& bookmark) {
    // The dialog works on a copy, so cancelling it, or failing to open it, leaves the caller's
    // bookmark as it was.
    Bookmark edited = bookmark;
    const int id = static_cast<int>(qvr::LocalizedResourceId(instance, IDD_BOOKMARK, qvr::RT_DIALOG));
    if (dialogBoxParam(instance, id, owner, bookmarkDialogProc, reinterpret_cast<LPARAM>(&edited)) != IDOK) {
        return IDCANCEL;
    }
    bookmark = std::move(edited);
    return IDOK;
}

// False with no message shown means that the write itself failed, as reportRefusal speaks up only
// for a refused title or address.
bool WriteBookmarkReporting(HWND owner, const Bookmark& bookmark, const Bookmark* old) {
    const BookmarkWrite result = old ? ReplaceBookmark(*old, bookmark) : WriteBookmark(bookmark);
    reportRefusal(owner, result);
    return result == BookmarkWrite::Written;
}

}  // namespace qvrweb
