/*
 * Declares the tree view's messages, notification codes and request structures, and the control
 * class that keeps the items. Calls enter through handle(), whose private helpers insert, remove,
 * select, expand and walk items. The items live in one map keyed by numeric id, and the parent,
 * child, root and selection links are ids into that map. An id of 0 stands for no item, so a link
 * is followed only after testing for 0.
 */
#pragma once
// The tree view ("SysTreeView32"): items in a hierarchy, each with a text,
// images and a data word, expanded or collapsed, one of them selected; the
// parent is asked before a selection or expansion changes and told after.

#include <map>
#include <string>
#include <vector>

#include "platform/ui/ControlSupport.h"

// Declared but not defined here, so an HTREEITEM is an opaque handle with a pointer type of its
// own and is not to be dereferenced.
struct HTREEITEM__;
using HTREEITEM = HTREEITEM__*;

namespace plat::ui {

inline constexpr const char16_t* WC_TREEVIEW = u"SysTreeView32";
inline constexpr DWORD TVS_HASBUTTONS = 0x1;
inline constexpr DWORD TVS_HASLINES = 0x2;
inline constexpr DWORD TVS_LINESATROOT = 0x4;
inline constexpr DWORD TVS_EDITLABELS = 0x8;
inline constexpr UINT TV_FIRST = 0x1100;
inline constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
inline constexpr UINT TVM_EXPAND = TV_FIRST + 2;
inline constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
inline constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9;
inline constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
inline constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
inline constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
inline constexpr UINT TVM_INSERTITEM = TV_FIRST + 50;
inline constexpr UINT TVM_GETITEM = TV_FIRST + 62;
inline constexpr UINT TVM_SETITEM = TV_FIRST + 63;
// Notification codes are negative numbers stored unsigned: with a 32-bit UINT, -450 becomes
// 0xFFFFFE3E. Compare them as UINT, not as signed values.
inline constexpr UINT TVN_SELCHANGING = static_cast<UINT>(-450);
inline constexpr UINT TVN_SELCHANGED = static_cast<UINT>(-451);
inline constexpr UINT TVN_ITEMEXPANDING = static_cast<UINT>(-454);
inline constexpr UINT TVN_ITEMEXPANDED = static_cast<UINT>(-455);
inline constexpr UINT TVGN_ROOT = 0, TVGN_NEXT = 1, TVGN_PREVIOUS = 2, TVGN_PARENT = 3, TVGN_CHILD = 4,
                      TVGN_FIRSTVISIBLE = 5, TVGN_NEXTVISIBLE = 6, TVGN_CARET = 9;
inline constexpr UINT TVE_COLLAPSE = 1, TVE_EXPAND = 2, TVE_TOGGLE = 3;
// Each flag is a separate bit, so a mask can name several fields at once: TVIF_TEXT | TVIF_PARAM
// is 0x5.
inline constexpr UINT TVIF_TEXT = 0x1, TVIF_IMAGE = 0x2, TVIF_PARAM = 0x4, TVIF_STATE = 0x8, TVIF_HANDLE = 0x10,
                      TVIF_SELECTEDIMAGE = 0x20, TVIF_CHILDREN = 0x40;
inline constexpr UINT TVIS_SELECTED = 0x2, TVIS_EXPANDED = 0x20;
inline constexpr UINT TVC_UNKNOWN = 0, TVC_BYMOUSE = 1;
// These four are const and not constexpr because a reinterpret_cast to a pointer is not allowed in
// a constant expression. They are marker values, not items.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD));

struct TVITEM {
    UINT mask = 0;
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    UINT stateMask = 0;
    // A raw pointer that this struct does not own, with cchTextMax as the companion buffer size.
    char16_t* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int cChildren = 0;
    LPARAM lParam = 0;
};
struct TVINSERTSTRUCT {
    HTREEITEM hParent = nullptr;
    HTREEITEM hInsertAfter = nullptr;
    TVITEM item;
};
struct NMTREEVIEW {
    NMHDR hdr;
    UINT action = 0;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};

class TreeViewControl : public WindowState {
public:
    TreeViewControl(HWND window, const CREATESTRUCT& create);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    static constexpr int kRowHeight = 16;
    // The indent per level; the expand button sits in the indent before an item.
    static constexpr int kIndent = 12;

private:
    struct Node {
        // The hierarchy is held twice, here and in the parent's children list, so a change to one
        // must be matched in the other.
        uintptr_t parent = 0;  // 0: a root item
        std::vector<uintptr_t> children;
        std::u16string text;
        LPARAM data = 0;
        int image = 0;
        int selectedImage = 0;
        int childrenHint = 0;
        UINT state = 0;
    };
    static bool hasChildren(const Node& node);
    // Returns a reference, so callers can change the list in place; parent 0 means the root items,
    // which have no node to hold their list.
    std::vector<uintptr_t>& siblingsOf(uintptr_t parent);
    uintptr_t insert(const TVINSERTSTRUCT& request);
    void remove(uintptr_t id);
    bool select(uintptr_t id, UINT action);
    bool expand(uintptr_t id, UINT code);
    uintptr_t next(uintptr_t id, UINT relation);
    std::vector<uintptr_t> visibleItems();
    TVITEM describe(uintptr_t id) const;
    void paintRows(HDC dc, const RECT& client);

    HWND window_;
    // A map keeps references to a node valid while other nodes are inserted or erased.
    std::map<uintptr_t, Node> nodes_;
    std::vector<uintptr_t> roots_;
    uintptr_t selected_ = 0;
    // Starts at 1 because 0 is reserved for "no item" in parent and selected_.
    uintptr_t nextId_ = 1;
    LPARAM imageList_ = 0;
};

}  // namespace plat::ui
