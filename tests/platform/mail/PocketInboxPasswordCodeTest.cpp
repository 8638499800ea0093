/*
 * Runs the password transforms over all 128 seven-bit codes, checking that unscramble undoes
 * scramble at each position and which positions share the same mapping.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/mail/PocketInboxPasswordCode.h"

using plat::mail::pocketInboxPasswordTransforms;

TEST(PocketInboxPasswordCodeTest, EveryTransformIsAOneToOneMapOfTheSevenBitCodesKeepingZero) {
    const auto& transforms = pocketInboxPasswordTransforms();
    for (size_t position = 0; position < transforms.size(); ++position) {
        SCOPED_TRACE(position);
        EXPECT_EQ(transforms[position].scramble(0), 0);
        std::set<int> images;
        for (int code = 0; code < 128; ++code) {
            const uint8_t stored = transforms[position].scramble(static_cast<uint8_t>(code));
            EXPECT_LT(stored, 128);
            EXPECT_EQ(transforms[position].unscramble(stored), code);
            images.insert(stored);
        }
        // Two codes with the same image would shrink the set; 128 different images, all below 128,
        // make the transform a permutation.
        EXPECT_EQ(images.size(), 128u);
    }
}

TEST(PocketInboxPasswordCodeTest, TheFirstAndTheThirdTransformAreTheSameAndTheOthersDiffer) {
    const auto& transforms = pocketInboxPasswordTransforms();
    // Compares over the whole code range, so a single differing code is enough to tell two
    // transforms apart.
    auto same = [&](size_t a, size_t b) {
        for (int code = 0; code < 128; ++code) {
            if (transforms[a].scramble(static_cast<uint8_t>(code)) !=
                transforms[b].scramble(static_cast<uint8_t>(code)))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(same(0, 2));
    for (size_t a = 0; a < transforms.size(); ++a) {
        for (size_t b = a + 1; b < transforms.size(); ++b) {
            // Positions 0 and 2 were just shown to be equal. Starting b after a visits each
            // remaining pair once.
            if (a != 0 || b != 2) {
                EXPECT_FALSE(same(a, b)) << a << " and " << b;
            }
        }
    }
    // None of them leaves a letter as it is.
    for (size_t position = 0; position < transforms.size(); ++position)
        EXPECT_NE(transforms[position].scramble('a'), 'a') << position;
}
