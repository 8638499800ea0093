/*
 * Checks what QVRValidate2 and QVRConnect2 report when another network is up, when there is no
 * dial-up entry, while detection is running and when a modem stops answering. Each test prepares
 * the stored selection, the phone or the registry first and then compares both the return value
 * and the status code.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/connection/ConnStatus.h"
#include "core/connection/ConnectionApi.h"
#include "core/connection/dialup/DialUpEntry.h"
#include "platform/clock/DeviceClock.h"
#include "platform/registry/RegistryKey.h"
#include "tests/core/connection/ConnectionFixture.h"
#include "tests/support/Patience.h"

using namespace velmora::test;

class Validate : public ConnectionTest {};

// ReachCheckPort directs the reachability request to the local listener. A successful answer is
// remembered for the process, so the second call reports the connection as up without a new
// request.
TEST_F(Validate, AnotherNetworkReachingTheWebCountsAsUpOncePerProcess) {
    LoopbackListener web("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n");
    auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection");
    key->setDword(u"ReachCheckPort", web.port());
    DWORD status = 0;
    EXPECT_TRUE(QVRValidate2(&status, nullptr));
    EXPECT_EQ(status, QVR_STATUS_UP);
    // The connection may be counted only after QVRValidate2 has returned, so the count is waited
    // for.
    velmora::test::eventually([&] { return web.accepted() != 0; });
    EXPECT_EQ(web.accepted(), 1);
    EXPECT_NE(web.lastRequest().find("GET /de/page.asp"), std::string::npos);
    status = 0;
    EXPECT_TRUE(QVRValidate2(&status, nullptr));
    EXPECT_EQ(status, QVR_STATUS_UP);
    // Gives an unwanted second request time to arrive; checked at once, the count could still be 1
    // by luck.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(web.accepted(), 1);  // not sent again
}

TEST_F(Validate, NoEntryNoNetworkFailsConnectWithNoEntry) {
    writeSelection(kCableConnType);
    DWORD status = 0;
    HRASCONN handle = 0;
    EXPECT_FALSE(QVRValidate2(&status, &handle));
    EXPECT_EQ(status, QVR_STATUS_NO_ENTRY);
    EXPECT_FALSE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    EXPECT_EQ(status, QVR_STATUS_NO_ENTRY);
}

namespace {

DWORD g_statusSeenDuringDetection = 0;
// Starts as TRUE so that the FALSE expected later proves the detection routine ran and asked.
BOOL g_validateDuringDetection = TRUE;

BOOL detectionThatValidates(CURRENT_SELECTION*, DWORD* status, DWORD, BOOL*) {
    // 4711 is only a marker. If it is still there afterwards, QVRValidate2 left the caller's
    // status untouched.
    g_statusSeenDuringDetection = 4711;
    g_validateDuringDetection = QVRValidate2(&g_statusSeenDuringDetection, nullptr);
    *status = 0;
    return TRUE;
}

}  // namespace

TEST_F(Validate, ValidateDuringDetectionAnswersNothing) {
    attachPhone({});
    writeSelection(kCableConnType, 3, 1);
    DWORD status = 99;
    ASSERT_TRUE(AddConnection(&status, nullptr));
    SetPhoneDetection(detectionThatValidates);
    HRASCONN handle = 0;
    EXPECT_TRUE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    // The hook is global and would otherwise replace the detection in later tests.
    SetPhoneDetection(nullptr);
    EXPECT_EQ(status, QVR_STATUS_CONNECTED);
    EXPECT_FALSE(g_validateDuringDetection);
    EXPECT_EQ(g_statusSeenDuringDetection, 4711u);
    QVRDisconnect(handle, &status);
}

TEST_F(Validate, CardModemFallingSilentDuringThePinCheckShowsTheLinkError) {
    phonesim::PhoneProfile profile;
    profile.model = "EDS-000 GPRS card";
    profile.compactReplies = true;
    attachPhone(profile, true);
    // Packs four characters into the connection type id, the first one in the highest byte.
    writeSelection(('P' << 24) | ('n' << 16) | ('P' << 8) | 'M');
    DWORD status = 99;
    ASSERT_TRUE(AddConnection(&status, nullptr));
    // The phone goes silent only once the entry exists, so the failure belongs to the connect and
    // not to the set-up.
    phone->setSilent(true);
    plat::VirtualClock clock;
    // The link error (no answer to AT), then the connection chooser, cancelled.
    expectScript("expect-dialog #1135\nclick 1\nexpect-dialog #1133\nclick 2\n");
    HRASCONN handle = 0;
    EXPECT_FALSE(QVRConnect2(&handle, nullptr, &status, nullptr, TRUE));
    EXPECT_EQ(status, QVR_STATUS_FAILURE);
}
