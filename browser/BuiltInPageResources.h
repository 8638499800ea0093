#pragma once
// The page records the browser keeps as resources of its own module: raw data
// of type RCDATA, each named by the host of a "res:" address (compared
// without case). The module holds "SPLASH", the page shown at start-up; it
// has no "HELP" page.

#include <string_view>

#include "platform/Types.h"
#include "platform/ui/ResourceModule.h"

namespace qvrweb {

inline constexpr UINT kRcDataResourceType = 10;
inline constexpr std::u16string_view kSplashResourceName = u"SPLASH";
inline constexpr std::u16string_view kHelpResourceName = u"HELP";

void AddBuiltInPageResources(plat::ui::ResourceModule& module);

}  // namespace qvrweb
