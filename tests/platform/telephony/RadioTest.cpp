/*
 * Checks the simulated radio in two steps: first the text form of its configuration, then network
 * requests made through Tapi on an open line. A request returns a positive id at once, and its
 * outcome comes later as a LINE_REPLY to recordReply, which stores it in globals that the tests
 * poll. Reply delays run on a VirtualClock, so a test decides when a reply is due by advancing it.
 * The fixture saves a configuration before it initializes Tapi, and shuts the application down
 * afterwards unless the test did so.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/clock/DeviceClock.h"
#include "platform/telephony/Tapi.h"
#include "platform/telephony/TelephonyConfig.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/Patience.h"

using namespace plat;
using namespace plat::tapi;

TEST(RadioConfigTest, RadioAndOperatorsSurviveAFormatRoundTrip) {
    // Numbers may be decimal, hexadecimal or negative: 0x10 is 16, and -2147483598 is the 32-bit
    // pattern 0x80000032, LINEERR_INVALPARAM. Text that is no number, as in "junk", leaves 0.
    TelephonyConfig config = TelephonyConfig::parse(
        "[line]\nname=Cellular Line\n"
        "[radio]\nregistered=26201\nreply-delay-ms=0x10\nregister-reply=none\nunregister-reply=0x80000048\n"
        "register-error=-2147483598\noperator-error=junk\n"
        "[operator]\nnumeric=26201\nlong=Velnet Deutschland\nshort=Velnet\nvalid=5\nforbidden=1\n"
        "[operator]\n");
    EXPECT_EQ(config.radio.registered, u"26201");
    EXPECT_EQ(config.radio.replyDelayMs, 16u);
    // "none" gives an empty optional, which differs from a reply of 0: the first is no reply at
    // all, the second a reply of success.
    EXPECT_EQ(config.radio.registerReply, std::nullopt);
    EXPECT_EQ(config.radio.unregisterReply, LINEERR_OPERATIONFAILED);
    EXPECT_EQ(config.radio.registerError, LINEERR_INVALPARAM);
    EXPECT_EQ(config.radio.operatorError, 0);
    ASSERT_EQ(config.operators.size(), 1u);  // an operator without names is left out
    EXPECT_EQ(config.operators[0].validFields, 5u);
    EXPECT_TRUE(config.operators[0].forbidden);
    EXPECT_EQ(config.findOperator(LINEOPFORMAT_ALPHALONG, u"velnet deutschland"), &config.operators[0]);
    // A numeric name must match as a whole; the first four digits of 26201 are not enough. The
    // long name above matches whatever its case.
    EXPECT_EQ(config.findOperator(LINEOPFORMAT_NUMERIC, u"2620"), nullptr);

    TelephonyConfig again = TelephonyConfig::parse(config.format());
    // Comparing the two texts covers all that format() writes; the checks after it pick out values
    // that a rewrite could easily lose, the absent reply and the negative error.
    EXPECT_EQ(again.format(), config.format());
    EXPECT_EQ(again.radio.registerReply, std::nullopt);
    EXPECT_EQ(again.radio.registerError, LINEERR_INVALPARAM);
    // A file without radio settings stays without them.
    EXPECT_EQ(TelephonyConfig::parse("[line]\nname=x\n").format().find("[radio]"), std::string::npos);
}

namespace {

// Atomic because the callback can write these while the test polls them from its own thread.
std::atomic<int> g_replies{0};
std::atomic<DWORD> g_request{0};
std::atomic<DWORD> g_result{0};

void recordReply(DWORD, DWORD message, DWORD, DWORD param1, DWORD param2, DWORD) {
    if (message != LINE_REPLY)
        return;
    g_request = param1;
    g_result = param2;
    // The count goes up last: a test that sees the new count also sees the request and result
    // stored before it.
    ++g_replies;
}

bool waitForReplies(int count) {
    return velmora::test::eventually([count] { return g_replies.load() >= count; });
}

class RadioTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        TelephonyConfig config;
        config.lines.push_back({u"Cellular Line", u"Cellular", u"", 0, true});
        config.operators.push_back({u"26201", u"Velnet Deutschland", u"Velnet", 7, false});
        config.operators.push_back({u"26202", u"Orvia DE", u"Orvia", 7, false});
        config.radio.registered = u"26201";
        config.radio.replyDelayMs = 1000;
        ASSERT_EQ(config.save(), 0u);
        // The globals outlive a test, so replies counted by an earlier one must not satisfy
        // waitForReplies here.
        g_replies = 0;
        DWORD count = 0;
        ASSERT_EQ(Tapi::initialize(&app, recordReply, u"test", &count), 0);
        ASSERT_EQ(Tapi::open(app, 0, &line, 0x20000, 0, 0, 2, 0x10, nullptr), 0);
    }
    void TearDown() override {
        // A test that shuts the application down itself sets app to 0, which keeps this from doing
        // it twice.
        if (app)
            Tapi::shutdown(app);
    }
    HLINEAPP app = 0;
    HLINE line = 0;
};

}  // namespace

TEST_F(RadioTest, RepliesArriveAtTheCallbackWhenTheRadioIsDone) {
    VirtualClock clock;
    LONG request = Tapi::registerOnNetwork(line, LINEREGMODE_MANUAL, LINEOPFORMAT_ALPHASHORT, u"orvia");
    ASSERT_GT(request, 0);
    // Real time passes here but the virtual clock stands still, so the reply, due after 1000
    // virtual milliseconds, must not arrive yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_replies.load(), 0);  // not before the radio's reply delay
    clock.advance(1000);
    ASSERT_TRUE(waitForReplies(1));
    // The reply carries the id that the call returned, which is how a caller matches the two.
    EXPECT_EQ(g_request.load(), DWORD(request));
    EXPECT_EQ(g_result.load(), 0u);

    LINEOPERATOR op{};
    op.dwIndex = LINEOPERATOR_CURRENT;
    ASSERT_EQ(Tapi::getCurrentOperator(line, &op), 0);
    EXPECT_EQ(std::u16string(op.lpszNumName), u"26202");
    EXPECT_EQ(std::u16string(op.lpszLongName), u"Orvia DE");
    EXPECT_EQ(op.dwStatus, LINEOPSTATUS_CURRENT);
    // The current operator is asked for with LINEOPERATOR_CURRENT; index 0 is refused, not taken
    // as a default.
    op.dwIndex = 0;
    EXPECT_EQ(Tapi::getCurrentOperator(line, &op), LINEERR_INVALPARAM);

    LONG second = Tapi::unregisterFromNetwork(line);
    ASSERT_GT(second, request);
    clock.advance(1000);
    ASSERT_TRUE(waitForReplies(2));
    op.dwIndex = LINEOPERATOR_CURRENT;
    ASSERT_EQ(Tapi::getCurrentOperator(line, &op), 0);
    // Without a network the query still succeeds; the absence of an operator shows only in the
    // empty field mask.
    EXPECT_EQ(op.dwValidFields, 0u);

    // Bad arguments are refused at once with a negative code, so there is no request id and no
    // reply to wait for.
    EXPECT_EQ(Tapi::registerOnNetwork(line, 0, LINEOPFORMAT_NUMERIC, u"26201"), LINEERR_INVALPARAM);
    EXPECT_EQ(Tapi::registerOnNetwork(line, LINEREGMODE_MANUAL, 8, u"26201"), LINEERR_INVALPARAM);
    EXPECT_EQ(Tapi::unregisterFromNetwork(line + 100), LINEERR_INVALLINEHANDLE);
}

TEST_F(RadioTest, NoReplyReachesAnApplicationThatShutDown) {
    VirtualClock clock;
    ASSERT_GT(Tapi::registerOnNetwork(line, LINEREGMODE_MANUAL, LINEOPFORMAT_NUMERIC, u"26202"), 0);
    ASSERT_EQ(Tapi::shutdown(app), 0);
    app = 0;
    // This is well past the 1000 ms delay, so the reply would be due. The real sleep after it
    // gives a wrongly sent one time to arrive.
    clock.advance(5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(g_replies.load(), 0);
}

TEST_F(RadioTest, TheCellularLineHasTheRadiosDeviceConfiguration) {
    EXPECT_NE(TelephonyConfig::load().format().find("cellular=1"), std::string::npos);
    std::vector<uint8_t> buffer(sizeof(VARSTRING) + kCellularDevConfigSize);
    auto* config = reinterpret_cast<VARSTRING*>(buffer.data());
    config->dwTotalSize = DWORD(buffer.size());
    ASSERT_EQ(Tapi::getDevConfig(0, config, u"comm/datamodem"), 0);
    EXPECT_EQ(config->dwStringSize, kCellularDevConfigSize);
    EXPECT_EQ(config->dwNeededSize, buffer.size());
    DEVMINICFG small{};
    EXPECT_EQ(Tapi::setDevConfig(0, &small, sizeof small, u"comm/datamodem"), LINEERR_INVALPARAM);
    buffer[sizeof(VARSTRING) + 431] = 0x5A;
    ASSERT_EQ(Tapi::setDevConfig(0, buffer.data() + sizeof(VARSTRING), kCellularDevConfigSize, u"comm/datamodem"), 0);
    // Clearing the local byte makes the next check meaningful: 0x5A can then only come back from
    // the stored configuration.
    buffer[sizeof(VARSTRING) + 431] = 0;
    ASSERT_EQ(Tapi::getDevConfig(0, config, u"comm/datamodem"), 0);
    EXPECT_EQ(buffer[sizeof(VARSTRING) + 431], 0x5A);
}
