// Command lines sent to the simulated phone.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/phone-sim/AtCommandParser.h"
#include "tools/phone-sim/PhoneModel.h"

// Parses the text on its own, then sends it to a phone built anew for each input, with its SIM
// still waiting for the PIN.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)phonesim::parseAtLine(text);
    phonesim::PhoneProfile profile;
    profile.sim = phonesim::SimState::PinNeeded;
    phonesim::PhoneModel phone(profile);
    (void)phone.receive(text);
    (void)phone.dropCarrier();
    return 0;
}
