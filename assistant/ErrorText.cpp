#include "assistant/ErrorText.h"

#include <string>

#include "assistant/ChooserResources.h"

namespace {

struct StatusText {
    DWORD status;
    UINT stringId;
};

constexpr DWORD kWin32Error = 4004;

// Dialling states, entry builder codes, connection codes.
constexpr StatusText kTexts[] = {
    {0, 42},     {1, 43},      {2, 44},           {3, 45},    {5, 46},    {6, 47},    {14, 48},   {4001, 92},
    {4002, 34},  {4003, 84},   {kWin32Error, 82}, {4005, 86}, {4006, 87}, {4007, 89}, {4008, 88}, {4010, 78},
    {5001, 18},  {5002, 19},   {5003, 20},        {5004, 21}, {5005, 22}, {5006, 23}, {5007, 24}, {5008, 25},
    {5009, 26},  {5010, 27},   {5011, 28},        {5012, 29}, {5013, 30}, {5014, 31}, {5015, 32}, {5016, 33},
    {5017, 34},  {5018, 35},   {5019, 36},        {5020, 37}, {5021, 38}, {5022, 39}, {5023, 91}, {5024, 90},
    {5027, 115}, {0x2000, 49}, {0x2001, 50},
};

// The text with its "%d" replaced by the number, read as a signed 32-bit value.
std::u16string withNumber(const std::u16string& format, DWORD number) {
    const std::string digits = std::to_string(static_cast<int32_t>(number));
    std::u16string text = format;
    const size_t at = text.find(u"%d");
    if (at != std::u16string::npos)
        text.replace(at, 2, std::u16string(digits.begin(), digits.end()));
    return text;
}

}  // namespace

std::optional<UINT> ErrorTextId(DWORD status) {
    for (const StatusText& entry : kTexts) {
        if (entry.status == status)
            return entry.stringId;
    }
    return std::nullopt;
}

std::u16string ErrorText(DWORD status, DWORD systemError) {
    if (std::optional<UINT> id = ErrorTextId(status)) {
        std::u16string text = LoadChooserString(*id);
        return status == kWin32Error ? withNumber(text, systemError) : text;
    }
    // The unknown error text is taken as it is, not in the user's language.
    return withNumber(chooserResources().string(kStringUnknownError).value_or(u""), status);
}
