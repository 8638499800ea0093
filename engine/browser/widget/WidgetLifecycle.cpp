/*
 * Builds a widget step by step and undoes a half-built one by the same route that ends a finished
 * one. The window comes first, because handling its WM_CREATE makes the instance that the later
 * parts are stored in. The remaining steps are chained through `built`, so the first failure skips
 * the rest, and tearDown then meets null members for whatever was not reached. Only a complete
 * widget sets up the built-in schemes and reaches the caller through `out`.
 */
#include "engine/browser/widget/WidgetLifecycle.h"

#include "engine/browser/forms/FormControls.h"
#include "engine/browser/page/DeviceLayout.h"
#include "engine/browser/page/HitTest.h"
#include "engine/browser/page/OwnSitePage.h"
#include "engine/browser/schemes/EngineSchemeFactory.h"
#include "engine/browser/schemes/NavigationDispatch.h"
#include "engine/browser/store/CacheFilter.h"
#include "engine/browser/store/bxss_ce.h"
#include "engine/browser/store/history.h"
#include "engine/browser/widget/EngineModule.h"
#include "engine/browser/widget/WidgetHostCallbacks.h"
#include "engine/browser/widget/WidgetPageLayout.h"
#include "engine/browser/widget/WidgetScrolling.h"
#include "engine/browser/widget/WidgetWindow.h"
#include "engine/transport/bxti.h"
#include "platform/ui/Window.h"

namespace qvr {

namespace {

constexpr uint8_t kApplication = 1;
constexpr uint8_t kApplicationVersion = 66;
constexpr const char16_t* kStoreName = u"Velmora";

// The session arrives by value, so SessionRelease works on this local pointer; the caller's own
// pointer keeps its old value and must not be used afterwards.
void releaseSession(TransportSession* session) { SessionRelease(&session); }

}  // namespace

EngineServices WidgetLifecycle::services() {
    EngineServices services;
    NavigationDispatch::provideServices(services);
    FormControls::provideServices(services);
    services.isOwnSitePage = IsOwnSitePageUrl;
    services.layoutPage = LayoutPage;
    services.scrollTo = ScrollWidgetTo;
    services.releaseSession = releaseSession;
    services.destroyCacheFilter = CacheFilterDestroyFetcher;
    services.hitTest = HitTest;
    services.hitInformation = GetHitInformation;
    return services;
}

int32_t WidgetLifecycle::build(WidgetInstance** out, const ZorbWidRect& rect, WidgetEventProc eventProc,
                               const ZorbWidCreateInfo& info) {
    const EngineServices widgetServices = services();
    HWND window =
        WidgetWindow::create(info.parent, info.module, rect.x, rect.y, rect.width, rect.height, widgetServices);
    WidgetInstance* instance = window ? WidgetWindow::instanceOf(window) : nullptr;
    if (!instance) {
        if (window) {
            plat::ui::destroyWindow(window);
        }
        return -1;
    }
    // Set before the session exists, so that the proc is in place when the transport gets its
    // callbacks to this instance.
    WidgetSetEventProc(instance, eventProc, info.UpdateDeviceId);

    // The history belongs to the widget: a new widget starts a new one.
    bool built = HistoryInit(nullptr) == kHistoryOk && HistoryInit(&instance->history) == kHistoryOk;
    built = built && SessionCreate(&instance->session, kApplication, kApplicationVersion, info.deviceId,
                                   HostCallbacksAttach(instance)) == 0;
    built = built && StoreOpen(&instance->store, kStoreName, nullptr) == kStoreOk;
    CacheFilter* filter = nullptr;
    built = built && CacheFilterCreate(&filter, instance->store, instance->session, engineInstance()) == kCacheFilterOk;
    // Stored even if a step reported an error, so that tearDown finds and frees whatever was made.
    if (filter) {
        instance->cacheFilter = &filter->fetcher;
    }
    if (!built) {
        tearDown(instance);
        return -1;
    }
    // The built-in schemes fetch through the widget's cache filter. A host
    // that registered one of their names first keeps it.
    EngineSchemeFactory::setUp(instance->cacheFilter);
    *out = instance;
    return 0;
}

void WidgetLifecycle::tearDown(WidgetInstance* instance) {
    if (!instance) {
        return;
    }
    if (instance->session) {
        // No reply may reach the loader once it starts to go.
        SessionCancel(instance->session);
    }
    // WM_DESTROY clears `window` but leaves the instance alive. This is therefore nullptr when the
    // window went earlier, for instance with its parent, and the instance is still valid for the
    // last step below.
    HWND window = instance->window.load();
    if (window && plat::ui::isWindow(window)) {
        plat::ui::destroyWindow(window);
    }
    WidgetInstanceDestroy(instance);
}

}  // namespace qvr
