#pragma once
// The engine's form module: what the painter, the widget window and the
// loader call for the forms of a document.
//
// - paint: the painter's FormPainter. Makes the state of a form at its first
//   paint (restoring the values of the document's saved form-state record),
//   then makes the controls of elements inside the client rectangle, moves
//   those that are there already and turns the controls of elements that
//   left it into kept values.
// - onCommand: the widget window hands over every WM_COMMAND with
//   notification code 0 from a form control (the id is LOWORD(wParam)) with
//   the message position in the control's coordinates. Radio buttons come
//   here too, after the radio-button family (btnexSendMessage) has handled
//   their click: the form then keeps the group's other radios consistent.
// - keepValues: WM_WIDGET_LOADER code 4 (the document is being covered).
// - buildRecord / freeState: code 3 and LoaderGetCurrentRecords, through the
//   widget services (provideServices).

#include <cstdint>

#include "engine/browser/page/PaintContext.h"
#include "platform/ui/WindowTypes.h"

namespace qvr {

struct Document;
struct DocumentFormState;
struct LoaderSink;
struct EngineServices;

// Results of onCommand beyond those of a submission (FormSubmission.h).
inline constexpr int32_t kFormCommandDone = 0;
inline constexpr int32_t kFormCommandNone = -1;  // not a control of the document's forms, or nothing to do

class FormControls {
public:
    // The FormPainter: always 0 (a control that cannot be made is tried again
    // at the next paint).
    static int32_t paint(PaintContext* context, POINT origin, int32_t pageIndex, uint8_t* form);

    // A command from a form control of the document: an image button (131)
    // or submit button (133) submits, a reset button (134) resets its form,
    // a radio (138) updates its group. The submission navigates through
    // `sink`. kFormCommandDone, kFormCannotSubmit, or kFormCommandNone.
    static int32_t onCommand(Document* document, UINT controlId, POINT pointInControl, LoaderSink* sink);

    // Reads every live control of the document into a kept value and
    // destroys the control.
    static void keepValues(Document* document);

    // A fresh form-state record (memAlloc) of the document's form state, or
    // none when no form has values; 0.
    static int32_t buildRecord(DocumentFormState* formState, uint8_t** record, uint32_t* length);
    // Destroys every control and frees the values and the state.
    static void freeState(DocumentFormState* formState);

    // Fills the widget services' form entries: the painter, keeping values,
    // commands (a submission navigates through the loader of the widget whose
    // window holds the controls), the form-state record and freeing. Every
    // widget gets them when it is built.
    static void provideServices(EngineServices& services);

    // The live control of an element (a radio for a group) of the document,
    // or nullptr.
    static HWND controlOf(const Document* document, const uint8_t* element);
};

}  // namespace qvr
