/*
 * Implements the C entry points through which a host creates, steers and queries a widget.
 * Navigation goes to WidgetNavigate, settings to the session, building and teardown to
 * WidgetLifecycle. Creation starts the transport and destruction shuts it down, so the two must
 * pair. The current document is read under the loader's lock; refreshing and saving copy what they
 * need and release the lock before navigating or writing. Setting parameters, reading the status
 * and searching need a live window, not just a widget.
 */
#include "engine/browser/widget/WidgetApi.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/browser/LocalizedResourceId.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/schemes/EngineSchemeFactory.h"
#include "engine/browser/store/cache.h"
#include "engine/browser/store/history.h"
#include "engine/browser/widget/EngineModule.h"
#include "engine/browser/widget/WidgetApiResults.h"
#include "engine/browser/widget/WidgetLifecycle.h"
#include "engine/browser/widget/WidgetNavigation.h"
#include "engine/browser/widget/WidgetResources.h"
#include "engine/browser/widget/WidgetWindow.h"
#include "engine/transport/TextEncoders.h"
#include "engine/transport/bxti.h"
#include "platform/fs/File.h"
#include "platform/text/WideText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/Window.h"

using namespace qvr;
using namespace qvr::widget_api;

namespace {

// Properties zorbWidSetParameters writes: the three option bits, both hosts
// and the time-out.
constexpr uint32_t kParameterMask = kPropertyDigestExtension | kPropertyTunnel | kPropertyAlwaysEncrypt |
                                    kPropertyPostHost | kPropertyConnectHost | kPropertyTimeout;

void showCannotCreate(HWND parent) {
    HINSTANCE module = engineInstance();
    const std::u16string text =
        plat::ui::loadString(module, LocalizedResourceId(module, kStringCannotCreateWidget, RT_STRING));
    const std::u16string caption =
        plat::ui::loadString(module, LocalizedResourceId(module, kStringWidgetCaption, RT_STRING));
    plat::ui::messageBox(parent, text, caption, plat::ui::MB_OK);
}

HostTarget hostTarget(uint16_t port, const char* host) {
    HostTarget target;
    target.port = port;
    // The copy is bounded by both sizes, and the NUL set afterwards ends a name that fills the
    // whole target.
    std::memcpy(target.host, host, std::min(sizeof target.host, kWidgetHostSize));
    target.host[sizeof target.host - 1] = '\0';
    return target;
}

// Converts an 8-bit text into a caller's wide buffer: the first character is
// cleared, then at most `capacity` characters are written, without a NUL.
void copyText(const char* text, char16_t* buffer, uint16_t capacity) {
    if (!buffer) {
        return;
    }
    if (capacity > 0) {
        buffer[0] = u'\0';
    }
    if (!text || !*text) {
        return;
    }
    const std::u16string wide = plat::ansiToWide(text);
    // A text of 10 characters with a capacity of 4 gives its first 4. A caller that wants a
    // terminated string must see to it, for instance by passing one less than the size of a zeroed
    // buffer.
    const size_t count = std::min<size_t>(wide.size(), capacity);
    std::copy_n(wide.begin(), count, buffer);
}

}  // namespace

extern "C" int32_t zorbWidCreate(WidgetInstance** widget, const ZorbWidRect* rect, WidgetEventProc eventProc,
                                 const ZorbWidCreateInfo* info) {
    if (!widget) {
        return kNoOutput;
    }
    *widget = nullptr;
    // Comes after *widget is cleared, so a failed check leaves the host with a null pointer rather
    // than a stale one.
    if (!rect || !info) {
        return kFailed;
    }
    // The date and time pickers of forms are among the window system's
    // standard classes, which are always registered.
    if (!WidgetWindow::registerClasses(engineInstance())) {
        showCannotCreate(info->parent);
        return kFailed;
    }
    if (TransportInit() != 0) {
        return kFailed;
    }
    const int32_t result = WidgetLifecycle::build(widget, *rect, eventProc, *info);
    // Undoes the TransportInit above, since a failed build gives the host no finished widget to
    // destroy.
    if (result != kOk) {
        TransportShutdown();
    }
    return result;
}

extern "C" int32_t zorbWidDestroy(WidgetInstance** widget) {
    if (!widget || !*widget) {
        return kOk;
    }
    WidgetLifecycle::tearDown(*widget);
    *widget = nullptr;
    // The widget started the transport worker; with it gone nothing uses it.
    TransportShutdown();
    return kOk;
}

extern "C" int32_t zorbWidGetURL(WidgetInstance* widget, const char* url, uint32_t flags) {
    if (!widget) {
        return kNoWidget;
    }
    // When several flags are set, reload wins over cache-only, and cache-only over pass-on.
    int32_t loadMode = kLoadNormal;
    if (flags & kGetUrlReload) {
        loadMode = kLoadReload;
    } else if (flags & kGetUrlCacheOnly) {
        loadMode = kLoadCacheOnly;
    } else if (flags & kGetUrlPassOn) {
        loadMode = kLoadPassOn;
    }
    WidgetNavigate(widget, url,
                   WidgetNavigationParams(loadMode, kPlaceReplaceStack, 0, (flags & kGetUrlNoHistory) == 0, -1));
    return kOk;
}

extern "C" int32_t zorbWidRefresh(WidgetInstance* widget) {
    if (!widget) {
        return kNoWidget;
    }
    // Filled under the lock and used after it, because the document may go away once the lock is
    // released and WidgetNavigate is called without it.
    std::string url;
    int32_t historyKey = -1;
    {
        std::lock_guard guard(widget->loader.lock);
        Document* current = LoaderCurrentDocument(&widget->loader);
        const char* text = DocumentUrl(current);
        if (!text) {
            return kOk;
        }
        url = text;
        // The dereference relies on DocumentUrl giving nullptr when there is no current document.
        historyKey = current->historyKey;
    }
    WidgetNavigate(widget, url.c_str(),
                   WidgetNavigationParams(kLoadReload, kPlaceReplaceCurrent, 0, false, historyKey));
    return kOk;
}

extern "C" int32_t zorbWidCancelRequest(WidgetInstance* widget, int32_t flag) {
    if (!widget) {
        return kNoWidget;
    }
    LoaderSink* sink = &widget->loader.sink;
    // The loader and the fetcher are cancelled whatever the flag says; a non-zero flag extends the
    // cancel to the session.
    sink->table->cancel(sink, 0);
    EngineSchemeFactory::cancelFetcher();
    if (flag) {
        SessionCancel(widget->session);
    }
    return kOk;
}

extern "C" int32_t zorbWidResetSession(WidgetInstance* widget) {
    if (!widget) {
        return kNoWidget;
    }
    SessionReset(widget->session);
    return kOk;
}

extern "C" int32_t zorbWidSaveLocation(WidgetInstance* widget, const char16_t* fileName) {
    if (!widget) {
        return kNoWidget;
    }
    if (!fileName) {
        return kOk;
    }
    // Collected in memory so that the lock is not held during the file write; records that cannot
    // be fetched are skipped.
    std::vector<uint8_t> file;
    {
        std::lock_guard guard(widget->loader.lock);
        Document* current = LoaderCurrentDocument(&widget->loader);
        if (!current || !current->records) {
            return kOk;
        }
        for (int32_t i = 0; i < current->records->GetCount(); ++i) {
            if (const uint8_t* record = current->records->GetRecord(i)) {
                AppendSavedPageRecord(file, record);
            }
        }
    }
    plat::writeWholeFile(fileName, file.data(), file.size());
    return kOk;
}

extern "C" int32_t zorbWidSetParameters(WidgetInstance* widget, ZorbWidParameters* parameters) {
    if (!hasLiveWindow(widget)) {
        return kNoWidget;
    }
    if (!parameters) {
        return kNoOutput;
    }
    TransportProperties properties;
    // The digest extension is always switched on. Of the two host fields only the lowest bit
    // counts, so a value of 2 leaves the option off.
    properties.options = kPropertyDigestExtension | ((parameters->tunnel & 1u) ? kPropertyTunnel : 0u) |
                         ((parameters->alwaysEncrypt & 1u) ? kPropertyAlwaysEncrypt : 0u);
    properties.postHost = hostTarget(parameters->firstPort, parameters->firstHost);
    properties.connectHost = hostTarget(parameters->secondPort, parameters->secondHost);
    properties.timeoutSeconds = parameters->timeout;
    bxtiSetProperties(widget->session, kParameterMask, &properties);

    // One byte more than is copied, and zeroed, so a name that fills the host's field is still
    // terminated.
    char userName[kWidgetHostSize + 1] = {};
    std::memcpy(userName, parameters->userName, kWidgetHostSize);
    char credential[kCredentialSize];
    // plainPassword tells whether the field holds a password to hash or a digest from an earlier
    // call. It is not cleared here, so a host that passes the structure again must clear it, or
    // the digest would be hashed as a password.
    if (parameters->plainPassword) {
        char password[kWidgetPasswordSize + 1] = {};
        std::memcpy(password, parameters->password, kWidgetPasswordSize);
        HashPassword(password, credential);
        // The host keeps the digest in place of the password.
        std::memcpy(parameters->password, credential, kWidgetPasswordSize);
        parameters->terminator = 0;
    } else {
        std::memcpy(credential, parameters->password, kCredentialSize);
    }
    WidgetSetCredentials(widget, userName, credential);
    SessionReset(widget->session);
    return kOk;
}

extern "C" int32_t zorbWidGetStatus(WidgetInstance* widget, ZorbWidStatus* status, char16_t* title,
                                    uint16_t titleCapacity, char16_t* url, uint16_t urlCapacity) {
    if (!hasLiveWindow(widget)) {
        return kNoWidget;
    }
    if (!status) {
        return kNoOutput;
    }
    *status = ZorbWidStatus{};
    // The session's flags are read before the loader's lock is taken: the
    // transport's worker holds a request slot when it takes the loader's
    // lock, and a request is queued under the session's lock.
    TransportProperties properties;
    if (bxtiGetProperties(widget->session, kPropertySessionFlags, &properties) == 0) {
        // The session's flags start at bit 3 of the options and move down to bit 0 before masking:
        // 0x18 shifts to 3.
        status->flags |= (properties.options >> 3) & kStatusSessionFlagsMask;
    }
    std::lock_guard guard(widget->loader.lock);
    Document* current = LoaderCurrentDocument(&widget->loader);
    status->noDocument = current ? 0 : 1;
    if (widget->history) {
        int32_t count = 0, position = 0;
        if (HistoryStatus(widget->history, &count, &position) == kHistoryOk) {
            // A document with a negative history key has no entry of its own, so going back leads
            // to a recorded entry even from position 0: one entry at position 0 then still gives
            // Back.
            const bool unrecorded = current && current->historyKey < 0 && count > 0;
            // The position counts from the newest entry: with 3 recorded entries, position 2 is
            // the oldest and gives Forward only, while position 0 gives Back only.
            if (position < count - 1 || unrecorded) {
                status->flags |= kStatusBack;
            }
            if (position > 0) {
                status->flags |= kStatusForward;
            }
        }
        uint32_t limit = 0;
        if (HistoryGetLimit(widget->history, &limit) == kHistoryOk) {
            status->historySize = limit;
        }
    }
    // A document lying under the current one can also be returned to, whatever the history says.
    if (LoaderHasCoveredDocument(&widget->loader)) {
        status->flags |= kStatusBack;
    }
    uint32_t maximum = 0, used = 0;
    if (CacheGetStatus(&maximum, &used) == kCacheOk) {
        status->cacheMaximum = maximum;
    }
    const uint8_t* page = DocumentPage(current);
    if (page && GetField(page, kFieldFlagByte) != 0) {
        status->flags |= kStatusPageFlag;
    }
    status->url = DocumentUrl(current);
    status->title = DocumentTitle(current);
    copyText(status->title, title, titleCapacity);
    copyText(status->url, url, urlCapacity);
    return kOk;
}

extern "C" int32_t zorbWidGetDocument(WidgetInstance* widget, LoaderSink** loader) {
    if (!widget) {
        return kNoWidget;
    }
    if (!loader) {
        return kNoOutput;
    }
    *loader = &widget->loader.sink;
    (*loader)->table->addRef(*loader);
    // The reference added above belongs to the host, which has to release it.
    return kOk;
}

extern "C" int32_t zorbWidFindInPage(WidgetInstance* widget, FindMatchRect* rect, const char* text,
                                     const void* /*reserved*/, FindState** state) {
    // A widget without a live window is passed on as nullptr, which leaves the result code to
    // WidgetFindInPage.
    return WidgetFindInPage(hasLiveWindow(widget) ? widget : nullptr, rect, text, state);
}
