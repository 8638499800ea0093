/*
 * Hands local buffers to the phone module's exports through PhoneModuleCall and turns them into
 * strings, returning the status.
 */
#include "core/connection/modules/OperatorPhoneCalls.h"

#include "core/connection/RecordText.h"
#include "core/connection/modules/PhoneModuleCall.h"

LONG ZolGetNet(std::u16string* numericCode, std::u16string* name) {
    // Zero-filled because the export may not run at all, and the buffers are converted either way.
    // Six characters hold a code such as 26201 and its terminating zero.
    char16_t code[6] = {};
    char16_t longName[255] = {};
    PhoneModuleResult r =
        PhoneModuleCall::run<ZolGetNetFn>("getNet", [&](ZolGetNetFn getNet) { return getNet(code, longName); });
    *numericCode = recordText(code);
    *name = recordText(longName);
    return r.result;
}

LONG ZolGetSim(std::u16string* simCode) {
    char16_t sim[6] = {};
    PhoneModuleResult r = PhoneModuleCall::run<ZolGetSimFn>("getSIM", [&](ZolGetSimFn getSim) { return getSim(sim); });
    *simCode = recordText(sim);
    return r.result;
}

LONG ZolSetNet(const std::u16string& numericCode) {
    return PhoneModuleCall::run<ZolSetNetFn>("setNet", [&](ZolSetNetFn setNet) { return setNet(numericCode.c_str()); })
        .result;
}
