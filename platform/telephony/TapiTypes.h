#pragma once
// The telephony service's buffer records and result codes, laid out as the
// suite's TAPI helpers rely on them: every variable-size record starts with its
// total size (set by the caller), the size it needs (set by the service) and the
// size used.

#include <cstddef>
#include <cstdint>

#include "platform/Types.h"

namespace plat::tapi {

using HLINEAPP = uint32_t;
using HLINE = uint32_t;
using HCALL = uint32_t;

enum : LONG {
    LINEERR_BADDEVICEID = LONG(0x80000002),
    LINEERR_INCOMPATIBLEAPIVERSION = LONG(0x8000000C),
    LINEERR_INVALAPPHANDLE = LONG(0x80000015),
    LINEERR_INVALDEVICECLASS = LONG(0x80000023),
    LINEERR_INVALLINEHANDLE = LONG(0x8000002B),
    LINEERR_INVALLOCATION = LONG(0x8000002C),
    LINEERR_INVALPARAM = LONG(0x80000032),
    LINEERR_INVALPOINTER = LONG(0x80000035),
    LINEERR_NOMEM = LONG(0x80000044),
    LINEERR_OPERATIONFAILED = LONG(0x80000048),
    LINEERR_STRUCTURETOOSMALL = LONG(0x8000004D),
};

enum : DWORD {
    STRINGFORMAT_ASCII = 1,
    STRINGFORMAT_UNICODE = 3,
    STRINGFORMAT_BINARY = 4,
};

// Highest API version the service speaks.
inline constexpr DWORD kTapiCurrentVersion = 0x00020000;

struct VARSTRING {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwStringFormat;
    DWORD dwStringSize;
    DWORD dwStringOffset;
};
static_assert(sizeof(VARSTRING) == 24);

struct LINEEXTENSIONID {
    DWORD dwExtensionID0, dwExtensionID1, dwExtensionID2, dwExtensionID3;
};

// Capabilities of one line device. Texts are UTF-16 with their NUL, placed
// behind the fixed part at the offsets given.
struct LINEDEVCAPS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwProviderInfoSize;
    DWORD dwProviderInfoOffset;
    DWORD dwSwitchInfoSize;
    DWORD dwSwitchInfoOffset;
    DWORD dwPermanentLineID;
    DWORD dwLineNameSize;
    DWORD dwLineNameOffset;
    DWORD dwStringFormat;
    DWORD dwAddressModes;
    DWORD dwNumAddresses;
    DWORD dwBearerModes;
    DWORD dwMaxRate;
    DWORD dwMediaModes;
    DWORD dwDevSpecificSize;
    DWORD dwDevSpecificOffset;
};

struct LINETRANSLATECAPS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwNumLocations;
    DWORD dwLocationListSize;
    DWORD dwLocationListOffset;
    DWORD dwCurrentLocationID;
    DWORD dwNumCards;
    DWORD dwCardListSize;
    DWORD dwCardListOffset;
    DWORD dwCurrentPreferredCardID;
};
static_assert(sizeof(LINETRANSLATECAPS) == 44);

// The modem's device configuration (the Unimodem record) as carried inside a
// VARSTRING of class "comm/datamodem" and in a dial-up entry's device information.
struct DEVMINICFG {
    WORD wVersion;                // 0
    WORD wWaitBong;               // 2
    DWORD dwCallSetupFailTimer;   // 4
    WORD wModemOptions;           // 8; its second byte: 2 = blind dialling
    WORD wReserved;               // 10
    DWORD dwBaudRate;             // 12
    WORD fwOptions;               // 16; 1 = show the terminal window before dialling
    BYTE ByteSize;                // 18
    BYTE Parity;                  // 19
    BYTE StopBits;                // 20
    BYTE bReserved;               // 21
    char16_t szDialModifier[41];  // 22: commands sent before the dial command
};
static_assert(offsetof(DEVMINICFG, wModemOptions) == 8);
static_assert(offsetof(DEVMINICFG, dwBaudRate) == 12);
static_assert(offsetof(DEVMINICFG, fwOptions) == 16);
static_assert(offsetof(DEVMINICFG, szDialModifier) == 22);
static_assert(sizeof(DEVMINICFG) == 104);

// The "comm/datamodem" configuration of a phone edition's cellular line: the
// radio driver's record, whose first 12 bytes are laid out as in DEVMINICFG.
inline constexpr size_t kCellularDevConfigSize = 432;

inline constexpr size_t kDialModifierChars = 41;
inline constexpr WORD kTerminalBeforeDial = 1;
inline constexpr BYTE kBlindDialOption = 2;

using LineCallback = void (*)(DWORD device, DWORD message, DWORD instance, DWORD param1, DWORD param2, DWORD param3);

// Phone-edition extensions for the cellular radio.

// The message that answers an asynchronous request: param1 is the request id,
// param2 its result (0 or a LINEERR_ code).
inline constexpr DWORD LINE_REPLY = 12;

// Which names of an operator are meant (also the valid-fields bits of LINEOPERATOR).
inline constexpr DWORD LINEOPFORMAT_ALPHALONG = 0x1;
inline constexpr DWORD LINEOPFORMAT_ALPHASHORT = 0x2;
inline constexpr DWORD LINEOPFORMAT_NUMERIC = 0x4;

inline constexpr DWORD LINEOPSTATUS_UNKNOWN = 0;
inline constexpr DWORD LINEOPSTATUS_AVAILABLE = 1;
inline constexpr DWORD LINEOPSTATUS_CURRENT = 2;
inline constexpr DWORD LINEOPSTATUS_FORBIDDEN = 3;

// Registration on a network chosen by the caller.
inline constexpr DWORD LINEREGMODE_MANUAL = 1;

// The operator index that asks for the network the radio is registered on.
inline constexpr DWORD LINEOPERATOR_CURRENT = 0xFFFFFFFF;

inline constexpr size_t kOperatorLongNameChars = 32;
inline constexpr size_t kOperatorShortNameChars = 16;
inline constexpr size_t kOperatorNumNameChars = 16;

// One network operator as the radio reports it; names are NUL-terminated.
struct LINEOPERATOR {
    DWORD dwIndex;
    DWORD dwValidFields;
    DWORD dwStatus;
    char16_t lpszLongName[kOperatorLongNameChars];
    char16_t lpszShortName[kOperatorShortNameChars];
    char16_t lpszNumName[kOperatorNumNameChars];
};
static_assert(offsetof(LINEOPERATOR, lpszLongName) == 12);
static_assert(offsetof(LINEOPERATOR, lpszNumName) == 108);
static_assert(sizeof(LINEOPERATOR) == 140);

}  // namespace plat::tapi
