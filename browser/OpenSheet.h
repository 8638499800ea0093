#pragma once
// The Open sheet: a property sheet titled "Open" with the pages URL (typed
// address with the typed-URL history), Bookmarks (the ".url" files of My
// Documents and its sub-folders) and Drovixs (the imported ".bxd" pages,
// opened through the "snap" scheme). A page that chooses an address stores it
// in the sheet's record and presses OK; when the sheet has closed the address
// goes to the widget. UI thread only.

#include <optional>
#include <string>

#include "platform/ui/WindowTypes.h"

namespace qvrweb {

struct OpenSheetRecord {
    // The widget's current page (address and title); none when it reports neither.
    std::optional<std::pair<std::u16string, std::u16string>> currentPage;
    std::optional<std::string> urlToOpen;  // 8-bit
};

inline constexpr int kOpenSheetUrlPage = 0;
inline constexpr int kOpenSheetBookmarksPage = 1;
inline constexpr int kOpenSheetDrovixsPage = 2;

// `page` 0 URL, 1 Bookmarks, 2 Drovixs, negative: the stored open page; a
// page the sheet doesn't have opens the URL page.
void ShowOpenSheet(HWND mainWindow, int page);

BOOL UrlPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
BOOL BookmarksPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DrovixsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qvrweb
