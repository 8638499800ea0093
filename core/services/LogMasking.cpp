/*
 * Replaces digits by '*' in a copy of a log text, either inside three AT commands or throughout.
 * The wide and the 8-bit form of each function share one template, so both widths follow the same
 * rules. No state is shared between calls.
 */
#include "core/services/LogMasking.h"

namespace {

constexpr char kMask = '*';
// Entries must be lower case: only the text's characters are folded before the comparison, so an
// entry with a capital would not match anything.
constexpr std::string_view kSecretCommands[] = {"+cpin=", "+cpwd=", "+clck="};

template <class Char>
Char lowerAscii(Char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <class Char>
bool startsWithCommand(const std::basic_string<Char>& text, size_t at, std::string_view command) {
    // Keeps text[at + i] in range. The subtraction cannot wrap, because maskCommands passes a
    // position inside the text.
    if (text.size() - at < command.size()) {
        return false;
    }
    for (size_t i = 0; i < command.size(); ++i) {
        if (lowerAscii(text[at + i]) != static_cast<Char>(command[i])) {
            return false;
        }
    }
    return true;
}

template <class Char>
bool isDigit(Char c) {
    return c >= '0' && c <= '9';
}

template <class Char>
std::basic_string<Char> maskCommands(std::basic_string_view<Char> input) {
    std::basic_string<Char> text(input);
    for (size_t i = 0; i < text.size(); ++i) {
        for (std::string_view command : kSecretCommands) {
            if (!startsWithCommand(text, i, command)) {
                continue;
            }
            size_t j = i + command.size();
            // The command ends at CR, LF, ';' or, in a reply text where CR and
            // LF are written as \r and \n, at the backslash.
            for (; j < text.size() && text[j] != '\r' && text[j] != '\n' && text[j] != ';' && text[j] != '\\'; ++j) {
                // Quotes, commas and the length stay as they are: +CPIN="1234" becomes
                // +CPIN="****".
                if (isDigit(text[j])) {
                    text[j] = static_cast<Char>(kMask);
                }
            }
            // With the loop's ++i the scan goes on at the character that ended the command, so a
            // second command is found too. In "+CPIN=1;+CLCK=2" j stops at 7, i becomes 6 and the
            // next pass looks at the ';'.
            i = j > 0 ? j - 1 : 0;
            break;
        }
    }
    return text;
}

template <class Char>
std::basic_string<Char> maskDigits(std::basic_string_view<Char> input) {
    std::basic_string<Char> text(input);
    for (auto& c : text) {
        if (isDigit(c)) {
            c = static_cast<Char>(kMask);
        }
    }
    return text;
}

}  // namespace

std::u16string maskPinDigits(std::u16string_view text) { return maskCommands(text); }
std::string maskPinDigits(std::string_view text) { return maskCommands(text); }
std::u16string maskAllDigits(std::u16string_view text) { return maskDigits(text); }
std::string maskAllDigits(std::string_view text) { return maskDigits(text); }
