#pragma once
// Resource and control ids of VelmoraAdmin's dialogs, pictures and messages.

#include "platform/Types.h"

namespace admin {

// Dialog templates.
inline constexpr UINT IDD_APP_PAGE = 129;
inline constexpr UINT IDD_APP_PROPERTIES = 131;
inline constexpr UINT IDD_APP_LOGO = 132;
inline constexpr UINT IDD_ACCESS_PAGE = 133;
inline constexpr UINT IDD_NETWORK_PAGE = 135;
inline constexpr UINT IDD_IMPORT_EXPORT_PAGE = 137;
inline constexpr UINT IDD_BROWSE_FILE = 141;

// Pictures: the level check images of the lists, the page separator and the
// folder images of the Browse File tree.
inline constexpr UINT IDI_LEVEL_OFF = 138;
inline constexpr UINT IDI_LEVEL_ON = 139;
inline constexpr UINT IDB_SEPARATOR = 140;
inline constexpr UINT IDI_FOLDER_OPEN = 142;
inline constexpr UINT IDI_FOLDER_CLOSED = 143;

// Messages.
inline constexpr UINT IDS_SELECT_APPLICATION = 5006;
inline constexpr UINT IDS_APP_FIELDS_MANDATORY = 5007;
inline constexpr UINT IDS_IMPORT_FAILED = 5008;
inline constexpr UINT IDS_IMPORT_DONE = 5009;
inline constexpr UINT IDS_EXPORT_CONFIRM = 5010;
inline constexpr UINT IDS_EXPORT_DONE = 5011;
inline constexpr UINT IDS_EXPORT_FAILED = 5012;
inline constexpr UINT IDS_SELECT_DISABLED_ITEM = 5013;
inline constexpr UINT IDS_ENTER_INTEGER = 5014;

// Controls shared by the pages.
inline constexpr int IDC_LEVEL = 1000;
inline constexpr int IDC_PAGE_TITLE = 1050;
inline constexpr int IDC_SEPARATOR = 1051;

// Application page.
inline constexpr int IDC_APP_LIST = 1001;
inline constexpr int IDC_MOVE_UP = 1002;
inline constexpr int IDC_MOVE_DOWN = 1003;
inline constexpr int IDC_PROPERTIES = 1004;
inline constexpr int IDC_NEW = 1005;
inline constexpr int IDC_LOGO = 1006;
inline constexpr int IDC_DELETE = 1007;

// App Properties and App Logo dialogs.
inline constexpr int IDC_LOGO_PATH = 1009;
inline constexpr int IDC_BROWSE = 1010;
inline constexpr int IDC_INTERNET = 1011;
inline constexpr int IDC_VPN = 1012;
inline constexpr int IDC_RED = 1013;
inline constexpr int IDC_GREEN = 1014;
inline constexpr int IDC_BLUE = 1015;
inline constexpr int IDC_TITLE = 1018;
inline constexpr int IDC_MESSAGE = 1019;
inline constexpr int IDC_APP_PATH = 1020;

// Access page.
inline constexpr int IDC_ACCESS_LIST = 1017;
inline constexpr int IDC_SETTINGS = 1045;

// Networks page.
inline constexpr int IDC_DISABLE_ROAMING = 1021;
inline constexpr int IDC_COUNTRY = 1022;
inline constexpr int IDC_DISABLED_LIST = 1024;
inline constexpr int IDC_NETWORK = 1031;
inline constexpr int IDC_PROTOCOL = 1032;
inline constexpr int IDC_ADD = 1033;
inline constexpr int IDC_MODIFY = 1034;
inline constexpr int IDC_REMOVE = 1007;

// Import / Export page.
inline constexpr int IDC_DAT_PATH = 1025;
inline constexpr int IDC_IMPORT = 1026;
inline constexpr int IDC_EXPORT = 1027;

// Browse File dialog.
inline constexpr int IDC_BROWSE_TITLE = 1038;
inline constexpr int IDC_BROWSE_PATH = 1039;
inline constexpr int IDC_FOLDER_TREE = 1040;
inline constexpr int IDC_FILE_LIST = 1041;

}  // namespace admin
