// Weighting factors through the command loop: standard and custom factors
// of spaces read from BDL text, the fallbacks to the 70 lb/ft2 table, the
// surface records of the custom computation, the summary listing and the
// weighting-factor section of the simulation data file.
#include "data/WeightingFactors.h"
#include "data/CustomWeighting.h"
#include "data/StdWriter.h"
#include "stdfile/StdCheck.h"

#include "DataFixture.h"

#include <cmath>
#include <iostream>

namespace parsek {
namespace {

namespace fs = std::filesystem;
namespace Cmd = bdl::Cmd;
using namespace stdfile;

class WeightingFactors : public ::testing::Test, public test::DataProcessor
{
protected:
    // The 31 factors in the space's weighting-factor component.
    // The 31 factors of a weighting-factor component, or of the one a
    // space's check gave the space of that name.
    WfBlock factors(const std::string& wf)
    {
        WfBlock b{};
        std::int32_t c = component(wf, Cmd::WEIGHTING_FACTOR);
        if (c == 0) {
            const std::int32_t space = component(wf, Cmd::SPACE);
            const Word symbol = space > 0 ? third(space, Cmd::SPACE, bdl::Pos::SPACE::WEIGHTING_FACTOR) : Word{0};
            const std::int32_t ordinal = symbol > 0 ? symbolRec(ctx, symbol).ordinal() : 0;
            c = ordinal > 0 ? ctx.command(Cmd::WEIGHTING_FACTOR).firstComponent() + ordinal - 1 : 0;
        }
        EXPECT_NE(c, 0) << wf;
        for (int k = 1; k <= kWfBlockWords; ++k)
            b[static_cast<std::size_t>(k - 1)] = REALVIEW(third(c, Cmd::WEIGHTING_FACTOR, k));
        return b;
    }
    static WfBlock table(float fw, int lighting = 1) { return WFSTD(fw, lighting); }
    std::int32_t ordinal(const std::string& space)
    {
        return component(space, Cmd::SPACE) - ctx.command(Cmd::SPACE).firstComponent() + 1;
    }
};

const char* const kCommon = R"(
"F1" = FLOOR ..
RUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..
"Heavy" = CONSTRUCTION TYPE = U-VALUE U-VALUE = 0.1 ..
"Thin" = CONSTRUCTION TYPE = U-VALUE U-VALUE = 2 ..
)";

TEST_F(WeightingFactors, FloorWeightsGiveTheTablesAndFailedCustomFactorsTheMediumTable)
{
    read(std::string(kCommon) + R"(
"Light" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 FLOOR-WEIGHT = 30 ..
"One wall" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 FLOOR-WEIGHT = 0 ..
"W1" = EXTERIOR-WALL CONSTRUCTION = "Heavy" WIDTH = 10 HEIGHT = 10 ..
"No storage" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10
   FLOOR-WEIGHT = 0 ..
"W2" = EXTERIOR-WALL CONSTRUCTION = "Heavy" WIDTH = 10 HEIGHT = 10 ..
"W3" = EXTERIOR-WALL CONSTRUCTION = "Heavy" WIDTH = 10 HEIGHT = 10
   AZIMUTH = 90 ..
"Fractions" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 FLOOR-WEIGHT = 0 ..
"W4" = EXTERIOR-WALL CONSTRUCTION = "Heavy" WIDTH = 10 HEIGHT = 10
   SOLAR-FRACTION = 1.2 ..
"W5" = EXTERIOR-WALL CONSTRUCTION = "Heavy" WIDTH = 10 HEIGHT = 10
   AZIMUTH = 90 ..
)",
        0);
    const std::string text = listing();
    EXPECT_EQ(count(text, "fewer than two opaque surfaces"), 1) << text;
    EXPECT_EQ(count(text, "delayed walls"), 1) << text;
    EXPECT_EQ(count(text, "Custom weighting factors cannot be calculated for space"), 1) << text;
    EXPECT_EQ(factors("Light"), table(30.0f));
    // No unit conversion touches the 70 of the fallback.
    for (const char* wf : {"One wall", "No storage", "Fractions"})
        EXPECT_EQ(factors(wf), table(70.0f)) << wf;
    EXPECT_EQ(status(component("Weighting Factor   1", Cmd::WEIGHTING_FACTOR), Cmd::WEIGHTING_FACTOR, 31), 1);
}

TEST_F(WeightingFactors, FactorsTheUserGaveStayAndTheSectionCarriesEveryComponent)
{
    read(std::string(kCommon) + R"(
"WF given" = WEIGHTING-FACTOR AIR-TEMP-WF = (0.3, -0.3, 0, 0, -0.8, 0) ..
"Given" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10
   WEIGHTING-FACTOR = "WF given" ..
"Heavy room" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10
   FLOOR-WEIGHT = 130 LIGHTING-TYPE = REC-FLUOR-RV ..
)",
        0);
    EXPECT_FLOAT_EQ(factors("WF given")[0], 0.3f);
    EXPECT_FLOAT_EQ(factors("WF given")[4], -0.8f);
    EXPECT_EQ(factors("Heavy room"), table(130.0f, 3));
    const StdFile f = decoded();
    EXPECT_EQ(f.loads.header.view.i(loadsheader::NWF), 2);
    for (const Finding& finding : checkStdFile(f))
        if (finding.field != "NSP")
            ADD_FAILURE() << formatFinding(finding);
}

TEST_F(WeightingFactors, LightHeatDestinationsAreCheckedAndSunspacesComeFirst)
{
    read(std::string(kCommon) + R"(
"Office" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 ..
"Store" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10
   ZONE-TYPE = UNCONDITIONED LIGHT-DEST-SPACE = "Sun" ..
"Hall" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10
   ZONE-TYPE = UNCONDITIONED LIGHT-DEST-SPACE = "Sun" ..
"Sun" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10
   ZONE-TYPE = UNCONDITIONED SUNSPACE = YES ..
"Attic" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10
   ZONE-TYPE = UNCONDITIONED LIGHT-DEST-SPACE = "Office" ..
)",
        1);
    LoadsBuild b;
    WFBUILD(ctx, b, 1);
    const std::string text = listing();
    EXPECT_EQ(count(text, "is a SUNSPACE"), 2) << text;
    EXPECT_EQ(count(text, "is a CONDITIONED ZONE"), 1) << text;
    EXPECT_EQ(b.ISPLST, (std::vector<std::int32_t>{4, 1, 2, 3, 5}));
}

TEST_F(WeightingFactors, WallParametersRecordsCarryTheirLengthAndOffset)
{
    read(std::string(kCommon) + R"(
"Room" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 ..
"WP1" = WALL-PARAMETERS FOR = T-W-V ..
"WP2" = WALL-PARAMETERS FOR = T-W-V ..
)",
        0);
    const int kind = Cmd::WALL_PARAMETERS;
    const std::int32_t length = ctx.command(kind).valueLength();
    const std::int32_t wp2 = component("WP2", kind);
    ASSERT_NE(wp2, 0);
    EXPECT_EQ(ctx.ia[componentBlock(ctx, wp2, kind) + 4], length + 5 + 1); // its record's offset
    const StdFile f = decoded();
    ASSERT_TRUE(f.loads.complete());
    const auto& section = f.loads.sections[kWallParameters];
    EXPECT_EQ(section.count, 2);
    EXPECT_EQ(section.words, ctx.run.wallParamsLength);
    ASSERT_EQ(section.items.size(), 2u);
    EXPECT_EQ(section.item(1).i(wallparameters::Length), length + 5);
    EXPECT_EQ(unpackText(WordsIn(section.data.data(), 4), 16), "WP1             ");
    for (const Finding& finding : checkStdFile(f))
        if (finding.field != "NSP")
            ADD_FAILURE() << formatFinding(finding);
}

TEST_F(WeightingFactors, SurfaceRecordsOfAWallWithAWindowAndADoor)
{
    read(std::string(kCommon) + R"(
"Room" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 FLOOR-WEIGHT = 0 ..
"Wall" = EXTERIOR-WALL CONSTRUCTION = "Heavy" WIDTH = 10 HEIGHT = 10
   SOLAR-FRACTION = 0.5 ..
"Win" = WINDOW WIDTH = 5 HEIGHT = 4 ..
"Door" = DOOR CONSTRUCTION = "Heavy" WIDTH = 2 HEIGHT = 5 ..
"Partition" = INTERIOR-WALL NEXT-TO = "Room" CONSTRUCTION = "Thin"
   AREA = 50 INT-WALL-TYPE = INTERNAL ..
)",
        1);
    // Loads mode 2 keeps the fractions as the records made them.
    const WfSpaceData d = WFDATA(ctx, ordinal("Room"), 2);
    ASSERT_EQ(d.room.NSURF, 4);
    const auto& s = d.room.surfaces;
    EXPECT_FLOAT_EQ(s[0].AW, 70.0f);
    EXPECT_FLOAT_EQ(s[0].Q, 0.4375f);
    EXPECT_EQ(s[1].IST, 4);
    EXPECT_FLOAT_EQ(s[1].AW, 20.0f);
    EXPECT_EQ(s[2].IST, 5);
    EXPECT_FLOAT_EQ(s[2].Q, 0.0625f);
    // A type-4 interior wall counts both faces; its resistance never drops below 0.05.
    EXPECT_EQ(s[3].IST, 2);
    EXPECT_FLOAT_EQ(s[3].AW, 100.0f);
    EXPECT_FLOAT_EQ(s[3].RVAL, 0.05f);
    EXPECT_EQ(d.NOPQ, 2);
    // The wall and its window and door do not see each other.
    const std::size_t n = static_cast<std::size_t>(d.room.NSURF + 1);
    EXPECT_EQ(d.room.visibility[1 * n + 0], 0.0f);
    EXPECT_EQ(d.room.visibility[2 * n + 1], 0.0f);
    EXPECT_EQ(d.room.visibility[3 * n + 0], 1.0f);
    EXPECT_TRUE(std::isfinite(d.room.RINF));
}

// Windows in an air-tight wall next to a sunspace: each window's
// reflectance is weighed by its own area, and the wall keeps what they leave.
TEST_F(WeightingFactors, SunspaceWindowsWeighTheirOwnArea)
{
    read(std::string(kCommon) + R"(
"Clear" = GLASS-TYPE TYPE = SHADING-COEF SHADING-COEF = 0.8
   GLASS-CONDUCT = 1.1 ..
"Sun" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 SUNSPACE = YES ..
"Room" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 ..
"Glazed" = INTERIOR-WALL NEXT-TO = "Sun" CONSTRUCTION = "Heavy"
   AREA = 100 ..
"Outer" = EXTERIOR-WALL CONSTRUCTION = "Heavy" WIDTH = 10 HEIGHT = 10 ..
"Small" = WINDOW GLASS-TYPE = "Clear" WIDTH = 2 HEIGHT = 2 ..
"Large" = WINDOW GLASS-TYPE = "Clear" WIDTH = 5 HEIGHT = 4 ..
)",
        1);
    // Hang both windows in the interior wall.
    const std::int32_t wall = component("Glazed", Cmd::INTERIOR_WALL);
    for (const char* w : {"Small", "Large"})
        componentRec(ctx, component(w, Cmd::WINDOW)).parent() = wall;
    const WfSpaceData d = WFDATA(ctx, ordinal("Room"), 2);
    const float reflectance = 0.5f - 0.35f * 0.8f;
    EXPECT_FLOAT_EQ(d.rhowt, reflectance * (4.0f + 20.0f));
    EXPECT_FLOAT_EQ(d.atwin, 0.0f);
    ASSERT_EQ(d.room.NSURF, 4); // the exterior wall, then the interior wall and its windows
    EXPECT_EQ(d.room.surfaces[2].IST, -4);
    EXPECT_EQ(d.room.surfaces[3].IST, -4);
    EXPECT_FLOAT_EQ(d.room.surfaces[1].AW, 100.0f - 24.0f);
}

TEST_F(WeightingFactors, TheFloorAreaIsTheSpacesOwnInEveryLoadsMode)
{
    read(std::string(kCommon) + R"(
"A" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 ..
"A floor" = EXTERIOR-WALL CONSTRUCTION = "Heavy" WIDTH = 10
   HEIGHT = 10 TILT = 180 ..
"B" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 ..
"B wall" = EXTERIOR-WALL CONSTRUCTION = "Heavy" WIDTH = 10
   HEIGHT = 10 ..
"B under" = UNDERGROUND-WALL CONSTRUCTION = "Heavy" AREA = 50 ..
)",
        1);
    // The floor's position class, as the wall check records it.
    const std::int32_t floor = component("A floor", Cmd::EXTERIOR_WALL);
    ctx.ia[componentBlock(ctx, floor, Cmd::EXTERIOR_WALL) + 3] = 1;
    EXPECT_FLOAT_EQ(WFDATA(ctx, ordinal("A"), 2).room.FLRFUR, 100.0f);
    EXPECT_FLOAT_EQ(WFDATA(ctx, ordinal("B"), 2).room.FLRFUR, 0.0f);
    // A position class past the three-class table counts as a wall.
    const std::int32_t under = component("B under", Cmd::UNDERGROUND_WALL);
    ctx.ia[componentBlock(ctx, under, Cmd::UNDERGROUND_WALL) + 3] = 4;
    const WfSpaceData b = WFDATA(ctx, ordinal("B"), 1);
    EXPECT_EQ(b.NWFC[0], (std::array<std::int32_t, 3>{2, 0, 0}));
    EXPECT_EQ(b.room.surfaces[1].IST, 3);
    const WfSpaceData a = WFDATA(ctx, ordinal("A"), 1);
    EXPECT_EQ(a.NWFC[0][1], 1);
    EXPECT_EQ(a.room.surfaces[0].IST, 6);
}

TEST_F(WeightingFactors, SummaryListingPutsSevenSpacesOnAPage)
{
    std::string text = kCommon;
    for (int i = 1; i <= 8; ++i)
        text += "\"Space " + std::to_string(i) + "\" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 ..\n";
    read(text, 1);
    LoadsBuild b;
    WFLIST(ctx, b);
    const std::string out = listing();
    EXPECT_EQ(count(out, "REPORT- LV-K  WEIGHTING FACTOR SUMMARY"), 2);
    EXPECT_EQ(count(out, "(CONTINUED)"), 1);
    EXPECT_EQ(count(out, std::string(130, '-')), 1);
    const auto second = out.find("(CONTINUED)");
    EXPECT_NE(out.find("Space 8", second), std::string::npos);
    EXPECT_EQ(out.find("Space 7", second), std::string::npos);
    EXPECT_EQ(count(out, " V0         "), 10);
}

// The office test building with custom weighting factors asked for on one
// space writes a file the checker accepts.
TEST(OfficeWeightingFactors, CustomFactorsOnOneSpaceWriteASoundFile)
{
    const std::string conference = "\"Conference\" = SPACE\n   LIKE \"Office 2\"\n";
    bool found = false;
    const test::BuildingRun office("office", "office.inp", [&](std::string& input) {
        const auto at = input.find(conference);
        found = at != std::string::npos;
        if (found)
            input.replace(at, conference.size(), conference + "   FLOOR-WEIGHT = 0\n");
    });
    ASSERT_TRUE(found);
    EXPECT_EQ(office.result, 0);
    ParsekContext& ctx = *office.ctx;
    const StdFile f = office.decoded();
    for (const Finding& finding : checkStdFile(f))
        if (finding.field != "NSP")
            ADD_FAILURE() << formatFinding(finding);
    // Every space got a weighting-factor component of its own from its check.
    const std::int32_t components = ctx.command(Cmd::WEIGHTING_FACTOR).componentCount();
    EXPECT_EQ(f.loads.header.view.i(loadsheader::NWF), components);
    const std::int32_t conferenceSpace = test::namedComponent(ctx, "Conference", Cmd::SPACE);
    const Word wfSymbol = test::valueInForce(ctx, conferenceSpace, Cmd::SPACE, bdl::Pos::SPACE::WEIGHTING_FACTOR);
    ASSERT_GT(wfSymbol, 0);
    const std::int32_t record = symbolRec(ctx, wfSymbol).ordinal() - 1;
    const std::string listing = test::readFile(office.output(".BDL"));
    // The custom computation ran for the one space, and either fitted its
    // factors or fell back to the medium table with its reason listed.
    float fw = 70.0f;
    const WfBlock medium = WFSTD(fw, 1);
    ASSERT_TRUE(f.loads.complete());
    const auto& section = f.loads.sections[kWeightingFactors];
    ASSERT_EQ(section.data.size(), static_cast<std::size_t>(kLWF * components));
    const std::size_t first = static_cast<std::size_t>(kLWF * record);
    EXPECT_EQ(unpackText(WordsIn(section.data.data() + first, 4), 16), "Weighting Factor");
    // The conference room has one exterior wall of its own: the custom
    // computation falls back to the medium table and the listing says why.
    EXPECT_NE(listing.find("fewer than two opaque surfaces"), std::string::npos) << listing;
    for (int k = 0; k < kWfBlockWords; ++k)
        EXPECT_FLOAT_EQ(
            REALVIEW(section.data[first + static_cast<std::size_t>(4 + k)]), medium[static_cast<std::size_t>(k)])
            << k;
    // Read by the checker's own layout: every heat-gain group keeps V0 + V1 + V2 = 1 - W1.
    for (const Field& group : std::span(weightingfactor::kGroups).subspan(1)) {
        const auto v = [&](int i) {
            return REALVIEW(section.data[first + static_cast<std::size_t>(group.word - 1 + i)]);
        };
        EXPECT_NEAR(v(0) + v(1) + v(2), 1.0f - v(3), 1e-6f) << group.name;
    }
}

} // namespace
} // namespace parsek
