#include "core/services/LanguageCopies.h"

#include <string_view>

namespace {

// Texts that read the same in every language: names, abbreviations and
// punctuation.
constexpr std::u16string_view kSameInEveryLanguage[] = {
    u"", u"OK", u"PIN:", u"PUK", u"PUK:", u"APN:", u"HSCSD", u".", u"Velmora", u"QVRConnection",
};

constexpr UINT kEnglishDialogBase = 1000;
constexpr UINT kLastEnglishString = 999;

}  // namespace

const std::vector<LanguageTexts>& QvrLanguageTexts() {
    static const std::vector<LanguageTexts> all = {GermanTexts(), ItalianTexts(), SpanishTexts(), FrenchTexts()};
    return all;
}

std::optional<const char16_t*> TranslateText(const LanguageTexts& language, const char16_t* english) {
    std::u16string_view wanted = english ? english : u"";
    for (size_t i = 0; i < language.count; ++i) {
        if (wanted == language.texts[i].english) {
            return language.texts[i].text;
        }
    }
    for (std::u16string_view same : kSameInEveryLanguage) {
        if (wanted == same) {
            return english ? english : u"";
        }
    }
    return std::nullopt;
}

void AddStringCopies(ResourceTable& table) {
    for (UINT id = 1; id <= kLastEnglishString; ++id) {
        std::u16string english = table.string(id);
        if (english.empty()) {
            continue;
        }
        for (const LanguageTexts& language : QvrLanguageTexts()) {
            if (std::optional<const char16_t*> text = TranslateText(language, english.c_str())) {
                table.addString(language.stringBase + id, *text);
            }
        }
    }
}

std::optional<plat::ui::DialogTemplate> TranslatedDialog(const plat::ui::DialogTemplate& english, int id,
                                                         const TextLookup& translate) {
    plat::ui::DialogTemplate copy = english;
    copy.id = id;
    std::optional<const char16_t*> caption = translate(english.caption);
    if (!caption) {
        return std::nullopt;
    }
    copy.caption = *caption;
    for (plat::ui::DialogItemTemplate& item : copy.items) {
        std::optional<const char16_t*> text = translate(item.text);
        if (!text) {
            return std::nullopt;
        }
        item.text = *text;
    }
    return copy;
}

std::vector<plat::ui::DialogTemplate> DialogCopies(const plat::ui::DialogTemplate& english) {
    std::vector<plat::ui::DialogTemplate> copies;
    if (english.id < int(kEnglishDialogBase) || english.id >= int(2 * kEnglishDialogBase)) {
        return copies;
    }
    for (const LanguageTexts& language : QvrLanguageTexts()) {
        int id = int(language.dialogBase) + english.id % int(kEnglishDialogBase);
        auto translate = [&language](const char16_t* text) { return TranslateText(language, text); };
        if (std::optional<plat::ui::DialogTemplate> copy = TranslatedDialog(english, id, translate)) {
            copies.push_back(std::move(*copy));
        }
    }
    return copies;
}
