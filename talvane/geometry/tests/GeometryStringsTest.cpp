// The status texts and questions of the geometry in the shipped string table.
#include "common/UIStringData.h"

#include <gtest/gtest.h>

#include <string>

TEST(GeometryStrings, ShippedTableHoldsThem)
{
    ASSERT_EQ(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
    for (const auto& [group, index] : {std::pair{12, 0}, {12, 22}, {12, 23}, {13, 1}, {13, 2}}) {
        const char* text = GetUIString(group, index);
        ASSERT_NE(text, nullptr) << group << ", " << index;
        EXPECT_NE(std::string(text), "") << group << ", " << index;
    }
    // The memory question is the two strings one after the other.
    EXPECT_EQ(std::string(GetUIString(12, 22)).back(), ' ');
}
