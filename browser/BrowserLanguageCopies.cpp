/*
 * Builds the language copies resource by resource: the outer loop picks a language table, the
 * inner loops read the English original from the module, translate it through one lookup closure
 * and add the result to the same module. The English originals must therefore be in the module
 * before the call. Ids that are taken are skipped, so a second call with the same ids changes
 * nothing.
 */
#include "browser/BrowserLanguageCopies.h"

#include <optional>
#include <string>

namespace qvrweb {

namespace {

// Where the English copy of a base id sits.
constexpr UINT kEnglishOffset = 10000;

// The closure holds the table by reference and must not outlive it; the tables passed here live in
// the static vector of BrowserLanguageTexts.
TextLookup lookupFor(const LanguageTexts& language) {
    return [&language](const char16_t* english) { return TranslateText(language, english); };
}

}  // namespace

const std::vector<LanguageTexts>& BrowserLanguageTexts() {
    static const std::vector<LanguageTexts> all = {BrowserSpanishTexts(), BrowserFrenchTexts(), BrowserItalianTexts()};
    return all;
}

void AddBrowserLanguageCopies(plat::ui::ResourceModule& module, const std::vector<UINT>& stringIds,
                              const std::vector<UINT>& dialogIds, const std::vector<UINT>& menuIds) {
    for (const LanguageTexts& language : BrowserLanguageTexts()) {
        const UINT offset = language.stringBase;
        TextLookup translate = lookupFor(language);
        for (UINT id : stringIds) {
            // For base id 5 and an offset of 20000, this reads string 10005 and writes string
            // 20005.
            std::optional<std::u16string> english = module.string(id + kEnglishOffset);
            if (!english || module.hasString(id + offset))
                continue;
            std::optional<const char16_t*> text = translate(english->c_str());
            if (text)
                module.addStrings({{id + offset, *text}});
            else
                module.addStrings({{id + offset, english->c_str()}});
        }
        for (UINT id : dialogIds) {
            const plat::ui::DialogTemplate* english = module.dialog(id + kEnglishOffset);
            const UINT copyId = id + language.dialogBase;
            if (!english || module.hasDialog(copyId))
                continue;
            std::optional<plat::ui::DialogTemplate> copy = TranslatedDialog(*english, int(copyId), translate);
            // One missing text rejects the whole dialog, so a box never mixes two languages. The
            // template carries its own id, hence the renumbering of the English copy.
            if (!copy) {
                copy = *english;
                copy->id = int(copyId);
            }
            module.addDialog(*copy);
        }
        for (UINT id : menuIds) {
            const plat::ui::MenuTemplate* english = module.menu(id + kEnglishOffset);
            if (!english || module.hasMenu(id + offset))
                continue;
            std::optional<plat::ui::MenuTemplate> copy = TranslatedMenu(*english, translate);
            // A menu's id is passed beside the template, so the English fallback needs no
            // renumbering.
            module.addMenu(id + offset, copy ? std::move(*copy) : *english);
        }
    }
}

}  // namespace qvrweb
