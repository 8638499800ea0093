/*
 * Turns the text a modem has sent so far into one result code, and that code into a dial-up error.
 * Each carriage return ends a line, which loses its leading line feeds and spaces and is then
 * compared with the known codes; the first match wins. Nothing is kept between calls, so a caller
 * passes the whole text again as it grows.
 */
#include "platform/ras/ModemReply.h"

#include "platform/ras/RasTypes.h"

namespace plat::ras {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

ModemResult classify(std::string_view line) {
    if (line == "OK")
        return ModemResult::Ok;
    // The space after CONNECT admits "CONNECT 115200" but not a longer word such as "CONNECTED".
    if (line == "CONNECT" || startsWith(line, "CONNECT "))
        return ModemResult::Connect;
    if (line == "ERROR" || startsWith(line, "+CME ERROR") || startsWith(line, "+CMS ERROR"))
        return ModemResult::Error;
    if (line == "NO CARRIER")
        return ModemResult::NoCarrier;
    if (line == "BUSY")
        return ModemResult::Busy;
    if (line == "NO DIALTONE" || line == "NO DIAL TONE")
        return ModemResult::NoDialtone;
    if (line == "NO ANSWER")
        return ModemResult::NoAnswer;
    return ModemResult::None;
}

}  // namespace

ModemResult findModemResult(std::string_view received) {
    // Only complete lines count: a result code is followed by CR (and LF).
    size_t start = 0;
    while (start < received.size()) {
        size_t end = received.find('\r', start);
        if (end == std::string_view::npos)
            break;
        std::string_view line = received.substr(start, end - start);
        // Cutting "\r\nOK\r\n" at each CR gives "", "\nOK" and an unfinished "\n", so the line
        // feed must go before the exact comparison.
        while (!line.empty() && (line.front() == '\n' || line.front() == ' '))
            line.remove_prefix(1);
        ModemResult r = classify(line);
        if (r != ModemResult::None)
            return r;
        start = end + 1;
    }
    return ModemResult::None;
}

DWORD dialErrorFor(ModemResult result) {
    switch (result) {
    case ModemResult::Connect:
    case ModemResult::Ok: return RAS_OK;
    case ModemResult::Busy: return RAS_ERROR_LINE_BUSY;
    case ModemResult::NoCarrier: return RAS_ERROR_NO_CARRIER;
    case ModemResult::NoDialtone: return RAS_ERROR_NO_DIALTONE;
    case ModemResult::Error: return RAS_ERROR_FROM_DEVICE;
    case ModemResult::NoAnswer:
    case ModemResult::None: return RAS_ERROR_NO_ANSWER;
    }
    return RAS_ERROR_NO_ANSWER;
}

}  // namespace plat::ras
