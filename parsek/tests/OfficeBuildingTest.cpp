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

class OfficeBuilding : public ::testing::Test
{
protected:
    OfficeBuilding() : ctx(std::make_unique<ParsekContext>())
    {
        ctx->setHost(&host);
        for (const char* f : {"office.inp", "office-materials.inc", "user.lib"})
            fs::copy_file(kData / f, dir.path() / f);
        initBdl(*ctx);
        ctx->block.words[0] = 1;
        test::setRunNames(ctx->block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/",
            dir.path().string() + "/", "office.inp", (dir.path() / "user.lib").string());
    }

    int read()
    {
        // Include files are named relative to the folder the input is read in.
        const fs::path cwd = fs::current_path();
        fs::current_path(dir.path());
        const int result = readBdl(*ctx);
        fs::current_path(cwd);
        return result;
    }

    std::int32_t component(const std::string& name, int kind)
    {
        std::array<Word, kNameWords> words{};
        packText(name, words);
        const std::int32_t symbol = SYMFIND(*ctx, words);
        if (symbol == 0)
            return 0;
        return ctx->command(kind).firstComponent() + symbolRec(*ctx, symbol).ordinal() - 1;
    }
    // Value in force and status code of a keyword position.
    Word value(const std::string& name, int kind, int pos)
    {
        const std::int32_t c = component(name, kind);
        EXPECT_NE(c, 0) << name;
        const std::int32_t base = componentBlock(*ctx, c, kind) + ctx->command(kind).headerWords();
        return ctx->ia[base + 2 * ctx->command(kind).valueLength() + pos];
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

TEST_F(OfficeBuilding, ReadsWithoutErrorsAndTheListingIsGolden)
{
    EXPECT_EQ(read(), 0);
    const std::string listing = stableListing(dir.path() / "office.BDL");
    EXPECT_EQ(listing.find("*ERROR*"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("*WARNING*"), std::string::npos) << listing;
    const fs::path golden = kData / "office.listing";
    if (std::getenv("PARSEK_UPDATE_GOLDEN") != nullptr)
        std::ofstream(golden) << listing;
    EXPECT_EQ(listing, test::readFile(golden)) << "set PARSEK_UPDATE_GOLDEN=1 to accept a deliberate change";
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
