#pragma once
// The German, Italian, Spanish and French copies of QVR_DLL's strings and
// dialogs.
//
// Each language's texts are one table (core/services/texts/<Language>Texts.cpp)
// that gives, for every English text of the library's string table and
// dialog templates, the text of that language. The copies are made from the
// English resources at the ids of the language scheme (Language.h): string n
// becomes stringBase + n, dialog 1000 + n becomes dialogBase + n with every
// caption and control text replaced. A text that is the same in every
// language (OK, PIN:, names) needs no entry. A string or dialog with a text
// that its language lacks gets no copy, so it falls back to English.
// The VPN settings dialog (101) exists in English only and is never copied.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "core/services/Resources.h"
#include "platform/Types.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ResourceModule.h"

struct TextTranslation {
    const char16_t* english;
    const char16_t* text;
};

struct LanguageTexts {
    DWORD primaryLanguage;  // 0x07, 0x10, 0x0A, 0x0C
    UINT dialogBase;        // 2000 ... 5000
    UINT stringBase;        // 1000 ... 4000
    const TextTranslation* texts;
    size_t count;
};

// One per language file.
LanguageTexts GermanTexts();
LanguageTexts ItalianTexts();
LanguageTexts SpanishTexts();
LanguageTexts FrenchTexts();

// The four languages that have copies, in LanguageID order.
const std::vector<LanguageTexts>& QvrLanguageTexts();

// The language's text for an English text; the English text itself when it
// is the same in every language; nullopt when the language lacks it.
std::optional<const char16_t*> TranslateText(const LanguageTexts& language, const char16_t* english);

// Adds the copies of every English string (ids 1 to 999) of the table.
void AddStringCopies(ResourceTable& table);

// The language copies of one of the library's English dialogs (ids 1000 to
// 1999); none for other ids.
std::vector<plat::ui::DialogTemplate> DialogCopies(const plat::ui::DialogTemplate& english);

// A copy of a dialog under `id` with its caption and every control text given
// by `translate`; nullopt when a text has no translation. Other deliverables
// with the same kind of language copies build theirs with it.
using TextLookup = std::function<std::optional<const char16_t*>(const char16_t* english)>;
std::optional<plat::ui::DialogTemplate> TranslatedDialog(const plat::ui::DialogTemplate& english, int id,
                                                         const TextLookup& translate);

// A copy of a menu with the text of every item, in every popup, given by
// `translate` (separators keep none); nullopt when a text has no translation.
std::optional<plat::ui::MenuTemplate> TranslatedMenu(const plat::ui::MenuTemplate& english,
                                                     const TextLookup& translate);
