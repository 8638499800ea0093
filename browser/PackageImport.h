#pragma once
// Importing a Drovix package (a Palm database of type "OPkg" whose records
// are page records): a page that follows a page-file record (kind 14) is
// written with its "nc:" sub-resources to "<name>.bxd" in My Documents;
// every other record goes to the engine's cache. Language packages put
// everything into the cache. The package is outside input: every record is
// checked before it is used.
//
// An import runs on the thread of the owner window (the UI thread) from start
// to end, with its progress window (ImportProgressWindow) shown meanwhile.

#include <string>
#include <string_view>

#include "engine/browser/widget/WidgetInstance.h"
#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

namespace qvrweb {

// 0 when the file could be read (whatever it held), else the system error;
// nothing is shown for a file that can't be read or isn't a package. The
// progress window belongs to `owner` (may be null).
DWORD ImportPackage(qvr::WidgetInstance* widget, HWND owner, std::u16string_view path, bool languagePackage);

// The package the desktop sync leaves: "\QVRDrovix.pdb" in My Documents.
std::u16string StartPackagePath();
// The language package of a primary language: velmora_de, _es, _fr, _it,
// else _uk, ".pdb" in My Documents.
std::u16string LanguagePackagePath(DWORD primaryLanguage);
// Imports the language package of the system's locale, then deletes all five.
DWORD ImportLanguagePackage(qvr::WidgetInstance* widget, HWND owner);

}  // namespace qvrweb
