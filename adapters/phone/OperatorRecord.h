#pragma once
// What the phone module takes from the radio's operator record: the numeric
// network code and the operator's long name.

#include <optional>
#include <string>

#include "platform/telephony/TapiTypes.h"

namespace zol {

// Room of the caller's network-code buffer: five digits and the NUL.
inline constexpr size_t kNetworkCodeChars = 6;

struct NetworkNames {
    std::u16string numericCode;  // at most 5 characters
    std::u16string longName;
};

// The record's names, each read up to its NUL or the end of its field.
// nullopt when the numeric name is not marked valid or is empty. A longer
// numeric name gives its first five characters.
std::optional<NetworkNames> networkFromOperator(const plat::tapi::LINEOPERATOR& op);

// A name field of the record as text (up to its NUL or the end of the field).
std::u16string operatorName(const char16_t* field, size_t capacity);

}  // namespace zol
