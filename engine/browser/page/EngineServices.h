#pragma once
// What the widget, its window and its loader ask of the engine modules around
// them: content handlers and scheme factories, the device layout, the widget
// window's scrolling, form state, hit testing, the transport session and the
// cache filter. Each entry is handed down by the module that serves it (the
// layers above the loader), so the loader and the documents call up through
// the table and never include those modules. The widget fills it in when it
// makes the instance; an empty entry means the service is not there and the
// loader goes on without it.

#include <cstdint>

#include "engine/browser/page/PaintContext.h"
#include "engine/browser/requests/ContentStream.h"
#include "engine/browser/requests/Fetcher.h"
#include "engine/browser/requests/NavRequest.h"
#include "platform/ui/WindowTypes.h"

namespace qvr {

struct DocumentFormState;
struct HitInformation;
struct Loader;
struct LoaderSink;
struct TransportSession;

struct EngineServices {
    // A new stream (one reference) from the content handler for a record
    // kind; 0, or non-zero and none when no handler takes the kind.
    int32_t (*createContentStream)(uint32_t kind, ContentStream** stream) = nullptr;
    // A new request (one reference) for a URL from its scheme's factory; 0, or
    // non-zero and none.
    int32_t (*requestForUrl)(const char* url, NavRequest** request) = nullptr;
    // Whether a page URL belongs to the service's own mobile site, whose pages
    // are laid out again to the window's width before they are shown.
    bool (*isOwnSitePage)(const char* url) = nullptr;
    void (*layoutPage)(uint8_t* page, HWND window) = nullptr;
    // Scrolls the widget window so that the page point (x, y) becomes its
    // top-left corner, within the scroll range.
    void (*scrollTo)(HWND window, int32_t x, int32_t y) = nullptr;
    // A fresh form-state record (kind 18, memAlloc) with the current values of
    // a document's form controls; 0, or non-zero and none.
    int32_t (*buildFormRecords)(DocumentFormState* formState, uint8_t** record, uint32_t* length) = nullptr;
    // Frees a document's form state and its controls.
    void (*freeFormState)(DocumentFormState* formState) = nullptr;
    // Drops the widget's reference on its transport session.
    void (*releaseSession)(TransportSession* session) = nullptr;
    // Frees the widget's cache filter.
    void (*destroyCacheFilter)(Fetcher* filter) = nullptr;

    // The widget window's part. Paints a form of the shown page (its
    // controls); none paints pages without their controls.
    FormPainter paintForm = nullptr;
    // Turns every live control of a document's form state into a kept value
    // (the document is being covered).
    void (*keepFormValues)(DocumentFormState* formState, HWND window) = nullptr;
    // A command (notification code 0) from a form control: its id, the point
    // in the control, the element record the control stands for and the
    // widget's loader, through which a submission navigates.
    int32_t (*formCommand)(DocumentFormState* formState, UINT controlId, POINT point, uint8_t* element,
                           LoaderSink* sink) = nullptr;
    // Hit-tests the current document at a point in window coordinates,
    // leaving the hit path in the loader: 0 when something was hit.
    int32_t (*hitTest)(Loader* loader, POINT point, POINT scroll, POINT origin, POINT* bitmapPoint) = nullptr;
    // What the last hit test found and the rectangle of the element hit, in
    // document coordinates; 0 on success.
    int32_t (*hitInformation)(Loader* loader, POINT bitmapPoint, HitInformation* hit, RECT* rect) = nullptr;
};

}  // namespace qvr
