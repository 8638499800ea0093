#include "core/connection/QuickLaunchFile.h"

#include <cctype>
#include <climits>

namespace {

constexpr std::string_view kListCount = "ListCnt = ";
constexpr std::string_view kItem = "<MTItem>";

// The decimal number at the start of `text` (blanks and a sign allowed, as
// the C library reads it); 0 when there is none. Kept within LONG range so
// the count plus one cannot overflow.
long leadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        if (value < (INT32_MAX - 1) / 10)
            value = value * 10 + (text[i] - '0');
        else
            value = INT32_MAX - 1;
    }
    return negative ? -value : value;
}

}  // namespace

std::string VelmoraQuickLaunchItem(std::string_view startMenuFolder) {
    std::string item;
    item += "<MTItem>\r\n";
    item += "File = \"";
    item += startMenuFolder;
    item += "\\Velmora.lnk\";\r\n";
    item += "Type = 0;\r\n";
    item += "BCnt = 1;\r\n";
    item += "ButtParam = X0, Y0, I5, E6, T9;\r\n";
    item += "Text = \"Velmora\";\r\n";
    item += "Idx = 1;\r\n";
    return item;
}

QuickLaunchEdit AddVelmoraToQuickLaunch(std::string_view fileText, std::string_view startMenuFolder) {
    QuickLaunchEdit edit;
    if (fileText.find("Velmora") != std::string_view::npos) {
        edit.outcome = QuickLaunchEdit::Outcome::AlreadyThere;
        return edit;
    }
    size_t listCount = fileText.find(kListCount);
    if (listCount == std::string_view::npos) {
        edit.outcome = QuickLaunchEdit::Outcome::NoListCount;
        return edit;
    }
    size_t numberStart = listCount + kListCount.size();
    size_t semicolon = fileText.find(';', numberStart);
    if (semicolon == std::string_view::npos) {
        edit.outcome = QuickLaunchEdit::Outcome::NoSemicolon;
        return edit;
    }
    // An item before the count would make the pieces overlap; the new item
    // goes before the first item that follows the count.
    size_t firstItem = fileText.find(kItem, semicolon);
    if (firstItem == std::string_view::npos) {
        edit.outcome = QuickLaunchEdit::Outcome::NoItem;
        return edit;
    }
    edit.previousCount = leadingNumber(fileText.substr(numberStart, semicolon - numberStart));
    edit.text.reserve(fileText.size() + 160);
    edit.text += fileText.substr(0, numberStart);
    edit.text += std::to_string(edit.previousCount + 1);
    edit.text += fileText.substr(semicolon, firstItem - semicolon);
    edit.text += VelmoraQuickLaunchItem(startMenuFolder);
    edit.text += fileText.substr(firstItem);
    edit.outcome = QuickLaunchEdit::Outcome::Added;
    return edit;
}
