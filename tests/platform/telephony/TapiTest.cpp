/*
 * Checks the line device calls of Tapi with two configured lines, addressed as devices 0 and 1 in
 * the order they were added. Much of it concerns structures of variable size: the caller sets
 * dwTotalSize, the call reports dwNeededSize, and a second call with a buffer of that size gets
 * the data. The second test also changes a device configuration and the dialing location, and
 * reads both back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/registry/RegistryKey.h"
#include "platform/telephony/Tapi.h"
#include "platform/telephony/TelephonyConfig.h"
#include "tests/support/DeviceFixture.h"

using namespace plat::tapi;

class TapiTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        plat::TelephonyConfig config;
        config.lines.push_back({u"Cellular Line", u"Cellular", u"", 0});
        config.lines.push_back({u"Hayes Compatible on COM1:", u"HayesCompat", u"COM1:", 1});
        ASSERT_EQ(config.save(), 0u);
    }
};

TEST_F(TapiTest, CapabilitiesFollowTheNeededSizeProtocol) {
    HLINEAPP app = 0;
    DWORD count = 0;
    ASSERT_EQ(Tapi::initialize(&app, nullptr, u"test", &count), 0);
    EXPECT_EQ(count, 2u);
    DWORD version = 0;
    ASSERT_EQ(Tapi::negotiateApiVersion(app, 1, 0, 0x000FFFFF, &version, nullptr), 0);
    // With two lines the valid device ids are 0 and 1.
    EXPECT_EQ(Tapi::negotiateApiVersion(app, 5, 0, 0x000FFFFF, &version, nullptr), LINEERR_BADDEVICEID);

    // Room for the fixed part only: the call succeeds, gives the needed size and leaves the
    // strings out, with a name size of 0.
    std::vector<uint8_t> small(sizeof(LINEDEVCAPS));
    auto* caps = reinterpret_cast<LINEDEVCAPS*>(small.data());
    caps->dwTotalSize = DWORD(small.size());
    ASSERT_EQ(Tapi::getDevCaps(app, 1, version, 0, caps), 0);
    EXPECT_GT(caps->dwNeededSize, caps->dwTotalSize);
    EXPECT_EQ(caps->dwLineNameSize, 0u);

    // The size is read from the small buffer before caps is pointed at the big one, whose fields
    // are still zero.
    std::vector<uint8_t> big(caps->dwNeededSize);
    caps = reinterpret_cast<LINEDEVCAPS*>(big.data());
    caps->dwTotalSize = DWORD(big.size());
    ASSERT_EQ(Tapi::getDevCaps(app, 1, version, 0, caps), 0);
    EXPECT_EQ(caps->dwNeededSize, caps->dwUsedSize);
    // Offsets count from the start of the structure. Building the string this way relies on a
    // terminating NUL after the name.
    std::u16string name(reinterpret_cast<const char16_t*>(big.data() + caps->dwLineNameOffset));
    EXPECT_EQ(name, u"Hayes Compatible on COM1:");
    DWORD specific = 0;
    // Copied out because a variable part need not be aligned for a DWORD.
    std::memcpy(&specific, big.data() + caps->dwDevSpecificOffset, 4);
    EXPECT_EQ(specific & 1, 1u);

    // Eight bytes cannot hold even the fixed part, which is an error and not a short answer.
    caps->dwTotalSize = 8;
    EXPECT_EQ(Tapi::getDevCaps(app, 1, version, 0, caps), LINEERR_STRUCTURETOOSMALL);
    EXPECT_EQ(Tapi::shutdown(app), 0);
    EXPECT_EQ(Tapi::getDevCaps(app, 1, version, 0, caps), LINEERR_INVALAPPHANDLE);
}

TEST_F(TapiTest, DeviceConfigurationAndLocation) {
    std::vector<uint8_t> buffer(sizeof(VARSTRING));
    auto* config = reinterpret_cast<VARSTRING*>(buffer.data());
    config->dwTotalSize = DWORD(buffer.size());
    ASSERT_EQ(Tapi::getDevConfig(1, config, u"comm/datamodem"), 0);
    EXPECT_EQ(config->dwNeededSize, sizeof(VARSTRING) + sizeof(DEVMINICFG));
    buffer.resize(config->dwNeededSize);
    // resize() may move the bytes, so the old pointer must not be used after it. The total size
    // has to be set again for the larger buffer.
    config = reinterpret_cast<VARSTRING*>(buffer.data());
    config->dwTotalSize = DWORD(buffer.size());
    ASSERT_EQ(Tapi::getDevConfig(1, config, u"comm/datamodem"), 0);
    EXPECT_EQ(config->dwStringOffset, sizeof(VARSTRING));
    DEVMINICFG cfg;
    // 24 is sizeof(VARSTRING), six DWORDs, and so the string offset checked above.
    std::memcpy(&cfg, buffer.data() + 24, sizeof cfg);
    EXPECT_EQ(cfg.dwBaudRate, 19200u);
    cfg.dwBaudRate = 57600;
    ASSERT_EQ(Tapi::setDevConfig(1, &cfg, sizeof cfg, u"comm/datamodem"), 0);
    ASSERT_EQ(Tapi::getDevConfig(1, config, u"comm/datamodem"), 0);
    std::memcpy(&cfg, buffer.data() + 24, sizeof cfg);
    EXPECT_EQ(cfg.dwBaudRate, 57600u);
    EXPECT_EQ(Tapi::getDevConfig(1, config, u"comm/other"), LINEERR_INVALDEVICECLASS);

    // Location 7 is refused until the registry has a value named "7"; the same call succeeds once
    // it is written.
    EXPECT_EQ(Tapi::setCurrentLocation(0, 7), LINEERR_INVALLOCATION);
    auto locations = plat::RegistryKey::create(plat::Hive::CurrentUser, u"ControlPanel\\Dial\\Locations");
    ASSERT_TRUE(locations);
    locations->setMultiString(u"7", {u"QVR", u"g"});
    ASSERT_EQ(Tapi::setCurrentLocation(0, 7), 0);
    LINETRANSLATECAPS caps{};
    caps.dwTotalSize = sizeof caps;
    ASSERT_EQ(Tapi::getTranslateCaps(0, 0x3001, &caps), 0);
    EXPECT_EQ(caps.dwCurrentLocationID, 7u);
    EXPECT_EQ(caps.dwNumLocations, 3u);  // "Home" and "Work" came with the device
}
