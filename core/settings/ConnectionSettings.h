#pragma once
// The user's connection choice and the extra settings of the dedicated dial-up
// entry, kept under HKLM\SOFTWARE\Velmora\Connection (subkeys VPN and
// Security), and the proxy host and port in the browser settings
// (HKCU\Software\Velmora\Velmora\Settings\Bit).
//
// Passwords (VPNpassword, UData2) and the SIM PIN command (SIMPINSAVED) are stored
// protected; plain values written by older installations are still read and
// are replaced by the protected form at the next write.
//
// The Get/Read functions only read: they open their key without creating it
// and return FALSE when it is missing. Only the Store/Write/set functions
// create keys.

#include <cstddef>
#include <string>

#include "platform/Types.h"

// The user's current choice; each field is a REG_DWORD value of the same name.
struct CURRENT_SELECTION {
    LONG ISPId;         // chosen network operator (ISP key)
    LONG PHONEId;       // chosen phone model (PHONE key)
    LONG CONN_TYPEId;   // chosen connection device (CONN_TYPE key); 'PnPM' = the device's own modem
    LONG COUNTRYId;     // chosen country (COUNTRY key)
    LONG SIMId;         // ISP id of the SIM's home network
    LONG PROTOCOLId;    // 1 GSM data, 2 HSCSD, 3 GPRS
    LONG AUTODETECT;    // non-zero: detect the phone again at each connect
    LONG PhoneNetwork;  // network id detected from the phone
};
static_assert(sizeof(CURRENT_SELECTION) == 32);

struct VPN_CONFIG {
    DWORD Active;  // 1 = the VPN entry is wanted
    WCHAR VPNhost[50];
    WCHAR VPNusername[50];
    WCHAR VPNpassword[50];
    WCHAR VPNp[25];  // primary name server, dotted IPv4 or empty
    WCHAR VPNs[25];  // secondary name server
};
static_assert(sizeof(VPN_CONFIG) == 404);

struct WINS_CONFIG {
    WCHAR WINSp[25];
    WCHAR WINSs[25];
};
static_assert(sizeof(WINS_CONFIG) == 100);

struct SECURITY_CONFIG {
    DWORD Active;
    DWORD ReqEncryption;   // encrypted password
    DWORD ReqMEncryption;  // MS-CHAP
    DWORD ReqDEncryption;  // data encryption
};
static_assert(sizeof(SECURITY_CONFIG) == 16);

inline constexpr LONG kConnTypePnPModem = ('P' << 24) | ('n' << 16) | ('P' << 8) | 'M';
inline constexpr WORD kDefaultProxyPort = 8001;

// 1, 2, 3 and 4 pass unchanged; anything else (also a missing id) becomes 1.
DWORD NormalizeProtocolId(const LONG* protocolId);

BOOL ReadCurrentSelection(CURRENT_SELECTION* selection);
BOOL WriteCurrentSelection(const CURRENT_SELECTION* selection);

BOOL GetVPNConfig(VPN_CONFIG* config);
BOOL StoreVPNConfig(VPN_CONFIG config);
BOOL GetWINSConfig(WINS_CONFIG* config);
BOOL StoreWINSConfig(WINS_CONFIG config);
BOOL GetSecurityConfig(SECURITY_CONFIG* config);
BOOL StoreSecurityConfig(SECURITY_CONFIG config);

// RealLongInitString (up to 255 characters), empty when absent.
void getLongInitString(std::u16string& text);
// Replaces SIMPINSAVED (the AT fragment +cpin="<pin>"); an empty text only removes it.
void setSimPinString(const std::u16string& command);
// SIMPINSAVED (at most 19 characters), empty when absent.
void getSimPinString(std::u16string& command);

// The user name and password of the dial-up entry (UData1, UData2; at most
// 100 characters each). The password is stored protected. Missing values read
// as empty texts; FALSE when the key is missing.
BOOL GetUserData(std::u16string& user, std::u16string& password);
BOOL StoreUserData(const std::u16string& user, const std::u16string& password);

// Writes the proxy host and port into the browser settings, which must exist;
// returns the registry error (0 on success).
LONG putServerHostPort(const WCHAR* host, const WORD* port);
// Reads them back: the host into `host` (capacity in characters, at most 126
// characters are taken) and, when VOSK is a DWORD, its low 16 bits into
// *port, which otherwise keeps the caller's default.
LONG getServerHostPort(WCHAR* host, size_t hostCapacity, WORD* port);
