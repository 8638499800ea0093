/*
 * Runs a list view, with columns in report style and one text per row otherwise. The handle method
 * finds the handler for a message in a table, and the handlers work on items_ and columns_. State
 * changes of existing items all go through setState, which tells the parent with LVN_ITEMCHANGED.
 * Painting, hit testing and taps must agree on one geometry: the header, then rows of kRowHeight
 * from item 0 on, each beginning with an icon area as wide as the small images.
 */
#include "platform/ui/ListViewControl.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlPainter.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/MessageTable.h"
#include "platform/ui/UserSelect.h"

namespace plat::ui {

ListViewControl::ListViewControl(HWND window, const CREATESTRUCT&) : window_(window) {}

DWORD ListViewControl::style() const { return static_cast<DWORD>(getWindowLong(window_, GWL_STYLE)); }

// The low two style bits hold the view type as a number, so they are compared as a whole; LVS_LIST
// also contains the LVS_REPORT bit.
int ListViewControl::headerHeight() const {
    return ((style() & 0x3) == LVS_REPORT && !(style() & LVS_NOCOLUMNHEADER)) ? kRowHeight : 0;
}

// Grows the texts up to the wanted sub-item: an item with one text asked for sub-item 3 has four
// afterwards, the new ones empty. A mere read through copyText does this too. A negative sub-item
// counts as 0. The reference holds until the texts grow again.
std::u16string& ListViewControl::text(Item& item, int subItem) {
    size_t slot = static_cast<size_t>(std::max(subItem, 0));
    if (item.texts.size() <= slot) {
        item.texts.resize(slot + 1);
    }
    return item.texts[slot];
}

int ListViewControl::insert(const LVITEM& item) {
    Item made;
    // Each item has at least one text from here on; the sorting below and onFindItem read texts[0]
    // without a check.
    made.texts.resize(1);
    if ((item.mask & LVIF_TEXT) && item.pszText) {
        made.texts[0] = item.pszText;
    }
    if (item.mask & LVIF_PARAM) {
        made.data = item.lParam;
    }
    if (item.mask & LVIF_IMAGE) {
        made.image = item.iImage;
    }
    if (item.mask & LVIF_STATE) {
        // The starting state is stored directly, so an item inserted as selected sends no
        // LVN_ITEMCHANGED.
        made.state = item.state & item.stateMask;
    }
    // Positions out of range move to the nearest end: with 3 items, 99 becomes 3 and -5 becomes 0.
    int index = std::clamp(item.iItem, 0, static_cast<int>(items_.size()));
    // A sorted list ignores the wanted position. The walk stops at the first item that belongs
    // after the new one, so texts equal without regard to case stay in the order added: "b" among
    // A, B, c lands at 2. With both sort bits set, ascending wins.
    if (style() & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        bool ascending = style() & LVS_SORTASCENDING;
        auto key = wideToLower(made.texts[0]);
        index = 0;
        while (index < static_cast<int>(items_.size())) {
            auto other = wideToLower(items_[static_cast<size_t>(index)].texts[0]);
            if (ascending ? key < other : key > other) {
                break;
            }
            ++index;
        }
    }
    items_.insert(items_.begin() + index, made);
    invalidateRect(window_, nullptr, TRUE);
    return index;
}

// Replaces just the bits in mask: old state 3 with state 0 and mask 2 leaves 1. When nothing
// changes, nothing is sent or repainted, so repeating a selection is silent. The notification
// carries the full old and new states, not only the changed bits. The index must be valid.
void ListViewControl::setState(int index, UINT state, UINT mask) {
    Item& item = items_[static_cast<size_t>(index)];
    UINT old = item.state;
    UINT now = (old & ~mask) | (state & mask);
    if (now == old) {
        return;
    }
    item.state = now;
    invalidateRect(window_, nullptr, TRUE);
    NMLISTVIEW change;
    change.iItem = index;
    change.uNewState = now;
    change.uOldState = old;
    change.uChanged = LVIF_STATE;
    change.lParam = item.data;
    notifyParent(window_, change.hdr, LVN_ITEMCHANGED);
}

// The image list is held as the bare value the program sent, so it must stay alive while set.
// Without one the icon area has no width.
int ListViewControl::imageWidth() const {
    const auto* images = reinterpret_cast<const ImageList*>(smallImages_);
    return images ? images->width() : 0;
}

// In report style with columns a row is as wide as all of them together, otherwise as wide as the
// client area. Icon and label share the first column: with images 16 wide and columns of 100 and
// 50, the bounds run from 0 to 150, the icon from 0 to 16 and the label from 16 to 100. Any other
// part code gives the full bounds.
RECT ListViewControl::itemRect(int index, LONG part) const {
    RECT client;
    getClientRect(window_, &client);
    const LONG top = headerHeight() + index * kRowHeight;
    RECT row{0, top, client.right, top + kRowHeight};
    if ((style() & 0x3) == LVS_REPORT && !columns_.empty()) {
        LONG width = 0;
        for (const Column& column : columns_) {
            width += column.width;
        }
        row.right = width;
    }
    const LONG firstColumn = columns_.empty() ? row.right : columns_.front().width;
    if (part == LVIR_ICON) {
        row.right = std::min<LONG>(row.left + imageWidth(), row.right);
    } else if (part == LVIR_LABEL) {
        row.left = std::min<LONG>(row.left + imageWidth(), row.right);
        // When the first column is narrower than the icon, say 10 against 16, the label becomes
        // empty at 16 instead of ending left of its start.
        row.right = std::max<LONG>(row.left, std::min<LONG>(firstColumn, row.right));
    }
    return row;
}

LVHITTESTINFO ListViewControl::hitTest(POINT where) const {
    LVHITTESTINFO hit;
    hit.pt = where;
    hit.flags = LVHT_NOWHERE;
    // This must come before the division, which rounds towards 0: a y just above the first row
    // would otherwise count as row 0.
    if (where.y < headerHeight()) {
        return hit;
    }
    const int row = (where.y - headerHeight()) / kRowHeight;
    if (!valid(row)) {
        return hit;
    }
    const RECT bounds = itemRect(row, LVIR_BOUNDS);
    if (where.x < bounds.left || where.x >= bounds.right) {
        return hit;
    }
    hit.iItem = row;
    hit.flags = where.x < bounds.left + imageWidth() ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    return hit;
}

void ListViewControl::selectByUser(int index, POINT where) {
    // The other items lose their state first, so their notifications go out before that of the new
    // item. A tap on no row (index -1) clears them all. Without LVS_SINGLESEL the others keep
    // their state, so taps only add to the selection.
    if (style() & LVS_SINGLESEL) {
        for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
            if (i != index) {
                setState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
            }
        }
    }
    if (valid(index)) {
        setState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // NM_CLICK comes after the state changes and is sent even for a tap on no row, then with index
    // -1 and no item data.
    NMLISTVIEW click;
    click.iItem = index;
    click.ptAction = where;
    if (valid(index)) {
        click.lParam = items_[static_cast<size_t>(index)].data;
    }
    notifyParent(window_, click.hdr, NM_CLICK);
}

LRESULT ListViewControl::copyText(int index, LVITEM* item) {
    if (!valid(index) || !item || !item->pszText || item->cchTextMax <= 0) {
        return 0;
    }
    const std::u16string& value = text(items_[static_cast<size_t>(index)], item->iSubItem);
    // One place is kept for the closing zero: a text of 10 with cchTextMax 4 copies 3 characters
    // and returns 3, the copied length rather than the full one.
    size_t n = std::min<size_t>(value.size(), static_cast<size_t>(item->cchTextMax - 1));
    std::copy_n(value.begin(), n, item->pszText);
    item->pszText[n] = 0;
    return static_cast<LRESULT>(n);
}

void ListViewControl::paintRows(HDC dc, const RECT& client) {
    const auto* images = reinterpret_cast<const ImageList*>(smallImages_);
    const bool report = (style() & 0x3) == LVS_REPORT && !columns_.empty();
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const Item& item = items_[static_cast<size_t>(i)];
        RECT row = itemRect(i, LVIR_BOUNDS);
        // Rows go downwards, so the first one below the client area ends the loop.
        if (row.top >= client.bottom) {
            break;
        }
        row.right = client.right;
        const bool on = item.state & LVIS_SELECTED;
        if (images) {
            // The image is centred in the row's height. An index outside the list draws nothing,
            // but the text keeps its indent. ILD_NORMAL still leaves mask pixels out when the list
            // was made with ILC_MASK.
            images->draw(item.image, dc, row.left, row.top + (kRowHeight - images->height()) / 2, ILD_NORMAL);
        }
        RECT textRow = row;
        textRow.left += imageWidth();
        std::vector<bool> selected{on};
        if (!report) {
            ControlPainter::rows(dc, textRow, {item.texts.empty() ? u"" : item.texts[0]}, selected, 0, kRowHeight);
            continue;
        }
        LONG left = 0;
        for (size_t column = 0; column < columns_.size(); ++column) {
            // Only the first cell gives way to the icon, and the last one stretches to the client
            // edge: columns of 60 and 40, images 16 wide and a client width of 200 give cells from
            // 16 to 60 and from 60 to 200.
            RECT cell{column == 0 ? textRow.left : left, row.top, left + columns_[column].width, row.bottom};
            if (column + 1 == columns_.size()) {
                cell.right = std::max(cell.right, client.right);
            }
            left += columns_[column].width;
            if (cell.right <= cell.left) {
                continue;
            }
            const std::u16string shown = column < item.texts.size() ? item.texts[column] : std::u16string();
            ControlPainter::rows(dc, cell, {shown}, selected, 0, kRowHeight);
        }
    }
}

// Looks only at y, so a tap to the right of the columns still finds its row, where hitTest reports
// LVHT_NOWHERE.
int ListViewControl::rowAt(POINT where) const {
    const int row = (where.y - headerHeight()) / kRowHeight;
    return where.y >= headerHeight() && valid(row) ? row : -1;
}

LRESULT ListViewControl::onInsertColumn(WPARAM wParam, LPARAM lParam) {
    const auto* column = reinterpret_cast<const LVCOLUMN*>(lParam);
    int index = indexParam(wParam);
    if (!column || index < 0) {
        return -1;
    }
    index = std::min(index, static_cast<int>(columns_.size()));
    Column made;
    if ((column->mask & LVCF_TEXT) && column->pszText) {
        made.text = column->pszText;
    }
    made.width = (column->mask & LVCF_WIDTH) ? column->cx : 60;
    columns_.insert(columns_.begin() + index, made);
    return index;
}

LRESULT ListViewControl::onDeleteColumn(WPARAM wParam, LPARAM) {
    const int index = indexParam(wParam);
    if (index < 0 || index >= static_cast<int>(columns_.size())) {
        return FALSE;
    }
    columns_.erase(columns_.begin() + index);
    return TRUE;
}

LRESULT ListViewControl::onSetColumnWidth(WPARAM wParam, LPARAM lParam) {
    const int index = indexParam(wParam);
    if (index < 0 || index >= static_cast<int>(columns_.size())) {
        return FALSE;
    }
    columns_[static_cast<size_t>(index)].width = static_cast<int>(LOWORD(static_cast<uintptr_t>(lParam)));
    return TRUE;
}

LRESULT ListViewControl::onInsertItem(WPARAM, LPARAM lParam) {
    const auto* item = reinterpret_cast<const LVITEM*>(lParam);
    return item ? insert(*item) : -1;
}

LRESULT ListViewControl::onSetItem(WPARAM, LPARAM lParam) {
    const auto* item = reinterpret_cast<const LVITEM*>(lParam);
    if (!item || !valid(item->iItem)) {
        return FALSE;
    }
    Item& target = items_[static_cast<size_t>(item->iItem)];
    // A null text keeps the old one here, while onSetItemText takes null as an empty text.
    if ((item->mask & LVIF_TEXT) && item->pszText) {
        text(target, item->iSubItem) = item->pszText;
    }
    if (item->mask & LVIF_PARAM) {
        target.data = item->lParam;
    }
    if (item->mask & LVIF_IMAGE) {
        target.image = item->iImage;
    }
    // The state comes last, so that text, data and image are already the new ones when
    // LVN_ITEMCHANGED goes out.
    if (item->mask & LVIF_STATE) {
        setState(item->iItem, item->state, item->stateMask);
    }
    invalidateRect(window_, nullptr, TRUE);
    return TRUE;
}

LRESULT ListViewControl::onGetItem(WPARAM, LPARAM lParam) {
    auto* item = reinterpret_cast<LVITEM*>(lParam);
    if (!item || !valid(item->iItem)) {
        return FALSE;
    }
    // copyText may grow the texts of this item but does not touch the items_ vector itself, so the
    // reference stays valid.
    Item& source = items_[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT) {
        copyText(item->iItem, item);
    }
    if (item->mask & LVIF_PARAM) {
        item->lParam = source.data;
    }
    if (item->mask & LVIF_IMAGE) {
        item->iImage = source.image;
    }
    if (item->mask & LVIF_STATE) {
        item->state = source.state & item->stateMask;
    }
    return TRUE;
}

LRESULT ListViewControl::onSetItemText(WPARAM wParam, LPARAM lParam) {
    const auto* item = reinterpret_cast<const LVITEM*>(lParam);
    const int index = indexParam(wParam);
    if (!item || !valid(index)) {
        return FALSE;
    }
    text(items_[static_cast<size_t>(index)], item->iSubItem) = item->pszText ? item->pszText : u"";
    invalidateRect(window_, nullptr, TRUE);
    return TRUE;
}

LRESULT ListViewControl::onGetItemText(WPARAM wParam, LPARAM lParam) {
    return copyText(indexParam(wParam), reinterpret_cast<LVITEM*>(lParam));
}

LRESULT ListViewControl::onDeleteItem(WPARAM wParam, LPARAM) {
    const int index = indexParam(wParam);
    if (!valid(index)) {
        return FALSE;
    }
    // The parent is told before the item goes, while the index still leads to it.
    NMLISTVIEW gone;
    gone.iItem = index;
    gone.lParam = items_[static_cast<size_t>(index)].data;
    notifyParent(window_, gone.hdr, LVN_DELETEITEM);
    items_.erase(items_.begin() + index);
    invalidateRect(window_, nullptr, TRUE);
    return TRUE;
}

LRESULT ListViewControl::onDeleteAllItems(WPARAM, LPARAM) {
    while (!items_.empty()) {
        // Working from the end keeps the indices of the remaining items unchanged; each item sends
        // its own LVN_DELETEITEM.
        onDeleteItem(items_.size() - 1, 0);
    }
    return TRUE;
}

LRESULT ListViewControl::onGetItemCount(WPARAM, LPARAM) { return static_cast<LRESULT>(items_.size()); }

LRESULT ListViewControl::onGetNextItem(WPARAM wParam, LPARAM lParam) {
    const UINT flags = LOWORD(static_cast<uintptr_t>(lParam));
    // The search begins after the given item, so -1 starts at the first. With both flags an item
    // needs both states; with neither, the next item is the answer.
    for (int i = indexParam(wParam) + 1; i < static_cast<int>(items_.size()); ++i) {
        const UINT state = items_[static_cast<size_t>(i)].state;
        const bool wanted = (!(flags & LVNI_SELECTED) || (state & LVIS_SELECTED)) &&
                            (!(flags & LVNI_FOCUSED) || (state & LVIS_FOCUSED));
        if (wanted) {
            return i;
        }
    }
    return -1;
}

LRESULT ListViewControl::onSetItemState(WPARAM wParam, LPARAM lParam) {
    const auto* item = reinterpret_cast<const LVITEM*>(lParam);
    const int index = indexParam(wParam);
    if (!item) {
        return FALSE;
    }
    // Index -1 addresses all items; each one whose state really changes sends its own
    // notification.
    if (index == -1) {
        const int count = static_cast<int>(items_.size());
        for (int i = 0; i < count; ++i) {
            setState(i, item->state, item->stateMask);
        }
        return TRUE;
    }
    if (!valid(index)) {
        return FALSE;
    }
    setState(index, item->state, item->stateMask);
    return TRUE;
}

LRESULT ListViewControl::onGetItemState(WPARAM wParam, LPARAM lParam) {
    const int index = indexParam(wParam);
    return valid(index) ? static_cast<LRESULT>(items_[static_cast<size_t>(index)].state & static_cast<UINT>(lParam))
                        : 0;
}

LRESULT ListViewControl::onGetSelectedCount(WPARAM, LPARAM) {
    return std::count_if(items_.begin(), items_.end(), [](const Item& item) { return item.state & LVIS_SELECTED; });
}

LRESULT ListViewControl::onFindItem(WPARAM wParam, LPARAM lParam) {
    const auto* find = reinterpret_cast<const LVFINDINFO*>(lParam);
    if (!find) {
        return -1;
    }
    // Starts after the given item and does not wrap round. With both flags set, a matching lParam
    // or a matching text is enough; the text must match as a whole, ignoring case.
    for (int i = indexParam(wParam) + 1; i < static_cast<int>(items_.size()); ++i) {
        const Item& item = items_[static_cast<size_t>(i)];
        if ((find->flags & LVFI_PARAM) && item.data == find->lParam) {
            return i;
        }
        if ((find->flags & LVFI_STRING) && find->psz && wideEqualsNoCase(item.texts[0], find->psz)) {
            return i;
        }
    }
    return -1;
}

LRESULT ListViewControl::onEnsureVisible(WPARAM wParam, LPARAM) { return valid(indexParam(wParam)) ? TRUE : FALSE; }

LRESULT ListViewControl::onSetExtendedStyle(WPARAM wParam, LPARAM lParam) {
    const DWORD previous = extendedStyle_;
    // A mask of 0 means all bits. Otherwise only the masked bits change: 0x21 with mask 0x20 and
    // value 0 becomes 0x1.
    const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
    extendedStyle_ = (extendedStyle_ & ~mask) | (static_cast<DWORD>(lParam) & mask);
    return previous;
}

LRESULT ListViewControl::onSetImageList(WPARAM wParam, LPARAM lParam) {
    // Only the small list is kept; other kinds return 0 and change nothing. The previous list is
    // handed back and not destroyed here.
    if (wParam != LVSIL_SMALL) {
        return 0;
    }
    const LPARAM previous = smallImages_;
    smallImages_ = lParam;
    invalidateRect(window_, nullptr, TRUE);
    return previous;
}

LRESULT ListViewControl::onGetItemRect(WPARAM wParam, LPARAM lParam) {
    // On input rect->left carries the wanted part, an LVIR_ code; the result then overwrites it.
    auto* rect = reinterpret_cast<RECT*>(lParam);
    const int index = indexParam(wParam);
    if (!rect || !valid(index)) {
        return FALSE;
    }
    *rect = itemRect(index, rect->left);
    return TRUE;
}

LRESULT ListViewControl::onHitTest(WPARAM, LPARAM lParam) {
    auto* hit = reinterpret_cast<LVHITTESTINFO*>(lParam);
    if (!hit) {
        return -1;
    }
    *hit = hitTest(hit->pt);
    return hit->iItem;
}

LRESULT ListViewControl::onUserSelect(WPARAM wParam, LPARAM) {
    const int index = indexParam(wParam);
    if (!valid(index)) {
        return FALSE;
    }
    // The automation picks an item as a tap on its text would.
    const RECT label = itemRect(index, LVIR_LABEL);
    // The middle of the label stands for the tap: a label from 16 to 100 gives x 58.
    selectByUser(index, POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2});
    return TRUE;
}

LRESULT ListViewControl::onStylusDown(WPARAM, LPARAM lParam) {
    setFocus(window_);
    const POINT where{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    selectByUser(rowAt(where), where);
    return 0;
}

LRESULT ListViewControl::onDoubleTap(WPARAM, LPARAM lParam) {
    const POINT where{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Only reports the double tap and leaves the selection alone; iItem is -1 when no row was hit.
    NMLISTVIEW click;
    click.iItem = rowAt(where);
    click.ptAction = where;
    notifyParent(window_, click.hdr, NM_DBLCLK);
    return 0;
}

LRESULT ListViewControl::onGetDialogCode(WPARAM, LPARAM) { return DLGC_WANTARROWS; }

LRESULT ListViewControl::onPaint(WPARAM, LPARAM) {
    ControlPainter::paint(window_, [this](HDC dc, const RECT& client) {
        dc->fillRect(client, gdi::kWhite);
        // The header strip is as high as the offset itemRect adds, so the rows begin right below
        // it.
        int header = headerHeight();
        if (header) {
            std::vector<std::u16string> titles;
            for (const auto& column : columns_) {
                titles.push_back(column.text);
            }
            ControlPainter::tabs(dc, RECT{0, 0, client.right, header}, titles, -1);
        }
        paintRows(dc, client);
    });
    return 0;
}

LRESULT ListViewControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    static constexpr auto kHandlers = messageTable<ListViewControl>({
        {LVM_INSERTCOLUMN, &ListViewControl::onInsertColumn},
        {LVM_DELETECOLUMN, &ListViewControl::onDeleteColumn},
        {LVM_SETCOLUMNWIDTH, &ListViewControl::onSetColumnWidth},
        {LVM_INSERTITEM, &ListViewControl::onInsertItem},
        {LVM_SETITEM, &ListViewControl::onSetItem},
        {LVM_GETITEM, &ListViewControl::onGetItem},
        {LVM_SETITEMTEXT, &ListViewControl::onSetItemText},
        {LVM_GETITEMTEXT, &ListViewControl::onGetItemText},
        {LVM_DELETEITEM, &ListViewControl::onDeleteItem},
        {LVM_DELETEALLITEMS, &ListViewControl::onDeleteAllItems},
        {LVM_GETITEMCOUNT, &ListViewControl::onGetItemCount},
        {LVM_GETNEXTITEM, &ListViewControl::onGetNextItem},
        {LVM_SETITEMSTATE, &ListViewControl::onSetItemState},
        {LVM_GETITEMSTATE, &ListViewControl::onGetItemState},
        {LVM_GETSELECTEDCOUNT, &ListViewControl::onGetSelectedCount},
        {LVM_FINDITEM, &ListViewControl::onFindItem},
        {LVM_ENSUREVISIBLE, &ListViewControl::onEnsureVisible},
        {LVM_SETEXTENDEDLISTVIEWSTYLE, &ListViewControl::onSetExtendedStyle},
        {LVM_SETIMAGELIST, &ListViewControl::onSetImageList},
        {LVM_GETITEMRECT, &ListViewControl::onGetItemRect},
        {LVM_HITTEST, &ListViewControl::onHitTest},
        {kUserSelectMessage, &ListViewControl::onUserSelect},
        {WM_LBUTTONDOWN, &ListViewControl::onStylusDown},
        {WM_LBUTTONDBLCLK, &ListViewControl::onDoubleTap},
        {WM_GETDLGCODE, &ListViewControl::onGetDialogCode},
        {WM_PAINT, &ListViewControl::onPaint},
    });
    if (auto handler = findMessageHandler(kHandlers, message)) {
        return (this->*handler)(wParam, lParam);
    }
    return defWindowProc(window_, message, wParam, lParam);
}

}  // namespace plat::ui
