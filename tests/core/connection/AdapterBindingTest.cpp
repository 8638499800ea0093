/*
 * Checks how the connection code binds the adapter library QVRUtil.dll and the phone module
 * QVRZOL, and what its callers report when a library or an export is missing. The adapter tests
 * run either on fakes that count their calls or on the real library, with the Connection Manager
 * and a simulated phone behind it. Platform and connection type are set first, then the entry is
 * built, and then the connection is validated and made. The bound functions outlive a test, so the
 * fixture resets them before and after. The phone module tests read the bytes that
 * GetDeviceConfigEx leaves in the device configuration.
 */
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "core/connection/ConnStatus.h"
#include "core/connection/ConnectionApi.h"
#include "core/connection/dialup/DialUpEntry.h"
#include "core/connection/link/SimCheck.h"
#include "core/connection/modules/UtilModule.h"
#include "core/connection/tapi/DeviceConfig.h"
#include "core/database/LastError.h"
#include "platform/clock/DeviceClock.h"
#include "platform/connmgr/ConnectionManagerScript.h"
#include "platform/process/BinFolder.h"
#include "platform/process/Process.h"
#include "platform/registry/RegistryKey.h"
#include "platform/telephony/TelephonyConfig.h"
#include "platform/ui/Window.h"
#include "tests/core/connection/ConnectionFixture.h"
#include "tests/core/database/RecordBuilders.h"
#include "tests/support/ChildProcess.h"

using namespace velmora::test;
using namespace plat::connmgr;
using plat::Hive;
using plat::RegistryKey;

namespace {

// The tests call this first, before the phone is attached and before anything is bound or
// connected, so that the code under test meets the intended platform from its first call.
void setPlatform(const char16_t* platform, DWORD osMajor) {
    auto key = RegistryKey::create(Hive::LocalMachine, u"System\\Device");
    key->setString(u"Platform", platform);
    key->setDword(u"OSMajor", osMajor);
}

// Points library loading at a folder; restores the build's bin folder after.
class BinFolderOverride {
public:
    // Copies the old value before setenv replaces it, since the pointer from getenv may not
    // outlive that call. An unset variable gives a null pointer, which std::string can't take,
    // hence the empty text.
    explicit BinFolderOverride(const std::filesystem::path& folder) : saved_(std::getenv("VELMORA_BIN_DIR") ?: "") {
        // The folder exists but holds no library, so loading from it fails with kErrModNotFound.
        std::filesystem::create_directories(folder);
        setenv("VELMORA_BIN_DIR", folder.c_str(), 1);
    }
    // The override ends with the enclosing block; code that needs the real libraries has to run
    // after it.
    ~BinFolderOverride() { setenv("VELMORA_BIN_DIR", saved_.c_str(), 1); }

private:
    std::string saved_;
};

bool isLoadedInProcess(const char* file) {
    std::filesystem::path path = plat::binFolder() / file;
    // RTLD_NOLOAD returns a handle just for a library that is already loaded, so asking doesn't
    // load it.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    // Even with RTLD_NOLOAD a successful dlopen adds a reference. Unless it is given back, this
    // check would itself keep the library loaded and spoil the later ones.
    dlclose(handle);
    return true;
}

// Stand-ins for QVRUtil's exports that count their calls.
int g_validateCalls = 0;
// The counters are globals because an export is a bare function pointer with no place for state;
// SetUp sets them back to zero.
int g_connectCalls = 0;
// Succeeds with status 5003, for which the caller's test expects QVR_STATUS_DIAL from QVRValidate.
BOOL fakeValidate(int* status, int) {
    ++g_validateCalls;
    *status = 5003;
    return TRUE;
}
// Claims success and hands out a handle without dialling, which is what
// ConnectThatDialledNothingIsNoConnection builds on.
BOOL fakeConnect(HCONNECTION* handle, int*, const char16_t*, int) {
    ++g_connectCalls;
    *handle = 0x77;
    return TRUE;
}
int g_disconnectCalls = 0;
BOOL fakeDisconnect(HCONNECTION*) {
    ++g_disconnectCalls;
    return TRUE;
}
HRESULT fakeRasName(char16_t*, int) { return 0; }
HRESULT fakeCreateConn() { return 0; }

// Without PPC2002CreateConn the table is incomplete, and binding has to fail although the other
// four exports are there.
plat::Library::SymbolTable fakeUtil(bool withCreateConn) {
    plat::Library::SymbolTable table{
        {"PPC2002ValidateConnection", reinterpret_cast<void*>(&fakeValidate)},
        {"PPC2002Connect", reinterpret_cast<void*>(&fakeConnect)},
        {"PPC2002Disconnect", reinterpret_cast<void*>(&fakeDisconnect)},
        {"PPC2002GetRasDeviceName", reinterpret_cast<void*>(&fakeRasName)},
    };
    if (withCreateConn)
        table["PPC2002CreateConn"] = reinterpret_cast<void*>(&fakeCreateConn);
    return table;
}

}  // namespace

// Starts and ends each test with nothing bound and no fakes registered. Tests that never register
// a fake therefore get the real QVRUtil from the bin folder.
class AdapterBinding : public ConnectionTest {
protected:
    void SetUp() override {
        // Comes first because a successful bind is kept for the whole process: function pointers
        // of an earlier test's fake would otherwise answer here.
        ResetUtilModuleForTests();
        plat::Library::clearFakes();
        g_validateCalls = g_connectCalls = g_disconnectCalls = 0;
        ConnectionTest::SetUp();
    }
    void TearDown() override {
        // The base class is torn down while the library is still bound; unbinding and clearing the
        // fakes follow.
        ConnectionTest::TearDown();
        ResetUtilModuleForTests();
        plat::Library::clearFakes();
        plat::ui::destroyAllWindowsOfThread();
    }
    // Needed before a connection can be validated as ready to dial. A failed ASSERT leaves just
    // this helper and not the calling test, which runs on.
    void buildEntry() {
        // Starts at 99 so that the 0 expected below must have been written by AddConnection.
        DWORD status = 99;
        ASSERT_TRUE(AddConnection(&status, nullptr)) << status << " error " << g_dwLastError;
        EXPECT_EQ(status, 0u);
    }
    // As a member it exists from before SetUp until after TearDown. The waiting loops below still
    // sleep in real time.
    plat::VirtualClock clock;
};

TEST_F(AdapterBinding, UtilIsBoundOnceAndKept) {
    plat::Library::registerFake(u"QVRUtil.dll", fakeUtil(true));
    PPC2002Entries first;
    ASSERT_TRUE(BindUtilFunctions(&first));
    EXPECT_EQ(first.validateConnection, &fakeValidate);
    EXPECT_EQ(first.createConn, &fakeCreateConn);
    ASSERT_NE(first.module, nullptr);

    // A library that changed afterwards is not looked at again.
    plat::Library::registerFake(u"QVRUtil.dll", fakeUtil(false));
    PPC2002Entries again;
    ASSERT_TRUE(BindUtilFunctions(&again));
    EXPECT_EQ(again.module, first.module);
    // The second fake has no PPC2002CreateConn, so a non-null pointer here shows that the kept
    // table answered.
    EXPECT_EQ(again.createConn, &fakeCreateConn);

    // The module handle for the assistant: loaded on request, kept, searched by name.
    EXPECT_EQ(GetUtilModule(), nullptr);
    ASSERT_TRUE(Load2002Module());
    UtilModuleHandle module = GetUtilModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->function<PPC2002ConnectFn>("PPC2002Connect"), &fakeConnect);
    // Loads a second time while the test still holds the first handle, which must stay usable.
    // PPC2002Connect is in both fakes, so the lookup below doesn't depend on which of them is
    // behind it.
    ASSERT_TRUE(Load2002Module());
    EXPECT_NE(GetUtilModule(), nullptr);
    EXPECT_NE(module->function<PPC2002ConnectFn>("PPC2002Connect"), nullptr) << "replaced, never released";
}

TEST_F(AdapterBinding, WithoutUtilEveryCallReports5024UntilItIsInstalled) {
    setPlatform(u"PocketPC", 3);
    attachPhone({});
    writeSelection(kCableConnType);
    DWORD status = 0;
    HRASCONN handle = 0;
    {
        BinFolderOverride empty(device.path() / "nobin");
        EXPECT_FALSE(Load2002Module());
        EXPECT_EQ(GetUtilModule(), nullptr);
        DWORD entryStatus = 0;
        // The status just says that the entry failed; the cause is in g_dwLastError:
        // kErrModNotFound for a missing library here, kErrProcNotFound for a missing export
        // further down.
        EXPECT_FALSE(AddConnection(&entryStatus, nullptr));
        EXPECT_EQ(entryStatus, QVR_ENTRY_FAILED);
        EXPECT_EQ(g_dwLastError, DWORD(plat::kErrModNotFound));

        EXPECT_FALSE(QVRValidate(&status));
        EXPECT_EQ(status, QVR_STATUS_NO_UTIL);
        EXPECT_FALSE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
        EXPECT_EQ(status, QVR_STATUS_NO_UTIL);
        EXPECT_FALSE(QVRConnect(&handle, nullptr, &status, nullptr, nullptr, 0, 0, 1));
        EXPECT_EQ(status, QVR_STATUS_NO_UTIL) << "without validation the connect path binds too";
        // Disconnecting has no result that is checked; the status tells that the library was
        // missing.
        QVRDisconnect(handle, &status);
        EXPECT_EQ(status, QVR_STATUS_NO_UTIL);

        // A library without PPC2002CreateConn leaves the table unbound.
        plat::Library::registerFake(u"QVRUtil.dll", fakeUtil(false));
        // One missing export fails the whole bind. QVRValidate therefore never reaches
        // fakeValidate, although this table offers it, and g_validateCalls is still 0 below.
        EXPECT_FALSE(BindUtilFunctions());
        EXPECT_FALSE(QVRValidate(&status));
        EXPECT_EQ(status, QVR_STATUS_NO_UTIL);
        EXPECT_FALSE(AddConnection(&entryStatus, nullptr));
        EXPECT_EQ(entryStatus, QVR_ENTRY_FAILED);
        EXPECT_EQ(g_dwLastError, DWORD(plat::kErrProcNotFound));
        EXPECT_EQ(g_validateCalls, 0);

        // Installed later: the next call binds it.
        plat::Library::registerFake(u"QVRUtil.dll", fakeUtil(true));
        // Unlike a successful bind, a failed one is not kept, so the retry succeeds. The bin
        // folder is still the empty one: a registered fake needs no file there.
        buildEntry();
        EXPECT_TRUE(QVRValidate(&status));
        EXPECT_EQ(status, QVR_STATUS_DIAL);
        EXPECT_EQ(g_validateCalls, 1);
    }
}

// Another program of the device releasing the suite's connection.
VELMORA_CHILD(Disconnect) {
    // Passes handle 0, as this process made no connection itself. What to release is found through
    // the Connection Manager handle that the processes share.
    DWORD status = 0;
    QVRDisconnect(0, &status);
    return 0;
}

// The Pocket PC 2002/2003 road through the real QVRUtil and the device's
// Connection Manager, which dials the suite's entry through the dialer.
TEST_F(AdapterBinding, ConnMgrRoadConnectsAndAnyProcessReleases) {
    setPlatform(u"PocketPC", 3);
    attachPhone({});
    writeSelection(kCableConnType);
    DWORD status = 0;
    // Validating before the entry exists fails with QVR_STATUS_NO_ENTRY; the same call after
    // buildEntry reports that dialling is possible.
    EXPECT_FALSE(QVRValidate(&status));
    EXPECT_EQ(status, QVR_STATUS_NO_ENTRY);
    buildEntry();
    auto destination =
        RegistryKey::open(Hive::LocalMachine, u"Software\\Microsoft\\ConnMgr\\Destinations\\QVRInternet");
    ASSERT_TRUE(destination) << "QVRUtil wrote the Connection Manager entries";
    EXPECT_TRUE(QVRValidate(&status));
    EXPECT_EQ(status, QVR_STATUS_DIAL);

    HRASCONN handle = 0;
    ASSERT_TRUE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    EXPECT_EQ(status, QVR_STATUS_CONNECTED);
    EXPECT_NE(handle, 0u) << "the dialled connection's handle";
    auto rows = ConnectionManagerScript::connections();
    ASSERT_EQ(rows.size(), 1u);
    // Two handles belong to one connection: the caller gets the dial-up handle, while the
    // Connection Manager's own handle is the shared one that a release needs.
    EXPECT_EQ(rows[0].rasConnection, handle);
    EXPECT_EQ(GetSharedConnMgrHandle(), rows[0].handle);
    EXPECT_TRUE(phone->callActive()) << "the Connection Manager dialled the phone";
    EXPECT_EQ(phone->lastDialString(), "*99***1#");

    // Another program of the device releases the connection this one made.
    auto child = ChildProcess::start("Disconnect");
    ASSERT_TRUE(child.started());
    EXPECT_TRUE(child.wait().exitedWith(0));
    auto releases = ConnectionManagerScript::releases();
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].handle, rows[0].handle);
    // Zero cache seconds ask the Connection Manager not to keep the line open for a later request.
    EXPECT_EQ(releases[0].cacheSeconds, 0);
    // The child's process id proves that the release came from the other program and not from this
    // one.
    EXPECT_EQ(releases[0].pid, uint32_t(child.pid()));
    EXPECT_EQ(GetSharedConnMgrHandle(), 0u);
    // Hanging up takes effect some time after the release, so this polls for up to 3000 × 10 ms,
    // about 30 seconds, and stops as soon as the call has ended.
    for (int i = 0; i < 3000 && phone->callActive(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(phone->callActive()) << "released requests hang up";
    // Releasing leaves the entry in place, so the connection can be dialled again without another
    // buildEntry.
    EXPECT_TRUE(QVRValidate2(&status, nullptr));
    EXPECT_EQ(status, QVR_STATUS_DIAL);
}

TEST_F(AdapterBinding, ConnMgrFailureAndEarlierRequest) {
    setPlatform(u"PocketPC", 3);
    phonesim::PhoneProfile busy;
    busy.dialOutcome = phonesim::DialOutcome::Busy;
    attachPhone(busy);
    writeSelection(kCableConnType);
    buildEntry();
    DWORD status = 0;
    HRASCONN handle = 0;
    EXPECT_FALSE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    EXPECT_EQ(status, QVR_STATUS_FAILURE);
    // A failed connect must not leave a shared handle behind, or other processes would try to
    // release a request that is gone.
    EXPECT_EQ(GetSharedConnMgrHandle(), 0u);
    EXPECT_TRUE(ConnectionManagerScript::connections().empty()) << "the failed request was withdrawn";

    // A request still held when connecting again (its line dropped) is
    // released first.
    phone->setDialOutcome(phonesim::DialOutcome::Connect);
    ASSERT_TRUE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    HCONNECTION first = GetSharedConnMgrHandle();
    phone->dropCarrier();
    // QVRValidate2 has to run before the comparison, since it writes the status being compared.
    // The loop ends once the dropped line is noticed.
    for (int i = 0; i < 3000 && QVRValidate2(&status, nullptr) && status == QVR_STATUS_UP; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(status, QVR_STATUS_DIAL);
    ASSERT_TRUE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    EXPECT_NE(GetSharedConnMgrHandle(), first);
    auto releases = ConnectionManagerScript::releases();
    ASSERT_FALSE(releases.empty());
    // The list may also hold releases from before, so the last one is compared.
    EXPECT_EQ(releases.back().handle, first);
    // One row and not two: the old request was given back and did not stay beside the new one.
    EXPECT_EQ(ConnectionManagerScript::connections().size(), 1u);
    QVRDisconnect(handle, &status);
    EXPECT_TRUE(ConnectionManagerScript::connections().empty());
}

// A connect that the adapter reports as made while no connection came up
// (nothing was dialled) is a failure, and its request is given back.
TEST_F(AdapterBinding, ConnectThatDialledNothingIsNoConnection) {
    setPlatform(u"PocketPC", 4);
    attachPhone({});
    writeSelection(kCableConnType);
    plat::Library::registerFake(u"QVRUtil.dll", fakeUtil(true));
    buildEntry();
    DWORD status = 0;
    HRASCONN handle = 0;
    // The adapter's TRUE is not taken at its word. fakeConnect runs once, no connection is found
    // up, and so fakeDisconnect is called once and the caller gets handle 0.
    EXPECT_FALSE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    EXPECT_EQ(g_connectCalls, 1);
    EXPECT_EQ(status, QVR_STATUS_FAILURE);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(g_disconnectCalls, 1);
    EXPECT_EQ(GetSharedConnMgrHandle(), 0u);
}

// The operator's PDA phone: QVRZOL fills the radio's data-call settings and is
// freed after the call.
class PhoneModuleBinding : public DeviceTest {
protected:
    void SetUp() override {
        // This state outlives a test, so it is cleared before a new telephony setup is stored.
        ResetPhoneLinkState();
        plat::TelephonyConfig config;
        // The line's name has to match the one configure() passes to GetDeviceConfigEx, or the
        // line would not be found.
        plat::TelephonyLine line{u"Cellular Line", u"Cellular", u"", 1};
        line.cellular = true;
        config.lines.push_back(line);
        ASSERT_EQ(config.save(), 0u);
        setPlatform(u"PocketPC", 4);
        isp = zeroed<ISP>();
        setText(isp.apn, u"web.example");
        phone = zeroed<PHONE>();
    }
    // The radio's record after GetDeviceConfigEx, or empty when it failed.
    std::vector<uint8_t> configure(LONG protocol) {
        std::u16string full;
        TapiHelp::QVRVarData<TapiHelp::VARSTRING> config;
        if (!GetDeviceConfigEx(u"Cellular Line", &isp, &phone, protocol, nullptr, config, &full, FALSE, nullptr))
            return {};
        // The record starts with a VARSTRING header. The result begins behind it, so the offsets
        // used in the tests count from the start of the device configuration.
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(config.get());
        return std::vector<uint8_t>(bytes + sizeof(TapiHelp::VARSTRING), bytes + config.totalSize());
    }
    // Copies the bytes, as the offset need not be aligned for a DWORD. There is no range check:
    // callers first assert that the block is large enough.
    static DWORD dwordAt(const std::vector<uint8_t>& block, size_t offset) {
        DWORD value = 0;
        std::memcpy(&value, block.data() + offset, 4);
        return value;
    }

    ISP isp;
    PHONE phone;
};

TEST_F(PhoneModuleBinding, DeviceConfigIsFilledByThePhoneModuleLoadedForTheCall) {
    // If the module were already loaded, the checks that it is freed after the call would mean
    // nothing.
    ASSERT_FALSE(isLoadedInProcess("libQVRZOL.so"));
    std::vector<uint8_t> block = configure(3);
    ASSERT_GE(block.size(), 432u);
    EXPECT_FALSE(isLoadedInProcess("libQVRZOL.so")) << "freed after the call";
    // The DWORDs at 76 and 80 follow the protocol argument: 1 and 2 for protocol 3, and 0 and 0
    // for protocol 1 further down.
    EXPECT_EQ(dwordAt(block, 76), 1u);
    EXPECT_EQ(dwordAt(block, 80), 2u);
    // The access point name is stored here as UTF-16, so the 'w' of "web.example" is followed by a
    // zero byte.
    EXPECT_EQ(block[88], 'w');
    EXPECT_EQ(block[89], 0);

    block = configure(1);
    ASSERT_GE(block.size(), 432u);
    EXPECT_EQ(dwordAt(block, 76), 0u);
    EXPECT_EQ(dwordAt(block, 80), 0u);
    EXPECT_FALSE(isLoadedInProcess("libQVRZOL.so"));
}

TEST_F(PhoneModuleBinding, MissingModuleOrExportFailsTheStep) {
    {
        BinFolderOverride empty(device.path() / "nobin");
        EXPECT_TRUE(configure(3).empty());
        EXPECT_EQ(plat::lastError(), DWORD(plat::kErrModNotFound));
    }
    // A module without exports is found but lacks the function, which gives a different error from
    // the missing file above.
    plat::Library::registerFake(u"QVRZOL.dll", {});
    EXPECT_TRUE(configure(3).empty());
    EXPECT_EQ(plat::lastError(), DWORD(plat::kErrProcNotFound));
    plat::Library::clearFakes();
    // With the fakes gone and the bin folder restored the same call works, so the earlier failures
    // were not remembered.
    EXPECT_FALSE(configure(3).empty());
}
