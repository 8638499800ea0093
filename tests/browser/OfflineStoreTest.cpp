/*
 * Runs the offline store and the reply importer against a store opened afresh for each fixture
 * test. A request is kept first and its id looked up; status lists, replies, page files and
 * packages are then imported, and the outcome is read back through OfflineStoreFind and
 * OfflineStoreRead, or from the files written. Entries live as properties in store->database,
 * while page bodies live in store->contentStore and are counted by reference, so many tests check
 * both. Plain tests cover list parsing, page file paths, opening a store and the default content
 * handler's streams.
 */
#include "browser/OfflineStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "browser/DefaultContentHandler.h"
#include "browser/OfflineRecordFields.h"
#include "browser/OfflineReplyImport.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/schemes/ContentHandlerRegistry.h"
#include "engine/browser/store/StoreRecordSet.h"
#include "platform/fs/File.h"
#include "platform/process/DeviceRandom.h"
#include "platform/protect/DataProtection.h"
#include "tests/browser/OfflineRecordBytes.h"
#include "tests/engine/browser/StoragePages.h"
#include "tests/support/DeviceFixture.h"

namespace qvrweb {
namespace {

using qvr::test::Bytes;
using qvr::test::storagePage;

using test::OfflineRecord;
using test::OfflineReplyStart;
using test::OfflineStatusList;

// The body is four zero bytes, then the name with its terminator: "news" gives 4 + 4 + 1 = 9
// bytes, and 13 with the record header.
Bytes pageFileStart(const std::string& name) {
    Bytes body = {0, 0, 0, 0};
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(0);
    return OfflineRecord(kOfflineKindPageFile, body);
}
// Eight zero bytes come first, then the header record of kind 129 with the four type characters at
// offset 60 of its body. Each embedded record is wrapped in a record of kind 130, behind four zero
// bytes. The record length has 16 bits, so the whole package must stay below 64 KB.
Bytes package(const char type[4], const std::vector<Bytes>& embedded) {
    Bytes header(78, 0);
    std::memcpy(header.data() + 60, type, 4);
    Bytes body(8, 0);
    Bytes first = OfflineRecord(129, header);
    body.insert(body.end(), first.begin(), first.end());
    for (const Bytes& e : embedded) {
        Bytes child = {0, 0, 0, 0};
        child.insert(child.end(), e.begin(), e.end());
        child = OfflineRecord(130, child);
        body.insert(body.end(), child.begin(), child.end());
    }
    return OfflineRecord(kOfflineKindPackage, body);
}

// A loader sink whose current document is a set of pages.
struct PageSink {
    // Must stay the first member: of() casts the address of this sink straight back to the
    // PageSink around it.
    qvr::LoaderSink sink{&kTable, nullptr};
    qvr::StoreRecordSet* records = qvr::StoreRecordSet::Create();
    const char* title = "Start page";

    ~PageSink() { records->Release(); }
    void add(const Bytes& page) { records->Append(page.data(), static_cast<uint32_t>(page.size())); }

    static PageSink* of(qvr::LoaderSink* s) { return reinterpret_cast<PageSink*>(s); }
    // No reference is added here, so the set stays owned by the sink, whose destructor releases
    // it.
    static int32_t recordSet(qvr::LoaderSink* s, qvr::RecordSet** out) {
        *out = of(s)->records;
        return 0;
    }
    static int32_t pageValue(qvr::LoaderSink* s, const char** text) {
        *text = of(s)->title;
        return 0;
    }
    static const qvr::LoaderSinkTable kTable;
};
// Slots other than these two stay null, so a sink built on this table serves only code that asks
// for the current record set and the page value.
const qvr::LoaderSinkTable PageSink::kTable = [] {
    qvr::LoaderSinkTable t{};
    t.getCurrentRecordSet = &PageSink::recordSet;
    t.getPageValue = &PageSink::pageValue;
    return t;
}();

class OfflineStoreTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override { ASSERT_EQ(OfflineStoreOpen(&store, u"Velmora", nullptr, nullptr), kOfflineOk); }
    void TearDown() override { OfflineStoreClose(&store); }

    // Keeps a request and answers its id.
    uint16_t addRequest(const char* url, qvr::LoaderSink* sink = nullptr,
                        const OfflineCredentials* credentials = nullptr) {
        // Compared with the count afterwards, to show that the call added exactly one entry.
        const DWORD before = store->database->count();
        EXPECT_EQ(OfflineStoreAddRequest(store, url, credentials, sink), kOfflineOk);
        EXPECT_EQ(store->database->count(), before + 1);
        // The answers come back in this order: [0] is the id, [1] the address.
        const std::vector<uint16_t> wanted = {kOfflinePropId, kOfflinePropUrl};
        // OfflineStoreAddRequest doesn't report the id it chose, so the entries are walked until
        // the address matches. With two entries for one address, the first in database order would
        // be taken.
        for (DWORD i = 0; i < store->database->count(); ++i) {
            if (!store->database->seek(plat::SeekType::Beginning, i)) {
                break;
            }
            auto props = store->database->read(&wanted);
            if (props && !(*props)[1].missing &&
                std::string(reinterpret_cast<const char*>((*props)[1].blob.data())) == url) {
                return static_cast<uint16_t>((*props)[0].integer);
            }
        }
        // The id 0 names no entry, so callers can tell it from a found one.
        ADD_FAILURE() << "no entry for " << url;
        return 0;
    }
    // Two steps: the request id leads to the database's object id, and the mask then limits the
    // read to the state.
    uint8_t stateOf(uint16_t id) {
        plat::ObjectId entry = 0;
        EXPECT_EQ(OfflineStoreFind(store, id, &entry), kOfflineOk);
        OfflineEntry e;
        e.mask = kOfflineMaskState;
        EXPECT_EQ(OfflineStoreRead(store, entry, &e), kOfflineOk);
        return e.state;
    }
    // One importer takes the whole list, because a reply start or page file start decides where
    // the records after it go. It stops at the first record for which processTopLevel answers
    // false. The importer is destroyed on return, before a test looks at the store or the files.
    void importAll(const std::vector<Bytes>& records, std::u16string folder = u"\\My Documents") {
        OfflineReplyImport import(store, folder);
        for (const Bytes& r : records) {
            if (!import.processTopLevel(r.data(), r.size())) {
                break;
            }
        }
    }
    // This uses the body up, so call it last. With two references, the read succeeds and one is
    // released, twice over; the third read fails and 2 is returned.
    int32_t bodyRefs(const Bytes& page) {
        // Releases until the body is gone: the count the body had.
        uint32_t key = 0;
        if (qvr::StoreFind(store->contentStore, qvr::RecordUrl(page.data()), &key) != qvr::kStoreOk) {
            return 0;
        }
        int32_t refs = 0;
        while (true) {
            qvr::StoreRecordSet* set = nullptr;
            if (qvr::StoreRead(store->contentStore, key, qvr::PageContentKind(page.data()), &set) != qvr::kStoreOk) {
                return refs;
            }
            // Only the success of the read matters here, so the set is given back unread.
            set->Release();
            qvr::StoreReleaseBody(store->contentStore, key, qvr::PageContentKind(page.data()));
            ++refs;
        }
    }

    OfflineStore* store = nullptr;
};

TEST_F(OfflineStoreTest, KeptRequestReadsBackWithCredentialsTitleAndPage) {
    PageSink sink;
    const Bytes page = storagePage("http://site.example/form", 60);
    sink.add(page);
    const OfflineCredentials credentials{"anna", "s3cret"};
    const uint16_t id = addRequest("http://site.example/next", &sink.sink, &credentials);
    ASSERT_NE(id, 0);

    plat::ObjectId entry = 0;
    ASSERT_EQ(OfflineStoreFind(store, id, &entry), kOfflineOk);
    OfflineEntry e;
    // Asks for more than was stored: the read clears the bits of the parts it can't deliver, and
    // still succeeds.
    e.mask = kOfflineMaskId | kOfflineMaskState | kOfflineMaskTitle | kOfflineMaskUrl | kOfflineMaskCredentials |
             kOfflineMaskRequest | kOfflineMaskReply | kOfflineMaskFormState;
    ASSERT_EQ(OfflineStoreRead(store, entry, &e), kOfflineOk);
    EXPECT_EQ(e.mask & (kOfflineMaskReply | kOfflineMaskFormState), 0u);  // never stored
    EXPECT_EQ(e.id, id);
    EXPECT_EQ(e.state, kOfflineRequestStored);
    EXPECT_EQ(e.title, u"Start page");
    EXPECT_EQ(e.credentials.user, "anna");
    EXPECT_EQ(e.credentials.password, "s3cret");
    ASSERT_NE(e.requestRecords, nullptr);
    ASSERT_EQ(e.requestRecords->GetCount(), 1);
    // Copies as many bytes as the original page has, so the stored record must match it byte for
    // byte from its start.
    EXPECT_EQ(Bytes(e.requestRecords->GetRecord(0), e.requestRecords->GetRecord(0) + page.size()), page);
}

// Two ids drawn one after the other must differ from each other and from 0.
TEST_F(OfflineStoreTest, UnknownIdIsNotFoundAndIdsAreUnique) {
    plat::ObjectId entry = 0;
    EXPECT_EQ(OfflineStoreFind(store, 77, &entry), kOfflineNotFound);
    const uint16_t a = addRequest("http://a.example/");
    const uint16_t b = addRequest("http://b.example/");
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
}

TEST_F(OfflineStoreTest, SamePageKeptByTwoRequestsIsHeldOnceWithTwoReferences) {
    PageSink sink;
    const Bytes page = storagePage("http://site.example/shared", 60);
    sink.add(page);
    addRequest("http://one.example/", &sink.sink);
    addRequest("http://two.example/", &sink.sink);
    qvr::StoreInfo info;
    ASSERT_EQ(qvr::StoreGetInfo(store->contentStore, &info), qvr::kStoreOk);
    // Two requests hold the page, but the content store has a single record for it.
    EXPECT_EQ(info.recordCount, 1u);
    EXPECT_EQ(bodyRefs(page), 2);
}

TEST_F(OfflineStoreTest, StatusListMarksFirstAndSecondPart) {
    const uint16_t a = addRequest("http://a.example/");
    const uint16_t b = addRequest("http://b.example/");
    const uint16_t c = addRequest("http://c.example/");
    // The counts 2 and 1 cut the list into a, b and then c: the first part gets
    // kOfflineListedFirst, the second kOfflineReplyError, and both get kOfflineStatusListed.
    importAll({OfflineStatusList(2, 1, {a, b, c, 999})});  // a fourth id beyond A + B is not read
    EXPECT_EQ(stateOf(a), kOfflineListedFirst | kOfflineStatusListed);
    EXPECT_EQ(stateOf(b), kOfflineListedFirst | kOfflineStatusListed);
    EXPECT_EQ(stateOf(c), kOfflineReplyError | kOfflineStatusListed);
}

// The counts promise two ids, but the record carries one. The whole list is refused, so even the
// id that is there keeps the state 0.
TEST_F(OfflineStoreTest, StatusListLongerThanItsRecordChangesNothing) {
    const uint16_t a = addRequest("http://a.example/");
    importAll({OfflineStatusList(2, 0, {a})});
    EXPECT_EQ(stateOf(a), 0);
}

// A reply start that announces 0 records is how a failed request is reported: the state gets the
// error bit and not kOfflineReplyStored.
TEST_F(OfflineStoreTest, ReplyWithNoRecordsMarksTheRequestAsError) {
    const uint16_t a = addRequest("http://a.example/");
    importAll({OfflineReplyStart(0, a), storagePage("http://a.example/", 60)});
    EXPECT_EQ(stateOf(a), kOfflineReplyError);
}

TEST_F(OfflineStoreTest, ReplyFilesItsAnnouncedRecordsAndDropsTheRest) {
    const uint16_t a = addRequest("http://a.example/");
    const Bytes first = storagePage("http://a.example/", 60);
    const Bytes second = storagePage("http://a.example/img", 60, 9);
    const Bytes third = storagePage("http://a.example/extra", 60);
    // The reply start announces two records, so the first two pages are filed and the third
    // reaches neither the reply list nor the content store.
    importAll({OfflineReplyStart(2, a), first, second, third});
    EXPECT_EQ(stateOf(a), kOfflineReplyStored);

    plat::ObjectId entry = 0;
    ASSERT_EQ(OfflineStoreFind(store, a, &entry), kOfflineOk);
    OfflineEntry e;
    e.mask = kOfflineMaskReply;
    ASSERT_EQ(OfflineStoreRead(store, entry, &e), kOfflineOk);
    ASSERT_NE(e.replyRecords, nullptr);
    ASSERT_EQ(e.replyRecords->GetCount(), 2);
    EXPECT_EQ(qvr::RecordUrl(e.replyRecords->GetRecord(1)), std::string("http://a.example/img"));
    uint32_t key = 0;
    EXPECT_EQ(qvr::StoreFind(store->contentStore, "http://a.example/extra", &key), qvr::kStoreNotFound);
}

TEST_F(OfflineStoreTest, SecondReplyReleasesTheBodiesOfTheFirst) {
    const uint16_t a = addRequest("http://a.example/");
    const Bytes old = storagePage("http://a.example/old", 60);
    importAll({OfflineReplyStart(1, a), old});
    // The new reply start replaces the earlier reply. That reply held the only reference to the
    // old page, so its body leaves the content store and the state changes from stored to error.
    importAll({OfflineReplyStart(0, a)});
    EXPECT_EQ(stateOf(a), kOfflineReplyError);
    uint32_t key = 0;
    EXPECT_EQ(qvr::StoreFind(store->contentStore, "http://a.example/old", &key), qvr::kStoreNotFound);
}

TEST_F(OfflineStoreTest, ReplyToUnknownRequestIsDroppedWithItsContent) {
    const uint16_t a = addRequest("http://a.example/");
    // The store holds a single entry, so the next number belongs to no request. Should a be 65535,
    // the cast gives 0, which names no entry either.
    const uint16_t unknown = static_cast<uint16_t>(a + 1);
    importAll({OfflineReplyStart(1, unknown), storagePage("http://x.example/", 60)});
    // No entry is made up for the unknown id, and the page below must not stay behind as a body
    // that no entry refers to.
    EXPECT_EQ(store->database->count(), 1u);
    uint32_t key = 0;
    EXPECT_EQ(qvr::StoreFind(store->contentStore, "http://x.example/", &key), qvr::kStoreNotFound);
}

TEST_F(OfflineStoreTest, DamagedReplyListReadsAsNone) {
    const uint16_t a = addRequest("http://a.example/");
    plat::ObjectId entry = 0;
    ASSERT_EQ(OfflineStoreFind(store, a, &entry), kOfflineOk);
    // A count that promises more entries than the BLOB holds.
    store->database->write(entry, {plat::Property::ofBlob(kOfflinePropReply, {9, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0})});
    OfflineEntry e;
    e.mask = kOfflineMaskReply;
    // The read succeeds as a whole; the damaged list shows only in the cleared mask bit and the
    // null record set. Its count of 9 would need 4 + 9 * 8 = 76 bytes, and the BLOB has 12.
    ASSERT_EQ(OfflineStoreRead(store, entry, &e), kOfflineOk);
    EXPECT_EQ(e.replyRecords, nullptr);
    EXPECT_EQ(e.mask, 0u);
}

// Reads the property as it lies in the database, past the decoding of OfflineStoreRead. The result
// points into keep, so keep must outlive it and stay unchanged. Null means no such entry, a failed
// read or a missing property.
const plat::Property* rawProperty(OfflineStore* store, uint16_t id, uint16_t property,
                                  std::vector<plat::Property>& keep) {
    plat::ObjectId entry = 0;
    if (OfflineStoreFind(store, id, &entry) != kOfflineOk ||
        !store->database->seek(plat::SeekType::ByObjectId, entry)) {
        return nullptr;
    }
    const std::vector<uint16_t> wanted = {property};
    auto props = store->database->read(&wanted);
    if (!props) {
        return nullptr;
    }
    keep = std::move(*props);
    return keep.empty() || keep[0].missing ? nullptr : &keep[0];
}

TEST_F(OfflineStoreTest, CredentialsAreSealedAndOlderPlainOnesStillRead) {
    const OfflineCredentials credentials{"anna", "s3cret"};
    const uint16_t id = addRequest("http://a.example/", nullptr, &credentials);
    std::vector<plat::Property> keep;
    const plat::Property* raw = rawProperty(store, id, kOfflinePropCredentials, keep);
    ASSERT_NE(raw, nullptr);
    // Built from the whole byte range, so that the searches below also look behind zero bytes.
    const std::string stored(raw->blob.begin(), raw->blob.end());
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    EXPECT_EQ(stored.find("anna"), std::string::npos);
    EXPECT_TRUE(plat::isProtectedBlob(raw->blob.data(), raw->blob.size()));

    plat::ObjectId entry = 0;
    ASSERT_EQ(OfflineStoreFind(store, id, &entry), kOfflineOk);
    struct Case {
        const char* what;
        std::vector<uint8_t> blob;
        bool reads;
        std::string user, password;
    } cases[] = {
        {"plain pair of an older store", {'b', 'o', 'b', 0, 'p', 'w', 0}, true, "bob", "pw"},
        {"user only", {'b', 'o', 'b'}, true, "bob", ""},
        {"altered seal",
         [&] {
             // Copies the sealed bytes and flips one bit of the last one, which is enough for the
             // seal to be refused.
             auto b = raw->blob;
             b.back() ^= 1;
             return b;
         }(),
         false, "", ""},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same property of one entry. The sealed original stays untouched
        // in keep.
        store->database->write(entry, {plat::Property::ofBlob(kOfflinePropCredentials, c.blob)});
        OfflineEntry e;
        e.mask = kOfflineMaskCredentials;
        ASSERT_EQ(OfflineStoreRead(store, entry, &e), kOfflineOk) << c.what;
        // An altered seal doesn't make the read fail: it answers kOfflineOk, clears the mask bit
        // and leaves user and password empty.
        EXPECT_EQ((e.mask & kOfflineMaskCredentials) != 0, c.reads) << c.what;
        EXPECT_EQ(e.credentials.user, c.user) << c.what;
        EXPECT_EQ(e.credentials.password, c.password) << c.what;
    }
}

TEST_F(OfflineStoreTest, IdZeroIsNeverGivenAndNamesNoEntry) {
    // A seed whose first number would make the id 0.
    unsigned seed = 0;
    // Looks for a seed by trial, with a bound so that the loop ends even if no seed gives 0.
    for (unsigned s = 1; s < 4000000 && seed == 0; ++s) {
        plat::deviceSrand(s);
        if (plat::deviceRand() == 0) {
            seed = s;
        }
    }
    ASSERT_NE(seed, 0u);
    // The search has already drawn the 0, so the generator is seeded again to make it the next
    // number drawn.
    plat::deviceSrand(seed);
    // The drawn number would have made the id 0, and the store gives 1 instead.
    EXPECT_EQ(addRequest("http://first.example/"), 1);

    // An entry of id 0 (written by an older store) is never found: not by a
    // reply, not by a status list.
    store->database->write(0, {plat::Property::ofU16(kOfflinePropId, 0), plat::Property::ofU32(kOfflinePropState, 0)});
    plat::ObjectId entry = 0;
    EXPECT_EQ(OfflineStoreFind(store, 0, &entry), kOfflineNotFound);
    // Counted after the entry of id 0 was planted, so an equal count below means that the import
    // added nothing.
    const DWORD entries = store->database->count();
    importAll({OfflineStatusList(1, 0, {0}), OfflineReplyStart(1, 0), storagePage("http://zero.example/", 60)});
    EXPECT_EQ(store->database->count(), entries);
    uint32_t key = 0;
    EXPECT_EQ(qvr::StoreFind(store->contentStore, "http://zero.example/", &key), qvr::kStoreNotFound);
    // OfflineStoreFind refuses the id 0, so the planted entry is looked up by its property value
    // directly.
    ASSERT_TRUE(store->database->seekValue(plat::SeekType::ValueFirstEqual, plat::Property::ofU16(kOfflinePropId, 0)));
    const std::vector<uint16_t> wanted = {kOfflinePropState};
    auto props = store->database->read(&wanted);
    ASSERT_TRUE(props);
    // Neither the status list nor the reply start for id 0 changed the planted entry.
    EXPECT_EQ((*props)[0].asU32(), 0u);
}

TEST_F(OfflineStoreTest, RepliesWhoseLengthsDoNotFitChangeNothing) {
    const uint16_t a = addRequest("http://a.example/");
    plat::ObjectId current = 0;
    // A reply start is 4 header bytes and three 16-bit numbers, 10 in all. The call sets current
    // to the entry of a, which the records after it are filed under.
    ASSERT_EQ(OfflineStoreAddReply(store, &current, OfflineReplyStart(2, a).data(), 10), kOfflineOk);
    const Bytes page = storagePage("http://a.example/p", 60);
    Bytes cut = page;
    cut.resize(page.size() - 1);
    Bytes longForm = {2, 0, 0xFF, 0xFF, 0, 0};  // a long-form header needs 8 bytes
    Bytes inner = page;
    inner[20] = 0x7F;  // its address child claims more than the page holds
    struct Case {
        const char* what;
        // A reference is enough even for the temporary in the last case: brace initialisation of
        // the aggregate keeps it alive as long as the array.
        const Bytes& record;
        uint32_t size;
    } cases[] = {
        {"cut short", cut, static_cast<uint32_t>(cut.size())},
        {"long form cut", longForm, static_cast<uint32_t>(longForm.size())},
        {"three bytes", page, 3},
        {"child beyond its parent", inner, static_cast<uint32_t>(inner.size())},
        {"reply start cut", OfflineReplyStart(2, a), 9},
    };
    for (const Case& c : cases) {
        // Each case gets its own copy, so a refused record can't move the position that the last
        // call below relies on.
        plat::ObjectId where = current;
        EXPECT_EQ(OfflineStoreAddReply(store, &where, c.record.data(), c.size), kOfflineBadArgument) << c.what;
    }
    uint32_t key = 0;
    EXPECT_EQ(qvr::StoreFind(store->contentStore, "http://a.example/p", &key), qvr::kStoreNotFound);
    // The refusals left the reply open: the same page, passed whole, is still accepted and filed.
    EXPECT_EQ(OfflineStoreAddReply(store, &current, page.data(), static_cast<uint32_t>(page.size())), kOfflineOk);
    EXPECT_EQ(qvr::StoreFind(store->contentStore, "http://a.example/p", &key), qvr::kStoreOk);
}

// A valid BLOB is a 32-bit little-endian count and 8 bytes for each entry: 1 entry needs 12 bytes,
// 2 need 20. An empty BLOB lacks even the count, and a count of 0xFFFFFFFF asks for a size that
// doesn't fit in 32 bits.
TEST(OfflineRecordList, CountMustMatchSize) {
    struct Case {
        Bytes blob;
        bool valid;
    } cases[] = {
        {{}, false},
        {{0, 0, 0, 0}, true},
        {{1, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0}, true},
        {{1, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0}, false},
        {{2, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0}, false},
        {{0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseOfflineRecordList(c.blob).has_value(), c.valid) << c.blob.size();
    }
}

TEST(OfflinePageFilePath, NameIsCutSoThatTheFullNameFits) {
    const std::u16string folder = u"\\My Documents";
    const auto plain = OfflineReplyImport::PageFilePath(folder, "news");
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, u"\\My Documents\\news.bxd");

    const auto cut = OfflineReplyImport::PageFilePath(folder, std::string(400, 'n'));
    ASSERT_TRUE(cut);
    // The folder takes 13 characters, the separator 1 and ".bxd" 4, which leaves 241 of the 400
    // for the name.
    EXPECT_EQ(cut->size(), 259u);
    EXPECT_EQ(cut->substr(cut->size() - 4), u".bxd");

    EXPECT_TRUE(OfflineReplyImport::PageFilePath(std::u16string(254, u'f'), "x"));   // 254 + 1 + 4 = 259: empty name
    EXPECT_FALSE(OfflineReplyImport::PageFilePath(std::u16string(255, u'f'), "x"));  // even the folder is too long
    // Names holding a path separator, a drive colon or a control character, and the name "..",
    // give no path at all; they aren't repaired.
    for (const char* name : {"..\\Windows\\x", "a/b", "..", "c:x", "a\x01"}) {
        EXPECT_FALSE(OfflineReplyImport::PageFilePath(folder, name)) << name;
    }
}

// Reads the file from the host directory behind the device's file system. The text "<missing>"
// keeps an absent file apart from an empty one, whose content is "".
std::string hostFile(const velmora::test::TempDeviceRoot& device, const std::string& name) {
    std::ifstream in(device.files() / "My Documents" / name, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("<missing>");
}

TEST_F(OfflineStoreTest, PageFileGetsItsRecordsPaddedWithZeros) {
    plat::createDirectory(u"\\My Documents");
    const Bytes page = storagePage("http://a.example/", 60, 7, 61);
    // The second page file start ends the first file and opens another, which stays empty because
    // no record follows it.
    importAll({pageFileStart("news"), page, pageFileStart("empty")});
    Bytes expected = page;
    // The page built with 61 gets three zero bytes behind it; the one built with 64 in the package
    // test below gets none.
    expected.insert(expected.end(), 3, 0);
    EXPECT_EQ(hostFile(device, "news.bxd"), std::string(expected.begin(), expected.end()));
    EXPECT_EQ(hostFile(device, "empty.bxd"), "");
}

TEST_F(OfflineStoreTest, PackageRecordsAreImportedUntilAPackageOfAnotherType) {
    plat::createDirectory(u"\\My Documents");
    const Bytes page = storagePage("http://a.example/", 60, 7, 64);
    // Records inside an "OPkg" package are handled like top-level ones. The "XPkg" package isn't
    // just skipped: it ends the import, so the page file start after it isn't reached either.
    importAll({package("OPkg", {pageFileStart("first"), page}), package("XPkg", {pageFileStart("second")}),
               pageFileStart("third")});
    EXPECT_EQ(hostFile(device, "first.bxd"), std::string(page.begin(), page.end()));
    EXPECT_EQ(hostFile(device, "second.bxd"), "<missing>");
    EXPECT_EQ(hostFile(device, "third.bxd"), "<missing>");
}

TEST_F(OfflineStoreTest, ContentAfterAnUnusablePageFileNameGoesNowhere) {
    plat::createDirectory(u"\\My Documents");
    const uint16_t a = addRequest("http://a.example/");
    // The refused name still ends the filing under the reply: the page that follows lands neither
    // in a file nor in the content store. The request counts as stored all the same, since its
    // reply start was accepted.
    importAll({OfflineReplyStart(1, a), pageFileStart("..\\evil"), storagePage("http://a.example/", 60)});
    EXPECT_EQ(stateOf(a), kOfflineReplyStored);
    uint32_t key = 0;
    EXPECT_EQ(qvr::StoreFind(store->contentStore, "http://a.example/", &key), qvr::kStoreNotFound);
    EXPECT_EQ(hostFile(device, "..\\evil.bxd"), "<missing>");
}

TEST(OfflineStoreOpen, NeedsHandleAndName) {
    // This test stands outside the fixture, which would open a store of its own, so it sets up its
    // device root itself.
    velmora::test::TempDeviceRoot device;
    OfflineStore* store = nullptr;
    EXPECT_EQ(OfflineStoreOpen(nullptr, u"Velmora", nullptr, nullptr), kOfflineBadArgument);
    EXPECT_EQ(OfflineStoreOpen(&store, u"", nullptr, nullptr), kOfflineBadArgument);
    // With a path as third argument the store gets its own volume, hence the handle checked below.
    // The database name is the given name with ".Offline" added.
    ASSERT_EQ(OfflineStoreOpen(&store, u"Velmora", u"\\offline.vol", nullptr), kOfflineOk);
    EXPECT_NE(store->volume, 0u);
    EXPECT_EQ(store->database->info().name, u"Velmora.Offline");
    OfflineStoreClose(&store);
    // Closing also clears the caller's handle.
    EXPECT_EQ(store, nullptr);
}

}  // namespace
}  // namespace qvrweb

namespace qvrweb {
namespace {

TEST(DefaultContentHandler, SwallowsRepliesOfUnclaimedKinds) {
    qvr::ContentHandlerRegistry registry;
    // The default handler is the only one registered, so the kinds 0, 5 and 99 must all end up
    // with it.
    ASSERT_EQ(registry.add(DefaultContentHandler::handler(), 0), 0);
    for (uint32_t kind : {0u, 5u, 99u}) {
        qvr::ContentStream* stream = nullptr;
        ASSERT_EQ(registry.createStream(kind, &stream), 0) << kind;
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->table->getMode(stream), DefaultContentHandler::kStreamMode);
        qvr::StoreRecordSet* records = qvr::StoreRecordSet::Create();
        EXPECT_EQ(stream->table->start(stream, records, nullptr), 0);
        records->Release();  // the stream keeps no reference
        // The record set has already been released by the test, so notify and onEnd must manage
        // without it.
        EXPECT_EQ(stream->table->notify(stream), 0);
        EXPECT_EQ(stream->table->onEnd(stream), 0);
        // A new stream holds one reference, so the count goes to 2, back to 1 and then to 0.
        EXPECT_EQ(stream->table->addRef(stream), 2);
        EXPECT_EQ(stream->table->release(stream), 1);
        EXPECT_EQ(stream->table->release(stream), 0);
    }
}

}  // namespace
}  // namespace qvrweb
