/*
 * Builds and takes down the widget instance, and turns what happens in its loader into events for
 * the host. The loader calls back through the WidgetInstance methods at the end, which pass on to
 * the history, the cache filter or the WidgetRaise functions. Those fill a six-word record and
 * call the host's event proc. The proc, its device-id setter and the credentials are shared with
 * the transport's callbacks and guarded by hostLock.
 */
#include "engine/browser/widget/WidgetInstance.h"

#include <cstring>
#include <new>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/schemes/EngineSchemeFactory.h"
#include "engine/browser/store/bxss_ce.h"
#include "engine/browser/store/history.h"
#include "engine/browser/widget/WidgetHostCallbacks.h"
#include "engine/transport/vosk.h"

namespace qvr {

namespace {

// Returns a copy so that the proc is called after hostLock is released; a host may then call
// something that takes hostLock, such as WidgetSetEventProc, from inside its event proc.
WidgetEventProc eventProcOf(WidgetInstance* instance) {
    if (!instance) {
        return nullptr;
    }
    std::lock_guard guard(instance->hostLock);
    return instance->eventProc;
}

// Without an event proc the result is 0, the same as an event the host did not handle.
int32_t raise(WidgetInstance* instance, int32_t event, const WidgetEventData& data, uint32_t* answer) {
    WidgetEventProc proc = eventProcOf(instance);
    return proc ? proc(event, &data, answer) : 0;
}

uintptr_t word(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

}  // namespace

// The object is constructed in memory from memAllocZeroed, so it must end with an explicit
// destructor call and memFree, never with delete. Returns null when memory runs out or the loader
// cannot be set up.
WidgetInstance* WidgetInstanceCreate(HWND window, HINSTANCE hostModule, HINSTANCE engineModule,
                                     const EngineServices* services) {
    void* memory = memAllocZeroed(1, sizeof(WidgetInstance));
    if (!memory) {
        return nullptr;
    }
    auto* instance = new (memory) WidgetInstance;
    instance->window = window;
    instance->hostModule = hostModule;
    instance->engineModule = engineModule;
    if (services) {
        instance->services = *services;
    }
    if (!LoaderInit(&instance->loader, instance)) {
        instance->~WidgetInstance();
        memFree(memory);
        return nullptr;
    }
    return instance;
}

void WidgetDetachWindow(WidgetInstance* instance) {
    if (instance) {
        instance->window = nullptr;
    }
}

// The order matters. Host callbacks are detached first so that none starts on a dying instance,
// then the cache filter is cancelled, and the loader goes before the session and the store. The
// cache filter is destroyed last, after the scheme factory has let go of it.
void WidgetInstanceDestroy(WidgetInstance* instance) {
    if (!instance) {
        return;
    }
    HostCallbacksDetach(instance);
    instance->window = nullptr;
    if (instance->cacheFilter) {
        // No reply may reach the loader or the store once they start to go.
        instance->cacheFilter->table->cancel(instance->cacheFilter);
    }
    LoaderTeardown(&instance->loader);
    if (instance->session && instance->services.releaseSession) {
        instance->services.releaseSession(instance->session);
    }
    instance->session = nullptr;
    if (instance->store) {
        StoreClose(&instance->store);
    }
    if (instance->cacheFilter) {
        // The engine's scheme factory hands the cache filter out to every
        // navigation of its schemes: it must not outlive the widget there.
        EngineSchemeFactory::releaseFetcher();
    }
    if (instance->cacheFilter && instance->services.destroyCacheFilter) {
        instance->services.destroyCacheFilter(instance->cacheFilter);
    }
    instance->cacheFilter = nullptr;
    instance->~WidgetInstance();
    memFree(instance);
}

// Both pointers change under one lock, so a callback cannot pair a new proc with an old setter.
// `instance` must not be null.
void WidgetSetEventProc(WidgetInstance* instance, WidgetEventProc proc, DeviceIdSetter setter) {
    std::lock_guard guard(instance->hostLock);
    instance->eventProc = proc;
    instance->deviceIdSetter = setter;
}

void WidgetSetCredentials(WidgetInstance* instance, const char* userName, const char credential[kCredentialSize]) {
    std::lock_guard guard(instance->hostLock);
    // Clearing first removes the rest of a longer old name and keeps the last byte NUL, because
    // strncpy adds no terminator to a name that fills its limit. Longer names are cut.
    std::memset(instance->userName, 0, sizeof instance->userName);
    if (userName) {
        std::strncpy(instance->userName, userName, sizeof instance->userName - 1);
    }
    // The credential is copied as kCredentialSize raw bytes, not as text, so the caller's array
    // must have that full size.
    if (credential) {
        std::memcpy(instance->credential, credential, kCredentialSize);
    } else {
        std::memset(instance->credential, 0, kCredentialSize);
    }
}

WidgetEventData WidgetProgressData(WidgetInstance* instance, int32_t phase, const uint32_t* words) {
    WidgetEventData data;
    data.words[0] = word(instance);
    data.words[1] = static_cast<uintptr_t>(phase);
    if (phase == kPhaseReceiving && words) {
        // The four words land in words 2 to 5, and 2 + 3 = 5 is the last index of the record. In
        // other phases they stay 0.
        for (int i = 0; i < 4; ++i) {
            data.words[2 + i] = words[i];
        }
    }
    return data;
}

// The record holds the pointer, not a copy, so `text` must outlive the event call. Word 0 stays 0.
WidgetEventData WidgetTextData(const char* text) {
    WidgetEventData data;
    data.words[1] = word(text);
    return data;
}

int32_t WidgetRaiseLinkUnderStylus(WidgetInstance* instance, const char* url) {
    return raise(instance, kEventLinkUnderStylus, WidgetTextData(url), nullptr);
}

int32_t WidgetRaiseDocumentShown(WidgetInstance* instance, const char* url, const char* title) {
    WidgetEventData data;
    data.words[1] = word(url);
    data.words[2] = word(title);
    return raise(instance, kEventDocumentShown, data, nullptr);
}

int32_t WidgetRaiseError(WidgetInstance* instance, uintptr_t first, uintptr_t second) {
    WidgetEventData data;
    data.words[1] = first;
    data.words[2] = second;
    return raise(instance, kEventError, data, nullptr);
}

// Gives null for a missing sink, a sink without a loader, or a loader whose host is not a
// WidgetInstance, so callers must check the result.
WidgetInstance* WidgetOfLoaderSink(LoaderSink* sink) {
    return sink && sink->loader ? dynamic_cast<WidgetInstance*>(sink->loader->host) : nullptr;
}

// A missing widget still goes to FindInPage, with a null loader and window, so that a search state
// the caller holds can be freed.
int32_t WidgetFindInPage(WidgetInstance* widget, FindMatchRect* rect, const char* text, FindState** state) {
    return widget ? FindInPage(&widget->loader, widget->window.load(), rect, text, state)
                  : FindInPage(nullptr, nullptr, rect, text, state);
}

HWND WidgetInstance::loaderWindow() { return window.load(); }

const EngineServices& WidgetInstance::loaderServices() { return services; }

// Cancels what the cache filter is fetching but leaves the filter itself in place; it is destroyed
// in WidgetInstanceDestroy.
void WidgetInstance::stopOwnFetches() {
    if (cacheFilter) {
        cacheFilter->table->cancel(cacheFilter);
    }
}

// Returns the index of the new entry, or -1 when the history did not take it, so a negative value
// must not be used as an index.
int32_t WidgetInstance::addHistoryEntry(const char* url) {
    int32_t index = -1;
    return HistoryAdd(history, url, &index) == kHistoryOk ? index : -1;
}

void WidgetInstance::updateHistoryEntry(int32_t key, const char* url) {
    HistoryUpdate(history, url, nullptr, nullptr, key);
}

void WidgetInstance::documentShown(const char* url, const char* title) { WidgetRaiseDocumentShown(this, url, title); }

// The host's answer to the event is dropped, so the loader does not learn whether the error was
// handled.
void WidgetInstance::navigationFailed(uintptr_t first, uintptr_t second) { WidgetRaiseError(this, first, second); }

}  // namespace qvr
