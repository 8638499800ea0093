#include "engine/browser/widget/EngineModule.h"

#include "engine/browser/TransportMessages.h"
#include "engine/browser/widget/WidgetResources.h"

namespace qvr {

plat::ui::ResourceModule& engineModule() {
    // Made and registered by name on first use, so that loading the library
    // does not change which module a program's own code uses by default.
    static plat::ui::ResourceModule* module = [] {
        auto* m = new plat::ui::ResourceModule(u"QVRRender");
        AddTransportMessageStrings(*m);
        AddWidgetResources(*m);
        plat::ui::ResourceModule::add(*m);
        return m;
    }();
    return *module;
}

}  // namespace qvr
