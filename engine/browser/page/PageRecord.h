#pragma once
// The page record format: the proxy's tree of typed records, big-endian.
//
//   byte 0     kind
//   byte 1     flags: bits 0-1 filler count, bits 2-7 the kind's own
//   bytes 2-3  total length, or FF FF for the long form
//   bytes 4-7  long form only: the total length as 32 bits
//
// In the long form every fixed field at offset 4 or more sits 4 bytes further
// on. After the fixed fields come the filler bytes, then the record's data or
// its children, laid end to end up to the record's end.
//
// The accessors trust the bytes: a record tree is checked once, where it enters
// the engine (CheckRecordSet), and refused there when it is malformed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qvr {

// Engine result codes used by the record format.
inline constexpr int kRecordOk = 0;
inline constexpr int kRecordNotPage = 32;
inline constexpr int kRecordMalformed = 33;

// Record kinds with one meaning everywhere (below 128).
enum RecordKindCode : uint8_t {
    kKindBlock = 1,
    kKindString = 2,
    kKindPage = 3,
    kKindReply = 5,
    kKindHandlerReply = 6,
    kKindLink = 8,
    kKindAnchor = 9,
    kKindSubPage = 10,
    kKindForm = 11,
    kKindCompressed = 13,
    kKindOfflineReply = 16,
    kKindOfflineReplyEnd = 17,
    kKindFormState = 18,
};

// Field selectors: (offset << 8) | size, offsets counted in the short form.
enum FieldSelector : uint16_t {
    kFieldFontIndex = 0x0F01,
    kFieldLifetime = 0x0404,
    kFieldContentKind = 0x0804,
    kFieldLeft = 0x0402,
    kFieldTop = 0x0602,
    kFieldRight = 0x0802,
    kFieldBottom = 0x0A02,
    kFieldPageWidth = 0x0C02,
    kFieldPageHeight = 0x0E02,
    kFieldTextColour = 0x0C03,
    kFieldFlagByte = 0x0101,
};

uint32_t RecordLength(const uint8_t* record);
bool RecordIsLongForm(const uint8_t* record);
const uint8_t* NextRecord(const uint8_t* record);
uint8_t* NextRecord(uint8_t* record);
uint8_t RecordKind(const uint8_t* record);
const uint8_t* RecordData(const uint8_t* record, uint32_t offset);
uint8_t* RecordData(uint8_t* record, uint32_t offset);
uint32_t RecordDataLength(const uint8_t* record, uint32_t offset);
uint32_t GetField(const uint8_t* record, uint16_t selector);
// Copies min(size, maxCount) bytes, already in big-endian order, into the field.
uint32_t SetField(uint8_t* record, uint16_t selector, const uint8_t* source, uint32_t maxCount);
const uint8_t* FindChild(const uint8_t* record, uint32_t offset, uint8_t kind);
uint8_t* FindChild(uint8_t* record, uint32_t offset, uint8_t kind);
uint32_t FixedHeaderSize(const uint8_t* record);
// The NUL-terminated URL text of a page, kind-5 or kind-6 record; nullptr otherwise.
const char* RecordUrl(const uint8_t* record);
uint32_t PageLifetime(const uint8_t* record);
uint32_t PageContentKind(const uint8_t* record);

// Checks a record set (top-level records laid end to end, exactly filling
// `size` bytes): every length in range, every fixed header and filler inside its
// record, children tiling their parent, texts NUL-terminated, uncompressed
// bitmaps holding their rows, nesting within bounds, and no sub-page that
// shows, directly or through other sub-pages, the page that contains it.
// kRecordOk, or kRecordMalformed.
int CheckRecordSet(const uint8_t* data, size_t size);

// The same check for a set that grows one top-level record at a time, each
// record looked at once: add() gives the verdict CheckRecordSet gives for the
// records added so far followed by this one, and keeps the record only when
// that is kRecordOk. The records added must stay in place (their page URLs
// are kept by reference) for as long as the check lives. One thread at a time.
class GrowingRecordSetCheck {
public:
    GrowingRecordSetCheck();
    ~GrowingRecordSetCheck();
    GrowingRecordSetCheck(const GrowingRecordSetCheck&) = delete;
    GrowingRecordSetCheck& operator=(const GrowingRecordSetCheck&) = delete;

    // kRecordOk or kRecordMalformed; may throw std::bad_alloc.
    int add(const uint8_t* record, size_t size);

private:
    struct Pages;
    std::unique_ptr<Pages> pages_;
};

// The record with its compressed child `compressed` replaced by `inflated`
// (a sequence of child records): the parent's header and fixed fields, the
// children before, the inflated bytes, the children after. The result uses the
// long form exactly when its length is 65535 or more.
std::vector<uint8_t> ReplaceCompressedChild(const uint8_t* parent, const uint8_t* compressed, const uint8_t* inflated,
                                            size_t inflatedSize);

// Appends one top-level record to a saved-page file, then the filler ("VESM"
// cut short) that makes the next record start at a multiple of 4.
void AppendSavedPageRecord(std::vector<uint8_t>& file, const uint8_t* record);

}  // namespace qvr
