#pragma once
// A window procedure as a table: each message a window handles has one small
// member function of its model, and the table lists them by message id. The
// table is made when the program is compiled (messageTable sorts it by id and
// refuses a message listed twice), so a message finds its function by a
// binary search and nothing is built at run time. What the table does not
// list goes to the window's default handling, which stays in its handle():
//
//   LRESULT ListBoxControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
//       static constexpr auto kHandlers = messageTable<ListBoxControl>({
//           {LB_ADDSTRING, &ListBoxControl::onAddString},
//           {WM_PAINT, &ListBoxControl::onPaint},
//       });
//       if (auto handler = findMessageHandler(kHandlers, message)) {
//           return (this->*handler)(wParam, lParam);
//       }
//       return defWindowProc(window_, message, wParam, lParam);
//   }

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/ui/WindowTypes.h"

namespace plat::ui {

// What a window's model does with one message; returns the message's result.
template <typename Model>
using MessageHandler = LRESULT (Model::*)(WPARAM wParam, LPARAM lParam);

template <typename Model>
struct MessageEntry {
    UINT message;
    MessageHandler<Model> handler;
};

// The entries in the order of their message ids, for findMessageHandler. A
// message listed twice ends the compile here ("listed twice" in the error).
template <typename Model, size_t N>
consteval std::array<MessageEntry<Model>, N> messageTable(const MessageEntry<Model> (&entries)[N]) {
    std::array<MessageEntry<Model>, N> table{};
    std::copy(std::begin(entries), std::end(entries), table.begin());
    const auto byMessage = [](const MessageEntry<Model>& a, const MessageEntry<Model>& b) {
        return a.message < b.message;
    };
    std::sort(table.begin(), table.end(), byMessage);
    const auto sameMessage = [](const MessageEntry<Model>& a, const MessageEntry<Model>& b) {
        return a.message == b.message;
    };
    if (std::adjacent_find(table.begin(), table.end(), sameMessage) != table.end()) {
        throw "a message is listed twice in a message table";
    }
    return table;
}

// The handler `table` (made by messageTable) lists for `message`; nullptr when none.
template <typename Model, size_t N>
constexpr MessageHandler<Model> findMessageHandler(const std::array<MessageEntry<Model>, N>& table, UINT message) {
    const auto at = std::lower_bound(table.begin(), table.end(), message,
                                     [](const MessageEntry<Model>& entry, UINT id) { return entry.message < id; });
    return at != table.end() && at->message == message ? at->handler : nullptr;
}

}  // namespace plat::ui
