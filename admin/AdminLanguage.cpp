/*
 * Turns a resource id into the id of its copy in a language: the id's number within its block is
 * added to that language's base, and the result counts only if the resources hold it.
 * LoadAdminString goes through LanguageResourceId, which supplies the library's module and the
 * current language to LanguageResourceIdIn.
 */
#include "admin/AdminLanguage.h"

#include "admin/AdminResources.h"
#include "core/services/Language.h"

namespace admin {

namespace {

struct LanguageBases {
    DWORD primaryLanguage;
    UINT stringBase;
    UINT menuBase;
};

constexpr LanguageBases kLanguages[] = {
    {0x09, 5000, 100},  // English
    {0x07, 6000, 200},  // German
    {0x0A, 7000, 400},  // Spanish
    {0x0C, 8000, 300},  // French
    {0x10, 9000, 500},  // Italian
};

constexpr UINT kStringIdSpan = 5000;
constexpr UINT kMenuIdSpan = 100;

const LanguageBases* basesFor(DWORD primaryLanguage) {
    for (const LanguageBases& row : kLanguages) {
        if (row.primaryLanguage == primaryLanguage) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

UINT LanguageResourceIdIn(const plat::ui::ResourceModule& resources, DWORD primaryLanguage, UINT type, UINT id) {
    const LanguageBases* bases = basesFor(primaryLanguage);
    if (!bases) {
        return id;
    }
    if (type == kStringResourceType) {
        // For German, 5006 gives 5006 % 5000 + 6000 = 6006. A copy with empty text counts as
        // absent, so 5006 is returned then.
        const UINT candidate = id % kStringIdSpan + bases->stringBase;
        const auto text = resources.string(candidate);
        return text && !text->empty() ? candidate : id;
    }
    if (type == kMenuResourceType) {
        // For Spanish, menu 103 gives 103 % 100 + 400 = 403.
        const UINT candidate = id % kMenuIdSpan + bases->menuBase;
        return resources.hasMenu(candidate) ? candidate : id;
    }
    return id;
}

UINT LanguageResourceId(UINT type, UINT id) {
    return LanguageResourceIdIn(adminResourceModule(), CurrentPrimaryLanguage(), type, id);
}

std::u16string LoadAdminString(UINT id) {
    // A message absent under the mapped id comes back as an empty string.
    return adminResourceModule().string(LanguageResourceId(kStringResourceType, id)).value_or(u"");
}

}  // namespace admin
