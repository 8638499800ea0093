/*
 * Copies text out of fixed-size fields that may lack a terminator, so the capacity passed in
 * bounds each scan.
 */
#include "adapters/phone/OperatorRecord.h"

namespace zol {

std::u16string operatorName(const char16_t* field, size_t capacity) {
    size_t n = 0;
    while (n < capacity && field[n] != u'\0')
        ++n;
    return std::u16string(field, n);
}

std::optional<NetworkNames> networkFromOperator(const plat::tapi::LINEOPERATOR& op) {
    using namespace plat::tapi;
    if (!(op.dwValidFields & LINEOPFORMAT_NUMERIC))
        return std::nullopt;
    NetworkNames names;
    names.numericCode = operatorName(op.lpszNumName, kOperatorNumNameChars);
    if (names.numericCode.empty())
        return std::nullopt;
    // One place of the six is kept for the terminator, so "123456" is cut to "12345".
    if (names.numericCode.size() > kNetworkCodeChars - 1)
        names.numericCode.resize(kNetworkCodeChars - 1);
    names.longName = operatorName(op.lpszLongName, kOperatorLongNameChars);
    return names;
}

}  // namespace zol
