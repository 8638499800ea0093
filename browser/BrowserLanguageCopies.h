#pragma once
// The Spanish, French and Italian copies of QVRWeb's resources: its strings
// and file errors, the menu bar and bookmark menu, the command dialogs, the
// pages of the Open and Settings sheets and the sheets' Edit menu bar.
//
// Each language's texts are one table (browser/Browser<Language>Texts.cpp)
// that gives, for every English text of these resources, the text of that
// language. A copy is made from the English resource (base id + 10000) under
// the language's offset (LocalizedResourceId.h: Spanish + 20000, French
// + 25000, Italian + 30000). A resource with a text that its language's
// table lacks gets the English resource under the language's id, so a user
// of that language falls back to English, never to the German base copy.
// German stays at the base ids. Called while QVRWeb's module is filled, by
// each part that adds English resources.

#include <vector>

#include "core/services/LanguageCopies.h"
#include "platform/Types.h"
#include "platform/ui/ResourceModule.h"

namespace qvrweb {

// One per language file; stringBase and dialogBase both hold the language's
// offset.
LanguageTexts BrowserSpanishTexts();
LanguageTexts BrowserFrenchTexts();
LanguageTexts BrowserItalianTexts();

// The three tables in the order above.
const std::vector<LanguageTexts>& BrowserLanguageTexts();

// Adds, for each language of BrowserLanguageTexts(), the copies of the
// English strings, dialogs and menus of the given base ids; copies that the
// module holds already are kept. A base id whose English resource is missing
// gets no copy.
void AddBrowserLanguageCopies(plat::ui::ResourceModule& module, const std::vector<UINT>& stringIds,
                              const std::vector<UINT>& dialogIds, const std::vector<UINT>& menuIds);

}  // namespace qvrweb
