#pragma once
// QVR_DLL's resource module: the resources its windows use (bitmap 1, the
// combo box arrow, ...) and the framework state that its exported control
// entry points switch to. Registered as "QVR_DLL" on first use.

#include "platform/ui/ResourceModule.h"

plat::ui::ResourceModule& qvrResourceModule();

// Adds one of the library's English dialog templates and its language copies
// (LanguageCopies.h), so that the window system finds them and the language
// mapping (Language.h) knows which copies exist.
void addQvrDialog(const plat::ui::DialogTemplate& dialog);

// Bitmap 1: the 7 x 7, 16-colour down arrow of the combo box, as a BMP file.
std::vector<uint8_t> comboArrowBitmap();
inline constexpr UINT IDB_COMBO_ARROW = 1;
