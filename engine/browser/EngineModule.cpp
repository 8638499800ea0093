#include "engine/browser/EngineModule.h"

namespace qvr {

plat::ui::ResourceModule& engineModule() {
    static plat::ui::ResourceModule* module = [] {
        auto* m = new plat::ui::ResourceModule(u"QVRRender");
        plat::ui::ResourceModule::add(*m);
        return m;
    }();
    return *module;
}

namespace {
// Library start-up: the module exists (and is registered by name) as soon as
// the library is loaded.
[[maybe_unused]] const bool registeredAtLoad = (engineModule(), true);
}  // namespace

}  // namespace qvr
