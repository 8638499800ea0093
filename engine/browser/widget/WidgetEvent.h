#pragma once
// The notifications the widget gives its host program through the host's
// WidgetEventProc. Each event comes with a record of six words: word 0 is the
// widget instance for event 1 and 0 for the others; the event's values follow.
// Texts in an event record belong to the sender and live only for the call.

#include <cstdint>

namespace qvr {

enum WidgetEventCode : int32_t {
    // Transport progress (transport thread): word 1 the phase (0-17); phase 15
    // adds four words from the transport in words 2-5.
    kEventProgress = 1,
    // The link under the stylus (widget thread): word 1 its 8-bit URL, or 0.
    kEventLinkUnderStylus = 4,
    // A document is shown: word 1 its 8-bit URL, word 2 its 8-bit title (each
    // may be 0).
    kEventDocumentShown = 5,
    // A connection is needed (transport thread): word 1 the 8-bit URL to be
    // fetched. The answer word is 0 before the call; 1 means go on.
    kEventConnectionNeeded = 9,
    // An error: words 1 and 2 the two values given to the loader's OnError
    // (from the engine's cache filter a wide title and a wide message); 0, 0
    // when a navigation could not be set up.
    kEventError = 11,
};

inline constexpr int32_t kEventWords = 6;

struct WidgetEventData {
    uintptr_t words[kEventWords] = {};
};

// Returns 1 when the host handled the event. `answer` is given for event 9
// only.
using WidgetEventProc = int32_t (*)(int32_t event, const WidgetEventData* data, uint32_t* answer);

// Called with the device-id part the transport learns from the proxy.
using DeviceIdSetter = void (*)(uint32_t value);

}  // namespace qvr
