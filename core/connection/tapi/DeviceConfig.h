#pragma once
// The modem lookups by connection type and the device configuration that the
// dedicated dial-up entry carries: baud rate, blind dialling, the modem
// initialisation command and the SIM PIN command; plus the temporary
// initialisation commands placed in the system's Unimodem settings.

#include <string>

#include "core/connection/tapi/TapiHelp.h"
#include "core/database/ConnectionRecords.h"
#include "platform/Types.h"

// The TAPI device id of the first line whose name matches `wanted` over the
// shorter of the two lengths, or -1; *fullName gets the line's name.
LONG QVRFindTapiDeviceID(const std::u16string& wanted, std::u16string* fullName);

void modemNameFromConn(const CONN_TYPE* connType, BOOL plugAndPlay, std::u16string* name);
// The modem name of a connection type (default: the current selection's).
BOOL modemNameFromConnTypeID(std::u16string* name, const LONG* connTypeId = nullptr);
BOOL tapiIDFromConNTypeID(LONG* tapiId, const LONG* connTypeId = nullptr);

// Builds the device configuration into `config` (a VARSTRING holding the
// modem's DEVMINICFG 24 bytes in). TRUE, or FALSE with the last error set.
BOOL GetDeviceConfigEx(const std::u16string& deviceName, const ISP* isp, const PHONE* phone, LONG protocolId,
                       const CONN_TYPE* connType, TapiHelp::QVRVarData<TapiHelp::VARSTRING>& config,
                       std::u16string* fullLineName, BOOL plugAndPlay, const char16_t* simPin);

// Inserts a command into the first free Unimodem initialisation value "1" to
// "5" (old +cpin commands removed first); *valueName gets the value used,
// empty when none was free.
void setUniModem(const std::u16string& command, std::u16string* valueName);
void unsetUniModem(const std::u16string& valueName);

// +cpin="<pin>" for a PIN of digits; empty for an empty or malformed PIN.
std::u16string PinFragment(const std::u16string& pin);
// The PIN inside a +cpin="<pin>" fragment (any case); empty when the text is
// not such a fragment with a valid PIN.
std::u16string PinFromFragment(const std::u16string& fragment);
// Removes one leading and one trailing double quote.
std::u16string StripQuotes(const std::u16string& text);
