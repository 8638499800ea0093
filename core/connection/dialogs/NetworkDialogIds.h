#pragma once
// Dialog and control ids of the network settings dialogs (English copies).

#include "platform/Types.h"

enum NetworkDialogId : UINT {
    IDD_VPN_SETTINGS = 101,  // English only, never mapped to a language
    IDD_NETWORK_SETTINGS = 1142,
    IDD_WINS_SETTINGS = 1145,
    IDD_PERSONAL_NETWORK = 1146,
};

enum NetworkDialogControl : int {
    // The address rows: four number fields each, their labels and the dots
    // between the fields.
    IDC_PRIMARY_ADDRESS = 1068,    // 1068-1071
    IDC_SECONDARY_ADDRESS = 1072,  // 1072-1075
    IDC_PRIMARY_LABEL = 1076,
    IDC_SECONDARY_LABEL = 1077,
    IDC_PRIMARY_DOTS = 1085,    // 1085-1087
    IDC_SECONDARY_DOTS = 1088,  // 1088-1090

    // Personal network settings (1146).
    IDC_PN_USER = 1006,
    IDC_PN_PASSWORD = 1007,
    IDC_PN_NETWORK = 1019,
    IDC_PN_KIND = 1055,
    IDC_PN_DELETE = 1061,
    IDC_PN_SAVE = 1062,
    IDC_PN_NUMBER_LABEL = 1063,  // "Phone:" or "APN:"
    IDC_PN_ACTIVE = 1064,
    IDC_PN_QUERY_DNS = 1065,
    IDC_PN_NUMBER = 1067,  // phone number or APN

    // Network provider settings (1142).
    IDC_NS_GSM_USER = 1006,
    IDC_NS_GSM_PASSWORD = 1007,
    IDC_NS_GPRS_USER = 1010,
    IDC_NS_GPRS_PASSWORD = 1011,
    IDC_NS_TABS = 1055,
    IDC_NS_HSCSD = 1080,
    IDC_NS_COUNTRY = 1083,
    IDC_NS_NAME = 1084,
    IDC_NS_APN = 1099,
    IDC_NS_PHONE = 1101,
    IDC_NS_GSM_USER_LABEL = 1102,
    IDC_NS_GSM_PASSWORD_LABEL = 1103,
    IDC_NS_PHONE_LABEL = 1104,
    IDC_NS_APN_LABEL = 1105,
    IDC_NS_GPRS_USER_LABEL = 1106,
    IDC_NS_GPRS_PASSWORD_LABEL = 1107,

    // VPN settings (101).
    IDC_VPN_HOST = 1000,
    IDC_VPN_USER = 1003,
    IDC_VPN_PASSWORD = 1007,
    IDC_VPN_ACTIVE = 1064,
    IDC_VPN_NAME_SERVERS = 1065,
};

// Strings of the network settings dialogs.
enum NetworkDialogString : UINT {
    IDS_COUNTRY_EMPTY = 84,
    IDS_COMPLETE_ONE_PAGE = 85,
    IDS_NEW_COUNTRY = 87,
    IDS_DNS_RANGE = 92,
};
