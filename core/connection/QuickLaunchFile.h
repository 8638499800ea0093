#pragma once
// The device maker's quick-launch menu file (8-bit text): adding the suite's
// item in front of the first existing item and counting it in "ListCnt = n;".
// Pure text work; QuickLaunchMenu reads and writes the file.

#include <string>
#include <string_view>

struct QuickLaunchEdit {
    enum class Outcome {
        Added,
        AlreadyThere,  // the text already names Velmora
        NoListCount,   // no "ListCnt = "
        NoSemicolon,   // no ";" after "ListCnt = "
        NoItem,        // no "<MTItem>" after that ";"
    };
    Outcome outcome = Outcome::NoListCount;
    long previousCount = 0;
    std::string text;  // the new file text when Added
};

// The suite's item: its shortcut in `startMenuFolder` (8-bit text), each line
// ended by CR LF.
std::string VelmoraQuickLaunchItem(std::string_view startMenuFolder);

// Adds the suite's item to the file text.
QuickLaunchEdit AddVelmoraToQuickLaunch(std::string_view fileText, std::string_view startMenuFolder);
