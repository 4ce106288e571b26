// Whole inputs read by READ_BDL with the installed keyword table files and
// default libraries: every library entry usable, values listed and checked,
// nothing typed lost in silence.
#include "bdl/BDLKeys.h"
#include "components/ValueList.h"
#include "control/ComponentData.h"
#include "control/RunSetup.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

namespace parsek {
namespace {

namespace fs = std::filesystem;

const std::string kEngineDir = fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/";

class ReadingRoad : public ::testing::Test
{
protected:
    // Reads the text as the input file job.inp; returns READ_BDL's result.
    int read(const std::string& text, const std::string& userLibrary = "", bool metric = false)
    {
        // One context for all reads, as a host keeps it between runs.
        if (!ctx)
            ctx = std::make_unique<ParsekContext>();
        ctx->setHost(&host);
        initBdl(*ctx);
        ctx->tables.unitSystem = {metric ? 1 : 0, metric ? 1 : 0};
        ctx->block.words[0] = 1;
        std::ofstream(dir.path() / "user.lib") << userLibrary;
        std::ofstream(dir.path() / "job.inp", std::ios::binary) << text;
        test::setRunNames(
            ctx->block, kEngineDir, dir.path().string() + "/", "job.inp", (dir.path() / "user.lib").string());
        return readBdl(*ctx);
    }

    std::string listing() { return test::readFile(dir.path() / "job.BDL"); }

    std::vector<std::string> lines(const std::string& marker)
    {
        std::vector<std::string> out;
        for (const std::string& l : test::readLines(dir.path() / "job.BDL"))
            if (l.find(marker) != std::string::npos)
                out.push_back(l);
        return out;
    }

    std::int32_t component(const std::string& name, int kind) { return test::namedComponent(*ctx, name, kind); }

    // The value in force of a keyword position of a named component.
    Word value(const std::string& name, int kind, int pos)
    {
        const std::int32_t c = component(name, kind);
        EXPECT_NE(c, 0) << name;
        return c == 0 ? 0 : test::valueInForce(*ctx, c, kind, pos);
    }

    void expectEveryEntryUsable(const std::string& file, bool metric);

    test::ScratchDir dir;
    test::RecordingHost host;
    std::unique_ptr<ParsekContext> ctx;
};

// The least a loads run needs besides the components under test: the data
// build at the end of the reading asks for a space and a run period.
const std::string kBuilding = "\"Test Floor\" = FLOOR ..\n\"Test Room\" = SPACE HEIGHT = 10 ..\n"
                              "RUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..\n";

struct LibraryEntry
{
    std::string name;
    std::string command;
};

std::string trimmedText(std::string s)
{
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The keyword of a value-listing line: the word before its " = ".
std::string keywordOf(const std::string& line)
{
    const std::size_t eq = line.find(" =");
    if (eq == std::string::npos)
        return {};
    const std::string head = trimmedText(line.substr(0, eq));
    return head.substr(head.find_last_of(' ') + 1);
}

std::vector<LibraryEntry> entriesOf(const std::string& file)
{
    std::vector<LibraryEntry> out;
    for (const std::string& line : test::readLines(kEngineDir + file))
        if (line.rfind("$LIBRARY-ENTRY ", 0) == 0 && line.size() > 47)
            out.push_back({trimmedText(line.substr(15, 32)), trimmedText(line.substr(47, 16))});
    return out;
}

// An input that takes each entry by LIBRARY-ENTRY into a component of its own.
std::string inputUsing(const std::vector<LibraryEntry>& entries, bool metric)
{
    std::string text = metric ? "INPUT LOADS INPUT-UNITS = METRIC ..\n" : "INPUT LOADS ..\n";
    int n = 0;
    for (const LibraryEntry& e : entries)
        text += "\"Use " + std::to_string(++n) + "\" = " + e.command + " LIBRARY-ENTRY \"" + e.name + "\" ..\n";
    return text + kBuilding + "END ..\nSTOP ..\n";
}

// Each entry of a default library taken by an input of its own, then all of
// them in one input: none gives a diagnostic.
void ReadingRoad::expectEveryEntryUsable(const std::string& file, bool metric)
{
    const std::vector<LibraryEntry> entries = entriesOf(file);
    ASSERT_GT(entries.size(), 150u);
    // All in one input, but for the copies of BLOCK-CHARGEs and RATCHETs:
    // no UTILITY-RATE would own them, which is an error of its own.
    std::vector<LibraryEntry> owned;
    std::ranges::copy_if(entries, std::back_inserter(owned),
        [](const LibraryEntry& e) { return e.command != "BLOCK-CHARGE" && e.command != "RATCHET"; });
    EXPECT_EQ(read(inputUsing(owned, metric), "", metric), 0) << listing();
    for (const LibraryEntry& e : entries) {
        EXPECT_EQ(read(inputUsing({e}, metric), "", metric), 0) << e.name << "\n" << listing();
        if (::testing::Test::HasFailure())
            break;
    }
}

TEST_F(ReadingRoad, EveryEnglishLibraryEntryIsUsable) { expectEveryEntryUsable("ZAZUVI.DAT", false); }

TEST_F(ReadingRoad, EveryMetricLibraryEntryIsUsable) { expectEveryEntryUsable("ZAZUVIm.DAT", true); }

// Values a component needs and did not get are errors; values given for
// keywords the component's TYPE has no use for are warnings. Either way the
// run asks for no simulation.
TEST_F(ReadingRoad, MissingRequiredAndUnusedValuesAreReported)
{
    const int errors = read("INPUT LOADS ..\n"
                            "\"DD\" = DESIGN-DAY TYPE = COOLING DRYBULB-HIGH = 95 ..\n"
                            "\"C\" = CONSTRUCTION TYPE = LAYERS ..\n"
                            "\"Wall L\" = LAYERS MATERIAL = ( \"Gypsum Board 1/2in\" ) ..\n"
                            "\"CU\" = CONSTRUCTION TYPE = U-VALUE U-VALUE = 0.2 LAYERS = \"Wall L\" ..\n"
                            "\"F\" = FLOOR ..\n"
                            "\"S\" = SPACE WIDTH = 20 DEPTH = 30 ..\n"
                            "\"W\" = EXTERIOR-WALL WIDTH = 20 HEIGHT = 10 ..\n"
                            "\"G\" = WINDOW GLASS-TYPE = \"Single Clear 1/4in\" ..\n"
                            "END ..\nCOMPUTE LOADS ..\nSTOP ..\n");
    const std::string text = listing();
    std::vector<std::string> undefined;
    for (const std::string& l : lines("*UNDEFINED*"))
        undefined.push_back(keywordOf(l));
    EXPECT_EQ(
        undefined, (std::vector<std::string>{"WETBULB-AT-HIGH", "LAYERS", "HEIGHT", "CONSTRUCTION", "HEIGHT", "WIDTH"}))
        << text;
    for (const std::string& l : lines("*UNDEFINED*"))
        EXPECT_EQ(l.substr(0, 11), "*ERROR*****");
    const auto unused = lines("*UNUSED*");
    ASSERT_EQ(unused.size(), 1u) << text;
    EXPECT_EQ(unused[0].substr(0, 11), "*WARNING***");
    EXPECT_EQ(keywordOf(unused[0]), "LAYERS");
    EXPECT_EQ(errors, 6);
    EXPECT_NE(test::readFile(dir.path() / "job.LOG").find("NO SIMULATION WILL BE PERFORMED"), std::string::npos);
}

// The value listing at the print level that admits every group: each
// component's values under the group they came from, input first, then
// library, LIKE (under the LIKE component's name) or default.
TEST_F(ReadingRoad, ValueListingGroupsByOrigin)
{
    ASSERT_EQ(read("INPUT LOADS ..\nDIAGNOSTIC COMMENTS ..\n"
                   "\"M\" = MATERIAL THICKNESS = 0.5 CONDUCTIVITY = 1 ..\n"
                   "\"M2\" = MATERIAL LIKE \"M\" DENSITY = 100 ..\n"
                   "\"R\" = CONSTRUCTION LIBRARY-ENTRY \"Built-up Roof R-18\" ABSORPTANCE = 0.5 ..\n"
                   "TITLE LINE-1 *ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD* ..\n" +
                  kBuilding + "END ..\nSTOP ..\n"),
        0)
        << listing();
    // Label and keyword of each line after the component's title line.
    const auto listed = [&](const std::string& name) {
        std::vector<std::string> out;
        bool in = false;
        for (const std::string& l : test::readLines(dir.path() / "job.BDL")) {
            if (l.find("DATA FOR") != std::string::npos) {
                in = trimmedText(l.substr(l.find("DATA FOR") + 13)) == name;
                continue;
            }
            if (!in)
                continue;
            if (l.rfind("-", 0) != 0 || l.rfind("-NOTE", 0) == 0)
                break;
            out.push_back(l.substr(0, 11) + keywordOf(l));
        }
        return out;
    };
    EXPECT_EQ(
        listed("M"), (std::vector<std::string>{"-INPUT - - THICKNESS", "-INPUT - - CONDUCTIVITY", "-DEFAULT - TYPE"}));
    EXPECT_EQ(listed("M2"),
        (std::vector<std::string>{
            "-INPUT - - DENSITY", "-LIKE- - - THICKNESS", "-LIKE- - - CONDUCTIVITY", "-LIKE- - - TYPE"}));
    const auto r = listed("R");
    ASSERT_FALSE(r.empty()) << listing();
    EXPECT_EQ(r.front(), "-INPUT - - ABSORPTANCE");
    const auto firstOf = [&](const std::string& label) {
        return std::find_if(r.begin(), r.end(), [&](const std::string& l) { return l.rfind(label, 0) == 0; });
    };
    EXPECT_LT(firstOf("-INPUT"), firstOf("-LIBRARY"));
    EXPECT_NE(firstOf("-LIBRARY"), r.end());
    // The LIKE group's first line names the LIKE component.
    const auto like = lines("-LIKE- - - ");
    ASSERT_FALSE(like.empty());
    EXPECT_EQ(like[0].substr(11, 2), "M ");
    // A text of 10 words: a line of 8 words and one of 2.
    const auto title = lines("-INPUT - -                                              LINE-1");
    const auto titleFirst = lines("LINE-1           = ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    ASSERT_EQ(titleFirst.size(), 1u) << listing();
    ASSERT_EQ(title.size(), 1u) << listing();
    EXPECT_NE(title[0].find("= 6789ABCD"), std::string::npos) << title[0];
}

// The values a SPACE takes from the SPACE-CONDITIONS it names are listed in a
// group of their own under that component's name, after the space's input;
// a value the space gives itself stays in its input group.
TEST_F(ReadingRoad, ValuesANamedComponentSuppliesAreListedUnderItsName)
{
    ASSERT_EQ(read("INPUT LOADS ..\nDIAGNOSTIC COMMENTS ..\n"
                   "\"SC\" = SPACE-CONDITIONS TEMPERATURE = 74 PEOPLE-HG-SENS = 230 ..\n"
                   "\"F\" = FLOOR ..\n"
                   "\"S\" = SPACE HEIGHT = 10 SPACE-CONDITIONS = \"SC\" PEOPLE-HG-SENS = 240 ..\n"
                   "RUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..\nEND ..\nSTOP ..\n"),
        0)
        << listing();
    // Label and keyword of each line of the space's listing but its defaults.
    std::vector<std::string> space;
    std::string from;
    bool in = false;
    for (const std::string& l : test::readLines(dir.path() / "job.BDL")) {
        if (l.find("DATA FOR") != std::string::npos) {
            in = trimmedText(l.substr(l.find("DATA FOR") + 13)) == "S";
            continue;
        }
        if (in && (l.rfind("-", 0) != 0 || l.rfind("-NOTE", 0) == 0))
            break;
        if (in && l.rfind("-DEFAULT", 0) != 0)
            space.push_back(l.substr(0, 11) + keywordOf(l));
        if (in && from.empty() && l.rfind("-FROM", 0) == 0)
            from = l.substr(11, 3);
    }
    EXPECT_EQ(
        space, (std::vector<std::string>{"-INPUT - - HEIGHT", "-INPUT - - PEOPLE-HG-SENS", "-FROM- - - TEMPERATURE"}))
        << listing();
    EXPECT_EQ(from, "SC ");
    EXPECT_EQ(value("S", bdl::Cmd::SPACE, bdl::Pos::SPACE::TEMPERATURE), realWord(74.0f));
    EXPECT_EQ(value("S", bdl::Cmd::SPACE, bdl::Pos::SPACE::PEOPLE_HG_SENS), realWord(240.0f));
}

// The value listing hidden by the print level or shown: the same reports of
// unset values, word for word, and the same counts of errors, warnings and
// cautions.
TEST_F(ReadingRoad, HiddenValueListingReportsAsTheShownOne)
{
    struct Read
    {
        std::vector<std::string> reports;
        std::array<std::int32_t, 3> counts;
        bool listed;
    };
    const auto readAt = [&](const std::string& diagnostic) {
        read("INPUT LOADS ..\n" + diagnostic +
            "\"C\" = CONSTRUCTION TYPE = LAYERS ..\n"
            "\"Wall L\" = LAYERS MATERIAL = ( \"Gypsum Board 1/2in\" ) ..\n"
            "\"CU\" = CONSTRUCTION TYPE = U-VALUE U-VALUE = 0.2 LAYERS = \"Wall L\" ..\n"
            "\"M\" = MATERIAL THICKNESS = 0.5 CONDUCTIVITY = 1 ..\n"
            "\"M2\" = MATERIAL LIKE \"M\" DENSITY = 100 ..\n"
            "\"F\" = FLOOR ..\n\"S\" = SPACE WIDTH = 20 DEPTH = 30 ..\n"
            "\"W\" = EXTERIOR-WALL WIDTH = 20 HEIGHT = 10 ..\n"
            "END ..\nCOMPUTE LOADS ..\nSTOP ..\n");
        Read r{{}, {ctx->reader.diag.classCount[1], ctx->reader.diag.classCount[2], ctx->reader.diag.classCount[3]},
            !lines("DATA FOR").empty()};
        for (const char* marker : {"*UNDEFINED*", "*UNUSED*"})
            for (const std::string& l : lines(marker))
                r.reports.push_back(l);
        return r;
    };
    const Read hidden = readAt("");
    ctx.reset(); // the print level a DIAGNOSTIC command sets stays with the context
    const Read shown = readAt("DIAGNOSTIC COMMENTS ..\n");
    EXPECT_FALSE(hidden.listed);
    EXPECT_TRUE(shown.listed);
    EXPECT_EQ(hidden.reports.size(), 4u) << listing();
    EXPECT_EQ(hidden.reports, shown.reports);
    EXPECT_EQ(hidden.counts, shown.counts);
    EXPECT_GT(hidden.counts[0], 0);
}

// The range check a host asks for after changing values: limits pass, one
// message for each value outside them, unset values and lists item by item.
TEST_F(ReadingRoad, RangeCheckReportsEachValueOutsideItsLimits)
{
    using namespace bdl;
    ASSERT_EQ(read("INPUT LOADS ..\n\"M\" = MATERIAL THICKNESS = 10 CONDUCTIVITY = 0 DENSITY = 5 ..\n"
                   "\"H\" = HOLIDAYS TYPE = ALTERNATE MONTHS = ( 1, 7, 12 ) DAYS = ( 1, 4, 25 ) ..\n" +
                  kBuilding + "END ..\nSTOP ..\n"),
        0)
        << listing();
    const auto counts = [&] { return std::pair{ctx->reader.diag.classCount[1], ctx->reader.diag.classCount[3]}; };
    const auto check = [&](int kind, const std::string& name) {
        const auto before = counts();
        RANGECHK(*ctx, kind, component(name, kind));
        return std::pair{counts().first - before.first, counts().second - before.second};
    };
    const std::int32_t m = component("M", Cmd::MATERIAL);
    const std::int32_t base = componentBlock(*ctx, m, Cmd::MATERIAL) + ctx->command(Cmd::MATERIAL).headerWords();
    const std::int32_t L = ctx->command(Cmd::MATERIAL).valueLength();
    // 10 is the maximum of THICKNESS and 0 the minimum of CONDUCTIVITY.
    EXPECT_EQ(check(Cmd::MATERIAL, "M"), std::pair(0, 0));
    const auto set = [&](int pos, Word v) { ctx->ia[base + 2 * L + pos] = v; };
    set(Pos::MATERIAL::THICKNESS, realWord(10.5f)); // above the maximum: the maximum-only message
    set(Pos::MATERIAL::CONDUCTIVITY, realWord(-1.0f)); // below the minimum
    EXPECT_EQ(check(Cmd::MATERIAL, "M"), std::pair(1, 1));
    set(Pos::MATERIAL::THICKNESS, kMarkRequired); // unset: not checked
    set(Pos::MATERIAL::CONDUCTIVITY, realWord(0.5f));
    ctx->ia[base + Pos::MATERIAL::DENSITY] = 0; // status 0: not checked
    set(Pos::MATERIAL::DENSITY, realWord(5000.0f));
    EXPECT_EQ(check(Cmd::MATERIAL, "M"), std::pair(0, 0));

    // A list of three months with one above 12: one message.
    const std::int32_t h = component("H", Cmd::HOLIDAYS);
    const std::int32_t hBase = componentBlock(*ctx, h, Cmd::HOLIDAYS) + ctx->command(Cmd::HOLIDAYS).headerWords();
    const ListRec list =
        listBlockAt(*ctx, ctx->ia[hBase + 2 * ctx->command(Cmd::HOLIDAYS).valueLength() + Pos::HOLIDAYS::MONTHS]);
    ASSERT_EQ(list.inUse(), 3);
    EXPECT_EQ(check(Cmd::HOLIDAYS, "H"), std::pair(0, 0));
    list.element(1) = realWord(13.0f);
    EXPECT_EQ(check(Cmd::HOLIDAYS, "H"), std::pair(1, 0));
}

// Holiday dates and glass records typed in the input are in force after the
// read, lists and all.
TEST_F(ReadingRoad, TypedHolidaysAndGlassRecordsAreKept)
{
    using namespace bdl;
    ASSERT_EQ(read("INPUT LOADS ..\n"
                   "\"H\" = HOLIDAYS TYPE = ALTERNATE MONTHS = ( 1, 7, 12 ) DAYS = ( 1, 4, 25 ) ..\n"
                   "\"9000\" = GLASS-TYPE-CODE NLAYER = 2 U-CENTER = 2.7 ..\n" +
                  kBuilding + "END ..\nSTOP ..\n"),
        0)
        << listing();
    const auto list = [&](int pos) {
        std::vector<float> out;
        for (const Word w : listBlockIn(*ctx, value("H", Cmd::HOLIDAYS, pos)).elements())
            out.push_back(REALVIEW(w));
        return out;
    };
    EXPECT_EQ(list(Pos::HOLIDAYS::MONTHS), (std::vector<float>{1, 7, 12}));
    EXPECT_EQ(list(Pos::HOLIDAYS::DAYS), (std::vector<float>{1, 4, 25}));
    EXPECT_EQ(symbolAt(*ctx, value("H", Cmd::HOLIDAYS, Pos::HOLIDAYS::TYPE)).ordinal(), Code::HOLIDAY_TYPE_ALTERNATE);
    EXPECT_FLOAT_EQ(REALVIEW(value("9000", Cmd::GLASS_TYPE_CODE, Pos::GLASS_TYPE_CODE::NLAYER)), 2.0f);
    EXPECT_FLOAT_EQ(REALVIEW(value("9000", Cmd::GLASS_TYPE_CODE, Pos::GLASS_TYPE_CODE::U_CENTER)), 2.7f);
}

// A fault inside a fetched library entry is shown on the entry's own line,
// named by the library file and its line number there.
TEST_F(ReadingRoad, LibraryFaultNamesTheLibraryFileAndLine)
{
    const std::string user = "$LIBRARY-NAME Custom\n$UNITS ENGLISH\n" +
        test::libraryEntry("Good Mat", "MATERIAL", "   THICKNESS = 1") +
        test::libraryEntry("Bad Mat", "MATERIAL", "   THICKNESS = 1\n   BOGUS = 2");
    EXPECT_EQ(read("INPUT LOADS ..\n\"X\" = MATERIAL LIBRARY-ENTRY \"Bad Mat\" ..\nEND ..\nSTOP ..\n", user), 1);
    const auto named = lines("library file : ");
    ASSERT_EQ(named.size(), 1u) << listing();
    EXPECT_NE(named[0].find((dir.path() / "user.lib").string() + " line 8"), std::string::npos) << named[0];
    EXPECT_EQ(lines("*   8 *    BOGUS = 2").size(), 1u) << listing();
}

// A component past its command's capacity gets the capacity message and no
// other: the rest of the command is passed over.
TEST_F(ReadingRoad, ComponentPastCapacityGetsOneDiagnostic)
{
    EXPECT_EQ(read("INPUT LOADS ..\n"
                   "\"H1\" = HOLIDAYS TYPE = OFFICIAL-US ..\n"
                   "\"H2\" = HOLIDAYS TYPE = OFFICIAL-US ..\n"
                   "\"H3\" = HOLIDAYS TYPE = ALTERNATE MONTHS = ( 1 ) DAYS = ( 1 ) ..\n"
                   "HOLIDAYS TYPE = NONE ..\n"
                   "END ..\nSTOP ..\n"),
        2)
        << listing();
    EXPECT_EQ(lines("EXCEEDED MAXIMUM FOR THIS ITEM OF 2").size(), 2u) << listing();
    EXPECT_TRUE(lines("NAME IS REQUIRED").empty()) << listing();
    EXPECT_TRUE(lines("UNKNOWN").empty()) << listing();
}

// Text past column 80 is not read, with one caution for the card; a
// byte-order mark before the first card is skipped.
TEST_F(ReadingRoad, CardEdgeCautionAndByteOrderMark)
{
    std::string longCard = "\"S\" = SPACE WIDTH = 20 DEPTH = 30 HEIGHT = 10";
    longCard.resize(80, ' ');
    longCard += "AREA = 600 ..";
    std::string blankTail = "\"F\" = FLOOR ..";
    blankTail.resize(100, ' ');
    const int errors = read("\xEF\xBB\xBFINPUT LOADS ..\n" + blankTail + "\n" + longCard +
        "\n..\nRUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..\nEND ..\nSTOP ..\n");
    EXPECT_EQ(errors, 0) << listing();
    const auto cautions = lines("Text past column 80");
    ASSERT_EQ(cautions.size(), 1u) << listing();
    EXPECT_NE(cautions[0].find("of line 3 is not read"), std::string::npos) << cautions[0];
    EXPECT_NE(component("S", bdl::Cmd::SPACE), 0);
    EXPECT_EQ(lines("*   1 * INPUT LOADS ..").size(), 1u) << listing();
}

// PARAMETRIC-INPUT reads the parametric section, then the earlier INPUT
// section again from the input file: a parameter the parametric section sets
// stays in force over the earlier definition, so the re-read values take it.
TEST_F(ReadingRoad, ParametricInputReadsTheEarlierInputAgain)
{
    EXPECT_EQ(read("INPUT LOADS ..\n"
                   "PARAMETER T = 10 ..\n"
                   "BUILD-PARAMETERS AZIMUTH = T ..\n" +
                  kBuilding +
                  "END ..\nCOMPUTE LOADS ..\n"
                  "PARAMETRIC-INPUT LOADS ..\n"
                  "DIAGNOSTIC COMMENTS ..\n"
                  "PARAMETER T = 30 ..\n"
                  "END ..\nCOMPUTE LOADS ..\nSTOP ..\n"),
        0)
        << listing();
    // The value listing of the re-read component shows the parametric value
    // (the test building's own azimuths are defaults).
    std::vector<std::string> azimuth;
    for (const std::string& l : lines("AZIMUTH          ="))
        if (l.rfind("-INPUT", 0) == 0)
            azimuth.push_back(l);
    ASSERT_EQ(azimuth.size(), 1u) << listing();
    EXPECT_NE(azimuth[0].find("30.0000"), std::string::npos) << azimuth[0];
    // The earlier section's cards were read a second time, in the second run.
    EXPECT_EQ(lines("BUILD-PARAMETERS AZIMUTH = T ..").size(), 2u) << listing();
    EXPECT_EQ(lines("BDL RUN   2").size(), 1u) << listing();
}

// An expression that cannot be evaluated is reported against its own
// keyword, whichever command holds it (the engine and the listing count
// keywords alike).
TEST_F(ReadingRoad, ExpressionErrorNamesItsKeyword)
{
    struct Case
    {
        const char* command;
        const char* named; // the keyword and the component
    };
    const Case cases[] = {
        {"SITE-PARAMETERS LATITUDE = {40/0} ..", " LATITUDE in SITE-PARAMETERS number 1 has "},
        {"BUILD-PARAMETERS AZIMUTH = {30/0} ..", " AZIMUTH in BUILD-PARAMETERS number 1 has "},
        {"\"Room 2\" = SPACE HEIGHT = 10 DEPTH = {30/0} ..", " DEPTH in Room 2 has "},
        {"\"Mat\" = MATERIAL THICKNESS = {1/0}\n   CONDUCTIVITY = 1 DENSITY = 5 SPECIFIC-HEAT = 0.2 ..",
            " THICKNESS in Mat has "},
        {"\"Floor 2\" = FLOOR SPACE-HEIGHT = {10/0} ..", " SPACE-HEIGHT in Floor 2 has "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        read("INPUT LOADS ..\n" + kBuilding + c.command + "\nEND ..\nSTOP ..\n");
        // The first line of the only error: "*ERROR*****" and the text.
        std::vector<std::string> reported;
        for (const std::string& l : lines("*ERROR*****"))
            if (l.size() > 11 && l[11] != '*')
                reported.push_back(l);
        EXPECT_EQ(reported.size(), 1u) << listing();
        if (!reported.empty()) {
            EXPECT_NE(reported[0].find(c.named), std::string::npos) << listing();
        }
    }
}

// An expression that names a library entry has it fetched while the
// component is evaluated, whether the name is new to the model or one the
// tables already know; the cards after it keep their line numbers in the
// echo and in later diagnostics.
TEST_F(ReadingRoad, LibraryFetchByAnExpressionKeepsTheLineNumbers)
{
    struct Case
    {
        const char* command; // two cards
        const char* entry;
        int kind;
    };
    const Case cases[] = {
        {"\"Lyrs\" = LAYERS MATERIAL = ( \"Gypsum Board 1/2in\",\n"
         "   {SymIndex(\"Brick Common 4in\", \"LAYERS\", \"MATERIAL\")} ) ..",
            "Brick Common 4in", bdl::Cmd::MATERIAL},
        {"\"Meters\" = MASTER-METERS\n"
         "   MSTR-ELEC-METER = {SymIndex(\"EM1\", \"MASTER-METERS\", \"MSTR-ELEC-METER\")} ..",
            "EM1", bdl::Cmd::ELEC_METER},
    };
    std::string longCard = "\"Room 2\" = SPACE HEIGHT = 10";
    longCard.resize(80, ' ');
    longCard += "AREA = 600 ..";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(
            read("INPUT LOADS ..\n" + std::string(c.command) + "\n" + kBuilding + longCard + "\n..\nEND ..\nSTOP ..\n"),
            0)
            << listing();
        EXPECT_NE(component(c.entry, c.kind), 0) << listing();
        EXPECT_EQ(lines("*   4 * \"Test Floor\" = FLOOR ..").size(), 1u) << listing();
        EXPECT_TRUE(lines(" ******* ").empty()) << listing(); // a line number too large for the echo
        const auto cautions = lines("Text past column 80");
        ASSERT_EQ(cautions.size(), 1u) << listing();
        EXPECT_NE(cautions[0].find("of line 7 is not read"), std::string::npos) << cautions[0];
    }
}

} // namespace
} // namespace parsek
