/*
 * Cuts plain text to what the field can hold, scrambles it as ANSI bytes and widens the result
 * again for the record.
 */
#include "core/connection/dialogs/ScrambledField.h"

#include "core/services/DecString.h"
#include "platform/text/WideText.h"

void StoreScrambledText(WCHAR* field, size_t width, std::u16string_view plain) {
    std::string bytes = plat::wideToAnsi(plain.substr(0, ScrambledFieldChars(width)));
    Decrypt::DecString scrambler(bytes.c_str());
    plat::copyToField(field, width, plat::ansiToWide(scrambler.getEString()));
}
