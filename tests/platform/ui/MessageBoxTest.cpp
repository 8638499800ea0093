/*
 * Checks message boxes that no person answers. A responder receives each request and its return
 * value becomes the answer; without one, the box takes a fixed answer and writes its caption and
 * text to stderr. The responder is shared state, so the tests that replace it restore the earlier
 * one at the end. The button test opens no box and compares the button list built for given flags
 * and language.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxWindow.h"

using namespace plat::ui;

TEST(MessageBoxTest, ResponderSeesTheBoxAndAnswers) {
    std::vector<MessageBoxRequest> seen;
    // The lambda refers to the local vector, so it must be uninstalled before the test returns.
    auto previous = setMessageBoxResponder([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        return IDYES;
    });
    EXPECT_EQ(messageBox(u"Delete the file?", u"Velmora", MB_YESNO | MB_ICONQUESTION), IDYES);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, u"Delete the file?");
    EXPECT_EQ(seen[0].caption, u"Velmora");
    EXPECT_EQ(seen[0].flags, UINT(MB_YESNO | MB_ICONQUESTION));
    // Setting a responder returns the one it replaces, here the lambda from above.
    auto mine = setMessageBoxResponder(previous);
    EXPECT_TRUE(static_cast<bool>(mine));
}

// No is taken where the box has it, otherwise OK; the icon and topmost flags do not change that.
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
        // The text goes in as UTF-16 and comes out as UTF-8, where U+00E9 is the two bytes C3 A9.
        EXPECT_NE(err.find("Text \xC3\xA9"), std::string::npos);
    }
    setMessageBoxResponder(previous);
}

// Only the captions vary with the language: MB_YESNO reads Ja and Nein for 0x07 but still answers
// IDYES and IDNO. Comparing whole vectors also fixes the button order.
TEST(MessageBoxTest, TheButtonsReadInTheDevicesLanguage) {
    struct Case {
        DWORD language;
        UINT flags;
        std::vector<std::u16string> captions;
        std::vector<int> answers;
    } cases[] = {
        {0x09, MB_YESNO, {u"Yes", u"No"}, {IDYES, IDNO}},
        {0x07, MB_YESNO, {u"Ja", u"Nein"}, {IDYES, IDNO}},
        {0x0C, MB_YESNO, {u"Oui", u"Non"}, {IDYES, IDNO}},
        {0x10, MB_YESNO, {u"Sì", u"No"}, {IDYES, IDNO}},
        {0x0A, MB_YESNO, {u"Sí", u"No"}, {IDYES, IDNO}},
        {0x07, MB_OKCANCEL, {u"OK", u"Abbrechen"}, {IDOK, IDCANCEL}},
        {0x0C, MB_OKCANCEL, {u"OK", u"Annuler"}, {IDOK, IDCANCEL}},
        {0x0A, MB_OK, {u"Aceptar"}, {IDOK}},
        {0x0C, MB_YESNOCANCEL, {u"Oui", u"Non", u"Annuler"}, {IDYES, IDNO, IDCANCEL}},
        {0x10, MB_RETRYCANCEL, {u"Riprova", u"Annulla"}, {IDRETRY, IDCANCEL}},
        {0x07, MB_ABORTRETRYIGNORE, {u"Abbrechen", u"Wiederholen", u"Ignorieren"}, {IDABORT, IDRETRY, IDIGNORE}},
        // Other languages read English.
        {0x13, MB_YESNO, {u"Yes", u"No"}, {IDYES, IDNO}},
    };
    for (const auto& c : cases) {
        std::vector<std::u16string> captions;
        std::vector<int> answers;
        for (const MessageBoxButton& button : messageBoxButtons(c.flags, c.language)) {
            captions.push_back(button.text);
            answers.push_back(button.id);
        }
        EXPECT_EQ(captions, c.captions) << "language " << c.language << ", flags " << c.flags;
        EXPECT_EQ(answers, c.answers) << "language " << c.language << ", flags " << c.flags;
    }
}
