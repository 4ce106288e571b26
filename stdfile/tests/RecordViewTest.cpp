// Writes through the typed fields of a record: the words they leave, and a
// write outside the record refused in every build (the suite is built with
// NDEBUG, so nothing here leans on an assert).
#include "stdfile/StdLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace stdfile {
namespace {

TEST(RecordView, EachKindOfWriteLeavesTheWordsItWasGiven)
{
    std::array<std::int32_t, 6> words{};
    const RecordView r(words);
    constexpr IntField count{"count", 1};
    constexpr RealField area{"area", 2};
    constexpr TextField name{"name", 3, 2};
    constexpr ValueRun values = valueRun("values", 5, 2, "SPACE", 1);
    r.setInt(count, -7);
    r.setReal(area, 2.5f);
    r.setText(name, 0x41424344, 1);
    r.setValue(values, 0x7fc00001, 0); // a real's bits, or a marker: copied as held
    r.setValue(values, 12, 1);
    EXPECT_EQ(
        words, (std::array<std::int32_t, 6>{-7, std::bit_cast<std::int32_t>(2.5f), 0, 0x41424344, 0x7fc00001, 12}));
    EXPECT_EQ(r.span(name).data(), words.data() + 2);
    EXPECT_EQ(r.span(name).size(), 2u);
}

// Every way of writing past the record throws, with the field's name, and
// leaves the record and the words around it as they were.
TEST(RecordView, AWriteOutsideTheRecordIsRefusedInARelease)
{
    std::vector<std::int32_t> block(8, 99);
    const RecordView r{std::span(block).subspan(2, 4)}; // words 3-6 of the block
    constexpr IntField past{"past the end", 5};
    constexpr RealField straddles{"straddling", 3, 3};
    constexpr IntField before{"before the start", 0};
    constexpr PointerField pointers{"pointers", 1, 2};
    const auto refused = [&](auto write, const std::string& field) {
        try {
            write();
            ADD_FAILURE() << "no throw for " << field;
        } catch (const FieldOutsideRecord& e) {
            EXPECT_NE(std::string(e.what()).find("\"" + field + "\""), std::string::npos) << e.what();
        }
    };
    refused([&] { r.setInt(past, 1); }, "past the end");
    refused([&] { r.setReal(straddles, 1.0f, 2); }, "straddling");
    refused([&] { r.setRealWord(straddles, 1, 2); }, "straddling");
    refused([&] { static_cast<void>(r.span(straddles)); }, "straddling");
    refused([&] { r.setInt(before, 1); }, "before the start");
    refused([&] { r.setInt(pointers, 1, 2); }, "pointers"); // an element past the field
    refused([&] { r.setInt(pointers, 1, -1); }, "pointers");
    // The last word of the record is still written.
    r.setReal(straddles, 1.0f, 1);
    EXPECT_EQ(block, (std::vector<std::int32_t>{99, 99, 99, 99, 99, std::bit_cast<std::int32_t>(1.0f), 99, 99}));
}

// A builder's record of the real layout: the loads header's last fixed word
// fits, the word after it needs the ISPLST words the record was made with.
TEST(RecordView, TheLayoutsFieldsAreCheckedAgainstTheRecordMade)
{
    std::vector<std::int32_t> header(kLoadsHeaderFixedWords, 0);
    const RecordView r(header);
    r.setInt(loadsheader::NSHTOT, 3);
    EXPECT_EQ(header.back(), 3);
    EXPECT_THROW(r.setInt(loadsheader::ISPLST, 1), FieldOutsideRecord);
}

} // namespace
} // namespace stdfile
