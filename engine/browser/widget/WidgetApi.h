#pragma once
// The engine's exported widget API, as the browser program uses it: create
// and destroy the widget, navigate, refresh, cancel, settings and status
// (zorbWid*), back and forward through the history (zorbHst*) and the cache
// (zorbCch*, zorbAddToCache, zorbProtectCache).
//
// A process has at most one widget: zorbWidCreate registers the widget's
// window classes for the life of the process, so a second creation fails.
//
// Results: 0 success; 1 no memory; 6 no widget, or its window is gone; 7 a
// required output argument is missing; 12 no such history entry; -1 another
// failure. Every function runs on the thread that created the widget.

#include <cstdint>

#include "engine/browser/page/FindInPage.h"
#include "engine/browser/page/Loader.h"
#include "engine/browser/widget/WidgetEvent.h"
#include "engine/browser/widget/WidgetInstance.h"
#include "platform/ui/WindowTypes.h"

namespace qvr {

struct ZorbWidCreateInfo {
    HWND parent = nullptr;       // becomes the widget's parent
    HINSTANCE module = nullptr;  // the host's module instance
    uint32_t deviceId = 0;       // its low 8 bits go to the transport session
    DeviceIdSetter UpdateDeviceId = nullptr;
};

struct ZorbWidRect {
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
};

inline constexpr size_t kWidgetHostSize = 64;
inline constexpr size_t kWidgetPasswordSize = 40;

// The transport and account settings (8-bit texts, NUL-terminated within
// their fields). The browser program may keep more fields behind these.
struct ZorbWidParameters {
    uint16_t reserved = 0;      // not read
    uint8_t tunnel = 0;         // bit 0: frame requests as HTTP
    uint8_t authenticate = 0;   // not read
    uint8_t alwaysEncrypt = 0;  // bit 0: encrypt every request
    uint8_t plainPassword = 0;  // non-zero: `password` is the password, 0: its digest
    uint16_t firstPort = 0;     // of the host named in the request line
    uint16_t secondPort = 0;    // of the host connected to
    uint32_t timeout = 0;       // seconds
    char firstHost[kWidgetHostSize] = {};
    char secondHost[kWidgetHostSize] = {};
    char userName[kWidgetHostSize] = {};
    char password[kWidgetPasswordSize] = {};  // the password, or 40 hexadecimal digits
    uint8_t terminator = 0;                   // NUL after a digest written back
};

// Bits of ZorbWidStatus::flags.
inline constexpr uint32_t kStatusSessionFlagsMask = 0xF;  // the session flags (bit 3 = new session)
inline constexpr uint32_t kStatusPageFlag = 1u << 29;     // the current page's flag byte is not 0
inline constexpr uint32_t kStatusBack = 1u << 30;
inline constexpr uint32_t kStatusForward = 1u << 31;

// The status record: ten words; the texts belong to the engine and stay valid
// until the widget's thread handles its next message.
struct ZorbWidStatus {
    uint32_t flags = 0;           // 0
    uint32_t reserved1 = 0;       // 1
    const char* url = nullptr;    // 2: the current page's URL
    uint32_t reserved3 = 0;       // 3
    const char* title = nullptr;  // 4: the current page's title
    uint32_t reserved5 = 0;       // 5
    uint32_t historySize = 0;     // 6
    uint32_t cacheMaximum = 0;    // 7: the first value of the cache status
    uint32_t reserved8 = 0;       // 8
    uint32_t noDocument = 0;      // 9: 1 when no document is shown
};

// Load modes chosen by zorbWidGetURL's flags (bit 0 wins over bit 3, bit 3
// over bit 2); bit 1 = no new history entry.
inline constexpr uint32_t kGetUrlReload = 0x1;
inline constexpr uint32_t kGetUrlNoHistory = 0x2;
inline constexpr uint32_t kGetUrlPassOn = 0x4;
inline constexpr uint32_t kGetUrlCacheOnly = 0x8;

}  // namespace qvr

extern "C" {

int32_t zorbWidCreate(qvr::WidgetInstance** widget, const qvr::ZorbWidRect* rect, qvr::WidgetEventProc eventProc,
                      const qvr::ZorbWidCreateInfo* info);
int32_t zorbWidDestroy(qvr::WidgetInstance** widget);
int32_t zorbWidGetURL(qvr::WidgetInstance* widget, const char* url, uint32_t flags);
int32_t zorbWidRefresh(qvr::WidgetInstance* widget);
int32_t zorbWidCancelRequest(qvr::WidgetInstance* widget, int32_t flag);
int32_t zorbWidResetSession(qvr::WidgetInstance* widget);
int32_t zorbWidSaveLocation(qvr::WidgetInstance* widget, const char16_t* fileName);
int32_t zorbWidSetParameters(qvr::WidgetInstance* widget, qvr::ZorbWidParameters* parameters);
int32_t zorbWidGetStatus(qvr::WidgetInstance* widget, qvr::ZorbWidStatus* status, char16_t* title,
                         uint16_t titleCapacity, char16_t* url, uint16_t urlCapacity);
int32_t zorbWidGetDocument(qvr::WidgetInstance* widget, qvr::LoaderSink** loader);
// Find in page (WidgetFindInPage); `reserved` is not read. A widget whose
// window is gone counts as missing: the search state is freed.
int32_t zorbWidFindInPage(qvr::WidgetInstance* widget, qvr::FindMatchRect* rect, const char* text, const void* reserved,
                          qvr::FindState** state);

int32_t zorbHstNext(qvr::WidgetInstance* widget);
int32_t zorbHstPrevious(qvr::WidgetInstance* widget);
int32_t zorbHstSetSize(qvr::WidgetInstance* widget, uint32_t size);
int32_t zorbHstGetSize(qvr::WidgetInstance* widget, uint32_t* size);
int32_t zorbHstClear(qvr::WidgetInstance* widget);

int32_t zorbCchGetStatus(qvr::WidgetInstance* widget, uint32_t* values);
int32_t zorbCchSetSize(qvr::WidgetInstance* widget, uint32_t size);
int32_t zorbCchFlush(qvr::WidgetInstance* widget);
int32_t zorbAddToCache(qvr::WidgetInstance* widget, const uint8_t* page);
int32_t zorbProtectCache(qvr::WidgetInstance* widget, const char16_t* const* urls, int32_t count);

}  // extern "C"
