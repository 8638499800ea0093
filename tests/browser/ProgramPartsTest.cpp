// The pure parts of QVRWeb's program: the progress percentage, bookmark file
// names and contents, the typed-URL list, the names of its own saved pages,
// tool bar resources and the page-information lines.

#include <gtest/gtest.h>

#include "browser/BookmarkFiles.h"
#include "browser/BrowserCommands.h"
#include "browser/LocalPageFetcher.h"
#include "browser/SavedPageFile.h"
#include "browser/ToolbarResource.h"
#include "browser/TypedUrls.h"
#include "browser/WidgetEvents.h"
#include "platform/fs/File.h"
#include "platform/text/WideText.h"
#include "tests/support/DeviceFixture.h"

using namespace qvrweb;

// The counters print as received, first, part and parts, so a failing case names its own row. A
// single part is plain division: 500 of 1000 bytes gives 50.
TEST(ProgressPercent, FollowsThePartsAndNeverDividesByZero) {
    struct Case {
        ReceiveCounters counters;
        uint32_t remembered;
        int percent;
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, 0, 0},        // nothing expected: 0, no division by zero
        {{500, 1000, 1, 1}, 0, 50},  // one part of 1000 bytes
        {{1000, 1000, 1, 1}, 0, 100},
        {{10, 0, 2, 0}, 5000, 0},           // no parts: the expected size is negative
        {{30720, 61440, 2, 2}, 61440, 99},  // second part of two, first remembered
    };
    for (const Case& c : cases) {
        // ProgressPercent takes this value by pointer and may write to it, so each case works on
        // its own copy of the table's number.
        uint32_t remembered = c.remembered;
        EXPECT_EQ(ProgressPercent(c.counters, &remembered), c.percent)
            << c.counters.received << "/" << c.counters.first << " part " << c.counters.part << " of "
            << c.counters.parts;
    }
    // During the first of several parts the function stores that part's size, here 777, through
    // the pointer. Calls for later parts need it, as the last case above shows with 61440.
    uint32_t remembered = 0;
    ProgressPercent({10, 777, 1, 3}, &remembered);
    EXPECT_EQ(remembered, 777u);
}

TEST(BookmarkNames, TitlesThatWouldLeaveTheFolderAreRefused) {
    // The rule is wider than path separators: control characters, names of only blanks or dots,
    // wildcards, and even "a..b", which names no parent folder, are refused too.
    for (const char16_t* bad : {u"", u"..", u"a\\b", u"a/b", u"c:evil", u"..\\..\\windows\\x", u"line\nbreak",
                                u"tab\there", u"   ", u"...", u"a..b", u"star*", u"pipe|"}) {
        EXPECT_FALSE(IsSafeBookmarkName(bad)) << plat::wideToUtf8(bad);
    }
    // Single dots, inner spaces and brackets must stay allowed, because page titles and host names
    // contain them.
    for (const char16_t* good : {u"Velmora News", u"news.velmora.test", u"A (1)"}) {
        EXPECT_TRUE(IsSafeBookmarkName(good)) << plat::wideToUtf8(good);
    }
    // A bookmark file is read line by line, so a line break in the address would end its URL= line
    // and begin another one. A bare \n is enough for that.
    EXPECT_FALSE(IsSafeBookmarkUrl(u"http://a/\r\nURL=http://evil/"));
    EXPECT_FALSE(IsSafeBookmarkUrl(u"http://a/\n"));
    EXPECT_TRUE(IsSafeBookmarkUrl(u"http://a/?q=1"));
}

TEST(BookmarkNames, ContentAndTitles) {
    EXPECT_EQ(ParseBookmarkUrl("[InternetShortcut]\r\nURL=http://a/b\r\n"), "http://a/b");
    // The key is matched in either case, and lines may end in \n alone.
    EXPECT_EQ(ParseBookmarkUrl("[InternetShortcut]\nurl=http://c/\n"), "http://c/");
    // A file with no URL line gives nullopt, which callers can tell from an empty address.
    EXPECT_EQ(ParseBookmarkUrl("[InternetShortcut]\r\nNAME=x\r\n"), std::nullopt);
    // Only the final ".url" is cut, so the dot inside the name survives.
    EXPECT_EQ(BookmarkTitleOf(u"news.velmora.url"), u"news.velmora");
    EXPECT_EQ(BookmarkTitleOf(u"plain"), u"plain");
}

class BookmarkFilesTest : public velmora::test::DeviceTest {};

TEST_F(BookmarkFilesTest, WriteEditAndDelete) {
    plat::createDirectory(MyDocumentsFolder());
    plat::createDirectory(MyDocumentsFolder() + u"\\Work");
    Bookmark first{u"http://a.velmora.test/", u"Alpha", u""};
    ASSERT_EQ(WriteBookmark(first), BookmarkWrite::Written);
    Bookmark second{u"http://b.velmora.test/", u"Beta", u"Work"};
    ASSERT_EQ(WriteBookmark(second), BookmarkWrite::Written);
    // With true the listing goes down into subfolders and finds both bookmarks; with false, as
    // further down, it stays in the named folder and finds one.
    auto all = ListBookmarks({}, true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].title, u"Alpha");
    EXPECT_EQ(all[1].folder, u"Work");
    EXPECT_EQ(all[1].url, u"http://b.velmora.test/");

    // A refused replacement keeps the old file.
    Bookmark unsafe = first;
    unsafe.title = u"..\\escape";
    EXPECT_EQ(ReplaceBookmark(first, unsafe), BookmarkWrite::BadTitle);
    // Starting again from the valid bookmark leaves the address as the only bad field, so the
    // title can't be what causes the refusal.
    unsafe = first;
    unsafe.url = u"http://a/\r\nURL=http://evil/";
    EXPECT_EQ(ReplaceBookmark(first, unsafe), BookmarkWrite::BadUrl);
    EXPECT_EQ(ListBookmarks({}, true).size(), 2u);

    // A renamed bookmark is saved under its new name; the old file goes.
    Bookmark renamed = first;
    renamed.title = u"Alpha Two";
    EXPECT_EQ(ReplaceBookmark(first, renamed), BookmarkWrite::Written);
    all = ListBookmarks({}, false);
    // Had the old file stayed beside the renamed one, this count would be 2.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].title, u"Alpha Two");
    EXPECT_EQ(all[0].url, u"http://a.velmora.test/");

    EXPECT_TRUE(DeleteBookmark(all[0]));
    EXPECT_TRUE(ListBookmarks({}, false).empty());
    // The bookmark in the subfolder outlives the deletion in the top folder.
    EXPECT_EQ(ListBookmarks(u"Work", false).size(), 1u);
}

TEST(TypedUrlList, MovesKnownAddressesUpAndDropsTheOldest) {
    std::vector<std::u16string> list = {u"a", u"b", u"C"};
    // The match ignores case: "c" finds "C", takes its place under the new spelling and moves to
    // the front, so the list stays at three.
    TypedUrlAddTo(list, u"c", kTypedUrlMaximum);
    EXPECT_EQ(list, (std::vector<std::u16string>{u"c", u"a", u"b"}));
    std::vector<std::u16string> full;
    for (int i = 0; i < 20; ++i) {
        full.push_back(u"u" + plat::utf8ToWide(std::to_string(i)));
    }
    TypedUrlAddTo(full, u"new", kTypedUrlMaximum);
    ASSERT_EQ(full.size(), 20u);
    EXPECT_EQ(full.front(), u"new");
    // The list held u0 to u19; adding one at the front pushes out u19 and leaves u18 last.
    EXPECT_EQ(full.back(), u"u18");
    // An empty address is ignored, so the front entry stays.
    TypedUrlAddTo(full, u"", kTypedUrlMaximum);
    EXPECT_EQ(full.front(), u"new");
}

class SavedPageFileTest : public velmora::test::DeviceTest {};

TEST_F(SavedPageFileTest, OnlyTheBrowsersOwnFilesCount) {
    auto made = CreateOwnFile(u"tmp");
    ASSERT_TRUE(made.has_value());
    EXPECT_TRUE(plat::fileExists(*made));
    EXPECT_TRUE(IsOwnSavedPageFile(*made));
    EXPECT_EQ(OwnSavedPageOf(u"file:" + *made), *made);
    // The first file still exists, so the second call has to choose another name.
    auto other = CreateOwnFile(u"tmp");
    ASSERT_TRUE(other.has_value());
    EXPECT_NE(*other, *made);
    // Each entry misses the expected form in some way: another name, extension or folder, no
    // number, ZZ for the number, nine digits, a path running on after the name, or no "file:"
    // prefix.
    for (const char16_t* foreign :
         {u"file:\\My Documents\\velmora_db.dat", u"file:\\QVRWeb1A.txt", u"file:\\QVRWeb.tmp",
          u"file:\\Windows\\QVRWeb1A.tmp", u"file:\\QVRWeb1A.tmp\\..\\x", u"file:\\QVRWebZZ.tmp", u"\\QVRWeb1A.tmp",
          u"file:\\QVRWeb123456789.tmp"}) {
        EXPECT_EQ(OwnSavedPageOf(foreign), std::nullopt) << plat::wideToUtf8(foreign);
    }
}

TEST(ToolbarResourceData, EntriesAndTooltips) {
    const std::vector<uint8_t> good = {1, 0, 16, 0, 16, 0, 3, 0, 0x05, 0x0C, 0, 0, 0x01, 0x0C};
    auto entries = ParseToolbarResource(good);
    ASSERT_TRUE(entries.has_value());
    // Ids are stored low byte first, so 0x05, 0x0C reads as 0x0C05, which is 3077. The 0 entry is
    // kept in its place.
    EXPECT_EQ(*entries, (std::vector<uint16_t>{3077, 0, 3073}));
    std::vector<uint8_t> shortData = good;
    // Without its last byte the final id is incomplete, and the whole resource is refused instead
    // of giving a shorter list.
    shortData.pop_back();
    EXPECT_EQ(ParseToolbarResource(shortData), std::nullopt);
    std::vector<uint8_t> wrongVersion = good;
    wrongVersion[0] = 2;
    EXPECT_EQ(ParseToolbarResource(wrongVersion), std::nullopt);
    EXPECT_EQ(TooltipOf(u"Go back to the previous page\nPrevious"), u"Previous");
    // The tooltip is what follows the line break; without one the result is empty, not the full
    // text.
    EXPECT_EQ(TooltipOf(u"No tooltip"), u"");
}

TEST(PageInfoLines, ShortTextsStayWholeLongOnesAreCutIn29) {
    EXPECT_EQ(PageInfoLine(u"Short title", 0), u"Short title");
    EXPECT_EQ(PageInfoLine(u"Short title", 1), u"");
    const std::u16string title(75, u'x');
    EXPECT_EQ(PageInfoLine(title, 0).size(), 29u);
    EXPECT_EQ(PageInfoLine(title, 1).size(), 29u);
    // Two full lines use 58 of the 75 characters, which leaves 17 for the third.
    EXPECT_EQ(PageInfoLine(title, 2).size(), 17u);
}

TEST(ConnectionTexts, StatusesAndDialStates) {
    // The ids are written out as numbers, so renumbering the texts means changing them here as
    // well.
    EXPECT_EQ(ConnectErrorText(5016), 9247u);
    EXPECT_EQ(ConnectErrorText(5024), 9266u);
    EXPECT_EQ(ConnectErrorText(4711), 9230u);
    EXPECT_EQ(RasStatusTextId(8193), 0u);
    EXPECT_EQ(RasStatusTextId(3), 9235u);
    EXPECT_EQ(RasStatusTextId(99), 9234u);
    EXPECT_EQ(PhaseTextId(5), 9269u);
    EXPECT_EQ(PhaseTextId(15), 0u);
}

TEST(PrefsSource, TypedAndBuiltInPagesAreTrustedPagesOfTheProxyAreNot) {
    // For source 0 the address plays no part, so even an empty one is accepted. For source 2 the
    // address decides, and an empty one is refused.
    EXPECT_TRUE(PrefsSourceIsTrusted(0, "http://mobile.velmora.net/en/profile/"));
    EXPECT_TRUE(PrefsSourceIsTrusted(0, ""));
    EXPECT_TRUE(PrefsSourceIsTrusted(2, "res:SETUP"));
    EXPECT_TRUE(PrefsSourceIsTrusted(2, "Local://prefs-page"));
    EXPECT_TRUE(PrefsSourceIsTrusted(2, "splash:"));
    EXPECT_FALSE(PrefsSourceIsTrusted(2, "http://mobile.velmora.net/en/profile/"));
    EXPECT_FALSE(PrefsSourceIsTrusted(3, "http://news.velmora.test/demo"));  // a form
    EXPECT_FALSE(PrefsSourceIsTrusted(2, "file:\\My Documents\\page.qvr"));
    // The whole scheme up to the colon must match: "resx:" isn't taken for "res:".
    EXPECT_FALSE(PrefsSourceIsTrusted(2, "resx:evil"));
    EXPECT_FALSE(PrefsSourceIsTrusted(2, ""));
}
