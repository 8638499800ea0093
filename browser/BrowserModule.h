#pragma once
// QVRWeb's own module: its resources (strings in every language copy), made
// and registered under the name "QVRWeb" on first use.

#include "platform/ui/ResourceModule.h"

namespace qvrweb {

plat::ui::ResourceModule& browserModule();
inline HINSTANCE browserInstance() { return browserModule().instance(); }

}  // namespace qvrweb
