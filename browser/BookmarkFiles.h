#pragma once
// Bookmarks: Internet-shortcut files ("<title>.url") in the user's My
// Documents folder or one of its sub-folders. Content (8-bit text):
//
//   [InternetShortcut]\r\nURL=<address>\r\n
//
// A bookmark's file name comes from the page's title, which a page chooses:
// a title that would leave the bookmark folder (separators, "..", ":",
// control characters) or that is empty is refused, and so is an address
// with a CR or LF, which would add lines to the file. Editing writes the new
// file before the old one is removed, so a failed write loses nothing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/WindowTypes.h"

namespace qvrweb {

struct Bookmark {
    std::u16string url;  // empty: none
    std::u16string title;
    std::u16string folder;  // sub-folder of My Documents; empty: the top level
};

// Pure checks.
bool IsSafeBookmarkName(std::u16string_view name);
bool IsSafeBookmarkUrl(std::u16string_view url);
// The address of a file's content: the first line beginning with "URL="
// (without case) up to the next CR or LF; nullopt without one.
std::optional<std::string> ParseBookmarkUrl(std::string_view content);
// The title shown for a file name: the name without what follows its last ".".
std::u16string BookmarkTitleOf(std::u16string_view fileName);

// The My Documents folder (device path, no trailing backslash).
std::u16string MyDocumentsFolder();
// Sub-folders of My Documents, sorted.
std::vector<std::u16string> BookmarkFolders();
// The bookmarks of a sub-folder, or with `folder` empty those of My
// Documents and then of every sub-folder. Unreadable files give bookmarks
// without address.
std::vector<Bookmark> ListBookmarks(const std::u16string& folder, bool everyFolder);

enum class BookmarkWrite { Written, BadTitle, BadUrl, Failed };
// Whether the bookmark could be written, writing nothing: Written when its
// title, folder and address are acceptable, else BadTitle (title or folder)
// or BadUrl.
BookmarkWrite CheckBookmark(const Bookmark& bookmark);
// Writes the bookmark's file (creating or overwriting it).
BookmarkWrite WriteBookmark(const Bookmark& bookmark);
// Writes `replacement`, then deletes `old`'s file when it is another file.
BookmarkWrite ReplaceBookmark(const Bookmark& old, const Bookmark& replacement);
bool DeleteBookmark(const Bookmark& bookmark);
// The device path of a bookmark's file; nullopt for an unsafe title or folder.
std::optional<std::u16string> BookmarkPath(const Bookmark& bookmark);

// The bookmark dialog (3082): on OK the bookmark gets the fields' texts and
// the result is IDOK; IDCANCEL otherwise. OK with a title or address that
// CheckBookmark refuses tells the user why and leaves the dialog open with
// what was typed.
int BookmarkDialog(HINSTANCE instance, HWND owner, Bookmark& bookmark);
// Writes (or, with `old`, replaces) and tells the user when the title or the
// address is refused. True when written.
bool WriteBookmarkReporting(HWND owner, const Bookmark& bookmark, const Bookmark* old);

}  // namespace qvrweb
