#pragma once
// The settings dialogs of chooser's Options menu, in chooser's templates.
// Each returns IDOK after the settings were stored, IDCANCEL when the user
// cancelled (nothing is stored then).

#include "assistant/MainFrameActions.h"

// Security... (40004): stores SECURITY_CONFIG, then rebuilds the dedicated
// connection (a failed rebuild shows its message and opens the assistant
// view; the settings stay stored).
int RunSecurityDialog(MainFrameActions* frame);

// VPN Settings (40006): stores VPN_CONFIG; the connection is not rebuilt.
int RunVPNSettingsDialog();

// WINS Configuration (40001): stores WINS_CONFIG, then rebuilds the
// dedicated connection as the Security dialog does.
int RunWINSConfigurationDialog(MainFrameActions* frame);
