#pragma once
// The language of chooser's resources and the mapping of string, menu and
// dialog ids to the language's copies:
//
//   language  LanguageID  primary  language id  string    menu  dialog
//   English   1           0x09     1033         n         911   1000 + n
//   German    2           0x07     1031         1000 + n  922   2000 + n
//   Italian   3           0x10     1040         2000 + n  933   3000 + n
//   Spanish   4           0x0A     1034         3000 + n  944   4000 + n
//   French    5           0x0C     1036         4000 + n  955   5000 + n
//
// n is the id modulo 1000. The installer's LanguageID decides when it is
// stored; otherwise strings and menus follow the primary language of the
// user's default language id, while dialogs compare the whole language id
// (German as spoken in Austria gets German strings but the given dialogs).
// A copy that the resources do not hold falls back to the given id, and so
// does every id for a language outside the table.

#include "platform/Types.h"
#include "platform/ui/ResourceModule.h"

enum ChooserResourceType : UINT { kMenuResource = 4, kDialogResource = 5, kStringResource = 6 };

struct ResourceLanguage {
    DWORD primaryLanguage = 0;  // strings and menus; 0 when none of the five
    DWORD languageId = 0;       // dialogs; 0 when none of the five
};

// The language stored by the installer, else the device's.
ResourceLanguage CurrentResourceLanguage();
// The device's own language (its default locale), whatever the installer
// stored: the language in which the device's programs show their texts.
ResourceLanguage DeviceResourceLanguage();

// Mapping against given resources and language.
UINT LocalResourceIdIn(const plat::ui::ResourceModule& resources, const ResourceLanguage& language, UINT type, UINT id);
UINT LocalDialogResourceIdIn(const plat::ui::ResourceModule& resources, const ResourceLanguage& language, UINT id);

// Mapping against chooser's resources in the current language.
UINT LocalResourceId(UINT type, UINT id);
UINT LocalDialogResourceId(UINT id);
