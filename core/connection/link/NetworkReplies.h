#pragma once
// Pure handling of the phone's identification and network replies (reply
// text as in AtReply.h): operator name and numeric code from AT+COPS?, the
// registration state from AT+CREG?, and the matching of the phone's maker and
// model texts against phone names.

#include <string>
#include <string_view>

#include "platform/Types.h"

// A network code that some databases lack, and the code it stands for.
inline constexpr char16_t kSubstitutedNetworkCode[] = u"31016";
inline constexpr char16_t kSubstituteNetworkCode[] = u"23201";

// The operator name of an AT+COPS? reply: from "+COPS:" to the end must be
// longer than 21 characters; the name is between the first two double quotes.
BOOL ParseCops(std::u16string_view reply, std::u16string* name);

// The numeric operator code of a +COPS value (what follows "COPS:"): behind
// the second comma, over blanks and double quotes, the digits that follow.
// Empty when there are fewer than two commas or no digits.
std::u16string OperatorCodeFromCops(std::u16string_view value);

// The registration state of a +CREG value: the first character behind the
// first comma after skipping commas, blanks and double quotes; 0 when none.
char16_t RegistrationStateFromCreg(std::u16string_view value);

// A maker or model text as the phone gave it, without surrounding blanks and
// double quotes.
std::u16string CleanIdentText(std::u16string_view text);

// The shorter text occurs in the longer one, case ignored; an empty text
// matches nothing.
bool IdentTextsMatch(std::u16string_view a, std::u16string_view b);

// The first word of a name (up to the first blank).
std::u16string_view FirstWord(std::u16string_view name);

// The text holds at least one letter.
bool HasLetter(std::u16string_view text);

// The first five characters are the substituted network code.
bool IsSubstitutedNetworkCode(std::u16string_view code);
