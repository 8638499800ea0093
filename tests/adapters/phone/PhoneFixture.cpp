/*
 * Scripts a radio and a SIM in memory and saves them to the device root, where the module's calls
 * find them. Tests change `radio` or `sim` and then save again before the next call.
 */
#include "tests/adapters/phone/PhoneFixture.h"

#include "platform/sim/SimManager.h"
#include "platform/ui/Window.h"

namespace velmora::test {

void PhoneDeviceTest::SetUp() {
    radio.lines.push_back({u"Hayes Compatible on COM1:", u"HayesCompat", u"COM1:", 1});
    // Tests rely on this order: the cellular line is lines[1] and the last, so pop_back removes
    // it.
    radio.lines.push_back({u"Cellular Line", u"Cellular", u"", 0, true});
    radio.operators.push_back({u"26201", u"Velnet Deutschland", u"Velnet", 7, false});
    radio.operators.push_back({u"26202", u"Orvia DE", u"Orvia", 7, false});
    radio.operators.push_back({u"26203", u"Blocked Net", u"Blocked", 7, true});
    radio.radio.registered = u"26201";
    saveRadio();
    useImsiFile({0x08, 0x29, 0x26, 0x10, 0x32, 0x54, 0x76, 0x98, 0x10});
}

void PhoneDeviceTest::TearDown() { plat::ui::destroyAllWindowsOfThread(); }

void PhoneDeviceTest::saveRadio() { ASSERT_EQ(radio.save(), 0u); }

void PhoneDeviceTest::saveSim() { ASSERT_EQ(sim.save(), 0u); }

// Drops the SIM's other files first, so the IMSI file is files[0] for tests that set an error on
// it.
void PhoneDeviceTest::useImsiFile(std::vector<BYTE> bytes) {
    sim.files.clear();
    sim.files.push_back({plat::sim::kEfImsi, std::move(bytes), 0});
    saveSim();
}

}  // namespace velmora::test
