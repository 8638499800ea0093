#pragma once
// The German, Italian, Spanish and French copies of chooser's strings,
// dialogs and menu bar.
//
// Each language's own texts are one table (assistant/Chooser<Language>Texts.cpp);
// the texts that chooser's settings dialogs share with QVR_DLL's come from
// QVR_DLL's table of that language (core/services/LanguageCopies.h). Copies
// take the ids of ResourceLanguage.h: string n becomes stringBase + n, dialog
// 1000 + n becomes dialogBase + n, the menu bar 911 becomes 922, 933, 944 and
// 955. A resource with a text that its language lacks gets no copy, so it
// falls back to English. Called once while chooser's module is filled.

#include <string>
#include <vector>

#include "core/services/LanguageCopies.h"
#include "platform/Types.h"
#include "platform/ui/ResourceModule.h"

LanguageTexts ChooserGermanTexts();
LanguageTexts ChooserItalianTexts();
LanguageTexts ChooserSpanishTexts();
LanguageTexts ChooserFrenchTexts();

// Adds the copies of the given English strings and dialogs and of the menu
// bar; copies that the module holds already are kept.
void AddChooserLanguageCopies(plat::ui::ResourceModule& module, const std::vector<UINT>& stringIds,
                              const std::vector<UINT>& dialogIds, UINT menuBarId);

// The text of the language whose copies dialog `dialogId` belongs to, for an
// English text of chooser: what a dialog's copy shows beyond its template
// (the items of its lists). The English text for an English dialog and for
// a text the language lacks.
std::u16string ChooserTextForDialog(UINT dialogId, const char16_t* english);

// A text that chooser shows without a string resource of its own (a few
// messages and captions), in the current language of chooser's strings; the
// English text when that language lacks it or is none of the four.
std::u16string ChooserText(const char16_t* english);
