#pragma once
// The engine's process-wide font table (each font made when first asked for):
//   indices 0-47   "Microsoft Sans Serif" at 7, 8, 9, 10, 12 and 14 points,
//                  eight each: regular, underlined, bold, bold underlined,
//                  italic, italic underlined, bold italic, bold italic underlined
//   48, 49         "Arial" 6 points regular (the small font) and bold
//   50             one more 6-point regular face
// Heights are -(points x 96 / 72), truncated; swiss family; default character set.

#include <memory>
#include <mutex>

#include "platform/gdi/Font.h"

namespace qvr {

inline constexpr int kFontTableSize = 51;
inline constexpr int kDefaultFontIndex = 18;  // 9 points bold
inline constexpr int kSmallFontIndex = 48;
inline constexpr int kSmallBoldFontIndex = 49;

class FontTable {
public:
    static FontTable& instance();

    // Makes the table when there is none (its fonts come when first asked for).
    void build();
    bool isBuilt() const;

    // The font of `index` (its underlined variant, index + 1, when asked):
    // builds the table when empty; an index above 128 counts as 0; a negative
    // index, or a variant beyond the table, gives the system font.
    std::shared_ptr<const plat::gdi::Font> select(int index, bool underline);
    // The small font (bold: index 49, else 48); the system font while the
    // table is still empty, which is then built.
    std::shared_ptr<const plat::gdi::Font> smallFont(bool bold);
    // The default font's index when asked, else the given one.
    static int defaultOrGiven(int index, bool useDefault) { return useDefault ? kDefaultFontIndex : index; }

    // The description of table entry `index` (0 <= index < kFontTableSize).
    static plat::gdi::LogFont descriptionOf(int index);

private:
    FontTable() = default;
    struct Table;
    std::shared_ptr<const Table> table() const;
    // Entry `index` of the built table, made now when it was not yet tried.
    std::shared_ptr<const plat::gdi::Font> fontAt(int index);
    mutable std::mutex lock_;
    std::shared_ptr<const Table> table_;
};

}  // namespace qvr
