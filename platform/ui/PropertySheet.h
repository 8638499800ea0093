#pragma once
// Property sheets: a modal dialog with a tab per page, each page a child
// dialog made from its template when first shown. OK (the caption's "ok",
// command IDOK) asks the current page to give up (PSN_KILLACTIVE) and every
// page made to apply (PSN_APPLY); a page answering PSNRET_INVALID keeps the
// sheet open on it. Cancel tells the pages PSN_RESET. Other commands that
// reach the sheet (from its menu bar) go on to the current page.
//
// The sheet takes the whole work area. A sheet that its callback gives a
// menu bar (PSCB_INITIALIZED, createMenuBar) has its tab strip above the bar;
// one without a menu bar has it at the bottom of the work area.

#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

namespace plat::ui {

struct PROPSHEETPAGE {
    const DialogTemplate* pResource = nullptr;  // the template, or
    int templateId = 0;                         // a template of hInstance's resources
    HINSTANCE hInstance = nullptr;
    DLGPROC pfnDlgProc = nullptr;
    LPARAM lParam = 0;
    const char16_t* pszTitle = nullptr;  // the tab's text; the template's caption when nullptr
};

using PFNPROPSHEETCALLBACK = int (*)(HWND sheet, UINT message, LPARAM lParam);
inline constexpr UINT PSCB_INITIALIZED = 1;
// The shell asks a sheet's callback for the sheet version it was made for.
inline constexpr UINT PSCB_GETVERSION = 0x80000001;

struct PROPSHEETHEADER {
    DWORD dwFlags = 0;
    HWND hwndParent = nullptr;
    HINSTANCE hInstance = nullptr;
    const char16_t* pszCaption = u"";
    std::vector<PROPSHEETPAGE> pages;
    UINT nStartPage = 0;
    PFNPROPSHEETCALLBACK pfnCallback = nullptr;
};

// The record WM_NOTIFY carries for sheet notifications.
struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam = 0;
};

inline constexpr UINT PSN_SETACTIVE = static_cast<UINT>(-200);
inline constexpr UINT PSN_KILLACTIVE = static_cast<UINT>(-201);
inline constexpr UINT PSN_APPLY = static_cast<UINT>(-202);
inline constexpr UINT PSN_RESET = static_cast<UINT>(-203);
inline constexpr LRESULT PSNRET_NOERROR = 0;
inline constexpr LRESULT PSNRET_INVALID = 1;
inline constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

inline constexpr UINT PSM_SETCURSEL = WM_USER + 101;
inline constexpr UINT PSM_CHANGED = WM_USER + 104;
inline constexpr UINT PSM_UNCHANGED = WM_USER + 109;
inline constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
// The id of the sheet's tab control.
inline constexpr int kPropertySheetTabId = 0x3020;

// What propertySheet returns for a sheet closed with OK.
inline constexpr INT_PTR kPropertySheetOk = 1;

// Runs the sheet; kPropertySheetOk when closed with OK, 0 with Cancel, -1 when
// it could not be made.
INT_PTR propertySheet(const PROPSHEETHEADER& header);

}  // namespace plat::ui
