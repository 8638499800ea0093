/*
 * Shows two modal dialogs, each with its own dialog procedure, and supplies the version text that
 * one of them displays. The Show functions run the dialogs; painting happens in WM_PAINT, where
 * pictures from the chooser's resources are drawn at places given in dialog units or taken from a
 * control. Both procedures pass WM_COMMAND to one shared helper, which ends the dialog with the
 * command's id.
 */
#include "assistant/AboutBoxes.h"

#include "assistant/ChooserResources.h"
#include "assistant/ChooserViewResources.h"
#include "assistant/PanelCaptions.h"
#include "assistant/ResourceLanguage.h"
#include "core/services/InstallerSwitches.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Painting.h"

namespace {

using plat::ui::dialogUnitsToPixels;

struct PicturePlace {
    UINT picture;
    short x, y;  // dialog units
};

// A picture that cannot be loaded is skipped, so the rest of the dialog still paints. The memory
// context lives for this one copy.
void drawPicture(HDC dc, UINT id, POINT at) {
    auto image = chooserResources().bitmapSurface(id);
    if (!image)
        return;
    auto memory = plat::gdi::DeviceContext::createMemory();
    memory->selectBitmap(image);
    dc->bitBlt(at.x, at.y, image->width(), image->height(), *memory, 0, 0);
}

// Zero width and height are passed because just the corner of the converted rectangle is used.
POINT pixelsAt(short x, short y) {
    RECT r = dialogUnitsToPixels(x, y, 0, 0);
    return POINT{r.left, r.top};
}

// Both boxes close on OK and on Cancel, ending with that command.
BOOL closeOnOkOrCancel(HWND dialog, WPARAM wParam) {
    if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)
        return FALSE;
    plat::ui::endDialog(dialog, LOWORD(wParam));
    return TRUE;
}

BOOL aboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: plat::ui::setDlgItemText(dialog, kAboutVersion, ChooserVersionText()); return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = plat::ui::beginPaint(dialog, &ps);
        drawPicture(dc, 155, pixelsAt(10, 4));
        RECT logo;
        // The control's rectangle arrives in screen coordinates but painting uses client
        // coordinates, so the corner is converted. Width and height don't change with the origin
        // and are taken from the screen rectangle below.
        plat::ui::getWindowRect(plat::ui::getDlgItem(dialog, kAboutLogo), &logo);
        POINT topLeft{logo.left, logo.top};
        plat::ui::screenToClient(dialog, &topLeft);
        drawPicture(dc, 131, topLeft);
        RECT logoInDialog{topLeft.x, topLeft.y, topLeft.x + (logo.right - logo.left),
                          topLeft.y + (logo.bottom - logo.top)};
        // Drawn after the picture so that the caption lies on top of it.
        DrawPanelCaption(dc, logoInDialog, LoadChooserString(kTextWirelessInternet), kLogoCaptionOffset);
        plat::ui::endPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND: return closeOnOkOrCancel(dialog, wParam);
    default: return FALSE;
    }
}

BOOL helpProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    static const PicturePlace pictures[] = {
        {147, 4, 4},   {149, 6, 26},   {151, 6, 46},   {150, 6, 66},    {148, 6, 86},
        {160, 6, 106}, {153, 10, 128}, {154, 60, 128}, {152, 110, 128},
    };
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = plat::ui::beginPaint(dialog, &ps);
        for (const PicturePlace& place : pictures)
            drawPicture(dc, place.picture, pixelsAt(place.x, place.y));
        // Ending the paint that beginPaint started is required, and the context must not be used
        // afterwards.
        plat::ui::endPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND: return closeOnOkOrCancel(dialog, wParam);
    default: return FALSE;
    }
}

}  // namespace

const char16_t* ChooserVersionText() { return IsCorpBuild() ? u"1.0" : u"4.1.4"; }

void ShowAboutBox(HWND owner) {
    plat::ui::dialogBoxParam(chooserResources().instance(), int(LocalDialogResourceId(kAboutBox)), owner, aboutProc, 0);
}

void ShowHelpBox(HWND owner) {
    plat::ui::dialogBoxParam(chooserResources().instance(), int(LocalDialogResourceId(kHelpBox)), owner, helpProc, 0);
}
