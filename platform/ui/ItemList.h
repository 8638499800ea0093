#pragma once
// The items of a list box or combo box: texts with a data word and a
// selection mark, optionally kept sorted without regard to case.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/WindowTypes.h"

namespace plat::ui {

class ItemList {
public:
    struct Item {
        std::u16string text;
        uintptr_t data = 0;
        bool selected = false;
    };

    explicit ItemList(bool sorted = false) : sorted_(sorted) {}

    int count() const { return static_cast<int>(items_.size()); }
    bool valid(int index) const { return index >= 0 && index < count(); }
    const Item& at(int index) const { return items_[static_cast<size_t>(index)]; }
    Item& at(int index) { return items_[static_cast<size_t>(index)]; }

    // Adds in sorted place (sorted lists) or at the end; returns the index.
    int add(std::u16string_view text);
    // Inserts at `index` (-1: at the end); returns the index or -1.
    int insert(int index, std::u16string_view text);
    bool remove(int index);
    void clear() { items_.clear(); }
    // First item from after `start` (wrapping; -1 searches all) whose text
    // begins with `prefix` / equals `text`, ignoring case; -1 when none.
    int findPrefix(int start, std::u16string_view prefix) const;
    int findExact(int start, std::u16string_view text) const;
    int findData(uintptr_t data) const;

private:
    int find(int start, std::u16string_view text, bool exact) const;
    bool sorted_;
    std::vector<Item> items_;
};

}  // namespace plat::ui
