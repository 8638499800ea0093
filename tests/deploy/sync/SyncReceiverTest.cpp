// The desktop-sync receiver as the sync manager drives it: the library loaded
// by name, a package delivered in packets through the object handler, and the
// end of the synchronisation applying it.

#include <gtest/gtest.h>

#include <optional>

#include <cstring>
#include <string>
#include <vector>

#include "core/database/CQVRDatabase.h"
#include "deploy/sync/SyncProviderTypes.h"
#include "platform/Error.h"
#include "platform/bytes/ByteOrder.h"
#include "platform/clock/DeviceClock.h"
#include "platform/fs/File.h"
#include "platform/process/LibraryLoader.h"
#include "platform/ui/MessageBox.h"
#include "tests/core/database/support/ConnectionDbTestKit.h"
#include "tests/deploy/sync/ProgramWindow.h"
#include "tests/support/DeviceFixture.h"
#include "tools/pdbbuild/PalmDatabaseWriter.h"

using namespace velmora::test;

namespace {

// The received package and the two parts unpacked from it. After a synchronisation the first two
// files must be gone, while the page file stays for the browser.
const std::u16string kPackage = u"\\My Documents\\QVRSyncPkg.dat";
const std::u16string kConnectionFile = u"\\My Documents\\QVRChooserDB.pdb";
const std::u16string kPageFile = u"\\My Documents\\QVRDrovix.pdb";

// The two texts differ in version and in record counts: version 3 with one country against version
// 4 with two countries and two protocols. The counts therefore tell which of them was imported
// last.
constexpr const char* kFirstDatabase =
    "database \"QVRChooserDB\" version 3\n"
    "protocol 601=1 602=GSM\n"
    "country 203=262 201=Germany 204=DE 205=262\n";
constexpr const char* kSecondDatabase =
    "database \"QVRChooserDB\" version 4\n"
    "protocol 601=1 602=GSM\n"
    "protocol 601=3 602=GPRS\n"
    "country 203=262 201=Germany 204=DE 205=262\n"
    "country 203=208 201=France 204=FR 205=208\n";

using Bytes = std::vector<uint8_t>;

// Different fill values give packages of equal size but different content, so an overwritten page
// file is noticed. The second record is filled with fill + 1, which makes the two records
// distinguishable as well.
Bytes pagePackage(uint8_t fill = 0x5A) {
    velmora::pdbbuild::PalmDatabaseWriter writer;
    writer.setName("QVRDrovix");
    writer.setTypeAndCreator("OPkg", "QVRw");
    writer.addRecord(Bytes(700, fill));
    writer.addRecord(Bytes(900, static_cast<uint8_t>(fill + 1)));
    return writer.build();
}

// An empty part is written as size 0 and adds no bytes; that is how tests build packages with only
// one part.
Bytes package(const Bytes& connection, const Bytes& pages) {
    Bytes out;
    plat::bytes::appendBE32(out, static_cast<uint32_t>(connection.size()));
    plat::bytes::appendBE32(out, static_cast<uint32_t>(pages.size()));
    out.insert(out.end(), connection.begin(), connection.end());
    out.insert(out.end(), pages.begin(), pages.end());
    return out;
}

// Returns whether the file could be read. The caller's buffer is replaced even when it could not,
// so nothing from an earlier check is left in it.
bool deviceFile(const std::u16string& path, Bytes* bytes = nullptr) {
    Bytes read;
    bool present = plat::readWholeFile(path, read);
    if (bytes) {
        *bytes = read;
    }
    return present;
}

// The provider's exports, bound as the sync manager binds them.
struct Provider {
    // These signatures are written out by hand and must match the library's exports. The cast in
    // bind checks nothing, so a mismatch would show up only when the function is called.
    BOOL (*InitObjType)(const WCHAR*, ISyncObjectHandler**, UINT) = nullptr;
    UINT (*ObjectNotify)(SyncObjectNotify*) = nullptr;
    BOOL (*GetObjTypeInfo)(SyncObjTypeInfo*) = nullptr;
    BOOL (*ReportStatus)(const WCHAR*, UINT, UINT) = nullptr;
    HRESULT (*SyncData)(SyncDataRequest*) = nullptr;
};

// As ASSERT_NE returns from this helper alone, a missing export fails the test without stopping
// SetUp.
template <typename F>
void bind(const plat::Library& library, F*& slot, const char* name) {
    slot = reinterpret_cast<F*>(library.symbol(name));
    ASSERT_NE(slot, nullptr) << name;
}

class SyncReceiverTest : public DeviceTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::createDirectory(u"\\My Documents"));
        installBrowserSettingsKey();
        // Answers each message box at once, so no test waits for a user, and keeps its text so
        // that tests can require silence.
        previousResponder_ = plat::ui::setMessageBoxResponder([this](const plat::ui::MessageBoxRequest& request) {
            messages.push_back(request.text);
            return plat::ui::IDOK;
        });
        library_ = plat::Library::load(u"qvrsync.dll");
        ASSERT_TRUE(library_);
        bind(*library_, provider.InitObjType, "InitObjType");
        bind(*library_, provider.ObjectNotify, "ObjectNotify");
        bind(*library_, provider.GetObjTypeInfo, "GetObjTypeInfo");
        bind(*library_, provider.ReportStatus, "ReportStatus");
        bind(*library_, provider.SyncData, "SyncData");
    }
    void TearDown() override {
        // The library goes first, before the fakes it may have been using. The responder must be
        // put back because the one installed by SetUp holds a pointer to this fixture.
        library_.reset();
        plat::Library::clearFakes();
        plat::ui::setMessageBoxResponder(previousResponder_);
    }

    // The caller owns the one reference the new handler comes with and must release it.
    ISyncObjectHandler* makeHandler() {
        ISyncObjectHandler* handler = nullptr;
        EXPECT_TRUE(provider.InitObjType(u"Velmora", &handler, 1));
        return handler;
    }

    // The packets of one write transfer, `piece` bytes each.
    void transfer(const Bytes& bytes, size_t piece) {
        ISyncObjectHandler* handler = makeHandler();
        ASSERT_NE(handler, nullptr);
        // A default SyncSetup asks for a write; a read has to set its flag.
        SyncSetup write;
        ASSERT_EQ(handler->Setup(&write), S_OK);
        for (size_t at = 0; at < bytes.size(); at += piece) {
            // The last packet carries the remainder: 250 bytes in pieces of 100 go out as 100, 100
            // and 50. An empty transfer sends no packet at all.
            size_t n = std::min(piece, bytes.size() - at);
            ASSERT_EQ(handler->SetPacket(bytes.data() + at, static_cast<DWORD>(n)), S_OK);
        }
        EXPECT_EQ(handler->Reset(&write), S_OK);
        // A count of 0 proves that the provider kept no reference of its own to the handler.
        EXPECT_EQ(handler->Release(), 0u);
    }

    // A whole synchronisation delivering `bytes`.
    void synchronise(const Bytes& bytes, size_t piece = 100) {
        // The begin status must come before the transfer, since it deletes any package file
        // already there. The end status is what applies the package.
        EXPECT_TRUE(provider.ReportStatus(u"Velmora", kSyncStatusBegin, 0));
        transfer(bytes, piece);
        EXPECT_TRUE(provider.ReportStatus(u"Velmora", kSyncStatusEnd, 0));
    }

    // Gives the device known content, so that "unchanged" in the later checks means more than
    // "still empty". The count makes sure that the import really took place.
    void importFirstDatabase() {
        synchronise(package(palmFileFrom(kFirstDatabase), {}));
        ASSERT_EQ(CQVRDatabase().GetRecordCount(ELEM_COUNTRY), 1);
    }

    Provider provider;
    std::vector<std::u16string> messages;

private:
    std::optional<plat::Library> library_;
    plat::ui::MessageBoxResponder previousResponder_;
};

TEST_F(SyncReceiverTest, APackageReceivedInPiecesImportsTheDatabaseAndLeavesThePagesForTheBrowser) {
    importFirstDatabase();
    Bytes pages = pagePackage();
    // With 333 bytes to a packet, the first one holds the size header and the start of the
    // connection database together, so the receiver cannot rely on packets matching parts.
    synchronise(package(palmFileFrom(kSecondDatabase), pages), 333);

    CQVRDatabase db;
    // Two countries and version 4 can come only from the second database, so the first was
    // replaced and not kept.
    EXPECT_EQ(db.GetRecordCount(ELEM_COUNTRY), 2);
    EXPECT_EQ(db.GetRecordCount(ELEM_PROTOCOL), 2);
    EXPECT_EQ(db.GetVersion(ELEM_COUNTRY), 4u);
    Bytes left;
    ASSERT_TRUE(deviceFile(kPageFile, &left));
    EXPECT_EQ(left, pages);
    EXPECT_FALSE(deviceFile(kConnectionFile));
    EXPECT_FALSE(deviceFile(kPackage));
    EXPECT_TRUE(messages.empty());
}

TEST_F(SyncReceiverTest, DamagedPackagesLeaveEverythingAsItWas) {
    importFirstDatabase();
    // The fill differs from that of the delivered pages, so a page file written from a damaged
    // package would not compare equal.
    Bytes oldPages = pagePackage(0x11);
    putDeviceFile(kPageFile, oldPages);
    std::string before = dumpConnectionDatabase();

    Bytes connection = palmFileFrom(kSecondDatabase);
    Bytes pages = pagePackage();
    Bytes whole = package(connection, pages);
    Bytes notPalm(40, 0x33);
    Bytes recordOutside = connection;
    recordOutside[78] = 0x7F;  // the first record starts far behind the file's end
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"connection database cut short", Bytes(whole.begin(), whole.begin() + 8 + connection.size() / 2)},
        {"page package cut short", Bytes(whole.begin(), whole.end() - 1)},
        {"sizes far beyond the package",
         [&] {
             // Byte 0 is the high byte of the connection database's size, which becomes more than
             // 0x7F000000.
             Bytes b = whole;
             b[0] = 0x7F;
             return b;
         }()},
        {"size header cut short", Bytes(whole.begin(), whole.begin() + 6)},
        {"connection database is no Palm file", package(notPalm, {})},
        {"record outside the connection database", package(recordOutside, pages)},
    };
    // The cases share one device and run in turn, so each must leave it untouched for the next. A
    // package is refused as a whole: with only the last byte of the pages missing, the intact
    // connection database before them is not imported either.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        synchronise(c.bytes);
        EXPECT_EQ(dumpConnectionDatabase(), before);
        Bytes left;
        ASSERT_TRUE(deviceFile(kPageFile, &left));
        EXPECT_EQ(left, oldPages);
        EXPECT_FALSE(deviceFile(kConnectionFile));
        EXPECT_FALSE(deviceFile(kPackage));
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(SyncReceiverTest, PackagesCarryingNothingAreDeletedUnread) {
    importFirstDatabase();
    std::string before = dumpConnectionDatabase();
    Bytes moez = package(palmFileFrom(kSecondDatabase), {});
    // The mark replaces the first size, but a complete database still follows it. Only recognising
    // the mark keeps that database from being treated as content.
    std::memcpy(moez.data(), "moeZ", 4);
    for (const Bytes& bytes : {moez, Bytes{0, 0, 0}, Bytes(8, 0), Bytes(4, 0)}) {
        // Pieces of two bytes split the four-byte mark over two packets, and the three-byte
        // package arrives as two bytes and one.
        synchronise(bytes, 2);
        EXPECT_EQ(dumpConnectionDatabase(), before);
        EXPECT_FALSE(deviceFile(kConnectionFile));
        EXPECT_FALSE(deviceFile(kPageFile));
        EXPECT_FALSE(deviceFile(kPackage));
    }
}

TEST_F(SyncReceiverTest, APagePackageAloneClosesOnlyTheBrowser) {
    importFirstDatabase();
    std::string before = dumpConnectionDatabase();
    Bytes pages = pagePackage();
    // The steps of synchronise are spelled out because the windows must open after the begin
    // status, which would close both of them.
    EXPECT_TRUE(provider.ReportStatus(u"Velmora", kSyncStatusBegin, 0));
    ProgramWindow assistant(ProgramWindow::kPlainClass, u"Velmora");
    ProgramWindow browser(ProgramWindow::kBrowserClass, u"QVRWeb");
    // The whole package, about 1700 bytes, fits into a single packet here.
    transfer(package({}, pages), 4096);
    EXPECT_TRUE(provider.ReportStatus(u"Velmora", kSyncStatusEnd, 0));

    // The end status closes the browser, whose pages are being replaced. Without a connection
    // database in the package the assistant may stay open.
    EXPECT_FALSE(browser.isOpen());
    EXPECT_TRUE(assistant.isOpen());
    EXPECT_EQ(dumpConnectionDatabase(), before);
    Bytes left;
    ASSERT_TRUE(deviceFile(kPageFile, &left));
    EXPECT_EQ(left, pages);
}

TEST_F(SyncReceiverTest, BeginningClosesBothProgramsAndDeletesAnOldPackage) {
    // A complete package left over from an earlier run: if it survived the begin status, the end
    // status below would import it.
    putDeviceFile(kPackage, package(palmFileFrom(kFirstDatabase), {}));
    ProgramWindow assistant(ProgramWindow::kPlainClass, u"Velmora");
    ProgramWindow browser(ProgramWindow::kBrowserClass, u"QVRWeb");
    // Has the same class as the assistant's window and differs only in its title, so closing
    // windows by class alone would fail here.
    ProgramWindow other(ProgramWindow::kPlainClass, u"Notes");
    EXPECT_TRUE(provider.ReportStatus(u"Velmora", kSyncStatusBegin, 0));
    EXPECT_FALSE(assistant.isOpen());
    EXPECT_FALSE(browser.isOpen());
    EXPECT_TRUE(other.isOpen());
    EXPECT_FALSE(deviceFile(kPackage));
    // Ending without a package imports nothing.
    EXPECT_TRUE(provider.ReportStatus(u"Velmora", kSyncStatusEnd, 0));
    // The old package held a country table, so its absence shows that the package was discarded
    // and not applied.
    EXPECT_FALSE(CQVRDatabase::IsDatabaseExisting(ELEM_COUNTRY));
}

TEST_F(SyncReceiverTest, AWindowThatNeverClosesDoesNotHoldTheSynchronisation) {
    plat::VirtualClock clock;
    ProgramWindow stubborn(ProgramWindow::kPlainClass, u"Velmora", false);
    // The counter covers all program windows of the process, including those of earlier tests, so
    // only its growth says anything.
    int before = stubborn.closeRequests();
    EXPECT_TRUE(provider.ReportStatus(u"Velmora", kSyncStatusBegin, 0));
    EXPECT_TRUE(stubborn.isOpen());
    EXPECT_GT(stubborn.closeRequests() + 0, before);
}

// A stand-in for QVR_DLL that notes what it was asked to import.
std::u16string g_importedPath;
Bytes g_importedBytes;
// The entry point is a plain function pointer and cannot capture, hence the globals. The file has
// to be read during the call, because the provider deletes it afterwards.
BOOL recordingReset(const WCHAR* path) {
    g_importedPath = path;
    plat::readWholeFile(path, g_importedBytes);
    return TRUE;
}

TEST_F(SyncReceiverTest, TheDatabaseIsHandedToQvrDllBesideTheProviderAndDeletedAfterwards) {
    // From here on the provider finds this fake under the library's name, so the import is
    // recorded and no database is created.
    plat::Library::registerFake(u"QVR_DLL.dll", {{"ResetDBsFromPDB", reinterpret_cast<void*>(recordingReset)}});
    Bytes connection = palmFileFrom(kFirstDatabase);
    synchronise(package(connection, {}));
    EXPECT_EQ(g_importedPath, kConnectionFile);
    EXPECT_EQ(g_importedBytes, connection);
    EXPECT_FALSE(deviceFile(kConnectionFile));
    EXPECT_FALSE(deviceFile(kPackage));

    // A library without the entry point imports nothing; the files still go.
    plat::Library::clearFakes();
    // The earlier fake is cleared first, so the entry point is really absent and not left over
    // from the first half.
    plat::Library::registerFake(u"QVR_DLL.dll", {});
    // Emptied so that a path found below could only come from a new call.
    g_importedPath.clear();
    synchronise(package(connection, {}));
    EXPECT_TRUE(g_importedPath.empty());
    // Holds for both halves: the recording function imported nothing, and the second library had
    // nothing to call.
    EXPECT_FALSE(CQVRDatabase::IsDatabaseExisting(ELEM_COUNTRY));
    EXPECT_FALSE(deviceFile(kConnectionFile));
    EXPECT_FALSE(deviceFile(kPackage));
}

TEST_F(SyncReceiverTest, TheObjectHandlerAnswersItsTable) {
    ISyncObjectHandler* handler = makeHandler();
    ASSERT_NE(handler, nullptr);
    void* same = nullptr;
    // An arbitrary id: the handler returns itself for it and does not refuse it as unknown.
    SyncInterfaceId anyId{0x1234, 1, 2, {}};
    EXPECT_EQ(handler->QueryInterface(&anyId, &same), S_OK);
    EXPECT_EQ(same, handler);
    EXPECT_EQ(handler->QueryInterface(&anyId, nullptr), E_INVALIDARG);
    // The handler starts with one reference and the successful QueryInterface added a second, so
    // AddRef gives 3. The failed query with a null result pointer added none.
    EXPECT_EQ(handler->AddRef(), 3u);
    EXPECT_EQ(handler->Release(), 2u);

    EXPECT_EQ(handler->Setup(nullptr), E_INVALIDARG);
    EXPECT_EQ(handler->Reset(nullptr), E_INVALIDARG);
    SyncSetup read;
    read.read = TRUE;
    EXPECT_EQ(handler->Setup(&read), S_OK);
    // A read setup must not create the package file, as nothing is going to be received.
    EXPECT_FALSE(deviceFile(kPackage));
    // Both outputs start with values that are neither null nor 0, so the checks below prove that
    // GetPacket sets them itself.
    const BYTE* data = reinterpret_cast<const BYTE*>(&read);
    DWORD size = 99;
    EXPECT_EQ(handler->GetPacket(&data, &size), kSyncNoMorePackets);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(handler->GetPacket(nullptr, &size), E_INVALIDARG);
    EXPECT_EQ(handler->GetPacket(&data, nullptr), E_INVALIDARG);
    EXPECT_EQ(handler->Reset(&read), S_OK);

    // Packets without a package to hold them are refused, not dropped.
    const BYTE bytes[3] = {1, 2, 3};
    // The last setup was a read and has been reset, so no package file is open to take these
    // bytes.
    EXPECT_NE(handler->SetPacket(bytes, 3), S_OK);
    EXPECT_EQ(handler->SetPacket(nullptr, 3), E_INVALIDARG);
    EXPECT_EQ(handler->DeleteObject(nullptr), E_INVALIDARG);
    EXPECT_EQ(handler->DeleteObject(bytes), S_OK);
    // These two calls give back the reference from QueryInterface and the one from creation; the
    // handler must not be used after the second.
    EXPECT_EQ(handler->Release(), 1u);
    EXPECT_EQ(handler->Release(), 0u);
}

TEST_F(SyncReceiverTest, TheExportsAnswerTheManager) {
    // Without an object type name a null result pointer is accepted. With a name there has to be a
    // place for the handler, or the call fails.
    EXPECT_TRUE(provider.InitObjType(nullptr, nullptr, 0));
    EXPECT_FALSE(provider.InitObjType(u"Velmora", nullptr, 0));
    EXPECT_EQ(provider.ObjectNotify(nullptr), 0u);
    SyncObjectNotify notify{1, 2, 3};
    EXPECT_EQ(provider.ObjectNotify(&notify), 0u);

    SyncObjTypeInfo info;
    // Values other than 0, so that the zeros below are known to have been written by the call.
    info.objectCount = 5;
    info.totalSize = 500;
    EXPECT_TRUE(provider.GetObjTypeInfo(&info));
    EXPECT_EQ(info.objectCount, 0u);
    EXPECT_EQ(info.totalSize, 0u);
    EXPECT_FALSE(provider.GetObjTypeInfo(nullptr));
    EXPECT_TRUE(provider.ReportStatus(u"Velmora", 7, 0));

    BYTE answer[8] = {};
    // The size field works both ways: the buffer's capacity goes in and the length of the answer
    // comes out, here 8 and then 4.
    SyncDataRequest request{kSyncDataAnswerCode, answer, sizeof answer};
    EXPECT_EQ(provider.SyncData(&request), S_OK);
    EXPECT_EQ(request.dataSize, 4u);
    EXPECT_EQ(std::memcmp(answer, "QVRS", 4), 0);
    // Only the size when there is no buffer, or one too small to hold the answer.
    BYTE small[2] = {0, 0};
    SyncDataRequest tooSmall{kSyncDataAnswerCode, small, sizeof small};
    EXPECT_EQ(provider.SyncData(&tooSmall), S_OK);
    EXPECT_EQ(tooSmall.dataSize, 4u);
    // The two-byte buffer stays as it was; the answer is not written in part, though the call
    // still succeeds and reports the 4 bytes needed.
    EXPECT_EQ(small[0], 0);
    SyncDataRequest sizeOnly{kSyncDataAnswerCode, nullptr, 0};
    EXPECT_EQ(provider.SyncData(&sizeOnly), S_OK);
    EXPECT_EQ(sizeOnly.dataSize, 4u);
    // A request with another code also succeeds but is left alone: its size stays at 8, the value
    // passed in.
    SyncDataRequest other{2, answer, sizeof answer};
    EXPECT_EQ(provider.SyncData(&other), S_OK);
    EXPECT_EQ(other.dataSize, sizeof answer);
    EXPECT_EQ(provider.SyncData(nullptr), S_OK);
}

}  // namespace
