/*
 * Dials through RasDialer against a simulated phone and checks both sides: the codes and states
 * the dialer reports, and the command lines and call state the phone saw. Each test puts up the
 * phone first, writes the phone book entry and perhaps init strings in the registry, then dials by
 * entry name. The handle from the dial leads to status and hang-up, also from a child process,
 * which gets it as text. Changes that may reach the test late are polled for with eventually.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock/DeviceClock.h"
#include "platform/ras/RasDialer.h"
#include "platform/ras/RasPhoneBook.h"
#include "platform/registry/RegistryKey.h"
#include "platform/telephony/TapiTypes.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/Patience.h"
#include "tests/support/PhoneOnPort.h"

using namespace plat::ras;
using velmora::test::PhoneOnPort;

namespace {

// Starts from the default entry, which an empty name returns, so only the fields a dial here
// depends on are set. A failed ASSERT leaves this helper alone; the calling test still goes on to
// its dial.
void writeEntry(const std::u16string& number, const std::u16string& modifier = u"") {
    RasEntry entry;
    RasPhoneBook::getEntryProperties(u"", &entry);
    entry.localPhoneNumber = number;
    entry.deviceName = velmora::test::kPhoneLine;
    plat::tapi::DEVMINICFG cfg{};
    cfg.wVersion = 0x10;
    cfg.dwBaudRate = 57600;
    // Copies at most 40 characters, and a longer modifier is cut without notice. The struct was
    // zeroed above, so the text is followed by zeros.
    for (size_t i = 0; i < modifier.size() && i < 40; ++i)
        cfg.szDialModifier[i] = modifier[i];
    // The entry keeps the configuration as raw bytes. They are copied here, so cfg may go out of
    // scope afterwards.
    entry.deviceInfo.assign(reinterpret_cast<const uint8_t*>(&cfg),
                            reinterpret_cast<const uint8_t*>(&cfg) + sizeof cfg);
    ASSERT_EQ(RasPhoneBook::setEntryProperties(u"QVRConnection", entry), 0u);
    RasDialParams params;
    params.entryName = u"QVRConnection";
    ASSERT_EQ(RasPhoneBook::setEntryDialParams(params, false), 0u);
}

RasDialParams dialParams() {
    RasDialParams params;
    params.entryName = u"QVRConnection";
    return params;
}

// Passing no buffer and room for 0 connections asks for the count alone. The return code is
// dropped, and count starts at 0 in case nothing is written to it.
DWORD connectionCount() {
    DWORD count = 0;
    RasDialer::enumConnections(nullptr, 0, &count);
    return count;
}

// The parent sends the handle as decimal text made by std::to_string. Text that is not a number
// makes stoul throw.
HRASCONN handleFrom(const std::string& text) { return static_cast<HRASCONN>(std::stoul(text)); }

// Another process of the device: sees the one connection `args[0]`.
VELMORA_CHILD(SeeOneConnection) {
    DWORD n = 0;
    RasConnection seen[1];
    DWORD rc = RasDialer::enumConnections(seen, 1, &n);
    return rc == 0 && n == 1 && seen[0].handle == handleFrom(args.at(0)) ? 0 : 1;
}

// Another process of the device: hangs up the connection `args[0]`.
VELMORA_CHILD(HangUp) { return RasDialer::hangUp(handleFrom(args.at(0))) == 0 ? 0 : 1; }

using velmora::test::eventually;

}  // namespace

class RasDialerTest : public velmora::test::DeviceTest {};

TEST_F(RasDialerTest, DialsSendsInitStringsAndHangsUp) {
    PhoneOnPort phone;
    writeEntry(u"*99***1#", u"+cgdcont=1,\"IP\",\"web.example\"");
    auto init = plat::RegistryKey::create(plat::Hive::LocalMachine, u"Drivers\\Unimodem\\Init");
    ASSERT_TRUE(init);
    init->setString(u"2", u"ate0<cr>");

    HRASCONN handle = 0;
    ASSERT_EQ(RasDialer::dial(dialParams(), nullptr, &handle), 0u);
    EXPECT_NE(handle, 0u);
    std::vector<std::string> lines = phone->commandLines();
    // The order matters: a bare AT first, then the init string from the registry without its
    // "<cr>" mark, then the entry's modifier with AT put before it, and the dial command last.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "AT");
    EXPECT_EQ(lines[1], "ate0");
    EXPECT_EQ(lines[2], "AT+cgdcont=1,\"IP\",\"web.example\"");
    EXPECT_EQ(lines[3], "ATD*99***1#");
    EXPECT_TRUE(phone->callActive());

    RasConnStatus status;
    ASSERT_EQ(RasDialer::getConnectStatus(handle, &status), 0u);
    EXPECT_EQ(status.state, RASCS_Connected);
    // There is room for two although one is expected, so a stray second connection would also be
    // filled in and counted.
    RasConnection connections[2];
    DWORD count = 0;
    ASSERT_EQ(RasDialer::enumConnections(connections, 2, &count), 0u);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(connections[0].entryName, u"QVRConnection");
    EXPECT_EQ(connections[0].handle, handle);

    // Another process of the device sees the connection.
    velmora::test::ChildExit seen = velmora::test::runChild("SeeOneConnection", {std::to_string(handle)});
    EXPECT_TRUE(seen.exitedWith(0)) << seen;

    EXPECT_EQ(RasDialer::hangUp(handle), 0u);
    EXPECT_EQ(connectionCount(), 0u);
    // The phone may notice the end of the call a little after hangUp returns, so this polls
    // instead of checking once.
    EXPECT_TRUE(eventually([&] { return !phone->callActive(); }));
    // Hanging up ends the life of the handle: a second hang-up and a status query both report it
    // as invalid.
    EXPECT_EQ(RasDialer::hangUp(handle), DWORD(RAS_ERROR_INVALID_HANDLE));
    EXPECT_EQ(RasDialer::getConnectStatus(handle, &status), DWORD(RAS_ERROR_INVALID_HANDLE));
}

TEST_F(RasDialerTest, DialOutcomesBecomeDialErrors) {
    struct Case {
        phonesim::DialOutcome outcome;
        DWORD error;
    } cases[] = {
        {phonesim::DialOutcome::Busy, RAS_ERROR_LINE_BUSY},
        {phonesim::DialOutcome::NoCarrier, RAS_ERROR_NO_CARRIER},
        {phonesim::DialOutcome::NoDialtone, RAS_ERROR_NO_DIALTONE},
    };
    for (const Case& c : cases) {
        phonesim::PhoneProfile profile;
        profile.dialOutcome = c.outcome;
        // The outcome is set in the profile before the phone is built from it. The phone lives for
        // one round, so the next case starts with a fresh one.
        PhoneOnPort phone(profile);
        writeEntry(u"0800123456");
        HRASCONN handle = 0;
        EXPECT_EQ(RasDialer::dial(dialParams(), nullptr, &handle), c.error);
        EXPECT_EQ(connectionCount(), 0u);
        // A failed dial does not count as a connection, yet hanging up afterwards still returns 0,
        // unlike a second hang-up of a connection that was up.
        EXPECT_EQ(RasDialer::hangUp(handle), 0u);
    }
}

TEST_F(RasDialerTest, RefusedInitStringAndSilentPhoneEndTheDial) {
    {
        PhoneOnPort phone;
        // The modifier goes out as a command of its own before the number, so its refusal ends the
        // dial with a device error.
        writeEntry(u"0800", u"+BOGUS");
        HRASCONN handle = 0;
        EXPECT_EQ(RasDialer::dial(dialParams(), nullptr, &handle), DWORD(RAS_ERROR_FROM_DEVICE));
        RasDialer::hangUp(handle);
    }
    {
        phonesim::PhoneProfile profile;
        profile.dialOutcome = phonesim::DialOutcome::Silent;
        PhoneOnPort phone(profile);
        writeEntry(u"0800");
        // A silent phone gives no final result, so the dial has to end by its own waiting. The
        // clock is put in place before the dial starts and stays until after the hang-up.
        plat::VirtualClock clock;
        HRASCONN handle = 0;
        EXPECT_EQ(RasDialer::dial(dialParams(), nullptr, &handle), DWORD(RAS_ERROR_NO_ANSWER));
        RasDialer::hangUp(handle);
    }
}

TEST_F(RasDialerTest, NotifiesStatesAndTheDropOfTheLine) {
    PhoneOnPort phone;
    writeEntry(u"0800123456");
    std::mutex mutex;
    std::vector<std::pair<DWORD, DWORD>> events;
    HRASCONN handle = 0;
    // With a callback, 0 does not yet mean connected; the test waits for that state below. The
    // callback holds references to mutex and events, so both must outlive the connection, which
    // the last line hangs up.
    ASSERT_EQ(RasDialer::dial(
                  dialParams(),
                  [&](DWORD state, DWORD error) {
                      std::lock_guard<std::mutex> lock(mutex);
                      events.emplace_back(state, error);
                  },
                  &handle),
              0u);
    // Looks through all events and not just the last one, because further states may arrive
    // between two polls. It takes the lock itself, so the caller must not hold it.
    auto has = [&](DWORD state) {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& e : events) {
            if (e.first == state)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(eventually([&] { return has(RASCS_Connected); }));
    {
        // The inner block releases the lock before the next wait. The mutex is not recursive, so
        // calling has() while holding it would hang.
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(events.front().first, DWORD(RASCS_OpenPort));
    }
    EXPECT_EQ(connectionCount(), 1u);
    phone->dropCarrier();
    ASSERT_TRUE(eventually([&] { return has(RASCS_Disconnected); }));
    EXPECT_EQ(connectionCount(), 0u);
    RasConnStatus status;
    // A dropped line leaves the count at once, but the handle stays valid: it reports Disconnected
    // until hangUp releases it.
    ASSERT_EQ(RasDialer::getConnectStatus(handle, &status), 0u);
    EXPECT_EQ(status.state, RASCS_Disconnected);
    EXPECT_EQ(RasDialer::hangUp(handle), 0u);
}

TEST_F(RasDialerTest, AnotherProcessCanHangUp) {
    PhoneOnPort phone;
    writeEntry(u"0800123456");
    HRASCONN handle = 0;
    ASSERT_EQ(RasDialer::dial(dialParams(), nullptr, &handle), 0u);
    velmora::test::ChildExit end = velmora::test::runChild("HangUp", {std::to_string(handle)});
    EXPECT_TRUE(end.exitedWith(0)) << end;
    EXPECT_EQ(connectionCount(), 0u);
    EXPECT_TRUE(eventually([&] { return !phone->callActive(); }));
    // The child has already ended the connection, so the result of this hang-up is not checked.
    RasDialer::hangUp(handle);
}

TEST_F(RasDialerTest, PinCommandRefusedOnlyBecauseNoPinIsPendingDoesNotStopTheDial) {
    struct Case {
        const char* name;
        phonesim::SimState sim;
        const char16_t* init;
        DWORD error;
    } cases[] = {
        // The SIM was unlocked before the dial: "+CME ERROR: 3", and the dial goes on.
        {"ready SIM", phonesim::SimState::Ready, u"at+cpin=\"1234\"<cr>", RAS_OK},
        // A wrong PIN on a locked SIM still ends it.
        {"wrong PIN", phonesim::SimState::PinNeeded, u"at+cpin=\"9999\"<cr>", RAS_ERROR_FROM_DEVICE},
        // Other refused commands end it too, whatever the SIM.
        {"other command", phonesim::SimState::Ready, u"at+bogus<cr>", RAS_ERROR_FROM_DEVICE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        phonesim::PhoneProfile profile;
        profile.sim = c.sim;
        PhoneOnPort phone(profile);
        writeEntry(u"0800123456");
        auto init = plat::RegistryKey::create(plat::Hive::LocalMachine, u"Drivers\\Unimodem\\Init");
        ASSERT_TRUE(init);
        // +CMEE=1 makes the phone answer with numbered errors. Without the number, a PIN refused
        // because none is pending would look like any other refused command.
        init->setString(u"1", u"AT&D0+CMEE=1");
        init->setString(u"2", c.init);
        HRASCONN handle = 0;
        EXPECT_EQ(RasDialer::dial(dialParams(), nullptr, &handle), c.error);
        // The expected error decides both checks: the phone must have a call exactly when the dial
        // returns RAS_OK.
        EXPECT_EQ(phone->callActive(), c.error == RAS_OK);
        EXPECT_EQ(RasDialer::hangUp(handle), 0u);
    }
}

TEST_F(RasDialerTest, HangUpKeepsTheEscapeGuardTimeAndLeavesTheModemInCommandMode) {
    PhoneOnPort phone;
    writeEntry(u"0800123456");
    auto init = plat::RegistryKey::create(plat::Hive::LocalMachine, u"Drivers\\Unimodem\\Init");
    ASSERT_TRUE(init);
    init->setString(u"1", u"AT&D0+CMEE=1");  // the phone ignores DTR
    // Both rounds use the same phone. The second dial can work only if the first hang-up left the
    // modem taking commands again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        HRASCONN handle = 0;
        ASSERT_EQ(RasDialer::dial(dialParams(), nullptr, &handle), 0u);
        EXPECT_TRUE(phone->callActive());
        EXPECT_EQ(RasDialer::hangUp(handle), 0u);
        // The escape was taken (its OK came) and ATH ended the call at once.
        EXPECT_FALSE(phone->callActive());
        std::vector<std::string> lines = phone->commandLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "ATH");
    }
    // Confirms that the setting from the init string was in force, so dropping DTR cannot be what
    // ended the calls; the ATH did.
    EXPECT_EQ(phone->profile().dtrMode, 0);
}
