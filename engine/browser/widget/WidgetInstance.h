#pragma once
// One browser widget: it ties together the widget window, the transport
// session, the content store, the cache filter, the history and the loader,
// keeps the credentials the transport asks for, and raises the host
// program's widget events.
//
// The instance is made when the widget window is created and freed by the
// widget's destruction, both on the widget's thread. The credentials and the
// event proc are read by the transport thread and guarded by `hostLock`.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/browser/page/EngineServices.h"
#include "engine/browser/page/FindInPage.h"
#include "engine/browser/page/Loader.h"
#include "engine/browser/page/LoaderHost.h"
#include "engine/browser/requests/Fetcher.h"
#include "engine/browser/widget/WidgetEvent.h"
#include "platform/ui/WindowTypes.h"

namespace qvr {

struct StoreHandle;
struct TransportSession;

inline constexpr size_t kUserNameSize = 64;
inline constexpr size_t kCredentialSize = 40;

struct WidgetInstance final : LoaderHost {
    std::atomic<HWND> window{nullptr};  // cleared when the window goes away
    HINSTANCE hostModule = nullptr;     // the form controls are made with it
    HINSTANCE engineModule = nullptr;   // the engine's menus and strings
    Loader loader;
    TransportSession* session = nullptr;
    StoreHandle* store = nullptr;
    Fetcher* cacheFilter = nullptr;
    uint16_t history = 0;
    EngineServices services;

    std::mutex hostLock;
    char userName[kUserNameSize] = {};      // NUL-terminated
    char credential[kCredentialSize] = {};  // 40 hexadecimal digits of the password's SHA-1, no NUL
    WidgetEventProc eventProc = nullptr;
    DeviceIdSetter deviceIdSetter = nullptr;

    // The loader's host: the window, the services, the cache filter, the
    // history and the events of this widget.
    HWND loaderWindow() override;
    const EngineServices& loaderServices() override;
    void stopOwnFetches() override;
    int32_t addHistoryEntry(const char* url) override;
    void updateHistoryEntry(int32_t key, const char* url) override;
    void documentShown(const char* url, const char* title) override;
    void navigationFailed(uintptr_t first, uintptr_t second) override;
};

// A new instance with its loader set up; nullptr without memory. `services`
// may be nullptr (none).
WidgetInstance* WidgetInstanceCreate(HWND window, HINSTANCE hostModule, HINSTANCE engineModule,
                                     const EngineServices* services);
// Clears the window, drops every document (freed at once), releases the
// session, closes the store, frees the cache filter and the record. Nothing
// for nullptr.
void WidgetInstanceDestroy(WidgetInstance* instance);
// Forgets the window (it is being destroyed): later loader work posts nothing.
void WidgetDetachWindow(WidgetInstance* instance);
// The widget whose loader feeds `sink`; nullptr for none or a loader outside
// a widget.
WidgetInstance* WidgetOfLoaderSink(LoaderSink* sink);

// One step of find in page in the widget's current document, the match placed
// in its window (FindInPage; `widget` nullptr: the widget is missing).
int32_t WidgetFindInPage(WidgetInstance* widget, FindMatchRect* rect, const char* text, FindState** state);

void WidgetSetEventProc(WidgetInstance* instance, WidgetEventProc proc, DeviceIdSetter setter);
// Copies the user name (cut to 63 characters) and the 40-byte credential.
void WidgetSetCredentials(WidgetInstance* instance, const char* userName, const char credential[kCredentialSize]);

// The record of event 1: the instance, the phase and, for phase 15 only, the
// four words.
WidgetEventData WidgetProgressData(WidgetInstance* instance, int32_t phase, const uint32_t* words);
// The record of an event whose one value is a text (events 4 and 9).
WidgetEventData WidgetTextData(const char* text);

// Event senders. Each returns what the event proc returned, 0 without one.
int32_t WidgetRaiseLinkUnderStylus(WidgetInstance* instance, const char* url);
int32_t WidgetRaiseDocumentShown(WidgetInstance* instance, const char* url, const char* title);
int32_t WidgetRaiseError(WidgetInstance* instance, uintptr_t first, uintptr_t second);

}  // namespace qvr
