#include "engine/browser/page/PageRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qvr {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds a short-form record: kind, flags, fixed fields (after the 4-byte
// header), filler, then the body (data or children).
Bytes record(uint8_t kind, Bytes fixed, Bytes body, uint8_t flags = 0) {
    Bytes r = {kind, flags, 0, 0};
    r.insert(r.end(), fixed.begin(), fixed.end());
    r.insert(r.end(), flags & 3, 0xEE);
    r.insert(r.end(), body.begin(), body.end());
    r[2] = static_cast<uint8_t>(r.size() >> 8);
    r[3] = static_cast<uint8_t>(r.size());
    return r;
}

Bytes longForm(const Bytes& shortRecord) {
    Bytes r(shortRecord.begin(), shortRecord.begin() + 2);
    uint32_t length = static_cast<uint32_t>(shortRecord.size() + 4);
    r.insert(r.end(),
             {0xFF, 0xFF, uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)});
    r.insert(r.end(), shortRecord.begin() + 4, shortRecord.end());
    return r;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()) + Bytes{0}; }

Bytes rect(uint16_t l, uint16_t t, uint16_t r, uint16_t b) {
    return {uint8_t(l >> 8), uint8_t(l), uint8_t(t >> 8), uint8_t(t),
            uint8_t(r >> 8), uint8_t(r), uint8_t(b >> 8), uint8_t(b)};
}

Bytes page(const std::string& url, Bytes children) {
    Bytes fixed = {0, 0, 0x0E, 0x10, 0, 0, 0, 7, 0, 240, 1, 64, 0, 0};  // lifetime 3600, kind 7, 240 x 320
    return record(3, fixed, record(2, {}, text(url)) + children);
}

Bytes textRun(const std::string& s) {
    return record(129, rect(1, 2, 3, 4) + Bytes{0xFF, 0, 0, 5}, record(128, {}, text(s)));
}
Bytes block(Bytes children) { return record(1, rect(0, 0, 240, 20), children); }
Bytes subPage(const std::string& url) { return record(10, rect(0, 0, 10, 10), record(2, {}, text(url))); }

TEST(PageRecordTest, HeaderFormsAndFields) {
    Bytes p = page("http://a/", block(textRun("hi")));
    EXPECT_EQ(RecordLength(p.data()), p.size());
    EXPECT_EQ(NextRecord(p.data()), p.data() + p.size());
    EXPECT_EQ(RecordKind(p.data()), 3);
    EXPECT_EQ(PageLifetime(p.data()), 3600u);
    EXPECT_EQ(PageContentKind(p.data()), 7u);
    EXPECT_EQ(GetField(p.data(), kFieldPageWidth), 240u);
    EXPECT_EQ(GetField(p.data(), kFieldPageHeight), 320u);
    EXPECT_STREQ(RecordUrl(p.data()), "http://a/");

    Bytes l = longForm(p);
    EXPECT_EQ(RecordLength(l.data()), l.size());
    EXPECT_EQ(PageLifetime(l.data()), 3600u);           // fields at 4 or more move by 4
    EXPECT_EQ(GetField(l.data(), kFieldFlagByte), 0u);  // offset 1 does not move
    EXPECT_STREQ(RecordUrl(l.data()), "http://a/");
    EXPECT_EQ(CheckRecordSet(l.data(), l.size()), kRecordOk);

    // FF FE is a short length.
    Bytes big = record(6, {}, Bytes(0xFFFE - 4, 0));
    EXPECT_EQ(RecordLength(big.data()), 0xFFFEu);
    EXPECT_FALSE(RecordIsLongForm(big.data()));
}

TEST(PageRecordTest, FillerMovesDataNotFields) {
    Bytes run = record(129, rect(1, 2, 3, 4) + Bytes{0x10, 0x20, 0x30, 5}, record(128, {}, text("x")), 3);
    EXPECT_EQ(GetField(run.data(), kFieldLeft), 1u);
    EXPECT_EQ(GetField(run.data(), kFieldTextColour), 0x102030u);
    EXPECT_EQ(GetField(run.data(), kFieldFontIndex), 5u);
    EXPECT_EQ(RecordData(run.data(), 16), run.data() + 19);
    EXPECT_EQ(FindChild(run.data(), 16, 128), run.data() + 19);
    EXPECT_EQ(RecordDataLength(run.data(), 16), run.size() - 19);

    uint8_t value[2] = {0x01, 0x2C};
    EXPECT_EQ(SetField(run.data(), kFieldRight, value, 4), 2u);
    EXPECT_EQ(GetField(run.data(), kFieldRight), 300u);
    EXPECT_EQ(SetField(run.data(), kFieldRight, value, 1), 1u);
    EXPECT_EQ(GetField(run.data(), kFieldRight), 0x012Cu);
    EXPECT_EQ(GetField(run.data(), 0x0400), 0u);
}

TEST(PageRecordTest, FindChildFirstOfSeveralOrNone) {
    Bytes b = block(textRun("one") + textRun("two"));
    const uint8_t* first = FindChild(b.data(), 12, 129);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(RecordData(FindChild(first, 16, 128), 4)), "one");
    EXPECT_EQ(FindChild(b.data(), 12, 131), nullptr);
    EXPECT_EQ(FixedHeaderSize(b.data()), 0u);
}

TEST(PageRecordTest, KindMeaningDependsOnParent) {
    // 129 is a colour table under a page, a text run in a block, a URL in a link
    // and a rectangle in an area: all accepted in their place.
    Bytes link = record(8, {}, record(129, {}, text("http://t/")));
    Bytes area = record(132, {}, record(129, rect(0, 0, 5, 5), {}) + link);
    Bytes bitmap = record(128, {}, Bytes{0, 2, 0, 1, 0, 1, 0, 0, 4, 2, 0, 0, 0, 0, 0, 0, 0xAB});
    Bytes image = record(131, rect(0, 0, 2, 1) + Bytes{0, 2, 0, 1}, bitmap + link + area, 0x30);
    Bytes p = page("http://a/", record(129, {}, Bytes{255, 255, 255}) + block(textRun("t") + image));
    EXPECT_EQ(CheckRecordSet(p.data(), p.size()), kRecordOk);
}

TEST(PageRecordTest, MalformedTreesAreRefused) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes good = page("http://a/", block(textRun("hi")));
    Bytes zeroLength = good;
    zeroLength[good.size() - 5] = 0;  // the text run's last child gets length 0
    zeroLength[good.size() - 4] = 0;
    Bytes overrun = good;
    overrun[3] += 1;  // page longer than the buffer
    Bytes shortPage = record(3, {0, 0, 0}, {});
    Bytes fillerPastEnd = {6, 3, 0, 5, 0xEE};
    Bytes unterminatedUrl = record(3, Bytes(14, 0), record(2, {}, Bytes{'a', 'b'}));
    Bytes truncatedHeader = good + Bytes{3, 0};
    Bytes bitmapTooShort =
        page("http://a/", block(record(131, rect(0, 0, 8, 8) + Bytes{0, 8, 0, 8},
                                       record(128, {}, Bytes{0, 8, 0, 8, 0, 8, 0, 0, 8, 2, 0, 0, 0, 0, 0, 0, 1, 2}))));
    Bytes selfSubPage = page("http://a/", block(subPage("http://a/")));
    Bytes loop = page("http://a/", block(subPage("http://b/"))) + page("http://b/", block(block(subPage("http://a/"))));
    Bytes deep = textRun("x");
    for (int i = 0; i < 200; ++i) {
        deep = block(deep);
    }
    deep = page("http://d/", deep);

    for (const Case& c : std::vector<Case>{{"zero length", zeroLength},
                                           {"overrun", overrun},
                                           {"page shorter than its fixed header", shortPage},
                                           {"filler past the end", fillerPastEnd},
                                           {"URL without NUL", unterminatedUrl},
                                           {"trailing partial header", truncatedHeader},
                                           {"bitmap rows past the data", bitmapTooShort},
                                           {"sub-page showing its own page", selfSubPage},
                                           {"two pages showing each other", loop},
                                           {"nesting too deep", deep}}) {
        EXPECT_EQ(CheckRecordSet(c.bytes.data(), c.bytes.size()), kRecordMalformed) << c.name;
    }
    EXPECT_EQ(CheckRecordSet(good.data(), good.size()), kRecordOk);
    // A sub-page showing another page of the set, or one that has not arrived, is fine.
    Bytes shared =
        page("http://a/", block(subPage("http://b/") + subPage("http://c/"))) + page("http://b/", block(textRun("b")));
    EXPECT_EQ(CheckRecordSet(shared.data(), shared.size()), kRecordOk);
}

// Records that arrive one at a time: each verdict of the growing check is
// the whole-set check's verdict for the records kept so far followed by the
// new one, and a refused record is not kept.
TEST(PageRecordTest, GrowingCheckAgreesWithTheWholeSet) {
    struct Case {
        const char* name;
        std::vector<Bytes> records;
    };
    const std::vector<Case> cases = {
        {"a loop closed by the last page",
         {page("http://a/", block(subPage("http://b/"))), page("http://c/", block(textRun("c"))),
          page("http://b/", block(block(subPage("http://a/"))))}},
        {"a longer loop closed in the middle",
         {page("http://a/", block(subPage("http://b/"))), page("http://b/", block(subPage("http://c/"))),
          page("http://c/", block(subPage("http://a/"))), page("http://d/", block(subPage("http://a/")))}},
        {"a page showing itself", {page("http://a/", block(subPage("http://a/")))}},
        {"a later page of an old URL is never shown",
         {page("http://a/", block(subPage("http://b/"))), page("http://b/", block(textRun("b"))),
          page("http://b/", block(subPage("http://a/")))}},
        {"a damaged record between good ones",
         {page("http://a/", block(textRun("a"))), Bytes{3, 0, 0, 9, 1}, page("http://b/", block(textRun("b")))}},
        {"shared sub-pages",
         {page("http://a/", block(subPage("http://b/") + subPage("http://b/"))), page("http://b/", block(textRun("b"))),
          page("http://c/", block(subPage("http://b/")))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrowingRecordSetCheck growing;
        Bytes kept;
        for (size_t i = 0; i < c.records.size(); ++i) {
            Bytes joined = kept + c.records[i];
            int whole = CheckRecordSet(joined.data(), joined.size());
            EXPECT_EQ(growing.add(c.records[i].data(), c.records[i].size()), whole) << "record " << i;
            if (whole == kRecordOk) {
                kept = joined;
            }
        }
    }
    // Many small records, each looked at once.
    GrowingRecordSetCheck many;
    std::vector<Bytes> records;
    records.reserve(20000);
    for (int i = 0; i < 20000; ++i) {
        records.push_back(page("http://p" + std::to_string(i) + "/", block(subPage("http://p0/"))));
        EXPECT_EQ(many.add(records.back().data(), records.back().size()), i == 0 ? kRecordMalformed : kRecordOk);
    }
}

TEST(PageRecordTest, CompressedChildIsReplacedInPlace) {
    Bytes title = record(128, {}, text("T"));
    Bytes compressed = record(13, {}, Bytes{1, 2, 3, 4, 5}, 0x10);
    Bytes after = record(129, {}, Bytes{1, 2, 3});
    Bytes p = page("http://a/", compressed + after);
    const uint8_t* c = FindChild(p.data(), 18, 13);
    Bytes inflated = block(textRun("in")) + title;
    Bytes rebuilt = ReplaceCompressedChild(p.data(), c, inflated.data(), inflated.size());
    EXPECT_EQ(RecordLength(rebuilt.data()), p.size() - 5 - 4 + inflated.size());
    EXPECT_EQ(PageLifetime(rebuilt.data()), 3600u);
    EXPECT_NE(FindChild(rebuilt.data(), 18, 1), nullptr);
    EXPECT_NE(FindChild(rebuilt.data(), 18, 129), nullptr);
    EXPECT_EQ(CheckRecordSet(rebuilt.data(), rebuilt.size()), kRecordOk);

    // Growing past 65534 bytes switches to the long form.
    Bytes huge = record(129, {}, Bytes(70000, 0));
    huge = longForm(huge);
    Bytes grown = ReplaceCompressedChild(p.data(), c, huge.data(), huge.size());
    EXPECT_TRUE(RecordIsLongForm(grown.data()));
    EXPECT_EQ(RecordLength(grown.data()), grown.size());
    EXPECT_EQ(PageLifetime(grown.data()), 3600u);
    EXPECT_EQ(CheckRecordSet(grown.data(), grown.size()), kRecordOk);
}

TEST(PageRecordTest, SavedPageFillerIsVesm) {
    Bytes a = record(6, {}, Bytes(6, 1));
    Bytes b = record(6, {}, Bytes(4, 2));
    Bytes c = record(6, {}, Bytes(1, 3));
    Bytes file;
    AppendSavedPageRecord(file, a.data());
    AppendSavedPageRecord(file, b.data());
    AppendSavedPageRecord(file, c.data());
    Bytes expected = a + Bytes{0x56, 0x45} + b + c + Bytes{0x56, 0x45, 0x53};
    EXPECT_EQ(file, expected);
}

}  // namespace
}  // namespace qvr
