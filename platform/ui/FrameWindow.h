#pragma once
// A program's main window: a top-level window with a menu bar built from a
// menu template, an area for its views above the bar, and the command
// routing of the program: a command goes to the active view first, then to
// the frame (onCommand), then to the application.
//
// UI thread only. The frame owns its window; destroying the window of the
// application's main frame ends the message loop.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CommandTarget.h"
#include "platform/ui/Window.h"

namespace plat::ui {

class Document;
class View;

class FrameWindow : public CommandTarget {
public:
    FrameWindow() = default;
    ~FrameWindow() override;
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    // Makes the window over the work area (the screen below the task bar) with `caption`, then the menu
    // bar from menu `menuId` of `instance` (no bar for menu id 0), then
    // runs onCreateClient. False (and no window) when the window, a wanted
    // bar or the client cannot be made.
    bool create(HINSTANCE instance, std::u16string_view caption, UINT menuId, Document* document);
    HWND window() const { return window_; }
    HWND menuBar() const { return menuBar_; }
    HMENU menu() const;
    Document* document() const { return document_; }

    // Removes the command's item from the menu bar; false when absent.
    bool deleteMenuItem(UINT command);
    // Enables or greys the command's item; false when absent.
    bool enableMenuItem(UINT command, bool enabled);
    // True when the menu bar holds the command and it is not greyed.
    bool isMenuItemEnabled(UINT command) const;

    // The area for the views: the client area above the menu bar.
    RECT viewArea() const;

    View* activeView() const { return activeView_; }
    // Makes `view` the active one; the previous one and the new one hear
    // about it through onActivateView. nullptr leaves no active view.
    void setActiveView(View* view);

    // Hands a command to the active view, the frame and the application in
    // that order; true when one of them handled it.
    bool routeCommand(UINT command);

    // Takes a view out of sight and deletes it once the frame's queue next
    // runs, so a view may be replaced from one of its own handlers.
    void retireView(std::unique_ptr<View> view);

protected:
    // Makes the views inside the frame; false fails the creation.
    virtual bool onCreateClient() { return true; }
    // Every message of the frame's window; the default routes menu commands
    // and closes the window.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    HWND menuBar_ = nullptr;
    std::vector<std::unique_ptr<View>> retired_;
    Document* document_ = nullptr;
    View* activeView_ = nullptr;
};

}  // namespace plat::ui
