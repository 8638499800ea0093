/*
 * Makes translated copies of chooser's English resources and translates single texts at run time.
 * One list pairs each language's table with its place among the menu bars, and lookupFor turns a
 * table into a function that tries several sources in turn. AddChooserLanguageCopies runs that
 * function over the English resources, which must be in the module beforehand because an id it
 * does not find is skipped. The two text functions use the same lookup but choose the language
 * differently, one by the dialog's id and the other by the current language.
 */
#include "assistant/ChooserLanguageCopies.h"

#include <optional>
#include <string_view>

#include "assistant/ResourceLanguage.h"

namespace {

// The thousands of a dialog id tell its language and the rest tells which dialog it is: 1171 %
// 1000 is 171, which gives 3171 in Italian and 4171 in Spanish.
constexpr UINT kEnglishDialogBase = 1000;
// The menu bar's copies follow each other at this distance (911, 922, ...).
constexpr UINT kMenuIdStep = 11;

struct ChooserLanguage {
    LanguageTexts own;
    UINT menuOffset;  // steps from the English menu bar
};

// Built on the first call and shared by all later ones.
const std::vector<ChooserLanguage>& chooserLanguages() {
    static const std::vector<ChooserLanguage> all = {
        {ChooserGermanTexts(), 1}, {ChooserItalianTexts(), 2}, {ChooserSpanishTexts(), 3}, {ChooserFrenchTexts(), 4}};
    return all;
}

// Names and abbreviations in chooser's texts: the same in every language.
constexpr std::u16string_view kSameInEveryLanguage[] = {
    u"WWW",
    u"SIM",
    u"SMTP:",
    u"POP/IMAP:",
    u"Explorer",
    u"PPC Bluetooth",
    u"RQ27 Modem",
    u"TDK bluePAQ",
    u"Toshiba Bluetooth",
    u"Compaq Wireless Pack",
    u"Velmora Wireless Internet",
};

// chooser's own table first, then QVR_DLL's table of the same language, then
// the names.
TextLookup lookupFor(const LanguageTexts& own) {
    // The returned function keeps this pointer, so the tables behind QvrLanguageTexts() must
    // outlive it. It stays null when QVR_DLL has no table for the language, and that step is then
    // skipped.
    const LanguageTexts* shared = nullptr;
    for (const LanguageTexts& language : QvrLanguageTexts()) {
        if (language.primaryLanguage == own.primaryLanguage)
            shared = &language;
    }
    return [own, shared](const char16_t* english) -> std::optional<const char16_t*> {
        if (std::optional<const char16_t*> text = TranslateText(own, english))
            return text;
        if (shared) {
            if (std::optional<const char16_t*> text = TranslateText(*shared, english))
                return text;
        }
        for (std::u16string_view name : kSameInEveryLanguage) {
            if (name == english)
                return english;
        }
        // No value means that the language lacks the text, which is different from a name that is
        // returned unchanged: a name counts as translated and does not stop a dialog from being
        // copied.
        return std::nullopt;
    };
}

}  // namespace

void AddChooserLanguageCopies(plat::ui::ResourceModule& module, const std::vector<UINT>& stringIds,
                              const std::vector<UINT>& dialogIds, UINT menuBarId) {
    for (const ChooserLanguage& language : chooserLanguages()) {
        TextLookup translate = lookupFor(language.own);
        for (UINT id : stringIds) {
            UINT copyId = language.own.stringBase + id % 1000;
            std::optional<std::u16string> english = module.string(id);
            if (!english || module.hasString(copyId))
                continue;
            if (std::optional<const char16_t*> text = translate(english->c_str()))
                module.addStrings({{copyId, *text}});
        }
        for (UINT id : dialogIds) {
            const plat::ui::DialogTemplate* english = module.dialog(id);
            UINT copyId = language.own.dialogBase + id % kEnglishDialogBase;
            if (!english || module.hasDialog(copyId))
                continue;
            if (std::optional<plat::ui::DialogTemplate> copy = TranslatedDialog(*english, int(copyId), translate))
                module.addDialog(*copy);
        }
        if (const plat::ui::MenuTemplate* english = module.menu(menuBarId)) {
            // For Italian this is 911 + 11 * 2 = 933.
            UINT copyId = menuBarId + kMenuIdStep * language.menuOffset;
            if (!module.hasMenu(copyId)) {
                if (std::optional<plat::ui::MenuTemplate> copy = TranslatedMenu(*english, translate))
                    module.addMenu(copyId, std::move(*copy));
            }
        }
    }
}

std::u16string ChooserTextForDialog(UINT dialogId, const char16_t* english) {
    // Dialog 3171 gives 3000, the Italian base. The English 1171 gives 1000, which is no
    // language's base, so the loop finds nothing and the English text is returned.
    const UINT base = dialogId - dialogId % kEnglishDialogBase;
    for (const ChooserLanguage& language : chooserLanguages()) {
        if (language.own.dialogBase != base)
            continue;
        if (std::optional<const char16_t*> text = lookupFor(language.own)(english))
            return *text;
    }
    return english;
}

std::u16string ChooserText(const char16_t* english) {
    // Read anew on each call, so a change of the current language shows in the next text.
    const DWORD primary = CurrentResourceLanguage().primaryLanguage;
    for (const ChooserLanguage& language : chooserLanguages()) {
        if (language.own.primaryLanguage != primary)
            continue;
        if (std::optional<const char16_t*> text = lookupFor(language.own)(english))
            return *text;
    }
    return english;
}
