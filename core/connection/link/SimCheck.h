#pragma once
// The phone link's SIM checks used when connecting: the SIM state, bringing
// the SIM of the phone on the default port into the ready state, and the one
// card modem the suite treats specially.

#include <string>

#include "core/connection/link/LinkPrompts.h"
#include "core/connection/link/PortLink.h"
#include "platform/Types.h"

// 0 ready, 1 PIN needed, 2 PUK needed, 4 unknown.
enum SimState : DWORD { kSimReady = 0, kSimPinNeeded = 1, kSimPukNeeded = 2, kSimUnknown = 4 };

// Link errors of initSerial: 1 the port cannot be opened, 2 writing failed,
// 3 the phone did not answer OK, 4 cancelled by the user (or the card modem's
// SIM state unknown). With checkSim, a SIM that wants its PIN or PUK (card
// modem or external phone) is unlocked with the PIN or PUK the person gives
// through `prompts`, which also shows the link errors and offers another
// connection type after one; *simUnlocked (when given) tells whether that
// happened, after which the phone still has to register with its network.
DWORD initSerial(PortHandle* port, DWORD* connTypeId, BOOL checkSim, LinkPrompts& prompts, BOOL* simUnlocked = nullptr);
DWORD getSimState(PortHandle port);
// Brings the SIM into the ready state with the stored PIN command
// (+cpin="<pin>"), asking the person through `prompts` when the phone wants
// a PIN or PUK that is not at hand. *changed and *newPin report a PIN the
// person entered.
BOOL validatePin(const std::u16string& pinCommand, BOOL* changed, std::u16string* newPin, LinkPrompts& prompts);
// TRUE when the plug-and-play modem is the card modem ("EDS-000" in its model
// reply); *simLocked gets whether its SIM asked for a PIN. Found once per process.
BOOL isRTMModem(DWORD* simLocked);
DWORD RTMModemSimLocked();
// The error message for link errors 1, 2 and 3.
void ShowLinkError(DWORD code, const std::u16string& details, LinkPrompts& prompts);

// The last PIN the user entered (memory only); TakeLastEnteredPin empties it.
void SetLastEnteredPin(const std::u16string& pin);
std::u16string TakeLastEnteredPin();
// Forgets the per-process phone link state (tests that change the device).
void ResetPhoneLinkState();
