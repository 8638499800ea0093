#pragma once
// The engine's owner-drawn check box: the given rectangle moved five pixels
// down, drawn as a frame of its own size. A click toggles it.

#include "core/services/controls/OwnerDrawnCheck.h"

class CChkEx : public OwnerDrawnCheck {
public:
    const RECT& rect() const { return rect_; }

protected:
    RECT windowRect(const RECT& given) const override;
    DWORD windowStyle() const override;
    SIZE frameSize(SIZE client) const override;
    void click() override;

private:
    mutable RECT rect_{};
};
