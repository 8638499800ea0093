/*
 * Exercises the PPC2002 connection functions against a scripted Connection Manager: destinations
 * are created and found, a request is made and waited for, and it is released again. A test sets
 * the script first, calls the functions, then inspects the recorded connections and releases.
 * Waits are measured on the fixture's virtual clock. Further tests cover the terminal window, the
 * caller's own message queue, release from another process and the names exported by the library.
 */
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "adapters/util/ConnectionWait.h"
#include "adapters/util/QVRDestination.h"
#include "core/connection/modules/ConnMgrExports.h"
#include "platform/clock/DeviceClock.h"
#include "platform/connmgr/ConnectionManager.h"
#include "platform/connmgr/ConnectionManagerScript.h"
#include "platform/connmgr/TerminalWindow.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DeviceFixture.h"

using namespace plat::connmgr;
using plat::Hive;
using plat::RegistryKey;

namespace {

// Differs from the status codes below, so a test can tell whether a call wrote the status at all.
constexpr int kUnset = -1;
// Expected when no destination can be looked up, be it missing or the manager not ready; 5003 goes
// with a destination found, and 5014 with a request that did not come up.
constexpr int kNoEntry = 5002;
constexpr int kDial = 5003;
constexpr int kFailure = 5014;

class ConnMgrConnectTest : public velmora::test::DeviceTest {
protected:
    void TearDown() override { plat::ui::destroyAllWindowsOfThread(); }

    // Sets the statuses a request passes through and whether it opens a terminal window. The last
    // status holds from then on, so a list with just a waiting status never connects.
    static void script(std::vector<DWORD> statuses, bool terminal = false) {
        ConnectionManagerScript::setConnectionScript({std::move(statuses), terminal});
    }

    // Gives an empty string when the key or its DestId value is missing.
    static std::u16string internetDestId() {
        auto key = RegistryKey::open(Hive::LocalMachine, u"Software\\Microsoft\\ConnMgr\\Destinations\\QVRInternet");
        return key ? key->getString(u"DestId").value_or(u"") : u"";
    }

    plat::VirtualClock clock;
};

}  // namespace

TEST_F(ConnMgrConnectTest, ValidationFindsTheSuitesDestination) {
    int status = kUnset;
    // Nothing has created the entries yet. The status pointer is optional, so the call with null
    // must give the same answer.
    EXPECT_FALSE(PPC2002ValidateConnection(&status, 0));
    EXPECT_EQ(status, kNoEntry);
    EXPECT_FALSE(PPC2002ValidateConnection(nullptr, 0));

    // Writes the destination entries; the same validation now succeeds and reports 5003.
    PPC2002CreateConn();
    EXPECT_TRUE(PPC2002ValidateConnection(&status, 0));
    EXPECT_EQ(status, kDial);
    EXPECT_TRUE(PPC2002ValidateConnection(nullptr, 0));
}

TEST_F(ConnMgrConnectTest, DestinationIsFoundByPartOfItsDescriptionOrByItsId) {
    // Part of the description is enough in the first row, but a space inside the name in the last
    // one breaks the match. In the second row the DestId of the QVRInternet key, office-net, leads
    // to the entry Office-Net, so case does not count there.
    struct Case {
        const char16_t* keyName;
        const char16_t* keyDestId;
        const char16_t* ownDestId;  // DestId of the QVRInternet key, or null for none
        bool found;
    } cases[] = {
        {u"My QVRInternet link", u"{11111111-2222-3333-4444-555555555555}", nullptr, true},
        {u"Office-Net", u"{99999999-2222-3333-4444-555555555555}", u"office-net", true},
        {u"Office", u"{11111111-2222-3333-4444-555555555555}", nullptr, false},
        {u"QVRInter net", u"{11111111-2222-3333-4444-555555555555}", nullptr, false},
    };
    for (const Case& c : cases) {
        // A fresh device for each row, or the keys of earlier rows would be found as well.
        velmora::test::TempDeviceRoot device;
        auto key = RegistryKey::create(Hive::LocalMachine, std::u16string(kDestinationsKey) + u"\\" + c.keyName);
        key->setString(u"DestId", c.keyDestId);
        if (c.ownDestId) {
            // A QVRInternet key whose id is no GUID, so the Connection Manager does not list it.
            RegistryKey::create(Hive::LocalMachine, std::u16string(kDestinationsKey) + u"\\QVRInternet")
                ->setString(u"DestId", c.ownDestId);
        }
        DestinationInfo found;
        HRESULT rc = qvrutil::FindQVRDestination(&found);
        EXPECT_EQ(rc == S_OK, c.found) << std::string(c.keyName,
                                                      c.keyName + std::char_traits<char16_t>::length(c.keyName));
        if (c.found) {
            // The GUID must be that of the entry found, not the text that led to it.
            EXPECT_EQ(found.guid, *plat::parseGuid(c.keyDestId));
        }
    }
}

TEST_F(ConnMgrConnectTest, LookupFailsWhenTheConnectionManagerIsNotReadyInTime) {
    // With the entries in place, the failures below can come only from the manager's readiness.
    PPC2002CreateConn();
    ConnectionManagerScript::setReadiness(ApiReadiness::NoEvent);
    int status = kUnset;
    EXPECT_FALSE(PPC2002ValidateConnection(&status, 0));
    EXPECT_EQ(status, kNoEntry);

    ConnectionManagerScript::setReadiness(ApiReadiness::NotReady);
    uint64_t start = clock.now();
    // Starts nonzero so that the reset to 0 on failure can be seen.
    HCONNECTION handle = 7;
    EXPECT_FALSE(PPC2002Connect(&handle, &status, nullptr, 0));
    EXPECT_EQ(status, kNoEntry);
    EXPECT_EQ(handle, 0u);
    EXPECT_GE(clock.now() - start, qvrutil::kApiReadyTimeoutMs);
    // The call gives up during the lookup, so no request was ever made.
    EXPECT_TRUE(ConnectionManagerScript::connections().empty());
}

TEST_F(ConnMgrConnectTest, RasDeviceNameFollowsLastDevId) {
    char16_t name[kRasDeviceNameCapacity] = u"untouched";
    EXPECT_EQ(PPC2002GetRasDeviceName(name, 0), E_FAIL) << "no destination yet";
    EXPECT_EQ(std::u16string(name), u"untouched");

    PPC2002CreateConn();
    // A missing value, 0 and 1 give the plain name. Above that the suffix is the value less one
    // with at least two digits: 3 gives 02 and 12 gives 11. The last row shows that the full
    // unsigned range is used and fits the buffer.
    struct Case {
        std::optional<DWORD> lastDevId;
        const char16_t* name;
    } cases[] = {
        {std::nullopt, u"QVRInternet"}, {0, u"QVRInternet"},    {1, u"QVRInternet"},
        {3, u"QVRInternet02"},          {12, u"QVRInternet11"}, {0xFFFFFFFF, u"QVRInternet4294967294"},
    };
    for (const Case& c : cases) {
        auto key = RegistryKey::create(Hive::LocalMachine, u"SOFTWARE\\Velmora");
        if (c.lastDevId)
            key->setDword(u"LastDevID", *c.lastDevId);
        else
            key->deleteValue(u"LastDevID");
        ASSERT_EQ(PPC2002GetRasDeviceName(name, 0), 0);
        EXPECT_EQ(std::u16string(name), c.name);
    }
}

TEST_F(ConnMgrConnectTest, ConnectRequestsTheSuitesDestinationAndWaitsUntilItIsUp) {
    // Neither the unknown status at the start nor the repeated waiting status may end the wait; it
    // goes on until the connected status.
    script({kStatusUnknown, kStatusWaitingConnection, kStatusWaitingConnection, kStatusConnected});
    HCONNECTION handle = 0;
    int status = kUnset;
    ASSERT_TRUE(PPC2002Connect(&handle, &status, nullptr, 0));
    EXPECT_EQ(status, kUnset) << "success leaves the status alone";
    EXPECT_NE(handle, 0u);

    // The recorded request shows what the module asked for, which its return value alone would
    // not.
    auto rows = ConnectionManagerScript::connections();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].handle, handle);
    EXPECT_EQ(plat::guidText(rows[0].destination), internetDestId()) << "the entries are rewritten first";
    EXPECT_EQ(rows[0].params, 9u);
    EXPECT_EQ(rows[0].flags, 0u);
    EXPECT_EQ(rows[0].priority, 0x8000u);
    EXPECT_EQ(rows[0].maxLatencyMs, 15000u);
    // Asks the manager directly, so the connected state does not rest on the module's own word.
    DWORD now = 0;
    ASSERT_EQ(ConnectionManager::connectionStatus(handle, &now), S_OK);
    EXPECT_EQ(now, kStatusConnected);

    // A cache time of 0 is recorded for this release. The handle is then passed a second time, and
    // the answer is still TRUE.
    EXPECT_TRUE(PPC2002Disconnect(&handle));
    auto releases = ConnectionManagerScript::releases();
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].handle, handle);
    EXPECT_EQ(releases[0].cacheSeconds, 0);
    EXPECT_TRUE(PPC2002Disconnect(&handle)) << "TRUE whatever the release says";
}

TEST_F(ConnMgrConnectTest, FailedOrStalledRequestsGiveFailureAndAreWithdrawn) {
    // boundReached tells whether the call uses up the whole timeout. A failed or disconnected
    // status ends the wait early, while a lasting waiting or unknown status runs to the bound.
    struct Case {
        const char* what;
        std::vector<DWORD> statuses;
        bool boundReached;
    } cases[] = {
        {"fails while waiting", {kStatusWaitingConnection, kStatusConnectionFailed}, false},
        {"other status while waiting", {kStatusWaitingConnection, kStatusDisconnected}, false},
        {"fails at once", {kStatusConnectionFailed}, false},
        {"waits for ever", {kStatusWaitingConnection}, true},
        {"never leaves an unknown state", {kStatusUnknown}, true},
    };
    for (const Case& c : cases) {
        script(c.statuses);
        HCONNECTION handle = 0;
        int status = kUnset;
        uint64_t start = clock.now();
        EXPECT_FALSE(PPC2002Connect(&handle, &status, nullptr, 0)) << c.what;
        EXPECT_EQ(status, kFailure) << c.what;
        EXPECT_EQ(handle, 0u) << c.what;
        // Compares in both directions: early failures must stay below the timeout, and stalled
        // requests must reach it.
        EXPECT_EQ(clock.now() - start >= qvrutil::kConnectTimeoutMs, c.boundReached) << c.what;
        EXPECT_TRUE(ConnectionManagerScript::connections().empty()) << c.what << ": request withdrawn";
    }
    // Releases add up over the loop, so this count shows one release for each row and none
    // doubled.
    EXPECT_EQ(ConnectionManagerScript::releases().size(), std::size(cases));

    script({kStatusConnected});
    HCONNECTION handle = 0;
    uint64_t start = clock.now();
    EXPECT_TRUE(PPC2002Connect(&handle, nullptr, nullptr, 0)) << "connected at once";
    EXPECT_LT(clock.now() - start, 10000u);

    // The request itself is now refused. The handle still holds the previous connection, so the 0
    // expected below shows that it is overwritten.
    ConnectionManagerScript::setEstablishResult(E_OUTOFMEMORY);
    int status = kUnset;
    EXPECT_FALSE(PPC2002Connect(&handle, &status, nullptr, 0));
    EXPECT_EQ(status, kFailure);
    EXPECT_EQ(handle, 0u);
}

TEST_F(ConnMgrConnectTest, InitStringIsTypedIntoTheHiddenTerminalWindow) {
    // The second argument opens a terminal window for the request, and the waiting statuses keep
    // the request pending before it connects.
    script({kStatusWaitingConnection, kStatusWaitingConnection, kStatusWaitingConnection, kStatusConnected}, true);
    HCONNECTION handle = 0;
    ASSERT_TRUE(PPC2002Connect(&handle, nullptr, u"at+cgdcont=1,\"IP\",\"inet\"\r", 0));
    auto rows = ConnectionManagerScript::connections();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].terminalConfirmed);
    // The window was already hidden at the moment of confirmation, and the text below arrived
    // whole, with its quotes and the final carriage return.
    EXPECT_FALSE(rows[0].terminalVisibleAtConfirm);
    EXPECT_EQ(rows[0].terminalInput, u"at+cgdcont=1,\"IP\",\"inet\"\r");
    EXPECT_FALSE(plat::ui::findLocalWindow(kTerminalClass, nullptr)) << "confirmed terminals close";
}

TEST_F(ConnMgrConnectTest, WithoutInitStringTheTerminalWindowIsLeftAlone) {
    script({kStatusWaitingConnection, kStatusWaitingConnection, kStatusWaitingConnection, kStatusConnected}, true);
    HCONNECTION handle = 0;
    ASSERT_TRUE(PPC2002Connect(&handle, nullptr, nullptr, 0));
    HWND terminal = plat::ui::findLocalWindow(kTerminalClass, nullptr);
    ASSERT_TRUE(terminal);
    EXPECT_TRUE(plat::ui::isWindowVisible(terminal));
    // enumWindows finds the input control inside the terminal; its empty text shows that nothing
    // was typed.
    EXPECT_EQ(plat::ui::windowText(qvrutil::enumWindows(terminal)), u"");
    EXPECT_FALSE(ConnectionManagerScript::connections().at(0).terminalConfirmed);
    PPC2002Disconnect(&handle);
    EXPECT_FALSE(plat::ui::isWindow(terminal)) << "released with its request";
}

TEST_F(ConnMgrConnectTest, TerminalControlIsSearchedDepthFirst) {
    using namespace plat::ui;
    HWND top = createWindow(0, u"static", u"top", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND first = createWindow(0, u"static", u"first", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    HWND second = createWindow(0, u"static", u"second", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    // No terminal control exists below `top` yet, so the search must come back empty and not give
    // one of the static windows.
    EXPECT_EQ(qvrutil::enumWindows(top), nullptr);
    destroyWindow(TerminalWindow::open(0));  // makes sure the control's class exists
    // This control is made first and lies nearer to the top, so a search by creation order or
    // level by level would find it. The expected one sits deeper, under first and nest.
    createWindow(0, kTerminalControlClass, u"b", WS_CHILD, 0, 0, 1, 1, second, nullptr, nullptr, nullptr);
    HWND nested = createWindow(0, u"static", u"nest", WS_CHILD, 0, 0, 1, 1, first, nullptr, nullptr, nullptr);
    HWND deep = createWindow(0, kTerminalControlClass, u"a", WS_CHILD, 0, 0, 1, 1, nested, nullptr, nullptr, nullptr);
    EXPECT_EQ(qvrutil::enumWindows(top), deep) << "first child's descendants come before the next sibling";
}

TEST_F(ConnMgrConnectTest, CallersWindowsStayResponsiveAndQuitIsKeptForTheirLoop) {
    using namespace plat::ui;
    // Static because the procedure below is a lambda converted to a plain function pointer, which
    // cannot capture a local variable. It is set to 0 apart from its initializer, which runs once
    // per process.
    static int delivered = 0;
    delivered = 0;
    WNDCLASS cls;
    cls.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER + 5)
            ++delivered;
        return defWindowProc(w, m, wp, lp);
    };
    cls.lpszClassName = u"CallerWindow";
    registerClass(cls);
    HWND caller = createWindow(0, u"CallerWindow", u"caller", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Both messages are queued before the connect call. The first must be delivered while the call
    // waits, and the quit message must still be there afterwards with its code 3.
    postMessage(caller, WM_USER + 5, 0, 0);
    postQuitMessage(3);

    script({kStatusWaitingConnection, kStatusWaitingConnection, kStatusConnected});
    HCONNECTION handle = 0;
    ASSERT_TRUE(PPC2002Connect(&handle, nullptr, nullptr, 0));
    EXPECT_EQ(delivered, 1);
    MSG msg;
    ASSERT_TRUE(peekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

// Another program: sees the connection `args[0]` up, then releases it.
VELMORA_CHILD(SeeAndRelease) {
    HCONNECTION handle = static_cast<HCONNECTION>(std::stoull(args.at(0)));
    DWORD status = 0;
    // The status is read before the release, which would invalidate the handle. The result becomes
    // the exit code that the parent checks.
    bool seen = ConnectionManager::connectionStatus(handle, &status) == S_OK && status == kStatusConnected;
    PPC2002Disconnect(&handle);
    return seen ? 0 : 1;
}

TEST_F(ConnMgrConnectTest, AnotherProcessSeesAndReleasesTheConnection) {
    script({kStatusWaitingConnection, kStatusConnected});
    HCONNECTION handle = 0;
    ASSERT_TRUE(PPC2002Connect(&handle, nullptr, nullptr, 0));

    // The handle travels as decimal text, so its value must mean the same connection in both
    // processes.
    auto child = velmora::test::ChildProcess::start("SeeAndRelease", {std::to_string(handle)});
    ASSERT_TRUE(child.started());
    velmora::test::ChildExit end = child.wait();
    EXPECT_TRUE(end.exitedWith(0)) << end << "; 0: the other process saw the connection up";

    auto releases = ConnectionManagerScript::releases();
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].handle, handle);
    // The release is recorded under the child's process id, which shows that it was not this
    // process that let go.
    EXPECT_EQ(releases[0].pid, uint32_t(child.pid()));
    DWORD status = 0;
    // A release by another process ends the connection here too: the handle is no longer accepted.
    EXPECT_EQ(ConnectionManager::connectionStatus(handle, &status), E_INVALIDARG);
}

TEST(QVRUtilLibrary, ExportsTheConnectionManagerFunctionsByTheirPlainNames) {
    // The library's folder comes from the environment; without this variable the test fails at
    // once.
    const char* bin = std::getenv("VELMORA_BIN_DIR");
    ASSERT_TRUE(bin);
    // RTLD_NOW resolves the library's symbols during loading, so an unresolved function shows up
    // here and not at its first call.
    void* library = dlopen((std::string(bin) + "/libQVRUtil.so").c_str(), RTLD_NOW);
    ASSERT_TRUE(library) << dlerror();
    // Looking up the undecorated name and comparing addresses shows that the export exists and is
    // the same function this program is linked with, not a second copy.
    EXPECT_EQ(reinterpret_cast<PPC2002ValidateConnectionFn>(dlsym(library, "PPC2002ValidateConnection")),
              &PPC2002ValidateConnection);
    EXPECT_EQ(reinterpret_cast<PPC2002ConnectFn>(dlsym(library, "PPC2002Connect")), &PPC2002Connect);
    EXPECT_EQ(reinterpret_cast<PPC2002DisconnectFn>(dlsym(library, "PPC2002Disconnect")), &PPC2002Disconnect);
    EXPECT_EQ(reinterpret_cast<PPC2002GetRasDeviceNameFn>(dlsym(library, "PPC2002GetRasDeviceName")),
              &PPC2002GetRasDeviceName);
    EXPECT_EQ(reinterpret_cast<PPC2002CreateConnFn>(dlsym(library, "PPC2002CreateConn")), &PPC2002CreateConn);
    dlclose(library);
}
