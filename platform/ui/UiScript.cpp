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

std::optional<int64_t> parseNumber(std::string_view word) {
    if (word.empty()) {
        return std::nullopt;
    }
    bool negative = word.front() == '-';
    if (negative) {
        word.remove_prefix(1);
    }
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word.remove_prefix(2);
    }
    if (word.empty() || word.size() > 16) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (char c : word) {
        const int digit = plat::hexDigitValue(c);
        if (digit < 0 || digit >= base) {
            return std::nullopt;
        }
        value = value * base + digit;
        if (value > 0xFFFFFFFFLL) {
            return std::nullopt;  // no script number needs more than 32 bits
        }
    }
    return negative ? -value : value;
}

std::optional<POINT> parsePoint(std::string_view word) {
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
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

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
    if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0]))) {
        return static_cast<UINT>(std::toupper(static_cast<unsigned char>(word[0])));
    }
    if (auto n = parseNumber(word); n && *n > 0 && *n < 256) {
        return static_cast<UINT>(*n);
    }
    return std::nullopt;
}

}  // namespace

std::optional<UiScript> UiScript::parse(std::string_view text, std::string& error) {
    UiScript script;
    std::istringstream in{std::string(text)};
    std::string rawLine;
    int lineNumber = 0;
    while (std::getline(in, rawLine)) {
        ++lineNumber;
        if (!rawLine.empty() && rawLine.back() == '\r') {
            rawLine.pop_back();
        }
        std::string_view line = trim(rawLine);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        UiScriptStep step;
        step.line = lineNumber;
        step.source = std::string(line);
        std::string_view rest = line;
        std::string command(takeWord(rest));
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why + ": " + std::string(line);
            return std::nullopt;
        };
        auto takeId = [&]() -> std::optional<int> {
            auto n = parseNumber(takeWord(rest));
            return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
        };
        using Kind = UiScriptStep::Kind;
        if (command == "expect-msgbox") {
            size_t arrow = rest.rfind("->");
            if (arrow == std::string_view::npos) {
                return fail("expected '<text> -> <answer>'");
            }
            auto answer = parseAnswer(trim(rest.substr(arrow + 2)));
            if (!answer) {
                return fail("unknown answer");
            }
            step.kind = Kind::ExpectMessageBox;
            step.text = utf8ToWide(trim(rest.substr(0, arrow)));
            step.answer = *answer;
        } else if (command == "expect-dialog") {
            step.kind = Kind::ExpectDialog;
            std::string_view what = trim(rest);
            if (!what.empty() && what.front() == '#') {
                auto id = parseNumber(what.substr(1));
                if (!id) {
                    return fail("bad template id");
                }
                step.byTemplateId = true;
                step.id = static_cast<int>(*id);
            } else {
                step.text = utf8ToWide(what);
            }
        } else if (command == "expect-file") {
            step.kind = Kind::ExpectFile;
            std::string_view what = trim(rest);
            if (what.empty()) {
                return fail("expected a device path or 'cancel'");
            }
            step.cancel = what == "cancel";
            step.text = step.cancel ? u"" : utf8ToWide(what);
        } else if (command == "click" || command == "assert-text" || command == "type" || command == "select" ||
                   command == "assert-checked" || command == "assert-enabled" || command == "assert-visible" ||
                   command == "assert-items") {
            auto id = takeId();
            if (!id) {
                return fail("expected a control id");
            }
            step.id = *id;
            if (command == "click") {
                step.kind = Kind::Click;
            } else if (command == "type") {
                step.kind = Kind::Type;
                step.text = utf8ToWide(rest);
            } else if (command == "assert-text") {
                step.kind = Kind::AssertText;
                step.text = utf8ToWide(rest);
            } else if (command == "assert-items") {
                step.kind = Kind::AssertItems;
                std::string_view items = rest;
                while (!items.empty()) {
                    size_t bar = items.find('|');
                    step.items.push_back(utf8ToWide(items.substr(0, bar)));
                    if (bar == std::string_view::npos) {
                        break;
                    }
                    items.remove_prefix(bar + 1);
                }
            } else if (command == "select") {
                step.kind = Kind::Select;
                std::string_view what = trim(rest);
                if (what.rfind("data=", 0) == 0) {
                    auto n = parseNumber(what.substr(5));
                    if (!n) {
                        return fail("bad item data");
                    }
                    step.selectBy = UiScriptStep::SelectBy::Data;
                    step.number = *n;
                } else if (what.rfind("text=", 0) == 0) {
                    step.selectBy = UiScriptStep::SelectBy::Text;
                    step.text = utf8ToWide(what.substr(5));
                } else {
                    auto n = parseNumber(what);
                    if (!n) {
                        return fail("bad item index");
                    }
                    step.number = *n;
                }
            } else {
                step.kind = command == "assert-checked"   ? Kind::AssertChecked
                            : command == "assert-enabled" ? Kind::AssertEnabled
                                                          : Kind::AssertVisible;
                auto n = parseNumber(trim(rest));
                if (!n) {
                    return fail("expected a number");
                }
                step.number = *n;
            }
        } else if (command == "tap" || command == "hold" || command == "double-tap") {
            auto point = parsePoint(trim(rest));
            if (!point) {
                return fail("expected x,y");
            }
            step.kind = command == "tap" ? Kind::Tap : command == "hold" ? Kind::Hold : Kind::DoubleTap;
            step.point = *point;
        } else if (command == "drag" || command == "assert-pixel") {
            std::string_view what = trim(rest);
            const size_t space = what.find(' ');
            auto point = parsePoint(what.substr(0, space));
            std::string_view second = space == std::string_view::npos ? std::string_view() : trim(what.substr(space));
            if (!point) {
                return fail("expected x,y");
            }
            step.point = *point;
            if (command == "drag") {
                auto to = parsePoint(second);
                if (!to) {
                    return fail("expected x,y x,y");
                }
                step.kind = Kind::Drag;
                step.to = *to;
            } else {
                auto colour = parseColour(second);
                if (!colour) {
                    return fail("expected x,y rrggbb");
                }
                step.kind = Kind::AssertPixel;
                step.number = *colour;
            }
        } else if (command == "menu") {
            step.kind = Kind::Menu;
            std::string_view what = trim(rest);
            if (what == "cancel") {
                step.cancel = true;
            } else {
                auto id = parseNumber(what);
                if (!id) {
                    return fail("expected a command id or 'cancel'");
                }
                step.id = static_cast<int>(*id);
            }
        } else if (command == "key") {
            std::string_view what = trim(rest);
            if (what.rfind("ctrl+", 0) == 0) {
                step.control = true;
                what.remove_prefix(5);
            }
            auto key = parseKey(what);
            if (!key) {
                return fail("unknown key");
            }
            step.kind = Kind::Key;
            step.key = *key;
        } else if (command == "assert-caption") {
            step.kind = Kind::AssertCaption;
            step.text = utf8ToWide(rest);
        } else if (command == "screenshot" || command == "dump-draw") {
            step.kind = command == "screenshot" ? Kind::Screenshot : Kind::DumpDraw;
            step.text = utf8ToWide(trim(rest));
            if (step.text.empty()) {
                return fail("expected a file name");
            }
        } else if (command == "wait-window" || command == "wait-gone") {
            step.kind = command == "wait-window" ? Kind::WaitWindow : Kind::WaitGone;
            step.text = utf8ToWide(trim(rest));
            if (step.text.empty()) {
                return fail("expected a caption");
            }
        } else if (command == "idle") {
            step.kind = Kind::Idle;
        } else if (command == "advance") {
            auto n = parseNumber(trim(rest));
            if (!n || *n < 0) {
                return fail("expected milliseconds");
            }
            step.kind = Kind::Advance;
            step.number = *n;
        } else {
            return fail("unknown command '" + command + "'");
        }
        script.steps_.push_back(std::move(step));
    }
    return script;
}

std::optional<UiScript> UiScript::parseFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::stringstream content;
    content << in.rdbuf();
    return parse(content.str(), error);
}

}  // namespace plat::ui
