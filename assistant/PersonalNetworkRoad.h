#pragma once
// The Personal Network Settings command of the home panel and the launcher:
// the personal network dialog for the current selection, then the dedicated
// connection rebuilt when the dialog was left on the network and kind it
// opened with.

#include "assistant/MainFrameActions.h"
#include "core/connection/dialogs/PersonalNetworkDlg.h"
#include "platform/ui/WindowTypes.h"

// The personal network dialog in chooser's template for a provider and
// kind (the assistant view runs it for its own selection).
void UseChooserTemplate(CPersonalNetworkDlg& dialog);

// The whole command; `view` owns the rebuild's dialogs and messages.
void RunPersonalNetworkRoad(HWND view, MainFrameActions& frame);
