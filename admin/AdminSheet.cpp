/*
 * Runs the modal sheet around one context object on this function's stack. The lists are loaded
 * into it before the sheet is built, the pages edit them in place through a shared pointer, and
 * they are stored after the sheet has closed with OK. A failed load or store is logged and does
 * not change the return value.
 */
#include "admin/AdminSheet.h"

#include "admin/AdminIds.h"
#include "admin/AdminPages.h"
#include "admin/AdminResources.h"
#include "admin/AdminSheetContext.h"
#include "core/services/Log.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/ResourceModule.h"

namespace {

using namespace admin;
using namespace plat::ui;

constexpr char16_t kSheetCaption[] = u"Velmora Admin";

PROPSHEETPAGE sheetPage(UINT templateId, DLGPROC proc, AdminSheetContext& context) {
    PROPSHEETPAGE page;
    page.templateId = static_cast<int>(templateId);
    page.hInstance = adminInstance();
    page.pfnDlgProc = proc;
    // The page receives the context's address, not a copy, so the context must outlive the sheet.
    page.lParam = reinterpret_cast<LPARAM>(&context);
    return page;
}

}  // namespace

extern "C" int DoCorporateAdminModal() {
    // The sheet's dialogs and strings come from this library's resources.
    ResourceModule::Scope resources(&adminResourceModule());
    AdminSheetContext context;
    if (!context.lists.load()) {
        GetLog()->LogPrintf(u"admin lists not all loaded");
    }

    PROPSHEETHEADER header;
    header.hInstance = adminInstance();
    header.pszCaption = kSheetCaption;
    header.pages = {sheetPage(IDD_APP_PAGE, AppPageProc, context), sheetPage(IDD_ACCESS_PAGE, AccessPageProc, context),
                    sheetPage(IDD_NETWORK_PAGE, NetworkPageProc, context),
                    sheetPage(IDD_IMPORT_EXPORT_PAGE, ImportExportPageProc, context)};
    if (propertySheet(header) != kPropertySheetOk) {
        return IDCANCEL;
    }
    if (!context.lists.save()) {
        GetLog()->LogPrintf(u"admin lists not all stored");
    }
    return IDOK;
}
