#pragma once
// The line-based automation script that programs take with --ui-script FILE
// and that tests use in-process. One step per line; blank lines and lines
// starting with '#' are skipped. Ids are decimal or 0x-hexadecimal.
//
//   expect-msgbox <text-substring> -> ok|cancel|yes|no|abort|retry|ignore|<n>
//   expect-dialog <caption-substring> | expect-dialog #<template id>
//   expect-file <device path> | expect-file cancel   answers a file dialog
//   click <id>                  press a control of the active window
//   type <id> <text>            focus an edit and type (replacing its text)
//   select <id> <index> | select <id> data=<n> | select <id> text=<item>
//   tap <x>,<y> | hold <x>,<y>  stylus tap / tap-and-hold, screen pixels
//   double-tap <x>,<y>          two taps in quick succession (a double click)
//   drag <x>,<y> <x>,<y>        stylus down at the first point, moved to the
//                               second and lifted there
//   menu <cmd> | menu cancel    a menu command, or the answer to a popup menu
//   key <name>                  a key to the focused window (enter, escape,
//                               tab, back, delete, left, right, up, down,
//                               a letter or digit, a number; "ctrl+" allowed)
//   assert-text <id> <text>     assert-caption <text>
//   assert-checked <id> <0|1|2> assert-enabled <id> <0|1>
//   assert-visible <id> <0|1>   assert-items <id> <a|b|c>  (list and combo boxes,
//                               list views, the shown items of tree views)
//   assert-pixel <x>,<y> <rrggbb>  the screen's pixel there has this colour
//   wait-window <caption-substring>   wait until a window of the device (of
//   wait-gone <caption-substring>     any program) with that caption shows / is gone
//   screenshot <file>           idle
//   dump-draw <file>            repaint and write the drawing calls
//   advance <ms>                move the timer clock forward

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/WindowTypes.h"

namespace plat::ui {

struct UiScriptStep {
    enum class Kind {
        ExpectMessageBox,
        ExpectDialog,
        ExpectFile,
        Click,
        Type,
        Select,
        Tap,
        Hold,
        DoubleTap,
        Drag,
        Menu,
        Key,
        AssertText,
        AssertCaption,
        AssertChecked,
        AssertEnabled,
        AssertVisible,
        AssertItems,
        AssertPixel,
        Screenshot,
        DumpDraw,
        Idle,
        Advance,
        WaitWindow,
        WaitGone,  // the last kind
    };
    // How many kinds there are: tables indexed by kind have this size.
    static constexpr size_t kKindCount = static_cast<size_t>(Kind::WaitGone) + 1;
    enum class SelectBy { Index, Data, Text };

    Kind kind = Kind::Idle;
    int line = 0;
    std::string source;   // the line as written
    int id = 0;           // control id, template id, menu command
    std::u16string text;  // substring, text to type, expected text, file, item text
    int answer = 0;       // message box answer (IDOK ...)
    SelectBy selectBy = SelectBy::Index;
    int64_t number = 0;  // index, data, expected state, milliseconds, colour (COLORREF)
    POINT point;
    POINT to;  // where a drag ends
    UINT key = 0;
    bool control = false;       // ctrl+ held with the key
    bool cancel = false;        // "menu cancel"
    bool byTemplateId = false;  // expect-dialog #id
    std::vector<std::u16string> items;
};

class UiScript {
public:
    // Parses a whole script (UTF-8). On a bad line gives nullopt and sets
    // `error` to "line N: ..." .
    static std::optional<UiScript> parse(std::string_view text, std::string& error);
    static std::optional<UiScript> parseFile(const std::string& path, std::string& error);

    const std::vector<UiScriptStep>& steps() const { return steps_; }

private:
    std::vector<UiScriptStep> steps_;
};

}  // namespace plat::ui
