#pragma once
// The user-interface language and the mapping of QVR_DLL's dialog and string
// ids to the current language's copies.
//
//   language  primary id  LanguageID  dialogs     strings
//   English   0x09        1           1000 + n    n
//   German    0x07        2           2000 + n    1000 + n
//   Italian   0x10        3           3000 + n    2000 + n
//   Spanish   0x0A        4           4000 + n    3000 + n
//   French    0x0C        5           5000 + n    4000 + n
//
// n is the id modulo 1000. A copy that the resources do not hold falls back to
// the given id.

#include "core/services/Resources.h"
#include "platform/Types.h"

inline constexpr UINT kStringResourceType = 6;

// Primary language id in force: the installer's LanguageID when it is 1 to 5,
// else the system's default locale.
DWORD CurrentPrimaryLanguage();

UINT LocalDialogId(UINT dialogId);
UINT LocalStringId(UINT resourceType, UINT stringId);

// The same against a given table and language (the library's table and the
// current language above).
UINT LocalDialogIdIn(const ResourceTable& resources, DWORD primaryLanguage, UINT dialogId);
UINT LocalStringIdIn(const ResourceTable& resources, DWORD primaryLanguage, UINT resourceType, UINT stringId);

// The current language's copy of one of QVR_DLL's strings.
std::u16string LoadLocalString(UINT stringId);
