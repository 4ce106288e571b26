// The tree definition reader: its grammar on small fixtures, its errors with
// file, line and column, the shipped definition against the keyword tables,
// and the value conditions on the office test building.
#include "talvane/workspace/TreeData.h"

#include "common/MessageBox.h"
#include "common/testing/TempDir.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Command numbers that the keyword file gives to FLOOR, SPACE and EXTERIOR-WALL. Nodes store these
// numbers, not the words of the definition.
constexpr int kFloor = 41;
constexpr int kSpace = 8;
constexpr int kExteriorWall = 10;

// Each test gets its own directory, reader and list of captured message boxes. The handler answers
// every box with OK, so a reader error can't stop the run waiting for a user. It is declared after
// the list it writes to and is therefore destroyed before it.
class TreeDataTest : public ::testing::Test
{
protected:
    // The reader looks command and keyword names up in these tables, so they must be loaded before
    // any definition is read. Once per suite is enough; the derived condition fixture inherits
    // this step.
    static void SetUpTestSuite() { ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1) << RDKEY_GetLastError(); }

    // Reads text as a definition file; the boxes shown are kept.
    int read(const std::string& text) { return data.Read(dir.write("TreeData.txt", text).c_str()); }

    talvane::testing::TempDir dir{"treedata"};
    // One reader serves all reads of a test, so a second read also checks that the results of the
    // first are replaced.
    CQVTreeData data;
    std::vector<MessageBoxRequest> boxes;
    talvane::common::ScopedMessageBoxHandler handler{[this](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return reply::kOk;
    }};
};

TEST_F(TreeDataTest, GrammarCases)
{
    // A header word beginning with END ends the file; nothing after it is read.
    ASSERT_EQ(read("ENDTREE\nMODULE\nLEVEL 99\n"), 1);
    // LEVEL 99 would be an error if it were read, so the successful return also proves that
    // reading stopped at ENDTREE.
    EXPECT_EQ(data.GetModuleCount(), 0);
    // A definition without modules still counts as loaded.
    EXPECT_TRUE(data.IsLoaded());

    ASSERT_EQ(read("MODULE\nLEVEL 1 \"Floors\", BDL FLOOR ALL 0\nENDTREE\nLEVEL 0\n"), 1);
    ASSERT_EQ(data.GetModuleCount(), 1);
    CQVTreeNode* floor = data.GetModule(0)->GetChild(0);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->caption, "Floors");
    EXPECT_EQ(floor->kind, kTreeNodeBDL);
    EXPECT_EQ(floor->command, kFloor);
    EXPECT_EQ(floor->selectionMode, kTreeSelectAll);
    // Module 1 is just past the end and -1 before the start; both give null, as does a missing
    // child below.
    EXPECT_EQ(data.GetModule(1), nullptr);
    EXPECT_EQ(data.GetModule(-1), nullptr);
    EXPECT_EQ(floor->GetChild(0), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TreeDataTest, ConditionCountsJoinsAndOperators)
{
    // The number after the selection word says how many conditions follow. An AND or OR word is
    // expected from two conditions on and covers all of them: line "e" has one AND for three
    // conditions.
    ASSERT_EQ(read("MODULE\n"
                   "LEVEL 1 \"a\", BDL SPACE ALL 1 WIDTH > 10\n" // one condition: no AND/OR word
                   "LEVEL 1 \"b\", BDL SPACE ALL 0\n"
                   "LEVEL 1 \"c\", BDL SPACE ALL -2\n" // below 0: no conditions
                   "LEVEL 1 \"d\", BDL SPACE ALL 2 OR WIDTH == 10 DEPTH != 5.5\n"
                   "LEVEL 1 \"e\", BDL SPACE ALL 3 AND WIDTH <= 1 WIDTH >= 2 WIDTH < 3\n"
                   "END\n"),
        1);
    const CQVTreeNode* root = data.GetModule(0);
    // Five children also show that a count of 0 or -2 consumes nothing further, so the next line
    // starts where it should.
    ASSERT_EQ(root->GetChildCount(), 5);
    const auto& a = root->GetChild(0)->conditions;
    ASSERT_EQ(a.conditions.size(), 1u);
    EXPECT_EQ(a.join, 0);
    EXPECT_EQ(a.conditions[0]->op, kTreeOpGreater);
    EXPECT_FLOAT_EQ(a.conditions[0]->threshold, 10.0f);
    // The condition takes its source from the BDL word of its line.
    EXPECT_EQ(a.conditions[0]->source, kTreeNodeBDL);
    EXPECT_TRUE(root->GetChild(1)->conditions.IsEmpty());
    EXPECT_TRUE(root->GetChild(2)->conditions.IsEmpty());
    const auto& d = root->GetChild(3)->conditions;
    // 1 stands for OR; a lone condition, as in "a", leaves the join at 0.
    EXPECT_EQ(d.join, 1);
    EXPECT_EQ(d.conditions[0]->op, kTreeOpEqual); // "==" is taken as "="
    EXPECT_EQ(d.conditions[1]->op, kTreeOpNotEqual);
    EXPECT_FLOAT_EQ(d.conditions[1]->threshold, 5.5f);
    const auto& e = root->GetChild(4)->conditions;
    EXPECT_EQ(e.conditions[0]->op, kTreeOpLessEqual);
    EXPECT_EQ(e.conditions[1]->op, kTreeOpGreaterEqual);
    EXPECT_EQ(e.conditions[2]->op, kTreeOpLess);
}

TEST_F(TreeDataTest, LevelsFoldersAndKeywords)
{
    // A node is attached to the latest node one level above it, even when a shallower line has
    // come between. The LEVEL 3 line follows the folder "Walls" at level 1 but belongs to the
    // SPACE node at level 2.
    ASSERT_EQ(read("MODULE\n"
                   "LEVEL 1 \"\", BDL FLOOR ALL 0\n"
                   "LEVEL 2 \"\", BDL SPACE CHILD 0\n"
                   "LEVEL 1 \"Walls\", FOLDER\n"
                   "LEVEL 3 \"\", BDL EXTERIOR-WALL CHILD 0\n" // below the level-2 node read earlier
                   "MODULE\n"
                   "LEVEL 1 \"Rates\", FOLDER\n" // folder numbers run on across modules
                   "LEVEL 2 \"\", BDL UTILITY-RATE ALL 0\n"
                   "LEVEL 3 \"Blocks\", FOLDER\n"
                   "LEVEL 4 \"\", BDL BLOCK-CHARGE PARENTKEY 1 BLOCK-CHARGES 0\n" // the rate's keyword
                   "LEVEL 4 \"\", BDL ZONE CHILDKEY 2 SPACE HW-LOOP 0\n"
                   "LEVEL 1 \"Note\", NONE\n"
                   "LEVEL 1 \"Project\", BDB 0\n"
                   "END\n"),
        1);
    const CQVTreeNode* shell = data.GetModule(0);
    const CQVTreeNode* space = shell->GetChild(0)->GetChild(0);
    ASSERT_EQ(space->GetChildCount(), 1);
    EXPECT_EQ(space->GetChild(0)->command, kExteriorWall);
    const CQVTreeNode* walls = shell->GetChild(1);
    EXPECT_EQ(walls->kind, kTreeNodeFolder);
    EXPECT_EQ(walls->selectionMode, kTreeSelectFolder);
    // A folder has no command, so the field holds its running number: Walls is 1, Rates 2 and
    // Blocks 3, the last two in the second module.
    EXPECT_EQ(walls->command, 1);
    EXPECT_EQ(walls->GetChildCount(), 0);

    const CQVTreeNode* utility = data.GetModule(1);
    const CQVTreeNode* rates = utility->GetChild(0);
    EXPECT_EQ(rates->command, 2);
    const CQVTreeNode* blocks = rates->GetChild(0)->GetChild(0);
    EXPECT_EQ(blocks->command, 3);
    const CQVTreeNode* charge = blocks->GetChild(0);
    EXPECT_EQ(charge->selectionMode, kTreeSelectParentKey);
    // The direct parent of this node is the folder "Blocks". The keyword is still found, because
    // the look-up goes past the folder to the UTILITY-RATE node above it.
    ASSERT_EQ(charge->keywords.size(), 1u);
    EXPECT_EQ(charge->keywords[0] / 10000000, 89); // a UTILITY-RATE keyword
    EXPECT_EQ(charge->keywords[0] % 1000, 999); // the whole keyword
    EXPECT_GT(charge->keywordSizes[0], 1); // a list
    const CQVTreeNode* zone = blocks->GetChild(1);
    EXPECT_EQ(zone->selectionMode, kTreeSelectChildKey);
    ASSERT_EQ(zone->keywords.size(), 2u);
    // The leading number is 55, not 89: CHILDKEY words are not looked up in the rate above, unlike
    // PARENTKEY words.
    EXPECT_EQ(zone->keywords[1] / 10000000, 55);
    EXPECT_EQ(utility->GetChild(1)->kind, kTreeNodeFolder);
    // A NONE line shares the folder kind but takes no running number; its command stays 0 where
    // the next folder would get 4. With the unset selection mode, that tells the two apart.
    EXPECT_EQ(utility->GetChild(1)->command, 0);
    EXPECT_EQ(utility->GetChild(1)->selectionMode, kTreeSelectNotSet);
    EXPECT_EQ(utility->GetChild(2)->kind, kTreeNodeBDB);
}

TEST_F(TreeDataTest, ACaptionWithoutCommaLosesTheRestOfItsLine)
{
    // Everything after the caption is skipped up to the line end, so the NONE on the next line is
    // taken as the node's type. The result is a NONE node with command 0, not a BDL node with
    // command 41.
    ASSERT_EQ(read("MODULE\nLEVEL 1 \"Floors\" BDL FLOOR ALL 0\nNONE\nEND\n"), 1);
    const CQVTreeNode* node = data.GetModule(0)->GetChild(0);
    EXPECT_EQ(node->kind, kTreeNodeFolder);
    EXPECT_EQ(node->command, 0);
    EXPECT_EQ(node->caption, "Floors");
}

TEST_F(TreeDataTest, ErrorsNameTheWordFileLineAndColumn)
{
    struct Case
    {
        const char* text;
        const char* message; // the error text
        int line;
    };
    // Each text has one mistake. The case with two modules shows that MODULE forgets the open
    // levels: LEVEL 2 fails there although the module before it had a level-1 node.
    const Case cases[] = {
        {"MODULE\nLEVEL 1 \"\", BDL FLOORS ALL 0\nEND\n", "Invalid Command/Keyword. Control ID: 'FLOORS'", 2},
        {"MODULE\nLEVEL 1 \"\", BDL FLOOR SOME 0\nEND\n", "Invalid key: 'SOME'", 2},
        {"MODULE\nLEVEL 1 \"\", BDL FLOOR ALL 0\nLEVEL 2 \"\", BDL SPACE CHILDKEY 1 WINGSPAN 0\nEND\n",
            "Invalid key: 'WINGSPAN'", 3},
        // PARENTKEY keywords are the parent's: SPACE has no BLOCK-CHARGES.
        {"MODULE\nLEVEL 1 \"\", BDL SPACE ALL 0\nLEVEL 2 \"\", BDL BLOCK-CHARGE PARENTKEY 1 BLOCK-CHARGES 0\nEND\n",
            "Invalid key: 'BLOCK-CHARGES'", 3},
        {"MODULE\nLEVEL 1 \"\", BDL SPACE ALL 1 WINGSPAN > 3\nEND\n", "Invalid key: 'WINGSPAN'", 2},
        {"MODULE\nLEVEL 1 \"\", BDL SPACE ALL 2 XOR WIDTH > 3 WIDTH < 9\nEND\n", "Invalid key: 'XOR'", 2},
        {"MODULE\nLEVEL 1 \"\", LIST SPACE\nEND\n", "Invalid key: 'LIST'", 2},
        {"MODULE\nLEVEL 1 \"\", BDB 1 Name\nEND\n", "Invalid key: '1'", 2},
        {"MODULE\nlevel 1 \"\", NONE\nEND\n", "Invalid line header: 'level'", 2},
        // Levels outside 1 to 9, or without a node at the level above.
        {"MODULE\nLEVEL 0 \"\", NONE\nEND\n", "Invalid line header: '0'", 2},
        {"MODULE\nLEVEL 10 \"\", NONE\nEND\n", "Invalid line header: '10'", 2},
        {"MODULE\nLEVEL 1 \"\", NONE\nLEVEL 3 \"\", NONE\nEND\n", "Invalid line header: '3'", 3},
        {"LEVEL 1 \"\", NONE\nEND\n", "Invalid line header: '1'", 1},
        {"MODULE\nLEVEL 1 \"\", NONE\nMODULE\nLEVEL 2 \"\", NONE\nEND\n", "Invalid line header: '2'", 4},
        {"MODULE\nLEVEL 1 Floors, NONE\nEND\n", "Missing starting quote.", 2},
        {"MODULE\nLEVEL 1 \"\", BDL SPACE ALL x\nEND\n", "Invalid Parameter: 'x' Expecting integer.", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Emptied for each case, so the size check below means exactly one box per failed read.
        boxes.clear();
        EXPECT_EQ(read(c.text), 0);
        EXPECT_FALSE(data.IsLoaded());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Tree Data Error");
        // Searched for, not compared whole, because the box text also carries the file and the
        // position.
        EXPECT_NE(boxes[0].text.find(c.message), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("TreeData.txt"), std::string::npos);
        EXPECT_NE(boxes[0].text.find("Line Number: " + std::to_string(c.line) + "\n"), std::string::npos)
            << boxes[0].text;
        EXPECT_EQ(data.LastError(), boxes[0].text);
    }
}

TEST_F(TreeDataTest, MissingFileAndEarlyEndFailQuietly)
{
    // A missing file is told by the return value alone: no box is shown and LastError stays empty.
    EXPECT_EQ(data.Read(dir.file("none.txt").c_str()), 0);
    // The text stops without an END word. The read fails, yet the module already built can still
    // be reached.
    EXPECT_EQ(read("MODULE\nLEVEL 1 \"\", BDL FLOOR ALL 0\n"), 0);
    EXPECT_FALSE(data.IsLoaded());
    EXPECT_EQ(data.GetModuleCount(), 1); // what was read stays
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(data.LastError().empty());
}

// Every command and keyword the shipped definition names is in our keyword
// tables, and the modules come in module order.
TEST_F(TreeDataTest, ShippedDefinitionLoads)
{
    ASSERT_EQ(data.Read(TALVANE_SOURCE_DIR "/data/Screens/TreeData.txt"), 1) << data.LastError();
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(data.GetModuleCount(), 6);
    // Command of the first level-1 node in each module, indexed by module number. Modules 1 and 2
    // both begin with FLOOR.
    const int firstCommands[] = {4, kFloor, kFloor, 64, 48, 89};
    for (int m = 0; m < 6; ++m)
        EXPECT_EQ(data.GetModule(m)->GetChild(0)->command, firstCommands[m]) << "module " << m;
    EXPECT_EQ(data.GetModule(1)->GetChild(0)->GetChild(0)->command, kSpace);
}

// ---- Conditions on the office test building ----

class TreeConditionTest : public TreeDataTest
{
protected:
    void SetUp() override
    {
        // The test works on copies in its own directory, so the shared data folder is not where
        // the input is read.
        for (const char* f : {"office.inp", "office-materials.inc", "user.lib"})
            fs::copy_file(fs::path(OFFICE_DATA) / f, dir.path() / f);
        TamselInitFileDirInfo(dir.path().c_str(), TALVANE_ENGINE_DIR, "office.inp", 0);
        // The input is parsed first, then GetBDLStruct is set as the block source and the
        // component model initialised. A failed assertion in SetUp keeps the test body from
        // running.
        ASSERT_EQ(ReadParsekInputFile(0, 0, 12, 1, 0, nullptr), 0);
        Modax_SetBlockSource(&GetBDLStruct);
        ASSERT_EQ(Modax32_Init(""), 1);
    }
    // The spaces the single node of a one-node definition lists.
    std::vector<std::string> spacesMeeting(const std::string& conditions)
    {
        // The argument begins with the condition count, since it is placed right after ALL. EXPECT
        // is used because ASSERT needs a function that returns void.
        EXPECT_EQ(read("MODULE\nLEVEL 1 \"\", BDL SPACE ALL " + conditions + "\nEND\n"), 1) << data.LastError();
        std::vector<std::string> names;
        const CQVTreeNode* node = data.GetModule(0)->GetChild(0);
        // Two numberings meet here: AllTrue takes a component reference, which starts at first,
        // while the name look-up takes the position within the type, which starts at 0.
        const int first = BDLExpGetFirstCommandReference(kSpace);
        for (int i = 0; i < BDLExpGetCommandNumOccurences(kSpace); ++i)
            if (node->conditions.AllTrue(first + i))
                names.emplace_back(Modax_GetComponentName(kSpace, i));
        return names;
    }
};

TEST_F(TreeConditionTest, JoinsDecideWhichComponentsAreListed)
{
    using Names = std::vector<std::string>;
    // Widths 40, 20, 40, 20; people at 200, 100, 200 and 50 square feet.
    EXPECT_EQ(spacesMeeting("0"), (Names{"Office 1", "Lobby", "Office 2", "Conference"}));
    // Width above 30 leaves the two offices, and their 200 square feet per person also pass the
    // second test.
    EXPECT_EQ(spacesMeeting("2 AND WIDTH > 30 AREA/PERSON > 150"), (Names{"Office 1", "Office 2"}));
    // Nothing meets both: the offices have 200, not below 150, and the other two spaces are only
    // 20 wide.
    EXPECT_EQ(spacesMeeting("2 AND WIDTH > 30 AREA/PERSON < 150"), Names{});
    // Lobby gets in by its width alone, since its 100 is not below 60; Conference meets both
    // conditions but is listed once.
    EXPECT_EQ(spacesMeeting("2 OR WIDTH < 30 AREA/PERSON < 60"), (Names{"Lobby", "Conference"}));
    EXPECT_EQ(spacesMeeting("1 AREA/PERSON = 100"), Names{"Lobby"});
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TreeConditionTest, AnUnsetValueMeetsNoCondition)
{
    // ZONE-VALUE is set on no space: its reserved marker is no number, so
    // neither "below 0" nor "not 5" holds.
    using Names = std::vector<std::string>;
    EXPECT_EQ(spacesMeeting("1 ZONE-VALUE < 0"), Names{});
    EXPECT_EQ(spacesMeeting("1 ZONE-VALUE != 5"), Names{});
    // An unset value makes its own condition false but not the whole list, so under OR the width
    // still decides.
    EXPECT_EQ(spacesMeeting("2 OR ZONE-VALUE < 0 WIDTH < 30"), (Names{"Lobby", "Conference"}));
    // An unset value is a normal case and shows no box, unlike a value that can't be read.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TreeConditionTest, AValueThatCannotBeReadIsReportedAndFails)
{
    ASSERT_EQ(read("MODULE\nLEVEL 1 \"\", BDL SPACE ALL 1 WIDTH > 0\nEND\n"), 1);
    const CQVTreeNode* node = data.GetModule(0)->GetChild(0);
    // The reference one before the first space is not a space, so its WIDTH can't be read. Every
    // space is wider than 0, so the false result comes from the failed reading and not from the
    // comparison.
    EXPECT_FALSE(node->conditions.AllTrue(BDLExpGetFirstCommandReference(kSpace) - 1));
    ASSERT_EQ(boxes.size(), 1u);
    // Searching backwards from position 0 tests whether the text starts with this prefix; the
    // reference number after it is left out of the comparison.
    EXPECT_EQ(boxes[0].text.rfind("Error in CQVCondition::ConditionTrue():  Source = BDL, DBID = ", 0), 0u);
}

} // namespace
