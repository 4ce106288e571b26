// A building whose sections outgrow the keyword table file's record limit:
// the simulation data file still holds every section whole.
#include "DataFixture.h"

#include "bdlfile/Framing.h"
#include "bench/parsek/GeneratedBuilding.h"
#include "stdfile/StdCheck.h"

#include <gtest/gtest.h>

namespace parsek {
namespace {

TEST(LargeBuilding, EverySectionIsWrittenWhole)
{
    const test::BuildingRun run(
        "office", "office.inp", [](std::string& text) { text = bench::generatedBuilding(150); });
    ASSERT_EQ(run.result, 0);
    const stdfile::StdFile file = run.decoded();
    ASSERT_TRUE(file.loads.complete());
    const stdfile::Section& windows = file.loads.sections[stdfile::kWindows];
    EXPECT_EQ(windows.count, 600);
    EXPECT_GT(windows.data.size() * 4, bdlkey::kMaxRecordBytes);
    for (const stdfile::Finding& f : stdfile::checkStdFile(file))
        ADD_FAILURE() << stdfile::formatFinding(f);
}

} // namespace
} // namespace parsek
