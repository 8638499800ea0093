#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/MessageBox.h"

using namespace plat::ui;

TEST(MessageBoxTest, ResponderSeesTheBoxAndAnswers) {
    std::vector<MessageBoxRequest> seen;
    auto previous = setMessageBoxResponder([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        return IDYES;
    });
    EXPECT_EQ(messageBox(u"Delete the file?", u"Velmora", MB_YESNO | MB_ICONQUESTION), IDYES);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, u"Delete the file?");
    EXPECT_EQ(seen[0].caption, u"Velmora");
    EXPECT_EQ(seen[0].flags, UINT(MB_YESNO | MB_ICONQUESTION));
    auto mine = setMessageBoxResponder(previous);
    EXPECT_TRUE(static_cast<bool>(mine));
}

TEST(MessageBoxTest, UnattendedBoxesTakeTheHarmlessAnswer) {
    auto previous = setMessageBoxResponder(nullptr);
    struct Case {
        UINT flags;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, IDOK},
        {MB_YESNO, IDNO},
        {MB_YESNOCANCEL | MB_TOPMOST, IDNO},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(messageBox(u"Text \u00e9", u"Caption", c.flags), c.answer);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Caption"), std::string::npos);
        EXPECT_NE(err.find("Text \xC3\xA9"), std::string::npos);
    }
    setMessageBoxResponder(previous);
}
