/*
 * Checks that dialog-definition records survive being written to a cache archive and read back,
 * and that damaged or too deeply nested archives are refused. Store and Load run the same
 * Serialize method in opposite directions, and both must be given the same structure version,
 * since the version decides which fields are present. The tests cover the full tree, the exact
 * size of a small record, the older version 1 layout, false counts and excessive nesting. The last
 * one covers the default entry of main-spreadsheet lists, without any archive.
 */
#include "formbook/Records.h"
#include "formbook/CacheIO.h"

#include "RecordTree.h"

#include <gtest/gtest.h>

namespace {

// The root is not const because Serialize also does the loading and may change its object.
std::vector<std::uint8_t> Store(CScrnKeyData& root, int version)
{
    CQVArchive archive;
    root.Serialize(archive, version);
    return archive.GetBuffer();
}

CScrnKeyData Load(const std::vector<std::uint8_t>& bytes, int version)
{
    CQVArchive archive(bytes, "test.bin");
    CScrnKeyData root;
    root.Serialize(archive, version);
    // A reader that skipped a field at the end would leave bytes behind, so each load also checks
    // that the archive was used up.
    EXPECT_EQ(archive.GetRemaining(), 0u);
    return root;
}

// The whole-tree comparison relies on the records' operator==. The direct checks after it would
// still catch a lost value if a field were left out of that operator.
TEST(FormbookRecords, HandBuiltTreeRoundTripsFieldForField)
{
    CScrnKeyData tree = formbooktest::MakeRecordTree();
    const CScrnKeyData back = Load(Store(tree, kCacheStructureVersion), kCacheStructureVersion);
    EXPECT_EQ(back, tree);

    // The values a 16-bit field would have changed are kept.
    const CSKCase& root = back.dlgWins.GetAt(0).rootCase;
    EXPECT_EQ(root.controls.GetAt(0).id, 70000);
    EXPECT_EQ(root.controls.GetAt(0).databaseId, 0);
    EXPECT_EQ(root.controls.GetAt(1).labelOffsetX, -1);
    EXPECT_EQ(root.controls.GetAt(1).labelOffsetY, -1);
    EXPECT_EQ(root.nestedCases.GetAt(0).controls.GetAt(0).buttonValue, -1);
    EXPECT_EQ(root.nestedCases.GetAt(0).nestedCases.GetAt(0).controls.GetAt(0).id, 1003);
    // A width of 0 means the line is not drawn, but the record must still be kept with its value.
    EXPECT_EQ(root.lines.GetAt(0).penWidth, 0);
    EXPECT_FALSE(root.lines.GetAt(0).IsDrawn());
    EXPECT_EQ(root.lines.GetAt(0).scaleFlag, -1);
    const CSKCase& plain = back.dlgWins.GetAt(1).rootCase;
    EXPECT_EQ(plain.hasNestedCases, 0);
    EXPECT_TRUE(plain.nestedCases.empty());
    EXPECT_EQ(plain.controls.GetAt(0).decimals, -1);
    EXPECT_EQ(plain.rects.GetAt(0).displayCondition, kDisplayAlways);
    EXPECT_EQ(back.dlgWins.GetAt(1).bindingA, CaptionBinding{});
    EXPECT_EQ(back.dlgWins.GetAt(1).bindingA.commandIndex, kNoCaptionBinding);
    EXPECT_EQ(back.spreads.GetAt(0).key, 70266);
    ASSERT_NE(back.mainSpreads[4].GetMainSpreadEntry(5), nullptr);
    // Two AddPair calls with number 5 fill one entry, in the order they were made. Index 4 is the
    // list of command 5.
    EXPECT_EQ(back.mainSpreads[4].GetMainSpreadEntry(5)->values, (std::vector<int>{103, 104}));
}

TEST(FormbookRecords, WindowWithoutCaseGroupsWritesNoNestedList)
{
    // A case without nested groups is its two flags, the expression and four
    // empty lists: the nested list's count is not written at all.
    CSKCase plain;
    plain.isRootCase = 1;
    CQVArchive archive;
    plain.Serialize(archive, kCacheStructureVersion);
    CSKExpression expression;
    CQVArchive expressionOnly;
    expression.Serialize(expressionOnly, kCacheStructureVersion);
    // Two flags of 4 bytes, the expression, and four list counts of 4 bytes: 24 bytes plus the
    // expression. Writing a count for the nested list would add 4 more, so hasNestedCases is what
    // tells the reader whether that list follows.
    EXPECT_EQ(archive.GetBuffer().size(), 2 * 4 + expressionOnly.GetBuffer().size() + 4 * 4);
}

// The tree sets conditions other than the default, such as 1 on the first control and 5 on the
// second page. Version 1 drops them on writing, so after loading each must hold kDisplayAlways.
TEST(FormbookRecords, VersionOneCacheLeavesEveryDisplayConditionAlways)
{
    CScrnKeyData tree = formbooktest::MakeRecordTree();
    // A version-1 writer never held the display conditions.
    const CScrnKeyData back = Load(Store(tree, 1), 1);
    const CSKCase& root = back.dlgWins.GetAt(0).rootCase;
    EXPECT_EQ(root.controls.GetAt(0).displayCondition, kDisplayAlways);
    EXPECT_EQ(root.labels.GetAt(0).displayCondition, kDisplayAlways);
    EXPECT_EQ(root.lines.GetAt(0).displayCondition, kDisplayAlways);
    EXPECT_EQ(back.tabSheets.GetAt(0).pages.GetAt(1).displayCondition, kDisplayAlways);
    EXPECT_EQ(back.tabSheets.GetAt(0).pages.GetAt(1).subPages.GetAt(0).displayCondition, kDisplayAlways);
    // Everything else is still there.
    EXPECT_EQ(root.controls.GetAt(0).id, 70000);
    EXPECT_EQ(back.tabSheets.GetAt(0).pages.GetAt(1).subPages.GetAt(0).id, 43);
}

// Byte offset of the first dialog window's count in a stored empty root
// with one window.
TEST(FormbookRecords, ImpossibleCountsAreRefusedBeforeAllocating)
{
    struct Case
    {
        const char* what;
        std::int32_t count;
    };
    // "One too many" is the closest case: the archive holds one window but claims two.
    for (const Case& c : {Case{"negative", -1}, Case{"past the end", 0x7FFFFFFF}, Case{"one too many", 2}}) {
        SCOPED_TRACE(c.what);
        CScrnKeyData root;
        root.dlgWins.Add(CSKDlgWin{});
        std::vector<std::uint8_t> bytes = Store(root, kCacheStructureVersion);
        // The window list's count follows 120 empty main lists and three
        // empty lists: (1 + 120 + 3) int32.
        const std::size_t at = 4 * (1 + 120 + 3);
        // Confirms that the offset, 4 * 124 = 496, really hits the window count of 1. A layout
        // change that moves the count fails here instead of damaging some other field.
        ASSERT_EQ(bytes[at], 1);
        // Overwrites the count with its lowest byte first. The cast to unsigned makes -1 become
        // four 0xff bytes.
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(c.count) >> (8 * i));
        CQVArchive archive(bytes, "bad.bin");
        CScrnKeyData back;
        EXPECT_THROW(back.Serialize(archive, kCacheStructureVersion), CQVArchiveException);
    }
}

TEST(FormbookRecords, NestingDeeperThanAnyDefinitionIsRefused)
{
    CSKCase top;
    CSKCase* at = &top;
    // The bound is inclusive and starts at 0, so kMaxCaseNesting + 2 levels are added below top.
    // The pointer stays valid because each step adds only to the newest case's own list, never to
    // one that already holds a case pointed to.
    for (int depth = 0; depth <= kMaxCaseNesting + 1; ++depth) {
        at->hasNestedCases = 1;
        at->nestedCases.Add(CSKCase{});
        at = &at->nestedCases.ElementAt(0);
    }
    CQVArchive archive;
    // Writing has no depth limit here; the refusal is expected only on loading, where the depth
    // comes from the file.
    top.Serialize(archive, kCacheStructureVersion);
    CQVArchive loading(archive.GetBuffer(), "deep.bin");
    CSKCase back;
    EXPECT_THROW(back.Serialize(loading, kCacheStructureVersion), CQVArchiveException);
}

// The first AddPair on an empty list creates the default entry -1 ahead of the requested one,
// hence size 2 after two pairs for number 5. Unknown numbers fall back to that entry, and an empty
// list gives null.
TEST(FormbookRecords, MainSpreadEntriesStartWithTheDefaultEntry)
{
    CSKQVMainSpreadArray list;
    EXPECT_EQ(list.GetMainSpreadEntry(1), nullptr);
    list.AddPair(5, "A", 1);
    list.AddPair(5, "B", 2);
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.GetAt(0).number, -1);
    EXPECT_TRUE(list.GetAt(0).labels.empty());
    EXPECT_EQ(list.GetMainSpreadEntry(5)->labels, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(list.GetMainSpreadEntry(7)->number, -1);
    CSKQVMainSpreadArray only;
    // Asking for -1 itself must fill the default entry and not add a second one beside it.
    only.AddPair(-1, "A", 1);
    EXPECT_EQ(only.GetSize(), 1);
}

} // namespace
