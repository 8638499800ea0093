#pragma once
// What a combo box does with taps and keys, apart from its window: the item
// chosen, whether its list is dropped, the item marked in the dropped list
// and the first row the list shows. Each call answers what the window has to
// show and tell its parent; the window (ComboBoxControl) does that.
//
// A dropped list marks items as the arrow keys or the stylus move over them;
// the mark becomes the choice on Enter, F4, Alt+Up/Down or a tap on an item,
// and is forgotten on Escape or a tap outside. On a closed list the arrow
// keys change the choice at once; F4 and Alt+Up/Down drop it.
//
// Not thread-safe: the combo box's thread only.

#include "platform/ui/ItemList.h"
#include "platform/ui/WindowTypes.h"

namespace plat::ui {

class ComboBoxLogic {
public:
    struct Outcome {
        enum class End { None, Chosen, Cancelled };
        bool opened = false;            // the list drops: CBN_DROPDOWN, show it
        bool closed = false;            // the list goes: CBN_CLOSEUP, hide it
        End end = End::None;            // CBN_SELENDOK / CBN_SELENDCANCEL
        bool selectionChanged = false;  // CBN_SELCHANGE, redraw the closed box
        bool listMoved = false;         // the mark or the first row changed: redraw the list
    };
    // How a dropped list closes: its mark chosen, forgotten, or (closed by the
    // program) forgotten without a choice being ended.
    enum class Close { Choose, Cancel, Quietly };

    explicit ComboBoxLogic(const ItemList& items) : items_(items) {}

    const ItemList& items() const { return items_; }
    int selection() const { return selection_; }
    // Sets the choice as the program asks (no outcome); -1 or an invalid index
    // for none.
    void setSelection(int index);
    bool dropped() const { return dropped_; }
    int mark() const { return mark_; }
    int top() const { return top_; }
    int rows() const { return rows_; }

    // Drops the list showing `rows` rows (at least one) with the choice marked
    // and in view. Nothing when it is dropped already.
    Outcome open(int rows);
    // The dropped list shows `rows` rows now (its items changed as it dropped).
    void showRows(int rows);
    // Closes a dropped list; nothing when it is closed.
    Outcome close(Close how);
    // A key (WM_KEYDOWN; `alt` for WM_SYSKEYDOWN). `handled` tells whether the
    // key means something to the combo box (Enter and Escape only while the
    // list is dropped). A closed list drops with as many rows as it last had.
    Outcome key(UINT key, bool alt, bool* handled = nullptr);
    // A typed character on a drop-down list: the next item from the marked
    // (or chosen) one whose text begins with it.
    Outcome character(char16_t c);
    // The stylus over row `row` of the dropped list (0 is the first row shown):
    // marks that item.
    Outcome markRow(int row);
    // A tap that ends on row `row`: chooses that item and closes the list.
    Outcome chooseRow(int row);
    // Scrolls the dropped list so that `top` is its first row (kept in range).
    Outcome scrollTo(int top);
    Outcome scrollBy(int rows) { return scrollTo(top_ + rows); }
    // The highest first row: the last rows of the list fill it.
    int lastTop() const;

    // The item an item list change leaves chosen: `at` was inserted (+1) or
    // removed (-1).
    void itemInserted(int at);
    void itemRemoved(int at);
    void itemsCleared();

private:
    Outcome moveMark(int to);
    Outcome moveSelection(int to);
    int clampIndex(int index) const;

    const ItemList& items_;
    int selection_ = -1;
    bool dropped_ = false;
    int mark_ = -1;
    int top_ = 0;
    int rows_ = 1;
};

}  // namespace plat::ui
