/*
 * Answers the transport's host callbacks on behalf of the widget attached to the process. A
 * callback that needs the widget first copies what it uses into a WidgetView under the locks, then
 * works from that copy with no lock held, so host code called from here may take its time or call
 * back. Without an attached widget the copy is empty, and the callback fails or does nothing.
 * Locks are taken in one order, the process object's and then the widget's hostLock; keep to it to
 * avoid a deadlock.
 */
#include "engine/browser/widget/WidgetHostCallbacks.h"

#include <cstring>
#include <mutex>

#include "engine/browser/widget/DeviceCapabilities.h"
#include "engine/browser/widget/WidgetInstance.h"
#include "engine/transport/ce_handle.h"
#include "engine/transport/extension.h"

namespace qvr {

namespace {

// The process's object: the table and the widget attached to it.
struct ProcessHost {
    HostCallbacks callbacks;
    std::mutex lock;
    WidgetInstance* instance = nullptr;
};

// Declared ahead because its definition needs kHostTable, the table needs the callbacks, and those
// reach this function through viewOf.
ProcessHost& processHost();

// What a callback takes from the widget under the object's lock.
struct WidgetView {
    bool attached = false;
    WidgetInstance* instance = nullptr;
    WidgetEventProc eventProc = nullptr;
    DeviceIdSetter deviceIdSetter = nullptr;
    char userName[kUserNameSize] = {};
    char credential[kCredentialSize] = {};
};

// A `host` other than the process's own object gives the same empty view as no attached widget.
WidgetView viewOf(HostCallbacks* host) {
    WidgetView view;
    ProcessHost& process = processHost();
    if (host != &process.callbacks) {
        return view;
    }
    std::lock_guard guard(process.lock);
    WidgetInstance* instance = process.instance;
    if (!instance) {
        return view;
    }
    // The object's lock stays held during the copy. HostCallbacksDetach needs that lock too, so
    // WidgetInstanceDestroy cannot free the instance halfway through.
    std::lock_guard widgetGuard(instance->hostLock);
    view.attached = true;
    view.instance = instance;
    view.eventProc = instance->eventProc;
    view.deviceIdSetter = instance->deviceIdSetter;
    std::memcpy(view.userName, instance->userName, kUserNameSize);
    std::memcpy(view.credential, instance->credential, kCredentialSize);
    return view;
}

// Only an answer of exactly 1 lets the connection go on. With no event proc the answer stays 0, so
// `proceed` becomes 0 while the call itself still returns kHostOk.
int32_t hostAskConnection(HostCallbacks* host, const char* url, uint8_t* proceed) {
    WidgetView view = viewOf(host);
    uint32_t answer = 0;
    if (view.eventProc) {
        const WidgetEventData data = WidgetTextData(url);
        view.eventProc(kEventConnectionNeeded, &data, &answer);
    }
    if (proceed) {
        *proceed = answer == 1 ? 1 : 0;
    }
    return kHostOk;
}

// On success the caller receives a new handle with its own copy of the data, independent of the
// view on the stack. When the copy fails, the length is set to 0 as well.
int32_t giveCopy(const void* data, uint32_t size, ce_handle** buffer, uint32_t* length) {
    if (!buffer || !length) {
        return kHostNoWidget;
    }
    *buffer = ce_handle_dup(data, size);
    if (!*buffer) {
        *length = 0;
        return kHostNoMemory;
    }
    *length = size;
    return kHostOk;
}

int32_t hostGetPasswordDigest(HostCallbacks* host, ce_handle** buffer, uint32_t* length) {
    WidgetView view = viewOf(host);
    if (!view.attached) {
        return kHostNoWidget;
    }
    return giveCopy(view.credential, kCredentialSize, buffer, length);
}

int32_t hostGetUserName(HostCallbacks* host, ce_handle** buffer, uint32_t* length) {
    WidgetView view = viewOf(host);
    if (!view.attached) {
        return kHostNoWidget;
    }
    // The size counts the NUL: "abc" gives 3 + 1 = 4, an empty name 1. The search limit keeps the
    // result within kUserNameSize.
    const uint32_t size = static_cast<uint32_t>(strnlen(view.userName, kUserNameSize - 1)) + 1;
    return giveCopy(view.userName, size, buffer, length);
}

int32_t hostGetCapabilities(HostCallbacks* /*host*/, CapabilityRecord* record) {
    return get_device_capabilities(record) == 1 ? kHostOk : kHostNoWidget;
}

int32_t hostOnProgress(HostCallbacks* host, int32_t phase, const uint32_t* words) {
    WidgetView view = viewOf(host);
    if (!view.eventProc) {
        return kHostOk;
    }
    const WidgetEventData data = WidgetProgressData(view.instance, phase, words);
    view.eventProc(kEventProgress, &data, nullptr);
    return kHostOk;
}

// Nothing to free: the object is a function-local static that lasts as long as the process.
int32_t hostRelease(HostCallbacks* /*host*/) { return kHostOk; }

int32_t hostSetDeviceIdPart(HostCallbacks* host, uint32_t value) {
    WidgetView view = viewOf(host);
    if (view.deviceIdSetter) {
        view.deviceIdSetter(value);
    }
    return kHostOk;
}

// Filled by position, so the order must match the fields of HostCallbacksTable.
const HostCallbacksTable kHostTable = {
    hostAskConnection, hostGetPasswordDigest, hostGetUserName,     hostGetCapabilities,
    hostOnProgress,    hostRelease,           hostSetDeviceIdPart,
};

ProcessHost& processHost() {
    static ProcessHost process{HostCallbacks{&kHostTable}, {}, nullptr};
    return process;
}

}  // namespace

HostCallbacks* HostCallbacksAttach(WidgetInstance* instance) {
    ProcessHost& process = processHost();
    std::lock_guard guard(process.lock);
    process.instance = instance;
    return &process.callbacks;
}

// The comparison keeps the destruction of an instance that was never attached, or was replaced,
// from cutting off the one attached now.
void HostCallbacksDetach(WidgetInstance* instance) {
    ProcessHost& process = processHost();
    std::lock_guard guard(process.lock);
    if (process.instance == instance) {
        process.instance = nullptr;
    }
}

}  // namespace qvr
