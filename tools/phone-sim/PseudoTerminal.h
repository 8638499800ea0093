#pragma once
// A pseudo-terminal for a simulated device: the device works on the master
// side (non-blocking), the suite opens slavePath() as a serial port. One slave
// descriptor stays open, in raw mode, so that the master never sees a hang-up
// while the suite opens and closes the port. Owns both descriptors.

#include <string>

namespace phonesim {

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return master_ >= 0; }
    int master() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }
    // Writes all bytes to the master side, waiting while the terminal is
    // full; gives up after a bounded number of waits or on an error.
    void send(const std::string& bytes);

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

}  // namespace phonesim
