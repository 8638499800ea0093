#pragma once
// The Application page's dialogs: "App Properties" (title, message, program
// path, Internet and VPN) and "App Logo" (the launcher's title, message,
// logo file and background colour). Both run modally and change the given
// settings only on OK.

#include "admin/AppListModel.h"
#include "platform/ui/WindowTypes.h"

namespace admin {

// OK closes only with a title and a path; otherwise message 5007 and the
// dialog stays open. IDOK or IDCANCEL.
int RunAppPropertiesDialog(HWND owner, AppProperties& properties);

// The colour fields take integers (a field that is not one shows a message
// and the dialog stays open); the model limits them to 0-255. IDOK or IDCANCEL.
int RunAppLogoDialog(HWND owner, LogoSettings& logo);

}  // namespace admin
