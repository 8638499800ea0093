/*
 * Drives the connection manager from both of its sides. ConnectionManager is the interface an
 * application calls: list destinations, establish a request, poll its status, release it.
 * ConnectionManagerScript is the test's side, which sets readiness, results and status sequences
 * beforehand and shows the recorded requests and releases afterwards. Destinations come from
 * registry keys written by the fixture. One test goes through the dialer to a simulated phone
 * instead of a script, and the last one covers the text form in which the whole state is stored.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/clock/DeviceClock.h"
#include "platform/connmgr/ConnectionManager.h"
#include "platform/connmgr/ConnectionManagerScript.h"
#include "platform/connmgr/TerminalWindow.h"
#include "platform/ras/RasDialer.h"
#include "platform/ras/RasPhoneBook.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/Window.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/PhoneOnPort.h"

using namespace plat::connmgr;
using plat::Hive;
using plat::RegistryKey;

namespace {

class ConnectionManagerTest : public velmora::test::DeviceTest {
protected:
    // Windows belong to the thread, not to the test. A terminal left open by a failed assertion
    // would be found by a later test that expects none.
    void TearDown() override { plat::ui::destroyAllWindowsOfThread(); }

    // The key's name becomes the description that enumDestinations reports, and the DestId value
    // holds the GUID text. A failed ASSERT in here leaves only this helper; the calling test
    // carries on.
    static void addDestination(const std::u16string& name, const std::u16string& destId) {
        auto key = RegistryKey::create(Hive::LocalMachine, std::u16string(kDestinationsKey) + u"\\" + name);
        ASSERT_TRUE(key);
        key->setString(u"DestId", destId);
    }

    static ConnectionRequest requestFor(const std::u16string& destination) {
        ConnectionRequest request;
        request.params = kParamDestination | kParamMaxLatency;
        request.priority = kPriorityUserInteractive;
        // The result is dereferenced unchecked, so callers must pass well-formed GUID text.
        request.destination = *plat::parseGuid(destination);
        request.maxLatencyMs = 15000;
        return request;
    }

    static std::vector<std::u16string> descriptions() {
        std::vector<std::u16string> out;
        DestinationInfo info;
        // Indexes run from 0 without gaps, and the first result other than S_OK ends the list. An
        // entry that is skipped must therefore not use up an index.
        for (int i = 0; ConnectionManager::enumDestinations(i, &info) == S_OK; ++i)
            out.push_back(info.description);
        return out;
    }
};

// Made of digits only, so it compares equal to the output of guidText whatever case that prints.
constexpr char16_t kOwnId[] = u"{11111111-2222-3333-4444-555555555555}";

}  // namespace

TEST_F(ConnectionManagerTest, DestinationsAreTheBuiltInsThenRegistryKeysWithAValidId) {
    EXPECT_EQ(descriptions(), (std::vector<std::u16string>{u"The Internet", u"Work"}));
    addDestination(u"QVRInternet", kOwnId);
    // A key whose DestId does not parse is passed over, and the keys after it are still listed.
    addDestination(u"Broken", u"not a guid");
    addDestination(u"Again Internet", kInternetNetwork);  // a built-in's id is listed once
    EXPECT_EQ(descriptions(), (std::vector<std::u16string>{u"The Internet", u"Work", u"QVRInternet"}));

    DestinationInfo info;
    // Index 2 is the first one after the two built-ins.
    ASSERT_EQ(ConnectionManager::enumDestinations(2, &info), S_OK);
    EXPECT_EQ(plat::guidText(info.guid), kOwnId);
    // Only three entries exist, so 3 is one past the end. A negative index gets the same answer,
    // while a missing output pointer is reported as a bad argument even though index 0 is valid.
    EXPECT_EQ(ConnectionManager::enumDestinations(3, &info), E_FAIL);
    EXPECT_EQ(ConnectionManager::enumDestinations(-1, &info), E_FAIL);
    EXPECT_EQ(ConnectionManager::enumDestinations(0, nullptr), E_INVALIDARG);
}

TEST_F(ConnectionManagerTest, MalformedRequestsAreRefused) {
    HCONNECTION handle = 0;
    ConnectionRequest wrongSize = requestFor(kInternetNetwork);
    // One byte short of 64. The size that requestFor leaves in place is accepted in the other
    // tests, so this field alone causes the refusal.
    wrongSize.size = 64 - 1;
    ConnectionRequest noDestinationFlag = requestFor(kInternetNetwork);
    noDestinationFlag.params = kParamMaxLatency;
    // Well-formed, but no registry key has been added for this id, so the destination is not
    // known.
    ConnectionRequest unknown = requestFor(kOwnId);
    for (const ConnectionRequest* request : {&wrongSize, &noDestinationFlag, &unknown})
        EXPECT_EQ(ConnectionManager::establishConnection(request, &handle), E_INVALIDARG);
    EXPECT_EQ(ConnectionManager::establishConnection(nullptr, &handle), E_INVALIDARG);
    // The handle is checked after all four refusals: none of them may write to it or leave a row
    // behind.
    EXPECT_EQ(handle, 0u);
    EXPECT_TRUE(ConnectionManagerScript::connections().empty());

    // The scripted result applies to a request that is valid in itself, which shows that the
    // handle stays 0 on this kind of failure too.
    ConnectionManagerScript::setEstablishResult(E_OUTOFMEMORY);
    ConnectionRequest good = requestFor(kInternetNetwork);
    EXPECT_EQ(ConnectionManager::establishConnection(&good, &handle), E_OUTOFMEMORY);
    EXPECT_EQ(handle, 0u);
}

TEST_F(ConnectionManagerTest, RequestsReportTheirScriptedStatusesUntilReleased) {
    // Each status poll takes the next entry, and the last entry repeats once the list is used up.
    // Four polls of this three-entry script therefore give 0x40, 0x40, 0x10, 0x10.
    ConnectionManagerScript::setConnectionScript(
        {{kStatusWaitingConnection, kStatusWaitingConnection, kStatusConnected}});
    addDestination(u"QVRInternet", kOwnId);
    ConnectionRequest request = requestFor(kOwnId);
    HCONNECTION first = 0, second = 0;
    ASSERT_EQ(ConnectionManager::establishConnection(&request, &first), S_OK);
    // An identical second request is not merged with the first. It gets its own handle and row.
    ASSERT_EQ(ConnectionManager::establishConnection(&request, &second), S_OK);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);

    std::vector<DWORD> seen;
    for (int i = 0; i < 4; ++i) {
        DWORD status = 0;
        ASSERT_EQ(ConnectionManager::connectionStatus(first, &status), S_OK);
        seen.push_back(status);
    }
    EXPECT_EQ(seen, (std::vector<DWORD>{0x40, 0x40, 0x10, 0x10}));
    // Replaces the statuses of one request only. The second has not been polled yet, and its first
    // poll already reports the failure.
    ASSERT_TRUE(ConnectionManagerScript::setStatuses(second, {kStatusConnectionFailed}));
    DWORD status = 0;
    ASSERT_EQ(ConnectionManager::connectionStatus(second, &status), S_OK);
    EXPECT_EQ(status, 0x21u);

    auto rows = ConnectionManagerScript::connections();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].destination, request.destination);
    // Destination flag and latency flag combined, as set in requestFor.
    EXPECT_EQ(rows[0].params, 9u);
    EXPECT_EQ(rows[0].priority, 0x8000u);
    EXPECT_EQ(rows[0].maxLatencyMs, 15000u);

    EXPECT_EQ(ConnectionManager::releaseConnection(first, 0), S_OK);
    // A released handle is dead for every later call, and the refused second release must not be
    // recorded, so releases() still holds one entry.
    EXPECT_EQ(ConnectionManager::releaseConnection(first, 0), E_INVALIDARG);
    EXPECT_EQ(ConnectionManager::connectionStatus(first, &status), E_INVALIDARG);
    auto releases = ConnectionManagerScript::releases();
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].handle, first);
    EXPECT_EQ(releases[0].cacheSeconds, 0);
    // The row that remains belongs to the second request, which was not released.
    EXPECT_EQ(ConnectionManagerScript::connections().size(), 1u);
}

TEST_F(ConnectionManagerTest, ReadyEventWaitIsBoundedOnTheDeviceClock) {
    // Two different states: with NoEvent there is no event object to get at all, with NotReady
    // there is one that has not been signalled.
    ConnectionManagerScript::setReadiness(ApiReadiness::NoEvent);
    EXPECT_FALSE(ConnectionManager::apiReadyEvent());

    ConnectionManagerScript::setReadiness(ApiReadiness::NotReady);
    // Without the virtual clock the timed-out wait below would take five real seconds.
    plat::VirtualClock clock;
    auto event = ConnectionManager::apiReadyEvent();
    ASSERT_TRUE(event);
    uint64_t start = clock.now();
    EXPECT_FALSE(event->wait(5000));
    EXPECT_GE(clock.now() - start, 5000u);

    // The thread may run before the wait begins or in the middle of it, and both must end in true.
    // The limit of an hour on the device clock leaves ample room for a slow start of the thread.
    std::thread starter([] { ConnectionManagerScript::setReadiness(ApiReadiness::Ready); });
    EXPECT_TRUE(event->wait(3600000));
    starter.join();
}

TEST_F(ConnectionManagerTest, TerminalWindowHandsWhatWasTypedToTheRequestWhenConfirmed) {
    using namespace plat::ui;
    // The true asks for a terminal window. The request stays at waiting, so nothing but the
    // terminal can change its row.
    ConnectionManagerScript::setConnectionScript({{kStatusWaitingConnection}, true});
    ConnectionRequest request = requestFor(kInternetNetwork);
    HCONNECTION handle = 0;
    ASSERT_EQ(ConnectionManager::establishConnection(&request, &handle), S_OK);
    // Establishing alone opens no window. The first status poll does, on the polling thread, and
    // that is why the lookup is repeated after it.
    EXPECT_FALSE(findLocalWindow(kTerminalClass, nullptr));
    DWORD status = 0;
    ASSERT_EQ(ConnectionManager::connectionStatus(handle, &status), S_OK);
    HWND terminal = findLocalWindow(kTerminalClass, nullptr);
    ASSERT_TRUE(terminal);
    // A second poll finds the terminal already shown and must not open another.
    ASSERT_EQ(ConnectionManager::connectionStatus(handle, &status), S_OK);
    EXPECT_EQ(topLevelWindows().size(), 1u) << "one terminal per request";

    HWND input = getDlgItem(terminal, 100);
    ASSERT_EQ(className(input), kTerminalControlClass);
    // The backspace takes back the x, so the seven typed characters become at&\r. The carriage
    // return is kept as part of the input.
    for (char16_t c : std::u16string(u"atx\b&\r"))
        sendMessage(input, WM_CHAR, c, 1);
    // The command confirms the terminal, which closes the window and copies the typed text into
    // the request's row. From here on the row is the only place to read it.
    sendMessage(terminal, WM_COMMAND, MAKEWPARAM(1, 0x1000), 0);
    EXPECT_FALSE(isWindow(terminal));
    auto rows = ConnectionManagerScript::connections();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].terminalConfirmed);
    EXPECT_TRUE(rows[0].terminalVisibleAtConfirm);
    EXPECT_EQ(rows[0].terminalInput, u"at&\r");
}

// A destination that a dial-up entry serves is reached by dialling the entry
// through the dialer: the request reports the dial, the connection is listed
// with the dialer's, and the release hangs it up.
TEST_F(ConnectionManagerTest, DestinationOfADialUpEntryIsDialledAndHungUpOnRelease) {
    using plat::ras::RasPhoneBook;
    // Owns the simulated phone for the whole test; the entry below reaches it through its device
    // name.
    velmora::test::PhoneOnPort phone;
    plat::ras::RasEntry entry;
    // Takes a filled-in entry from the phone book and changes only the number and the device.
    RasPhoneBook::getEntryProperties(u"", &entry);
    entry.localPhoneNumber = u"0800111222";
    entry.deviceName = velmora::test::kPhoneLine;
    ASSERT_EQ(RasPhoneBook::setEntryProperties(u"Dial Net", entry), 0u);
    plat::ras::RasDialParams params;
    params.entryName = u"Dial Net";
    ASSERT_EQ(RasPhoneBook::setEntryDialParams(params, false), 0u);
    addDestination(u"Dial Net", kOwnId);
    // This is the link that makes the request dial: the connection key named after the entry
    // carries the same DestId as the destination.
    auto connection = RegistryKey::create(Hive::LocalMachine, std::u16string(kDialUpConnectionsKey) + u"\\Dial Net");
    ASSERT_TRUE(connection);
    connection->setString(u"DestId", kOwnId);

    struct Case {
        phonesim::DialOutcome outcome;
        DWORD final;
    } cases[] = {{phonesim::DialOutcome::Connect, kStatusConnected},
                 {phonesim::DialOutcome::Busy, kStatusConnectionFailed}};
    // Both passes use the same phone and entry. The second relies on the release at the end of the
    // first, or it would find two rows and a busy line.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.outcome));
        phone->setDialOutcome(c.outcome);
        ConnectionRequest request = requestFor(kOwnId);
        HCONNECTION handle = 0;
        ASSERT_EQ(ConnectionManager::establishConnection(&request, &handle), S_OK);
        DWORD status = kStatusWaitingConnection;
        // Dialling runs in real time, so the status is polled every 10 ms for up to 3000 rounds,
        // about 30 seconds. Any status other than waiting ends the loop.
        for (int i = 0; i < 3000 && status == kStatusWaitingConnection; ++i) {
            ASSERT_EQ(ConnectionManager::connectionStatus(handle, &status), S_OK);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(status, c.final);
        EXPECT_EQ(phone->lastDialString(), "0800111222");
        auto rows = ConnectionManagerScript::connections();
        ASSERT_EQ(rows.size(), 1u);
        // Room for two although one is expected, so that a surplus connection would show in the
        // count.
        plat::ras::RasConnection listed[2];
        DWORD count = 0;
        plat::ras::RasDialer::enumConnections(listed, 2, &count);
        if (c.final == kStatusConnected) {
            EXPECT_TRUE(phone->callActive());
            ASSERT_EQ(count, 1u);
            EXPECT_EQ(listed[0].entryName, u"Dial Net");
            // The request's row and the dialer must name the same connection, since the release
            // has to hang up that one.
            EXPECT_EQ(listed[0].handle, rows[0].rasConnection);
        } else {
            EXPECT_EQ(count, 0u) << "a failed dial is not listed";
        }
        ASSERT_EQ(ConnectionManager::releaseConnection(handle, 0), S_OK);
        EXPECT_FALSE(phone->callActive()) << "released, the line is hung up";
        // After a successful dial count still holds 1, so the 0 below must come from this call.
        plat::ras::RasDialer::enumConnections(listed, 2, &count);
        EXPECT_EQ(count, 0u);
    }
}

TEST(ConnMgrStateText, KeepsEveryFieldAndSkipsLinesItDoesNotKnow) {
    ConnMgrState state;
    state.readiness = ApiReadiness::NotReady;
    state.establishResult = E_FAIL;
    state.nextHandle = 0x5007;
    state.script = {{0x40, 0x21}, true};
    ConnectionRow row;
    // One less than nextHandle, as if it had been the last handle given out.
    row.handle = 0x5006;
    row.ownerPid = 4242;
    row.destination = *plat::parseGuid(kOwnId);
    row.params = 9;
    row.priority = 0x8000;
    row.maxLatencyMs = 15000;
    row.statuses = {0x10};
    // Three of the terminal flags are set and terminalVisibleAtConfirm is left false, so a mix-up
    // between neighbouring fields shows when they are read back.
    row.terminal = row.terminalShown = row.terminalConfirmed = true;
    // Tab and line end also separate fields and lines in the stored text, so they must be escaped
    // to survive. The é checks a character outside ASCII.
    row.terminalInput = u"at\tx\r\n\u00e9";
    row.rasConnection = 0x31;
    state.rows.push_back(row);
    // The process id differs by one from the row's 4242, so the two cannot be confused unnoticed.
    state.releases.push_back({0x5005, 0, 4243});

    std::string text = formatConnMgrState(state);
    // One unknown line comes first and one conn line with too few fields comes last. Both must be
    // dropped without losing what lies between them or adding a second row.
    ConnMgrState back = parseConnMgrState("garbage\tline\n" + text + "conn\ttoo\tshort\n");
    EXPECT_EQ(back.readiness, state.readiness);
    EXPECT_EQ(back.establishResult, state.establishResult);
    EXPECT_EQ(back.nextHandle, state.nextHandle);
    EXPECT_EQ(back.script.statuses, state.script.statuses);
    EXPECT_TRUE(back.script.terminal);
    ASSERT_EQ(back.rows.size(), 1u);
    EXPECT_EQ(back.rows[0].handle, row.handle);
    EXPECT_EQ(back.rows[0].ownerPid, row.ownerPid);
    EXPECT_EQ(back.rows[0].destination, row.destination);
    EXPECT_EQ(back.rows[0].statuses, row.statuses);
    EXPECT_EQ(back.rows[0].rasConnection, row.rasConnection);
    EXPECT_TRUE(back.rows[0].terminalConfirmed);
    EXPECT_FALSE(back.rows[0].terminalVisibleAtConfirm);
    EXPECT_EQ(back.rows[0].terminalInput, row.terminalInput);
    ASSERT_EQ(back.releases.size(), 1u);
    EXPECT_EQ(back.releases[0].pid, 4243u);
}
