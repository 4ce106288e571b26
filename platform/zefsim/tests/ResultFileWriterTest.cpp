// The writer's own checks; that the reader reads what it writes is shown by
// Tallex's round-trip tests.
#include "common/testing/TempDir.h"
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "ResultFileWriter.h"

namespace {

TEST(ResultFileWriter, RefusesWhatTheLayoutsCannotHold)
{
    // Each call puts one argument out of range and leaves the rest at zero.
    EXPECT_THROW(zefsim::PackedWeatherWriter::pack(1024, 0, 0, 0), std::out_of_range);
    EXPECT_THROW(zefsim::PackedWeatherWriter::pack(0, 2048, 0, 0), std::out_of_range);
    EXPECT_THROW(zefsim::PackedWeatherWriter::pack(0, 0, -100, 0), std::out_of_range);
    // 365 days make 8760 hours; counted from zero the last is 8759.
    EXPECT_THROW(zefsim::PackedWeatherWriter(2001).setHour(8760, 0, 0), std::out_of_range);

    zefsim::HourlyFileWriter hourly(2001);
    hourly.addBlock({{"EM1", 2085, {1, 2}}});
    float one[] = {1.0f};
    // The block lists two items, so an hour with one value is refused.
    EXPECT_THROW(hourly.addHour(2001, 1, 1, 1, one), std::invalid_argument);
    float two[] = {1.0f, 2.0f};
    hourly.addHour(2001, 1, 1, 1, two);
    // Blocks are fixed once an hour has been added.
    EXPECT_THROW(hourly.addBlock({}), std::logic_error);

    zefsim::KeyObjectFileWriter keys;
    keys.add(2005, "rate", {{"TWO\nLINES", 3}});
    // add() takes the line break; the refusal comes only when the text is built.
    EXPECT_THROW(keys.text(), std::invalid_argument);
}

TEST(ResultFileWriter, PacksTextAndTitles)
{
    // First character in the lowest byte: 0x41, 0x42, then two padding spaces.
    EXPECT_EQ(zefsim::textWord("AB"), 0x20204241);
    auto words = zefsim::textWords("ZONE 1", 3);
    ASSERT_EQ(words.size(), 3u);
    // Six characters fill a word and a half; the third is all spaces.
    EXPECT_EQ(words[2], 0x20202020);
    std::string title = zefsim::ReportFileWriter::makeTitle("SV-A", "SYS-1", true);
    ASSERT_EQ(title.size(), zefsim::ReportFileWriter::kTitleLength);
    EXPECT_EQ(title.substr(36, 5), "SYS-1");
    EXPECT_EQ(title.substr(70), "DESIGN DAY");
}

TEST(ResultFileWriter, WriteFailureIsAnswerNotException)
{
    talvane::testing::TempDir scratch("zefsim-test");
    const auto& dir = scratch.path();
    zefsim::ReportFileWriter w("ZS-1.0");
    EXPECT_FALSE(w.write(dir / "no-such-folder" / "run.srp"));
    auto path = dir / "run.srp";
    // The temporary stream closes here, before write() replaces the file.
    std::ofstream(path) << "old";
    EXPECT_TRUE(w.write(path));
    // Appending would leave three bytes too many.
    EXPECT_EQ(std::filesystem::file_size(path), w.bytes().size());
}

} // namespace
