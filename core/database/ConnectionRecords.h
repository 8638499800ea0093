#pragma once
// The record kinds of the connection database and the twelve record
// structures that every user of the database exchanges with it.
//
// Each structure is a fixed-size plain record whose fields follow the
// property ids of its kind in ascending order: property id =
// (kind + 1) * 100 + field number. Integers are 32-bit, texts are fixed-width
// wide fields whose width counts the terminating NUL. Fields commented as
// "scrambled" hold the hexadecimal form of Decrypt::DecString; "carried"
// fields are stored and moved without a meaning of their own.

#include "platform/Types.h"

enum CONN_ELEM : DWORD {
    ELEM_PHONE = 0,
    ELEM_COUNTRY = 1,
    ELEM_ISP = 2,
    ELEM_CONN_TYPE = 3,
    ELEM_EMAIL = 4,
    ELEM_PROTOCOL = 5,
    ELEM_ROAMING = 6,
    ELEM_OVERRIDE = 7,
    ELEM_PROXY_SERVER = 8,
    ELEM_APP = 9,
    ELEM_ACCESS = 10,
    ELEM_DISABLE = 11,
    ELEM_ALL = 12,
};

inline constexpr DWORD kConnElemCount = 12;  // the single kinds, ELEM_PHONE .. ELEM_DISABLE
inline constexpr DWORD kAnyId = 9999;        // "any" in DISABLE ids; APP 9999 is the logo record

// Protocol flag bits of PHONE::protocols, ISP::protocols and ISP::roamingProtocols.
inline constexpr DWORD kProtocolBitGsm = 0x80;
inline constexpr DWORD kProtocolBitHscsd = 0x40;
inline constexpr DWORD kProtocolBitGprs = 0x20;

// Phone models (QVR_PHONE_DB, key 103).
struct PHONE {
    WCHAR name[50];             // 101 model name, matched against the phone's model reply
    WCHAR gsmInit[25];          // 102 scrambled: modem initialisation for GSM data calls
    DWORD id;                   // 103 key
    DWORD carried104;           // 104
    DWORD carried105;           // 105
    DWORD carried106;           // 106
    DWORD carried107;           // 107
    DWORD protocols;            // 108 protocol flag bits
    DWORD carried109;           // 109
    DWORD carried110;           // 110
    DWORD carried111;           // 111
    DWORD networkFixed;         // 112 1 = the phone's network cannot be chosen from the handheld
    DWORD reportsImsi;          // 113 non-zero = answers AT+CIMI
    DWORD reportsRegistration;  // 114 non-zero = answers AT+CREG?
    WCHAR hscsdInit[255];       // 115 scrambled: modem initialisation for HSCSD calls
    WCHAR carried116[550];      // 116 scrambled
    WCHAR carried117[255];      // 117 scrambled
};

// Countries (QVR_COUNTRY_DB, key 203).
struct COUNTRY {
    WCHAR name[25];         // 201
    WCHAR idText[5];        // 202 the id as decimal text
    DWORD id;               // 203 key
    WCHAR shortCode[15];    // 204 scrambled
    WCHAR mcc[15];          // 205 scrambled: mobile country code, against IMSI digits 1-3
    WCHAR carried206[255];  // 206 scrambled
    WCHAR carried207[550];  // 207 scrambled
};

// Network operators and providers (QVR_ISP_DB, key 311).
struct ISP {
    WCHAR name[50];              // 301
    WCHAR dialHome[55];          // 302 scrambled: dial-in number inside the home country
    WCHAR dialAbroad[55];        // 303 scrambled: dial-in number from another country
    WCHAR dialUpUser[255];       // 304 scrambled
    WCHAR gprsUser[255];         // 305 scrambled
    WCHAR dialUpPassword[255];   // 306 scrambled
    WCHAR gprsPassword[255];     // 307 scrambled
    WCHAR apn[255];              // 308 scrambled: GPRS access point name
    WCHAR gprsDnsPrimary[55];    // 309 scrambled
    WCHAR gprsDnsSecondary[55];  // 310 scrambled
    DWORD id;                    // 311 key; 1001-3999 are land providers
    DWORD countryId;             // 312 home country
    WCHAR mccMnc[25];            // 313 scrambled: MCC and MNC, against IMSI digits 1-5
    WCHAR carried314[255];       // 314 scrambled
    WCHAR carried315[550];       // 315 scrambled
    WCHAR carried316[255];       // 316 scrambled
    WCHAR carried317[255];       // 317 scrambled
    WCHAR carried318[25];        // 318 scrambled; "80" for providers created on the device
    DWORD hscsd;                 // 319 1 = HSCSD
    WCHAR carried320[255];       // 320 scrambled
    WCHAR carried321[255];       // 321 scrambled
    DWORD protocols;             // 322 protocol flag bits offered by the provider
    DWORD roamingProtocols;      // 323 protocol flag bits for the roaming decision
    DWORD carried324;            // 324
    DWORD carried325;            // 325
    DWORD carried326;            // 326
    DWORD carried327;            // 327 0 in databases of version 0 and in 26-property records
    DWORD carried328;            // 328 likewise
};

// Connection devices (QVR_CONN_TYPE_DB, key 403).
struct CONN_TYPE {
    WCHAR name[50];         // 401
    DWORD deviceCode;       // 402 device code used by the connection code
    DWORD id;               // 403 key: four-letter code packed big-endian
    DWORD carried404;       // 404
    WCHAR carried405[255];  // 405 scrambled
    WCHAR carried406[550];  // 406 scrambled
};

// Mail account presets (QVR_EMAIL_DB, keyed by the name text 501).
struct EMAIL {
    WCHAR name[255];        // 501 key
    WCHAR popServer[255];   // 502 scrambled
    WCHAR imapServer[255];  // 503 scrambled
    WCHAR smtpServer[255];  // 504 scrambled
    WCHAR message[500];     // 505 scrambled: shown when the preset is applied
    WCHAR hasServers[10];   // 506 "0" = no server settings
    WCHAR foreignSmtp[10];  // 507 "0" = mail cannot be sent through another access
};

// Protocols (QVR_PROTOCOL_DB, key 601).
struct PROTOCOL {
    DWORD id;        // 601 key: 1 GSM data, 2 HSCSD, 3 GPRS
    WCHAR name[10];  // 602
};

// Roaming rules (QVR_ROAMING_DB, key 701).
struct ROAMING {
    DWORD id;               // 701 key
    DWORD homeIspId;        // 702 provider of the SIM's home network
    DWORD visitedIspId;     // 703 provider of the visited network
    DWORD protocolId;       // 704
    WCHAR carried705[550];  // 705 scrambled
    DWORD carried706;       // 706
    DWORD carried707;       // 707
    DWORD dataRoaming;      // 708 non-zero: data roaming allowed
};

// Personal network settings replacing a provider's (QVR_OVERRIDE_DB, keys 801 then 810).
struct OVERRIDE {
    DWORD ispId;                // 801
    WCHAR dialNumber[55];       // 802 scrambled
    WCHAR dialUpUser[255];      // 803 scrambled
    WCHAR dialUpPassword[255];  // 804 scrambled
    WCHAR apn[255];             // 805 scrambled
    WCHAR gprsUser[255];        // 806 scrambled
    WCHAR gprsPassword[255];    // 807 scrambled
    WCHAR dnsPrimary[55];       // 808
    WCHAR dnsSecondary[55];     // 809
    DWORD connKind;             // 810 1 dial-up, 2 GPRS
    DWORD active;               // 811
    DWORD carried812;           // 812
    DWORD keepOnImport;         // 813 non-zero: survives an import of the same provider and kind
};

inline constexpr DWORD kOverrideDialUp = 1;
inline constexpr DWORD kOverrideGprs = 2;

// Proxy servers of the browser (QVR_PROXY_SERVER_DB, key 901).
struct PROXY_SERVER {
    DWORD id;         // 901 key; the record at position 0 is the default server
    WCHAR host[256];  // 902 scrambled
};

// Applications of the corporate launcher (QVR_APP_DB, key 1001).
struct APP {
    DWORD id;            // 1001 key; 9999 = the logo record
    WCHAR title[50];     // 1002
    WCHAR path[255];     // 1003 program path (logo: the logo file)
    WCHAR message[255];  // 1004
    DWORD internet;      // 1005 (logo: red)
    DWORD vpn;           // 1006 (logo: green)
    DWORD userLevels;    // 1007 bit 0x01 level 1, 0x10 level 2 (logo: blue)
};

// Areas a user level may open (QVR_ACCESS_DB, key 1101).
struct ACCESS {
    DWORD id;          // 1101 key
    DWORD userLevels;  // 1102 bits as APP::userLevels
    WCHAR name[50];    // 1103
};

// Corporate restrictions (QVR_DISABLE_DB, sort key 1201, not unique).
struct DISABLE {
    DWORD id;           // 1201
    DWORD userLevel;    // 1202
    DWORD roamingOnly;  // 1203 1 = data roaming disabled, 0 = the combination is disabled
    DWORD countryId;    // 1204 kAnyId = any
    DWORD ispId;        // 1205 kAnyId = any
    DWORD protocolId;   // 1206 kAnyId = any
};
