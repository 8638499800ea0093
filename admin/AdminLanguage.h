#pragma once
// The language copies of VelmoraAdmin's resources:
//
//   language  primary  string         menu
//   English   0x09     5000 + n       100 + m
//   German    0x07     6000 + n       200 + m
//   Spanish   0x0A     7000 + n       400 + m
//   French    0x0C     8000 + n       300 + m
//   Italian   0x10     9000 + n       500 + m
//
// n is the string id modulo 5000, m the menu id modulo 100; other resource
// types keep their ids. The language is the installer's LanguageID, else the
// primary language of the device's default locale. A copy that the library's
// resources do not hold falls back to the given id (only English copies
// exist).

#include <string>

#include "platform/Types.h"
#include "platform/ui/ResourceModule.h"

namespace admin {

inline constexpr UINT kMenuResourceType = 4;
inline constexpr UINT kStringResourceType = 6;

// Mapping against given resources and primary language.
UINT LanguageResourceIdIn(const plat::ui::ResourceModule& resources, DWORD primaryLanguage, UINT type, UINT id);
// Mapping against the library's resources in the current language.
UINT LanguageResourceId(UINT type, UINT id);
// The current language's copy of one of the library's messages.
std::u16string LoadAdminString(UINT id);

}  // namespace admin
