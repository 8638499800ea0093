#pragma once
// A simulated GSM phone on a pseudo-terminal, run on its own thread. The
// suite opens the terminal's slave side as a serial port (the telephony
// configuration maps a port name to slavePath()).

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/phone-sim/PhoneModel.h"
#include "tools/phone-sim/PseudoTerminal.h"

namespace phonesim {

class PhoneSimulator {
public:
    explicit PhoneSimulator(PhoneProfile profile = {});
    ~PhoneSimulator();
    PhoneSimulator(const PhoneSimulator&) = delete;
    PhoneSimulator& operator=(const PhoneSimulator&) = delete;

    bool ok() const { return terminal_.ok(); }
    const std::string& slavePath() const { return terminal_.slavePath(); }

    // The network drops a running data call.
    void dropCarrier();
    void setDialOutcome(DialOutcome outcome);
    void setSilent(bool silent);
    // Every answer waits this long before it is sent (a slow phone or network).
    void setReplyDelay(int ms) { replyDelayMs_ = ms; }

    std::vector<std::string> commandLines() const;
    PhoneProfile profile() const;
    std::string contextApn() const;
    std::string lastDialString() const;
    bool callActive() const;
    bool inDataMode() const;

private:
    void run();
    void send(const std::string& bytes);

    PseudoTerminal terminal_;
    mutable std::mutex mutex_;
    PhoneModel model_;
    std::atomic<bool> stop_{false};
    std::atomic<int> replyDelayMs_{0};
    std::thread thread_;
};

}  // namespace phonesim
