#pragma once
// The window shown while a Drovix package is imported (dialog 3087, in the
// user's language): a caption, a line saying what goes on, the share of the
// package's records handled so far as "N %" (field 1072) and a progress bar.
// Modeless, owned by the importing window and kept on top of it; it lives
// exactly as long as this object, so an import that ends early (a record
// beyond the file, an error) closes it too.
//
// Made, updated and destroyed on the thread of its owner, which runs the
// import: the import blocks that thread's message loop, so each update
// dispatches the window's own pending messages (it paints while the import
// works).

#include <cstddef>
#include <string>

#include "platform/ui/WindowTypes.h"

namespace qvrweb {

class ImportProgressWindow {
public:
    // Shows the window at 0 %. A window that can't be made leaves the object
    // without one: updates then do nothing and the import goes on.
    ImportProgressWindow(HINSTANCE instance, HWND owner);
    ~ImportProgressWindow();
    ImportProgressWindow(const ImportProgressWindow&) = delete;
    ImportProgressWindow& operator=(const ImportProgressWindow&) = delete;

    // Record `done` of `total` is about to be handled: shows done x 100 /
    // total (integer division, so never 100 while records are left).
    void show(size_t done, size_t total);

    // The window (nullptr when it couldn't be made or is gone).
    HWND window() const;

    // "N %" for done of total; "0 %" for a total of 0.
    static std::u16string percentText(size_t done, size_t total);
    static int percent(size_t done, size_t total);

private:
    HWND dialog_ = nullptr;
};

}  // namespace qvrweb
