/*
 * Follows "file" and "snap" addresses from the URL text to the records a loader receives, without
 * a widget. Tests write files to the device, then either navigate through the process's dispatch
 * or start a fetcher directly, and a recording loader notes the order of the calls it gets. A
 * delivery runs begin, records, complete, end, while a refusal stops at begin, error. References
 * matter throughout: a fetcher keeps its file open, and the delivered records and the recorder
 * keep the fetcher, so attempts to delete the file show who still holds it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/FileFetcher.h"
#include "browser/FileRequest.h"
#include "browser/FileSchemeFactory.h"
#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/requests/UrlRecord.h"
#include "engine/browser/schemes/NavigationDispatch.h"
#include "engine/browser/schemes/SchemeRegistry.h"
#include "platform/Error.h"
#include "platform/fs/File.h"
#include "platform/text/WideText.h"
#include "tests/browser/PageFiles.h"
#include "tests/support/DeviceFixture.h"

namespace qvrweb::test {
namespace {

using qvr::Fetcher;
using qvr::LoaderSink;
using qvr::NavigationParams;
using qvr::NavRequest;
using qvr::RecordSet;

// A loader that writes down what a fetcher tells it. It keeps the record set
// and the fetcher of the last delivery, as a document would.
struct RecordingSink {
    // Must stay the first member: recorder() casts a pointer to it back to the whole struct.
    LoaderSink sink;
    std::vector<std::string> calls;
    std::vector<std::string> delivered;  // address texts of the records at OnComplete
    // Counted references taken in the records callback and given back by drop().
    RecordSet* records = nullptr;
    Fetcher* fetcher = nullptr;
    std::u16string caption;
    std::u16string message;
    // Tells absent texts from empty ones, which caption and message cannot do because a null text
    // is stored there as an empty string.
    bool errorWithoutTexts = false;

    RecordingSink();
    ~RecordingSink() { drop(); }
    // Clears each pointer after releasing it, so it can run again: on a new delivery, from a test,
    // and in the destructor.
    void drop() {
        if (records) {
            records->Release();
            records = nullptr;
        }
        if (fetcher) {
            fetcher->table->release(fetcher);
            fetcher = nullptr;
        }
    }
};

RecordingSink* recorder(LoaderSink* sink) { return reinterpret_cast<RecordingSink*>(sink); }

// The entries are matched to the table's slots by position, so their order must follow
// LoaderSinkTable. Both reference counting slots just answer 1, because a recorder is owned by the
// test that declares it and is not freed through its count.
const qvr::LoaderSinkTable kRecordingTable = {
    [](LoaderSink*) -> int32_t { return 1; },
    [](LoaderSink*) -> int32_t { return 1; },
    [](LoaderSink* s, NavigationParams*) -> int32_t {
        recorder(s)->calls.push_back("begin");
        return qvr::kBeginFetch;
    },
    [](LoaderSink* s, RecordSet* records, Fetcher* fetcher) -> int32_t {
        RecordingSink* r = recorder(s);
        // The previous delivery is let go before the new one is kept. When the same fetcher
        // delivers twice, the test's own reference keeps it alive between the release here and the
        // addRef below.
        r->drop();
        r->calls.push_back("records");
        records->AddRef();
        fetcher->table->addRef(fetcher);
        r->records = records;
        r->fetcher = fetcher;
        return 0;
    },
    [](LoaderSink* s) -> int32_t {
        RecordingSink* r = recorder(s);
        r->calls.push_back("complete");
        r->delivered.clear();
        // Reads the set stored by the records callback, so complete must come after records. The
        // addresses are copied as text and can still be compared once drop() has released the set.
        for (int32_t i = 0; i < r->records->GetCount(); ++i) {
            const char* url = qvr::RecordUrl(r->records->GetRecord(i));
            // A std::string cannot be built from a null pointer, so a record without an address
            // gets a marker.
            r->delivered.push_back(url ? url : "(none)");
        }
        return 0;
    },
    [](LoaderSink* s, int32_t) -> int32_t {
        recorder(s)->calls.push_back("cancel");
        return 0;
    },
    [](LoaderSink* s, uintptr_t caption, uintptr_t message) -> int32_t {
        RecordingSink* r = recorder(s);
        r->calls.push_back("error");
        // The texts arrive as integers holding pointers, with 0 for none. They are copied below,
        // so a test does not use those pointers after the callback returns.
        r->errorWithoutTexts = caption == 0 && message == 0;
        r->caption = caption ? reinterpret_cast<const char16_t*>(caption) : u"";
        r->message = message ? reinterpret_cast<const char16_t*>(message) : u"";
        return 0;
    },
    [](LoaderSink* s) -> int32_t {
        recorder(s)->calls.push_back("end");
        return 0;
    },
    nullptr,
    nullptr,
    nullptr,
};

// Defined down here because it needs the table, and the table's callbacks need the complete
// struct.
RecordingSink::RecordingSink() : sink{&kRecordingTable, nullptr} {}

using Calls = std::vector<std::string>;
const Calls kDelivered = {"begin", "records", "complete", "end"};
// An error takes the place of records and complete, and no end follows it.
const Calls kRefused = {"begin", "error"};

class FileSchemeTest : public velmora::test::DeviceTest {
protected:
    // Runs before each test although the ids last for the process; a repeated registration
    // succeeds and changes nothing.
    void SetUp() override { ASSERT_TRUE(RegisterFileSchemes()); }

    // Writes a file of the device; My Documents is made first when missing.
    static void put(const std::u16string& path, const Bytes& bytes) {
        // The result is ignored because the folder may already be there.
        plat::createDirectory(u"\\My Documents");
        // ASSERT leaves only put() when the write fails. The failure is recorded, but the calling
        // test carries on.
        ASSERT_TRUE(plat::writeWholeFile(path, bytes.data(), bytes.size())) << plat::wideToUtf8(path);
    }
    static void makeFolder(const std::u16string& path) { plat::createDirectory(path); }

    // Opens a URL the way the widget does, into `into`.
    int32_t open(const std::string& url, RecordingSink& into) {
        NavigationParams params;
        return qvr::NavigationDispatch::process().navigate(url.c_str(), &params, &into.sink);
    }

    // Starts `fetcher` on a request for `url` made by the file factory (file
    // and snap) or as an http link.
    static int32_t startOn(Fetcher* fetcher, const std::string& url, RecordingSink& into, bool link = false) {
        NavigationParams params;
        if (link) {
            // The address is parsed under the http scheme whatever its own prefix is, so even
            // "nc:image/a" can be offered as a link.
            EXPECT_EQ(qvr::UrlRecord::parse(url.c_str(), qvr::kSchemeHttp, &params.request), 0);
        } else {
            EXPECT_EQ(qvr::NavigationDispatch::process().requestForUrl(url.c_str(), &params.request), 0);
        }
        const int32_t result = fetcher->table->start(fetcher, &params, &into.sink);
        // Starting does not take over the caller's reference, so it is released here whether the
        // fetcher accepted the request or answered -1.
        params.request->table->release(params.request);
        return result;
    }

    const Bytes pageA = page("http://site/a", {}, 1);
    const Bytes imageA = page("nc:image/a", {}, 2);
    const Bytes pageB = page("http://site/b");
    const Bytes saved = pageFile({pageA, imageA, pageB});
};

TEST_F(FileSchemeTest, RegistersFileAndSnapOnce) {
    const int32_t file = FileSchemeFactory::fileSchemeId();
    const int32_t snap = FileSchemeFactory::snapSchemeId();
    EXPECT_NE(file, 0);
    EXPECT_NE(snap, 0);
    EXPECT_NE(file, snap);
    // Ids handed out at registration carry this bit. The cast to unsigned keeps the mask test
    // clear of the sign.
    EXPECT_NE(static_cast<uint32_t>(file) & qvr::kAssignedSchemeIdBit, 0u);
    EXPECT_TRUE(RegisterFileSchemes());
    EXPECT_EQ(FileSchemeFactory::fileSchemeId(), file);
    EXPECT_EQ(FileSchemeFactory::snapSchemeId(), snap);
    qvr::SchemeFactory* factory = FileSchemeFactory::factory();
    // Both calls answer 1, so the factory's lifetime does not follow its references.
    EXPECT_EQ(factory->table->addRef(factory), 1);
    EXPECT_EQ(factory->table->release(factory), 1);
}

TEST_F(FileSchemeTest, RequestSplitsPathAndQuery) {
    struct Case {
        const char* url;
        const char* path;
        bool hasQuery;
        const char* query;
    };
    const Case cases[] = {
        {"file:\\My Documents\\page.qvr", "\\My Documents\\page.qvr", false, ""},
        {"file://\\a\\b.qvr?http://site/a?x=1", "\\a\\b.qvr", true, "http://site/a?x=1"},
        {"file:///My Documents/p.qvr", "/My Documents/p.qvr", false, ""},
        {"FILE:p.qvr", "p.qvr", false, ""},
        {"snap:news", "news", false, ""},
        {"snap:news?", "news", true, ""},
        {"snap", "", false, ""},
        {"file:?only", "", true, "only"},
    };
    for (const Case& c : cases) {
        NavRequest* request = nullptr;
        // The id 9 is passed straight in, so the split is tested without depending on the ids
        // given at registration.
        ASSERT_EQ(FileRequest::make(c.url, 9, &request), 0) << c.url;
        // A typed view of the same request, not a second reference; the one release below is
        // enough.
        const FileRequest* file = FileRequest::from(request);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->path(), c.path) << c.url;
        EXPECT_EQ(file->hasQuery(), c.hasQuery) << c.url;
        EXPECT_EQ(file->query(), c.query) << c.url;
        request->table->release(request);
    }
}

TEST_F(FileSchemeTest, RequestSlots) {
    NavRequest* one = nullptr;
    NavRequest* same = nullptr;
    NavRequest* other = nullptr;
    NavRequest* snap = nullptr;
    NavRequest* http = nullptr;
    ASSERT_EQ(FileRequest::make("file:\\a.qvr?x", 9, &one), 0);
    ASSERT_EQ(FileRequest::make("file:\\a.qvr?x", 9, &same), 0);
    ASSERT_EQ(FileRequest::make("file:\\a.qvr?y", 9, &other), 0);
    // A different id from the 9 above, which is what makes this request belong to another scheme
    // in the comparisons.
    ASSERT_EQ(FileRequest::make("snap:a", 10, &snap), 0);
    ASSERT_EQ(qvr::UrlRecord::parse("http://site/a", qvr::kSchemeHttp, &http), 0);

    EXPECT_EQ(one->table->compare(one, same), qvr::kSameDocument);
    // The paths are equal and only the queries differ, so the query counts towards being the same
    // document.
    EXPECT_EQ(one->table->compare(one, other), qvr::kDifferentDocument);
    EXPECT_EQ(one->table->compare(one, snap), qvr::kOtherScheme);
    EXPECT_EQ(one->table->compare(one, http), qvr::kOtherScheme);

    int32_t scheme = 0;
    EXPECT_EQ(one->table->getScheme(one, &scheme), 0);
    EXPECT_EQ(scheme, 9);
    // Preset to a value other than 0, so that the check below proves the slot was written.
    uint8_t fragment = 7;
    EXPECT_EQ(one->table->hasFragment(one, &fragment), 0);
    EXPECT_EQ(fragment, 0);

    char* text = nullptr;
    int32_t length = 0;
    EXPECT_EQ(one->table->getUrl(one, &text, &length), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "file:\\a.qvr?x");
    // "file:" is 5 characters, "\a.qvr" is 6 and "?x" is 2, which makes 13.
    EXPECT_EQ(length, 13);  // without the NUL
    // The text is a copy that belongs to the caller, to be freed with the engine's own memFree.
    qvr::memFree(text);
    // A request without extra data fails and overwrites both outputs, so the freed pointer and the
    // old length of 13 do not remain.
    EXPECT_EQ(one->table->getExtra(one, &text, &length), -1);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(length, -1);

    EXPECT_EQ(one->table->addRef(one), 2);
    EXPECT_EQ(one->table->release(one), 1);
    for (NavRequest* r : {one, same, other, snap, http}) {
        // A final count of 0 for each request shows that the slots called above left no reference
        // behind.
        EXPECT_EQ(r->table->release(r), 0);
    }
}

TEST_F(FileSchemeTest, FileUrlDeliversAPageWithItsSubResources) {
    put(u"\\My Documents\\saved.qvr", saved);
    struct Case {
        std::string url;
        std::vector<std::string> page;
    };
    // Without a query the first page of the file is chosen. An empty query, or one naming a page
    // the file lacks, falls back to that page too and is not an error. Forward slashes reach the
    // same file as backslashes.
    const Case cases[] = {
        {"file:\\My Documents\\saved.qvr", {"http://site/a", "nc:image/a"}},
        {"file://\\My Documents\\saved.qvr?http://site/b", {"http://site/b"}},
        {"file:///My Documents/saved.qvr?http://site/a", {"http://site/a", "nc:image/a"}},
        {"file:\\My Documents\\saved.qvr?http://site/none", {"http://site/a", "nc:image/a"}},
        {"file:\\My Documents\\saved.qvr?", {"http://site/a", "nc:image/a"}},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        EXPECT_EQ(open(c.url, sink), qvr::kNavigateDone) << c.url;
        EXPECT_EQ(sink.calls, kDelivered) << c.url;
        EXPECT_EQ(sink.delivered, c.page) << c.url;
        // The records are a copy the engine may write into.
        ASSERT_NE(sink.records, nullptr);
        qvr::RecordSet* records = sink.records;
        // The field is stored with its high byte first: 0 * 256 + 200 reads back as 200.
        uint8_t width[2] = {0, 200};
        qvr::SetField(records->GetRecord(0), qvr::kFieldPageWidth, width, 2);
        EXPECT_EQ(qvr::GetField(records->GetRecord(0), qvr::kFieldPageWidth), 200u);
        // An index equal to the count lies one past the last record and gives null.
        EXPECT_EQ(records->GetRecord(records->GetCount()), nullptr);
    }
}

TEST_F(FileSchemeTest, SnapOpensAnImportedPageInMyDocuments) {
    put(u"\\My Documents\\news.bxd", pageFile({pageB}));
    makeFolder(u"\\My Documents\\Sport");
    put(u"\\My Documents\\Sport\\results.bxd", saved);
    RecordingSink news;
    EXPECT_EQ(open("snap:news", news), qvr::kNavigateDone);
    EXPECT_EQ(news.calls, kDelivered);
    EXPECT_EQ(news.delivered, std::vector<std::string>{"http://site/b"});
    // The name "news" was placed in My Documents and given the .bxd ending.
    EXPECT_EQ(FileFetcher::openFileName(news.fetcher), u"\\My Documents\\news.bxd");

    RecordingSink results;
    EXPECT_EQ(open("snap:Sport\\results?http://site/b", results), qvr::kNavigateDone);
    EXPECT_EQ(results.delivered, std::vector<std::string>{"http://site/b"});
}

TEST_F(FileSchemeTest, SnapMakesMyDocumentsWhenMissing) {
    // The device must start without the folder, otherwise finding it at the end would prove
    // nothing.
    ASSERT_FALSE(plat::fileExists(u"\\My Documents"));
    RecordingSink sink;
    // A file that fails to open still counts as a finished navigation; the failure reaches the
    // loader through its error call.
    EXPECT_EQ(open("snap:news", sink), qvr::kNavigateDone);
    EXPECT_EQ(sink.calls, kRefused);
    EXPECT_EQ(sink.message, u"Unable to open file \\My Documents\\news.bxd\n\nFile not found");
    // The folder is made even though no file could be opened in it.
    EXPECT_TRUE(plat::fileExists(u"\\My Documents"));
}

TEST_F(FileSchemeTest, FilesThatCannotBeShownAreRefusedWithTheirError) {
    makeFolder(u"\\My Documents");
    makeFolder(u"\\Outside");
    // The content is valid, so a refusal of this file can only come from the way its path leaves
    // My Documents.
    put(u"\\Outside\\secret.bxd", saved);
    put(u"\\My Documents\\empty.qvr", {});
    Bytes truncated = saved;
    // Removing the last 5 bytes cuts into the final record and makes the whole file invalid,
    // although the first page is intact.
    truncated.resize(truncated.size() - 5);
    put(u"\\My Documents\\truncated.qvr", truncated);
    put(u"\\My Documents\\garbage.qvr", Bytes(64, 0xFF));
    put(u"\\My Documents\\loop.qvr",
        pageFile({page("http://site/a", block(subPage("nc:1"))), page("nc:1", block(subPage("http://site/a")))}));
    // The same page is packed under the wrong type here, and with a different last argument in the
    // next line, so the package itself is at fault and not its record.
    put(u"\\My Documents\\wrong.pdb", package({pageA}, "DATA"));
    put(u"\\My Documents\\locked.pdb", package({pageA}, "OPkg", 1));
    put(u"\\My Documents\\bad.pdb", package({Bytes{3, 0, 0, 9, 1, 2, 3, 4, 5}}));
    // The path has 14 + 250 + 4 = 268 characters. Its folder exists, yet the expected error is
    // "Path not found" and not "File not found".
    const std::string longName = "file:\\My Documents\\" + std::string(250, 'n') + ".qvr";

    struct Case {
        std::string url;
        std::u16string message;
    };
    // The message shows how far the file got: it could not be opened, could not be mapped, or was
    // mapped but not valid. The first two end with the system's error as words or as a bare
    // number. Paths appear as they were put together, with ".." left in. For the long name,
    // substr(5) removes "file:".
    const Case cases[] = {
        {"file:\\My Documents\\missing.qvr", u"Unable to open file \\My Documents\\missing.qvr\n\nFile not found"},
        {"file:\\Nowhere\\missing.qvr", u"Unable to open file \\Nowhere\\missing.qvr\n\nPath not found"},
        {"file:\\My Documents", u"Unable to open file \\My Documents\n\n5"},
        {"snap:..\\Outside\\secret", u"Unable to open file \\My Documents\\..\\Outside\\secret.bxd\n\n5"},
        {"snap:../Outside/secret", u"Unable to open file \\My Documents\\../Outside/secret.bxd\n\n5"},
        {"file:\\..\\..\\etc\\passwd", u"Unable to open file \\..\\..\\etc\\passwd\n\n5"},
        {longName, u"Unable to open file " + plat::ansiToWide(longName.substr(5)) + u"\n\nPath not found"},
        {"file:\\My Documents\\empty.qvr", u"Unable to map file \\My Documents\\empty.qvr\n\n1006"},
        {"file:\\My Documents\\truncated.qvr", u"File \\My Documents\\truncated.qvr is not a valid QVRWeb file."},
        {"file:\\My Documents\\garbage.qvr", u"File \\My Documents\\garbage.qvr is not a valid QVRWeb file."},
        {"file:\\My Documents\\loop.qvr", u"File \\My Documents\\loop.qvr is not a valid QVRWeb file."},
        {"file:\\My Documents\\wrong.pdb", u"File \\My Documents\\wrong.pdb is not a valid QVRWeb drovix file."},
        {"file:\\My Documents\\locked.pdb", u"File \\My Documents\\locked.pdb is not a valid QVRWeb drovix file."},
        {"file:\\My Documents\\bad.pdb", u"File \\My Documents\\bad.pdb is not a valid QVRWeb drovix file."},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, since the list of calls is not cleared between
        // navigations.
        RecordingSink sink;
        EXPECT_EQ(open(c.url, sink), qvr::kNavigateDone) << c.url;
        EXPECT_EQ(sink.calls, kRefused) << c.url;
        EXPECT_EQ(sink.caption, u"File") << c.url;
        EXPECT_EQ(sink.message, c.message) << c.url;
    }
}

TEST_F(FileSchemeTest, APackageIsDeliveredWholeAndOnlyALowerCasePdbIsOne) {
    put(u"\\My Documents\\QVRDrovix.pdb", package({pageA, imageA, pageB}));
    // A package without records is still delivered, with an empty set, whereas an empty .qvr file
    // is refused.
    put(u"\\My Documents\\empty.pdb", package({}));
    // Holds the page file format under a capital ending. Read as a package it could not give the
    // single page expected below.
    put(u"\\My Documents\\SAVED.PDB", saved);
    RecordingSink whole;
    EXPECT_EQ(open("file:\\My Documents\\QVRDrovix.pdb?http://site/b", whole), qvr::kNavigateDone);
    EXPECT_EQ(whole.calls, kDelivered);
    EXPECT_EQ(whole.delivered, (std::vector<std::string>{"http://site/a", "nc:image/a", "http://site/b"}));

    RecordingSink none;
    EXPECT_EQ(open("file:\\My Documents\\empty.pdb", none), qvr::kNavigateDone);
    EXPECT_EQ(none.calls, kDelivered);
    EXPECT_TRUE(none.delivered.empty());

    RecordingSink capitals;
    EXPECT_EQ(open("file:\\My Documents\\SAVED.PDB?http://site/b", capitals), qvr::kNavigateDone);
    EXPECT_EQ(capitals.calls, kDelivered);
    EXPECT_EQ(capitals.delivered, std::vector<std::string>{"http://site/b"});
}

TEST_F(FileSchemeTest, TheFetcherKeepsItsLastFileOpenUntilItOpensAnotherOrGoes) {
    put(u"\\My Documents\\one.qvr", saved);
    put(u"\\My Documents\\two.qvr", pageFile({pageB}));
    qvr::SchemeFactory* factory = FileSchemeFactory::factory();
    Fetcher* fetcher = nullptr;
    // The fetcher is created directly so that one and the same fetcher can be started on several
    // files. The test owns the reference it gets.
    ASSERT_EQ(factory->table->createFetcher(factory, nullptr, &fetcher), 0);
    EXPECT_EQ(FileFetcher::openFileName(fetcher), u"");

    RecordingSink sink;
    EXPECT_EQ(startOn(fetcher, "file:\\My Documents\\one.qvr", sink), 0);
    sink.drop();  // the delivered records are gone; the fetcher still holds the file
    EXPECT_EQ(FileFetcher::openFileName(fetcher), u"\\My Documents\\one.qvr");
    // A failed delete is the sign that the file is still open.
    EXPECT_FALSE(plat::deleteFile(u"\\My Documents\\one.qvr"));
    EXPECT_EQ(plat::lastError(), plat::kErrSharingViolation);

    // A file that fails leaves the one kept so far in place.
    EXPECT_EQ(startOn(fetcher, "file:\\My Documents\\missing.qvr", sink), 0);
    // The recorder is reused without clearing, so only the last call belongs to this start.
    EXPECT_EQ(sink.calls.back(), "error");
    EXPECT_EQ(FileFetcher::openFileName(fetcher), u"\\My Documents\\one.qvr");

    EXPECT_EQ(startOn(fetcher, "file:\\My Documents\\two.qvr", sink), 0);
    EXPECT_EQ(sink.delivered, std::vector<std::string>{"http://site/b"});
    // Opening the second file closed the first, which can now be deleted.
    EXPECT_TRUE(plat::deleteFile(u"\\My Documents\\one.qvr"));
    EXPECT_FALSE(plat::deleteFile(u"\\My Documents\\two.qvr"));

    // The delivered set and the sink (as a document) still hold the fetcher:
    // the file stays open until they are gone.
    EXPECT_EQ(fetcher->table->release(fetcher), 2);
    EXPECT_FALSE(plat::deleteFile(u"\\My Documents\\two.qvr"));
    sink.drop();
    EXPECT_TRUE(plat::deleteFile(u"\\My Documents\\two.qvr"));
}

TEST_F(FileSchemeTest, ALinkToAnotherPageOfTheOpenFileIsServedFromIt) {
    put(u"\\My Documents\\saved.qvr", saved);
    Fetcher* fetcher = nullptr;
    qvr::SchemeFactory* factory = FileSchemeFactory::factory();
    ASSERT_EQ(factory->table->createFetcher(factory, nullptr, &fetcher), 0);

    RecordingSink sink;
    // -1 means the fetcher declined. The recorder must hear nothing at all, so that the address
    // can still be offered elsewhere.
    EXPECT_EQ(startOn(fetcher, "http://site/b", sink, true), -1);  // no file open yet
    EXPECT_TRUE(sink.calls.empty());

    EXPECT_EQ(startOn(fetcher, "file:\\My Documents\\saved.qvr", sink), 0);
    sink.calls.clear();
    EXPECT_EQ(startOn(fetcher, "http://site/b", sink, true), 0);
    // A link served from the open file has no begin call; the records come at once.
    EXPECT_EQ(sink.calls, (Calls{"records", "complete", "end"}));
    EXPECT_EQ(sink.delivered, std::vector<std::string>{"http://site/b"});

    sink.calls.clear();
    EXPECT_EQ(startOn(fetcher, "http://site/elsewhere", sink, true), -1);
    EXPECT_EQ(startOn(fetcher, "nc:image/a", sink, true), -1);  // sub-resources are no pages
    EXPECT_TRUE(sink.calls.empty());
    // The recorder's references go first, then the test's own, which leaves nothing to keep the
    // file open.
    sink.drop();
    fetcher->table->release(fetcher);
}

TEST_F(FileSchemeTest, TheFinalAddressNamesTheFileAndThePage) {
    put(u"\\My Documents\\news.bxd", saved);
    RecordingSink sink;
    ASSERT_EQ(open("snap:news", sink), qvr::kNavigateDone);
    // Borrowed from the recorder without an addRef, so it is valid only while the recorder holds
    // its delivery.
    Fetcher* fetcher = sink.fetcher;
    ASSERT_NE(fetcher, nullptr);
    // Cancelling after the delivery has ended is accepted, and the fetcher can still build
    // addresses afterwards.
    EXPECT_EQ(fetcher->table->cancel(fetcher), 0);

    char* text = nullptr;
    int32_t length = 0;
    // Joins "file:", the path of the open file, a question mark and the page's address. The page
    // was opened as snap:news, yet the result names the real file.
    EXPECT_EQ(fetcher->table->resolveUrl(fetcher, nullptr, "http://site/a", &text, &length), 0);
    ASSERT_NE(text, nullptr);
    const std::string expected = "file:\\My Documents\\news.bxd?http://site/a";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(length, static_cast<int32_t>(expected.size()));
    qvr::memFree(text);

    // The cast gives both list elements the same type, which the loop needs to deduce it. Empty
    // and null names fail alike and reset both outputs.
    for (const char* name : {"", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(fetcher->table->resolveUrl(fetcher, nullptr, name, &text, &length), -1);
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(length, -1);
    }
    // The final address opens the same page again.
    RecordingSink again;
    EXPECT_EQ(open(expected, again), qvr::kNavigateDone);
    EXPECT_EQ(again.delivered, (std::vector<std::string>{"http://site/a", "nc:image/a"}));
}

TEST_F(FileSchemeTest, WithoutMemoryForTheMessageTheErrorComesWithoutTexts) {
    const std::u16string message = u"Unable to open file \\missing.qvr\n\nFile not found";
    // The hook picks its allocation by size alone: 48 characters and a terminator at 2 bytes each
    // make 98. The text must match the real message in length, or the wrong allocation would fail.
    const size_t messageBytes = (message.size() + 1) * sizeof(char16_t);
    qvr::setAllocationFailureHook([messageBytes](size_t size) { return size == messageBytes; });
    RecordingSink sink;
    EXPECT_EQ(open("file:\\missing.qvr", sink), qvr::kNavigateDone);
    // Removed before the checks, because the hook stays in force until it is replaced. The
    // navigation above uses EXPECT and not ASSERT, so this line is reached even when that check
    // fails.
    qvr::setAllocationFailureHook(nullptr);
    EXPECT_EQ(sink.calls, kRefused);
    EXPECT_TRUE(sink.errorWithoutTexts);
}

TEST_F(FileSchemeTest, WithoutMemoryForTheCopyTheFileCannotBeMapped) {
    put(u"\\My Documents\\saved.qvr", saved);
    const size_t fileSize = saved.size();
    // Only an allocation exactly as large as the file fails, which is the copy of its content. The
    // shorter error message can still be allocated and arrives with its text.
    qvr::setAllocationFailureHook([fileSize](size_t size) { return size == fileSize; });
    RecordingSink sink;
    EXPECT_EQ(open("file:\\My Documents\\saved.qvr", sink), qvr::kNavigateDone);
    qvr::setAllocationFailureHook(nullptr);
    EXPECT_EQ(sink.calls, kRefused);
    // Running out of memory for the copy is reported as a mapping failure, not as an invalid file.
    EXPECT_EQ(sink.message, u"Unable to map file \\My Documents\\saved.qvr\n\nOut of memory");
}

}  // namespace
}  // namespace qvrweb::test
