/*
 * Turns taps, keys and list edits into changes of four linked values: the choice, the mark, the
 * first row shown and the row count. Keys and characters work on the mark while the list is
 * dropped and on the choice while it is closed; close() turns the one into the other. Nothing here
 * draws or sends messages: the returned Outcome tells the window what to do. -1 means no item.
 */
#include "platform/ui/ComboBoxLogic.h"

#include <algorithm>

#include "platform/ui/WindowMessages.h"

namespace plat::ui {

void ComboBoxLogic::setSelection(int index) { selection_ = items_.valid(index) ? index : -1; }

int ComboBoxLogic::clampIndex(int index) const { return std::clamp(index, 0, std::max(0, items_.count() - 1)); }

int ComboBoxLogic::lastTop() const { return std::max(0, items_.count() - rows_); }

ComboBoxLogic::Outcome ComboBoxLogic::open(int rows) {
    Outcome outcome;
    if (dropped_) {
        return outcome;
    }
    dropped_ = true;
    rows_ = std::max(1, rows);
    mark_ = selection_;
    // Puts the choice on the first row unless the list would then end in blank rows. With 10
    // items, 4 rows and choice 7, lastTop() is 6, so items 6 to 9 show.
    top_ = std::clamp(mark_ < 0 ? 0 : mark_, 0, lastTop());
    outcome.opened = true;
    return outcome;
}

void ComboBoxLogic::showRows(int rows) {
    rows_ = std::max(1, rows);
    top_ = std::clamp(top_, 0, lastTop());
    // Fewer rows can push the mark off the bottom: going from 5 rows to 3 with top 4 and mark 8
    // moves top to 6.
    if (mark_ >= top_ + rows_) {
        top_ = mark_ - rows_ + 1;
    }
}

ComboBoxLogic::Outcome ComboBoxLogic::close(Close how) {
    Outcome outcome;
    if (!dropped_) {
        return outcome;
    }
    dropped_ = false;
    outcome.closed = true;
    if (how == Close::Choose) {
        // A choice is ended even when the mark is absent or equals the old choice; only
        // selectionChanged tells whether the item differs.
        outcome.end = Outcome::End::Chosen;
        if (items_.valid(mark_) && mark_ != selection_) {
            selection_ = mark_;
            outcome.selectionChanged = true;
        }
    } else if (how == Close::Cancel) {
        outcome.end = Outcome::End::Cancelled;
    }
    mark_ = -1;
    return outcome;
}

ComboBoxLogic::Outcome ComboBoxLogic::moveMark(int to) {
    Outcome outcome;
    if (items_.count() == 0) {
        return outcome;
    }
    to = clampIndex(to);
    int top = top_;
    if (to < top) {
        top = to;
    } else if (to >= top + rows_) {
        top = to - rows_ + 1;
    }
    outcome.listMoved = to != mark_ || top != top_;
    mark_ = to;
    top_ = top;
    return outcome;
}

ComboBoxLogic::Outcome ComboBoxLogic::moveSelection(int to) {
    Outcome outcome;
    if (items_.count() == 0) {
        return outcome;
    }
    to = clampIndex(to);
    outcome.selectionChanged = to != selection_;
    selection_ = to;
    return outcome;
}

ComboBoxLogic::Outcome ComboBoxLogic::key(UINT key, bool alt, bool* handled) {
    bool known = true;
    Outcome outcome;
    bool toggle = key == VK_F4 || (alt && (key == VK_UP || key == VK_DOWN));
    if (toggle) {
        outcome = dropped_ ? close(Close::Choose) : open(rows_);
    } else if (alt) {
        known = false;
    } else {
        int from = dropped_ ? mark_ : selection_;
        // A page keeps one old row in view: with 5 rows, top 0 and mark 2, Page Down marks 6 and
        // top becomes 2.
        int page = dropped_ ? std::max(1, rows_ - 1) : 1;
        int to = from;
        switch (key) {
        case VK_UP: to = from < 0 ? 0 : from - 1; break;
        case VK_DOWN: to = from + 1; break;
        case VK_PRIOR: to = from < 0 ? 0 : from - page; break;
        case VK_NEXT: to = from < 0 ? page - 1 : from + page; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = items_.count() - 1; break;
        case VK_RETURN: known = dropped_; break;
        case VK_ESCAPE: known = dropped_; break;
        default: known = false; break;
        }
        if (known && (key == VK_RETURN || key == VK_ESCAPE)) {
            outcome = close(key == VK_RETURN ? Close::Choose : Close::Cancel);
        } else if (known) {
            outcome = dropped_ ? moveMark(to) : moveSelection(to);
        }
    }
    // The key is reported as known even if nothing moved, such as Up on the first item.
    if (handled) {
        *handled = known;
    }
    return outcome;
}

ComboBoxLogic::Outcome ComboBoxLogic::character(char16_t c) {
    int from = dropped_ ? mark_ : selection_;
    int found = items_.findPrefix(from, std::u16string_view(&c, 1));
    if (found < 0) {
        return Outcome();
    }
    return dropped_ ? moveMark(found) : moveSelection(found);
}

ComboBoxLogic::Outcome ComboBoxLogic::markRow(int row) {
    if (!dropped_ || row < 0 || row >= rows_ || !items_.valid(top_ + row)) {
        return Outcome();
    }
    return moveMark(top_ + row);
}

ComboBoxLogic::Outcome ComboBoxLogic::chooseRow(int row) {
    if (!dropped_ || row < 0 || row >= rows_ || !items_.valid(top_ + row)) {
        return Outcome();
    }
    mark_ = top_ + row;
    return close(Close::Choose);
}

// The mark stays put and may leave the view; the next moveMark() scrolls back to it.
ComboBoxLogic::Outcome ComboBoxLogic::scrollTo(int top) {
    Outcome outcome;
    top = std::clamp(top, 0, lastTop());
    outcome.listMoved = dropped_ && top != top_;
    if (dropped_) {
        top_ = top;
    }
    return outcome;
}

// `at` must be a real index: -1 would pass both tests and turn "no item" into item 0.
void ComboBoxLogic::itemInserted(int at) {
    if (selection_ >= at) {
        ++selection_;
    }
    if (mark_ >= at) {
        ++mark_;
    }
}

void ComboBoxLogic::itemRemoved(int at) {
    if (selection_ == at) {
        selection_ = -1;
    } else if (selection_ > at) {
        --selection_;
    }
    if (mark_ == at) {
        mark_ = -1;
    } else if (mark_ > at) {
        --mark_;
    }
    // The item must be gone from items_ already, because lastTop() counts what is left.
    top_ = std::clamp(top_, 0, lastTop());
}

void ComboBoxLogic::itemsCleared() {
    selection_ = -1;
    mark_ = -1;
    top_ = 0;
}

}  // namespace plat::ui
