#pragma once
// Phone detection: which phone model is attached, which network it is
// registered in and which network its SIM belongs to, mapped to the
// connection database's records; then the roaming decision picks provider
// and protocol for the caller's selection. What the person is told or asked
// on the way goes through the LinkPrompts handed in.

#include "core/connection/link/LinkPrompts.h"
#include "core/connection/link/PortLink.h"
#include "core/database/CQVRDatabase.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/Types.h"

// TRUE when detection and the roaming decision succeeded; the selection then
// holds the detected phone, SIM, country and network and the decided provider
// and protocol. FALSE after the failure was shown to the user; *status holds
// the failing step's code (0 when the roaming check refused). *newNetwork is
// set when the user added a network the database did not know. The exported
// form without prompts asks in dialogs (dialogs/LinkDialogs.h).
BOOL DetectPhone(CURRENT_SELECTION* selection, DWORD* status, BOOL* newNetwork, LinkPrompts& prompts);

// The phone model from the maker and model replies: 0, an error of sendAT,
// or -1 when the user cancelled the choice.
LONG selectPhone(PortHandle port, DWORD* phoneId, PHONE* phone, CQVRDatabase* db, LinkPrompts& prompts);

// The registered network and its country. 0 or -1 / an error code. The card
// modem, and a phone whose SIM was just unlocked (awaitRegistration), are
// given a bounded time to register first.
LONG getNetworkFromPhone(PortHandle port, DWORD* ispId, DWORD* countryId, CQVRDatabase* db, ISP* isp, COUNTRY* country,
                         BOOL* newNetwork, BOOL awaitRegistration, LinkPrompts& prompts);

// The SIM's home provider (in/out *simIspId), its record and country.
// 0 or -1 / an error code.
LONG getSIM(PortHandle port, CQVRDatabase* db, const PHONE* phone, const ISP* networkIsp, LONG* simIspId, ISP* simIsp,
            DWORD* simCountryId, COUNTRY* simCountry, LinkPrompts& prompts);

// Stores the network the phone is set to as PhoneNetwork.
void savePhoneNetID(const DWORD* id);
