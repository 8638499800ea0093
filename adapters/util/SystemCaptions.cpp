#include "adapters/util/SystemCaptions.h"

#include "adapters/util/UtilResources.h"
#include "platform/process/Process.h"

namespace qvrutil {

UINT SystemLanguageOffset() {
    switch (plat::defaultPrimaryLanguage()) {
    case 9:  // English
        return 100;
    case 16:  // Italian
        return 200;
    case 10:  // Spanish
        return 300;
    case 12:  // French
        return 400;
    default: return 0;
    }
}

int LoadSystemCaption(UINT id, char16_t* buffer, int length) {
    return plat::ui::loadString(utilResourceModule().instance(), id + SystemLanguageOffset(), buffer, length);
}

}  // namespace qvrutil
