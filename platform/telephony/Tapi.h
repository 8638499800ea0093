#pragma once
// The device's telephony service (TAPI): line devices from the telephony
// configuration, their capabilities, device configuration, the dialling
// location, and opening lines. Functions follow the service's conventions:
// results are 0 or a LINEERR_ code, variable-size records use the
// total/needed/used size protocol (a record too small gets its needed size
// and as much as fits, with result 0).

#include <string_view>

#include "platform/telephony/TapiTypes.h"

namespace plat::tapi {

class Tapi {
public:
    static LONG initialize(HLINEAPP* app, LineCallback callback, std::u16string_view appName, DWORD* numDevices);
    static LONG shutdown(HLINEAPP app);
    static LONG negotiateApiVersion(HLINEAPP app, DWORD deviceId, DWORD lowVersion, DWORD highVersion, DWORD* version,
                                    LINEEXTENSIONID* extension);
    static LONG getDevCaps(HLINEAPP app, DWORD deviceId, DWORD version, DWORD extVersion, LINEDEVCAPS* caps);
    // Device configuration of class "comm/datamodem" (a DEVMINICFG as binary string).
    static LONG getDevConfig(DWORD deviceId, VARSTRING* config, std::u16string_view deviceClass);
    static LONG setDevConfig(DWORD deviceId, const void* config, DWORD size, std::u16string_view deviceClass);
    static LONG getTranslateCaps(HLINEAPP app, DWORD version, LINETRANSLATECAPS* caps);
    // Makes the location with that id (a value under HKCU\ControlPanel\Dial\Locations) current.
    static LONG setCurrentLocation(HLINEAPP app, DWORD locationId);
    static LONG open(HLINEAPP app, DWORD deviceId, HLINE* line, DWORD version, DWORD extVersion, DWORD instance,
                     DWORD privileges, DWORD mediaModes, const void* callParams);
    static LONG close(HLINE line);
    // "comm/datamodem/portname" and "comm/datamodem" give the line's port name as text.
    static LONG getId(HLINE line, DWORD addressId, HCALL call, DWORD select, VARSTRING* id,
                      std::u16string_view deviceClass);

    // Phone-edition extensions for the cellular radio (see TelephonyConfig.h).
    // The operator the radio is registered on, for an index of
    // LINEOPERATOR_CURRENT; a radio on no network gives a record without
    // valid fields.
    static LONG getCurrentOperator(HLINE line, LINEOPERATOR* op);
    // Asynchronous requests: a positive request id whose outcome arrives as
    // LINE_REPLY at the callback of the line's application, or a negative
    // LINEERR_ code at once. Registration is manual, on the network named in
    // `format` (LINEOPFORMAT_*); a network the radio does not see, or one that
    // is forbidden, is answered with LINEERR_OPERATIONFAILED.
    static LONG registerOnNetwork(HLINE line, DWORD mode, DWORD format, std::u16string_view operatorName);
    static LONG unregisterFromNetwork(HLINE line);
};

}  // namespace plat::tapi
