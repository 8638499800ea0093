#pragma once
// The widget's navigation history (back and forward) in the property
// database "Velmora.History": one entry record per visited document and one
// header record per history, addressed through an in-memory list of entry
// record ids, oldest first, and a current position counted back from the
// newest entry (0 = newest). An entry's index counts from the oldest (0).
//
// Header record: 0x8700 history id (UI4, 1-65535), 0x8801 position (I4),
// 0x8802 total size (UI4), 0x8803 size limit (UI4), written once with zeros.
// Entry record: 0x8700 id x 65536 (UI4), 0x8701 visit time (file time, UTC),
// 0x8702 / 0x8703 scroll x / y (I4), 0x8704 URL (wide text), 0x8705 saved
// form records (BLOB, or absent). A record holding only 0x8700 = 0 keeps
// history id 0 from ever being handed out.
//
// Size limit: the total size of a history is the sum, over its entries, of the
// URL's length in characters and the size of the saved form records. When an
// added entry takes the total above the limit, or a lower limit is set,
// entries are removed from the end of the list farther from the current entry
// (never the current one) until the total is below the limit.
//
// The descriptors are process-wide; every operation runs under one lock, so
// the widget thread and the thread that ends a navigation may both use them.
// Every operation gives 0, or -1 when it fails: the database is not open, the
// id has no history, an argument is out of range, or a record cannot be
// written; a failure leaves the position as it was.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace qvr {

inline constexpr uint16_t kHistoryPropKey = 0x8700;
inline constexpr uint16_t kHistoryPropVisited = 0x8701;
inline constexpr uint16_t kHistoryPropScrollX = 0x8702;
inline constexpr uint16_t kHistoryPropScrollY = 0x8703;
inline constexpr uint16_t kHistoryPropUrl = 0x8704;
inline constexpr uint16_t kHistoryPropForm = 0x8705;
inline constexpr uint16_t kHistoryPropPosition = 0x8801;
inline constexpr uint16_t kHistoryPropTotal = 0x8802;
inline constexpr uint16_t kHistoryPropLimit = 0x8803;
inline constexpr DWORD kHistoryDatabaseType = 4096;
inline constexpr uint32_t kHistoryDefaultLimit = 32768;

inline constexpr int kHistoryOk = 0;
inline constexpr int kHistoryFailed = -1;

// An entry as read: missing values are 0 or empty.
struct HistoryEntry {
    std::u16string url;
    FILETIME visited;
    int32_t scrollX = 0;
    int32_t scrollY = 0;
    std::vector<uint8_t> formRecords;  // empty: none saved
};

// Where a HistoryGetEntry step went.
struct HistoryStep {
    int32_t delta = 0;
    int32_t index = 0;
};

struct HistoryScroll {
    int32_t x = 0;
    int32_t y = 0;
};

struct HistoryFormRecords {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// With nullptr: deletes the history database when it exists and forgets every
// history. With an id: opens (or creates) the database and starts the history
// of *id, making a new id first when *id is 0. An id that has a history already
// keeps it.
int HistoryInit(uint16_t* id);
// Adds a URL (8-bit text) after the entry at *index, or after the current
// entry when index is nullptr or negative; newer entries are dropped first.
// The new entry becomes the current one and its index is written to *index.
int HistoryAdd(uint16_t id, const char* url, int32_t* index);
// Rewrites the given values of the entry at `index` (negative: the current one).
int HistoryUpdate(uint16_t id, const char* url, const HistoryScroll* scroll, const HistoryFormRecords* form,
                  int32_t index);
// Moves the position by delta (-1 one step towards the newest entry, +1 one
// step back) and reads the entry there. A record that cannot be read fails
// with the position moved.
int HistoryGetEntry(uint16_t id, int32_t delta, HistoryEntry* entry, HistoryStep* step);
// Moves the position by -delta (undoes a HistoryGetEntry step).
int HistoryMove(uint16_t id, int32_t delta);
// Deletes every entry; fails for id 0.
int HistoryClear(uint16_t id);
int HistoryStatus(uint16_t id, int32_t* count, int32_t* position);
int HistoryGetLimit(uint16_t id, uint32_t* limit);
int HistorySetLimit(uint16_t id, uint32_t limit);

// Tests: the source of the random number new ids start from (empty: the
// host's generator).
void setHistoryRandomSource(std::function<uint32_t()> source);

}  // namespace qvr
