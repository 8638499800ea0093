// A program carrying the log module, linked to two libraries that carry their
// own copies and to QVR_DLL; writes what its command asks and exits.
//
//   log_writer lines TEXT...   one entry per text
//   log_writer three           one entry from each of the three copies
//   log_writer long            entries too long for the log, then a short one
//   log_writer error           QVR_DLL's logError with code 22
//   log_writer threads         entries from many threads of all copies at once
//   log_writer binary          a binary dump
//   log_writer scope           a traced operation

#include <string>
#include <thread>
#include <vector>

#include "core/services/Log.h"
#include "platform/text/WideText.h"

extern "C" void logCarrierA(const char16_t* text);
extern "C" void logCarrierB(const char16_t* text);

namespace {

void traced() {
    LogScope scope(u"Traced");
    GetLog()->LogPrintf(u"inside");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    std::string command = argv[1];
    if (command == "lines") {
        for (int i = 2; i < argc; ++i) {
            GetLog()->LogPrintf(u"%s", plat::utf8ToWide(argv[i]).c_str());
        }
    } else if (command == "three") {
        GetLog()->LogPrintf(u"program line");
        logCarrierA(u"a line");
        logCarrierB(u"b line");
        GetLog()->LogPrintfA("program %s", "again");
    } else if (command == "long") {
        GetLog()->LogPrintf(u"%s", std::u16string(1100, u'w').c_str());
        GetLog()->LogPrintfA("%s", std::string(1100, 'a').c_str());
        GetLog()->LogPrintf(u"%s", std::u16string(1010, u'e').c_str());  // fits alone, not with its time stamp
        GetLog()->LogPrintf(u"%s", std::u16string(1000, u'k').c_str());
        GetLog()->LogPrintf(u"short after long");
    } else if (command == "error") {
        GetLog()->LogPrintf(u"before");
        logError(u"Something failed", 22);
    } else if (command == "threads") {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < 200; ++i)
                    GetLog()->LogPrintf(u"program %d %d", t, i);
            });
        }
        for (int t = 0; t < 2; ++t) {
            threads.emplace_back([] {
                for (int i = 0; i < 200; ++i)
                    logCarrierA(u"carrier a");
            });
            threads.emplace_back([] {
                for (int i = 0; i < 200; ++i)
                    logCarrierB(u"carrier b");
            });
        }
        for (auto& t : threads)
            t.join();
    } else if (command == "binary") {
        const unsigned char bytes[4] = {0x01, 'A', 'B', 0xff};
        GetLog()->LogBinary(bytes, 4);
    } else if (command == "scope") {
        traced();
    } else {
        return 2;
    }
    return 0;
}
