/*
 * Runs table-driven checks of the functions that read a phone's answers to AT commands, and of the
 * comparison of maker and model names. The replies hold carriage return and line feed written out,
 * as a backslash and a letter, while the commands of the last table end in a real carriage return.
 * The functions build on each other: unsolicited lines go first, StripEcho takes the answer out of
 * what is left, and the readers of operator code and registration state work on its result.
 * ParseCops differs in that it takes the raw reply.
 */
#include <gtest/gtest.h>

#include "core/connection/link/AtReply.h"
#include "core/connection/link/NetworkReplies.h"
#include "platform/text/WideText.h"

// The name is what stands between the quotes, whichever format number comes before it: 0,2,"26201"
// yields 26201 just as 0,0,"Testnet" yields Testnet. Without a closing quote there is no name.
TEST(NetworkReplies, OperatorNameOfCopsReplies) {
    struct Case {
        const char16_t* reply;
        BOOL ok;
        // Compared only in rows whose ok is TRUE; the empty names of the others are not checked.
        const char16_t* name;
    } cases[] = {
        {u"AT+COPS?\\r\\r\\n+COPS: 0,0,\"Testnet\"\\r\\n\\r\\nOK\\r\\n", TRUE, u"Testnet"},
        {u"\\r\\n+COPS: 0,0,\"T-Mobile D\"\\r\\n\\r\\nOK\\r\\n", TRUE, u"T-Mobile D"},
        {u"\\r\\n+COPS: 0,2,\"26201\"\\r\\n\\r\\nOK\\r\\n", TRUE, u"26201"},
        // no operator: the reply is too short
        {u"AT+COPS?\\r\\r\\n+COPS: 0\\r\\n\\r\\nOK\\r\\n", FALSE, u""},
        // long enough but without quotes, or with one only
        {u"+COPS: 0,0,Testnet-without-quotes\\r\\n", FALSE, u""},
        {u"+COPS: 0,0,\"Testnet-unterminated\\r\\n", FALSE, u""},
        {u"\\r\\nERROR\\r\\n", FALSE, u""},
        {u"", FALSE, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::wideToUtf8(c.reply));
        std::u16string name;
        EXPECT_EQ(ParseCops(c.reply, &name), c.ok);
        if (c.ok) {
            EXPECT_EQ(name, c.name);
        }
    }
}

// The code is the run of digits after the second comma, quoted or not. In 262";+CPIN=0000 it ends
// at the quote, so the result is 262 and nothing behind the digits is carried along.
TEST(NetworkReplies, NumericCodeOfCopsValues) {
    struct Case {
        const char16_t* reply;
        const char16_t* code;
    } cases[] = {
        {u"AT+COPS?\\r\\r\\n+COPS: 0,2,\"26201\"\\r\\n\\r\\nOK\\r\\n", u"26201"},
        {u"\\r\\n+COPS: 1,2,\"310160\"\\r\\n\\r\\nOK\\r\\n", u"310160"},
        // with the access technology behind the code
        {u"\\r\\n+COPS: 0,2,\"21401\",2\\r\\n\\r\\nOK\\r\\n", u"21401"},
        {u"\\r\\n+COPS:0,2, 23201\\r\\n\\r\\nOK\\r\\n", u"23201"},
        // not registered: fewer than two commas
        {u"\\r\\n+COPS: 0\\r\\n\\r\\nOK\\r\\n", u""},
        {u"\\r\\n+COPS: 0,2\\r\\n\\r\\nOK\\r\\n", u""},
        // letters where the digits belong, or a command hidden in the text
        {u"\\r\\n+COPS: 0,2,\"Testnet\"\\r\\n\\r\\nOK\\r\\n", u""},
        {u"\\r\\n+COPS: 0,2,\"262\";+CPIN=0000\"\\r\\n\\r\\nOK\\r\\n", u"262"},
        // no OK
        {u"\\r\\n+COPS: 0,2,\"26201\"\\r\\n", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::wideToUtf8(c.reply));
        EXPECT_EQ(OperatorCodeFromCops(StripEcho(c.reply, u"COPS:", FALSE)), c.code);
    }
}

TEST(NetworkReplies, RegistrationStateOfCregReplies) {
    struct Case {
        const char16_t* reply;
        // The character itself and not its number: u'0' is a state that the phone reported, while
        // a zero character means that no state was found, as in +CREG: 1, which has no second
        // value.
        char16_t state;
    } cases[] = {
        {u"AT+CREG?\\r\\r\\n+CREG: 0,1\\r\\n\\r\\nOK\\r\\n", u'1'},
        {u"\\r\\n+CREG: 0,5\\r\\n\\r\\nOK\\r\\n", u'5'},
        {u"\\r\\n+CREG: 2,5,\"00C3\",\"A1B2\"\\r\\n\\r\\nOK\\r\\n", u'5'},
        {u"\\r\\n+CREG: 0, \"1\"\\r\\n\\r\\nOK\\r\\n", u'1'},
        {u"\\r\\n+CREG: 0,0\\r\\n\\r\\nOK\\r\\n", u'0'},
        {u"\\r\\n+CREG: 1\\r\\n\\r\\nOK\\r\\n", 0},
        {u"\\r\\n+CREG: 0,\\r\\n\\r\\nOK\\r\\n", 0},
        {u"\\r\\nERROR\\r\\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::wideToUtf8(c.reply));
        EXPECT_EQ(RegistrationStateFromCreg(StripEcho(c.reply, u"CREG:", FALSE)), c.state);
    }
}

// Letter case is ignored, and one text must contain the whole of the other. An empty text is
// refused although it is contained in any text; otherwise a phone that gave no name would match
// whatever it was compared with.
TEST(NetworkReplies, MakerAndModelMatching) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool match;
    } cases[] = {
        {u"6310i", u"Nokia 6310i", true}, {u"Nokia 6310", u"6310i", false}, {u"6310", u"Nokia 6310", true},
        {u"NOKIA", u"Nokia 6310i", true}, {u"Nokia 6310i", u"nokia", true},  // the shorter in the longer, either way round
        {u"SIEMENS", u"Nokia", false},    {u"", u"Nokia", false},           {u"Nokia", u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::wideToUtf8(c.a) + " / " + plat::wideToUtf8(c.b));
        EXPECT_EQ(IdentTextsMatch(c.a, c.b), c.match);
    }
    // Blanks and quotes go from the ends, and the opening quote goes even if no closing one
    // follows.
    EXPECT_EQ(CleanIdentText(u" \"6310i\" "), u"6310i");
    EXPECT_EQ(CleanIdentText(u" \"VT-100"), u"VT-100");
    EXPECT_EQ(FirstWord(u"Nokia 6310i"), u"Nokia");
    EXPECT_EQ(FirstWord(u"Nokia"), u"Nokia");
    EXPECT_FALSE(HasLetter(u"26201"));
    EXPECT_TRUE(HasLetter(u"E-Plus"));
    // A mere beginning of the code, such as 3101, is not enough.
    EXPECT_TRUE(IsSubstitutedNetworkCode(u"310160"));
    EXPECT_FALSE(IsSubstitutedNetworkCode(u"3101"));
}

// An unsolicited line goes together with the line end before it and the one after it, so the next
// line keeps its own. A reply that starts with RING has none before it, and only the one behind is
// removed.
TEST(NetworkReplies, UnsolicitedLinesAreNoPartOfTheReply) {
    struct Case {
        // Decides which prefixed lines count as the answer: +CREG: is dropped from a reply to
        // AT+CIMI but can answer AT+CREG?. There a lone value, as in +CREG: 2, is a report, while
        // 0,1 with its second value is the answer.
        const char16_t* command;
        const char16_t* reply;
        const char16_t* without;
    } cases[] = {
        // A call comes in just before the IMSI.
        {u"AT+CIMI\r", u"AT+CIMI\\r\\r\\nRING\\r\\n\\r\\n262019876543210\\r\\n\\r\\nOK\\r\\n",
         u"AT+CIMI\\r\\r\\n262019876543210\\r\\n\\r\\nOK\\r\\n"},
        {u"AT+CIMI\r",
         u"AT+CIMI\\r\\r\\n+CRING: REL ASYNC\\r\\n\\r\\n+CLIP: "
         u"\"+4930123\",145\\r\\n\\r\\n262019876543210\\r\\n\\r\\nOK\\r\\n",
         u"AT+CIMI\\r\\r\\n262019876543210\\r\\n\\r\\nOK\\r\\n"},
        // Registration reports and a new message, before and after the echo.
        {u"AT+CIMI\r", u"\\r\\n+CREG: 1\\r\\nAT+CIMI\\r\\r\\n262019876543210\\r\\n\\r\\nOK\\r\\n",
         u"AT+CIMI\\r\\r\\n262019876543210\\r\\n\\r\\nOK\\r\\n"},
        {u"AT+CGMM\r",
         u"AT+CGMM\\r\\r\\n+CGREG: 5,\"00C3\",\"1A2B\"\\r\\n\\r\\n+CMTI: \"SM\",3\\r\\n\\r\\n+CGMM: "
         u"\"VT-100\"\\r\\n\\r\\nOK\\r\\n",
         u"AT+CGMM\\r\\r\\n+CGMM: \"VT-100\"\\r\\n\\r\\nOK\\r\\n"},
        // The registration read keeps its own answer but not the report before it.
        {u"AT+CREG?\r", u"AT+CREG?\\r\\r\\n+CREG: 2\\r\\n\\r\\n+CREG: 0,1\\r\\n\\r\\nOK\\r\\n",
         u"AT+CREG?\\r\\r\\n+CREG: 0,1\\r\\n\\r\\nOK\\r\\n"},
        {u"AT+CREG?\r", u"AT+CREG?\\r\\r\\n+CREG: 2,5,\"00C3\",\"1A2B\"\\r\\n\\r\\nOK\\r\\n",
         u"AT+CREG?\\r\\r\\n+CREG: 2,5,\"00C3\",\"1A2B\"\\r\\n\\r\\nOK\\r\\n"},
        // Without any: the reply as it came; an unfinished line stays.
        {u"AT+COPS?\r", u"AT+COPS?\\r\\r\\n+COPS: 0,2,\"26201\"\\r\\n\\r\\nOK\\r\\n",
         u"AT+COPS?\\r\\r\\n+COPS: 0,2,\"26201\"\\r\\n\\r\\nOK\\r\\n"},
        {u"AT\r", u"\\r\\nRING", u"\\r\\nRING"},
        {u"AT\r", u"RING\\r\\n\\r\\nOK\\r\\n", u"\\r\\nOK\\r\\n"},
        {u"AT\r", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::wideToUtf8(c.reply));
        EXPECT_EQ(WithoutUnsolicitedLines(c.reply, c.command), c.without);
    }
    // The IMSI is read from what is left.
    EXPECT_EQ(StripEcho(WithoutUnsolicitedLines(cases[0].reply, cases[0].command), u"CIMI:", TRUE), u"262019876543210");
}
