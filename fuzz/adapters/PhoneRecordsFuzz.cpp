// What the SIM and the radio hand the phone module: the IMSI file's bytes and
// the operator record. Any bytes must decode without harm.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "adapters/phone/ImsiFile.h"
#include "adapters/phone/OperatorRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<long> network = zol::homeNetworkFromImsiFile(data, size);
    if (network && (*network < 0 || *network > 99999))
        __builtin_trap();
    plat::tapi::LINEOPERATOR op;
    std::memset(&op, 0, sizeof op);
    std::memcpy(&op, data, size < sizeof op ? size : sizeof op);
    std::optional<zol::NetworkNames> names = zol::networkFromOperator(op);
    if (names && (names->numericCode.empty() || names->numericCode.size() > 5 || names->longName.size() > 32))
        __builtin_trap();
    return 0;
}
