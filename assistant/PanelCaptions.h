#pragma once
// The captions under the panel's picture buttons: "Century Gothic" 13 pixels
// high, black, one line, centred on the button (never left of the view's
// edge), starting 2 pixels below it.

#include <string_view>

#include "platform/ui/WindowTypes.h"

// How far right of the centred place a caption is drawn.
inline constexpr int kLogoCaptionOffset = 4;
inline constexpr int kButtonCaptionOffset = 1;

// Draws `text` under `button` (a rectangle in the context's coordinates);
// white behind the text, so a shorter caption covers a longer one's middle.
void DrawPanelCaption(HDC dc, const RECT& button, std::u16string_view text, int offset);
// Makes the captions' font, if not made yet; any thread.
void MakeCaptionFont();
