#pragma once
// The pictures of chooser's buttons and boxes (bitmap resources), each drawn
// once, when it is first shown: a tile in its button's colour with a short
// sign, the pressed copy darker.

#include "platform/ui/ResourceModule.h"

// Adds every picture that the panel, the assistant view and the About and
// Help boxes name to `module`.
void AddPanelPictures(plat::ui::ResourceModule& module);
// Makes the fonts of the pictures' signs, if not made yet; any thread.
void MakePictureFonts();
