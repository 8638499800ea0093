#pragma once
// chooser's copies of the settings dialogs of the connection library: the
// template in chooser's resources for the current language, string 110 for
// a bad address, and edit fields with the shared edit-control procedure.

#include "core/connection/dialogs/SettingsDialogSource.h"
#include "platform/Types.h"

SettingsDialogSource ChooserDialogSource(UINT englishDialogId);
