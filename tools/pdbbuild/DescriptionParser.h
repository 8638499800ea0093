#pragma once
// The readable description of a Palm-format connection database that pdbbuild
// turns into a file. One record or directive per line, '#' starts a comment:
//
//   database "QVRChooserDB" version 3     name and version of the file
//   notoc                                 leave the table of contents out
//   phone 103=1 101="Velo T100" 108=224   a record: kind, then property id = value
//   isp 311=1001 312=262 301="Funkwelle Mobil" 308=internet.funkwelle.example
//   mail 501="Funkwelle Mail" 502=pop.funkwelle.example imap=1
//   raw 2 "1001" "262"                    a record of that type word with these texts as they are
//
// Kinds: phone, country, isp, conntype, protocol, roaming, proxy (file
// records), mail, override (found through the table of contents). Values are
// plain; the builder scrambles the fields the file carries scrambled. Values
// are UTF-8 (written as Windows-1252); quoted values take \" \\ and \xHH.
// Fields not given are 0 or empty; country's 203 and 202 share one text
// (give either), conntype's code is 403 (or 402), mail's IMAP flag is `imap`.
// Numbers are whole decimal numbers that fit where they go: a number field
// -2147483648 to 2147483647, the version 0 to 65535, a raw type word 0 to
// 4294967295; anything else is refused, never wrapped.

#include <functional>
#include <string>
#include <string_view>

#include "tools/pdbbuild/ConnectionDatabaseBuilder.h"

namespace velmora::pdbbuild {

// Turns a plain text into the scrambled form the file carries.
using Scrambler = std::function<std::string(std::string_view)>;

// Adds the described records to the builder. False with a message naming the
// line when the description is not understood.
bool buildFromDescription(std::string_view description, const Scrambler& scramble, ConnectionDatabaseBuilder& builder,
                          std::string& error);

}  // namespace velmora::pdbbuild
