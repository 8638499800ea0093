#pragma once
// The one-time set-up that the installer starts with "chooser /i": the
// connection database from a Palm-format file, the current selection (from
// the card modem, a stored built-in phone modem or the user's choice of
// connection kind), the dedicated dial-up entry, and the mail accounts of
// older versions moved into the device's mail client. UI thread.

#include "assistant/ChooserApp.h"
#include "platform/Types.h"

// Runs the set-up; TRUE when the dial-up entry (where one is built) and the
// mail-account migration (where it runs) succeeded.
BOOL RunFirstRunSetup(const CChooserApp& app);

// Moves the accounts under HKCU "Software\Velmora\Velmora\Settings\Mail
// Accounts" into the mail client (through QVRUtil when bound, else the
// Pocket Inbox) and deletes that key. A device without the key has nothing
// to move: TRUE.
BOOL MigrateMailAccounts(const CChooserApp& app);
