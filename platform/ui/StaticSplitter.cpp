/*
 * Lays out a frame's view area as a grid of views. createStatic must come first, as it sets the
 * frame and the panes that the other calls rely on. createView and replaceView store a pane's
 * ideal size, make its view inside paneRect, and then run recalcLayout over the whole grid,
 * because one changed size can shift the panes after it.
 */
#include "platform/ui/StaticSplitter.h"

#include <algorithm>

#include "platform/ui/FrameWindow.h"

namespace plat::ui {

// The frame must let go of its active view here, before the panes and their views are destroyed
// after this body. The frame therefore has to outlive the splitter.
StaticSplitter::~StaticSplitter() {
    if (frame_)
        frame_->setActiveView(nullptr);
}

bool StaticSplitter::createStatic(FrameWindow& frame, int rows, int columns) {
    if (rows <= 0 || columns <= 0)
        return false;
    frame_ = &frame;
    rows_ = rows;
    columns_ = columns;
    // Clearing before resizing destroys the views of an earlier grid instead of carrying them
    // over.
    panes_.clear();
    panes_.resize(size_t(rows) * size_t(columns));
    return true;
}

StaticSplitter::Pane* StaticSplitter::pane(int row, int column) {
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_)
        return nullptr;
    // Panes are stored row by row: with 3 columns, row 1 and column 2 is index 5.
    return &panes_[size_t(row) * size_t(columns_) + size_t(column)];
}

const StaticSplitter::Pane* StaticSplitter::pane(int row, int column) const {
    return const_cast<StaticSplitter*>(this)->pane(row, column);
}

View* StaticSplitter::view(int row, int column) const {
    const Pane* found = pane(row, column);
    return found ? found->view.get() : nullptr;
}

RECT StaticSplitter::paneRect(int row, int column) const {
    RECT area = frame_ ? frame_->viewArea() : RECT{0, 0, 0, 0};
    // Adds up the sizes before the index, counting negative ones as 0 and stopping at the end. In
    // a width of 240, ideals of 100, 200 and 50 give 0 to 100, 100 to 240, and an empty span at
    // 240.
    auto span = [](LONG start, LONG end, const std::vector<LONG>& ideals, int index) {
        LONG at = start;
        for (int i = 0; i < index; ++i)
            at = std::min(end, at + std::max<LONG>(0, ideals[size_t(i)]));
        LONG until = std::min(end, at + std::max<LONG>(0, ideals[size_t(index)]));
        return std::pair<LONG, LONG>{at, until};
    };
    std::vector<LONG> heights, widths;
    // Only the first column's panes decide the row heights, and only the first row's panes the
    // column widths.
    for (int r = 0; r < rows_; ++r)
        heights.push_back(pane(r, 0)->ideal.cy);
    for (int c = 0; c < columns_; ++c)
        widths.push_back(pane(0, c)->ideal.cx);
    if (!pane(row, column))
        return RECT{0, 0, 0, 0};
    auto [top, bottom] = span(area.top, area.bottom, heights, row);
    // The last column takes the rest of the width.
    auto [left, right] = span(area.left, area.right, widths, column);
    if (column == columns_ - 1)
        right = area.right;
    return RECT{left, top, right, bottom};
}

void StaticSplitter::recalcLayout() {
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            Pane* found = pane(r, c);
            if (!found->view)
                continue;
            RECT where = paneRect(r, c);
            found->view->place(where);
            // A row with no height left is hidden rather than shown as an empty window.
            showWindow(found->view->window(), where.bottom > where.top ? SW_SHOW : SW_HIDE);
        }
    }
}

bool StaticSplitter::createView(int row, int column, const ViewFactory& factory, SIZE ideal) {
    Pane* found = pane(row, column);
    if (!found || !factory || !frame_)
        return false;
    // Set before the view is made, because paneRect reads it.
    found->ideal = ideal;
    std::unique_ptr<View> made = factory();
    if (!made || !made->create(*frame_, frame_->document(), paneRect(row, column)))
        return false;
    found->view = std::move(made);
    recalcLayout();
    return true;
}

bool StaticSplitter::replaceView(int row, int column, const ViewFactory& factory, SIZE ideal) {
    Pane* found = pane(row, column);
    if (!found || !factory || !frame_)
        return false;
    // Made before anything changes, so a factory that returns nothing leaves the pane as it was.
    std::unique_ptr<View> made = factory();
    if (!made)
        return false;
    std::unique_ptr<View> old = std::move(found->view);
    SIZE oldIdeal = found->ideal;
    found->ideal = ideal;
    if (old && old->window())
        showWindow(old->window(), SW_HIDE);
    if (!made->create(*frame_, frame_->document(), paneRect(row, column))) {
        // Undoes the steps above: the old view, its ideal size and its visibility come back.
        found->view = std::move(old);
        found->ideal = oldIdeal;
        if (found->view && found->view->window())
            showWindow(found->view->window(), SW_SHOW);
        return false;
    }
    frame_->retireView(std::move(old));
    found->view = std::move(made);
    recalcLayout();
    // The initial update runs once the view is in its pane and laid out, and before it becomes
    // active.
    found->view->onInitialUpdate();
    frame_->setActiveView(found->view.get());
    return true;
}

}  // namespace plat::ui
