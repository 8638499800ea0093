#pragma once
// The roaming decision: which provider and protocol the PDA uses once the
// phone's registered network and the SIM's home network are known, whether
// the phone is switched to another network, and the protocols a phone and a
// provider share.

#include <vector>

#include "core/connection/link/LinkPrompts.h"
#include "core/connection/link/PortLink.h"
#include "core/connection/link/RoamingChoice.h"
#include "core/database/CQVRDatabase.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/Types.h"

inline constexpr LONG kDecisionOutOfMemory = LONG(0x8007000E);

// What the decision tells the person, and the choices it leaves to them
// (roaming provider, protocol), go through the LinkPrompts handed in.

// Checks a selection made by hand (no phone): the decision in validate-only
// mode with the selection's own provider as the registered network. The
// exported form without prompts asks in dialogs (dialogs/LinkDialogs.h).
LONG RoamSettings(CURRENT_SELECTION* selection, LinkPrompts& prompts);

// The decision. sel is the caller's selection and receives the result; det is
// what detection found (ISPId the registered network, COUNTRYId its country,
// SIMId the SIM's home provider). 0, -1 (cancelled or no protocol) or
// kDecisionOutOfMemory.
LONG ROamSettingsImpl(PortHandle port, CQVRDatabase* db, CURRENT_SELECTION* sel, const CURRENT_SELECTION* det,
                      const ISP* netIsp, const ISP* simIsp, const PHONE* phone, BOOL validateOnly,
                      LinkPrompts& prompts);

// 1 allowed, -1 forbidden, 0 no ROAMING record for the three values.
int canRoamHere(CQVRDatabase* db, DWORD simIspId, DWORD visitedIspId, DWORD protocol);

// The protocol for a provider: the one both sides share, the card modem's
// GPRS, or the user's choice. 0, -1 or kDecisionOutOfMemory.
LONG setNewProtocol(CQVRDatabase* db, const PHONE* phone, DWORD ispId, LONG* protocol, LinkPrompts& prompts);

// Switches the phone to the provider's network. 0 or an error.
LONG setPhoneNetwork(PortHandle port, CQVRDatabase* db, const PHONE* phone, DWORD ispId, LONG* phoneNetwork,
                     LinkPrompts& prompts);

// Protocol 1, 2 or 3 and its bit set in the mask.
BOOL PhoneSupportsProtocol(WORD phoneMask, DWORD protocol);
// A mask (PHONE 108, ISP 322) offers the protocol.
bool MaskOffersProtocol(DWORD mask, DWORD protocol);

// The protocols, in PROTOCOL database order, that both offer and the disable
// list keeps; `protocols` must hold one entry per PROTOCOL record.
DWORD GetProtocolIntersectList(const ISP* isp, const PHONE* phone, DWORD* protocols);

// The providers offered when roaming abroad: the allowed ROAMING records of
// the SIM's provider whose visited provider is in the country, then every
// provider of the country for GPRS, HSCSD and GSM.
std::vector<RoamingChoice> BuildRoamingChoices(CQVRDatabase* db, DWORD simIspId, DWORD countryId, DWORD phoneMask);

// Reads the ISP with that id (texts plain); FALSE when there is none.
BOOL ReadIspById(CQVRDatabase* db, DWORD ispId, ISP* isp);
BOOL ReadPhoneById(CQVRDatabase* db, DWORD phoneId, PHONE* phone);
