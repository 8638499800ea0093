/*
 * Turns the text of an automation script into a list of typed steps. UiScript::parse reads line by
 * line, takes the first word, looks it up in the keyword table and hands the remaining text to
 * that keyword's argument parser, which fills the step or returns a reason for refusal. The first
 * refusal ends the parse with a numbered error, so a caller gets a complete script or none. The
 * small parsers for words, numbers, points, colours and keys work on views into the current line;
 * whatever a step keeps is copied or converted.
 */
#include "platform/ui/UiScript.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/text/HexDigit.h"
#include "platform/text/WideText.h"
#include "platform/ui/WindowMessages.h"

namespace plat::ui {

namespace {

std::string_view trim(std::string_view s) {
    // The cast matters: isspace is undefined for a negative char, which a UTF-8 byte above 0x7F
    // can be where char is signed.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits off the first blank-separated word.
std::string_view takeWord(std::string_view& rest) {
    // Blanks before the word go, and so do those at the end of the line. With "12   hi" the word
    // is "12" and the rest becomes "  hi", as just one separator is removed below.
    rest = trim(rest);
    size_t end = 0;
    while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) {
        ++end;
    }
    std::string_view word = rest.substr(0, end);
    rest = rest.substr(end);
    if (!rest.empty()) {
        rest.remove_prefix(1);  // one separating blank; the rest is kept as written
    }
    return word;
}

// Reads an optional minus sign, then decimal or 0x-hexadecimal digits; "-0x10" gives -16. The
// whole word must be digits, so callers trim blanks first. Results lie between -0xFFFFFFFF and
// 0xFFFFFFFF.
std::optional<int64_t> parseNumber(std::string_view word) {
    if (word.empty()) {
        return std::nullopt;
    }
    bool negative = word.front() == '-';
    if (negative) {
        word.remove_prefix(1);
    }
    int base = 10;
    // The prefix counts only when something follows it. A bare "0x" stays decimal and is refused
    // at the 'x'.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word.remove_prefix(2);
    }
    // Catches a lone "-", whose digits are gone by now, and limits the digits to 16, leading zeros
    // included.
    if (word.empty() || word.size() > 16) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (char c : word) {
        const int digit = plat::hexDigitValue(c);
        // The digit helper also knows a to f, so the comparison with base is what refuses "1a" as
        // a decimal number.
        if (digit < 0 || digit >= base) {
            return std::nullopt;
        }
        value = value * base + digit;
        // Testing after every digit keeps value small enough that the next multiplication cannot
        // overflow int64_t.
        if (value > 0xFFFFFFFFLL) {
            return std::nullopt;  // no script number needs more than 32 bits
        }
    }
    return negative ? -value : value;
}

std::optional<POINT> parsePoint(std::string_view word) {
    // Splits at the first comma and trims both halves, so "10, -5" is a point. In "1,2,3" the
    // second half is "2,3", which parseNumber refuses.
    size_t comma = word.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    auto x = parseNumber(trim(word.substr(0, comma)));
    auto y = parseNumber(trim(word.substr(comma + 1)));
    if (!x || !y) {
        return std::nullopt;
    }
    return POINT{static_cast<LONG>(*x), static_cast<LONG>(*y)};
}

// "rrggbb" in hexadecimal as the device's colour value (0x00BBGGRR).
std::optional<int64_t> parseColour(std::string_view word) {
    constexpr size_t kDigits = 6;
    // Exactly six digits are needed, so a "0x" prefix or a short form is refused.
    if (word.size() != kDigits) {
        return std::nullopt;
    }
    int64_t rgb = 0;
    for (char c : word) {
        const int digit = plat::hexDigitValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        rgb = rgb * 16 + digit;
    }
    // Swaps the outer bytes and leaves the middle one: "ff8000" is read as 0xFF8000 and returned
    // as 0x0080FF.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// Matches the names without regard to case, then falls back to a number, so a button id without a
// name here can still be given.
std::optional<int> parseAnswer(std::string_view word) {
    static const std::pair<const char*, int> names[] = {{"ok", IDOK},        {"cancel", IDCANCEL}, {"yes", IDYES},
                                                        {"no", IDNO},        {"abort", IDABORT},   {"retry", IDRETRY},
                                                        {"ignore", IDIGNORE}};
    std::string lower;
    for (char c : word) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const auto& [name, value] : names) {
        if (lower == name) {
            return value;
        }
    }
    if (auto n = parseNumber(word)) {
        return static_cast<int>(*n);
    }
    return std::nullopt;
}

std::optional<UINT> parseKey(std::string_view word) {
    static const std::pair<const char*, UINT> names[] = {
        {"enter", VK_RETURN}, {"return", VK_RETURN}, {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},  {"tab", VK_TAB},
        {"back", VK_BACK},    {"delete", VK_DELETE}, {"left", VK_LEFT},     {"right", VK_RIGHT}, {"up", VK_UP},
        {"down", VK_DOWN},    {"home", VK_HOME},     {"end", VK_END},       {"space", VK_SPACE}};
    std::string lower;
    for (char c : word) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const auto& [name, value] : names) {
        if (lower == name) {
            return value;
        }
    }
    // Comes before the number test, so "5" means the digit key, code 0x35. A numeric code 5 has to
    // be written with more characters, as "0x5" or "05".
    if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0]))) {
        return static_cast<UINT>(std::toupper(static_cast<unsigned char>(word[0])));
    }
    // Key codes are limited to 1 to 255; step.key keeps 0 as its default.
    if (auto n = parseNumber(word); n && *n > 0 && *n < 256) {
        return static_cast<UINT>(*n);
    }
    return std::nullopt;
}

// The parsers of a step's arguments, one for each way of writing them. Each
// reads the line after the keyword into `step` and returns why it refuses
// them, or nullptr when it takes them.
using Kind = UiScriptStep::Kind;
using ArgumentParser = const char* (*)(std::string_view arguments, UiScriptStep& step);

// Takes the step without reading its arguments, so all argument fields keep their defaults.
const char* noArguments(std::string_view, UiScriptStep&) { return nullptr; }

// <text-substring> -> <answer>
const char* messageBoxAnswer(std::string_view arguments, UiScriptStep& step) {
    // Searching from the end lets the text itself hold an arrow: "a -> b -> ok" gives the text "a
    // -> b" and the answer ok.
    size_t arrow = arguments.rfind("->");
    if (arrow == std::string_view::npos) {
        return "expected '<text> -> <answer>'";
    }
    auto answer = parseAnswer(trim(arguments.substr(arrow + 2)));
    if (!answer) {
        return "unknown answer";
    }
    step.text = utf8ToWide(trim(arguments.substr(0, arrow)));
    step.answer = *answer;
    return nullptr;
}

// <caption-substring> | #<template id>
const char* dialogCaptionOrTemplate(std::string_view arguments, UiScriptStep& step) {
    std::string_view what = trim(arguments);
    // The empty test must come first, as front() needs a character. An empty caption is accepted
    // here, unlike in caption() below.
    if (what.empty() || what.front() != '#') {
        step.text = utf8ToWide(what);
        return nullptr;
    }
    // Not trimmed after the '#', so "#0x65" gives id 101 while "# 101" is refused.
    auto id = parseNumber(what.substr(1));
    if (!id) {
        return "bad template id";
    }
    step.byTemplateId = true;
    step.id = static_cast<int>(*id);
    return nullptr;
}

// <device path> | cancel
const char* fileOrCancel(std::string_view arguments, UiScriptStep& step) {
    std::string_view what = trim(arguments);
    if (what.empty()) {
        return "expected a device path or 'cancel'";
    }
    // Only the exact lower-case word cancels; any other text is taken as a path. When cancelled,
    // text stays empty.
    step.cancel = what == "cancel";
    step.text = step.cancel ? u"" : utf8ToWide(what);
    return nullptr;
}

// Takes the control id that starts the arguments into step.id; false when
// there is none.
bool takeControlId(std::string_view& arguments, UiScriptStep& step) {
    // takeWord moves arguments past the id and one blank, so the caller goes on with what follows.
    // Missing arguments give an empty word, which parseNumber refuses.
    auto id = parseNumber(takeWord(arguments));
    if (!id) {
        return false;
    }
    step.id = static_cast<int>(*id);
    return true;
}

constexpr const char* kExpectedControlId = "expected a control id";

// <id>
const char* control(std::string_view arguments, UiScriptStep& step) {
    return takeControlId(arguments, step) ? nullptr : kExpectedControlId;
}

// <id> <text>, the text as written
const char* controlAndText(std::string_view arguments, UiScriptStep& step) {
    if (!takeControlId(arguments, step)) {
        return kExpectedControlId;
    }
    // Not trimmed: further blanks before the text belong to it. With nothing after the id the text
    // is empty, which is accepted.
    step.text = utf8ToWide(arguments);
    return nullptr;
}

// <id> <index> | <id> data=<n> | <id> text=<item>
const char* controlAndItem(std::string_view arguments, UiScriptStep& step) {
    if (!takeControlId(arguments, step)) {
        return kExpectedControlId;
    }
    std::string_view what = trim(arguments);
    // A search limited to position 0 is a test for a prefix; the 5 below is the length of "data="
    // and of "text=".
    if (what.rfind("data=", 0) == 0) {
        auto n = parseNumber(what.substr(5));
        if (!n) {
            return "bad item data";
        }
        step.selectBy = UiScriptStep::SelectBy::Data;
        step.number = *n;
    } else if (what.rfind("text=", 0) == 0) {
        step.selectBy = UiScriptStep::SelectBy::Text;
        step.text = utf8ToWide(what.substr(5));
    } else {
        auto n = parseNumber(what);
        if (!n) {
            return "bad item index";
        }
        // selectBy is left at its default, Index.
        step.number = *n;
    }
    return nullptr;
}

// <id> <a|b|c>
const char* controlAndItems(std::string_view arguments, UiScriptStep& step) {
    if (!takeControlId(arguments, step)) {
        return kExpectedControlId;
    }
    std::string_view items = arguments;
    // Items are kept untrimmed, and an empty one between bars counts: "a||c" gives three items. No
    // text gives none, and a bar at the very end adds no further item.
    while (!items.empty()) {
        size_t bar = items.find('|');
        step.items.push_back(utf8ToWide(items.substr(0, bar)));
        if (bar == std::string_view::npos) {
            // Needed for the loop to end: npos + 1 wraps to 0, so remove_prefix would drop nothing
            // and the last item would be added forever.
            break;
        }
        items.remove_prefix(bar + 1);
    }
    return nullptr;
}

// <id> <number>
const char* controlAndNumber(std::string_view arguments, UiScriptStep& step) {
    if (!takeControlId(arguments, step)) {
        return kExpectedControlId;
    }
    auto n = parseNumber(trim(arguments));
    if (!n) {
        return "expected a number";
    }
    // The range is not checked here, so an expected state such as 0, 1 or 2 is stored as given.
    step.number = *n;
    return nullptr;
}

// <x>,<y>
const char* point(std::string_view arguments, UiScriptStep& step) {
    // The whole argument is one point, so blanks around the comma are allowed, as in "10, 20".
    auto at = parsePoint(trim(arguments));
    if (!at) {
        return "expected x,y";
    }
    step.point = *at;
    return nullptr;
}

// Takes the <x>,<y> that starts the arguments into step.point and leaves
// in `second` the word after it; false when the point is missing.
bool takePoint(std::string_view arguments, UiScriptStep& step, std::string_view& second) {
    std::string_view what = trim(arguments);
    // The first blank ends the point, so here "10, 20" fails: the part before the blank is "10,",
    // which has no y. Without a blank, substr(0, npos) takes everything and second becomes empty.
    const size_t space = what.find(' ');
    auto at = parsePoint(what.substr(0, space));
    if (!at) {
        return false;
    }
    step.point = *at;
    second = space == std::string_view::npos ? std::string_view() : trim(what.substr(space));
    return true;
}

// <x>,<y> <x>,<y>
const char* twoPoints(std::string_view arguments, UiScriptStep& step) {
    std::string_view second;
    if (!takePoint(arguments, step, second)) {
        return "expected x,y";
    }
    auto to = parsePoint(second);
    if (!to) {
        return "expected x,y x,y";
    }
    // The first point is already in step.point; if the second is refused, the caller drops the
    // whole step, so a half-filled one is not kept.
    step.to = *to;
    return nullptr;
}

// <x>,<y> <rrggbb>
const char* pointAndColour(std::string_view arguments, UiScriptStep& step) {
    std::string_view second;
    if (!takePoint(arguments, step, second)) {
        return "expected x,y";
    }
    auto colour = parseColour(second);
    if (!colour) {
        return "expected x,y rrggbb";
    }
    // Stored in the device's byte order, not as written, so it compares directly with a COLORREF.
    step.number = *colour;
    return nullptr;
}

// <cmd> | cancel
const char* menuCommandOrCancel(std::string_view arguments, UiScriptStep& step) {
    std::string_view what = trim(arguments);
    if (what == "cancel") {
        // id stays 0 here, so cancel has to be looked at before id.
        step.cancel = true;
        return nullptr;
    }
    auto id = parseNumber(what);
    if (!id) {
        return "expected a command id or 'cancel'";
    }
    step.id = static_cast<int>(*id);
    return nullptr;
}

// [ctrl+]<name>
const char* keyName(std::string_view arguments, UiScriptStep& step) {
    std::string_view what = trim(arguments);
    // The prefix must be lower case, though the key name after it need not be: "ctrl+C" and
    // "ctrl+c" both give control and key 'C'.
    if (what.rfind("ctrl+", 0) == 0) {
        step.control = true;
        what.remove_prefix(5);
    }
    auto key = parseKey(what);
    if (!key) {
        return "unknown key";
    }
    step.key = *key;
    return nullptr;
}

// <text>, as written
const char* textAsWritten(std::string_view arguments, UiScriptStep& step) {
    step.text = utf8ToWide(arguments);
    return nullptr;
}

// <file>
const char* fileName(std::string_view arguments, UiScriptStep& step) {
    step.text = utf8ToWide(trim(arguments));
    return step.text.empty() ? "expected a file name" : nullptr;
}

// <caption-substring>
const char* caption(std::string_view arguments, UiScriptStep& step) {
    step.text = utf8ToWide(trim(arguments));
    // An empty text is refused because an empty substring occurs in every caption.
    return step.text.empty() ? "expected a caption" : nullptr;
}

// <ms>
const char* milliseconds(std::string_view arguments, UiScriptStep& step) {
    auto n = parseNumber(trim(arguments));
    // Negative values are refused because the timer clock is only moved forward.
    if (!n || *n < 0) {
        return "expected milliseconds";
    }
    step.number = *n;
    return nullptr;
}

// Ties a word to its kind and to the function that reads its arguments. All members are
// constant-expression friendly, which lets the table be checked at compile time.
struct Keyword {
    std::string_view word;
    Kind kind;
    ArgumentParser arguments;
};

// Every step a script can hold: its keyword, its kind and how its arguments read.
constexpr Keyword kKeywords[] = {
    {"expect-msgbox", Kind::ExpectMessageBox, messageBoxAnswer},
    {"expect-dialog", Kind::ExpectDialog, dialogCaptionOrTemplate},
    {"expect-file", Kind::ExpectFile, fileOrCancel},
    {"click", Kind::Click, control},
    {"type", Kind::Type, controlAndText},
    {"select", Kind::Select, controlAndItem},
    {"tap", Kind::Tap, point},
    {"hold", Kind::Hold, point},
    {"double-tap", Kind::DoubleTap, point},
    {"drag", Kind::Drag, twoPoints},
    {"menu", Kind::Menu, menuCommandOrCancel},
    {"key", Kind::Key, keyName},
    {"assert-text", Kind::AssertText, controlAndText},
    {"assert-caption", Kind::AssertCaption, textAsWritten},
    {"assert-checked", Kind::AssertChecked, controlAndNumber},
    {"assert-enabled", Kind::AssertEnabled, controlAndNumber},
    {"assert-visible", Kind::AssertVisible, controlAndNumber},
    {"assert-items", Kind::AssertItems, controlAndItems},
    {"assert-pixel", Kind::AssertPixel, pointAndColour},
    {"screenshot", Kind::Screenshot, fileName},
    {"dump-draw", Kind::DumpDraw, fileName},
    {"idle", Kind::Idle, noArguments},
    {"advance", Kind::Advance, milliseconds},
    {"wait-window", Kind::WaitWindow, caption},
    {"wait-gone", Kind::WaitGone, caption},
};

// Each keyword names one kind, and each kind has one keyword.
constexpr bool keywordsNameEachKindOnce() {
    // Counts the entries for each kind: 0 means a kind that no script can name, 2 or more means
    // two words for one kind.
    for (size_t kind = 0; kind < UiScriptStep::kKindCount; ++kind) {
        int named = 0;
        for (const Keyword& keyword : kKeywords) {
            named += static_cast<size_t>(keyword.kind) == kind ? 1 : 0;
        }
        if (named != 1) {
            return false;
        }
    }
    for (const Keyword& keyword : kKeywords) {
        // The loop above stops at kKindCount, so a kind added after the last one counted would
        // slip past it; this test catches it.
        if (static_cast<size_t>(keyword.kind) >= UiScriptStep::kKindCount) {
            return false;
        }
        for (const Keyword& other : kKeywords) {
            // Comparing addresses skips the entry itself. A repeated word must be caught because
            // findKeyword returns the first match, leaving the later entry unreachable.
            if (&other != &keyword && other.word == keyword.word) {
                return false;
            }
        }
    }
    return true;
}
static_assert(keywordsNameEachKindOnce(), "a step kind lacks a keyword or a keyword is listed twice");

// The match is exact and case-sensitive. The pointer refers to the constant table, so it stays
// valid for the whole run.
const Keyword* findKeyword(std::string_view word) {
    for (const Keyword& keyword : kKeywords) {
        if (keyword.word == word) {
            return &keyword;
        }
    }
    return nullptr;
}

}  // namespace

// Text without any steps is a valid, empty script. On success error is left untouched, so judge
// the outcome by the returned optional.
std::optional<UiScript> UiScript::parse(std::string_view text, std::string& error) {
    UiScript script;
    std::istringstream in{std::string(text)};
    std::string rawLine;
    int lineNumber = 0;
    while (std::getline(in, rawLine)) {
        // Counted before blank lines and remarks are skipped, so the number matches the line in
        // the script file.
        ++lineNumber;
        if (!rawLine.empty() && rawLine.back() == '\r') {
            rawLine.pop_back();
        }
        std::string_view line = trim(rawLine);
        // A '#' starts a remark only as the first character of the trimmed line, which leaves
        // "expect-dialog #101" intact.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why + ": " + std::string(line);
            return std::nullopt;
        };
        // A second view, because takeWord shortens the one it is given and line is still needed
        // whole for the error and the source.
        std::string_view rest = line;
        const std::string_view command = takeWord(rest);
        const Keyword* keyword = findKeyword(command);
        if (!keyword) {
            return fail("unknown command '" + std::string(command) + "'");
        }
        UiScriptStep step;
        step.kind = keyword->kind;
        step.line = lineNumber;
        // A copy is required: line points into rawLine, which the next getline overwrites.
        step.source = std::string(line);
        if (const char* refused = keyword->arguments(rest, step)) {
            return fail(refused);
        }
        script.steps_.push_back(std::move(step));
    }
    return script;
}

std::optional<UiScript> UiScript::parseFile(const std::string& path, std::string& error) {
    // Binary mode passes the bytes on unchanged; parse handles the line ends itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::stringstream content;
    // An empty file inserts nothing and sets the stream's fail bit, but str() still returns an
    // empty string, so the result is an empty script.
    content << in.rdbuf();
    return parse(content.str(), error);
}

}  // namespace plat::ui
