#pragma once
// The suite's item in the device maker's quick-launch menu ("QDXTapdeck"),
// added by the assistant's first-run set-up on that maker's edition, and the
// small log of what it did (\Temp\Tapdeck.log).

#include "platform/Types.h"

inline constexpr char16_t kQuickLaunchFile[] = u"\\windows\\QDXTapdeck.ini";
inline constexpr char16_t kQuickLaunchDefaults[] = u"\\windows\\QDXTDdef.ini";
inline constexpr char16_t kQuickLaunchLog[] = u"\\Temp\\Tapdeck.log";
inline constexpr char16_t kQuickLaunchCaption[] = u"QDXTapdeck";

// Adds the suite to the menu's file (closing a running menu first, and
// starting the file from its defaults when there is none). TRUE when added.
BOOL AddToQDXMenu();

// Appends `text` as one line (UTF-16, CR LF) to \Temp\Tapdeck.log; FALSE when
// the file can be neither opened nor created.
BOOL LogIt(const char16_t* text);
