#pragma once
// What the administration sheet's pages share: the lists they edit and the
// page windows made so far, so that an import can show the new lists on
// every page.

#include <array>

#include "admin/AdminLists.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/WindowTypes.h"

namespace admin {

enum AdminPage { kAppPage = 0, kAccessPage = 1, kNetworkPage = 2, kImportExportPage = 3, kAdminPageCount = 4 };

// Sent to a page to fill its lists again from the sheet's lists.
inline constexpr UINT kRefillPageMessage = WM_USER + 0x200;

struct AdminSheetContext {
    AdminLists lists;
    std::array<HWND, kAdminPageCount> pages{};

    // Fills the Application, Access and Networks pages that exist again.
    void refillPages() const;
};

}  // namespace admin
