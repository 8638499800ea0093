#include <gtest/gtest.h>

#include "platform/ui/MessageTable.h"

namespace plat::ui {
namespace {

// A model whose handlers answer which one ran.
struct Model {
    LRESULT first(WPARAM, LPARAM) { return 1; }
    LRESULT second(WPARAM, LPARAM) { return 2; }
    LRESULT third(WPARAM, LPARAM) { return 3; }
    LRESULT fourth(WPARAM, LPARAM) { return 4; }
};

// Listed out of the order of their ids, as a control lists its messages by topic.
constexpr auto kTable = messageTable<Model>({
    {0x0400, &Model::third},
    {0x000F, &Model::first},
    {0xC0F0, &Model::fourth},
    {0x0201, &Model::second},
});

TEST(MessageTableTest, EachListedMessageFindsItsOwnHandler) {
    struct Case {
        UINT message;
        LRESULT answer;
    } cases[] = {{0x000F, 1}, {0x0201, 2}, {0x0400, 3}, {0xC0F0, 4}};
    Model model;
    for (const auto& c : cases) {
        auto handler = findMessageHandler(kTable, c.message);
        ASSERT_NE(handler, nullptr) << c.message;
        EXPECT_EQ((model.*handler)(0, 0), c.answer) << c.message;
    }
}

TEST(MessageTableTest, UnlistedMessagesFindNone) {
    // Below the first id, between ids and above the last.
    for (UINT message : {0x0000u, 0x0010u, 0x0200u, 0x0202u, 0x03FFu, 0xC0EFu, 0xC0F1u, 0xFFFFFFFFu}) {
        EXPECT_EQ(findMessageHandler(kTable, message), nullptr) << message;
    }
}

}  // namespace
}  // namespace plat::ui
