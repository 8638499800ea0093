#pragma once
// A fixed grid of panes inside a frame's view area, each holding one view.
// Rows take their ideal heights from the top and columns their ideal widths
// from the left, each cut to the space left; the split cannot be moved by
// the user. A pane's view can be replaced by a new one from a view factory.
//
// UI thread only. The splitter owns the views of its panes.

#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace plat::ui {

class StaticSplitter {
public:
    StaticSplitter() = default;
    ~StaticSplitter();
    StaticSplitter(const StaticSplitter&) = delete;
    StaticSplitter& operator=(const StaticSplitter&) = delete;

    // Sets up `rows` x `columns` empty panes in the frame; false for a grid
    // without panes.
    bool createStatic(FrameWindow& frame, int rows, int columns);
    // Makes the view of a pane from `factory` with its ideal size; false when
    // the pane does not exist or the view cannot be made.
    bool createView(int row, int column, const ViewFactory& factory, SIZE ideal);
    // Replaces a pane's view: the old view is retired through the frame
    // (FrameWindow::retireView, so a view may replace itself from its own
    // handler), the new one is made with its ideal size,
    // the panes are laid out again, the new view gets its initial update and
    // becomes the frame's active view. False (old view kept) when the new
    // view cannot be made.
    bool replaceView(int row, int column, const ViewFactory& factory, SIZE ideal);

    View* view(int row, int column) const;
    // Places every pane's view again from the ideal sizes and the frame's view area.
    void recalcLayout();
    // Where a pane lies in the frame (empty for a collapsed one).
    RECT paneRect(int row, int column) const;

private:
    struct Pane {
        std::unique_ptr<View> view;
        SIZE ideal{0, 0};
    };
    Pane* pane(int row, int column);
    const Pane* pane(int row, int column) const;

    FrameWindow* frame_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
    std::vector<Pane> panes_;
};

}  // namespace plat::ui
