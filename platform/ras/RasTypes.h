#pragma once
// Records, states and result codes of the device's dial-up service (RAS),
// with the numbers the suite's code depends on.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace plat::ras {

using HRASCONN = uint32_t;

// Sent to the dialling window for every state change (wParam state, lParam error).
inline constexpr UINT WM_RASDIALEVENT = 0xCCCD;

enum RasConnState : DWORD {
    RASCS_OpenPort = 0,
    RASCS_PortOpened = 1,
    RASCS_ConnectDevice = 2,
    RASCS_DeviceConnected = 3,
    RASCS_AllDevicesConnected = 4,
    RASCS_Authenticate = 5,
    RASCS_AuthNotify = 6,
    RASCS_AuthProject = 10,
    RASCS_AuthAck = 12,
    RASCS_Authenticated = 14,
    RASCS_Connected = 0x2000,
    RASCS_Disconnected = 0x2001,
};

enum RasError : DWORD {
    RAS_OK = 0,
    RAS_ERROR_INVALID_HANDLE = 6,
    RAS_ERROR_INVALID_PARAMETER = 87,
    RAS_ERROR_INVALID_NAME = 123,
    RAS_ERROR_ALREADY_EXISTS = 183,
    RAS_ERROR_BUFFER_TOO_SMALL = 603,
    RAS_ERROR_CANNOT_FIND_PHONEBOOK_ENTRY = 623,
    RAS_ERROR_CANNOT_LOAD_PHONEBOOK = 622,
    RAS_ERROR_PORT_DISCONNECTED = 628,
    RAS_ERROR_USER_DISCONNECTION = 631,
    RAS_ERROR_PORT_NOT_AVAILABLE = 633,
    RAS_ERROR_FROM_DEVICE = 651,
    RAS_ERROR_LINE_BUSY = 676,
    RAS_ERROR_NO_ANSWER = 678,
    RAS_ERROR_NO_CARRIER = 679,
    RAS_ERROR_NO_DIALTONE = 680,
    RAS_ERROR_DEVICE_DOES_NOT_EXIST = 657,
};

enum RasEntryOptions : DWORD {
    RASEO_SpecificIpAddr = 0x00000002,
    RASEO_SpecificNameServers = 0x00000004,
    RASEO_RequireEncryptedPw = 0x00000400,
    RASEO_RequireMsEncryptedPw = 0x00000800,
    RASEO_RequireDataEncryption = 0x00001000,
};

inline constexpr DWORD RASNP_Ip = 0x00000004;
inline constexpr DWORD RASFP_Ppp = 0x00000001;

// Field capacities of the device's records, in characters with the NUL.
inline constexpr size_t kRasPhoneNumberChars = 129;
inline constexpr size_t kRasEntryNameChars = 21;
inline constexpr size_t kRasDeviceNameChars = 33;
inline constexpr size_t kRasUserNameChars = 257;
inline constexpr size_t kRasPasswordChars = 257;

// IPv4 addresses are 32-bit values, a.b.c.d read as (a << 24) | (b << 16) | (c << 8) | d.
struct RasEntry {
    DWORD options = 0;
    DWORD ipAddrDns = 0;
    DWORD ipAddrDnsAlt = 0;
    DWORD ipAddrWins = 0;
    DWORD ipAddrWinsAlt = 0;
    DWORD netProtocols = 0;
    DWORD framingProtocol = 0;
    std::u16string localPhoneNumber;
    std::u16string deviceType;  // "modem", "vpn"
    std::u16string deviceName;  // the TAPI line name of the modem
    std::u16string x25PadType, x25Address, x25Facilities, x25UserData;
    std::vector<uint8_t> deviceInfo;  // the modem's device configuration
};

struct RasDialParams {
    std::u16string entryName;
    std::u16string phoneNumber;  // empty: the entry's number
    std::u16string callbackNumber;
    std::u16string userName;
    std::u16string password;
    std::u16string domain;
};

struct RasConnStatus {
    RasConnState state = RASCS_OpenPort;
    DWORD error = 0;
    std::u16string deviceType;
    std::u16string deviceName;
};

struct RasConnection {
    HRASCONN handle = 0;
    std::u16string entryName;
    std::u16string deviceName;
};

}  // namespace plat::ras
