/*
 * Builds a set of demo pages and returns them as pairs of address and encoded record. Small
 * builders each make a tree of nodes for one visible piece, such as a line of text, a link, a
 * picture or a form. page() hangs these pieces under one page node, and build() turns the tree
 * into nested records. No state is kept, so each call of demoPages() builds everything again. The
 * short pages give their vertical positions as plain numbers, so inserting a line means moving
 * those below it by hand.
 */
#include "tools/proxy-sim/DemoPages.h"

#include <string>
#include <string_view>

#include "tools/proxy-sim/RecordBytes.h"

namespace proxysim {

namespace {

constexpr uint16_t kWidth = 240;
constexpr int kTextFont = 18;
constexpr int kLinkFont = 19;
constexpr int kTitleFont = 34;
constexpr uint8_t kLinkRunFlags = 0x40;

// A record before it is encoded. Its content is written as fixed, then data, then the children in
// order, so a builder may still append to fixed after it has set the children. A kind number has a
// meaning only within its parent: 128 is a run's text, a page's title and an image's bitmap.
struct Node {
    uint8_t kind = 0;
    uint8_t flags = 0;
    Bytes fixed;
    Bytes data;
    std::vector<Node> children;
};

// Children are encoded first because a record is made from its finished content. A text node for
// "go" has the three bytes g, o and 0 as content, and its parent takes in the whole resulting
// record.
Bytes build(const Node& node) {
    Bytes content = node.fixed;
    content.insert(content.end(), node.data.begin(), node.data.end());
    for (const Node& child : node.children) {
        const Bytes bytes = build(child);
        content.insert(content.end(), bytes.begin(), bytes.end());
    }
    return makeRecord(node.kind, node.flags, content);
}

Bytes rect(int left, int top, int right, int bottom) {
    return rectangle(static_cast<uint32_t>(left), static_cast<uint32_t>(top), static_cast<uint32_t>(right),
                     static_cast<uint32_t>(bottom));
}

Node text(uint8_t kind, std::string_view value) {
    Node n{kind, 0, {}, Bytes(value.begin(), value.end()), {}};
    // A string_view carries no terminator, so the zero is added here; an empty value still gives
    // this one byte.
    n.data.push_back(0);
    return n;
}

// The box reaches from left to 236 and is 16 high whatever the font: a run at 30 covers 30 to 46.
// Colour and font follow the rectangle in the fixed part.
Node run(int top, std::string_view value, int font = kTextFont, uint32_t colour = 0, int left = 4) {
    Node n{129, 0, rect(left, top, kWidth - 4, top + 16), {}, {text(128, value)}};
    appendBig(n.fixed, colour, 3);
    n.fixed.push_back(static_cast<uint8_t>(font));
    return n;
}

// Reuses a run, so the visible text stays the first child and the target address, wrapped in a
// node of its own, comes second.
Node link(int top, std::string_view value, std::string_view url) {
    Node n = run(top, value, kLinkFont, 0x0000FF);
    n.flags = kLinkRunFlags;
    n.children.push_back(Node{8, 0, {}, {}, {text(129, url)}});
    return n;
}

// A 24 x 24 8-bit Palm bitmap of colour-table entries 1 and 2: a checker.
Node image(int left, int top) {
    constexpr int kSide = 24;
    Bytes bitmap;
    // Width, height and bytes per row are all 24, as a pixel takes one byte. With the flags and
    // the depth that makes nine bytes, padded to the 16 of the header before the pixels start.
    appendBig(bitmap, kSide, 2);
    appendBig(bitmap, kSide, 2);
    appendBig(bitmap, kSide, 2);
    appendBig(bitmap, 0, 2);
    bitmap.push_back(8);
    bitmap.resize(16, 0);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Squares of six pixels: (0,0) gives 1, (6,0) gives 2 and (6,6) gives 1 again.
            bitmap.push_back(static_cast<uint8_t>(1 + ((x / 6 + y / 6) % 2)));
        }
    }
    Node n{131, 0, rect(left, top, left + kSide, top + kSide), {}, {Node{128, 0, {}, bitmap, {}}}};
    appendBig(n.fixed, kSide, 2);
    appendBig(n.fixed, kSide, 2);
    return n;
}

Node formElement(uint8_t kind, int left, int top, int right, int bottom, std::vector<int> fixed,
                 std::vector<Node> children) {
    Node n{kind, 0, rect(left, top, right, bottom), {}, std::move(children)};
    for (int v : fixed) {
        // Two bytes for each value, so it has to lie between 0 and 65535.
        appendBig(n.fixed, static_cast<uint32_t>(v), 2);
    }
    return n;
}

// A search form: a text field and a submit button.
Node form(int top, std::string_view action) {
    Node n{11, 0x10, rect(0, top, kWidth, top + 24), {}, {text(2, action)}};
    // The boxes of the elements are relative to the form: they begin at 2 wherever top places the
    // form itself.
    n.children.push_back(formElement(128, 4, 2, 150, 20, {40}, {text(128, "q")}));
    n.children.push_back(formElement(133, 156, 2, 230, 20, {}, {text(128, "go"), text(129, "1"), text(130, "Search")}));
    return n;
}

// The fixed part is 14 bytes, with two each for width and height, so a page can be at most 65535
// high.
Bytes page(std::string_view url, std::string_view title, std::vector<Node> body, int height, int width = kWidth) {
    Node n{3, 0, {}, {}, {}};
    appendBig(n.fixed, 3600, 4);  // lifetime in seconds
    appendBig(n.fixed, 1, 4);     // content kind
    appendBig(n.fixed, static_cast<uint32_t>(width), 2);
    appendBig(n.fixed, static_cast<uint32_t>(height), 2);
    appendBig(n.fixed, 0, 2);
    n.children.push_back(text(2, url));
    n.children.push_back(text(128, title));
    const uint8_t triples[] = {30, 120, 200, 250, 200, 40};
    n.children.push_back(Node{129, 0, {}, Bytes(triples, triples + sizeof triples), {}});
    n.children.push_back(Node{1, 0, rect(0, 0, kWidth, height), {}, std::move(body)});
    return build(n);
}

// The address is a parameter because the same page is offered under several, and each record
// carries its own.
Bytes startPage(std::string_view url) {
    return page(url, "Velmora",
                {run(4, "Velmora", kTitleFont, 0x202080), run(30, "Welcome to the mobile Internet."),
                 link(52, "Today's news", kDemoNewsPage), link(72, "Weather", kDemoWeatherPage),
                 run(100, "Tap a link to go on."), link(120, "A long page", kDemoLongPage)},
                150);
}

Bytes newsPage() {
    return page(kDemoNewsPage, "Velmora News",
                {run(4, "Velmora News", kTitleFont, 0x202080), run(30, "The proxy answered this page."),
                 run(48, "All is well in the mobile world."), image(4, 70), run(74, "A picture", kTextFont, 0, 36),
                 link(102, "Back to the start page", kDemoStartPage), form(126, kDemoSearchPage),
                 link(160, "Older news", kDemoArchivePage)},
                180);
}

Bytes archivePage() {
    constexpr int kHeadlines = 30;
    constexpr int kLine = 20;
    std::vector<Node> body = {run(4, "News archive", kTitleFont, 0x202080)};
    for (int i = 1; i <= kHeadlines; ++i) {
        // Headline 1 stands at 30 and headline 30 at 610; the link follows at 630 on a page 670
        // high.
        body.push_back(run(10 + kLine * i, "Headline " + std::to_string(i) + " of the week"));
    }
    body.push_back(link(10 + kLine * (kHeadlines + 1), "Back to the start page", kDemoStartPage));
    // Laid out for the width beside a vertical scroll bar, as the proxy does for a long page.
    constexpr int kBesideTheBar = kWidth - 16;
    return page(kDemoArchivePage, "Velmora Archive", std::move(body), 10 + kLine * (kHeadlines + 3), kBesideTheBar);
}

Bytes weatherPage() {
    return page(kDemoWeatherPage, "Velmora Weather",
                {run(4, "Weather", kTitleFont, 0x202080), run(30, "Sunny spells, 21 degrees."),
                 run(48, "Tomorrow: light rain."), link(72, "Back to the start page", kDemoStartPage)},
                100);
}

// The results of every search: the query is not looked at.
Bytes searchPage() {
    return page(kDemoSearchPage, "Velmora Search",
                {run(4, "Search", kTitleFont, 0x202080), run(30, "One page matches your search:"),
                 link(52, "Today's news", kDemoNewsPage), link(72, "Back to the start page", kDemoStartPage)},
                100);
}

// Numbered lines of text under a link back, as many as make the page
// kDemoLongPageBytes long at least. Each line is longer than the screen is
// wide, so that the page stays well within the heights a page record holds.
Bytes longPage() {
    constexpr int kLineHeight = 16;
    constexpr int kFirstLine = 52;
    constexpr int kLinesPerBuild = 64;
    std::vector<Node> body = {run(4, "A long page", kTitleFont, 0x202080),
                              link(30, "Back to the start page", kDemoStartPage)};
    Bytes record;
    // The size is known only after encoding, so the page is encoded anew every 64 lines instead of
    // after each one. The loop can therefore end only at a multiple of 64.
    for (int line = 1; record.size() < kDemoLongPageBytes; ++line) {
        body.push_back(run(kFirstLine + (line - 1) * kLineHeight,
                           "Line " + std::to_string(line) +
                               ": the proxy sends a page this long in several packets, and the browser joins them "
                               "into one page."));
        if (line % kLinesPerBuild == 0) {
            // The body is copied, not moved, because later rounds add to it. After 64 lines the
            // last run starts at 1060 and the height is 1076, just its lower edge.
            record = page(kDemoLongPage, "Velmora Long Page", body, kFirstLine + line * kLineHeight);
        }
    }
    return record;
}

Bytes profilePage(std::string_view url) {
    return page(
        url, "Velmora Profile",
        {run(4, "Your profile", kTitleFont, 0x202080), run(30, "Settings for this device:"),
         link(52, "Use the visitor account", kDemoProfileLink), link(72, "Back to the start page", kDemoStartPage)},
        100);
}

}  // namespace

std::vector<std::pair<std::string, Bytes>> demoPages() {
    std::vector<std::pair<std::string, Bytes>> pages = {
        {kDemoStartPage, startPage(kDemoStartPage)},
        {kDemoGermanStartPage, startPage(kDemoGermanStartPage)},
        {kDemoNewsPage, newsPage()},
        {kDemoArchivePage, archivePage()},
        {kDemoWeatherPage, weatherPage()},
        {kDemoSearchPage, searchPage()},
        {kDemoLongPage, longPage()},
        {kDemoProfilePage, profilePage(kDemoProfilePage)},
        {kDemoProfileAddress, profilePage(kDemoProfileAddress)},
    };
    // The browser's home pages, and the start pages of its other languages.
    pages.emplace_back("http://mobil.velmora.net/de/", startPage("http://mobil.velmora.net/de/"));
    for (const char* language : {"en", "it", "fr", "es"}) {
        const std::string home = std::string("http://mobile.velmora.net/") + language + "/";
        pages.emplace_back(home, startPage(home));
        // Italian, French and Spanish get a second address below their home page; English gets the
        // home page alone.
        if (std::string_view(language) != "en") {
            pages.emplace_back(home + "start/", startPage(home + "start/"));
        }
    }
    // Eleven pages without links, which differ only in their number.
    for (int i = 1; i <= 11; ++i) {
        const std::string url = "http://mobile.velmora.net/en/loop/" + std::to_string(i);
        pages.emplace_back(url,
                           page(url, "Loop page " + std::to_string(i), {run(4, "Loop page " + std::to_string(i))}, 40));
    }
    return pages;
}

}  // namespace proxysim
