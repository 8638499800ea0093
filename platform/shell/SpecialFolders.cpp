#include "platform/shell/SpecialFolders.h"

#include "platform/fs/File.h"

namespace plat {

namespace {

std::u16string knownPath(int folder)
{
    switch (folder) {
    case CSIDL_PROGRAMS:
        return u"\\Windows\\Start Menu\\Programs";
    case CSIDL_PERSONAL:
        return u"\\My Documents";
    case CSIDL_STARTMENU:
        return u"\\Windows\\Start Menu";
    default:
        return {};
    }
}

}  // namespace

std::u16string specialFolderPath(int folder)
{
    std::u16string path = knownPath(folder);
    for (size_t slash = path.find(u'\\', 1); !path.empty(); slash = path.find(u'\\', slash + 1)) {
        std::u16string prefix = path.substr(0, slash);
        if (!fileExists(prefix))
            createDirectory(prefix);
        if (slash == std::u16string::npos)
            break;
    }
    return path;
}

}  // namespace plat
