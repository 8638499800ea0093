/*
 * Takes apart the values of network replies and compares the identification texts of phones.
 * ParseCops reads a whole reply, while the operator code and the registration state are read from
 * a value that StripEcho has already cut out. Results are returned as text or characters, and
 * missing fields give an empty or zero result rather than an error.
 */
#include "core/connection/link/NetworkReplies.h"

#include <algorithm>

namespace {

// Folds only A to Z, independent of the locale; other letters must match exactly.
char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

std::u16string lowered(std::u16string_view text) {
    std::u16string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

bool isBlankOrQuote(char16_t c) { return c == u' ' || c == u'\t' || c == u'"'; }

}  // namespace

BOOL ParseCops(std::u16string_view reply, std::u16string* name) {
    size_t at = reply.find(u"+COPS:");
    if (at == std::u16string_view::npos)
        return FALSE;
    std::u16string_view rest = reply.substr(at);
    // The length counts everything up to the end of the reply, the final OK and its line ends
    // included. On each FALSE return *name is left as it was.
    if (rest.size() <= 21)
        return FALSE;
    size_t open = rest.find(u'"');
    if (open == std::u16string_view::npos)
        return FALSE;
    size_t close = rest.find(u'"', open + 1);
    if (close == std::u16string_view::npos)
        return FALSE;
    *name = std::u16string(rest.substr(open + 1, close - open - 1));
    return TRUE;
}

std::u16string OperatorCodeFromCops(std::u16string_view value) {
    size_t first = value.find(u',');
    if (first == std::u16string_view::npos)
        return {};
    size_t second = value.find(u',', first + 1);
    if (second == std::u16string_view::npos)
        return {};
    // In 0,2,"23201 the second comma is at 3, the quote behind it is skipped, and the digits give
    // 23201.
    size_t i = second + 1;
    while (i < value.size() && isBlankOrQuote(value[i]))
        ++i;
    size_t end = i;
    while (end < value.size() && value[end] >= u'0' && value[end] <= u'9')
        ++end;
    return std::u16string(value.substr(i, end - i));
}

char16_t RegistrationStateFromCreg(std::u16string_view value) {
    size_t comma = value.find(u',');
    if (comma == std::u16string_view::npos)
        return 0;
    // From 0,1 this returns the character '1', not the number. A value without a comma gives 0.
    size_t i = comma;
    while (i < value.size() && (value[i] == u',' || isBlankOrQuote(value[i])))
        ++i;
    return i < value.size() ? value[i] : char16_t(0);
}

std::u16string CleanIdentText(std::u16string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlankOrQuote(text[begin]))
        ++begin;
    while (end > begin && isBlankOrQuote(text[end - 1]))
        --end;
    return std::u16string(text.substr(begin, end - begin));
}

bool IdentTextsMatch(std::u16string_view a, std::u16string_view b) {
    // Needed because an empty text is found in every string and would match each phone.
    if (a.empty() || b.empty())
        return false;
    std::u16string la = lowered(a);
    std::u16string lb = lowered(b);
    return la.size() <= lb.size() ? lb.find(la) != std::u16string::npos : la.find(lb) != std::u16string::npos;
}

std::u16string_view FirstWord(std::u16string_view name) { return name.substr(0, name.find(u' ')); }

bool HasLetter(std::u16string_view text) {
    // Characters above 0x7F count as letters, so names in other scripts pass, while a purely
    // numeric name does not.
    return std::any_of(text.begin(), text.end(),
                       [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c > 0x7F; });
}

// Compares the first five characters only, so it works for a bare network code and for a whole
// IMSI.
bool IsSubstitutedNetworkCode(std::u16string_view code) { return code.substr(0, 5) == kSubstitutedNetworkCode; }
