// The reading road end to end: the test building read by READ_BDL with the
// installed keyword table file and default library.
#include "bdl/BDLKeys.h"
#include "components/CommandReaders.h"
#include "control/ComponentData.h"
#include "control/RunSetup.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "expr/ErrorReport.h"
#include "expr/ValueAccess.h"

#include "ExprRequests.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>

namespace parsek {
namespace {

namespace fs = std::filesystem;
namespace Pos = bdl::Pos;

const fs::path kData = fs::path(PARSEK_TEST_DATA) / "office";
const fs::path kMacroData = fs::path(PARSEK_TEST_DATA) / "macro";

class OfficeBuilding : public ::testing::Test
{
protected:
    OfficeBuilding() : ctx(std::make_unique<ParsekContext>())
    {
        ctx->setHost(&host);
        test::copyTestData("office", dir.path());
        test::copyTestData("macro", dir.path());
        initBdl(*ctx);
        ctx->block.words[0] = 1;
        input("office.inp");
    }

    void input(const std::string& name) { test::setRunIn(ctx->block, dir.path(), name); }

    int read() { return test::readIn(*ctx, dir.path()); }

    std::int32_t component(const std::string& name, int kind) { return test::namedComponent(*ctx, name, kind); }
    // Value in force and status code of a keyword position.
    Word value(const std::string& name, int kind, int pos)
    {
        const std::int32_t c = component(name, kind);
        EXPECT_NE(c, 0) << name;
        return test::valueInForce(*ctx, c, kind, pos);
    }
    int status(const std::string& name, int kind, int pos)
    {
        const std::int32_t c = component(name, kind);
        const std::int32_t base = componentBlock(*ctx, c, kind) + ctx->command(kind).headerWords();
        return BITSGET(1, 5, ctx->ia[base + pos]);
    }
    float real(const std::string& name, int kind, int pos) { return REALVIEW(value(name, kind, pos)); }

    test::ScratchDir dir;
    test::RecordingHost host;
    std::unique_ptr<ParsekContext> ctx;
};

// The listing with its clock time masked.
std::string stableListing(const fs::path& path)
{
    std::string out;
    for (std::string line : test::readLines(path)) {
        line = std::regex_replace(line, std::regex(R"(\d+/\d+/\d{4} +\d+:\d\d:\d\d)"), "<date and time>");
        out += line + "\n";
    }
    return out;
}

void expectGolden(const std::string& listing, const fs::path& golden)
{
    if (std::getenv("PARSEK_UPDATE_GOLDEN") != nullptr)
        std::ofstream(golden) << listing;
    EXPECT_EQ(listing, test::readFile(golden)) << "set PARSEK_UPDATE_GOLDEN=1 to accept a deliberate change";
}

TEST_F(OfficeBuilding, ReadsWithoutErrorsAndTheListingIsGolden)
{
    EXPECT_EQ(read(), 0);
    const std::string listing = stableListing(dir.path() / "office.BDL");
    EXPECT_EQ(listing.find("*ERROR*"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("*WARNING*"), std::string::npos) << listing;
    expectGolden(listing, kData / "office.listing");
}

// The building written with macros and conditionals reads to the same
// components, value for value and status for status.
TEST_F(OfficeBuilding, MacroVariantReadsToTheSameComponents)
{
    using namespace bdl;
    const std::vector<std::pair<std::string, int>> components = {{"Occ WD", Cmd::DAY_SCHEDULE_QV},
        {"Occ WE", Cmd::DAY_SCHEDULE_QV}, {"Occ Week", Cmd::WEEK_SCHEDULE_QV}, {"Ext Wall", Cmd::CONSTRUCTION},
        {"Ext Wall North", Cmd::CONSTRUCTION}, {"Ext Wall Shaded", Cmd::CONSTRUCTION}, {"Roof Cons", Cmd::CONSTRUCTION},
        {"Wood Door Solid 1-3/4in", Cmd::CONSTRUCTION}, {"Window Glass", Cmd::GLASS_TYPE},
        {"Single Clear 1/4in", Cmd::GLASS_TYPE}, {"Floor 1", Cmd::FLOOR}, {"Floor 2", Cmd::FLOOR},
        {"Office 1", Cmd::SPACE}, {"Lobby", Cmd::SPACE}, {"Office 2", Cmd::SPACE}, {"Conference", Cmd::SPACE},
        {"Office Loads", Cmd::SPACE_CONDITIONS}, {"Office 1 South", Cmd::EXTERIOR_WALL},
        {"Office 1 North", Cmd::EXTERIOR_WALL}, {"Lobby East", Cmd::EXTERIOR_WALL},
        {"Office 2 South", Cmd::EXTERIOR_WALL}, {"Conference West", Cmd::EXTERIOR_WALL},
        {"Office 1 S Win", Cmd::WINDOW}, {"Office 1 N Win", Cmd::WINDOW}, {"Office 2 S Win", Cmd::WINDOW},
        {"Conference W Win", Cmd::WINDOW}, {"Office 1 Door", Cmd::DOOR}, {"Lobby Entrance", Cmd::DOOR},
        {"Lobby Office 1", Cmd::INTERIOR_WALL}, {"Office 2 Roof", Cmd::ROOF}};
    const auto blocks = [&] {
        std::vector<std::vector<Word>> out;
        for (const auto& [name, command] : components) {
            // An alias command's components are its target's.
            const int kind = ctx->command(command).capacity() < 0 ? -ctx->command(command).capacity() : command;
            const std::int32_t c = component(name, kind);
            EXPECT_NE(c, 0) << name;
            if (c == 0) {
                out.emplace_back();
                continue;
            }
            const std::int32_t base = componentBlock(*ctx, c, kind) + ctx->command(kind).headerWords();
            const WordsIn words = ctx->ia.span(base, 3 * ctx->command(kind).valueLength());
            out.emplace_back(words.begin(), words.end());
        }
        return out;
    };
    ASSERT_EQ(read(), 0);
    const auto plain = blocks();
    const std::int32_t plainSymbols = ctx->tables.symbolControl[0];

    ctx = std::make_unique<ParsekContext>();
    ctx->setHost(&host);
    initBdl(*ctx);
    ctx->block.words[0] = 1;
    input("office-macro.inp");
    ASSERT_EQ(read(), 0) << test::readFile(dir.path() / "office-macro.BDL");
    const auto macro = blocks();
    EXPECT_EQ(ctx->tables.symbolControl[0], plainSymbols);
    for (std::size_t k = 0; k < components.size(); ++k)
        EXPECT_EQ(macro[k], plain[k]) << components[k].first;
    // ##WRITE put the input as read, macros expanded, beside the listing.
    const std::string expanded = test::readFile(dir.path() / "office-macro.EXP");
    EXPECT_NE(expanded.find("VALUES = ( 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,\n"), std::string::npos) << expanded;
    EXPECT_NE(expanded.find("   HEIGHT       = 10\n"), std::string::npos) << expanded;
}

// A keyword error on a line of a macro's text: the listing shows the
// traceback down to the calling line, as notes on each card or, with
// ##NOTRACEBACK, as one line.
TEST_F(OfficeBuilding, MacroErrorListingsShowTheTraceback)
{
    for (const char* name : {"traceback", "notraceback"}) {
        ctx = std::make_unique<ParsekContext>();
        ctx->setHost(&host);
        initBdl(*ctx);
        ctx->block.words[0] = 1;
        input(std::string(name) + ".inp");
        EXPECT_GT(read(), 0) << name;
        const std::string listing = stableListing(dir.path() / (std::string(name) + ".BDL"));
        expectGolden(listing, kMacroData / (std::string(name) + ".listing"));
        const bool compact = std::string(name) == "notraceback";
        EXPECT_EQ(listing.find("macro traceback = ROOM : 5.") != std::string::npos, compact) << listing;
        EXPECT_EQ(listing.find("ROOM : 5.") != std::string::npos, true) << listing;
    }
}

TEST_F(OfficeBuilding, LikeAndLibraryValuesAreInPlace)
{
    ASSERT_EQ(read(), 0);
    using namespace bdl;
    // A LIKE chain: given values stay (5), liked ones are marked 9.
    EXPECT_FLOAT_EQ(real("Ext Wall North", Cmd::CONSTRUCTION, Pos::CONSTRUCTION::ABSORPTANCE), 0.5f);
    EXPECT_EQ(status("Ext Wall North", Cmd::CONSTRUCTION, Pos::CONSTRUCTION::ABSORPTANCE), 5);
    EXPECT_EQ(status("Ext Wall North", Cmd::CONSTRUCTION, Pos::CONSTRUCTION::LAYERS), 9);
    EXPECT_EQ(value("Ext Wall North", Cmd::CONSTRUCTION, Pos::CONSTRUCTION::LAYERS),
        value("Ext Wall", Cmd::CONSTRUCTION, Pos::CONSTRUCTION::LAYERS));
    EXPECT_FLOAT_EQ(real("Ext Wall Shaded", Cmd::CONSTRUCTION, Pos::CONSTRUCTION::ABSORPTANCE), 0.5f);
    EXPECT_EQ(status("Ext Wall Shaded", Cmd::CONSTRUCTION, Pos::CONSTRUCTION::ABSORPTANCE), 9);
    EXPECT_FLOAT_EQ(real("Ext Wall Shaded", Cmd::CONSTRUCTION, Pos::CONSTRUCTION::ROUGHNESS), 2.0f);
    EXPECT_FLOAT_EQ(real("Lobby", Cmd::SPACE, Pos::SPACE::DEPTH), 30.0f);
    EXPECT_EQ(status("Lobby", Cmd::SPACE, Pos::SPACE::DEPTH), 9);
    EXPECT_FLOAT_EQ(real("Lobby", Cmd::SPACE, Pos::SPACE::WIDTH), 20.0f);
    EXPECT_FLOAT_EQ(real("Conference", Cmd::SPACE, Pos::SPACE::DEPTH), 25.0f); // through Office 2
    EXPECT_FLOAT_EQ(real("Floor 2", Cmd::FLOOR, Pos::FLOOR::FLOOR_HEIGHT), 12.0f);
    EXPECT_FLOAT_EQ(real("Office 2 South", Cmd::EXTERIOR_WALL, Pos::EXTERIOR_WALL::WIDTH), 40.0f);
    EXPECT_FLOAT_EQ(real("Office 1 N Win", Cmd::WINDOW, Pos::WINDOW::HEIGHT), 5.0f);
    EXPECT_FLOAT_EQ(real("Office 1 N Win", Cmd::WINDOW, Pos::WINDOW::WIDTH), 20.0f);

    // LIBRARY-ENTRY: the entry's values count as library values (3), the
    // entries it names are fetched too.
    EXPECT_EQ(status("Roof Cons", Cmd::CONSTRUCTION, Pos::CONSTRUCTION::LAYERS), 3);
    EXPECT_NE(component("Built-up Roof R-18 Lyrs", Cmd::LAYERS), 0);
    EXPECT_FLOAT_EQ(real("Steel Deck", Cmd::MATERIAL, Pos::MATERIAL::THICKNESS), 0.005f);
    // The user library's entry wins over the default library's.
    EXPECT_FLOAT_EQ(real("Window Glass", Cmd::GLASS_TYPE, Pos::GLASS_TYPE::SHADING_COEF), 0.75f);
    EXPECT_EQ(status("Window Glass", Cmd::GLASS_TYPE, Pos::GLASS_TYPE::SHADING_COEF), 3);
    // Names only the library defines are fetched when referenced.
    EXPECT_FLOAT_EQ(real("Gypsum Board 1/2in", Cmd::MATERIAL, Pos::MATERIAL::THICKNESS), 0.0417f);
    EXPECT_NE(component("Wood Door Solid 1-3/4in", Cmd::CONSTRUCTION), 0);
    EXPECT_NE(component("Single Clear 1/4in", Cmd::GLASS_TYPE), 0);
    EXPECT_NE(component("US", Cmd::HOLIDAYS), 0);
    // Values a SPACE takes from the SPACE-CONDITIONS it names count as given.
    EXPECT_FLOAT_EQ(real("Conference", Cmd::SPACE, Pos::SPACE::TEMPERATURE), 74.0f);
    EXPECT_EQ(status("Conference", Cmd::SPACE, Pos::SPACE::TEMPERATURE), 5);
    EXPECT_FLOAT_EQ(real("Conference", Cmd::SPACE, Pos::SPACE::PEOPLE_HG_SENS), 230.0f);
    EXPECT_EQ(status("Conference", Cmd::SPACE, Pos::SPACE::PEOPLE_HG_SENS), 5);
    EXPECT_FLOAT_EQ(real("Office 1", Cmd::SPACE, Pos::SPACE::TEMPERATURE), 72.0f);
    // Keyword defaults fill what nobody gave.
    EXPECT_FLOAT_EQ(real("Office 1", Cmd::SPACE, Pos::SPACE::FLOOR_WEIGHT), 70.0f);
    EXPECT_EQ(status("Office 1", Cmd::SPACE, Pos::SPACE::FLOOR_WEIGHT), 1);
}

TEST_F(OfficeBuilding, GivenOccupancyDensitySurvivesTheDefaults)
{
    // AREA/PERSON given directly, over a LIKE, and next to a SPACE-CONDITIONS:
    // the built-in default must not wipe any of them.
    ASSERT_EQ(read(), 0);
    using namespace bdl;
    EXPECT_FLOAT_EQ(real("Office 1", Cmd::SPACE, Pos::SPACE::AREA_PERSON), 200.0f);
    EXPECT_FLOAT_EQ(real("Lobby", Cmd::SPACE, Pos::SPACE::AREA_PERSON), 100.0f);
    EXPECT_FLOAT_EQ(real("Conference", Cmd::SPACE, Pos::SPACE::AREA_PERSON), 50.0f);
}

// A sub-command on the office road: the SPACE-CONDITIONS component keeps what
// it was given, and the SPACE naming it takes those values and only those;
// what the sub-command leaves unset comes to the SPACE as it would without it.
TEST_F(OfficeBuilding, SpaceConditionsGiveOnlyTheirGivenValues)
{
    ASSERT_EQ(read(), 0);
    using namespace bdl;
    ASSERT_NE(component("Office Loads", Cmd::SPACE_CONDITIONS), 0);
    // The sub-command's arrays start at its first keyword, TEMPERATURE; it
    // keeps the values it was given, status and all, and is never defaulted.
    const std::int32_t loads = component("Office Loads", Cmd::SPACE_CONDITIONS);
    const std::int32_t base =
        componentBlock(*ctx, loads, Cmd::SPACE_CONDITIONS) + ctx->command(Cmd::SPACE_CONDITIONS).headerWords();
    const std::int32_t length = ctx->command(Cmd::SPACE_CONDITIONS).valueLength();
    const auto given = [&](int pos) {
        const std::int32_t k = pos - Pos::SPACE_CONDITIONS::TEMPERATURE + 1;
        return std::pair{BITSGET(1, 5, ctx->ia[base + k]), REALVIEW(ctx->ia[base + length + k])};
    };
    EXPECT_EQ(given(Pos::SPACE_CONDITIONS::TEMPERATURE), std::pair(5, 74.0f));
    EXPECT_EQ(given(Pos::SPACE_CONDITIONS::PEOPLE_HG_SENS), std::pair(5, 230.0f));
    EXPECT_EQ(given(Pos::SPACE_CONDITIONS::LIGHTING_W_AREA).first, 0);
    // Given by the sub-command: taken over the LIKE chain's value.
    EXPECT_FLOAT_EQ(real("Conference", Cmd::SPACE, Pos::SPACE::PEOPLE_HG_SENS), 230.0f);
    EXPECT_EQ(status("Conference", Cmd::SPACE, Pos::SPACE::PEOPLE_HG_SENS), 5);
    // Not given by it: still the LIKE chain's (Office 2, from Office 1).
    EXPECT_FLOAT_EQ(real("Conference", Cmd::SPACE, Pos::SPACE::LIGHTING_W_AREA), 1.0f);
    EXPECT_EQ(status("Conference", Cmd::SPACE, Pos::SPACE::LIGHTING_W_AREA), 9);
    EXPECT_FLOAT_EQ(real("Conference", Cmd::SPACE, Pos::SPACE::EQUIPMENT_W_AREA), 0.75f);
    // A SPACE that names none keeps its own values and defaults.
    EXPECT_NE(real("Office 2", Cmd::SPACE, Pos::SPACE::PEOPLE_HG_SENS), 230.0f);
    EXPECT_NE(status("Office 2", Cmd::SPACE, Pos::SPACE::PEOPLE_HG_SENS), 5);
    EXPECT_FLOAT_EQ(real("Office 2", Cmd::SPACE, Pos::SPACE::TEMPERATURE), 72.0f);
}

// A value changed as the host changes one: a set-value request through the
// exported dispatcher, then the component read back.
TEST_F(OfficeBuilding, SetValueRequestChangesAValue)
{
    ASSERT_EQ(read(), 0);
    using namespace bdl;
    const std::int32_t office = component("Office 1", Cmd::SPACE);
    const std::int32_t keyword =
        ctx->command(Cmd::SPACE).firstKeywordRow() + KwNum::SPACE::TEMPERATURE - ctx->command(1).firstKeywordRow();
    BDLRequestBlock& rb = *requestBlock(*ctx);
    const auto request = [&](float v) {
        test::fillSetValue(rb, Cmd::SPACE, keyword, office, v);
        EXPECT_EQ(bdlExpGlobal(*ctx), 0);
        return rb.result;
    };
    EXPECT_EQ(request(68.0f), 3);
    EXPECT_EQ(rb.errorCount, 0);
    EXPECT_FLOAT_EQ(real("Office 1", Cmd::SPACE, Pos::SPACE::TEMPERATURE), 68.0f);
    ValueBuffer reread;
    EXPECT_EQ(expr::RetrieveValue(*ctx, Cmd::SPACE, keyword, reread, office, 0, 2), 5);
    EXPECT_FLOAT_EQ(REALVIEW(reread.word(0)), 68.0f);
    EXPECT_FLOAT_EQ(real("Conference", Cmd::SPACE, Pos::SPACE::TEMPERATURE), 74.0f);

    EXPECT_EQ(request(-60.0f), 0);
    EXPECT_EQ(rb.errorCount, 1);
    EXPECT_EQ(rb.errors[0].code, office);
    EXPECT_EQ(rb.errors[0].start, keyword);
    EXPECT_EQ(expr::errorMessage(rb.errors[0]), "Range Checking Violation: Value must be >= -50");
    EXPECT_FLOAT_EQ(real("Office 1", Cmd::SPACE, Pos::SPACE::TEMPERATURE), 68.0f);
}

} // namespace
} // namespace parsek
