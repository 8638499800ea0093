/*
 * Maps each special folder number to a fixed path; a value outside the enumeration gives an empty
 * string.
 */
#include "platform/shell/SpecialFolders.h"

namespace plat::shell {

std::u16string specialFolderPath(SpecialFolder folder) {
    switch (folder) {
    case SpecialFolder::Programs: return u"\\Windows\\Start Menu\\Programs";
    case SpecialFolder::Personal: return u"\\My Documents";
    case SpecialFolder::StartMenu: return u"\\Windows\\Start Menu";
    }
    return {};
}

}  // namespace plat::shell
