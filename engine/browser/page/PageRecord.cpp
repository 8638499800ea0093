/*
 * Reads, checks and rebuilds big-endian records that nest inside each other. Byte 0 is the kind,
 * the low two bits of byte 1 count filler bytes, and bytes 2 and 3 hold the length, or FF FF when
 * a four-byte length follows. The accessors do no bounds checks, so the records given to them must
 * be well formed. CheckRecordSet tests a whole set and GrowingRecordSetCheck one that arrives
 * piece by piece; both check the structure first and then refuse pages that would contain
 * themselves through sub-pages.
 */
#include "engine/browser/page/PageRecord.h"

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "platform/bytes/ByteOrder.h"

namespace qvr {

namespace {

using plat::bytes::readBE;

// Fills from the last byte backwards: 0x1234 in two bytes becomes 12 34. Bits that do not fit in
// `size` bytes are dropped, so the caller picks a size that holds the value.
void writeBig(uint8_t* p, uint32_t value, unsigned size) {
    for (unsigned i = size; i > 0; --i) {
        p[i - 1] = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

// A selector has the short-form offset in its high byte and the size in its low byte: 0x0C02 means
// two bytes at offset 12, or at 16 in a long record, whose extra length takes bytes 4 to 7.
// Offsets below 4 lie before that insertion and do not move. Filler is not added, because it comes
// after the fixed fields.
uint32_t fieldOffset(const uint8_t* record, uint16_t selector) {
    uint32_t offset = selector >> 8;
    if (offset >= 4 && RecordIsLongForm(record)) {
        offset += 4;
    }
    return offset;
}

}  // namespace

// FF FF is taken as this mark, so a short record can be at most 65534 bytes long.
bool RecordIsLongForm(const uint8_t* record) { return record[2] == 0xFF && record[3] == 0xFF; }

// The length counts the whole record, header included, which is why adding it to the start gives
// the next record.
uint32_t RecordLength(const uint8_t* record) {
    return RecordIsLongForm(record) ? readBE(record + 4, 4) : readBE(record + 2, 2);
}

// For the last child this is the end of the parent, the value the child loops compare with. A
// length of 0 would keep such a loop in place; the check refuses anything below 4.
const uint8_t* NextRecord(const uint8_t* record) { return record + RecordLength(record); }
uint8_t* NextRecord(uint8_t* record) { return record + RecordLength(record); }

uint8_t RecordKind(const uint8_t* record) { return record[0]; }

// `offset` is the fixed header size in the short form. With 2 filler bytes and offset 12 the data
// starts at byte 14, or at 18 in a long record.
const uint8_t* RecordData(const uint8_t* record, uint32_t offset) {
    return record + (record[1] & 3) + offset + (RecordIsLongForm(record) ? 4 : 0);
}

uint8_t* RecordData(uint8_t* record, uint32_t offset) {
    return record + (record[1] & 3) + offset + (RecordIsLongForm(record) ? 4 : 0);
}

// The start must not lie beyond the record's end, since the difference is converted to an unsigned
// count.
uint32_t RecordDataLength(const uint8_t* record, uint32_t offset) {
    return static_cast<uint32_t>(NextRecord(record) - RecordData(record, offset));
}

uint32_t GetField(const uint8_t* record, uint16_t selector) {
    unsigned size = selector & 0xFF;
    if (size == 0) {
        return 0;
    }
    // For a field wider than four bytes only its first four are read.
    return readBE(record + fieldOffset(record, selector), size > 4 ? 4 : size);
}

// Copies raw bytes, so the source must already be big-endian. When maxCount is below the field
// size the bytes land at the front of the field: two bytes into a four-byte field replace its high
// half and leave the low half. Returns the number copied.
uint32_t SetField(uint8_t* record, uint16_t selector, const uint8_t* source, uint32_t maxCount) {
    uint32_t size = selector & 0xFF;
    uint32_t count = size < maxCount ? size : maxCount;
    if (count) {
        std::memcpy(record + fieldOffset(record, selector), source, count);
    }
    return count;
}

// Looks at direct children only and returns the first of the kind. `offset` has to be the fixed
// header size of this record; any other value would start the walk in the middle of a field or
// child.
const uint8_t* FindChild(const uint8_t* record, uint32_t offset, uint8_t kind) {
    const uint8_t* end = NextRecord(record);
    for (const uint8_t* child = RecordData(record, offset); child < end; child = NextRecord(child)) {
        if (RecordKind(child) == kind) {
            return child;
        }
    }
    return nullptr;
}

uint8_t* FindChild(uint8_t* record, uint32_t offset, uint8_t kind) {
    // Casting const away is sound here because the caller passed a writable record.
    return const_cast<uint8_t*>(FindChild(static_cast<const uint8_t*>(record), offset, kind));
}

// These sizes include the 4 header bytes and must agree with the top-level entries in shapeOf: the
// check tests children from there, and RecordUrl walks them from here.
uint32_t FixedHeaderSize(const uint8_t* record) {
    switch (RecordKind(record)) {
    case kKindPage: return 18;
    case kKindReply: return 12;
    case kKindHandlerReply: return 4;
    default: return 0;
    }
}

const char* RecordUrl(const uint8_t* record) {
    uint8_t kind = RecordKind(record);
    if (kind != kKindPage && kind != kKindReply && kind != kKindHandlerReply) {
        return nullptr;
    }
    // The result points into the record and lives only as long as it does. The check has made sure
    // that a string child holds a terminating zero.
    const uint8_t* url = FindChild(record, FixedHeaderSize(record), kKindString);
    return url ? reinterpret_cast<const char*>(RecordData(url, 4)) : nullptr;
}

uint32_t PageLifetime(const uint8_t* record) { return GetField(record, kFieldLifetime); }
uint32_t PageContentKind(const uint8_t* record) { return GetField(record, kFieldContentKind); }

// ---------------------------------------------------------------------------
// Checking a record set where it enters the engine.

namespace {

// Where a record sits decides what its kind means.
enum class Context {
    TopLevel,
    TopOther,
    Page,
    Block,
    SubPage,
    TextRun,
    Image,
    ImageRef,
    Link,
    Anchor,
    Area,
    Form,
    FormElement,
    OptionList,
    Option,
    RadioGroup,
    Leaf,
};

// Opaque data is accepted unread, Text must hold a zero byte, Bitmap must hold the rows its header
// announces, and Children are checked as records in turn.
enum class Content { Opaque, Text, Bitmap, Children };

struct Shape {
    uint32_t dataFrom = 0;   // fixed header size: data or children start here
    uint32_t minLength = 4;  // shortest short-form length that holds the fixed fields
    Content content = Content::Opaque;
    Context children = Context::Leaf;
};

// A leaf without fixed fields still needs the 4 header bytes; leaf(12) needs 12.
Shape leaf(uint32_t fixed = 0) { return {fixed, fixed > 4 ? fixed : 4, Content::Opaque, Context::Leaf}; }
// Five bytes are the header and at least the terminating zero.
Shape text() { return {4, 5, Content::Text, Context::Leaf}; }
// minLength counts only when it exceeds `from`: container(4, ..., 12) demands 12 bytes although
// its children are looked for from byte 4.
Shape container(uint32_t from, Context children, uint32_t minLength = 0) {
    return {from, minLength > from ? minLength : (from > 4 ? from : 4), Content::Children, children};
}

// The same number means different things by place: 129 is a text run with a 16-byte header in a
// block, a container in an image and plain text in a link. Kinds not listed for a place become
// leaves, so they pass with any valid length and their content is not examined. A kind whose
// fields or children are going to be read therefore needs an entry here.
Shape shapeOf(Context where, uint8_t kind) {
    switch (where) {
    case Context::TopLevel:
        switch (kind) {
        case kKindPage: return container(18, Context::Page);
        case kKindReply: return container(12, Context::TopOther);
        case kKindHandlerReply: return container(4, Context::TopOther);
        case kKindFormState: return leaf(12);
        default: return leaf();
        }
    case Context::TopOther: return kind == kKindString ? text() : leaf();
    case Context::Page:
        switch (kind) {
        case kKindString:
        case 128: return text();
        case kKindBlock: return container(12, Context::Block);
        case kKindForm: return container(12, Context::Form);
        case kKindAnchor: return container(8, Context::Anchor);
        default: return leaf();
        }
    case Context::Block:
        switch (kind) {
        case kKindBlock: return container(12, Context::Block);
        case kKindSubPage: return container(12, Context::SubPage);
        case kKindForm: return container(12, Context::Form);
        case 129: return container(16, Context::TextRun);
        case 130: return leaf(12);
        case 131: return container(16, Context::Image);
        default: return leaf();
        }
    case Context::SubPage:
        if (kind == kKindString)
            return text();
        return kind == kKindLink ? container(4, Context::Link) : leaf();
    case Context::TextRun:
        if (kind == 128)
            return text();
        return kind == kKindLink ? container(4, Context::Link) : leaf();
    case Context::Image:
        switch (kind) {
        case 128: return {4, 4, Content::Bitmap, Context::Leaf};
        case 129:
        case 130: return container(4, Context::ImageRef);
        case kKindLink: return container(4, Context::Link);
        case 132: return container(4, Context::Area);
        default: return leaf();
        }
    case Context::ImageRef: return kind == 129 ? text() : leaf();
    case Context::Link:
    case Context::FormElement:
    case Context::Option: return (kind == 128 || kind == 129 || kind == 130) ? text() : leaf();
    case Context::Anchor: return kind == 128 ? text() : leaf();
    case Context::Area:
        switch (kind) {
        case 128: return leaf(10);
        case 129: return leaf(12);
        case kKindLink: return container(4, Context::Link);
        default: return leaf();
        }
    case Context::Form:
        // Every form element carries the rectangle fields (12 bytes).
        switch (kind) {
        case kKindString: return text();
        case 128: return container(14, Context::FormElement);
        case 129: return container(4, Context::RadioGroup, 12);
        case 130:
        case 137: return container(14, Context::OptionList);
        case 131: return container(16, Context::FormElement);
        case 132:
        case 133:
        case 134:
        case 139:
        case 140: return container(12, Context::FormElement);
        case 135: return container(4, Context::FormElement, 12);
        case 136: return container(12, Context::OptionList);
        default: return leaf();
        }
    case Context::OptionList:
        if (kind == 131)
            return container(4, Context::Option);
        return (kind == 128 || kind == 129 || kind == 130) ? text() : leaf();
    case Context::RadioGroup:
        if (kind == 138)
            return container(12, Context::FormElement);
        return kind == 128 ? text() : leaf();
    case Context::Leaf: return leaf();
    }
    return leaf();
}

// Bounds the recursion of checkRange, so deeply nested blocks cannot use up the call stack. The
// top level is depth 0, and a range at depth 129 is refused.
constexpr int kMaxDepth = 128;

// Palm bitmap header: width, height, row bytes, flags, pixel size, ...
bool bitmapFits(const uint8_t* data, size_t size) {
    if (size < 16) {
        return false;
    }
    uint32_t width = readBE(data, 2);
    uint32_t height = readBE(data + 2, 2);
    uint32_t rowBytes = readBE(data + 4, 2);
    uint32_t flags = readBE(data + 6, 2);
    uint32_t pixelSize = data[8];
    if (flags & 0xC000) {
        return true;  // compressed or with its own colour table: never drawn
    }
    if (pixelSize == 0) {
        pixelSize = 1;
    }
    // A row must hold all its pixels: 20 pixels of 1 bit do not fit in 2 bytes but fit in 3. The
    // products are taken in 64 bits so that large header values cannot wrap and pass.
    if (static_cast<uint64_t>(rowBytes) * 8 < static_cast<uint64_t>(width) * pixelSize) {
        return false;
    }
    // All rows must follow the 16-byte header: 10 rows of 4 bytes need a size of at least 56. The
    // subtraction cannot wrap after the first test.
    return static_cast<uint64_t>(rowBytes) * height <= size - 16;
}

// Both members are views into the checked records, so an entry is valid only while those bytes
// stay in place.
struct PageInfo {
    std::string_view url;
    std::vector<std::string_view> subPages;  // URLs shown inside the page
};

// checkRange walks neighbouring records and checkRecord calls it again for the children of each
// container, with the context that their parent gives them. `pages` gets one entry for each
// top-level page, and `page` is passed down so that a sub-page deep inside blocks is noted at the
// page around it; it is null outside a page.
class RecordSetChecker {
public:
    // Succeeds only when the records fill the range exactly; a rest of 1 to 3 bytes is refused. An
    // empty range is valid, so containers may have no children.
    bool checkRange(const uint8_t* begin, const uint8_t* end, Context where, int depth, PageInfo* page) {
        if (depth > kMaxDepth) {
            return false;
        }
        const uint8_t* p = begin;
        while (p < end) {
            size_t room = static_cast<size_t>(end - p);
            // The room is tested in two steps because bytes 2 and 3 must be readable to recognise
            // the long form, and bytes 4 to 7 before RecordLength reads the long length.
            if (room < 4) {
                return false;
            }
            bool longForm = p[2] == 0xFF && p[3] == 0xFF;
            if (longForm && room < 8) {
                return false;
            }
            uint32_t length = RecordLength(p);
            if (length > room) {
                return false;
            }
            if (!checkRecord(p, length, longForm, where, depth, page)) {
                return false;
            }
            // checkRecord has refused lengths below 4, so this always advances, and the room test
            // keeps it from passing `end`.
            p += length;
        }
        return true;
    }

    std::vector<PageInfo> pages;

private:
    bool checkRecord(const uint8_t* r, uint32_t length, bool longForm, Context where, int depth, PageInfo* page) {
        Shape shape = shapeOf(where, r[0]);
        uint32_t extra = longForm ? 4 : 0;
        // The long form moves every fixed field by 4, so a text needs 9 bytes there instead of 5.
        if (length < shape.minLength + extra) {
            return false;
        }
        // Filler can push the data past the end even when the minimum length is met: a page of 19
        // bytes with 2 filler bytes would have its children start at 20.
        uint32_t dataAt = (r[1] & 3u) + shape.dataFrom + extra;
        if (dataAt > length) {
            return false;
        }
        const uint8_t* data = r + dataAt;
        size_t dataSize = length - dataAt;
        switch (shape.content) {
        case Content::Opaque: return true;
        case Content::Text: return dataSize > 0 && std::memchr(data, 0, dataSize) != nullptr;
        case Content::Bitmap: return bitmapFits(data, dataSize);
        case Content::Children: break;
        }
        PageInfo* inner = page;
        if (where == Context::TopLevel && r[0] == kKindPage) {
            pages.emplace_back();
            inner = &pages.back();
        }
        // The entry is remembered by index and looked up again after the nested check, so the
        // pointer would not matter if `pages` had moved. It grows only for top-level pages.
        size_t pageIndex = inner ? static_cast<size_t>(inner - pages.data()) : 0;
        if (!checkRange(data, r + length, shape.children, depth + 1, inner)) {
            return false;
        }
        inner = inner ? &pages[pageIndex] : nullptr;
        if (inner && (shape.children == Context::Page || shape.children == Context::SubPage)) {
            // Reading the child is possible only now, after the nested check has proved its bounds
            // and its terminating zero. The first string child counts.
            const uint8_t* url = FindChild(r, shape.dataFrom, kKindString);
            if (url) {
                auto text = std::string_view(reinterpret_cast<const char*>(RecordData(url, 4)));
                if (shape.children == Context::Page) {
                    inner->url = text;
                } else {
                    inner->subPages.push_back(text);
                }
            }
        }
        return true;
    }
};

// True when following sub-pages from some page comes back to a page already on
// the path (painting would never end).
bool hasSubPageCycle(const std::vector<PageInfo>& pages) {
    std::map<std::string_view, size_t> firstByUrl;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!pages[i].url.empty()) {
            // emplace keeps the first page when several have the same URL, so later ones are not
            // reached through a sub-page.
            firstByUrl.emplace(pages[i].url, i);
        }
    }
    // kOnPath marks pages whose sub-pages are still being followed, kDone those followed to the
    // end. Only meeting kOnPath is a cycle: when A shows B and C and both show D, D is already
    // kDone on the second visit and is no error. A page that shows itself is caught at once.
    enum : uint8_t { kUnseen, kOnPath, kDone };
    std::vector<uint8_t> mark(pages.size(), kUnseen);
    // Iterative depth-first walk: (page, next sub-page to follow).
    std::vector<std::pair<size_t, size_t>> stack;
    for (size_t start = 0; start < pages.size(); ++start) {
        if (mark[start] != kUnseen) {
            continue;
        }
        stack.emplace_back(start, 0);
        mark[start] = kOnPath;
        while (!stack.empty()) {
            auto& [page, next] = stack.back();
            if (next == pages[page].subPages.size()) {
                mark[page] = kDone;
                stack.pop_back();
                continue;
            }
            // `next` is advanced before anything is pushed, because emplace_back may move the
            // stack and leave `page` and `next` dangling; neither is used after the push.
            auto target = firstByUrl.find(pages[page].subPages[next++]);
            if (target == firstByUrl.end()) {
                continue;  // not in this set (yet)
            }
            if (mark[target->second] == kOnPath) {
                return true;
            }
            if (mark[target->second] == kUnseen) {
                mark[target->second] = kOnPath;
                stack.emplace_back(target->second, 0);
            }
        }
    }
    return false;
}

}  // namespace

// The pages accepted so far, with views into the bytes of their records. Those records have to
// stay in memory, unmoved, for as long as more are added.
struct GrowingRecordSetCheck::Pages {
    std::vector<PageInfo> pages;
    std::map<std::string_view, size_t> firstByUrl;
};

GrowingRecordSetCheck::GrowingRecordSetCheck() : pages_(std::make_unique<Pages>()) {}
// Defined here, where Pages is complete, because destroying the unique_ptr needs the full type.
GrowingRecordSetCheck::~GrowingRecordSetCheck() = default;

// Accepts or refuses a further piece of the set, which may hold several records. Nothing is stored
// before all tests have passed, so a refused piece leaves the known pages as they were.
int GrowingRecordSetCheck::add(const uint8_t* record, size_t size) {
    if (!record || size == 0) {
        return kRecordMalformed;
    }
    RecordSetChecker checker;
    if (!checker.checkRange(record, record + size, Context::TopLevel, 0, nullptr)) {
        return kRecordMalformed;
    }
    if (hasSubPageCycle(checker.pages)) {
        return kRecordMalformed;
    }
    Pages& known = *pages_;
    const size_t first = known.pages.size();
    // The set had no cycle; one that a new page closes passes through that
    // page, and only a page that is the first with its URL can be reached.
    for (size_t i = 0; i < checker.pages.size(); ++i) {
        const PageInfo& page = checker.pages[i];
        if (page.url.empty() || known.firstByUrl.count(page.url) != 0) {
            continue;
        }
        // Known and new pages share one numbering: with 5 known pages the new ones are 5, 6 and so
        // on, and pageAt picks the list from that.
        const size_t self = first + i;
        std::vector<size_t> stack;
        std::unordered_set<size_t> seen;  // only what the walk reaches, not the whole set
        auto pageAt = [&](size_t index) -> const PageInfo& {
            return index < first ? known.pages[index] : checker.pages[index - first];
        };
        auto targetOf = [&](std::string_view url) -> std::optional<size_t> {
            if (url == page.url) {
                return self;
            }
            if (auto found = known.firstByUrl.find(url); found != known.firstByUrl.end()) {
                return found->second;
            }
            // Only new pages before this one count, as if they had been added one at a time. A
            // cycle closed by a later page is found in the walk from that page.
            for (size_t j = 0; j < i; ++j) {
                if (checker.pages[j].url == url) {
                    return first + j;
                }
            }
            return std::nullopt;
        };
        // Follows sub-pages from the new page and refuses it when the walk comes back. If A is
        // known and shows a missing B, adding a B that shows A leads from B to A and back to B.
        stack.push_back(self);
        seen.insert(self);
        while (!stack.empty()) {
            size_t at = stack.back();
            stack.pop_back();
            for (std::string_view sub : pageAt(at).subPages) {
                std::optional<size_t> target = targetOf(sub);
                if (!target) {
                    continue;
                }
                if (*target == self) {
                    return kRecordMalformed;
                }
                // A page shown from several places is followed once, which keeps the walk finite
                // and short.
                if (seen.insert(*target).second) {
                    stack.push_back(*target);
                }
            }
        }
    }
    // The URL is entered before the page is moved away, and emplace leaves a URL that is already
    // known with its earlier page.
    for (size_t i = 0; i < checker.pages.size(); ++i) {
        known.firstByUrl.emplace(checker.pages[i].url, first + i);
        known.pages.push_back(std::move(checker.pages[i]));
    }
    return kRecordOk;
}

int CheckRecordSet(const uint8_t* data, size_t size) {
    if (!data || size == 0) {
        return kRecordMalformed;
    }
    RecordSetChecker checker;
    checker.pages.reserve(size / 18 + 1);  // a page takes 18 bytes at least
    if (!checker.checkRange(data, data + size, Context::TopLevel, 0, nullptr)) {
        return kRecordMalformed;
    }
    // The cycle test relies on the pages collected by the structure check, so it runs only after
    // that has succeeded.
    return hasSubPageCycle(checker.pages) ? kRecordMalformed : kRecordOk;
}

// Builds a copy of the parent in which the inflated bytes take the place of the whole compressed
// child, header included, so they must be complete records themselves. A short parent of 100 bytes
// with a 20-byte child at offset 30 and 200 inflated bytes gives 4 + 26 + 200 + 50 = 280. The
// lengths of records around the parent are not adjusted.
std::vector<uint8_t> ReplaceCompressedChild(const uint8_t* parent, const uint8_t* compressed, const uint8_t* inflated,
                                            size_t inflatedSize) {
    size_t oldHeader = RecordIsLongForm(parent) ? 8 : 4;
    const uint8_t* parentEnd = NextRecord(parent);
    const uint8_t* after = NextRecord(compressed);
    size_t before = static_cast<size_t>(compressed - parent) - oldHeader;  // fixed fields, filler, earlier children
    size_t rest = static_cast<size_t>(parentEnd - after);
    size_t shortLength = 4 + before + inflatedSize + rest;
    // 65535 already needs the long form, as a short length of FF FF would be read as its mark:
    // 65534 stays short, 65535 becomes 65539.
    bool longForm = shortLength >= 65535;
    size_t length = longForm ? shortLength + 4 : shortLength;

    std::vector<uint8_t> out(length);
    out[0] = parent[0];
    // The filler count can be copied unchanged because the filler bytes themselves are part of
    // `before`.
    out[1] = parent[1];
    size_t header = 4;
    if (longForm) {
        out[2] = out[3] = 0xFF;
        writeBig(&out[4], static_cast<uint32_t>(length), 4);
        header = 8;
    } else {
        writeBig(&out[2], static_cast<uint32_t>(length), 2);
    }
    uint8_t* p = out.data() + header;
    std::memcpy(p, parent + oldHeader, before);
    p += before;
    // The test avoids calling memcpy with a null source when the child inflates to nothing.
    if (inflatedSize) {
        std::memcpy(p, inflated, inflatedSize);
        p += inflatedSize;
    }
    if (rest) {
        std::memcpy(p, after, rest);
    }
    return out;
}

void AppendSavedPageRecord(std::vector<uint8_t>& file, const uint8_t* record) {
    static const uint8_t kFiller[4] = {0x56, 0x45, 0x53, 0x4D};  // "VESM"
    uint32_t length = RecordLength(record);
    file.insert(file.end(), record, record + length);
    // Pads the file, not the record, to a multiple of four: at 22 bytes two filler bytes follow,
    // at 24 none, thanks to the outer remainder. The record's own length does not include them.
    // `record` must not point into `file`, whose buffer may move while it grows.
    size_t filler = (4 - file.size() % 4) % 4;
    file.insert(file.end(), kFiller, kFiller + filler);
}

}  // namespace qvr
