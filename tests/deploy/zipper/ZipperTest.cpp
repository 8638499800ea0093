#include "deploy/zipper/Zipper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "deploy/zipper/ArchiveReader.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/fs/FolderListing.h"
#include "platform/process/LibraryLoader.h"
#include "platform/process/NamedMutex.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/registry/RegistryKey.h"
#include "platform/shell/Shortcut.h"
#include "platform/text/WideText.h"
#include "tests/deploy/zipper/ZipperDevice.h"
#include "tests/support/DeviceFixture.h"

namespace {

using namespace zipper_test;
using velmora::test::TempDeviceRoot;

// What the stand-ins of the installed libraries and of the assistant saw.
struct Observed {
    std::u16string flatFilePath;
    std::string flatFileContent;
    // The installer passes 0 for both flags, so -1 means that the import was not called.
    int overrides = -1;
    int corporate = -1;
    int guestCalls = 0;
    int assistantStarts = 0;
    // Filled by the whileShown callback of the main test, while the success message is up.
    bool mutexHeldAtTheEnd = false;
    bool assistantGotMutex = false;
};
Observed observed;

extern "C" int fakeMakeDatabaseFromFlatFile(const WCHAR* path, int overrides, int corporate) {
    observed.flatFilePath = path;
    // The file is read during the call because the installer deletes it after the import.
    observed.flatFileContent = readFile(path);
    observed.overrides = overrides;
    observed.corporate = corporate;
    return 1;
}

extern "C" int fakeInitAsGuest() {
    ++observed.guestCalls;
    return 1;
}

const std::string kFlatFile = "flat file of the connection database";

// i * 31 alone would repeat every 256 bytes. The shifted term moves the pattern on: byte 0 is 0,
// while byte 256 is the low byte of 7936 + 2, which is 2. A piece put in the wrong place therefore
// shows in the comparison.
std::string bigFile() {
    std::string data(40000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 31 + (i >> 7));
    return data;
}

class ZipperTest : public ::testing::Test {
protected:
    void SetUp() override {
        observed = Observed();
        // Registry values belong to a device root, so each needs its own TopDir. The receiver is
        // selected last and stays current for tests that do not switch.
        plat::DeviceRoot::use(sender.path());
        setMailRoot();
        plat::DeviceRoot::use(receiver.path());
        setMailRoot();
        plat::Library::registerFake(
            u"QVR_DLL.dll", {{"MakeDatabaseFromFlatFile", reinterpret_cast<void*>(&fakeMakeDatabaseFromFlatFile)}});
        plat::Library::registerFake(u"QVRRender.dll", {{"InitAsGuest", reinterpret_cast<void*>(&fakeInitAsGuest)}});
        // The assistant is registered under its full installed path, the libraries under their
        // bare names.
        plat::ProcessLauncher::registerFake(u"\\Storage\\Velmora\\chooser.exe",
                                            [](const std::vector<std::u16string>& arguments) {
                                                ++observed.assistantStarts;
                                                EXPECT_TRUE(arguments.empty());
                                                // Asks for the mutex without initial ownership and
                                                // then waits for it, as a second user of the same
                                                // name would. The main test checks the outcome.
                                                auto mutex = plat::NamedMutex::create(Zipper::kMutexName, false);
                                                observed.assistantGotMutex = mutex && mutex->wait();
                                                return 0;
                                            });
    }

    // The fakes are registered outside the fixture and would otherwise still be there for the next
    // test.
    void TearDown() override {
        plat::Library::clearFakes();
        plat::ProcessLauncher::clearFakes();
    }

    // The suite installed on the sending device.
    void installSuiteOnSender() {
        // Leaves the sender selected, so a run that follows works on this folder.
        plat::DeviceRoot::use(sender.path());
        writeFile(u"\\Storage\\Velmora\\chooser.exe", "the assistant");
        writeFile(u"\\Storage\\Velmora\\QVR_DLL.dll", "the core library");
        writeFile(u"\\Storage\\Velmora\\dbFlat.txt", kFlatFile);
        writeFile(u"\\Storage\\Velmora\\big.bin", bigFile());
    }

    // Installs on the receiving device from an image carrying `package`.
    int installPackage(const std::string& package) {
        // Switches to the receiver and stays there. Anything needed from the sender must be read
        // before this call.
        plat::DeviceRoot::use(receiver.path());
        writeFile(u"\\My Documents\\Velmora.exe", selfInstallerImage(package));
        return Zipper::run({});
    }

    // The data is compressed twice: every proper member is a gzip stream, and the archive holding
    // the records is compressed again.
    int installArchive(const std::string& archive) { return installPackage(gzip(archive)); }

    static std::string member(const std::string& fileName, const std::string& content) {
        std::string data = gzip(content);
        // The record states the compressed size, since that is the number of bytes following the
        // "#".
        return archiveRecordHeader(archiveMemberName(fileName), data.size()) + data;
    }

    TempDeviceRoot sender;
    TempDeviceRoot receiver;
    // Declared last and so destroyed first: the message responder is restored before the device
    // roots go.
    MessageLog messages;
};

TEST_F(ZipperTest, PacksTheInstallFolderAndInstallsItOnAnotherDevice) {
    installSuiteOnSender();
    ASSERT_EQ(Zipper::run({u"/z"}), 0);
    EXPECT_TRUE(messages.shown().empty());
    // Only the package is left in the root folder.
    EXPECT_EQ(plat::listFiles(u"\\"), (std::vector<std::u16string>{u"ZipFile.gz"}));
    // Read now, while the sender is still the current device.
    std::string package = readFile(u"\\ZipFile.gz");

    std::string archive = gunzip(package);
    ArchiveReader reader({reinterpret_cast<const uint8_t*>(archive.data()), archive.size()});
    std::vector<std::string> names;
    ArchiveItem item;
    while (reader.next(item)) {
        ASSERT_EQ(item.kind, ArchiveItem::Kind::Member);
        names.push_back(item.name);
        if (item.name == "\\big.bin.gz") {
            // The first gunzip undid the outer compression; this one undoes the member's own.
            EXPECT_EQ(gunzip(std::string(item.data.begin(), item.data.end())), bigFile());
        }
    }
    // Sorting makes the check independent of the order in which the folder was listed. Capitals
    // sort before small letters, which puts QVR_DLL.dll first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"\\QVR_DLL.dll.gz", "\\big.bin.gz", "\\chooser.exe.gz", "\\dbFlat.txt.gz"}));

    // The installer still holds the mutex when it reports success, after it
    // has started the assistant.
    messages.whileShown = [](const plat::ui::MessageBoxRequest& request) {
        // The caption tells the success message from the member boxes, which carry "Zipper". The
        // mutex has to be probed while that box is up, because the test itself goes on only after
        // Zipper::run has returned.
        if (request.caption == u"Velmora") {
            bool held = false;
            auto probe = plat::NamedMutex::create(Zipper::kMutexName, false, &held);
            observed.mutexHeldAtTheEnd = held;
        }
    };
    ASSERT_EQ(installPackage(package), 0);
    EXPECT_EQ(readFile(u"\\Storage\\Velmora\\chooser.exe"), "the assistant");
    EXPECT_EQ(readFile(u"\\Storage\\Velmora\\QVR_DLL.dll"), "the core library");
    EXPECT_EQ(readFile(u"\\Storage\\Velmora\\big.bin"), bigFile());
    EXPECT_EQ(plat::listFiles(kInstallFolder)->size(), 3u);  // dbFlat.txt imported and deleted
    EXPECT_EQ(observed.flatFilePath, u"\\Storage\\Velmora\\dbFlat.txt");
    // The import saw the unpacked content, although the file no longer exists at this point.
    EXPECT_EQ(observed.flatFileContent, kFlatFile);
    EXPECT_EQ(observed.overrides, 0);
    EXPECT_EQ(observed.corporate, 0);
    EXPECT_EQ(observed.guestCalls, 1);
    EXPECT_EQ(observed.assistantStarts, 1);
    EXPECT_TRUE(observed.mutexHeldAtTheEnd);
    EXPECT_TRUE(observed.assistantGotMutex);
    // The target is stored with its quotation marks, which are part of the compared text.
    EXPECT_EQ(plat::shortcutTarget(u"\\Windows\\Start Menu\\Velmora.lnk"), u"\"\\Storage\\Velmora\\chooser.exe\"");
    EXPECT_FALSE(plat::fileExists(u"\\ZipFile"));
    EXPECT_FALSE(plat::fileExists(u"\\ZipFile.gz"));
    EXPECT_TRUE(plat::fileExists(u"\\My Documents\\Velmora.exe"));

    // One box per member, then the success message.
    auto texts = messages.texts();
    ASSERT_EQ(texts.size(), 5u);
    // The four member boxes come in archive order, so they are sorted before comparing. The
    // success message must be the fifth and is checked by its position.
    std::vector<std::u16string> memberTexts(texts.begin(), texts.begin() + 4);
    std::sort(memberTexts.begin(), memberTexts.end());
    EXPECT_EQ(memberTexts, (std::vector<std::u16string>{u"\\Velmora\\QVR_DLL.dll.gz", u"\\Velmora\\big.bin.gz",
                                                        u"\\Velmora\\chooser.exe.gz", u"\\Velmora\\dbFlat.txt.gz"}));
    EXPECT_EQ(messages.shown()[0].caption, u"Zipper");
    EXPECT_EQ(texts[4], u"Velmora successfully installed!");
    EXPECT_EQ(messages.shown()[4].caption, u"Velmora");
}

TEST_F(ZipperTest, AnInstalledSuiteIsOnlyPackedWithSlashZ) {
    installSuiteOnSender();
    // None of these three runs packs: no argument, "/z" given twice, and a capital letter with a
    // trailing space. Only a single, exact "/z" counts, and anything else ends silently with 0.
    EXPECT_EQ(Zipper::run({}), 0);
    EXPECT_EQ(Zipper::run({u"/z", u"/z"}), 0);
    EXPECT_EQ(Zipper::run({u"/Z "}), 0);
    EXPECT_FALSE(plat::fileExists(u"\\ZipFile.gz"));
    EXPECT_TRUE(messages.shown().empty());
    // A leftover image does not turn the beam command's run into an install.
    writeFile(u"\\My Documents\\Velmora.exe", selfInstallerImage(gzip(member("chooser.exe", "stale"))));
    EXPECT_EQ(Zipper::run({u"/z"}), 0);
    EXPECT_TRUE(plat::fileExists(u"\\ZipFile.gz"));
    // The old content proves that the member "stale" from the leftover image was not installed.
    EXPECT_EQ(readFile(u"\\Storage\\Velmora\\chooser.exe"), "the assistant");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ZipperTest, WithoutTheMailRootNothingHappens) {
    installSuiteOnSender();
    // Without TopDir the install folder cannot be located. Even "/z" then ends with 0 and without
    // a message.
    plat::RegistryKey::deleteKey(plat::Hive::LocalMachine, u"PMail\\Attachments");
    EXPECT_EQ(Zipper::run({u"/z"}), 0);
    EXPECT_FALSE(plat::fileExists(u"\\ZipFile.gz"));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ZipperTest, LongFileNamesAreCutInTheRecord) {
    plat::DeviceRoot::use(sender.path());
    std::u16string longName(120, u'L');
    writeFile(std::u16string(kInstallFolder) + u"\\" + longName, "long");
    ASSERT_EQ(Zipper::run({u"/z"}), 0);
    std::string archive = gunzip(readFile(u"\\ZipFile.gz"));
    // "-\" has 2 characters, the cut name 100 and ".gz*" 4, so 106 characters cover the record up
    // to its size.
    EXPECT_EQ(archive.substr(0, 106), "-\\" + std::string(100, 'L') + ".gz*");
}

TEST_F(ZipperTest, NoSpaceForAPackedFileStopsWithAMessage) {
    installSuiteOnSender();
    setDeviceValue(u"FreeStorage", 100);
    // big.bin alone has 40000 bytes against 100 free. Packing reports this by message and still
    // exits with 0, unlike the installer, which returns kExitInstallRefused.
    EXPECT_EQ(Zipper::run({u"/z"}), 0);
    EXPECT_EQ(messages.texts(), (std::vector<std::u16string>{u"Not enough memory for the compress process"}));
    EXPECT_FALSE(plat::fileExists(u"\\ZipFile.gz"));

    // French has no text for that message: nothing is shown.
    setDeviceValue(u"LCID", 0x040C);
    EXPECT_EQ(Zipper::run({u"/z"}), 0);
    // The one box is from the first run; the second added none.
    EXPECT_EQ(messages.shown().size(), 1u);
}

TEST_F(ZipperTest, AnotherInstallerHoldingTheMutexKeepsThisOneOut) {
    plat::DeviceRoot::use(receiver.path());
    // Owned by the test until it ends, so the installer finds the mutex taken. It must then leave
    // with 0 and show nothing.
    auto other = plat::NamedMutex::create(Zipper::kMutexName, true);
    ASSERT_TRUE(other && other->owned());
    EXPECT_EQ(installArchive(member("chooser.exe", "x")), 0);
    EXPECT_FALSE(plat::fileExists(u"\\Storage\\Velmora\\chooser.exe"));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ZipperTest, HostileNamesAreRefusedWithoutWritingAnything) {
    // In "\..gz" a single dot remains between the backslash and ".gz", which must be refused just
    // like a path that climbs or descends.
    const std::string names[] = {"\\..\\..\\evil.gz", "\\..\\evil.gz", "\\sub\\evil.gz", "\\/evil.gz", "\\..gz"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        std::string data = gzip("evil");
        // Built by hand because archiveMemberName would add its own backslash and ".gz". Size and
        // data are valid, so the name is the only reason to refuse.
        std::string archive = "-" + name + "*" + std::to_string(data.size()) + "#" + data;
        EXPECT_EQ(installArchive(archive), Zipper::kExitInstallRefused);
        EXPECT_EQ(messages.texts().back(), u"Archive error");
        EXPECT_EQ(observed.assistantStarts, 0);
        for (const auto& file : allDeviceFiles())
            EXPECT_EQ(file.find("evil"), std::string::npos) << file;
    }
}

TEST_F(ZipperTest, StrayBytesAreReportedOnceAndTheRestIsInstalled) {
    // Seven stray bytes cost one message, and the installation still succeeds. A damaged record,
    // by contrast, ends it.
    EXPECT_EQ(installArchive("garbage" + member("chooser.exe", "the assistant")), 0);
    EXPECT_EQ(messages.texts(), (std::vector<std::u16string>{u"Archive error", u"\\Velmora\\chooser.exe.gz",
                                                             u"Velmora successfully installed!"}));
    EXPECT_EQ(readFile(u"\\Storage\\Velmora\\chooser.exe"), "the assistant");
}

TEST_F(ZipperTest, DamagedPackagesFailWithoutReportingSuccess) {
    struct Case {
        const char* what;
        std::string image;
        int exitCode;
        const char16_t* message;  // the last one shown
    };
    std::string goodPackage = gzip(member("chooser.exe", "x"));
    // The explicit length 4 keeps the zero bytes in the string. The trailer reads as 65535, far
    // more than the 8 bytes of the image.
    std::string bigTrailer = "prog" + std::string("\xff\xff\x00\x00", 4);
    // The cases go from the outside in: trailer, outer compression, member data, record. In the
    // last one the archive is readable but holds nothing except stray bytes, and that alone must
    // count as a failure.
    const Case cases[] = {
        {"trailer of 0", selfInstallerImage(""), 2, u"Archive file not created"},
        {"trailer past the image", bigTrailer, 2, u"Package could not be opened"},
        {"image shorter than a trailer", "ab", 2, u"Package could not be opened"},
        {"package not gzip", selfInstallerImage("plain text"), 2, u"Archive file not created"},
        {"member not gzip", selfInstallerImage(gzip("-\\chooser.exe.gz*3#abc")), 2, u"Archive error"},
        {"archive record cut short", selfInstallerImage(gzip("-\\chooser.exe.gz*30#abc")), 2, u"Archive error"},
        {"no member at all", selfInstallerImage(gzip("stray")), 2, u"Archive error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new root per case keeps leftovers of one from affecting the next. It starts without
        // registry values, hence the second setMailRoot.
        TempDeviceRoot device;
        setMailRoot();
        // Takes over from the fixture's log for this round, so the texts below belong to this case
        // alone.
        MessageLog log;
        writeFile(u"\\My Documents\\Velmora.exe", c.image);
        EXPECT_EQ(Zipper::run({}), c.exitCode);
        auto texts = log.texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), u"Velmora successfully installed!"), 0);
        ASSERT_FALSE(texts.empty());
        // Member boxes may come first, so only the last message is compared.
        EXPECT_EQ(texts.back(), c.message);
        EXPECT_EQ(observed.assistantStarts, 0);
        EXPECT_FALSE(plat::fileExists(u"\\Storage\\Velmora\\chooser.exe"));
    }
}

TEST_F(ZipperTest, NoSpaceForThePackageStopsTheInstaller) {
    plat::DeviceRoot::use(receiver.path());
    // A gzip header and trailer alone take 18 bytes, so no package fits into 10. The run must stop
    // before ZipFile.gz is written.
    setDeviceValue(u"FreeStorage", 10);
    EXPECT_EQ(installArchive(member("chooser.exe", "x")), Zipper::kExitInstallRefused);
    EXPECT_EQ(messages.texts(), (std::vector<std::u16string>{u"Not enough memory for the compress process"}));
    EXPECT_FALSE(plat::fileExists(u"\\ZipFile.gz"));
}

TEST_F(ZipperTest, AMemberLargerThanTheFreeSpaceIsRefused) {
    plat::DeviceRoot::use(receiver.path());
    setDeviceValue(u"FreeStorage", 50000);
    // 60000 equal bytes compress to a package far below the 50000 free, so the refusal must come
    // from the unpacked size of the member.
    EXPECT_EQ(installArchive(member("chooser.exe", std::string(60000, 'b'))), Zipper::kExitInstallRefused);
    EXPECT_EQ(messages.texts().back(), u"Not enough memory for the compress process");
    EXPECT_FALSE(plat::fileExists(u"\\Storage\\Velmora\\chooser.exe"));
    EXPECT_EQ(observed.assistantStarts, 0);
}

TEST_F(ZipperTest, MissingLibrariesAndAssistantAreSkipped) {
    plat::Library::clearFakes();
    plat::ProcessLauncher::registerFake(u"\\Storage\\Velmora\\chooser.exe", {});
    plat::Library::registerFake(u"QVR_DLL.dll", {});
    plat::Library::registerFake(u"QVRRender.dll", {});
    EXPECT_EQ(installArchive(member("dbFlat.txt", kFlatFile)), 0);
    EXPECT_EQ(messages.texts().back(), u"Velmora successfully installed!");
    EXPECT_FALSE(plat::fileExists(u"\\Storage\\Velmora\\dbFlat.txt"));
}

// A refused or failed install takes away all it wrote: no archive files, no
// staged or installed members (not even those before the bad record), no
// folders it made.
TEST_F(ZipperTest, RefusedInstallLeavesTheDeviceAsItWas) {
    // A member whose data inflates far beyond the size its trailer announces.
    std::string bomb = gzip(std::string(1 << 20, '\0'));
    // The last four bytes of a gzip stream hold the plain size, low byte first. They now say 10,
    // while the data still inflates to 1048576 bytes.
    bomb[bomb.size() - 4] = 10;
    bomb[bomb.size() - 3] = bomb[bomb.size() - 2] = bomb[bomb.size() - 1] = 0;
    // These valid members precede the bad record in two of the cases, so the clean-up must also
    // cover members already dealt with.
    const std::string good = member("chooser.exe", "the assistant") + member("QVR_DLL.dll", "the core library");
    struct Case {
        const char* what;
        std::string archive;
        int exitCode;
    };
    // The record for the oversized member is put together directly, because member() would
    // compress the data once more and hide the altered trailer.
    const Case cases[] = {
        {"damaged record after good members", good + "-\\big.bin.gz*30#abc", Zipper::kExitInstallRefused},
        {"member inflating past its announced size",
         good + archiveRecordHeader(archiveMemberName("bomb.bin"), bomb.size()) + bomb, Zipper::kExitInstallRefused},
        {"member that is not gzip after good members", good + member("x", "y") + "-\\z.gz*3#abc",
         Zipper::kExitInstallRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDeviceRoot device;
        setMailRoot();
        MessageLog log;
        writeFile(u"\\My Documents\\Velmora.exe", selfInstallerImage(gzip(c.archive)));
        // Taken after the image was written, so the comparison also requires that the installer
        // leaves Velmora.exe in place.
        const auto before = allDeviceFiles();
        EXPECT_EQ(Zipper::run({}), c.exitCode);
        EXPECT_EQ(allDeviceFiles(), before);
        EXPECT_FALSE(plat::fileExists(u"\\ZipFile"));
        EXPECT_FALSE(plat::fileExists(u"\\ZipFile.gz"));
        // Checked by name because the file list leaves out folders; the same holds for \Storage
        // below.
        EXPECT_FALSE(plat::fileExists(u"\\ZipFile.parts"));
        EXPECT_FALSE(plat::fileExists(u"\\Storage")) << "no empty folders";
        // The record is not reset between the cases, so 0 here means that no case so far has
        // started the assistant.
        EXPECT_EQ(observed.assistantStarts, 0);
        auto texts = log.texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), u"Velmora successfully installed!"), 0);
    }
}

}  // namespace
