// Parents of components, and the developer services of the component model:
// the expression trace and dependency statistics files, re-evaluation of every
// component, the mirror-polygon name suffixes and the speed test.
#include "OfficeFixture.h"

#include "parsek/Parsek32.h"
#include "platform/tamsel32/ModelTables.h"
#include "platform/tamsel32/Tamsel32.h"

#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace tamsel::testing;
using talvane::testing::readFile;
using talvane::testing::writeFile;

constexpr int kExteriorWall = 10;

// Turns a position among the command's components into a global reference by adding it to the
// command's first reference: with a first reference of 40, position 2 gives 42. An unknown name
// gives 0, which callers must rule out before using the result.
int referenceNamed(int command, const std::string& name)
{
    const int position = positionNamed(command, name);
    // Without this test, position -1 would yield the reference just before the command's first
    // one.
    return position < 0 ? 0 : BDLExpGetFirstCommandReference(command) + position;
}

TEST_F(OfficeModel, AComponentsParentIsItsWallOrSpace)
{
    // A fatal assertion inside the helper only leaves the helper; the wrapper ends this test too.
    ASSERT_NO_FATAL_FAILURE(readAndStartModax());
    const int window = referenceNamed(kWindow, "Office 1 S Win");
    const int wall = referenceNamed(kExteriorWall, "Office 1 South");
    const int space = referenceNamed(kSpace, "Office 1");
    // These checks keep the comparisons below meaningful: a missing window and a missing wall
    // would both give 0 and compare equal.
    ASSERT_GT(window, 0);
    ASSERT_GT(wall, 0);
    ASSERT_GT(space, 0);
    EXPECT_EQ(BDLExpGetParentReference(window), wall);
    EXPECT_EQ(BDLExpGetParentReference(wall), space);
    const tamsel::Tables t(GetBDLStruct());
    EXPECT_EQ(
        tamsel::unpackName(t.command(BDLExpGetCommandFromReference(BDLExpGetParentReference(space))).name()), "FLOOR");
    // A window of the second floor: its own wall, not the first one's.
    EXPECT_EQ(BDLExpGetParentReference(referenceNamed(kWindow, "Office 2 S Win")),
        referenceNamed(kExteriorWall, "Office 2 South"));
    // A reference without a parent answers 0, the same value as for an invalid reference.
    for (const int none : {0, -1, 1})
        EXPECT_EQ(BDLExpGetParentReference(none), 0) << none;
}

// A value the expression of WIDTH reads is changed behind the processor's
// back (nothing logs the change): evaluating the logged changes leaves WIDTH
// stale; with every component tagged, the evaluation brings it up to date.
TEST_F(OfficeModel, TaggingEveryComponentEvaluatesEveryExpressionAgain)
{
    std::string text = readFile(dir.path() / "office.inp");
    // The matched text includes the closing "..", so the replacement has to end the component
    // itself, after HEIGHT. The search starts at the window's heading, so an equal WIDTH line of
    // an earlier component is left alone.
    const std::string given = "   WIDTH        = 20 ..";
    const auto at = text.find(given, text.find("\"Office 1 N Win\" = WINDOW"));
    ASSERT_NE(at, std::string::npos);
    text.replace(at, given.size(), "   WIDTH        = {Local(\"HEIGHT\") * 4}\n   HEIGHT       = 5 ..");
    writeFile(dir.path() / "office.inp", text);
    ASSERT_NO_FATAL_FAILURE(readAndStartModax());
    const int window = referenceNamed(kWindow, "Office 1 N Win");
    const int width = keywordNamed(kWindow, "WIDTH");
    const int height = keywordNamed(kWindow, "HEIGHT");
    ASSERT_GT(window, 0);
    float value = 0;
    ASSERT_NE(TamselRetrieveData(kWindow, height, &value, window, 0, 0, -1, -1, -1, 0, 2), 0);
    const float oldHeight = value;

    const tamsel::TablesEditor edit(GetBDLStruct());
    const std::int64_t status = edit.statusPosition(kWindow, height, window, 0);
    ASSERT_GT(status, 0);
    // With HEIGHT read as 5 this makes 8, so a stale WIDTH stays at 20 and a fresh one becomes 32.
    const float newHeight = oldHeight + 3;
    // The value in force and the value as read, so that defaulting again keeps it.
    for (const std::int64_t pos : {status + edit.valueDistance(kWindow), status + edit.valueDistance(kWindow) / 2})
        std::memcpy(edit.word(pos), &newHeight, sizeof newHeight);

    EXPECT_GE(BDLExpEvalAllDependencies(0, 0, 0, 0), 0);
    ASSERT_NE(TamselRetrieveData(kWindow, width, &value, window, 0, 0, -1, -1, -1, 0, 2), 0);
    EXPECT_EQ(value, oldHeight * 4) << "nothing logged: nothing evaluated";

    EXPECT_GT(Tamsel32_TagAllComponentsForReEval(0), 40);
    EXPECT_GE(BDLExpEvalAllDependencies(0, 0, 0, 0), 0);
    ASSERT_NE(TamselRetrieveData(kWindow, width, &value, window, 0, 0, -1, -1, -1, 0, 2), 0);
    EXPECT_EQ(value, newHeight * 4);
    // HEIGHT is read again to show that the evaluation kept the patched value and did not restore
    // the one from the input.
    ASSERT_NE(TamselRetrieveData(kWindow, height, &value, window, 0, 0, -1, -1, -1, 0, 2), 0);
    EXPECT_EQ(value, newHeight);
}

TEST_F(OfficeModel, TraceAndDependencyFilesGoToTheProjectFolder)
{
    ASSERT_EQ(read(), 0);
    const std::string trace = (dir.path() / "office - ExpDump.txt").string();
    // The trace has to be switched on before the evaluation below, which is the work it records.
    ASSERT_EQ(BDLExpSetErrFileFlags(1, 1, 1, trace.c_str()), 1);
    const int window = referenceNamed(kWindow, "Office 1 N Win");
    ASSERT_GE(BDLExpEvaluateEntireCommand(kWindow, window, 1, 1, 1, 0), 0);
    EXPECT_TRUE(fs::is_regular_file(trace));
    ASSERT_EQ(BDLExpSetErrFileFlags(0, 0, 0, nullptr), 1);

    // This call takes no path; the file is expected in the folder that read() passed on. read()
    // also asks for 12 dependencies by default, since 0 would leave tracking off.
    EXPECT_EQ(BDLExpDumpExpDepList(), 1);
    const fs::path statistics = dir.path() / "qvexpdep.tmp";
    ASSERT_TRUE(fs::is_regular_file(statistics));
    EXPECT_FALSE(readFile(statistics).empty());
}

TEST_F(OfficeModel, MirrorSuffixesAreCheckedAndSpeedTestIsForDebugBuilds)
{
    struct Case
    {
        const char* longSuffix;
        const char* shortSuffix;
        int taken;
    };
    // Long suffixes of 9 and 14 characters are taken and one of 18 is refused; a short one of 4 is
    // taken and one of 9 refused. An empty long suffix or a null short one is refused as well.
    for (const Case& c : {Case{" - Mirror", " - M", 1}, Case{" - Spiegelbild", " - S", 1}, Case{"", " - M", 0},
             Case{" - Mirror", nullptr, 0}, Case{" - Mirror image of", " - M", 0}, Case{" - Mirror", " - Mirror", 0}})
        EXPECT_EQ(BDLExpSetMirrorPolyStrings(c.longSuffix, c.shortSuffix), c.taken) << c.longSuffix;
    ASSERT_EQ(read(), 0);

#ifdef NDEBUG
    // With NDEBUG defined the call must fail with -1 and leave an error record; otherwise it
    // returns 0 and the model must still be valid afterwards.
    EXPECT_EQ(Tamsel_TestSpeed(kSpace, BDLExpGetFirstCommandReference(kSpace), 0), -1);
    EXPECT_GT(BDLExpGetNumBDLErrors(), 0);
#else
    EXPECT_EQ(Tamsel_TestSpeed(kSpace, BDLExpGetFirstCommandReference(kSpace), 1), 0);
    EXPECT_NE(BDLDataValid(), 0);
#endif
}

} // namespace
