// The BDL input-file writer and the library writer on small models in the
// processor's table layout: whole-file goldens for the layout rules.
#include "WriterFixture.h"

#include "kitbin/Kitbin32.h"
#include "modax/BdlText.h"
#include "modax/BdlWriter.h"
#include "modax/LibraryLinks.h"
#include "platform/kevrin32/Kevrin32.h"

#include "common/MessageBox.h"
#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using namespace writer_fixture;
using talvane::testing::readFile;
using talvane::testing::writeFile;

Model* current = nullptr;
BDLPointerBlock* source() { return current ? &current->block : nullptr; }

// Command numbers as the keyword tables have them where the library lookup
// needs them (CONSTRUCTION 6); the others are the fixture's own.
constexpr int kSchedule = 1, kDaySchedule = 3, kSite = 4, kSpace = 5, kConstruction = 6, kFloor = 7, kWall = 8,
              kWindow = 9, kLoop = 10, kRefgSystem = 11, kCircuit = 12, kSuction = 13, kCompressor = 14;

class Writer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN"), 0);
        ASSERT_NE(Kitbin_InitLibraryData(0, 0, TALVANE_ENGINE_DIR "/"), 0);
    }
    void SetUp() override
    {
        current = &model;
        Modax_SetBlockSource(&source);
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return reply::kOk;
        });
        settings("");
    }
    void TearDown() override
    {
        SetMessageBoxHandler({});
        current = nullptr;
    }
    // Uses these writer settings (Modax32.INI text) from now on.
    void settings(const std::string& ini)
    {
        const fs::path file = dir.path() / "Modax32.INI";
        writeFile(file, ini);
        static const fs::path libraryFolder = fs::path(Modax_GetIniFileName()).parent_path();
        ASSERT_EQ(Modax32_Init(fs::relative(file, libraryFolder).c_str()), 1);
    }
    // Writes the model with the settings; the file's text.
    std::string write(const std::string& ini, int expected = kModaxWriteDone)
    {
        settings(ini);
        const std::string path = dir.file("out.inp");
        EXPECT_EQ(WriteBDLToFile(path.c_str(), 0, 0), expected);
        return readFile(path);
    }
    static std::string order(std::initializer_list<const char*> entries)
    {
        std::ostringstream s;
        s << "[CommandOrder]\nMaxCommand=" << entries.size() << "\n";
        int n = 0;
        for (const char* e : entries)
            s << "Command" << ++n << "=" << e << "\n";
        return s.str();
    }

    Model model;
    talvane::testing::TempDir dir{"modax-writer"};
    std::vector<std::string> boxes;
};

TEST_F(Writer, HeaderNamesTheMetricUnits)
{
    struct Case
    {
        int in, out;
        const char* header;
    };
    for (const Case& c : {Case{0, 0, "INPUT ..\n\n\n"}, Case{1, 0, "INPUT BDL INPUT-UNITS=METRIC ..\n\n\n"},
             Case{0, 1, "INPUT BDL OUTPUT-UNITS=METRIC ..\n\n\n"},
             Case{1, 1, "INPUT BDL INPUT-UNITS=METRIC OUTPUT-UNITS=METRIC ..\n\n\n"}}) {
        model.units[0] = c.in;
        model.units[1] = c.out;
        EXPECT_EQ(write(""), c.header) << c.in << c.out;
    }
}

TEST_F(Writer, CommandOrderEntriesAndParameters)
{
    model.addParameter("A", true, 2);
    model.addParameter("B", false, 0, "TEXT");
    const std::string text =
        write(order({"write:$ first", "write:", "linefeed", "", "NO-SUCH-COMMAND", "parameter", "write:END .."}));
    EXPECT_EQ(text,
        "INPUT ..\n\n\n"
        "$ first\n"
        "\n"
        "\n"
        "PARAMETER\n"
        "   \"A\"            = 2  ..\n"
        "PARAMETER\n"
        "   \"B\"            = \"TEXT\"  ..\n"
        "END ..\n");

    // A longer name widens the name column for every parameter.
    model.addParameter("LONGEST-NAME-15", true, 0.5f);
    EXPECT_NE(write(order({"PARAMETER"})).find("   \"A\"" + std::string(14, ' ') + " = 2  ..\n"), std::string::npos);

    std::vector<unsigned short> commands;
    model.addCommand(kSpace, "SPACE", 70, {{"AREA", 1}});
    settings(order({"write:x", "linefeed", "", "SPACE", "PARAMETER", "NO-SUCH"}));
    EXPECT_EQ(PopulateBDLCommandArray(commands), 1);
    EXPECT_EQ(commands, (std::vector<unsigned short>{kSpace}));
}

// FLOOR > SPACE > EXTERIOR-WALL > WINDOW; a space without a floor stays at the
// top level although SPACE is written under its parent.
TEST_F(Writer, ChildrenFollowTheirParent)
{
    const int z = model.addCommand(kSpace, "SPACE", 70, {{"AREA", 1}}, 0, 8, 50);
    const int floorZ = model.addCommand(kFloor, "FLOOR", 41, {{"Z", 1}}, 0, 50, 0);
    const int wallArea = model.addCommand(kWall, "EXTERIOR-WALL", 20, {{"AREA", 1}}, 0, 10, 8);
    const int width = model.addCommand(kWindow, "WINDOW", 50, {{"WIDTH", 1}}, 0, 0, 10);
    const int f1 = model.addComponent(kFloor, "F1");
    const int f2 = model.addComponent(kFloor, "F2");
    model.set(kFloor, f1, floorZ, 0, 5, F(0));
    model.set(kFloor, f2, floorZ, 0, 5, F(12));
    // The processor keeps a parent named by reference negative.
    const int s1 = model.addComponent(kSpace, "S1", -f2);
    const int s2 = model.addComponent(kSpace, "S2", f1);
    const int s3 = model.addComponent(kSpace, "Loose");
    for (const int s : {s1, s2, s3})
        model.set(kSpace, s, z, 0, 5, F(100));
    const int w1 = model.addComponent(kWall, "W1", s2);
    const int w2 = model.addComponent(kWall, "W2", s1);
    model.set(kWall, w1, wallArea, 0, 5, F(10));
    model.set(kWall, w2, wallArea, 0, 5, F(20));
    const int g1 = model.addComponent(kWindow, "G1", w1);
    model.set(kWindow, g1, width, 0, 5, F(3));

    const std::string text = write(order({"FLOOR", "SPACE", "EXTERIOR-WALL"}) +
        "[Parent-Child]\nFLOOR=SPACE\nSPACE=EXTERIOR-WALL\nEXTERIOR-WALL=WINDOW\nWINDOW=NONE\n"
        "[Children]\nMaxChild=3\nChild1=SPACE\nChild2=exterior-wall\nChild3=WINDOW\n");
    EXPECT_EQ(text,
        "INPUT ..\n\n\n"
        "\"F1\" = FLOOR           \n   Z                = 0\n   ..\n"
        "\"S2\" = SPACE           \n   AREA             = 100\n   ..\n"
        "\"W1\" = EXTERIOR-WALL   \n   AREA             = 10\n   ..\n"
        "\"G1\" = WINDOW          \n   WIDTH            = 3\n   ..\n"
        "\"F2\" = FLOOR           \n   Z                = 12\n   ..\n"
        "\"S1\" = SPACE           \n   AREA             = 100\n   ..\n"
        "\"W2\" = EXTERIOR-WALL   \n   AREA             = 20\n   ..\n"
        "\"Loose\" = SPACE           \n   AREA             = 100\n   ..\n");
}

// Primary loops first; refrigeration components after what they name, the
// systems last, loops already written not again.
TEST_F(Writer, LoopsAndRefrigerationInDependencyOrder)
{
    const int primary = model.addSymbol("PRIMARY", 151, 1);
    const int secondary = model.addSymbol("SECONDARY", 151, 2);
    const int subtype = model.addCommand(kLoop, "CIRCULATION-LOOP", 62, {{"SUBTYPE", 2, 1, 151}});
    const int loop = model.addCommand(kRefgSystem, "REFG-SYSTEM", 33, {{"LOOP", 2, 1, 62}});
    const int group = model.addCommand(kCircuit, "REFG-CIRCUIT", 28, {{"SUCTION-GROUP", 2, 1, 31}});
    const int compressor = model.addCommand(kSuction, "SUCTION-GROUP", 31, {{"COMPRESSOR", 2, 1, 32}});
    const int power = model.addCommand(kCompressor, "COMPRESSOR", 32, {{"POWER", 1}});
    const int l1 = model.addComponent(kLoop, "Sec Loop");
    const int l2 = model.addComponent(kLoop, "Pri Loop");
    model.set(kLoop, l1, subtype, 0, 5, secondary);
    model.set(kLoop, l2, subtype, 0, 5, primary);
    const int r1 = model.addComponent(kRefgSystem, "R1");
    model.set(kRefgSystem, r1, loop, 0, 5, model.row(l2, 1)[0]);
    const int c1 = model.addComponent(kCircuit, "C1");
    const int c2 = model.addComponent(kCircuit, "C2", 0, c1); // LIKE C1
    const int g1 = model.addComponent(kSuction, "G1");
    const int k1 = model.addComponent(kCompressor, "K1");
    model.set(kCircuit, c1, group, 0, 5, model.row(g1, 1)[0]);
    model.set(kCircuit, c2, group, 0, 9, model.row(g1, 1)[0]);
    model.set(kSuction, g1, compressor, 0, 5, model.row(k1, 1)[0]);
    model.set(kCompressor, k1, power, 0, 5, F(7.5f));

    const std::string text = write(order({"CIRCULATION-LOOP", "REFG-SYSTEM"}));
    EXPECT_EQ(text,
        "INPUT ..\n\n\n"
        "\"Pri Loop\" = CIRCULATION-LOOP\n   SUBTYPE          = PRIMARY\n   ..\n"
        "\"Sec Loop\" = CIRCULATION-LOOP\n   SUBTYPE          = SECONDARY\n   ..\n"
        "\"K1\" = COMPRESSOR      \n   POWER            = 7.5\n   ..\n"
        "\"G1\" = SUCTION-GROUP   \n   COMPRESSOR       = \"K1\"\n   ..\n"
        "\"C1\" = REFG-CIRCUIT    \n   SUCTION-GROUP    = \"G1\"\n   ..\n"
        "\"C2\" = REFG-CIRCUIT    \n   LIKE = \"C1\"\n   ..\n"
        "\"R1\" = REFG-SYSTEM     \n   LOOP             = \"Pri Loop\"\n   ..\n");
}

// User defaults of each TYPE, once per file, before the command's components;
// elements without a user default are "&D".
TEST_F(Writer, SetDefaultBlocksPerType)
{
    model.addSymbol("U-VALUE", 150, 1);
    model.addSymbol("LAYERS", 150, 2);
    const int type = model.addCommand(kConstruction, "CONSTRUCTION", 22,
        {{"TYPE", 2, 1, 150}, {"U-VALUE", 1}, {"ROUGH", 1, 4}, {"NAME-TEXT", 4, 2, 2}}, 2);
    model.setDefault(kConstruction, type + 1, 0, 0, 7, F(0.35f));
    model.setDefault(kConstruction, type + 2, 1, 1, 7, F(2));
    model.setDefault(kConstruction, type + 2, 3, 1, 7, F(4));
    model.setDefault(kConstruction, type + 2, 0, 1, 1, F(9)); // a built-in default: not written
    const std::string text = write(order({"CONSTRUCTION", "CONSTRUCTION"}));
    EXPECT_EQ(text,
        "INPUT ..\n\n\n"
        "SET-DEFAULT FOR CONSTRUCTION    \n   TYPE = U-VALUE\n   U-VALUE          = 0.35\n   ..\n"
        "SET-DEFAULT FOR CONSTRUCTION    \n   TYPE = LAYERS\n   ROUGH            = ( &D, 2, &D, 4 )\n   ..\n"
        "\n");
}

// A line longer than 77 columns goes on with a 9-blank indent; the schedule
// commands are named with -QV, other names padded to 16 characters.
TEST_F(Writer, LongValuesWrapAndScheduleNamesTakeQv)
{
    const int values = model.addCommand(kDaySchedule, "DAY-SCHEDULE", 74, {{"VALUES", 1, 24}});
    model.addCommand(kSchedule, "SCHEDULE", 73, {});
    const int day = model.addComponent(kDaySchedule, "Occ");
    for (int e = 0; e < 24; ++e)
        model.set(kDaySchedule, day, values, e, 5, F(e < 12 ? 0.125f : 1000.25f));
    const std::string text = write(order({"DAY-SCHEDULE"}));
    EXPECT_EQ(text,
        "INPUT ..\n\n\n"
        "\"Occ\" = DAY-SCHEDULE-QV\n"
        "   VALUES           = ( 0.125, 0.125, 0.125, 0.125, 0.125, 0.125, 0.125, \n"
        "         0.125, 0.125, 0.125, 0.125, 0.125, 1000.25, 1000.25, 1000.25, \n"
        "         1000.25, 1000.25, 1000.25, 1000.25, 1000.25, 1000.25, 1000.25, \n"
        "         1000.25, 1000.25 )\n"
        "   ..\n");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 77u) << line;
}

// An alias writes the stored command's components under its own name; the
// suffix is not doubled on a name that has it.
TEST_F(Writer, AliasesWriteTheirOwnName)
{
    const int type = model.addCommand(kSchedule, "SCHEDULE", 73, {{"TYPE", 1}});
    model.addCommand(20, "SCHEDULE-QV", 73, {{"TYPE", 1}});
    model.cmd(20).capacity() = -kSchedule;
    model.addCommand(21, "HOLIDAY-SCHED", 73, {{"TYPE", 1}});
    model.cmd(21).capacity() = -kSchedule;
    const int year = model.addComponent(kSchedule, "Year");
    model.set(kSchedule, year, type, 0, 5, F(1));
    EXPECT_EQ(write(order({"SCHEDULE-QV", "HOLIDAY-SCHED", "SCHEDULE"})),
        "INPUT ..\n\n\n"
        "\"Year\" = SCHEDULE-QV     \n   TYPE             = 1\n   ..\n"
        "\"Year\" = HOLIDAY-SCHED-QV\n   TYPE             = 1\n   ..\n"
        "\"Year\" = SCHEDULE-QV\n   TYPE             = 1\n   ..\n");
}

// Which components are written, and how: a library entry's twin is left to
// the library; a component of defaults only gets its name line; a linked one
// its LIBRARY-ENTRY line and the user's values; array elements the user did
// not give are "&D".
TEST_F(Writer, ComponentsAgainstTheLibrary)
{
    const int u = model.addCommand(kConstruction, "CONSTRUCTION", 22, {{"U-VALUE", 1}, {"ROUGH", 1, 4}});
    const int site = model.addCommand(kSite, "SITE-PARAMETERS", 0, {{"LATITUDE", 1}, {"SHORT-NAME", 4, 2, 2}});
    const int twin = model.addComponent(kConstruction, "Built-up Roof R-18");
    model.set(kConstruction, twin, u, 0, 3, F(0.05f));
    const int plain = model.addComponent(kConstruction, "Plain");
    model.set(kConstruction, plain, u, 0, 1, F(0.2f));
    const int linked = model.addComponent(kConstruction, "My Roof");
    model.link(linked, "Built-up Roof R-18");
    model.set(kConstruction, linked, u, 0, 3, F(0.05f));
    model.set(kConstruction, linked, u + 1, 1, 5, F(2));
    model.set(kConstruction, linked, u + 1, 3, 5, F(4));
    const int unlisted = model.addComponent(kConstruction, "Own Roof");
    model.set(kConstruction, unlisted, u, 0, 3, F(0.07f));
    const int s = model.addComponent(kSite, "");
    model.set(kSite, s, site, 0, 5, F(40));
    model.set(kSite, s, site + 1, 0, 5, 0x4D4F4F52); // "ROOM"
    model.set(kSite, s, site + 1, 1, 5, 0x20202020);

    const std::string text = write(order({"SITE-PARAMETERS", "CONSTRUCTION"}));
    EXPECT_EQ(text,
        "INPUT ..\n\n\n"
        "SITE-PARAMETERS \n   LATITUDE         = 40\n   SHORT-NAME       = *ROOM*\n   ..\n"
        "\"Plain\" = CONSTRUCTION    \n   ..\n"
        "\"My Roof\" = CONSTRUCTION    \n   LIBRARY-ENTRY \"Built-up Roof R-18\"\n"
        "   ROUGH            = ( &D, 2, &D, 4 )\n   ..\n"
        "\"Own Roof\" = CONSTRUCTION    \n   U-VALUE          = 0.07\n   ..\n");
}

// Values that cannot be written are named in one box and the write reports
// itself incomplete; an array keeps the places of the elements after them.
TEST_F(Writer, ValuesThatCannotBeWrittenAreReported)
{
    const int layers = model.addCommand(kConstruction, "CONSTRUCTION", 22,
        {{"LAYERS", 2, 3, 22}, {"NOTES", 4, 4, 2}, {"U-VALUE", 1}, {"SHADE", 2, 1, 22}});
    const int a = model.addComponent(kConstruction, "A");
    const int b = model.addComponent(kConstruction, "B");
    model.set(kConstruction, b, layers, 0, 5, model.row(a, 1)[0]);
    model.set(kConstruction, b, layers, 1, 5, 99); // no such symbol
    model.set(kConstruction, b, layers, 2, 5, model.row(a, 1)[0]);
    model.set(kConstruction, b, layers + 1, 0, 5, 0x41414141); // two texts: no BDL form
    model.set(kConstruction, b, layers + 2, 0, 5, kReserved); // a user value the model lost
    model.set(kConstruction, b, layers + 3, 0, 6, model.row(a, 1)[0]); // an expression, no text source
    model.set(kConstruction, a, layers + 2, 0, 5, F(1));

    const std::string text = write(order({"CONSTRUCTION"}), kModaxWriteIncomplete);
    EXPECT_EQ(text,
        "INPUT ..\n\n\n"
        "\"A\" = CONSTRUCTION    \n   U-VALUE          = 1\n   ..\n"
        "\"B\" = CONSTRUCTION    \n   LAYERS           = ( \"A\", &D, \"A\" )\n   ..\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
        "The BDL input file " + dir.file("out.inp") +
            " was written, but these values could not be written and are missing from it:\n"
            "The value of LAYERS of \"B\" names no symbol and was not written.\n"
            "Tamsel: WriteKeywordData() Error:  Cannot write list of literal values.\n"
            "The value of U-VALUE of \"B\" is not held by the model and was not written.\n"
            "The expression of SHADE of \"B\" is not available and was not written.");
}

// A command without named components keeps one block of values (its first
// component word is the block's position): one the processor made from the
// defaults is passed over quietly; the values the user gave are written; a
// value that cannot be written makes the write incomplete, and what was lost
// can be asked for, also before anything is written.
TEST_F(Writer, ACommandWithoutNamesIsWrittenWhenTheUserGaveAValue)
{
    constexpr int kReport = 15;
    const int yes = model.addSymbol("YES", 99, 1);
    struct Case
    {
        int secondStatus;
        int secondValue;
        int expected;
        const char* text;
        const char* problems;
    };
    const std::string none = "INPUT ..\n\n\n";
    for (const Case c : {Case{1, yes, kModaxWriteDone, "", ""}, Case{7, yes, kModaxWriteDone, "", ""},
             Case{5, yes, kModaxWriteDone, "LOADS-REPORT    \n   VERIFICATION     = ( &D, \"YES\" )\n   ..\n", ""},
             Case{5, 0, kModaxWriteIncomplete, "LOADS-REPORT    \n   VERIFICATION     = ( &D, &D )\n   ..\n",
                 "The value of VERIFICATION of \"\" names no symbol and was not written."}}) {
        SCOPED_TRACE(c.secondStatus);
        boxes.clear();
        model.addCommand(kReport, "LOADS-REPORT", 0, {{"VERIFICATION", 2, 2, 99}, {"SUMMARY", 2, 1, 99}});
        const int report = model.addComponent(kReport, "");
        const int statuses = report + Model::kHeader;
        model.at(statuses + 1) = 1;
        model.at(statuses + 2) = c.secondStatus;
        model.at(statuses + 2 + 2 * model.cmd(kReport).valueLength()) = c.secondValue;
        model.at(statuses + 3) = 1;
        settings(order({"LOADS-REPORT"}));
        const std::string path = dir.file("out.inp");
        writeFile(path, "old");
        EXPECT_EQ(Modax_CheckBDLWrite(0, 0), c.expected == kModaxWriteDone ? 0 : 1);
        EXPECT_STREQ(Modax_GetBDLWriteProblems(), c.problems);
        EXPECT_EQ(readFile(path), "old");
        EXPECT_TRUE(boxes.empty());

        EXPECT_EQ(write(order({"LOADS-REPORT"}), c.expected), none + c.text);
        EXPECT_STREQ(Modax_GetBDLWriteProblems(), c.problems);
        ASSERT_EQ(boxes.size(), c.expected == kModaxWriteDone ? 0u : 1u);
        if (!boxes.empty()) {
            EXPECT_NE(boxes[0].find(c.problems), std::string::npos) << boxes[0];
        }
    }
}

TEST_F(Writer, FailedWriteLeavesTheOldFileWhole)
{
    model.addParameter("A", true, 2);
    const std::string path = dir.file("old.inp");
    writeFile(path, "the old file\n");
    settings(order({"PARAMETER", "PARAMETER", "PARAMETER", "PARAMETER"}));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    tiny.rlim_cur = 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const int result = WriteBDLToFile(path.c_str(), 0, 0);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, kModaxWriteFailed);
    EXPECT_EQ(readFile(path), "the old file\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(path), std::string::npos) << boxes[0];
    for (const auto& f : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(f.path().filename().string().starts_with(".old.inp")) << f.path();

    // No folder to write in: the same.
    EXPECT_EQ(WriteBDLToFile(dir.file("missing/new.inp").c_str(), 0, 0), kModaxWriteFailed);
    EXPECT_FALSE(fs::exists(dir.file("missing/new.inp")));
}

TEST_F(Writer, LibraryWriteAppendsAnEntryAndGivesItsLine)
{
    const int u = model.addCommand(kConstruction, "CONSTRUCTION", 22, {{"U-VALUE", 1}, {"ROUGH", 1, 2}});
    const int a = model.addComponent(kConstruction, "Mine");
    model.set(kConstruction, a, u, 0, 5, F(0.25f));
    model.set(kConstruction, a, u + 1, 1, 3, F(3));
    const int b = model.addComponent(kConstruction, "Defaults Only");
    model.set(kConstruction, b, u, 0, 1, F(0.5f));
    const std::string lib = dir.write("my.lib", "$LIBRARY-NAME Mine\n$UNITS ENGLISH\nlast line without end");

    ModaxEntryNameSlots names(2);
    EXPECT_EQ(Modax_LibraryWrite(lib.c_str(), kConstruction, 0, "My Wall", "Walls", "First comment", "", true, false,
                  false, false, false, 0, nullptr, &names, false),
        4);
    EXPECT_EQ(readFile(lib),
        "$LIBRARY-NAME Mine\n$UNITS ENGLISH\nlast line without end\n"
        "$LIBRARY-ENTRY My Wall                         CONSTRUCTION    Walls\n"
        "$First comment" +
            std::string(67, ' ') +
            "\n"
            "   U-VALUE          = 0.25\n"
            "   ..\n");
    EXPECT_EQ(names.types, (std::vector<int>{22, -1}));
    EXPECT_EQ(names.texts[0], "\"My Wall\"");

    // With library values too; the names of one type gather in one slot.
    EXPECT_EQ(Modax_LibraryWrite(lib.c_str(), kConstruction, 0, "My Wall 2", "", nullptr, nullptr, true, false, false,
                  true, false, 0, nullptr, &names, false),
        8);
    EXPECT_NE(
        readFile(lib).find("   U-VALUE          = 0.25\n   ROUGH            = ( &D, 3 )\n   ..\n"), std::string::npos);
    EXPECT_EQ(names.texts[0], "\"My Wall\",\"My Wall 2\"");

    // Nothing passes the flags: the file stays, the next line is given.
    const std::string before = readFile(lib);
    const long lines = static_cast<long>(std::count(before.begin(), before.end(), '\n'));
    EXPECT_EQ(Modax_LibraryWrite(lib.c_str(), kConstruction, 1, "Defaults", "", nullptr, nullptr, true, false, false,
                  false, false, 0, nullptr, nullptr, false),
        lines + 1);
    EXPECT_EQ(readFile(lib), before);

    EXPECT_LT(Modax_LibraryWrite(dir.file("absent.lib").c_str(), kConstruction, 0, "X", "", nullptr, nullptr, true,
                  false, false, false, false, 0, nullptr, nullptr, false),
        0);
    EXPECT_FALSE(fs::exists(dir.file("absent.lib")));
}

TEST_F(Writer, LibraryLinksAreStoredCheckedAndBroken)
{
    const int u = model.addCommand(kConstruction, "CONSTRUCTION", 22, {{"U-VALUE", 1}, {"ROUGH", 1, 2}});
    const int mine = model.addComponent(kConstruction, "Mine");
    model.addComponent(kConstruction, "Other");
    model.addComponent(kConstruction, "");
    model.set(kConstruction, mine, u, 0, 3 + 64, F(0.2f)); // a flag bit above the status
    model.set(kConstruction, mine, u + 1, 1, 4, F(1));
    model.set(kConstruction, mine, u + 1, 0, 5, F(2));
    settings("");

    EXPECT_EQ(Modax_StoreLibLinkData(kConstruction, 0, "Built-up Roof R-18", 0, 0), 1);
    EXPECT_EQ(Modax_GetLibLinkIndex(kConstruction, 0), 1);
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(&model.links[2]), 32), "Built-up Roof R-18" + std::string(14, ' '));
    EXPECT_EQ(model.links[2 + 9], model.row(mine, 1)[0]);
    EXPECT_EQ(Modax_StoreLibLinkData(kConstruction, 1, "My Entry", 1, 0), 1);
    EXPECT_EQ(Modax_GetNumOrResetUserLibLinks(1), 1);

    // Refused: no name, or a full table. Without an entry name the link is
    // cleared and the library values go back to their defaults through the
    // model's store, which this fixture lacks.
    EXPECT_EQ(Modax_StoreLibLinkData(kConstruction, 2, "X", 0, 0), 0);
    EXPECT_EQ(Modax_StoreLibLinkData(kConstruction, 0, "", 0, 0), 0);
    EXPECT_EQ(Modax_GetLibLinkIndex(kConstruction, 0), 0);
    model.links[1] = 2;
    EXPECT_EQ(Modax_StoreLibLinkData(kConstruction, 0, "Y", 0, 0), 0);
    EXPECT_EQ(model.links[0], 2);

    // The check clears the link and finds the library value.
    EXPECT_EQ(Modax_CheckForOrBreakLibLink(kConstruction, 1, 0), 1);
    EXPECT_EQ(Modax_GetLibLinkIndex(kConstruction, 0), 0);
    EXPECT_EQ(model.status(kConstruction, mine, u, 0), 3 + 64);
    // Breaking makes the library values the user's.
    EXPECT_EQ(Modax_CheckForOrBreakLibLink(kConstruction, 0, 0), 1);
    EXPECT_EQ(model.status(kConstruction, mine, u, 0), 5 + 64);
    EXPECT_EQ(model.status(kConstruction, mine, u + 1, 1), 6);
    EXPECT_EQ(model.status(kConstruction, mine, u + 1, 0), 5);
    EXPECT_EQ(Modax_CheckForOrBreakLibLink(kConstruction, 1, 0), 0);
    EXPECT_EQ(Modax_CheckForOrBreakLibLink(kConstruction, 1, 2), 0);

    // Resetting the user library's links leaves the others.
    EXPECT_EQ(Modax_GetNumOrResetUserLibLinks(0), 0);
    EXPECT_EQ(Modax_GetLibLinkIndex(kConstruction, 1), 0);
    EXPECT_EQ(Modax_GetNumOrResetUserLibLinks(1), 0);
}

TEST_F(Writer, LibraryEntriesAreCopiedWhenTheLibraryIsNewToTheModel)
{
    settings("");
    ASSERT_EQ(LoadZAZUviraryInfoFromIndex(0, TALVANE_ENGINE_DIR "/"), 1);
    CZAZUvirary* library = nullptr;
    ASSERT_NE(Kitbin_GetLibrary(library, 0, 0), 0);
    const int entries = std::min(library->m_entries.GetSize(), kModaxProcessorLibraryRows);
    ASSERT_GT(entries, 0);
    EXPECT_EQ(model.libraryTable[0], entries);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&model.libraryTable[1]), 32),
        (library->m_entries.ElementAt(0).m_name + std::string(32, ' ')).substr(0, 32));
    EXPECT_EQ(model.libraryTable[10], library->m_entries.ElementAt(0).m_lineNumber);

    // Known to the model now: not copied again.
    model.libraryTable[0] = -7;
    EXPECT_EQ(LoadZAZUviraryInfoFromIndex(0, TALVANE_ENGINE_DIR "/"), 1);
    EXPECT_EQ(LoadZAZUviraryInfo(TALVANE_ENGINE_DIR "/ZAZUVI.DAT", TALVANE_ENGINE_DIR "/"), 0);
    EXPECT_EQ(model.libraryTable[0], -7);

    EXPECT_EQ(LoadZAZUviraryInfoFromIndex(5, TALVANE_ENGINE_DIR "/"), 0);
    EXPECT_EQ(LoadZAZUviraryInfo(TALVANE_ENGINE_DIR "/NONE.DAT", TALVANE_ENGINE_DIR "/"), -1);
}

TEST(LibraryEntryTable, ACopyClearsTheSlotsOfTheLongerOneBefore)
{
    const auto library = [](int n) {
        CZAZUvirary lib;
        for (int i = 0; i < n; ++i) {
            auto e = std::make_unique<CZAZUviEntry>();
            e->m_name = "Entry " + std::to_string(i);
            e->m_symbolType = 22;
            e->m_lineNumber = 10 * i + 3;
            lib.m_entries.Add(std::move(e));
        }
        return lib;
    };
    std::vector<std::int32_t> table(1 + 30 * kModaxLibraryRowWords, -1);
    const auto nameOf = [&](int i) {
        return std::string(reinterpret_cast<const char*>(&table[1 + std::size_t(i) * kModaxLibraryRowWords]), 32);
    };
    EXPECT_EQ(modax::copyLibraryEntries(table, 30, library(20), -1), 20);
    EXPECT_EQ(table[0], 20);
    EXPECT_EQ(nameOf(19), "Entry 19" + std::string(24, ' '));
    EXPECT_EQ(table[1 + 19 * kModaxLibraryRowWords + 8], 22);
    EXPECT_EQ(table[1 + 19 * kModaxLibraryRowWords + 9], 193);
    EXPECT_EQ(nameOf(25), std::string(32, ' ')); // the first copy resets every slot

    EXPECT_EQ(modax::copyLibraryEntries(table, 30, library(10), 20), 10);
    EXPECT_EQ(table[0], 10);
    EXPECT_EQ(nameOf(9), "Entry 9" + std::string(25, ' '));
    for (int i = 10; i < 20; ++i) {
        EXPECT_EQ(nameOf(i), std::string(32, ' ')) << i;
        EXPECT_EQ(table[1 + std::size_t(i) * kModaxLibraryRowWords + 9], 0) << i;
    }

    // More entries than the table holds: the first ones.
    EXPECT_EQ(modax::copyLibraryEntries(table, 30, library(40), 10), 30);
    EXPECT_EQ(nameOf(29), "Entry 29" + std::string(24, ' '));
}

} // namespace

namespace {

// Numbers are written as "%g" writes them: the same characters for values
// across the whole float range, signs, zeros, the limits and non-numbers.
TEST(WriterNumbers, TextIsThatOfPrintfG)
{
    const auto printfG = [](float v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        return std::string(buf);
    };
    std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 100000.0f, 999999.0f, 999999.5f, 1000000.0f, 0.0001f,
        0.00001f, 1.0e-5f, 123456.7f, 1.0e20f, -3.4e38f, std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN()};
    // Whole numbers take a shorter road: every one near the million where
    // "%g" turns to exponents, and a spread below it.
    for (int i = -1000010; i <= 1000010; i += (std::abs(i) > 999990 ? 1 : 997))
        values.push_back(static_cast<float>(i));
    for (std::uint32_t bits = 0; bits < 0xFFFF0000u; bits += 4093) {
        float v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }
    for (const float v : values)
        ASSERT_EQ(modax::numberText(v), printfG(v)) << "the text of a value differs from printf's";
}

} // namespace

namespace {

// The status mask the writer scans with says what the filter says, for every
// choice of statuses.
TEST(WriterNumbers, FilterMaskAgreesWithTheFilter)
{
    for (int flags = 0; flags < 32; ++flags) {
        modax::ValueFilter filter;
        filter.library = flags & 1;
        filter.user = flags & 2;
        filter.userDefault = flags & 4;
        filter.linked = flags & 8;
        filter.computed = flags & 16;
        for (int status = 0; status < 32; ++status)
            ASSERT_EQ(((filter.mask() >> status) & 1) != 0, filter.passes(status)) << flags << " " << status;
    }
}

} // namespace
