/*
 * Keeps the items of a list control in one vector, where an index is a position and shifts when an
 * earlier item comes or goes. In a sorted list add finds the place by lower-cased text, while
 * insert obeys the given index, so its caller must keep the order. The searches walk the items one
 * by one and return -1 when nothing fits.
 */
#include "platform/ui/ItemList.h"

#include <algorithm>

#include "platform/text/WideText.h"

namespace plat::ui {

int ItemList::add(std::u16string_view text) {
    if (!sorted_) {
        items_.push_back(Item{std::u16string(text)});
        return count() - 1;
    }
    auto lowered = wideToLower(text);
    // upper_bound puts a new text after equal ones: "b" added to A, B, c gets index 2.
    auto it =
        std::upper_bound(items_.begin(), items_.end(), lowered,
                         [](const std::u16string& value, const Item& item) { return value < wideToLower(item.text); });
    it = items_.insert(it, Item{std::u16string(text)});
    return static_cast<int>(it - items_.begin());
}

int ItemList::insert(int index, std::u16string_view text) {
    if (index == -1) {
        index = count();
    }
    if (index < 0 || index > count()) {
        return -1;
    }
    items_.insert(items_.begin() + index, Item{std::u16string(text)});
    return index;
}

bool ItemList::remove(int index) {
    if (!valid(index)) {
        return false;
    }
    items_.erase(items_.begin() + index);
    return true;
}

int ItemList::find(int start, std::u16string_view text, bool exact) const {
    int n = count();
    auto wanted = wideToLower(text);
    for (int step = 1; step <= n; ++step) {
        // With 3 items, start 1 visits 2, 0, 1, so the start item comes last; start -1 visits 0,
        // 1, 2.
        int index = ((start < 0 ? -1 : start) + step) % n;
        auto candidate = wideToLower(items_[static_cast<size_t>(index)].text);
        bool matches = exact ? candidate == wanted : candidate.compare(0, wanted.size(), wanted) == 0;
        if (matches) {
            return index;
        }
    }
    return -1;
}

int ItemList::findPrefix(int start, std::u16string_view prefix) const { return find(start, prefix, false); }
int ItemList::findExact(int start, std::u16string_view text) const { return find(start, text, true); }

int ItemList::findData(uintptr_t data) const {
    for (int i = 0; i < count(); ++i) {
        if (items_[static_cast<size_t>(i)].data == data) {
            return i;
        }
    }
    return -1;
}

}  // namespace plat::ui
