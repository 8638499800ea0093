// With the log on, the provider traces a synchronisation into the log of the
// program that loaded it. (One test per program: the log opens once per
// process.)

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "deploy/sync/SyncProviderTypes.h"
#include "platform/fs/File.h"
#include "platform/process/LibraryLoader.h"
#include "platform/process/Process.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/WindowTypes.h"
#include "tests/support/DeviceFixture.h"

namespace {

// The fake libraries are held by plat::Library itself and not by this fixture, so they are dropped
// here, which also happens when an ASSERT ends the test early.
class SyncTraceTest : public velmora::test::DeviceTest {
protected:
    void TearDown() override { plat::Library::clearFakes(); }
};

// Stands in for ResetDBsFromPDB. The TRUE it returns is the 1 in the expected line "after reset:
// 1".
BOOL acceptingReset(const WCHAR*) { return TRUE; }

TEST_F(SyncTraceTest, ASynchronisationIsTraced) {
    // The log switch and the executable path have to be in place before the provider is attached.
    // The log's name follows the executable: syncmgr.exe gives syncmgr_log.txt in the same folder.
    auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, u"Software\\Velmora");
    ASSERT_TRUE(key);
    key->setDword(u"Log", 1);
    plat::setExecutablePath(u"\\Program Files\\Velmora\\syncmgr.exe");
    std::filesystem::create_directories(device.files() / "Program Files" / "Velmora");
    // Both parts of the package are written to this folder.
    ASSERT_TRUE(plat::createDirectory(u"\\My Documents"));

    plat::Library::registerFake(u"QVR_DLL.dll", {{"ResetDBsFromPDB", reinterpret_cast<void*>(acceptingReset)}});
    auto library = plat::Library::load(u"qvrsync.dll");
    ASSERT_TRUE(library);
    // The sync manager's loader announces the attach and the detach.
    auto dllMain = library->function<BOOL (*)(HINSTANCE, DWORD, void*)>("DllMain");
    auto initObjType = library->function<BOOL (*)(const WCHAR*, ISyncObjectHandler**, UINT)>("InitObjType");
    auto reportStatus = library->function<BOOL (*)(const WCHAR*, UINT, UINT)>("ReportStatus");
    // The three exports are called through raw pointers below, so a missing one must end the test
    // here.
    ASSERT_TRUE(dllMain && initObjType && reportStatus);
    // The reasons are the Windows values: 1 is DLL_PROCESS_ATTACH, and the 0 further down is
    // DLL_PROCESS_DETACH.
    dllMain(nullptr, 1, nullptr);

    // Both parts are Palm files without records.
    std::vector<uint8_t> package = {0, 0, 0, 78, 0, 0, 0, 78};
    package.resize(8 + 2 * 78, 0);
    reportStatus(u"Velmora", kSyncStatusBegin, 0);
    ISyncObjectHandler* handler = nullptr;
    ASSERT_TRUE(initObjType(u"Velmora", &handler, 1));
    SyncSetup write;
    ASSERT_EQ(handler->Setup(&write), S_OK);
    // The package is two big-endian lengths of 78 and then two zeroed parts: 8 + 2 * 78 = 164
    // bytes, the size the trace must show.
    ASSERT_EQ(handler->SetPacket(package.data(), static_cast<DWORD>(package.size())), S_OK);
    handler->Reset(&write);
    // The trace has the destructor's line ahead of breakPackage, so the handler must be gone
    // before the end is reported and the library detached.
    handler->Release();
    reportStatus(u"Velmora", kSyncStatusEnd, 0);
    dllMain(nullptr, 0, nullptr);
    library.reset();

    // Binary mode keeps the "\r\n" line ends, which the expected texts include.
    std::ifstream in(device.files() / "Program Files" / "Velmora" / "syncmgr_log.txt", std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // Each entry starts at the " : " separator, so whatever precedes it on a log line is not
    // compared. The order of the entries matters.
    const char* expected[] = {
        " : QVRSync started\r\n",
        " : >>[InitObjType]\r\n",
        " : >>[CQvrsyncObjHandler::Setup]\r\n",
        " : write\r\n",
        " : >>[CQvrsyncObjHandler::SetPacket]\r\n",
        " : size = 164\r\n",
        " : >>[CQvrsyncObjHandler::Reset]\r\n",
        " : >>[CQvrsyncObjHandler dtor]\r\n",
        " : >>[breakPackage]\r\n",
        " : cSize = 78\r\n",
        " : bSize = 78\r\n",
        " : >>[copyFile]\r\n",
        " : c: \\My Documents\\QVRChooserDB.pdb\r\n",
        " : read: 78 wanted: 78 total: 78\r\n",
        " : c: \\My Documents\\QVRDrovix.pdb\r\n",
        " : <<[breakPackage]\r\n",
        " : filename:\\Program Files\\Velmora\\qvrsync.dll\r\n",
        " : dll: \\Program Files\\Velmora\\QVR_DLL.dll\r\n",
        " : after reset: 1\r\n",
        " : cleaning up\r\n",
        " : after delete\r\n",
        " : QVRSync ended\r\n",
    };
    size_t at = 0;
    for (const char* line : expected) {
        // The search starts at the previous match, which enforces the order while allowing other
        // lines in between. After a miss the position stays, so later lines are still checked.
        size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << text;
        if (found != std::string::npos) {
            at = found;
        }
    }
}

}  // namespace
