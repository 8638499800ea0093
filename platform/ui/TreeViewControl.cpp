/*
 * Keeps a tree of items, shows the open part of it as rows and lets the parent window refuse a
 * selection or expansion. Nodes live in nodes_ under a numeric id that doubles as the HTREEITEM
 * handle; links between them are ids too, with 0 for no item, and roots_ holds the top level.
 * handle() unpacks messages and leaves the tree work to insert(), remove(), select(), expand() and
 * next(). Painting and hit testing both rely on visibleItems() for the row order, so a row number
 * means the same item in both.
 */
#include "platform/ui/TreeViewControl.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlPainter.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/UserSelect.h"

namespace plat::ui {

namespace {
// A handle is an id in pointer form, not an address: a stale one is looked up in nodes_ and not
// found, instead of being dereferenced.
uintptr_t idOf(HTREEITEM item) { return reinterpret_cast<uintptr_t>(item); }
HTREEITEM itemOf(uintptr_t id) { return reinterpret_cast<HTREEITEM>(id); }
}  // namespace

TreeViewControl::TreeViewControl(HWND window, const CREATESTRUCT&) : window_(window) {}

// An item shows an expand button when it has children or is marked as having
// some (children read only when it is opened).
bool TreeViewControl::hasChildren(const Node& node) { return !node.children.empty() || node.childrenHint > 0; }

std::vector<uintptr_t>& TreeViewControl::siblingsOf(uintptr_t parent) {
    return parent ? nodes_[parent].children : roots_;
}

// Adds an item and returns its id, or 0 when the named parent does not exist. Only fields named in
// the mask are taken; the rest keep the defaults of Node.
uintptr_t TreeViewControl::insert(const TVINSERTSTRUCT& request) {
    uintptr_t parent = (request.hParent == nullptr || request.hParent == TVI_ROOT) ? 0 : idOf(request.hParent);
    if (parent && !nodes_.count(parent)) {
        return 0;
    }
    Node node;
    node.parent = parent;
    const TVITEM& item = request.item;
    if ((item.mask & TVIF_TEXT) && item.pszText) {
        node.text = item.pszText;
    }
    if (item.mask & TVIF_PARAM) {
        node.data = item.lParam;
    }
    if (item.mask & TVIF_IMAGE) {
        node.image = item.iImage;
    }
    if (item.mask & TVIF_SELECTEDIMAGE) {
        node.selectedImage = item.iSelectedImage;
    }
    if (item.mask & TVIF_CHILDREN) {
        node.childrenHint = item.cChildren;
    }
    if (item.mask & TVIF_STATE) {
        // TVIS_SELECTED is stripped because select() sets it together with selected_; an item
        // inserted with the bit would otherwise look selected without being the selection.
        node.state = item.state & item.stateMask & ~TVIS_SELECTED;
    }
    // Ids count upward and are not handed out again, so the handle of a removed item does not come
    // to mean a new one.
    uintptr_t id = nextId_++;
    nodes_[id] = node;
    auto& siblings = siblingsOf(parent);
    auto at = siblings.end();
    if (request.hInsertAfter == TVI_FIRST) {
        at = siblings.begin();
    } else if (request.hInsertAfter == TVI_SORT) {
        // Goes before the first sibling whose lower-cased text is greater: "bear" lands between
        // "apple" and "Cat". Equal texts keep their order of insertion, and when none is greater
        // the item goes last. The result is sorted only if the siblings already were.
        auto key = wideToLower(node.text);
        at = std::find_if(siblings.begin(), siblings.end(),
                          [&](uintptr_t other) { return key < wideToLower(nodes_[other].text); });
    } else if (request.hInsertAfter && request.hInsertAfter != TVI_LAST) {
        auto after = std::find(siblings.begin(), siblings.end(), idOf(request.hInsertAfter));
        at = after == siblings.end() ? siblings.end() : after + 1;
    }
    siblings.insert(at, id);
    invalidateRect(window_, nullptr, TRUE);
    return id;
}

// Removes the whole branch, children first, so that no node is left whose parent has gone. Unknown
// ids are ignored.
void TreeViewControl::remove(uintptr_t id) {
    auto it = nodes_.find(id);
    if (it == nodes_.end()) {
        return;
    }
    // Iterates over a copy, since each recursive call erases the child from this node's own
    // children.
    for (uintptr_t child : std::vector<uintptr_t>(it->second.children)) {
        remove(child);
    }
    auto& siblings = siblingsOf(it->second.parent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    if (selected_ == id) {
        selected_ = 0;
    }
    nodes_.erase(id);
    invalidateRect(window_, nullptr, TRUE);
}

TVITEM TreeViewControl::describe(uintptr_t id) const {
    TVITEM item;
    item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    item.hItem = itemOf(id);
    if (auto it = nodes_.find(id); it != nodes_.end()) {
        item.lParam = it->second.data;
        item.state = it->second.state;
    }
    return item;
}

// Moves the selection, with id 0 clearing it. Returns false for an unknown item or when the parent
// refuses, and true without any notification when the item is already selected.
bool TreeViewControl::select(uintptr_t id, UINT action) {
    if (id && !nodes_.count(id)) {
        return false;
    }
    if (id == selected_) {
        return true;
    }
    NMTREEVIEW change;
    change.action = action;
    change.itemOld = describe(selected_);
    change.itemNew = describe(id);
    if (notifyParent(window_, change.hdr, TVN_SELCHANGING)) {
        return false;
    }
    if (selected_ && nodes_.count(selected_)) {
        nodes_[selected_].state &= ~TVIS_SELECTED;
    }
    selected_ = id;
    if (id) {
        nodes_[id].state |= TVIS_SELECTED;
        // A selected item is shown: its ancestors open.
        for (uintptr_t up = nodes_[id].parent; up; up = nodes_[up].parent) {
            nodes_[up].state |= TVIS_EXPANDED;
        }
    }
    // Described again so that itemNew carries TVIS_SELECTED; itemOld still holds the state from
    // before the change.
    change.itemNew = describe(id);
    notifyParent(window_, change.hdr, TVN_SELCHANGED);
    invalidateRect(window_, nullptr, TRUE);
    return true;
}

// Opens, closes or toggles an item. An item already in the wanted state succeeds without
// notifications; a TVE_TOGGLE on an open item gives wantOpen false and is reported as
// TVE_COLLAPSE.
bool TreeViewControl::expand(uintptr_t id, UINT code) {
    auto it = nodes_.find(id);
    if (it == nodes_.end()) {
        return false;
    }
    bool open = it->second.state & TVIS_EXPANDED;
    bool wantOpen = code == TVE_TOGGLE ? !open : code == TVE_EXPAND;
    if (wantOpen == open) {
        return true;
    }
    NMTREEVIEW change;
    change.action = wantOpen ? TVE_EXPAND : TVE_COLLAPSE;
    change.itemNew = describe(id);
    // The parent can add children while it answers, which lets an item marked only by childrenHint
    // be filled as it opens.
    if (notifyParent(window_, change.hdr, TVN_ITEMEXPANDING)) {
        return false;
    }
    auto again = nodes_.find(id);  // the parent may have changed the tree
    if (again == nodes_.end()) {
        return false;
    }
    again->second.state = wantOpen ? (again->second.state | TVIS_EXPANDED) : (again->second.state & ~TVIS_EXPANDED);
    change.itemNew = describe(id);
    notifyParent(window_, change.hdr, TVN_ITEMEXPANDED);
    invalidateRect(window_, nullptr, TRUE);
    return true;
}

// Walks the tree depth first without recursion. Lists are pushed in reverse so that the first item
// is popped first: with an open root A holding a1 and a2, and a root B, the stack goes from B, A
// to B, a2, a1, and the result is A, a1, a2, B.
std::vector<uintptr_t> TreeViewControl::visibleItems() {
    std::vector<uintptr_t> shown;
    std::vector<uintptr_t> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        uintptr_t id = stack.back();
        stack.pop_back();
        shown.push_back(id);
        const Node& node = nodes_[id];
        if (node.state & TVIS_EXPANDED) {
            stack.insert(stack.end(), node.children.rbegin(), node.children.rend());
        }
    }
    return shown;
}

// Answers with an id, or 0 when there is no such item or the relation is not handled. The first
// visible item is the first root because the rows do not scroll.
uintptr_t TreeViewControl::next(uintptr_t id, UINT relation) {
    switch (relation) {
    case TVGN_ROOT:
    case TVGN_FIRSTVISIBLE: return roots_.empty() ? 0 : roots_.front();
    case TVGN_CARET: return selected_;
    default: break;
    }
    auto it = nodes_.find(id);
    if (it == nodes_.end()) {
        return 0;
    }
    if (relation == TVGN_PARENT) {
        return it->second.parent;
    }
    if (relation == TVGN_CHILD) {
        return it->second.children.empty() ? 0 : it->second.children.front();
    }
    if (relation == TVGN_NEXTVISIBLE) {
        auto shown = visibleItems();
        auto at = std::find(shown.begin(), shown.end(), id);
        return at == shown.end() || at + 1 == shown.end() ? 0 : *(at + 1);
    }
    auto& siblings = siblingsOf(it->second.parent);
    auto at = std::find(siblings.begin(), siblings.end(), id);
    if (relation == TVGN_NEXT) {
        return at + 1 == siblings.end() ? 0 : *(at + 1);
    }
    if (relation == TVGN_PREVIOUS) {
        return at == siblings.begin() ? 0 : *(at - 1);
    }
    return 0;
}

// Each shown item: indented by its depth, its expand mark ("+" closed, "-"
// open), its image (the selected image for the selected item) when the tree
// has an image list, then its text, highlighted when selected.
void TreeViewControl::paintRows(HDC dc, const RECT& client) {
    const auto* images = reinterpret_cast<const ImageList*>(imageList_);
    const auto shown = visibleItems();
    for (size_t i = 0; i < shown.size(); ++i) {
        // Rows stand at fixed multiples of kRowHeight from the top, which is what the division in
        // WM_LBUTTONDOWN undoes.
        const LONG top = static_cast<LONG>(i) * kRowHeight;
        if (top >= client.bottom) {
            break;
        }
        const uintptr_t id = shown[i];
        const Node& node = nodes_[id];
        int depth = 0;
        for (uintptr_t up = node.parent; up; up = nodes_[up].parent) {
            ++depth;
        }
        LONG x = depth * kIndent;
        // An item without children still gets an empty mark and its kIndent of room, so that the
        // texts of siblings line up.
        const std::u16string mark = !hasChildren(node) ? u"" : ((node.state & TVIS_EXPANDED) ? u"-" : u"+");
        RECT markArea{x, top, x + kIndent, top + kRowHeight};
        ControlPainter::rows(dc, markArea, {mark}, {false}, 0, kRowHeight);
        x += kIndent;
        if (images) {
            const int image = id == selected_ ? node.selectedImage : node.image;
            images->draw(image, dc, x, top + (kRowHeight - images->height()) / 2, ILD_NORMAL);
            x += images->width() + 2;
        }
        RECT textArea{x, top, client.right, top + kRowHeight};
        ControlPainter::rows(dc, textArea, {node.text}, {id == selected_}, 0, kRowHeight);
    }
}

LRESULT TreeViewControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case TVM_INSERTITEM: {
        const auto* request = reinterpret_cast<const TVINSERTSTRUCT*>(lParam);
        return request ? reinterpret_cast<LRESULT>(itemOf(insert(*request))) : 0;
    }
    case TVM_DELETEITEM: {
        auto item = reinterpret_cast<HTREEITEM>(lParam);
        if (item == TVI_ROOT || item == nullptr) {
            for (uintptr_t root : std::vector<uintptr_t>(roots_)) {
                remove(root);
            }
            return TRUE;
        }
        if (!nodes_.count(idOf(item))) {
            return FALSE;
        }
        remove(idOf(item));
        return TRUE;
    }
    case TVM_EXPAND:
        // The mask keeps the action and drops flags above it: TVE_COLLAPSE with TVE_COLLAPSERESET,
        // 0x8001, becomes 1, a plain collapse that keeps the children.
        return expand(idOf(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam) & 0x3) ? TRUE : FALSE;
    case TVM_GETCOUNT: return static_cast<LRESULT>(nodes_.size());
    case TVM_SETIMAGELIST: {
        LPARAM previous = imageList_;
        imageList_ = lParam;
        return previous;
    }
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(
            itemOf(next(idOf(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam))));
    case TVM_SELECTITEM:
        if (wParam != TVGN_CARET && wParam != TVGN_FIRSTVISIBLE) {
            return FALSE;
        }
        return wParam == TVGN_FIRSTVISIBLE || select(idOf(reinterpret_cast<HTREEITEM>(lParam)), TVC_UNKNOWN) ? TRUE
                                                                                                             : FALSE;
    case TVM_ENSUREVISIBLE: {
        uintptr_t id = idOf(reinterpret_cast<HTREEITEM>(lParam));
        if (!nodes_.count(id)) {
            return FALSE;
        }
        for (uintptr_t up = nodes_[id].parent; up; up = nodes_[up].parent) {
            nodes_[up].state |= TVIS_EXPANDED;
        }
        return TRUE;
    }
    case TVM_GETITEM: {
        auto* item = reinterpret_cast<TVITEM*>(lParam);
        if (!item || !nodes_.count(idOf(item->hItem))) {
            return FALSE;
        }
        const Node& node = nodes_[idOf(item->hItem)];
        if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            copyTextForGetText(node.text, static_cast<WPARAM>(item->cchTextMax),
                               reinterpret_cast<LPARAM>(item->pszText));
        }
        if (item->mask & TVIF_PARAM) {
            item->lParam = node.data;
        }
        if (item->mask & TVIF_IMAGE) {
            item->iImage = node.image;
        }
        if (item->mask & TVIF_SELECTEDIMAGE) {
            item->iSelectedImage = node.selectedImage;
        }
        if (item->mask & TVIF_STATE) {
            // A stateMask of 0 is taken as a request for all 16 low bits, not for none.
            item->state = node.state & (item->stateMask ? item->stateMask : 0xFFFF);
        }
        if (item->mask & TVIF_CHILDREN) {
            item->cChildren = node.children.empty() ? node.childrenHint : 1;
        }
        return TRUE;
    }
    case TVM_SETITEM: {
        const auto* item = reinterpret_cast<const TVITEM*>(lParam);
        if (!item || !nodes_.count(idOf(item->hItem))) {
            return FALSE;
        }
        Node& node = nodes_[idOf(item->hItem)];
        if ((item->mask & TVIF_TEXT) && item->pszText) {
            node.text = item->pszText;
        }
        if (item->mask & TVIF_PARAM) {
            node.data = item->lParam;
        }
        if (item->mask & TVIF_IMAGE) {
            node.image = item->iImage;
        }
        if (item->mask & TVIF_SELECTEDIMAGE) {
            node.selectedImage = item->iSelectedImage;
        }
        if (item->mask & TVIF_CHILDREN) {
            node.childrenHint = item->cChildren;
        }
        invalidateRect(window_, nullptr, TRUE);
        return TRUE;
    }
    case kUserSelectMessage: {
        // wParam is a row number among the visible items. TRUE says that the row exists, even if
        // the parent refuses the selection.
        auto shown = visibleItems();
        if (wParam >= shown.size()) {
            return FALSE;
        }
        select(shown[wParam], TVC_BYMOUSE);
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        setFocus(window_);
        auto shown = visibleItems();
        int row = GET_Y_LPARAM(lParam) / kRowHeight;
        if (row >= 0 && static_cast<size_t>(row) < shown.size()) {
            uintptr_t id = shown[static_cast<size_t>(row)];
            // The depth is counted as in paintRows(), so that the tap area reaches to the right
            // edge of the painted mark: at depth 1, x below 2 * kIndent is the button. Without
            // children the same spot selects the item.
            int depth = 0;
            for (uintptr_t up = nodes_[id].parent; up; up = nodes_[up].parent) {
                ++depth;
            }
            // A tap on the expand button (left of the text) opens or closes.
            if (GET_X_LPARAM(lParam) < (depth + 1) * kIndent && hasChildren(nodes_[id])) {
                expand(id, TVE_TOGGLE);
            } else {
                select(id, TVC_BYMOUSE);
            }
        }
        return 0;
    }
    case WM_PAINT:
        ControlPainter::paint(window_, [this](HDC dc, const RECT& client) {
            dc->fillRect(client, gdi::kWhite);
            paintRows(dc, client);
        });
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return defWindowProc(window_, message, wParam, lParam);
    }
}

}  // namespace plat::ui
