/*
 * Calls the phone module's getNet, getSIM and setNet through PhoneModuleCall::run and hands back
 * the result field. Returned text passes through zeroed local buffers.
 */
#include "core/connection/OperatorPhoneCalls.h"

#include "core/connection/PhoneModuleCall.h"

namespace {

// The text of a fixed buffer the module filled, up to its terminator.
std::u16string textOf(const char16_t* buffer, size_t capacity)
{
    // The bound is tested before the character, so six filled units without a terminator give six
    // characters and no read beyond the buffer.
    size_t n = 0;
    while (n < capacity && buffer[n])
        ++n;
    return std::u16string(buffer, n);
}

}  // namespace

LONG ZolGetNet(std::u16string* numericCode, std::u16string* name)
{
    char16_t code[6] = {};
    char16_t longName[255] = {};
    PhoneModuleResult r =
        PhoneModuleCall::run<ZolGetNetFn>("getNet", [&](ZolGetNetFn getNet) { return getNet(code, longName); });
    *numericCode = textOf(code, 6);
    *name = textOf(longName, 255);
    return r.result;
}

LONG ZolGetSim(std::u16string* simCode)
{
    char16_t sim[6] = {};
    PhoneModuleResult r = PhoneModuleCall::run<ZolGetSimFn>("getSIM", [&](ZolGetSimFn getSim) { return getSim(sim); });
    *simCode = textOf(sim, 6);
    return r.result;
}

LONG ZolSetNet(const std::u16string& numericCode)
{
    return PhoneModuleCall::run<ZolSetNetFn>("setNet", [&](ZolSetNetFn setNet) { return setNet(numericCode.c_str()); })
        .result;
}
