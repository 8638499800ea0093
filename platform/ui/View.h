#pragma once
// A view: a child window that shows a document inside a frame's pane. The
// frame owns its views (through its splitter or as its single view); a view
// knows its document and frame, paints through onDraw, and handles the
// commands that the frame routes to it while it is active.
//
// Every call happens on the UI thread that made the view.

#include <functional>
#include <memory>

#include "platform/ui/CommandTarget.h"
#include "platform/ui/Window.h"

namespace plat::ui {

class Document;
class FrameWindow;

class View : public CommandTarget {
public:
    View() = default;
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Makes the view's window as a child of the frame at `place` (client
    // pixels of the frame); false when it cannot be made.
    virtual bool create(FrameWindow& frame, Document* document, const RECT& place);
    HWND window() const { return window_; }
    Document* document() const { return document_; }
    FrameWindow* frame() const { return frame_; }

    // After the view is placed, before it is first shown as the active view.
    virtual void onInitialUpdate() {}
    // The frame made this view the active one (true) or another one (false).
    virtual void onActivateView(bool active) { (void)active; }
    // Paints the view (WM_PAINT); the background was erased already.
    virtual void onDraw(HDC dc) { (void)dc; }
    // Erases the background; false lets the window's class do it.
    virtual bool onEraseBackground(HDC dc) {
        (void)dc;
        return false;
    }
    virtual void onPenDown(POINT point) { (void)point; }
    virtual void onPenUp(POINT point) { (void)point; }

    // Repaints the whole view.
    void invalidate();
    // Moves the view's window to `place` (client pixels of its frame).
    void place(const RECT& where);

protected:
    // Called by the window procedure for every message; the default runs the
    // paint, erase and pen handlers above, then the window's default handling.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void attach(HWND window) { window_ = window; }
    void setFrameAndDocument(FrameWindow& frame, Document* document) {
        frame_ = &frame;
        document_ = document;
    }

    // The view of a window made by View or FormView; nullptr when none.
    static View* fromWindow(HWND window);
    static void bindWindow(HWND window, View* view);
    // Paint and erase as a view does them; used by the message handlers.
    LRESULT paint();

private:
    static LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    FrameWindow* frame_ = nullptr;
    Document* document_ = nullptr;
};

// Makes a new view of one class (the splitter and the document template call it).
using ViewFactory = std::function<std::unique_ptr<View>()>;

}  // namespace plat::ui
