// The storage of a list value: the words a block's position names, a block
// placed over fresh words, and the positions that name no block whole in
// the array (they give an invalid view, never a read past its end).
#include "bdlfile/Rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

namespace bdlkey {
namespace {

TEST(ListBlock, ThePositionNamesTheAllocatedWordBetweenTheCountAndTheElements)
{
    // Words 1..9: two words of something else, then a block of 3 elements
    // allocated with 2 in use, then one word after it.
    std::vector<std::int32_t> array{7, 7, 2, 3, 10, 20, 30, 99, 7};
    const auto list = ListBlock<std::int32_t>::named(std::span(array), 4);
    ASSERT_TRUE(list.valid());
    EXPECT_EQ(list.inUse(), 2);
    EXPECT_EQ(list.allocated(), 3);
    EXPECT_EQ(
        std::vector<std::int32_t>(list.elements().begin(), list.elements().end()), (std::vector<std::int32_t>{10, 20}));
    EXPECT_EQ(list.slots().size(), 3u);
    EXPECT_EQ(ListBlock<std::int32_t>::elementWord(4, 0), 5);
    EXPECT_EQ(ListBlock<std::int32_t>::firstWord(4), 3);

    // A fresh block placed from word 2 is named by position 3.
    std::vector<std::int32_t> words(5, -1);
    const std::vector<std::int32_t> items{4, 5, 6};
    EXPECT_EQ(ListBlock<std::int32_t>::place(std::span(words).subspan(0, 5), 2, items), 3);
    EXPECT_EQ(words, (std::vector<std::int32_t>{3, 3, 4, 5, 6}));
}

TEST(ListBlock, APositionThatNamesNoWholeBlockGivesAnInvalidView)
{
    std::vector<std::int32_t> array{1, 5, 10, 20};
    const std::int32_t marker = kRequiredWord;
    for (const std::int64_t p : {std::int64_t{0}, std::int64_t{1}, std::int64_t{marker}, std::int64_t{5}}) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(ListBlock<std::int32_t>::named(std::span(array), p).valid());
    }
    // Position 2 claims 5 elements where the array holds 2 more words.
    const auto past = ListBlock<std::int32_t>::named(std::span(array), 2);
    EXPECT_FALSE(past.valid());
    EXPECT_EQ(past.inUse(), 0);
    EXPECT_TRUE(past.elements().empty());
    // A negative allocation names no block either; an in-use word above
    // the allocation is held to it.
    array = {1, -1, 10, 20};
    EXPECT_FALSE(ListBlock<std::int32_t>::named(std::span(array), 2).valid());
    array = {9, 2, 10, 20};
    EXPECT_EQ(ListBlock<std::int32_t>::named(std::span(array), 2).inUse(), 2);
}

} // namespace
} // namespace bdlkey
