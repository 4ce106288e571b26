/*
 * Exercises the building database from the schema up to the project file, through the BDX_ calls
 * and the schema parser and compiler. The calls take no handle: they share one open database per
 * process, so the fixture opens the compiled file before each of its tests and closes it
 * afterwards, while the Corvane32Schema tests open one themselves where they need it. A typical
 * test turns names into numeric IDs, creates an object, sets values under those IDs and reads back
 * value and status. Object index -1 stands for the active object, so the order of creating and
 * activating objects decides which one a call reaches. Refusals are checked by return value, by
 * corvane::LastError() and by what is still in the database.
 */
#include "platform/corvane32/Corvane32.h"
#include "platform/corvane32/Schema.h"

#include "common/testing/FileSizeLimit.h"
#include "common/testing/Sanitizers.h"
#include "common/testing/TempDir.h"
#include "platform/kevrin32/Kevrin32.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using talvane::testing::TempDir;

namespace {

// Binary mode keeps the bytes as they are on disk, which the byte-for-byte comparisons need. A
// file that cannot be opened gives an empty string, not an error, so a check that some text is
// absent needs a second check that the file has content.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// gtest builds a new fixture object for each test, so no object or value created in one test
// reaches the next: TearDown closes the database and the next SetUp opens it again. The helpers
// shorten the long BDX_ calls; their object argument defaults to the active object.
class Corvane32Test : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so a test never works on a
    // database that did not open.
    void SetUp() override { ASSERT_EQ(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1) << corvane::LastError(); }
    void TearDown() override { BDX_CloseCorvane(); }

    static short comp(const char* name) { return BDX_GetDBComponentID(name); }
    // Gives the ID of element 0. Later elements are reached by adding their number, as in
    // id("ShellWiz", "X") + 3. The names are looked up in the open database, so this cannot run
    // before BDX_InitCorvane.
    static long id(const char* component, const char* property)
    {
        return BDX_GetDatabaseID(property, BDX_GetDBComponentID(component), 0, 0);
    }
    // The type number tells the call what the pointer leads to, so the two must change together: 0
    // with an int here, 1 with a float and 3 with a std::string below. Status 1 marks a default
    // and 7 a user's value. The tests expect 1 for a value taken, 0 for a default that gives way
    // to a user's value, and a negative number for a refusal.
    static int setInt(long dbid, int v, int status, int object = -1)
    {
        return BDX_SetBDData(dbid, 0, &v, 0, object, status, 0, 1, nullptr);
    }
    static int setFloat(long dbid, float v, int status, int object = -1)
    {
        return BDX_SetBDData(dbid, 1, &v, 0, object, status, 0, 1, nullptr);
    }
    static int setText(long dbid, const std::string& v, int status, int object = -1)
    {
        return BDX_SetBDData(dbid, 3, &v, 0, object, status, 0, 1, nullptr);
    }
    // BDX_SetDataInteger sets the caller's variable from the database, not the other way round. A
    // failed read leaves the variable alone, so the fallback comes back. Callers pick one the
    // property does not hold, such as -5 for InterfaceMode, which runs from 0 to 2.
    static int getInt(long dbid, int fallback, int object = -1)
    {
        int v = fallback;
        BDX_SetDataInteger(dbid, &v, 0, -1, object, nullptr, 0);
        return v;
    }

    // Holds the files a test writes. FailedWriteKeepsTheOldFile counts the entries of this folder,
    // so it must start out empty.
    TempDir dir{"corvane"};
};

// Every value of every object of the components named: text and status per
// element, for comparing a database before and after a round trip.
std::map<std::string, std::string> snapshot(const std::vector<const char*>& components)
{
    // Keyed by component and object name. The map sorts its keys, so two snapshots can be equal
    // although the objects stand in another order; the round trip test covers the order by
    // comparing the written files.
    std::map<std::string, std::string> out;
    for (const char* name : components) {
        const short c = BDX_GetDBComponentID(name);
        for (int o = 0; o < BDX_GetNumObjects(c, 0, nullptr); ++o) {
            const BDObject* obj = BDX_GetObject(c, nullptr, o, 0, 0);
            const std::string key = std::string(name) + "/" + obj->GetName();
            // Indexing the map makes the row even when the object has no defined value, so a lost
            // or added object still shows up as a difference.
            std::string& row = out[key];
            if (obj->GetParent())
                row += "parent=" + obj->GetParent()->GetName() + ";";
            // Properties count from 1. Number 0 is the object's own items, such as its parent,
            // which is why the parent is recorded separately above.
            for (int p = 1; p <= BDX_GetNumPropertyTypes(c); ++p) {
                // The ID is component x 1,000,000 + property x 1000 + element: property 2 of
                // component 3 starts at 3,002,000, and its element 4 is 3,002,004.
                const long pid = corvane::MakeDatabaseID(c, p, 0);
                const BDPropertyType* t = BDX_GetPropertyTypeFromDBID(pid, nullptr);
                for (int e = 0; e < t->numValues; ++e) {
                    BDDataRecord r;
                    int flag = 0, status = 0;
                    const long got = BDX_GetBDData(pid + e, &r, &flag, &status, o, 0, 0, 0);
                    // Status 0 means undefined, and such elements are left out to keep the rows
                    // short. An element that is undefined on one side only still makes the rows
                    // differ. The status is recorded with the text, so a default that comes back
                    // as a user's value is caught too.
                    if (status != 0)
                        row += std::to_string(p) + "[" + std::to_string(e) + "]=" + std::to_string(status) + ":" +
                            (got >= 0 ? r.firstText : "?") + ";";
                }
            }
        }
    }
    return out;
}

TEST(Corvane32Schema, ShippedSourceHoldsEveryComponentAndPropertyInOrder)
{
    const corvane::Schema s = corvane::ParseSchemaFile(TALVANE_CORVANE_SOURCE);
    // Fatal, because the lines below index into the vector and call front() and back(), which need
    // the components to be there.
    ASSERT_EQ(s.components.size(), 36u);
    std::size_t properties = 0;
    for (const auto& c : s.components) {
        properties += c.properties.size();
        // By the rule in Schema.h each block of ten holds eight IDs, so the 36th component gets
        // 44: four full blocks, then the fourth ID of the next. TheTwoIDSpacesRefuseEachOthersIDs
        // shows what depends on this.
        EXPECT_NE(c.id % 10, 0) << c.name;
        EXPECT_NE(c.id % 10, 9) << c.name;
    }
    EXPECT_EQ(properties, 841u);
    EXPECT_EQ(s.components.front().name, "Project");
    EXPECT_EQ(s.components[1].name, "MainWiz");
    EXPECT_EQ(s.components.back().name, "FRateWiz");
    EXPECT_EQ(s.components[2].properties.size(), 318u); // ShellWiz
    // The compiled file holds the same schema.
    const std::string bytes = readFile(TALVANE_CORVANE_FILE);
    const corvane::Schema compiled = corvane::ReadCompiledSchema(bytes, TALVANE_CORVANE_FILE);
    // Compiling what was read must give the same bytes again. A field that the writer stores and
    // the reader drops would change them as soon as it holds something other than its default.
    EXPECT_EQ(corvane::CompileSchema(compiled), bytes);
}

TEST(Corvane32Schema, SourceFaultsStopWithFileAndLine)
{
    struct Case
    {
        const char* source;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"COMPONENT A\nPROPERTY X type=0 count=1\nPROPERTY X type=1 count=1\n", 3, "duplicate property name 'X'"},
        {"COMPONENT A\nPROPERTY X type=5 count=1\n", 2, "type 5 of X is outside 0-4"},
        {"COMPONENT A\n\nPROPERTY X type=-1 count=1\n", 3, "outside 0-4"},
        {"COMPONENT A\nPROPERTY X type=0 count=0\n", 2, "element count 0 of X"},
        {"COMPONENT A\nPROPERTY X type=0\n", 2, "has no element count"},
        {"COMPONENT A\nPROPERTY X type=4 count=1 ref=B\n", 2, "unknown referenced component 'B'"},
        {"COMPONENT A\nPROPERTY X type=0 count=1 default=1.5\n", 2, "must be an integer"},
        {"PROPERTY X type=0 count=1\n", 1, "before the first COMPONENT"},
        {"COMPONENT A\nCOMPONENT A\n", 2, "duplicate component name"},
    };
    for (const auto& c : cases) {
        try {
            corvane::ParseSchemaSource(c.source, "test.schema");
            // Reached when the parser accepts a faulty source. ADD_FAILURE records the failure and
            // goes on, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.source;
        } catch (const corvane::SchemaError& e) {
            EXPECT_EQ(e.File(), "test.schema");
            EXPECT_EQ(e.Line(), c.line) << c.source;
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.what();
            // rfind with position 0 can match at the very start only, so this asks whether what()
            // begins with file and line, for example "test.schema:3:".
            EXPECT_EQ(std::string(e.what()).rfind("test.schema:" + std::to_string(c.line) + ":", 0), 0u) << e.what();
        }
    }
}

TEST(Corvane32Schema, CompilerRefusesABadSourceAndKeepsTheOldFile)
{
    TempDir dir{"corvanec"};
    // The output file exists beforehand with known content, so the last check can tell whether a
    // failed run of the compiler touched it.
    const std::string out = dir.write("Corvane.bin", "old");
    const std::string src =
        dir.write("bad.schema", "COMPONENT A\nPROPERTY X type=0 count=1\nPROPERTY X type=0 count=1\n");
    // Runs the real compiler program as the build does, with its error output sent to a file so
    // that the message can be checked along with the exit status.
    const std::string cmd = std::string(TALVANE_CORVANEC) + " " + src + " " + out + " 2>" + dir.file("err.txt");
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_NE(readFile(dir.file("err.txt")).find("bad.schema:3:"), std::string::npos) << readFile(dir.file("err.txt"));
    EXPECT_EQ(readFile(out), "old");
}

TEST(Corvane32Schema, DamagedOrTruncatedDatabaseFileIsRefused)
{
    TempDir dir{"corvane"};
    const std::string good = readFile(TALVANE_CORVANE_FILE);
    std::string flipped = good;
    // Flips a single bit and leaves the length as it was, so a check of the size alone would not
    // notice. The other two inputs are seven bytes short and a text of just seven characters.
    flipped[flipped.size() / 2] ^= 0x20;
    for (const std::string& bytes : {good.substr(0, good.size() - 7), flipped, std::string("TLVCORV")}) {
        const std::string path = dir.write("bad.bin", bytes);
        EXPECT_EQ(BDX_InitCorvane(path.c_str(), 1, 0, 0), 0);
        EXPECT_NE(corvane::LastError().find("bad.bin"), std::string::npos) << corvane::LastError();
    }
    // After the failed attempts no database is open, so even a component name from the shipped
    // schema gives 0.
    EXPECT_EQ(BDX_GetDBComponentID("Project"), 0);
    EXPECT_EQ(BDX_InitCorvane(dir.file("missing.bin").c_str(), 1, 0, 0), 0);
}

// A component that is its own parent class: a project file whose parents
// lead back to an object is refused whole (a loop of parents would make
// every walk of the family endless), and no object becomes its own ancestor.
TEST(Corvane32Schema, AnObjectNeverBecomesItsOwnAncestor)
{
    TempDir dir{"corvane"};
    // Builds a small database inside the test: the source text is parsed, compiled and written to
    // a file, which BDX_InitCorvane then opens like the shipped one.
    const std::string path = dir.write("Tree.bin",
        corvane::CompileSchema(corvane::ParseSchemaSource(
            "COMPONENT Root\nPROPERTY X type=0 count=1\nCOMPONENT Node parent=Node\nPROPERTY Y type=0 count=1\n",
            "tree.schema")));
    ASSERT_EQ(BDX_InitCorvane(path.c_str(), 1, 0, 0), 1) << corvane::LastError();
    const short node = BDX_GetDBComponentID("Node");
    ASSERT_GT(node, 0);
    EXPECT_EQ(BDX_CreateObject(node, "A", nullptr, 0, 1, 1, 0, 0, 0), nullptr); // nothing to hold it
    for (const std::string& objects : {std::string("OBJECT Node \"A\" PARENT \"A\"\nEND\n"),
             std::string("OBJECT Node \"A\" PARENT \"B\"\nEND\nOBJECT Node \"B\" PARENT \"A\"\nEND\n")}) {
        // The text "B" directly before a line end occurs only in the second input, so this gives 1
        // and 2 objects. The count in END-OF-FILE has to be right, or the file would be refused
        // for its count and the loop would go untested.
        const int count = objects.find("\"B\"\n") == std::string::npos ? 1 : 2;
        const std::string project =
            dir.write("Loop.qv2", "TALVANE-PROJECT 17\n" + objects + "END-OF-FILE " + std::to_string(count) + "\n");
        long ids[4];
        int indexes[4];
        std::string names[4];
        EXPECT_FALSE(
            BDX_ReadProjectFile(project.c_str(), 1, 0, 0, ".qvl", 0, 0, 4, ids, 0, nullptr, nullptr, 0, indexes, names))
            << objects;
        EXPECT_NE(corvane::LastError().find("Loop.qv2:2:"), std::string::npos) << corvane::LastError();
        // The whole file is refused: not even the object that was read before the loop closed may
        // stay.
        EXPECT_EQ(BDX_GetNumObjects(node, 0, nullptr), 0);
    }
    // This test does not use the fixture, so it closes the database it opened.
    BDX_CloseCorvane();
}

// Follows single values through the database: defaults, the statuses 0, 1 and 7, failed reads,
// element numbers, the text form of IDs and refused IDs. The checks build on each other, since the
// value and status left by one step are the starting point of the next.
TEST_F(Corvane32Test, WritesAndReads)
{
    ASSERT_NE(BDX_CreateObject(comp("Project"), "Office", nullptr, 0, 1, 1, 0, 0, 0), nullptr);
    ASSERT_NE(BDX_CreateObject(comp("ShellWiz"), nullptr, nullptr, 0, 1, 1, 0, 0, 0), nullptr);
    const long mode = id("Project", "InterfaceMode"); // default 1
    const long x = id("ShellWiz", "X"); // 10 floats, no default
    const long name = id("Project", "Name");
    const auto w = [](long dbid, int v, int status) {
        return BDX_SetBDData(dbid, 0, &v, 0, -1, status, 0, 1, nullptr);
    };
    // The object was just created and nothing was set, so this is the schema's default, and it
    // carries status 1.
    EXPECT_EQ(getInt(mode, -5), 1);
    EXPECT_EQ(BDX_GetBDDataStatus(mode, -1, 0, nullptr), 1);
    // Status 1 then 7; a later default leaves the user's value.
    EXPECT_EQ(w(mode, 2, 1), 1);
    EXPECT_EQ(getInt(mode, -5), 2);
    EXPECT_EQ(w(mode, 0, 7), 1);
    EXPECT_EQ(w(mode, 2, 1), 0);
    EXPECT_EQ(getInt(mode, -5), 0);
    EXPECT_EQ(BDX_GetBDDataStatus(mode, -1, 0, nullptr), 7);
    // A default restores.
    int status = -1;
    EXPECT_EQ(BDX_DefaultProperty(mode, &status, -1, 0), 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(getInt(mode, -5), 1);
    // A failed read leaves the variable: undefined element, wrong type,
    // element past the end, no object.
    float f = -7.f;
    // X has no default, so element 3 is undefined until it is set further down.
    EXPECT_EQ(BDX_SetDataFloat(x + 3, &f, 0, -1, -1, nullptr, 0), 0);
    EXPECT_EQ(f, -7.f);
    EXPECT_EQ(getInt(name, -5), -5);
    // X has the elements 0 to 9, so x + 10 is the first ID past its end.
    EXPECT_EQ(getInt(x + 10, -5), -5);
    // There is one Project, at index 0, so index 3 names no object.
    EXPECT_EQ(getInt(mode, -5, 3), -5);
    std::string text = "kept";
    EXPECT_EQ(BDX_SetDataString(x + 3, &text, 1, 0, -1, -1, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(text, "kept");
    // Element n is ID + n.
    EXPECT_EQ(setFloat(x + 3, 42.5f, 7), 1);
    EXPECT_EQ(BDX_SetDataFloat(x + 3, &f, 0, -1, -1, nullptr, 0), 1);
    // 42.5 has an exact binary form, so an exact comparison of floats holds.
    EXPECT_EQ(f, 42.5f);
    // Setting element 3 must leave its neighbour undefined.
    EXPECT_EQ(BDX_GetBDDataStatus(x + 2, -1, 0, nullptr), 0);
    // Texts both ways.
    EXPECT_EQ(BDX_GetDatabaseID("Project:Name", 0, 0, 0), name);
    // The text form is Component:Property, with the element in brackets. Element 0 is written
    // without brackets, as the two conversions back to text show.
    EXPECT_EQ(BDX_GetDatabaseID("ShellWiz:X[3]", 0, 0, 0), x + 3);
    EXPECT_TRUE(BDX_DBIDToDBCompParamString(name, text));
    EXPECT_EQ(text, "Project:Name");
    EXPECT_TRUE(BDX_DBIDToDBCompParamString(x + 3, text));
    EXPECT_EQ(text, "ShellWiz:X[3]");
    // In turn: an element past the end, an unknown property, an unknown component, no property, a
    // negative element and a missing bracket.
    for (const char* bad : {"ShellWiz:X[10]", "ShellWiz:Nope", "Nope:X", "ShellWiz", "ShellWiz:X[-1]", "ShellWiz:X[3"})
        EXPECT_LE(BDX_GetDatabaseID(bad, 0, 0, 0), 0) << bad;
    // IDs of 1,000,000 and below are refused.
    for (long bad : {0L, 1L, 2000L, 999999L, 1000000L, -name}) {
        EXPECT_EQ(BDX_GetPropertyTypeFromDBID(bad, nullptr), nullptr) << bad;
        EXPECT_LT(w(bad, 1, 7), 0) << bad;
        EXPECT_FALSE(BDX_DBIDToDBCompParamString(bad, text)) << bad;
    }
    // Type checks: text into an integer, a number into a text.
    EXPECT_LT(setText(mode, "2", 7), 0);
    EXPECT_LT(setInt(name, 2, 7), 0);
    // The refused text changed nothing: the value is still the default restored above.
    EXPECT_EQ(getInt(mode, -5), 1);
}

TEST_F(Corvane32Test, ObjectsNamesChildrenAndReferences)
{
    const short shell = comp("ShellWiz"), zone = comp("CustomZone"), diag = comp("DiagData"), cad = comp("CADFile");
    EXPECT_EQ(BDX_CreateObject(zone, "Z", nullptr, 0, 1, 1, 0, 0, 0), nullptr); // no ShellWiz to hold it
    BDObject* s1 = BDX_CreateObject(shell, nullptr, nullptr, 0, 1, 1, 0, 0, 0);
    BDObject* s2 = BDX_CreateObject(shell, nullptr, nullptr, 0, 1, 1, 0, 0, 0);
    ASSERT_TRUE(s1 && s2);
    // An object created without a name gets the component's name and a number. A name that is
    // already taken is not refused here but gets a suffix, so callers must not assume that the
    // object bears the name they passed.
    EXPECT_EQ(s1->GetName(), "ShellWiz 1");
    EXPECT_EQ(s2->GetName(), "ShellWiz 2");
    EXPECT_EQ(BDX_CreateObject(shell, "ShellWiz 1", nullptr, 0, 1, 1, 0, 0, 0)->GetName(), "ShellWiz 1 (2)");
    std::string next;
    // Three shells exist, yet the next number is 3 and not 4: "ShellWiz 1 (2)" uses up no number
    // of its own.
    EXPECT_EQ(BDX_GetDefaultComponentName(shell, next, 0, 0, 0, 0, 0), 3);
    // The zones alternate between the shells, so those at index 0 and 2 belong to s1. Its second
    // child is therefore the zone at index 2, which tells an index among all zones from a position
    // among the children. The position counts from 1 and the result from 0; a third child does not
    // exist and gives -1.
    BDX_CreateObject(zone, nullptr, s1, 0, 1, 1, 0, 0, 0);
    BDX_CreateObject(zone, nullptr, s2, 0, 1, 1, 0, 0, 0);
    BDX_CreateObject(zone, nullptr, s1, 0, 1, 1, 0, 0, 0);
    EXPECT_EQ(BDX_GetNumChildren(shell, 0, 0, zone), 2);
    EXPECT_EQ(BDX_GetChildObjectIndex(shell, 0, zone, 2), 2);
    EXPECT_EQ(BDX_GetChildObjectIndex(shell, 0, zone, 3), -1);
    // A reference, then its object deleted: the reference empties.
    BDX_CreateObject(diag, "D", nullptr, 0, 1, 1, 0, 0, 0);
    BDObject* c1 = BDX_CreateObject(cad, "Plan", nullptr, 0, 1, 1, 0, 0, 0);
    const std::string plan = "Plan";
    // An object reference, type 4, is set by the name of the object. A name that no object of the
    // referenced component bears is refused, as the check with "Nobody" shows.
    EXPECT_EQ(BDX_SetBDData(id("DiagData", "CADFileComp"), 4, &plan, 0, -1, 7, 0, 1, nullptr), 1);
    BDObject* got = nullptr;
    EXPECT_EQ(BDX_SetDataObject(id("DiagData", "CADFileComp"), &got, -1, -1, 0, 0), 1);
    EXPECT_EQ(got, c1);
    const std::string nobody = "Nobody";
    EXPECT_LT(BDX_SetBDData(id("DiagData", "CADFileComp"), 4, &nobody, 0, -1, 7, 0, 1, nullptr), 0);
    EXPECT_EQ(BDX_DeleteObject(c1, 0), 1);
    got = nullptr;
    EXPECT_EQ(BDX_SetDataObject(id("DiagData", "CADFileComp"), &got, -1, -1, 0, 0), 0);
    // Deleting a parent deletes its children; the active index stays valid.
    EXPECT_EQ(BDX_SetActiveObjectIndex(shell, 1, 0, 0), 1);
    EXPECT_EQ(BDX_DeleteObject(s1, 0), 1);
    EXPECT_EQ(BDX_GetNumObjects(zone, 0, nullptr), 1);
    EXPECT_EQ(BDX_GetActiveObjectIndex(shell, 0), 0);
    EXPECT_EQ(BDX_GetObject(shell, nullptr, -1, 0, 0), s2);
    EXPECT_EQ(BDX_SetActiveObjectIndex(shell, 5, 0, 0), 0);
}

// An object's parent read and changed through its own item 3 (4 shows it
// only): a moved facet takes its windows along, the project file keeps the
// move, and every refusal leaves the parent as it was.
TEST_F(Corvane32Test, ParentItemsReadAndMoveAnObject)
{
    const short shell = comp("ShellWiz"), facet = comp("FacetWiz"), window = comp("WinWiz");
    EXPECT_EQ(BDX_GetParentComponentID(facet), shell);
    EXPECT_EQ(BDX_GetParentComponentID(shell), 0);
    EXPECT_EQ(BDX_CanCreateAnotherUserObject(facet, 1, 0), 0); // no shell to hold it
    EXPECT_EQ(BDX_CanCreateAnotherUserObject(shell, 1, 0), 1);
    BDObject* ground = BDX_CreateObject(shell, "Ground", nullptr, 0, 1, 1, 0, 0, 0);
    BDObject* upper = BDX_CreateObject(shell, "Upper", nullptr, 0, 1, 1, 0, 0, 0);
    ASSERT_TRUE(ground && upper);
    EXPECT_EQ(BDX_CanCreateAnotherUserObject(facet, 1, 0), 1);
    BDObject* south = BDX_CreateObject(facet, "South", ground, 0, 1, 1, 0, 0, 0);
    ASSERT_TRUE(south);
    ASSERT_TRUE(BDX_CreateObject(window, "W1", south, 0, 1, 1, 0, 0, 0));

    // Property 0 stands for the object itself, so item 3 has the ID facet x 1,000,000 + 3.
    const long parentItem = corvane::MakeDatabaseID(facet, 0, 3);
    const long shownParent = corvane::MakeDatabaseID(facet, 0, 4);
    // Reads the parent through either item and checks what must hold both times: a reference to a
    // ShellWiz, with the parent's name as first text and its index among the shells as integer.
    // Flag and status start at -1, a value neither may keep, which shows that the call sets them.
    const auto parentOf = [&](long item) {
        BDDataRecord record;
        int flag = -1, status = -1;
        EXPECT_EQ(BDX_GetBDData(item, &record, &flag, &status, -1, 0, 0, 0), 0);
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(status, corvane::kStatusUser);
        EXPECT_EQ(record.dataType, 4);
        EXPECT_EQ(record.secondText, "ShellWiz");
        EXPECT_EQ(record.integer, BDX_GetObjectIndex(shell, south->GetParent(), 0));
        return record.firstText;
    };
    EXPECT_EQ(parentOf(parentItem), "Ground");
    EXPECT_EQ(parentOf(shownParent), "Ground");
    EXPECT_EQ(BDX_GetBDDataStatus(parentItem, -1, 0, nullptr), corvane::kStatusUser);

    const std::string upperName = "Upper";
    // The parent is given by name as a text. The facet is addressed as the active object of its
    // class, being the only one.
    EXPECT_EQ(BDX_SetBDData(parentItem, 3, &upperName, 0, -1, 7, 0, 1, nullptr), 1);
    EXPECT_EQ(south->GetParent(), upper);
    EXPECT_EQ(BDX_GetNumChildren(shell, 0, 0, facet), 0);
    EXPECT_EQ(BDX_GetNumChildren(shell, 1, 0, facet), 1);
    EXPECT_EQ(BDX_GetNumChildren(facet, 0, 0, window), 1); // the window went along

    // Refused, each leaving the facet under Upper.
    const std::string empty, nobody = "Nobody", groundName = "Ground";
    EXPECT_LT(BDX_SetBDData(shownParent, 3, &groundName, 0, -1, 7, 0, 1, nullptr), 0); // shown only
    EXPECT_LT(BDX_SetBDData(parentItem, 3, &empty, 0, -1, 7, 0, 1, nullptr), 0); // a facet needs a shell
    EXPECT_LT(BDX_SetBDData(parentItem, 3, &nobody, 0, -1, 7, 0, 1, nullptr), 0);
    EXPECT_LT(BDX_SetBDData(parentItem, 3, &groundName, 0, 5, 7, 0, 1, nullptr), 0); // no facet 5
    // Passes the facet itself as its parent: an object of the wrong component. The null on the
    // next line is refused for the same reason as the empty name, since a facet cannot stand
    // without a shell.
    EXPECT_LT(BDX_SetBDDataObject(parentItem, south, -1, 7), 0); // not a shell
    EXPECT_LT(BDX_SetBDDataObject(parentItem, nullptr, -1, 7), 0);
    EXPECT_EQ(south->GetParent(), upper);
    // A class without parents has no parent item.
    EXPECT_LT(BDX_SetBDData(corvane::MakeDatabaseID(shell, 0, 3), 3, &upperName, 0, -1, 7, 0, 1, nullptr), 0);
    EXPECT_EQ(BDX_GetBDData(corvane::MakeDatabaseID(shell, 0, 3), nullptr, nullptr, nullptr, -1, 0, 0, 0), -1);

    // Saved and read back, the facet is still Upper's.
    const std::string path = dir.file("Moved.qv2");
    ASSERT_TRUE(BDX_WriteProjectFile(path.c_str(), 1, 0, 0, 0)) << corvane::LastError();
    // Deletes the objects of all components, so ground, upper and south no longer point to
    // anything. That is why south is looked up again by name after the read.
    BDX_DeleteAllObjects(-1, 1);
    long ids[10];
    int indexes[10];
    std::string names[10];
    ASSERT_TRUE(BDX_ReadProjectFile(path.c_str(), 1, 0, 0, ".qvl", 0, id("Project", "CorvaneVersion"), 10, ids, 0,
        nullptr, nullptr, 0, indexes, names))
        << corvane::LastError();
    south = BDX_GetObjectByName(facet, nullptr, "South", 0, 0, 0);
    ASSERT_TRUE(south && south->GetParent());
    EXPECT_EQ(south->GetParent()->GetName(), "Upper");
    EXPECT_EQ(BDX_GetNumChildren(facet, 0, 0, window), 1);
}

TEST_F(Corvane32Test, FacetColorsAndLightSetsAreThereWithTheirTexts)
{
    const short fc = comp("FacetColor"), light = comp("Light3D");
    // Nothing was created here: these are the objects the schema starts each database with. The
    // count is fatal because the loop relies on it.
    ASSERT_EQ(BDX_GetNumObjects(fc, 0, nullptr), 4);
    // FacetType and ColorOption of each object. The options 0 and 10 share the text "By Surface
    // Type", so the text alone does not tell which option is set; the list it comes from depends
    // on the facet type.
    const std::pair<int, int> expected[] = {{0, 0}, {0, 1}, {1, 10}, {1, 11}};
    const char* optionTexts[] = {"By Surface Type", "By Construction", "By Surface Type", "By Glass Type"};
    for (int i = 0; i < 4; ++i) {
        BDX_SetActiveObjectIndex(fc, i, 0, 0);
        EXPECT_EQ(getInt(id("FacetColor", "FacetType"), -1), expected[i].first);
        EXPECT_EQ(getInt(id("FacetColor", "ColorOption"), -1), expected[i].second);
        std::string text;
        // The 1 asks for the symbol's text. With 0 the call gives the number as text, as
        // SymbolListsFollowTheirDependency shows.
        EXPECT_EQ(BDX_SetDataString(id("FacetColor", "ColorOption"), &text, 1, 0, -1, -1, 0, 0, 0, nullptr), 1);
        EXPECT_EQ(text, optionTexts[i]);
        EXPECT_EQ(BDX_SetDataString(id("FacetColor", "FacetType"), &text, 1, 0, -1, -1, 0, 0, 0, nullptr), 1);
        EXPECT_EQ(text, expected[i].first == 0 ? "Walls, Roofs and Floors" : "Windows");
    }
    BDX_SetActiveObjectIndex(light, 0, 0, 0);
    EXPECT_EQ(getInt(id("Light3D", "Type"), -1), 0);
    std::string text;
    EXPECT_EQ(BDX_SetDataString(id("Light3D", "Type"), &text, 1, 0, -1, -1, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(text, "Standard Lighting");
    EXPECT_EQ(BDX_GetPropertyTypeFromDBID(id("Light3D", "AmbientLight"), nullptr)->numValues, 5);
}

TEST_F(Corvane32Test, ProjectRoundTripKeepsEveryValueAndStatus)
{
    BDX_CreateObject(comp("Project"), "Office \"A\"\n", nullptr, 0, 1, 1, 0, 0, 0);
    // Quotes, a line end and a control character all have a meaning or no place in a line-based
    // text file with quoted names, so they come back unchanged only if writer and reader agree on
    // how to escape them.
    setText(id("Project", "Name"), "Office \"A\"\n\x01", 7);
    // Render3DObjtype has 20 elements, so + 19 is the last one and tests the upper end of the
    // range.
    setInt(id("Project", "Render3DObjtype") + 19, 5, 7);
    // Neither 0.1 nor a third has an exact binary form, so they survive only if the file holds
    // enough digits to give the same float again. The third is stored with status 1, to show that
    // a changed default keeps its status.
    setFloat(id("Project", "FocalPoint") + 2, 0.1f, 7);
    setFloat(id("Project", "ViewAngle"), 1.0f / 3.0f, 1);
    BDX_CreateObject(comp("DiagData"), "Floor 1 Diagram", nullptr, 0, 1, 1, 0, 0, 0);
    setFloat(id("DiagData", "PolyWndPolyX") + 119, -12.75f, 7);
    setInt(id("DiagData", "ShowCADLayer") + 4, 0, 7);
    for (const char* n : {"Site plan", "Floor plan"}) {
        // The new drawing becomes the active object, so the two calls below reach it without an
        // index.
        BDX_CreateObject(comp("CADFile"), n, nullptr, 0, 1, 1, 0, 0, 0);
        setText(id("CADFile", "FileName"), std::string(n) + ".dwg", 7);
        setFloat(id("CADFile", "ScaleValue"), 48.f, 7);
    }
    const std::string plan = "Site plan";
    // Refers to the first drawing while the second is active, so a reader that linked the active
    // object instead of the named one would be caught.
    BDX_SetBDData(id("DiagData", "CADFileComp"), 4, &plan, 0, -1, 7, 0, 1, nullptr);
    BDX_SetActiveObjectIndex(comp("FacetColor"), 2, 0, 0);
    setText(id("FacetColor", "GridRowLabel") + 1, "Window Overhangs", 1);
    setFloat(id("FacetColor", "FacetBlkR") + 1, 0.25f, 7);
    BDX_SetActiveObjectIndex(comp("Light3D"), 0, 0, 0);
    setInt(id("Light3D", "AmbientLight") + 4, 80, 7);
    BDX_CreateObject(comp("ShellWiz"), "Shell", nullptr, 0, 1, 1, 0, 0, 0);
    BDX_CreateObject(comp("CustomZone"), "Zone", nullptr, 0, 1, 1, 0, 0, 0);

    const std::vector<const char*> components = {
        "Project", "DiagData", "CADFile", "FacetColor", "Light3D", "ShellWiz", "CustomZone"};
    const auto before = snapshot(components);
    const std::string path = dir.file("Office.qv2");
    ASSERT_TRUE(BDX_WriteProjectFile(path.c_str(), 1, 0, 0, 0)) << corvane::LastError();
    const std::string written = readFile(path);
    EXPECT_EQ(written.rfind("TALVANE-PROJECT 17\n", 0), 0u);

    BDX_DeleteAllObjects(-1, 1);
    ASSERT_EQ(BDX_GetNumObjects(comp("CADFile"), 0, nullptr), 0);
    long ids[100];
    int indexes[100];
    std::string names[100];
    ASSERT_TRUE(BDX_ReadProjectFile(path.c_str(), 1, 0, 0, ".qvl", 0, id("Project", "CorvaneVersion"), 100, ids, 0,
        nullptr, nullptr, 0, indexes, names))
        << corvane::LastError();
    EXPECT_EQ(snapshot(components), before);
    // Floor plan, created last, was active when the file was written, and the active index is part
    // of what comes back.
    EXPECT_EQ(BDX_GetActiveObjectIndex(comp("CADFile"), 0), 1);
    // The two drawings are missing beside the project: both reported.
    EXPECT_EQ(names[0], "Site plan.dwg");
    EXPECT_EQ(ids[0], id("CADFile", "FileName"));
    EXPECT_EQ(indexes[1], 1);
    // An ID of 0 with index -1 ends the list of missing files, so a caller can walk the arrays
    // without a count.
    EXPECT_EQ(ids[2], 0);
    EXPECT_EQ(indexes[2], -1);
    // Written again, the file is the same.
    ASSERT_TRUE(BDX_WriteProjectFile(path.c_str(), 1, 0, 0, 0));
    // Catches what the snapshots cannot see, such as a change in the order of the objects.
    EXPECT_EQ(readFile(path), written);
}

TEST_F(Corvane32Test, SecretsAreNeverWritten)
{
    BDX_CreateObject(comp("RateUpd"), "Utility rates", nullptr, 0, 1, 1, 0, 0, 0);
    setText(id("RateUpd", "FTP_Username"), "meter-reader", 7);
    setText(id("RateUpd", "FTP_Password"), "s3cr3t-Pa55", 7);
    const std::string path = dir.file("rates.qv2");
    ASSERT_TRUE(BDX_WriteProjectFile(path.c_str(), 1, 0, 0, 0));
    const std::string written = readFile(path);
    // Shows that the object and its ordinary texts did reach the file; without this the two checks
    // below would also pass on an empty file.
    EXPECT_NE(written.find("meter-reader"), std::string::npos);
    EXPECT_EQ(written.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(written.find("FTP_Password"), std::string::npos);
    // Both indexes count from 0: the tenth property of the 34th component. A component or property
    // added before it in the schema source moves it, and these numbers must then follow.
    EXPECT_TRUE(corvane::ParseSchemaFile(TALVANE_CORVANE_SOURCE).components[33].properties[9].secret);
}

TEST_F(Corvane32Test, DamagedProjectFilesAreRefusedWhole)
{
    BDX_CreateObject(comp("Project"), "Kept", nullptr, 0, 1, 1, 0, 0, 0);
    setInt(id("Project", "InterfaceMode"), 2, 7);
    // A valid file from which each case departs in one place. The cases give their line numbers by
    // this text: 1 is the header, 3 InterfaceMode, 5 the second OBJECT, 6 ScaleValue and 8
    // END-OF-FILE.
    const std::string good = "TALVANE-PROJECT 17\n"
                             "OBJECT Project \"P\"\n"
                             "InterfaceMode 7 0\n"
                             "END\n"
                             "OBJECT CADFile \"C\"\n"
                             "ScaleValue 7 2.5\n"
                             "END\n"
                             "END-OF-FILE 2\n";
    struct Case
    {
        std::string text;
        int line;
        const char* reason;
    };
    // Changes the first occurrence in a copy of the good file. The text sought must occur in it:
    // otherwise find gives npos and std::string::replace throws.
    const auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const Case cases[] = {
        {replace("InterfaceMode 7 0", "InterfaceMode 7 \"0\""), 3, "an integer is expected for Project:InterfaceMode"},
        {replace("ScaleValue 7 2.5", "ScaleValue 7 wide"), 6, "a number is expected"},
        {replace("OBJECT CADFile", "OBJECT CADFiles"), 5, "unknown component 'CADFiles'"},
        {replace("InterfaceMode 7 0", "Interface 7 0"), 3, "unknown property 'Interface'"},
        {replace("InterfaceMode 7 0", "InterfaceMode 9 0"), 3, "status (0-8)"},
        {replace("InterfaceMode 7 0", "Render3DObjtype[20] 7 0"), 3, "beyond Project:Render3DObjtype"},
        {good.substr(0, good.size() - 1), 8, "truncated (no line end)"},
        {good.substr(0, good.find("END\nEND-OF-FILE")), 6, "ends inside an object"},
        {replace("END-OF-FILE 2", "END-OF-FILE 3"), 8, "number of objects"},
        {replace("OBJECT CADFile \"C\"", "OBJECT Project \"P\""), 5, "a second Project named \"P\""},
        {replace("TALVANE-PROJECT 17", "TALVANE-PROJECT 18"), 1, "newer than this program"},
        {replace("TALVANE-PROJECT 17", "<?xml"), 1, "not a Talvane project file"},
        {good + "OBJECT Project \"Q\"\n", 9, "after END-OF-FILE"},
        {"", 1, "empty"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.write("bad.qv2", c.text);
        EXPECT_FALSE(BDX_ReadProjectFile(
            path.c_str(), 1, 0, 0, ".qvl", 0, 0, 0, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr));
        const std::string& e = corvane::LastError();
        EXPECT_NE(e.find(path + ":" + std::to_string(c.line) + ": "), std::string::npos) << e;
        EXPECT_NE(e.find(c.reason), std::string::npos) << e;
        // Nothing of the file was taken.
        EXPECT_EQ(BDX_GetObject(comp("Project"), nullptr, 0, 0, 0)->GetName(), "Kept");
        // The user's value was 2 and the file would set 0, so a file applied up to its fault would
        // show here.
        EXPECT_EQ(getInt(id("Project", "InterfaceMode"), -1), 2);
        EXPECT_EQ(BDX_GetNumObjects(comp("CADFile"), 0, nullptr), 0);
    }
    // The unchanged text must be accepted, or the cases above might be refused for a fault they
    // all share.
    const std::string path = dir.write("good.qv2", good);
    EXPECT_TRUE(
        BDX_ReadProjectFile(path.c_str(), 1, 0, 0, ".qvl", 0, 0, 0, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(getInt(id("Project", "InterfaceMode"), -1), 0);
}

// A component holds at most 32767 objects: the object past them is refused at
// its own line, before it is made.
TEST_F(Corvane32Test, ObjectsBeyondWhatAComponentHoldsAreRefusedByLine)
{
    std::string text = "TALVANE-PROJECT 17\n";
    for (int i = 0; i <= 32767; ++i)
        text += "OBJECT FacetColor \"F" + std::to_string(i) + "\"\nEND\n";
    text += "END-OF-FILE 32768\n";
    const std::string path = dir.write("many.qv2", text);
    EXPECT_FALSE(
        BDX_ReadProjectFile(path.c_str(), 1, 0, 0, ".qvl", 0, 0, 0, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr));
    EXPECT_NE(corvane::LastError().find(path + ":65536: more than 32767 FacetColor objects"), std::string::npos)
        << corvane::LastError();
}

// An object read from a file costs what the file gives it, not its
// component's full width (ShellWiz has some 1,800 elements).
TEST_F(Corvane32Test, ReadObjectsCostWhatTheirFileHolds)
{
    // The measurement below asks the C library for the size of its heap, which says nothing when
    // AddressSanitizer serves the allocations.
    if (talvane::testing::kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer keeps its own heap";
    constexpr int kShells = 2000;
    std::string text = "TALVANE-PROJECT 17\n";
    for (int i = 0; i < kShells; ++i)
        text += "OBJECT ShellWiz \"S" + std::to_string(i) + "\"\nX[3] 7 1.5\nEND\n";
    text += "END-OF-FILE " + std::to_string(kShells) + "\n";
    const std::string path = dir.write("shells.qv2", text);
    const std::size_t before = ::mallinfo2().uordblks;
    ASSERT_TRUE(
        BDX_ReadProjectFile(path.c_str(), 1, 0, 0, ".qvl", 0, 0, 0, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr));
    const std::size_t after = ::mallinfo2().uordblks;
    // Allows 2048 bytes a shell, about 4 MB for all 2000. Full storage for some 1,800 elements
    // would take 7,200 bytes a shell even at four bytes each, so the limit separates the two
    // clearly and leaves room for names and bookkeeping.
    EXPECT_LT(after - before, std::size_t{kShells} * 2048);
    // The values are all there, and the rest undefined.
    const long x = id("ShellWiz", "X");
    float v = 0;
    // Addresses the last shell by its index, to show that the values reached the end of the list.
    // Element 3 was in the file and element 2 was not.
    EXPECT_EQ(BDX_SetDataFloat(x + 3, &v, 0, 0, kShells - 1, nullptr, 0), 1);
    EXPECT_EQ(v, 1.5f);
    EXPECT_EQ(BDX_GetBDDataStatus(x + 2, kShells - 1, 0, nullptr), 0);
}

TEST_F(Corvane32Test, FailedWriteKeepsTheOldFile)
{
    BDX_CreateObject(comp("Project"), "P", nullptr, 0, 1, 1, 0, 0, 0);
    const std::string path = dir.file("P.qv2");
    ASSERT_TRUE(BDX_WriteProjectFile(path.c_str(), 1, 0, 0, 0));
    const std::string old = readFile(path);
    // Makes the next file far longer than the old one plus 100 bytes, so the write starts well and
    // then fails on the size limit partway through.
    for (int i = 0; i < 200; ++i)
        BDX_CreateObject(comp("CADFile"), nullptr, nullptr, 0, 1, 1, 0, 0, 0);
    {
        // The inner block ends the life of the limit before the test goes on to its other file
        // work.
        talvane::testing::FileSizeLimit limit(old.size() + 100);
        EXPECT_FALSE(BDX_WriteProjectFile(path.c_str(), 1, 0, 0, 0));
    }
    EXPECT_NE(corvane::LastError().find("P.qv2"), std::string::npos);
    EXPECT_EQ(readFile(path), old);
    // A read-only folder; the write runs in a child process that is not the
    // superuser (who writes into read-only folders all the same).
    ::chmod(dir.path().c_str(), 0555);
    // The child gets a copy of the open database, so it can write the same project while its
    // change of user leaves the test process as it was.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because a process that has given up the superuser may no longer
        // change its group. Exit code 2 means the change failed, 1 that the write went through
        // although it should not, and 0 that it was refused. _exit ends the child without running
        // the cleanup of the copied test program.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        ::_exit(BDX_WriteProjectFile(path.c_str(), 1, 0, 0, 0) ? 1 : 0);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    ::chmod(dir.path().c_str(), 0700);
    // WEXITSTATUS has a meaning only after a normal exit, so a child killed by a signal counts as
    // a failure too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readFile(path), old);
    // Only the project file is left in the folder: neither failed write leaves a partial or
    // temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(Corvane32Test, VersionFiveFilesGoThroughTheConversionTables)
{
    // Each row names an old component and up to three components that take over its values; an
    // empty row ends the table.
    static const BDXComponentRename renames[] = {
        {5, 1, "Wizard", {"MainWiz", "ShellWiz", "HVACWiz", nullptr}},
        {5, 4, "SkyWiz", {"ShellWiz", nullptr, nullptr, nullptr}},
        {},
    };
    // Says where each old property goes. An empty new name keeps the old one, and a row with an
    // empty old name takes the properties that no other row names. So WizardType stays itself in
    // MainWiz, FlrsAboveGrade is not listed and goes to ShellWiz, and Coverage becomes
    // SkyltCoverage there.
    static const BDXPropertyMove moves[] = {
        {5, 1, "ScreenID", "MainWiz", "DummyInt1", 0},
        {5, 1, "WizardType", "MainWiz", "", 1},
        {5, 1, "", "ShellWiz", "", 1},
        {5, 4, "Coverage", "ShellWiz", "SkyltCoverage", 1},
        {5, 4, "", "ShellWiz", "", 1},
        {},
    };
    const std::string path = dir.write("old.qv2",
        "TALVANE-PROJECT 5\n"
        "OBJECT Wizard \"Old wizard\"\n"
        "ScreenID 7 12\n"
        "WizardType 7 3\n"
        "FlrsAboveGrade 7 4\n"
        "END\n"
        "OBJECT SkyWiz \"Old sky\"\n"
        "Coverage 7 0.05\n"
        "END\n"
        "END-OF-FILE 2\n");
    ASSERT_TRUE(
        BDX_ReadProjectFile(path.c_str(), 1, 0, 0, ".qvl", 0, 0, 0, nullptr, 0, renames, moves, 0, nullptr, nullptr))
        << corvane::LastError();
    EXPECT_EQ(getInt(id("MainWiz", "WizardType"), -1), 3);
    EXPECT_EQ(getInt(id("ShellWiz", "FlrsAboveGrade"), -1), 4);
    float cover = 0;
    EXPECT_EQ(BDX_SetDataFloat(id("ShellWiz", "SkyltCoverage"), &cover, 0, -1, -1, nullptr, 0), 1);
    EXPECT_EQ(cover, 0.05f);
    // Wizard and SkyWiz both pass values to ShellWiz, yet they end up in one object and not in
    // two.
    EXPECT_EQ(BDX_GetNumObjects(comp("ShellWiz"), 0, nullptr), 1);
}

TEST_F(Corvane32Test, UserDefaultsReplaceTheSchemasDefaultsOrNoneAtAll)
{
    // The defaults file that ships with the program must itself be accepted.
    ASSERT_TRUE(BDX_ReadUserDefaults(TALVANE_USER_DEFAULTS)) << corvane::LastError();
    const std::string good = dir.write("UserDefaults.txt",
        "# user defaults\nProject:InterfaceMode = 2\nDiagData:PolyWndGridRes = 2.5\nCADFile:Name = \"Plan\"\n");
    ASSERT_TRUE(BDX_ReadUserDefaults(good)) << corvane::LastError();
    // The first line is valid and the second is not. The 0 of the first must not take effect, so
    // the file has to be checked to its end before anything is applied.
    const std::string bad = dir.write("Bad.txt", "Project:InterfaceMode = 0\nProject:Nope = 1\n");
    EXPECT_FALSE(BDX_ReadUserDefaults(bad));
    EXPECT_NE(corvane::LastError().find("Bad.txt:2: unknown property 'Project:Nope'"), std::string::npos);
    // Created after the files were read, since an object takes its defaults when it is made. The
    // schema's default is 1, so the 2 below can come only from the accepted file, and its status 1
    // shows that it counts as a default and not as a user's value.
    BDX_CreateObject(comp("Project"), "P", nullptr, 0, 1, 1, 0, 0, 0);
    EXPECT_EQ(getInt(id("Project", "InterfaceMode"), -1), 2); // the failed file changed nothing
    EXPECT_EQ(BDX_GetBDDataStatus(id("Project", "InterfaceMode"), -1, 0, nullptr), 1);
}

TEST_F(Corvane32Test, LogAndServicesWithoutGeometry)
{
    const std::string log = dir.file("P.qvl");
    EXPECT_EQ(BDX_WriteLogFile("first", log.c_str(), 0, 0), 1);
    // This text brings its own line end and the first does not; the log shows one line end after
    // each, added where it is missing and not doubled.
    EXPECT_EQ(BDX_WriteLogFile("second\n", log.c_str(), 0, 0), 1);
    EXPECT_EQ(readFile(log), "first\nsecond\n");
    EXPECT_EQ(BDX_PerformZoning(nullptr, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), 0);
    EXPECT_NE(BDX_ArchiveComponents(nullptr, 0, 0), 0);
    EXPECT_GT(BDX_WriteDuplicatePropertyNamesToFile(dir.file("dup.txt").c_str()), 0);
    EXPECT_NE(readFile(dir.file("dup.txt")).find("ScreenIDArray: MainWiz, ShellWiz, HVACWiz"), std::string::npos);
    // Sixteen sectors of 22.5 degrees, numbered against the direction of the azimuth: 270 is 90
    // degrees back from 360 and gives 90 / 22.5 = 4. Angles are rounded to the nearest sector, so
    // the border lies at 11.25: 11 still gives 0 and 12 gives 15. Negative angles and whole turns
    // are brought into one circle first.
    const struct
    {
        float degrees;
        int orientation;
    } orient[] = {{0, 0}, {-22.5f, 1}, {337.5f, 1}, {270, 4}, {90, 12}, {22.5f, 15}, {11, 0}, {12, 15}, {-720, 0}};
    for (const auto& [deg, o] : orient)
        EXPECT_EQ(BDX_AzimuthToOrientation(deg), o) << deg;
}

TEST_F(Corvane32Test, SymbolListsFollowTheirDependency)
{
    BDX_CreateObject(comp("FacetColor"), "Extra", nullptr, 0, 1, 1, 0, 0, 0);
    const long type = id("FacetColor", "FacetType"), option = id("FacetColor", "ColorOption");
    BDSymbolList* list = BDX_OverwriteSymbolList(option, 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(BDX_OverwriteSymbolList(id("FacetColor", "NumGridRows"), 1), nullptr); // not a symbol property
    // Two lists for the same property, one that holds while FacetType is 0 and one for 1. Both use
    // the value 5, so the stored number stays the same below while its text changes with the facet
    // type.
    BDX_AddSymbol(BDX_AddSymbolDepList(list, type, 0, -1, 0, -1, 0, 0), 5, "Walls option");
    BDX_AddSymbol(BDX_AddSymbolDepList(list, type, 1, -1, 0, -1, 0, 0), 5, "Windows option");
    setInt(option, 5, 7);
    std::string text;
    setInt(type, 1, 7);
    // The list offered is the one whose dependency holds.
    std::vector<std::pair<long, std::string>> offered;
    EXPECT_EQ(BDX_GetSymbolEntries(option, -1, offered), 1);
    EXPECT_EQ(offered.front().second, "Windows option");
    // A property without symbols gives -1, and the entries left from the call before are cleared.
    EXPECT_EQ(BDX_GetSymbolEntries(id("FacetColor", "NumGridRows"), -1, offered), -1);
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(BDX_SetDataString(option, &text, 1, 0, -1, -1, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(text, "Windows option");
    setInt(type, 0, 7);
    EXPECT_EQ(BDX_SetDataString(option, &text, 1, 0, -1, -1, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(text, "Walls option");
    setInt(type, 2, 7); // no list for it: no text, the number when asked without texts
    text = "kept";
    EXPECT_EQ(BDX_SetDataString(option, &text, 1, 0, -1, -1, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(BDX_SetDataString(option, &text, 0, 0, -1, -1, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(text, "5");
    // Duplicate texts in one list are told apart.
    BDSymbolDepList* dup = BDX_AddSymbolDepList(BDX_OverwriteSymbolList(type, 1), 0, 0, 0, 0, 0, 0, 0);
    BDX_AddSymbol(dup, 0, "Same");
    BDX_AddSymbol(dup, 1, "Same");
    BDX_AddSymbol(dup, 2, "Same");
    // The first text stays and the two later ones are changed, to "Same (2)" and "Same (3)", hence
    // the 2.
    EXPECT_EQ(BDX_CheckAndFixUserSymbolsWithDuplicateStrings(), 2);
    setInt(type, 2, 7);
    BDX_SetDataString(type, &text, 1, 0, -1, -1, 0, 0, 0, nullptr);
    EXPECT_EQ(text, "Same (3)");
    // File lists: a text property needs no list; an unknown ID fails.
    dir.write("a.ewr", "");
    EXPECT_EQ(BDX_AddFileListDBIDEntry(id("MainWiz", "ElecUtility"), 0, id("MainWiz", "ElecRate"), 0,
                  dir.folder().c_str(), "*.ewr", "- none -"),
        1);
    EXPECT_EQ(BDX_AddFileListDBIDEntry(5, 0, id("MainWiz", "ElecRate"), 0, dir.folder().c_str(), "*.ewr", ""), 0);
    dir.write("b.EWR", "");
    // The pattern matches whatever the case of the letters, so both files are found. They are
    // numbered from 100 on in the order of their names: a.ewr is 100 and b.EWR 101.
    EXPECT_EQ(BDX_AddFilesToSymbolList("*.ewr", dir.folder().c_str(), type, 100), 2);
    setInt(type, 101, 7);
    BDX_SetDataString(type, &text, 1, 0, -1, -1, 0, 0, 0, nullptr);
    EXPECT_EQ(text, "b.EWR");
}

TEST_F(Corvane32Test, RangesHelpAndEditability)
{
    const long mode = id("Project", "InterfaceMode"); // 0 to 2
    std::string why;
    // 0 means within range and 1 outside; the limits themselves are allowed. The value is passed
    // in, so no object is needed yet.
    EXPECT_EQ(BDX_PerformRangeCheck(mode, 2, 0, 0, -1, 1, &why), 0);
    EXPECT_EQ(BDX_PerformRangeCheck(mode, 3, 0, 0, -1, 1, &why), 1);
    EXPECT_EQ(why, "Project:InterfaceMode must be at most 2.");
    EXPECT_EQ(BDX_PerformRangeCheck(mode, -1, 0, 0, -1, 1, &why), 1);
    EXPECT_EQ(why, "Project:InterfaceMode must be at least 0.");
    EXPECT_EQ(BDX_GetItemHelpID(mode), 31025);
    EXPECT_EQ(BDX_GetTopicHelpID(mode), 31000);
    EXPECT_EQ(BDX_GetCompIsEditable(mode), 1);
    EXPECT_EQ(BDX_GetCompIsEditable(id("Project", "CorvaneVersion")), 0);
    EXPECT_EQ(BDX_GetBDDataType(id("DiagData", "CADFileComp")), 4);
    EXPECT_EQ(BDX_GetPropertyTypeFromDBID(id("DiagData", "CADFileComp"), nullptr)->refComponent, comp("CADFile"));
    EXPECT_STREQ(BDX_GetClass(comp("Light3D")), "Light3D");
    // 10 ends in 0 and so can never be a component ID.
    EXPECT_EQ(BDX_GetClass(10), nullptr);
    // The error check counts values out of range and logs them.
    BDX_CreateObject(comp("Project"), "P", nullptr, 0, 1, 1, 0, 0, 0);
    // Writing the project first gives the error check a place for its log: P.qvl, beside the
    // project file and with its name.
    ASSERT_TRUE(BDX_WriteProjectFile(dir.file("P.qv2").c_str(), 1, 0, 0, 0));
    // Setting a value does not check its range, so the 9 is stored and is found only by the error
    // check.
    setInt(mode, 9, 7);
    EXPECT_EQ(BDX_PerformErrorCheck(1, 0, 0, 0), 1);
    EXPECT_NE(readFile(dir.file("P.qvl")).find("Range error in 'P': Project:InterfaceMode must be at most 2."),
        std::string::npos);
}

TEST_F(Corvane32Test, CrashTestsRaiseTheirSignals)
{
    if (talvane::testing::kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer handles these signals itself";
    // EXPECT_EXIT runs the call in a child process, so the signal ends that process and not the
    // test program.
    EXPECT_EXIT(BDX_CrashTestFunction(1), ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EXIT(BDX_CrashTestFunction(4), ::testing::KilledBySignal(SIGFPE), "");
}

// The building database's IDs (component x 1,000,000 + property x 1000 +
// element) and the BDL database IDs (command x 10,000,000 + keyword offset
// x 1000 + element) share one range of numbers; component IDs that never end
// in 0 or 9 keep them apart.
TEST_F(Corvane32Test, TheTwoIDSpacesRefuseEachOthersIDs)
{
    // Every BDL database ID form (name keyword 0, keyword offsets below
    // 1000, the pseudo-keywords 9991-9998) is refused here.
    for (long command = 1; command <= 94; ++command)
        for (long keyword : {0L, 1L, 2L, 57L, 999L, 9991L, 9992L, 9994L, 9998L})
            for (long element : {0L, 1L, 999L}) {
                // Divided by 1,000,000 such a number gives the component it would stand for.
                // Command 3 with keyword 57 gives 30,057,000 and so component 30; with the
                // pseudo-keyword 9991 it gives 39,991,000 and component 39. These endings, 0 and
                // 9, are the ones no component ID has.
                const long bdl = command * 10000000L + keyword * 1000L + element;
                EXPECT_EQ(BDX_GetPropertyTypeFromDBID(bdl, nullptr), nullptr) << bdl;
                EXPECT_EQ(BDX_GetBDDataType(bdl), -1) << bdl;
            }
    // Every ID here reads, as a BDL database ID, as a keyword offset of 1000
    // or more: beyond the keywords of every command of the keyword tables.
    ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1) << RDKEY_GetLastError();
    int most = 0; // the largest keyword offset of any command, over all its keyword sets
    for (int c = 0; c < RDKEYGetNumCommands(); ++c) {
        const int first = RDKEYGetFirstKeywordIdx(c, 1);
        int last = first;
        // Walks the keyword sets of the command until a set has no start or repeats the first one,
        // which means there are no more. last then holds the start of the final set, and its
        // length added gives the distance from the first keyword to the end of them all.
        for (int set = 2; set < 1000; ++set) {
            const int f = RDKEYGetFirstKeywordIdx(c, set);
            if (f == 0 || f == first)
                break;
            last = f;
        }
        if (first > 0)
            most = std::max(most, last + RDKEYGetNumKeywords(c, 0) - first);
    }
    // Shows that the tables really held keywords; with most still at 0 the check below would pass
    // without proving anything.
    EXPECT_GT(most, 100);
    EXPECT_LT(most, 1000);
    const corvane::Schema s = corvane::ParseSchemaFile(TALVANE_CORVANE_SOURCE);
    for (const auto& c : s.components)
        for (std::size_t p = 1; p <= c.properties.size(); ++p) {
            const long first = corvane::MakeDatabaseID(c.id, static_cast<int>(p), 0);
            // Takes the ID apart the way a BDL database ID is read. Component 44, property 1 is
            // 44,001,000; the rest after the command is 4,001,000, which gives keyword offset
            // 4001. The last digit of the component ID becomes the thousands, and as it is never 0
            // or 9 the offset stays between the real keywords and the pseudo-keywords.
            const long keywordOffset = first % 10000000L / 1000L;
            EXPECT_GE(keywordOffset, 1000) << c.name;
            EXPECT_LT(keywordOffset, 9987) << c.name; // not a pseudo-keyword either
        }
    // The fixture closes only the building database, so the keyword tables are released here.
    RDKEY_Unload();
}

} // namespace
