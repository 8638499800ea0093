#pragma once
// The exports that open the network settings dialogs for other modules: the
// provider settings for the assistant, and the settings dialogs of the
// administration sheet.

#include "platform/Types.h"

// Runs the provider settings dialog for the provider; IDOK (1) after it was
// stored, IDCANCEL (2) otherwise.
int EditNewNetworkDlg(DWORD ispId);

// Settings dialogs by index: 0 personal network settings of the current
// selection, 1 VPN, 2 security, 3 WINS. Returns the dialog's result; any
// other index returns IDCANCEL (2) without showing anything.
int DoDialog(int index);
