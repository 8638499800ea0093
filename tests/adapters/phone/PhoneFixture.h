#pragma once
// A phone-edition device for the phone module: the radio's "Cellular Line"
// among other lines, a SIM and a radio registered on a known network.

#include <string>
#include <vector>

#include "platform/sim/SimCard.h"
#include "platform/telephony/TelephonyConfig.h"
#include "tests/support/DeviceFixture.h"

namespace velmora::test {

class PhoneDeviceTest : public DeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the scripted radio and SIM to the device root.
    void saveRadio();
    void saveSim();
    // The SIM with an IMSI file of these bytes.
    void useImsiFile(std::vector<BYTE> bytes);

    plat::TelephonyConfig radio;
    plat::SimCard sim;
};

}  // namespace velmora::test
