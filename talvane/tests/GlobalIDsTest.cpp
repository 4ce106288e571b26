// The global ID tables against the shipped schema, keyword tables, type-name
// files and rule set, and against small fixtures that show each failure.
#include "talvane/services/GlobalIDs.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/testing/TempDir.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/corvane32/Schema.h"
#include "platform/kevrin32/Kevrin32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using talvane::common::ScopedMessageBoxHandler;
using talvane::shell::GlobalIDs;
using talvane::testing::TempDir;

// Records every message box and answers it with OK.
struct ShownBoxes
{
    // Declared ahead of the handler, which writes into it through this: members are destroyed in
    // reverse order, so the handler goes first and cannot reach a dead vector.
    std::vector<MessageBoxRequest> boxes;
    ScopedMessageBoxHandler handler{[this](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return reply::kOk;
    }};
};

// A file that cannot be opened gives an empty string rather than an error. In typeNameRecords that
// means no records, and the comparison with the full command list then fails.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// GlobalIDs() is state shared by the whole process, so each test starts from reset tables and
// leaves them reset. The keyword tables are loaded once for the suite and stay loaded between
// tests.
class GlobalIDsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1) << RDKEY_GetLastError(); }
    void SetUp() override { talvane::shell::ResetGlobalIDs(); }
    void TearDown() override
    {
        // Takes back the program path that the settings and rule set tests point elsewhere, even
        // when such a test stopped early at an ASSERT.
        talvane::common::OverrideProgramPath({});
        talvane::shell::ResetGlobalIDs();
    }
};

// ---- Building-database IDs ----

TEST_F(GlobalIDsTest, CorvaneListFollowsTheShippedSchema)
{
    // Both sides are flattened to the same form, a component's name followed by its
    // "Component:Property" entries. The vectors are compared element by element, so a row out of
    // order fails just as a missing one does.
    const corvane::Schema schema = corvane::ParseSchemaFile(TALVANE_CORVANE_SOURCE);
    std::vector<std::string> fromSchema;
    for (const auto& component : schema.components) {
        fromSchema.push_back(component.name);
        for (const auto& property : component.properties)
            fromSchema.push_back(component.name + ":" + property.name);
    }
    std::vector<std::string> fromList;
    // A row with a null property stands for the component itself.
    for (const auto& row : talvane::shell::kCorvaneIDRows)
        fromList.push_back(row.property ? std::string(row.component) + ":" + row.property : row.component);
    EXPECT_EQ(fromList, fromSchema);
    EXPECT_EQ(schema.components.size(), 36u);
    EXPECT_EQ(fromList.size(), 36u + 841u);
}

TEST_F(GlobalIDsTest, LoadCorvaneIDsResolvesEveryNameOfTheShippedSchema)
{
    ASSERT_EQ(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1) << corvane::LastError();
    // A marker text: a load without misses must leave the caller's message as it was, not clear
    // it.
    std::string message = "untouched";
    EXPECT_TRUE(LoadCorvaneIDs(message));
    EXPECT_EQ(message, "untouched");

    const auto& ids = GlobalIDs().corvane;
    std::set<long> seen;
    for (const auto& row : talvane::shell::kCorvaneIDRows) {
        // Each row holds a pointer to the member of the ID structure that it fills, so this loop
        // reads the very fields the loader wrote without naming them.
        const long id = row.property ? ids.*row.propertyID : ids.*row.componentID;
        EXPECT_GT(id, 0) << row.component << ":" << (row.property ? row.property : "");
        EXPECT_TRUE(seen.insert(id).second) << "ID given twice: " << id;
        if (row.property) { // a property's ID lies in its own component
            EXPECT_EQ(corvane::SplitDatabaseID(id).component, ids.*row.componentID) << row.property;
        }
    }
    // Properties of the same name in different components stay apart.
    EXPECT_NE(ids.ShellWiz_X, ids.CustomZone_X);
    std::string text;
    // The way back, from a number to its name, shows that the ID means this property to the
    // database and is not merely positive and unique.
    ASSERT_TRUE(BDX_DBIDToDBCompParamString(ids.Project_ActiveMode, text));
    EXPECT_EQ(text, "Project:ActiveMode");
}

// A schema without some names: the misses are named, and the properties of a
// component that did not resolve are not looked up.
TEST_F(GlobalIDsTest, LoadCorvaneIDsNamesWhatTheDatabaseLacks)
{
    struct Case
    {
        const char* what;
        bool dropRunDate;
        const char* message;
    };
    // The expected texts are exact, with line breaks and indents. The missed property is listed by
    // its component's number, 1:RunDate, not by the component's name.
    const Case cases[] = {
        {"component only", false, "Error loading the following Corvane IDs:\n   Component: EEMRun2\n"},
        {"component and property", true,
            "Error loading the following Corvane IDs:\n   Component: EEMRun2\n   Property: 1:RunDate\n"},
    };
    TempDir dir("globalids");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Parsed anew for each case, because the erasures below change the schema and must not
        // carry over into the next case.
        corvane::Schema schema = corvane::ParseSchemaFile(TALVANE_CORVANE_SOURCE);
        auto& components = schema.components;
        // erase needs a real element, so a name dropped here has to exist in the shipped schema.
        components.erase(std::find_if(
            components.begin(), components.end(), [](const corvane::ComponentDef& d) { return d.name == "EEMRun2"; }));
        if (c.dropRunDate) {
            auto& project = components.front().properties;
            project.erase(std::find_if(
                project.begin(), project.end(), [](const corvane::PropertyDef& p) { return p.name == "RunDate"; }));
        }
        const std::string file = dir.write("fixture.bin", corvane::CompileSchema(schema));
        ASSERT_EQ(BDX_InitCorvane(file.c_str(), 1, 0, 0), 1) << corvane::LastError();

        // SetUp runs once for the test, not once for each case, so the IDs resolved in the first
        // case are cleared here.
        talvane::shell::ResetGlobalIDs();
        GlobalIDs().corvane.EEMRun2_MainRun = 12345; // not tried: reset to unresolved
        std::string message;
        EXPECT_FALSE(LoadCorvaneIDs(message));
        EXPECT_EQ(message, c.message);
        // A component that was looked up and missed may hold zero or a negative value, while a
        // property that was not looked up must be exactly 0.
        EXPECT_LE(GlobalIDs().corvane.EEMRun2, 0);
        EXPECT_EQ(GlobalIDs().corvane.EEMRun2_MainRun, 0);
        EXPECT_GT(GlobalIDs().corvane.Measures_ActiveMeasure, 0); // the names after the miss still resolve
    }
    // Opens the shipped database again, so that tests running later in this process do not work on
    // the fixture, which lacks names.
    ASSERT_EQ(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1);
}

// ---- BDL keyword IDs ----

TEST_F(GlobalIDsTest, LoadBDLKeywordDBIDsResolvesEveryKeywordOfTheShippedTables)
{
    std::string misses;
    EXPECT_EQ(LoadBDLKeywordDBIDs(misses), 0);
    EXPECT_EQ(misses, "");

    const auto& ids = GlobalIDs().bdl;
    // Each keyword index names the keyword it stands for, in its command.
    for (const auto& row : talvane::shell::kBDLKeywordIDRows) {
        // Rows of the other kinds do not fill a keyword index, so there is nothing to look up for
        // them here.
        if (row.kind != talvane::shell::BDLIDKind::KeywordIndex)
            continue;
        // The stored index is one higher than the number RDKEYGetKeywordName takes, hence the -1;
        // GetBDLInfoFromKeyIdx below takes the stored index unchanged.
        char name[kRDKEYNameBufferSize] = {};
        RDKEYGetKeywordName(ids.*row.keywordIndex - 1, name, 1);
        EXPECT_STREQ(name, row.keyword) << "command " << row.command;
        BDLInfoQuery info;
        ASSERT_NE(GetBDLInfoFromKeyIdx(ids.*row.keywordIndex, &info), 0);
        EXPECT_EQ(info.commandIndex, row.command) << row.keyword;
    }
    EXPECT_EQ(ids.kiScheduleMonth, RDKEYGetBDLKeywordIndex("MONTH", 1, 1));
    EXPECT_EQ(ids.kiZoneSpace, RDKEYGetBDLKeywordIndex("SPACE", 55, 1));
    // Array element i holds keyword V(i+1), so the two ends, 0 and 119, stand for V1 and V120.
    EXPECT_EQ(ids.kiPolygonV[0], RDKEYGetBDLKeywordIndex("V1", 40, 1));
    EXPECT_EQ(ids.kiPolygonV[119], RDKEYGetBDLKeywordIndex("V120", 40, 1));

    // Database IDs: command x 10,000,000 + keyword offset x 1000 + element.
    const int firstSpaceKeyword = RDKEYGetFirstKeywordIdx(8 - 1, 1);
    // SPACE is command 8, which gives 80,000,000. A keyword offset of 5, for instance, would make
    // it 80,005,000, with element 0. RDKEYGetFirstKeywordIdx counts commands from 0, hence 8 - 1.
    EXPECT_EQ(ids.dbSpaceArea, 80000000L + (RDKEYGetBDLKeywordIndex("AREA", 8, 1) + 1 - firstSpaceKeyword) * 1000L);
    // Split by the same rule: command 22, keyword offset 0, element 999. The next line is the same
    // for command 21.
    EXPECT_EQ(ids.dbHourlyReportName, 220000999L);
    EXPECT_EQ(ids.dbReportBlockName, 210000999L);
    EXPECT_EQ(ids.dbComplianceCResult1 % 1000, 999); // a whole keyword
    // The remainder drops the command's part. A value above 999 means that the keyword offset is
    // at least 1, so the keyword was found.
    EXPECT_GT(ids.dbComplianceCResult1 % 10000000, 999); // resolved: the tables hold more than 92 commands
}

TEST_F(GlobalIDsTest, KeywordMissesAreCountedAndListed)
{
    int count = 0;
    std::string misses;
    // The count and the text are the caller's and grow over several calls. A miss returns 0 and
    // adds to both; the hit on AREA below leaves them alone.
    EXPECT_EQ(GetBDLKeywordIndexChecked(8, "NO-SUCH-KEY", &count, misses, 1), 0);
    EXPECT_EQ(GetBDLKeywordIndexChecked(71, "NOT-THERE", &count, misses, 3), 0);
    EXPECT_EQ(GetBDLKeywordIndexChecked(8, "AREA", &count, misses, 1), RDKEYGetBDLKeywordIndex("AREA", 8, 1));
    EXPECT_EQ(count, 2);
    // Type 1 is left out of the entry, another type is written, and entries are parted by a comma
    // and two spaces.
    EXPECT_EQ(misses, "Com=8 Key='NO-SUCH-KEY',  Com=71 Type=3 Key='NOT-THERE'");
    // A missed keyword's database ID names the command's component-name keyword.
    EXPECT_EQ(talvane::shell::BDLDatabaseID(8, 0, 0), 80000000L);
}

// ---- Component-type names ----

// The records of a type-names file: command name and display name.
std::vector<std::pair<std::string, std::string>> typeNameRecords(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> records;
    std::istringstream in(readFile(path));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == ';' || line == "END-OF-FILE")
            continue;
        const auto comma = line.find(',');
        const auto open = line.find('"');
        const auto close = line.find('"', open + 1);
        // In SPACE, "Room", 101 the comma is at 5 and the quotes at 7 and 12, so the command is
        // the first 5 characters and the name the 4 from position 8. The help ID is not read.
        records.emplace_back(line.substr(0, comma), line.substr(open + 1, close - open - 1));
    }
    return records;
}

TEST_F(GlobalIDsTest, ShippedTypeNameFilesNameEveryCommand)
{
    for (const char* file : {"BDLComponentTypes.txt", "BDLParentTypes.txt"}) {
        SCOPED_TRACE(file);
        const auto records = typeNameRecords(std::string(TALVANE_SCREENS_SOURCE) + "/" + file);
        std::vector<int> commands;
        for (const auto& [command, name] : records) {
            const int index = RDKEYGetBDLCommandIndex(command.c_str(), 1);
            EXPECT_TRUE(index > 0 && index <= RDKEYGetNumCommands()) << command;
            commands.push_back(index);
        }
        // The numbers 1 to the command count. Equality with the sorted indexes means that each
        // command has exactly one record: a gap or a duplicate fails.
        std::vector<int> every(RDKEYGetNumCommands());
        for (std::size_t i = 0; i < every.size(); ++i)
            every[i] = static_cast<int>(i) + 1;
        std::sort(commands.begin(), commands.end());
        EXPECT_EQ(commands, every);
    }

    ShownBoxes shown;
    EXPECT_TRUE(LoadComponentTypeNames(TALVANE_SCREENS_SOURCE "/BDLComponentTypes.txt", true));
    EXPECT_TRUE(LoadComponentTypeNames(TALVANE_SCREENS_SOURCE "/BDLParentTypes.txt", false));
    EXPECT_TRUE(shown.boxes.empty());
    // Checked after both loads, so reading the parent names must not disturb the component names
    // or help IDs read before.
    for (int command = 1; command <= RDKEYGetNumCommands(); ++command) {
        ASSERT_NE(GetComponentTypeName(command), nullptr) << command;
        EXPECT_STRNE(GetComponentTypeName(command), "") << command;
        EXPECT_GT(GetComponentTypeHelpID(command), 0u) << command;
    }
    EXPECT_STREQ(GetComponentTypeName(12), "Window");
    EXPECT_STREQ(GetParentTypeName(12), "Wall");
    EXPECT_EQ(GetParentTypeName(1), nullptr); // a schedule lies in no other component
}

TEST_F(GlobalIDsTest, TypeNameFileSkipsUnknownCommandsAndKeepsTheRest)
{
    TempDir dir("typenames");
    const std::string file = dir.write("types.txt",
        "; fixture\n"
        "NO-SUCH-COMMAND, \"Nothing\", 7\n"
        "SPACE, \"Room\", 101\n"
        "ROOF, \"\", 102\n" // an empty name is skipped, its help ID read all the same
        "FLOOR, \"Storey\", 103\n"
        "END-OF-FILE\n");
    // Reaching END-OF-FILE counts as success, although two of the records gave no name.
    EXPECT_TRUE(LoadComponentTypeNames(file.c_str(), true));
    EXPECT_STREQ(GetComponentTypeName(8), "Room");
    EXPECT_EQ(GetComponentTypeHelpID(8), 101u);
    EXPECT_STREQ(GetComponentTypeName(41), "Storey");
    // No loaded name: the keyword tables' name.
    EXPECT_STREQ(GetComponentTypeName(11), "ROOF");
    // The 102 in ROOF's record is read to keep the place in the file but not stored, because the
    // record has no name.
    EXPECT_EQ(GetComponentTypeHelpID(11), 0u);
    EXPECT_STREQ(GetComponentTypeName(12), "WINDOW");
    // Valid commands run from 1 to the command count. Zero, a negative number and one past the end
    // give null for a name and 0 for a help ID.
    EXPECT_EQ(GetComponentTypeName(0), nullptr);
    EXPECT_EQ(GetComponentTypeName(-3), nullptr);
    EXPECT_EQ(GetComponentTypeName(RDKEYGetNumCommands() + 1), nullptr);
    EXPECT_EQ(GetComponentTypeHelpID(RDKEYGetNumCommands() + 1), 0u);
}

TEST_F(GlobalIDsTest, ParentTypesFileWithoutEndKeepsWhatWasRead)
{
    TempDir dir("typenames");
    // Parent records carry no help ID, and the END-OF-FILE line is left out on purpose: the load
    // returns false but keeps both names.
    const std::string file = dir.write("parents.txt", "SPACE, \"Storey\"\nEXTERIOR-WALL, \"Room\"\n");
    ShownBoxes shown;
    EXPECT_FALSE(LoadComponentTypeNames(file.c_str(), false));
    EXPECT_TRUE(shown.boxes.empty()); // the end of the file is no error to show
    EXPECT_STREQ(GetParentTypeName(8), "Storey");
    EXPECT_STREQ(GetParentTypeName(10), "Room");
    // Not loaded: the keyword tables' first parent command.
    EXPECT_STREQ(GetParentTypeName(12), "EXTERIOR-WALL");
    EXPECT_EQ(GetParentTypeName(0), nullptr);
    EXPECT_EQ(GetParentTypeName(1), nullptr);
}

TEST_F(GlobalIDsTest, DamagedOrMissingTypeNameFile)
{
    TempDir dir("typenames");
    // The FLOOR record lacks its opening quote, which is the fault the message box must report.
    const std::string file = dir.write("types.txt", "SPACE, \"Room\", 101\nFLOOR, Storey\", 103\nEND-OF-FILE\n");
    {
        ShownBoxes shown;
        EXPECT_FALSE(LoadComponentTypeNames(file.c_str(), true));
        ASSERT_EQ(shown.boxes.size(), 1u);
        EXPECT_EQ(shown.boxes[0].caption, "BDL Component Type strings text file Error");
        EXPECT_NE(shown.boxes[0].text.find("types.txt"), std::string::npos) << shown.boxes[0].text;
        EXPECT_STREQ(GetComponentTypeName(8), "Room"); // read before the fault: kept
    }
    ShownBoxes shown;
    // A missing file also returns false but shows nothing, unlike a damaged one.
    EXPECT_FALSE(LoadComponentTypeNames(dir.file("missing.txt").c_str(), false));
    EXPECT_TRUE(shown.boxes.empty());
}

// ---- Prerequisite commands ----

TEST_F(GlobalIDsTest, PrerequisiteCommands)
{
    // Copies the list up to its closing 0. A null pointer and an empty list both come out empty,
    // so command 16 is checked on the pointer itself below.
    auto list = [](int command) {
        std::vector<int> out;
        for (const int* p = GetPrerequisiteCommands(command); p && *p; ++p)
            out.push_back(*p);
        return out;
    };
    EXPECT_EQ(list(10), (std::vector<int>{41, 8, 6, 10}));
    EXPECT_EQ(list(33), (std::vector<int>{6, 41, 8, 10, 33}));
    // An entry can be negative. The sign is kept here, and the range check at the end takes the
    // absolute value.
    EXPECT_EQ(list(55), (std::vector<int>{-79, 48, 55}));
    EXPECT_EQ(list(94), (std::vector<int>{94}));
    ASSERT_NE(GetPrerequisiteCommands(16), nullptr);
    EXPECT_EQ(GetPrerequisiteCommands(16)[0], 0);
    EXPECT_EQ(GetPrerequisiteCommands(0), nullptr);
    EXPECT_EQ(GetPrerequisiteCommands(95), nullptr);
    // Every command named lies in the keyword tables.
    for (int command = 1; command <= 94; ++command)
        for (int c : list(command))
            EXPECT_TRUE(std::abs(c) >= 1 && std::abs(c) <= RDKEYGetNumCommands()) << command;
}

// ---- Program settings and the rule set ----

// No program INI is shipped: each [files] key finds its file in the program
// folder of the build from its default.
TEST_F(GlobalIDsTest, FileKeysWorkFromTheirDefaults)
{
    talvane::common::OverrideProgramPath(std::string(TALVANE_PROGRAM_DIR) + "/talvane");
    struct Key
    {
        const char* key;
        const char* defaultName;
    };
    for (const Key& k : {Key{"CorvaneFile", DefaultNames::kCorvaneFile}, Key{"UserDefFile", DefaultNames::kUserDefFile},
             Key{"RulesetFile", DefaultNames::kRulesetFile}}) {
        const std::string path = GetINIString("files", k.key, k.defaultName, true);
        EXPECT_EQ(path, std::string(TALVANE_PROGRAM_DIR) + "/" + k.defaultName);
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << k.key << ": " << path;
    }
    // The default leads to the same database file that the other tests open directly.
    EXPECT_EQ(GetINIString("files", "CorvaneFile", DefaultNames::kCorvaneFile, true), TALVANE_CORVANE_FILE);
}

TEST_F(GlobalIDsTest, LoadRulesetFileReportsAMissingOrDamagedFile)
{
    TempDir dir("ruleset");
    // The temporary folder is still empty, so there is neither an INI nor a rule set at the
    // default place. The blocks below add files step by step and depend on their order.
    talvane::common::OverrideProgramPath(dir.file("talvane"));
    {
        ShownBoxes shown;
        EXPECT_FALSE(LoadRulesetFile());
        ASSERT_EQ(shown.boxes.size(), 1u);
        EXPECT_EQ(shown.boxes[0].text, "Required file not found: [files] RulesetFile.");
        EXPECT_EQ(shown.boxes[0].flags & mbox::kIconMask, mbox::kIconError);
    }
    {
        // Written where the default name points, so the same call now finds a file and fails in
        // reading it instead.
        const std::string damaged = dir.write("Screens/Rules.txt", "LIST Broken\nSET Nowhere = \n");
        ShownBoxes shown;
        EXPECT_FALSE(LoadRulesetFile());
        ASSERT_EQ(shown.boxes.size(), 1u);
        EXPECT_EQ(shown.boxes[0].text, "Error loading ruleset file '" + damaged + "'.");
    }
    {
        // Another key names its own file, with the default passed in.
        ShownBoxes shown;
        EXPECT_FALSE(LoadRulesetFile("ReportRules", "Screens/NoReportRules.txt"));
        ASSERT_EQ(shown.boxes.size(), 1u);
        EXPECT_EQ(shown.boxes[0].text, "Required file not found: [files] ReportRules.");
    }
    // The damaged file still lies at the default place, so a successful load shows that the INI
    // entry, here a full path, takes precedence over the default.
    dir.write("talvane.INI", std::string("[files]\nRulesetFile=") + TALVANE_PROGRAM_DIR + "/Screens/Rules.txt\n");
    ShownBoxes shown;
    EXPECT_TRUE(LoadRulesetFile());
    EXPECT_TRUE(shown.boxes.empty());
}

} // namespace
