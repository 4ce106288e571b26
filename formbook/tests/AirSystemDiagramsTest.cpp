// The air-system diagram records: their cache layout and the lookups.
#include "formbook/AirSystemDiagrams.h"
#include "formbook/CacheIO.h"
#include "formbook/Definitions.h"

#include "RecordTree.h"
#include "common/QVArchive.h"
#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Serialize works in both directions and the archive decides which: one made without bytes stores,
// one made over bytes loads. The record is therefore taken by non-const reference even though
// storing is all that happens here.
template <class T> std::vector<std::uint8_t> Store(T& record, int version = kCacheStructureVersion)
{
    CQVArchive archive;
    record.Serialize(archive, version);
    return archive.GetBuffer();
}

// Reads a record back from bytes and requires that nothing is left over. A load that stops too
// early could still give the right fields, but in a larger tree it would shift whatever follows.
template <class T> T Load(const std::vector<std::uint8_t>& bytes, int version = kCacheStructureVersion)
{
    CQVArchive archive(bytes, "test.bin");
    T record;
    record.Serialize(archive, version);
    EXPECT_EQ(archive.GetRemaining(), 0u);
    return record;
}

// Builds a condition with no index left at 0, so a field that is lost or swapped shows up in a
// comparison. The symbol index is 17 when the source is a symbol and 0 otherwise.
InstallCondition Condition(int command, int keyword, int source, float value)
{
    InstallCondition c;
    c.commandIndex = command;
    c.keywordSet = 2;
    c.keywordIndex = keyword;
    c.arrayIndex = 1;
    c.op = 5;
    c.valueSource = source;
    c.symbolIndex = source == kSourceSymbolIndex ? 17 : 0;
    c.value = value;
    return c;
}

// Builds a set with the given number of conditions, which must fit the record's fixed array. Even
// positions hold a value and odd ones a symbol, so a set of five has values at 0, 2 and 4, with
// the unused marker plus the position as the number.
CBtnInstallInfo InstallInfo(int id, int conditions)
{
    CBtnInstallInfo info;
    info.id = id;
    info.number2 = -1;
    info.number4 = 70000;
    info.number5 = 1;
    info.databaseKey = 38007000;
    info.number3 = -2;
    info.allConditions = 1;
    info.conditionCount = conditions;
    for (int i = 0; i < conditions; ++i)
        info.conditions[static_cast<std::size_t>(i)] =
            Condition(40 + i, 300 + i, i % 2 ? kSourceSymbolIndex : kSourceValue, i % 2 ? 0.0f : kUnusedMarker + i);
    return info;
}

// Two windows (one serving every key, with nested CASE groups; one without
// any), install-condition sets, icon-case lists (one without cases) and a
// spreadsheet definition with a check-box column.
CAirSystemDiagramData MakeDiagramTree()
{
    CAirSystemDiagramData root;
    // Supplies ready-made CASE trees and spreadsheet definitions: windows of both kinds hold the
    // same root-case type, so the dialog windows' trees can be copied into the diagram windows.
    const CScrnKeyData dialogs = formbooktest::MakeRecordTree();
    CSKDiagWin any;
    any.id = 70000;
    any.number2 = -1;
    any.number3 = 4;
    any.rootCase = dialogs.dlgWins.GetAt(0).rootCase;
    root.diagWins.Add(any);
    CSKDiagWin zone;
    zone.id = 2;
    zone.number2 = 0;
    zone.diagramKey = 2;
    zone.rootCase = dialogs.dlgWins.GetAt(1).rootCase;
    root.diagWins.Add(zone);

    root.installInfos.Add(InstallInfo(1, 2));
    // Five conditions fill the set to its limit. Key 0 together with number 3 at 0 is the state
    // the text reader leaves for the key NONE.
    CBtnInstallInfo none = InstallInfo(2, 5);
    none.databaseKey = 0;
    none.number3 = 0;
    none.allConditions = 0;
    root.installInfos.Add(none);

    CIconCaseArray fans;
    fans.id = 5;
    fans.commandIndex = 40;
    fans.keywordSet = 0;
    fans.keywordIndex = 312;
    fans.arrayIndex = -1;
    CIconCase constant;
    constant.value = 0.0f;
    constant.texts = {"Supply", "Fan", "", "FAN"};
    CIconCase variable;
    variable.value = -1.5f;
    variable.texts = {"VAV", "", "Fan", "FANV"};
    fans.Add(constant);
    fans.Add(variable);
    root.iconCases.Add(fans);
    CIconCaseArray empty;
    empty.id = 6;
    root.iconCases.Add(empty);

    root.spreads = dialogs.spreads;
    return root;
}

TEST(AirSystemDiagramRecords, TreeRoundTripsFieldForField)
{
    CAirSystemDiagramData tree = MakeDiagramTree();
    const auto back = Load<CAirSystemDiagramData>(Store(tree));
    EXPECT_EQ(back, tree);
    // Values a 16-bit field would change come back as written.
    EXPECT_EQ(back.diagWins.GetAt(0).number2, -1);
    EXPECT_EQ(back.diagWins.GetAt(0).id, 70000);
    EXPECT_EQ(back.installInfos.GetAt(0).number2, -1);
    EXPECT_EQ(back.installInfos.GetAt(0).number4, 70000);
    EXPECT_EQ(back.installInfos.GetAt(0).databaseKey, 38007000);
    EXPECT_EQ(back.installInfos.GetAt(0).conditions[0].value, kUnusedMarker);
    EXPECT_EQ(back.iconCases.GetAt(0).GetAt(1).texts[3], "FANV");
    EXPECT_TRUE(back.iconCases.GetAt(1).empty());
    EXPECT_EQ(back.spreads.GetAt(0).configs.GetAt(0).columns.GetAt(0).cellType, "CHECK_BOX");

    // The body's order: install-condition sets, icon-case lists,
    // spreadsheet definitions, windows.
    CAirSystemDiagramData sets;
    sets.installInfos = tree.installInfos;
    const auto bytes = Store(tree);
    const auto setBytes = Store(sets.installInfos.items[0]);
    // The first install-condition set starts 4 bytes into the tree's bytes. The size is asserted
    // first because the comparison below builds a range from that offset and would otherwise run
    // past the end.
    ASSERT_GT(bytes.size(), 4 + setBytes.size());
    EXPECT_EQ(
        std::vector<std::uint8_t>(bytes.begin() + 4, bytes.begin() + 4 + static_cast<long>(setBytes.size())), setBytes);
}

TEST(AirSystemDiagramRecords, OnlyTheConditionsInUseAreStored)
{
    // Four numbers, 32 bytes per condition in use, four numbers.
    for (int count : {1, 2, 5}) {
        SCOPED_TRACE(count);
        CBtnInstallInfo info = InstallInfo(1, count);
        // One condition gives 16 + 32 + 16 = 64 bytes, two give 96 and five give 192. Slots beyond
        // the count take no space.
        EXPECT_EQ(Store(info).size(), 16u + 32u * static_cast<unsigned>(count) + 16u);
        const auto back = Load<CBtnInstallInfo>(Store(info));
        EXPECT_EQ(back, info);
        // The unused slots must come back as default conditions, since comparing two records would
        // otherwise depend on what those slots happened to hold.
        for (int i = count; i < kMaxInstallConditions; ++i)
            EXPECT_EQ(back.conditions[static_cast<std::size_t>(i)], InstallCondition{});
    }
    // An icon-case list without cases: its five numbers and count 0.
    CIconCaseArray empty;
    empty.id = 9;
    const auto bytes = Store(empty);
    // Five numbers of 4 bytes and the 4-byte count make 24. The count is written even when it is
    // 0, because the load needs it to know that no cases follow.
    ASSERT_EQ(bytes.size(), 24u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(AirSystemDiagramRecords, ImpossibleConditionCountsAreRefused)
{
    // 6 is one more than the five conditions a set can hold, -1 is below the range, and 1000000
    // asks for far more than the bytes contain.
    for (int count : {6, -1, 1000000}) {
        SCOPED_TRACE(count);
        CBtnInstallInfo info = InstallInfo(1, 1);
        auto bytes = Store(info);
        // The count is the third number; the rest of the record follows.
        CQVArchive patch;
        patch.WriteLong(count);
        // Two 4-byte numbers come before the count, hence offset 8. The new count is written
        // through an archive so that its bytes have the same order as the rest of the record.
        std::copy(patch.GetBuffer().begin(), patch.GetBuffer().end(), bytes.begin() + 8);
        CQVArchive archive(bytes, "test.bin");
        CBtnInstallInfo back;
        EXPECT_THROW(back.Serialize(archive, kCacheStructureVersion), CQVArchiveException);
        // A record that says so is not written either.
        info.conditionCount = count;
        CQVArchive out;
        EXPECT_THROW(info.Serialize(out, kCacheStructureVersion), CQVArchiveException);
    }
}

// ---- Lookups -----------------------------------------------------------------

CAirSystemDiagramData g_diagrams;
bool CopyDiagrams(CAirSystemDiagramData& root, const std::string&, int)
{
    root = g_diagrams;
    return true;
}
CScrnKeyData g_dialogs;
bool CopyDialogs(CScrnKeyData& root, const std::string&, int)
{
    root = g_dialogs;
    return true;
}

// Runs the lookups on trees built in the test. Both definition kinds get a parser that copies a
// global tree, and Load sends the trees through the normal read functions, so the lookups search
// the roots they would search after a real read.
class AirSystemDiagramLookups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedDiagrams = SetDefinitionKindEntry(kAirSystemDiagramDefinitions,
            MakeDefinitionKindEntry<CAirSystemDiagramData, CopyDiagrams>("Error Reading Test Definitions"));
        savedDialogs = SetDefinitionKindEntry(
            kDialogDefinitions, MakeDefinitionKindEntry<CScrnKeyData, CopyDialogs>("Error Reading Test Definitions"));
        // Cleared for each test because the global outlives the fixture, and one test adds a
        // spreadsheet to it. The diagram tree needs no such reset, as Load overwrites it.
        g_dialogs = CScrnKeyData{};
    }
    void TearDown() override
    {
        // Restoring here rather than at the end of a test means it also happens when an ASSERT has
        // ended the test early.
        SetDefinitionKindEntry(kAirSystemDiagramDefinitions, savedDiagrams);
        SetDefinitionKindEntry(kDialogDefinitions, savedDialogs);
    }
    void Load(const CAirSystemDiagramData& diagrams)
    {
        // The parsers copy the globals while the reads below run, so a test has to fill g_dialogs
        // before it calls Load. The one-letter files give the read functions paths that exist; the
        // copying parsers do not look at their content.
        g_diagrams = diagrams;
        const std::string key = dir.write("BDLKey.bin", "k");
        const std::string text = dir.write("Diagrams.txt", "t");
        ASSERT_EQ(
            Formbook_ReadAirSystemDiagramDefinitions(nullptr, key.c_str(), text.c_str(), dir.file("A.bin").c_str(), 1),
            1);
        ASSERT_EQ(Formbook_ReadDialogDefinitions(
                      nullptr, key.c_str(), dir.write("Dialogs.txt", "t").c_str(), dir.file("D.bin").c_str(), 1, 0),
            1);
    }
    talvane::testing::TempDir dir{"airdiag"};
    DefinitionKindEntry savedDiagrams, savedDialogs;
};

TEST_F(AirSystemDiagramLookups, InstallInfoByIDInAndOutOfOrder)
{
    // In the first list, ID n stands at position n - 1, so indexing by ID would be enough. In {3,
    // 1, 2} that shortcut would give ID 2 for a request for 3, and in {7, 2} it would run past the
    // end, so those two need a search.
    for (const std::vector<int>& ids : {std::vector<int>{1, 2, 3}, std::vector<int>{3, 1, 2}, std::vector<int>{7, 2}}) {
        CAirSystemDiagramData root;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            CBtnInstallInfo info = InstallInfo(ids[i], 1);
            info.number4 = static_cast<int>(i); // its position
            root.installInfos.Add(info);
        }
        Load(root);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(ids[i]);
            const CBtnInstallInfo* out = nullptr;
            ASSERT_EQ(Formbook_GetBtnInstallInfo(&out, ids[i]), 1);
            EXPECT_EQ(out->id, ids[i]);
            EXPECT_EQ(out->number4, static_cast<int>(i));
        }
        // Starts at a real record, not at null, so that the check after each failed lookup proves
        // the pointer was cleared by the call.
        const CBtnInstallInfo* out = &root.installInfos.GetAt(0);
        for (int missing : {0, -1, 4, 99}) {
            EXPECT_EQ(Formbook_GetBtnInstallInfo(&out, missing), 0) << missing;
            EXPECT_EQ(out, nullptr);
        }
    }
}

TEST_F(AirSystemDiagramLookups, DiagramWindowByKey)
{
    struct Case
    {
        std::vector<int> keys; // of the windows, in file order
        int asked;
        int found; // position, or -1 for none
    };
    // Order counts for more than an exact match: with keys {-1, 1}, a request for 1 gives position
    // 0, although the window at position 1 has that very key. With {2, 1}, a request for 3 finds
    // nothing, since no window there has key -1.
    const Case cases[] = {
        {{-1, 1}, 1, 0}, // a window with key -1 serves every key
        {{-1, 1}, 7, 0},
        {{2, 1}, 1, 1},
        {{2, 1}, 3, -1},
        {{}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys) + " asked " + std::to_string(c.asked));
        CAirSystemDiagramData root;
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            CSKDiagWin win;
            // The ID is the position plus 10, so the window returned tells where it stood: a
            // result expected at position 1 must have ID 11.
            win.id = 10 + static_cast<int>(i);
            win.diagramKey = c.keys[i];
            root.diagWins.Add(win);
        }
        Load(root);
        const CSKDiagWin* out = nullptr;
        EXPECT_EQ(Formbook_GetDiagWindow(&out, c.asked), c.found >= 0 ? 1 : 0);
        if (c.found >= 0)
            EXPECT_EQ(out->id, 10 + c.found);
        else
            EXPECT_EQ(out, nullptr);
    }
}

TEST_F(AirSystemDiagramLookups, IconCaseAndSpreadsheetDefinitions)
{
    CAirSystemDiagramData root = MakeDiagramTree();
    CSKQVSpread zones;
    zones.name = "ZONES";
    zones.key = 1;
    zones.configs.Add(CSKQVSpreadConfig{});
    // Copied from zones after its configuration was added, so this definition has one as well. The
    // dialog definition with the same key, 266, is given none, and that difference decides the
    // last lookup of the test.
    CSKQVSpread shared = zones;
    shared.key = 266;
    shared.name = "DIAGRAM";
    root.spreads.Add(zones);
    root.spreads.Add(shared);
    CSKQVSpread dialogShared;
    dialogShared.key = 266;
    dialogShared.name = "DIALOG";
    g_dialogs.spreads.Add(dialogShared);
    Load(root);

    const CIconCaseArray* cases = nullptr;
    ASSERT_EQ(Formbook_GetIconCase(&cases, 5), 1);
    EXPECT_EQ(cases->GetSize(), 2);
    EXPECT_EQ(Formbook_GetIconCase(&cases, 7), 0);
    EXPECT_EQ(cases, nullptr);

    // Spreadsheet keys are searched in the dialog definitions first, then in
    // the diagrams'.
    const CSKQVSpread* spread = nullptr;
    ASSERT_EQ(Formbook_GetSpread(&spread, 1), 1);
    EXPECT_EQ(spread->name, "ZONES");
    ASSERT_EQ(Formbook_GetSpread(&spread, 266), 1);
    EXPECT_EQ(spread->name, "DIALOG");
    const CSKQVSpreadConfig* config = nullptr;
    EXPECT_EQ(Formbook_GetSpreadConfig(&config, 266, 0), 1); // the dialogs' has none: the diagrams' serves
    // Compares addresses, not contents: the result must point into the loaded definitions. The
    // local tree was copied on loading, so it serves just to find the position, the last one,
    // where the shared definition was added.
    EXPECT_EQ(config,
        &GetDefinitionRoot<CAirSystemDiagramData>(kAirSystemDiagramDefinitions)
             ->spreads.GetAt(root.spreads.GetSize() - 1)
             .configs.GetAt(0));
}

} // namespace
