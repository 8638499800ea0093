#pragma once
// The engine's owner-drawn radio button: a 9 x 9 window two pixels right of and
// five below the given rectangle's corner, drawn as a 10 x 10 square. A click
// toggles it and clears every other control of its dialog group, so a click on
// a checked radio button clears it.

#include "core/services/controls/OwnerDrawnCheck.h"

class CBtnEx : public OwnerDrawnCheck {
protected:
    RECT windowRect(const RECT& given) const override;
    DWORD windowStyle() const override;
    SIZE frameSize(SIZE client) const override;
    void click() override;
};
