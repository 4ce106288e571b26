// Spaces, lighting and the surface sections of the loads data: the lighting
// numerics against hand-worked values, the SPACE checks, and each section
// builder on small inputs, decoded by the file's own reader and checker.
#include "data/SpaceData.h"
#include "data/Geometry.h"
#include "data/GeometryData.h"
#include "data/InteriorWallData.h"
#include "data/Lighting.h"
#include "data/LoadsBuilder.h"
#include "data/ReportData.h"
#include "data/ShadeData.h"
#include "data/StdWriter.h"
#include "data/SurfaceData.h"
#include "data/UndergroundData.h"
#include "stdfile/StdCheck.h"

#include "DataFixture.h"

#include <cmath>

namespace parsek {
namespace {

namespace fs = std::filesystem;
using namespace stdfile;
using namespace bdl;

float real(Word w) { return REALVIEW(w); }
float fr(const WordView& v, const Field& f) { return REALVIEW(v.i(f)); }

// ------------------------------------------------------------ numerics

TEST(LightingNumerics, LuminaireOutputFollowsTheBallastTables)
{
    const Luminaire full = luminaireOutput(2850.0f, 1.0f, 32.0f, 1, 5, 1, 2.0f);
    EXPECT_NEAR(full.lumens, 4845.0f, 0.01f);
    EXPECT_NEAR(full.watts, 55.68f, 0.001f);
    const Luminaire compact = luminaireOutput(1800.0f, 1.0f, 26.0f, 2, 9, 1, 1.0f);
    EXPECT_NEAR(compact.watts, 0.75f * ((0.001795f * 26 - 0.0792f) * 26 + 2.036667f) * 26, 1e-3f);
    EXPECT_NEAR(compact.lumens, 0.87f * 1800.0f, 0.01f);
    // An HID lamp on a fluorescent ballast takes neither factor.
    const Luminaire hid = luminaireOutput(9000.0f, 1.0f, 100.0f, 5, 5, 1, 1.0f);
    EXPECT_FLOAT_EQ(hid.lumens, 9000.0f);
    EXPECT_FLOAT_EQ(hid.watts, 100.0f);
    EXPECT_NEAR(luminaireOutput(9000.0f, 1.0f, 100.0f, 5, 10, 1, 1.0f).watts, (1.258f - 0.0233f) * 100.0f, 1e-3f);
}

TEST(LightingNumerics, ParallelSquaresViewFactorsMatchTheConfigurationTables)
{
    EXPECT_NEAR(parallelViewFactor(1.0f, 1.0f), 0.1998f, 0.0002f);
    EXPECT_NEAR(parallelViewFactor(2.0f, 2.0f), 0.4153f, 0.0002f);
    // No plan: no exchange, rather than a division by zero.
    EXPECT_EQ(parallelViewFactor(0.0f, 2.0f), 0.0f);
}

TEST(LightingNumerics, DirtDepreciationAndInterpolation)
{
    EXPECT_NEAR(dirtDepreciation(1, 1, 1.0f), 0.9627f, 0.0001f);
    EXPECT_FLOAT_EQ(dirtDepreciation(1, 1, 0.0f), 1.0f);
    // The quadratic through three points reproduces a quadratic, inside and
    // outside the grid.
    float v = 0, e = 0;
    const std::array<float, 3> xs{1.0f, 5.0f, 10.0f}, ys{1.0f, 25.0f, 100.0f};
    for (const float x : {0.0f, 1.0f, 3.0f, 7.5f, 12.0f}) {
        POLYINTERP3(xs, ys, x, v, e);
        EXPECT_NEAR(v, x * x, 1e-3f) << x;
    }
    // A table of g1 + 10 g2 + 100 g3 comes back at its grid points and in
    // between (it is linear in each direction).
    const std::array<float, 3> g1{0.3f, 0.5f, 0.8f}, g2{0.1f, 0.3f, 0.5f}, g3{1.0f, 5.0f, 10.0f};
    std::array<float, 27> t{};
    for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t c = 0; c < 3; ++c)
            for (std::size_t b = 0; b < 3; ++b)
                t[b + 3 * c + 9 * a] = g1[b] + 10 * g2[c] + 100 * g3[a];
    TABINTERP3(g1, g2, g3, t, 0.8f, 0.1f, 1.0f, v, e);
    EXPECT_NEAR(v, 0.8f + 1.0f + 100.0f, 1e-3f);
    TABINTERP3(g1, g2, g3, t, 0.4f, 0.2f, 7.0f, v, e);
    EXPECT_NEAR(v, 0.4f + 2.0f + 700.0f, 1e-2f);
}

// ------------------------------------------------------------ processor

struct SpaceProcessor : test::DataProcessor
{
    StdFile sound()
    {
        StdFile f = decoded();
        for (const Finding& finding : checkStdFile(f))
            ADD_FAILURE() << formatFinding(finding);
        return f;
    }
    static int header(const StdFile& f, const Field& field, int element = 0)
    {
        return f.loads.header.view.i(field, element);
    }
    // Item i (0-based) of a LOADS section and word w (1-based) of it.
    static Word word(const StdFile& f, int section, std::size_t i, int w)
    {
        return f.loads.sections[static_cast<std::size_t>(section)].item(i).word(w);
    }
    ComponentValues values(const std::string& name, int kind) { return valuesOf(ctx, kind, component(name, kind)); }
    float value(const std::string& name, int kind, int k) { return REALVIEW(valueWord(ctx, values(name, kind), k)); }
};

class SpaceData : public ::testing::Test, public SpaceProcessor
{
};

const char* const kRun = R"(
RUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..
)";

const char* const kLighting = R"(
"Lum" = LUMINAIRE-TYPE LAMPS/LUMINAIRE = 2 ..
"T8" = LAMP-TYPE CATEGORY = FULL-SIZE LAMP-LUMENS = 2850 LAMP-WATTS = 32 ..
"Troffer" = LIGHTING-SYSTEM LUMINAIRE-TYPE = "Lum" LAMP-TYPE = "T8"
   BALLAST-TYPE = ELEC-RAP-START COEF-OF-UTIL = 0.5 ..
"Flat" = LIGHTING-SYSTEM LTG-CALC-METHOD = LUMENS-POWER
   TOT-LAMP-LUMENS = 2500 TOT-POWER-INPUT = 100 ..
)";

TEST_F(SpaceData, LuminaireCountGivesIlluminanceAndPower)
{
    read(std::string(kLighting) + R"(
"F" = FLOOR ..
"Lit" = SPACE AREA = 1000 HEIGHT = 10 LTG-SPEC-METHOD = LUMINAIRE-COUNT
   LIGHTING-SYSTEM = ("Troffer") NO-OF-LUMINAIRES = (10) ..
"Triple" = SPACE LIKE "Lit" MULTIPLIER = 3 ..
"Own" = SPACE AREA = 10 HEIGHT = 3 ..
)");
    const int S = Cmd::SPACE;
    // F = 4845 lm, W = 55.68 W a luminaire; 10 of them with CU 0.5 on 1000.
    EXPECT_NEAR(value("Lit", S, Pos::SPACE::LIGHTING_KW), 0.5568f, 1e-5f);
    EXPECT_NEAR(value("Lit", S, Pos::SPACE::ELEC_ILLUMINANCE), 4845.0f * 10 * 0.5f / 1000.0f, 1e-3f);
    EXPECT_NEAR(value("Lit", S, Pos::SPACE::LTG_TOTAL_KW), 0.5568f, 1e-5f);
    EXPECT_NEAR(value("Lit", S, Pos::SPACE::LTG_TOTAL_W_AREA), 0.5568f, 1e-5f);
    // Three spaces of a third of the area each: three times the power and
    // three times the illuminance.
    EXPECT_NEAR(value("Triple", S, Pos::SPACE::LIGHTING_KW), 3 * 0.5568f, 1e-5f);
    EXPECT_NEAR(value("Triple", S, Pos::SPACE::ELEC_ILLUMINANCE), 3 * 24.225f, 1e-3f);
    // The systems not given stay 0 in the outputs.
    EXPECT_EQ(value("Lit", S, Pos::SPACE::LIGHTING_KW + 1), 0.0f);
}

TEST_F(SpaceData, IlluminanceAtAnExactMultipleNeedsNoExtraLuminaire)
{
    // One luminaire gives 2500 x 1.0 / 100 = 25 FC: 50 FC takes two.
    read(std::string(kLighting) + R"(
"F" = FLOOR ..
"Exact" = SPACE AREA = 100 HEIGHT = 10 LTG-SPEC-METHOD = ILLUMINANCE
   LIGHTING-SYSTEM = ("Flat") ELEC-ILLUMINANCE = (50) ..
"Over" = SPACE LIKE "Exact" ELEC-ILLUMINANCE = (51) ..
)");
    EXPECT_EQ(value("Exact", Cmd::SPACE, Pos::SPACE::NO_OF_LUMINAIRES), 2.0f);
    EXPECT_NEAR(value("Exact", Cmd::SPACE, Pos::SPACE::LIGHTING_KW), 0.2f, 1e-6f);
    EXPECT_EQ(value("Over", Cmd::SPACE, Pos::SPACE::NO_OF_LUMINAIRES), 3.0f);
}

TEST_F(SpaceData, LightingThatNeedsAnAreaWithoutOneIsReportedAndLeftUncomputed)
{
    read(std::string(kLighting) + R"(
"F" = FLOOR ..
"NoFloor" = SPACE HEIGHT = 10 AREA = 0 LTG-SPEC-METHOD = ILLUMINANCE
   LIGHTING-SYSTEM = ("Flat") ELEC-ILLUMINANCE = (50) ..
"Counted" = SPACE LIKE "NoFloor" LTG-SPEC-METHOD = LUMINAIRE-COUNT
   NO-OF-LUMINAIRES = (4) ..
)");
    const std::string text = listing();
    EXPECT_EQ(count(text, "then AREA"), 2) << text;
    for (const char* name : {"NoFloor", "Counted"}) {
        SCOPED_TRACE(name);
        const Word kw = valueWord(ctx, values(name, Cmd::SPACE), Pos::SPACE::LIGHTING_KW);
        EXPECT_EQ(kw, kMarkNoDefault);
        const float perArea = value(name, Cmd::SPACE, Pos::SPACE::LTG_TOTAL_W_AREA);
        EXPECT_TRUE(std::isfinite(perArea));
        EXPECT_EQ(perArea, 0.0f);
    }
}

// The space builder resets a daylighting set point more than 1 FC from the
// electric illuminance, and says so.
TEST_F(SpaceData, DaylightingSetPointsFollowTheElectricIlluminance)
{
    read(std::string(kLighting) + R"(
"F" = FLOOR ..
"Near" = SPACE AREA = 100 HEIGHT = 10 LTG-SPEC-METHOD = ILLUMINANCE
   DAYLIGHTING = YES
   LIGHT-SET-POINT1 = 50 LIGHTING-SYSTEM = ("Flat") ELEC-ILLUMINANCE = (50.9) ..
"Far" = SPACE AREA = 100 HEIGHT = 10 LTG-SPEC-METHOD = ILLUMINANCE
   DAYLIGHTING = YES
   LIGHT-SET-POINT1 = 50 LIGHTING-SYSTEM = ("Flat") ELEC-ILLUMINANCE = (51.5) ..
)");
    LoadsBuild b;
    const SectionData s = SPBUILD(ctx, b);
    ASSERT_EQ(s.count, 2);
    const auto recordValue = [&](int space, int k) { return real(s.words[space * kLSPACE + 14 + k]); };
    EXPECT_FLOAT_EQ(recordValue(0, Pos::SPACE::LIGHT_SET_POINT1), 50.0f);
    EXPECT_FLOAT_EQ(recordValue(1, Pos::SPACE::LIGHT_SET_POINT1), 51.5f);
    const std::string text = listing();
    EXPECT_EQ(count(text, "Daylighting SET POINT #1"), 1) << text;
    EXPECT_NE(text.find("( 50.0 FC) for SPACE Far"), std::string::npos) << text;
    // The reference point 2 was not given: its set point is left alone.
    EXPECT_EQ(count(text, "SET POINT #2"), 0) << text;
}

TEST_F(SpaceData, NoSpecMethodClearsTheSystemsAndTotalsTheGivenPower)
{
    read(std::string(kLighting) + R"(
"F" = FLOOR ..
"Plain" = SPACE AREA = 1000 HEIGHT = 10 LIGHTING-KW = (2)
   LIGHTING-W/AREA = (1.5)
   EQUIPMENT-W/AREA = (2) TASK-LIGHTING-KW = 1 ..
)");
    const int S = Cmd::SPACE;
    EXPECT_EQ(valueWord(ctx, values("Plain", S), Pos::SPACE::LIGHTING_SYSTEM), kMarkUnused);

    EXPECT_NEAR(value("Plain", S, Pos::SPACE::LTG_TOTAL_KW), 3.5f, 1e-5f);
    EXPECT_NEAR(value("Plain", S, Pos::SPACE::LTG_TOTAL_W_AREA), 3.5f, 1e-5f);
    EXPECT_NEAR(value("Plain", S, Pos::SPACE::EQP_TOTAL_KW), 2.0f, 1e-5f);
    EXPECT_NEAR(value("Plain", S, Pos::SPACE::TASK_TOT_W_AREA), 1.0f, 1e-5f);
}

TEST_F(SpaceData, FixedReflectancesGiveTheRoomCavityRatio)
{
    read(R"(
"Lum" = LUMINAIRE-TYPE CU-RCR-1 = (0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5) ..
"F" = FLOOR ..
"Room" = SPACE AREA = 400 HEIGHT = 3 WORK-PLANE-HT = 0.75 ..
)");
    const ComponentValues lum = values("Lum", Cmd::LUMINAIRE_TYPE);
    const std::int32_t ordinal = component("Room", Cmd::SPACE) - ctx.command(Cmd::SPACE).firstComponent() + 1;
    const CavityResult r = CUCALC(ctx, 1, ordinal, lum, 1);
    EXPECT_NEAR(r.rcr, 1.125f, 1e-4f);
    EXPECT_FLOAT_EQ(r.rf, 0.2f);
    // Mode 2 without bounding surfaces: defaults, and no undefined cavity
    // quantities reach the result.
    const CavityResult r2 = CUCALC(ctx, 2, ordinal, lum, 1);
    EXPECT_TRUE(std::isfinite(r2.cu));
    EXPECT_TRUE(std::isfinite(r2.rcc));
}

// Each lighting system's ceiling cavity is its own: a deeper cavity gives a
// different ceiling-cavity reflectance and room-cavity ratio.
TEST_F(SpaceData, EachLightingSystemUsesItsOwnCavityDepth)
{
    read(R"(
"Lum" = LUMINAIRE-TYPE CU-RCR-1 = (0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5) ..
"F" = FLOOR ..
"Room" = SPACE AREA = 400 HEIGHT = 10 WORK-PLANE-HT = 2.5
   LTG-CAVITY-DEPTH = (0, 2, 0) ..
"Dark" = SPACE AREA = 0 HEIGHT = 10 ..
)");
    const ComponentValues lum = values("Lum", Cmd::LUMINAIRE_TYPE);
    const std::int32_t first = ctx.command(Cmd::SPACE).firstComponent();
    const std::int32_t room = component("Room", Cmd::SPACE) - first + 1;
    const CavityResult one = CUCALC(ctx, 2, room, lum, 1);
    const CavityResult two = CUCALC(ctx, 2, room, lum, 2);
    const CavityResult three = CUCALC(ctx, 2, room, lum, 3);
    EXPECT_NE(one.rcc, two.rcc);
    EXPECT_FLOAT_EQ(one.rcc, three.rcc);
    EXPECT_NEAR(one.rcr, 5 * 7.5f * 40 / 400.0001f, 1e-4f);
    EXPECT_NEAR(two.rcr, 5 * 5.5f * 40 / 400.0001f, 1e-4f);
    // No floor and no walls: the cavity is not defined, and nothing that is
    // not a number comes out; the luminaire's table entries left unset
    // count as 0 rather than as their marker.
    const CavityResult dark = CUCALC(ctx, 2, component("Dark", Cmd::SPACE) - first + 1, lum, 1);
    EXPECT_FALSE(dark.defined);
    EXPECT_TRUE(std::isfinite(dark.cu));
    EXPECT_TRUE(std::isfinite(dark.rcc));
    EXPECT_GE(dark.cu, 0.0f);
    EXPECT_LT(dark.cu, 2.0f);
}

TEST_F(SpaceData, SpaceChecksReportConflictingInput)
{
    read(std::string(kLighting) + R"(
"WF" = WEIGHTING-FACTOR ..
"F" = FLOOR ..
"Both" = SPACE AREA = 100 WIDTH = 10 DEPTH = 10 HEIGHT = 3 FLOOR-WEIGHT = 30
   WEIGHTING-FACTOR = "WF" ..
"Missing" = SPACE AREA = 100 HEIGHT = 3 LTG-SPEC-METHOD = LUMINAIRE-COUNT
   LIGHTING-SYSTEM = ("Troffer", "Flat") NO-OF-LUMINAIRES = (4) ..
"None" = SPACE AREA = 100 HEIGHT = 3 LTG-SPEC-METHOD = ILLUMINANCE ..
)");
    const std::string text = listing();
    EXPECT_NE(text.find("WEIGHTING-FACTOR AND FLOOR-WEIGHT ARE INCOMPATIBLE"), std::string::npos) << text;
    EXPECT_NE(text.find("IF AREA"), std::string::npos) << text;
    EXPECT_NE(text.find("WIDTH AND DEPTH CANNOT BE USED"), std::string::npos) << text;
    EXPECT_NE(text.find("LUMINAIRE-COUNT then NO-OF-LUMINAIRES must be"), std::string::npos) << text;
    EXPECT_NE(text.find("defined for each lighting system."), std::string::npos) << text;
    EXPECT_NE(text.find("If LTG-SPEC-METHOD is ILLUMINANCE, then LIGHTING-SYSTEM must be"), std::string::npos) << text;
    // The second system lacks its count: no calculation, markers stay.
    EXPECT_EQ(valueWord(ctx, values("Missing", Cmd::SPACE), Pos::SPACE::LIGHTING_KW), kMarkNoDefault);
}

TEST_F(SpaceData, ReportBlocksAreCheckedAgainstTheVariableLimits)
{
    read(R"(
"D" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..
"Ok" = REPORT-BLOCK VARIABLE-TYPE = GLOBAL VARIABLE-LIST = (1, 59) ..
"Too High" = REPORT-BLOCK VARIABLE-TYPE = GLOBAL VARIABLE-LIST = (2, 60) ..
"Wrong Kind" = REPORT-BLOCK VARIABLE-TYPE = "D" VARIABLE-LIST = (1) ..
)");
    const std::string text = listing();
    // Too high an item; a kind without limits takes the last pair's limit.
    const std::int32_t pairs = ctx.tables.reportLimits[0];
    const std::int32_t lastLimit = ctx.tables.reportLimits[static_cast<std::size_t>(2 * pairs)];
    EXPECT_EQ(count(text, "MAXIMUM ALLOWED IS"), lastLimit < 1 ? 2 : 1) << text;
    EXPECT_NE(text.find("ITEM 2= 60 MAXIMUM ALLOWED IS 59"), std::string::npos) << text;
    EXPECT_EQ(count(text, "NOT LEGAL TYPE FOR VARIABLE-TYPE"), 1) << text;
    if (lastLimit < 1) {
        EXPECT_NE(text.find("ITEM 1= 1 MAXIMUM ALLOWED IS 0"), std::string::npos) << text;
    }
}

// A wall of 10 x 3 with a window of 2 x 1.5, in a space turned 20 degrees:
// net area 27, azimuth 350 + 20 = 10 degrees.
const char* const kWall = R"(
"Wall Cons" = CONSTRUCTION TYPE = U-VALUE U-VALUE = 0.2 ..
"Door Cons" = CONSTRUCTION TYPE = U-VALUE U-VALUE = 0.5 ..
"Glass" = GLASS-TYPE LIBRARY-ENTRY "Single Clear 1/4in" ..
"Level" = FLOOR ..
"Room" = SPACE AREA = 200 HEIGHT = 3 AZIMUTH = 20 ..
"North" = EXTERIOR-WALL CONSTRUCTION = "Wall Cons" HEIGHT = 3 WIDTH = 10
   AZIMUTH = 350 ..
"Win" = WINDOW GLASS-TYPE = "Glass" HEIGHT = 1.5 WIDTH = 2 ..
"Part" = INTERIOR-WALL CONSTRUCTION = "Wall Cons" AREA = 12 NEXT-TO = "Room"
   INT-WALL-TYPE = ADIABATIC ..
"Inner Door" = DOOR CONSTRUCTION = "Door Cons" HEIGHT = 2 WIDTH = 1 ..
"Inner Win" = WINDOW GLASS-TYPE = "Glass" HEIGHT = 1 WIDTH = 1 ..
)";

// The reader asks every SPACE for a FLOOR; a model that has none (one that
// reached the builder another way) gets "Default Floor" for all its spaces.
TEST_F(SpaceData, AModelWithoutFloorGetsTheDefaultFloor)
{
    read(R"(
"F" = FLOOR ..
"A" = SPACE AREA = 100 HEIGHT = 3 ..
"B" = SPACE AREA = 100 HEIGHT = 3 ..
)");
    // Take the floor away.
    ctx.commandRow(Cmd::FLOOR).componentCount() = 0;
    for (const char* name : {"A", "B"})
        componentRow(ctx, component(name, Cmd::SPACE)).parent() = 0;
    defaultFloor(ctx);
    ASSERT_EQ(ctx.command(Cmd::FLOOR).componentCount(), 1);
    const std::int32_t floor = component("Default Floor", Cmd::FLOOR);
    ASSERT_GT(floor, 0);
    EXPECT_EQ(parentOf(ctx, component("A", Cmd::SPACE)), floor);
    EXPECT_EQ(parentOf(ctx, component("B", Cmd::SPACE)), floor);
    // Its values are the command's defaults.
    EXPECT_FLOAT_EQ(value("Default Floor", Cmd::FLOOR, Pos::FLOOR::MULTIPLIER), 1.0f);
    LoadsBuild b;
    ASSERT_EQ(SPBUILD(ctx, b).count, 2);
    const SectionData floors = FLLDATA(ctx, b);
    ASSERT_EQ(floors.count, 1);
    EXPECT_EQ(unpackTrimmed(WordsIn(floors.words).subspan(0, 8)), "Default Floor");
    EXPECT_EQ(floors.words[8], 2);
    EXPECT_EQ(floors.words[9], 1);
    // A second call finds the floor there.
    defaultFloor(ctx);
    EXPECT_EQ(ctx.command(Cmd::FLOOR).componentCount(), 1);
}

TEST_F(SpaceData, TheWallSectionsOfASmallBuildingAreSound)
{
    read(std::string(kRun) + kWall, 0);
    const StdFile f = sound();
    ASSERT_TRUE(f.loads.complete());
    EXPECT_EQ(header(f, loadsheader::NFL), 1);
    EXPECT_EQ(header(f, loadsheader::NSP), 1);
    EXPECT_EQ(header(f, loadsheader::NEW), 1);
    EXPECT_EQ(header(f, loadsheader::NWIN), 2);
    EXPECT_EQ(header(f, loadsheader::NDOOR), 1);
    EXPECT_EQ(header(f, loadsheader::NIW), 1);
    const Section& windows = f.loads.sections[kWindows];
    EXPECT_FLOAT_EQ(fr(windows.item(0), window::GlassArea), 3.0f);
    EXPECT_FLOAT_EQ(fr(windows.item(0), window::GlassPerimeter), 7.0f);
    const Section& floors = f.loads.sections[kFloors];
    ASSERT_EQ(floors.count, 1);
    EXPECT_EQ(floors.item(0).word(9), 1); // its one space
    EXPECT_EQ(floors.item(0).word(10), 1);
}

// Openings are read into the last exterior wall; here one window and the
// door are moved to the interior wall, as an edit could leave them.
TEST_F(SpaceData, OpeningsOfOtherWallsAndNetAreas)
{
    read(kWall);
    const std::int32_t part = component("Part", Cmd::INTERIOR_WALL);
    componentRow(ctx, component("Inner Win", Cmd::WINDOW)).parent() = part;
    componentRow(ctx, component("Inner Door", Cmd::DOOR)).parent() = part;
    LoadsBuild b;
    const SectionData windows = windowData(ctx, b);
    // The window of the interior wall follows those of the exterior walls.
    ASSERT_EQ(windows.count, 2);
    EXPECT_EQ(windows.words.size(), 2u * kLWNDW);
    EXPECT_EQ(unpackTrimmed(WordsIn(windows.words).subspan(kLWNDW, 8)), "Inner Win");
    EXPECT_EQ(headerWord(ctx, Cmd::INTERIOR_WALL, part, 4), 1);
    EXPECT_EQ(headerWord(ctx, Cmd::INTERIOR_WALL, part, 5), kLWNDW + 1);
    EXPECT_FLOAT_EQ(real(headerWord(ctx, Cmd::INTERIOR_WALL, part, 6)), 1.0f);
    // A door only in an exterior wall: none written, none counted.
    const SectionData doors = doorData(ctx, b);
    EXPECT_EQ(doors.count, 0);
    EXPECT_TRUE(doors.words.empty());
    const SectionData walls = EWLDATA(ctx, b);
    ASSERT_EQ(walls.count, 1);
    EXPECT_FLOAT_EQ(real(walls.words[98]), 30.0f);
    EXPECT_FLOAT_EQ(real(walls.words[99]), 27.0f);
    EXPECT_NEAR(real(walls.words[137]), 10.0f * 0.017453292f, 1e-5f);
    EXPECT_EQ(walls.words[12], 1); // one window
    EXPECT_EQ(walls.words[11], 1); // from the first record
    EXPECT_EQ(walls.words[14], 0); // no door
    EXPECT_EQ(walls.words[13], 0);
    EXPECT_EQ(b.NOTH, 0); // U-value constructions have no terms
    EXPECT_EQ(b.surfaceCount, 3);
}

// The window, exterior-wall, space and polygon records take the data file's
// form (unset markers as 0) as each is made; with the builders' dump asked
// for they keep their markers for the dump and the writer zeroes them. The
// words written are the same either way.
TEST_F(SpaceData, RecordsTakeTheDataFileFormAsMadeOrAfterTheirDump)
{
    read(kWall);
    GEOMALL(ctx);
    const auto sections = [&](bool dumps) {
        LoadsBuild b;
        b.IREPRT[kDebugDumpRequest - 1] = dumps ? 1 : 0;
        // The polygons first, as the build packs them: the records after
        // them name their positions.
        SectionData polygons = GEOMDATA(ctx, b);
        SectionData windows = windowData(ctx, b);
        SectionData walls = EWLDATA(ctx, b);
        SectionData spaces = SPBUILD(ctx, b);
        return std::array<SectionData, 4>{std::move(windows), std::move(walls), std::move(spaces), std::move(polygons)};
    };
    const auto asMade = sections(false), dumped = sections(true);
    const auto isMarker = [](Word w) { return dataFileWord(w) != w; };
    constexpr const char* kNames[] = {"windows", "exterior walls", "spaces", "polygons"};
    for (std::size_t s = 0; s < asMade.size(); ++s) {
        SCOPED_TRACE(kNames[s]);
        EXPECT_TRUE(asMade[s].markersZeroed);
        EXPECT_FALSE(dumped[s].markersZeroed);
        ASSERT_FALSE(asMade[s].words.empty());
        EXPECT_TRUE(std::ranges::none_of(asMade[s].words, isMarker));
        // Set polygons hold no unset values.
        if (s < 3) {
            EXPECT_TRUE(std::ranges::any_of(dumped[s].words, isMarker)) << "the records hold unset values";
        }
        std::vector<Word> written = dumped[s].words;
        zeroUnsetMarkers(written);
        EXPECT_EQ(written, asMade[s].words);
    }
    EXPECT_NE(listing().find("EXTERIOR-WALL"), std::string::npos) << "the dump lists the section";
}

TEST_F(SpaceData, OpeningsThatCoverTheirWallReportANegativeNetArea)
{
    read(R"(
"Wall Cons" = CONSTRUCTION TYPE = U-VALUE U-VALUE = 0.2 ..
"Glass" = GLASS-TYPE LIBRARY-ENTRY "Single Clear 1/4in" ..
"F" = FLOOR ..
"Room" = SPACE AREA = 200 HEIGHT = 3 ..
"Glazed" = EXTERIOR-WALL CONSTRUCTION = "Wall Cons" HEIGHT = 2 WIDTH = 4 ..
"All Glass" = WINDOW GLASS-TYPE = "Glass" HEIGHT = 2 WIDTH = 4 ..
)");
    LoadsBuild b;
    windowData(ctx, b);
    const SectionData walls = EWLDATA(ctx, b);
    EXPECT_NE(listing().find("has a negative net area"), std::string::npos) << listing();
    ASSERT_EQ(walls.count, 1);
    EXPECT_FLOAT_EQ(real(walls.words[99]), 0.001f);
}

TEST_F(SpaceData, InteriorWallAnglesAreRelativeToSpaceAndFloor)
{
    read(R"(
"Wall Cons" = CONSTRUCTION TYPE = U-VALUE U-VALUE = 0.2 ..
"F" = FLOOR ..
"A" = SPACE AREA = 100 HEIGHT = 10 AZIMUTH = 90 ..
"Turned" = INTERIOR-WALL CONSTRUCTION = "Wall Cons" HEIGHT = 10 WIDTH = 20
   AZIMUTH = 300
   INT-WALL-TYPE = ADIABATIC ..
"Covered" = INTERIOR-WALL CONSTRUCTION = "Wall Cons" AREA = 5
   INT-WALL-TYPE = ADIABATIC ..
)");
    LoadsBuild b;
    SPBUILD(ctx, b);
    setHeaderWord(ctx, Cmd::INTERIOR_WALL, component("Turned", Cmd::INTERIOR_WALL), 6, realWord(21.0f));
    setHeaderWord(ctx, Cmd::INTERIOR_WALL, component("Covered", Cmd::INTERIOR_WALL), 6, realWord(6.0f));
    const SectionData s = IWDATA(ctx, b);
    ASSERT_EQ(s.count, 2);
    ASSERT_EQ(s.words.size(), 2u * kLIW);
    EXPECT_FLOAT_EQ(real(s.words[kLIW + 54]), 0.001f);
    EXPECT_EQ(count(listing(), "has a negative net area"), 1) << listing();
    EXPECT_NEAR(real(s.words[64]), 0.5236f, 1e-4f); // 390 degrees, 30 in radians
    EXPECT_FLOAT_EQ(real(s.words[16]), 200.0f);
    EXPECT_FLOAT_EQ(real(s.words[54]), 179.0f);
    EXPECT_EQ(s.words[14], 1); // the parent space's ordinal
    EXPECT_EQ(s.words[15], 0); // no NEXT-TO
}

TEST_F(SpaceData, SpacesAreGroupedByFloorAndTheWeightingOrderFollows)
{
    read(R"(
"F1" = FLOOR ..
"F2" = FLOOR ..
"F3" = FLOOR ..
"S1" = SPACE AREA = 10 HEIGHT = 3 ..
"S2" = SPACE AREA = 20 HEIGHT = 3 ..
"S3" = SPACE AREA = 30 HEIGHT = 3 ..
"S4" = SPACE AREA = 40 HEIGHT = 3 ..
"F4" = FLOOR ..
"Wall Cons" = CONSTRUCTION TYPE = U-VALUE U-VALUE = 0.2 ..
)");
    // Floor 1 holds S4, floor 2 S2 and S3, floor 3 S1; floor 4 none.
    const auto place = [&](const char* space, const char* floor) {
        componentRow(ctx, component(space, Cmd::SPACE)).parent() = component(floor, Cmd::FLOOR);
    };
    place("S4", "F1");
    place("S2", "F2");
    place("S3", "F2");
    place("S1", "F3");
    LoadsBuild b;
    b.ISPLST = {1, 2, 3, 4};
    const SectionData s = SPBUILD(ctx, b);
    ASSERT_EQ(s.count, 4);
    EXPECT_EQ(b.ISPLOC, (std::vector<std::int32_t>{4, 2, 3, 1}));
    EXPECT_EQ(b.ISPLST, (std::vector<std::int32_t>{3 * kLSPACE, kLSPACE, 2 * kLSPACE, 0}));
    const auto recordName = [&](int i) {
        return unpackTrimmed(WordsIn(s.words).subspan(static_cast<std::size_t>(i) * kLSPACE, 8));
    };
    EXPECT_EQ(recordName(0), "S4");
    EXPECT_EQ(recordName(3), "S1");
    // Floor header words: count and first record.
    const auto floorWord = [&](const char* f, int k) {
        return headerWord(ctx, Cmd::FLOOR, component(f, Cmd::FLOOR), k);
    };
    EXPECT_EQ(floorWord("F2", 2), 2);
    EXPECT_EQ(floorWord("F2", 3), kLSPACE + 1);
    EXPECT_EQ(floorWord("F4", 2), 0);
    EXPECT_EQ(floorWord("F4", 3), 0);
    // The floor section still writes the empty floor, and says it needs one.
    const SectionData floors = FLLDATA(ctx, b);
    EXPECT_EQ(floors.count, 4);
    EXPECT_EQ(floors.words[3 * kLFL + 8], 0);
    EXPECT_NE(listing().find("F4 has no SPACE"), std::string::npos) << listing();
    // Record value 6 (AREA) stands at word 15 + 6.
    EXPECT_FLOAT_EQ(real(s.words[20]), 40.0f);
}

TEST_F(SpaceData, InteriorWallPointersListTheWallOnBothSides)
{
    read(R"(
"Wall Cons" = CONSTRUCTION TYPE = U-VALUE U-VALUE = 0.2 ..
"F" = FLOOR ..
"A" = SPACE AREA = 100 HEIGHT = 3 ..
"B" = SPACE AREA = 100 HEIGHT = 3 ..
"Between" = INTERIOR-WALL CONSTRUCTION = "Wall Cons" AREA = 30 NEXT-TO = "A" ..
"Lonely" = SPACE AREA = 100 HEIGHT = 3 ..
)");
    LoadsBuild b;
    const SectionData s = SPBUILD(ctx, b);
    ASSERT_EQ(s.count, 3);
    EXPECT_EQ(b.interiorWallPointers, (std::vector<Word>{1, 1}));
    EXPECT_EQ(s.words[12], 1); // A: next to it
    EXPECT_EQ(s.words[13], 1);
    EXPECT_EQ(s.words[kLSPACE + 12], 1); // B: its own
    EXPECT_EQ(s.words[kLSPACE + 13], 2);
    EXPECT_EQ(s.words[2 * kLSPACE + 12], 0); // none, at the running index
    EXPECT_EQ(s.words[2 * kLSPACE + 13], 3);
    const SectionData p = spaceWallPointers(ctx, b);
    EXPECT_EQ(p.count, 2);
}

// Each space lists, in the walls' order, the interior walls it owns and
// those next to it; a wall next to its own space is listed once.
TEST_F(SpaceData, InteriorWallPointersFollowTheWallsOrder)
{
    read(R"(
"Wall Cons" = CONSTRUCTION TYPE = U-VALUE U-VALUE = 0.2 ..
"F" = FLOOR ..
"A" = SPACE AREA = 100 HEIGHT = 3 ..
"B" = SPACE AREA = 100 HEIGHT = 3 ..
"W1" = INTERIOR-WALL CONSTRUCTION = "Wall Cons" AREA = 30 NEXT-TO = "A" ..
"W2" = INTERIOR-WALL CONSTRUCTION = "Wall Cons" AREA = 30 NEXT-TO = "B" ..
"C" = SPACE AREA = 100 HEIGHT = 3 ..
"W3" = INTERIOR-WALL CONSTRUCTION = "Wall Cons" AREA = 30 NEXT-TO = "A" ..
"W4" = INTERIOR-WALL CONSTRUCTION = "Wall Cons" AREA = 30 ..
)");
    LoadsBuild b;
    const SectionData s = SPBUILD(ctx, b);
    ASSERT_EQ(s.count, 3);
    const Word w1 = 1, w2 = kLIW + 1, w3 = 2 * kLIW + 1;
    // A has W1 and W3 (next to it), B W1 and W2, C W3 and W4 (its own).
    EXPECT_EQ(b.interiorWallPointers, (std::vector<Word>{w1, w3, w1, w2, w3, 3 * kLIW + 1}));
    EXPECT_EQ(s.words[12], 2); // A
    EXPECT_EQ(s.words[13], 1);
    EXPECT_EQ(s.words[kLSPACE + 12], 2); // B: W1 and W2 once
    EXPECT_EQ(s.words[kLSPACE + 13], 3);
    EXPECT_EQ(s.words[2 * kLSPACE + 12], 2); // C: W3 and W4
    EXPECT_EQ(s.words[2 * kLSPACE + 13], 5);
}

TEST_F(SpaceData, ReportBlocksAndHourlyReports)
{
    read(std::string(kRun) + R"(
"F" = FLOOR ..
"Room" = SPACE AREA = 100 HEIGHT = 3 ..
"Three" = REPORT-BLOCK VARIABLE-TYPE = GLOBAL VARIABLE-LIST = (1, 2, 3) ..
"Five" = REPORT-BLOCK VARIABLE-TYPE = GLOBAL VARIABLE-LIST = (4, 5, 6, 7, 8) ..
"Both" = HOURLY-REPORT TYPE = STANDARD REPORT-BLOCK = ("Three", "Five") ..
)",
        0);
    const StdFile f = sound();
    EXPECT_EQ(header(f, loadsheader::NRB), 2);
    EXPECT_EQ(header(f, loadsheader::NHRP), 1);
    const Section& rb = f.loads.sections[kReportBlocks];
    EXPECT_EQ(rb.words, 34);
    EXPECT_EQ(headerWord(ctx, Cmd::REPORT_BLOCK, component("Five", Cmd::REPORT_BLOCK), 2), 17);
    EXPECT_EQ(rb.item(1).i(reportblock::Entries), 5);
    EXPECT_EQ(rb.item(1).word(14), 4);
    EXPECT_EQ(rb.item(0).word(11), 0);
    const WordView hr = f.loads.sections[kHourlyReports].item(0);
    const int irb = header(f, loadsheader::IRB);
    EXPECT_EQ(hr.word(50), 2);
    EXPECT_EQ(hr.word(51), irb);
    EXPECT_EQ(hr.word(52), irb + 16);
    for (const int w : {47, 48, 49})
        EXPECT_EQ(hr.word(w), 0) << w;
    EXPECT_EQ(listing().find("MAXIMUM ALLOWED"), std::string::npos);
}

TEST_F(SpaceData, AnHourlyReportOfMoreThanSixtyVariablesIsReported)
{
    std::string list;
    for (int i = 1; i <= 31; ++i)
        list += (i > 1 ? (i % 10 == 1 ? ",\n   " : ",") : "") + std::to_string(i);
    read(std::string(kRun) + R"(
"F" = FLOOR ..
"Room" = SPACE AREA = 100 HEIGHT = 3 ..
"A" = REPORT-BLOCK VARIABLE-TYPE = GLOBAL VARIABLE-LIST = ()" +
            list + R"() ..
"B" = REPORT-BLOCK LIKE "A" ..
"Many" = HOURLY-REPORT TYPE = STANDARD REPORT-BLOCK = ("A", "B") ..
)",
        0);
    EXPECT_NE(listing().find("NUMBER OF Many = 62 MAXIMUM ALLOWED IS 60"), std::string::npos) << listing();
}

TEST_F(SpaceData, HourlyReportIntervalsGoAsRatesAndZeroStaysZero)
{
    read(R"(
"F" = FLOOR ..
"Room" = SPACE AREA = 100 HEIGHT = 3 ..
"A" = REPORT-BLOCK VARIABLE-TYPE = GLOBAL VARIABLE-LIST = (1) ..
"R" = HOURLY-REPORT TYPE = STANDARD REPORT-BLOCK = ("A") ..
)");
    const ComponentValues r = values("R", Cmd::HOURLY_REPORT);
    ctx.ia[r.origin + 4] = realWord(4.0f);
    ctx.ia[r.origin + 5] = realWord(0.0f);
    LoadsBuild b;
    b.IRB = 100;
    RPTDATA(ctx, b);
    const SectionData s = hourlyReports(ctx, b);
    ASSERT_EQ(s.count, 1);
    EXPECT_FLOAT_EQ(real(s.words[8 + 3]), 0.25f);
    EXPECT_EQ(s.words[8 + 4], 0);
    EXPECT_EQ(s.words[50], 100);
}

TEST_F(SpaceData, ShadeKindsInTheirOrder)
{
    read(R"(
"Wall Cons" = CONSTRUCTION TYPE = U-VALUE U-VALUE = 0.2 ABSORPTANCE = 0.6 ..
"Glass" = GLASS-TYPE LIBRARY-ENTRY "Single Clear 1/4in" ..
"Tree" = BUILDING-SHADE HEIGHT = 10 WIDTH = 5 SHADE-REFL = 0.3 ..
"Fence" = FIXED-SHADE HEIGHT = 2 WIDTH = 20 ..
"F" = FLOOR ..
"Room" = SPACE AREA = 100 HEIGHT = 3 ..
"Screen" = EXTERIOR-WALL CONSTRUCTION = "Wall Cons" HEIGHT = 3 WIDTH = 10
   SHADING-SURFACE = YES ..
"South" = EXTERIOR-WALL CONSTRUCTION = "Wall Cons" HEIGHT = 3 WIDTH = 10 ..
"Win" = WINDOW GLASS-TYPE = "Glass" HEIGHT = 1 WIDTH = 2 ..
)");
    // The geometry update's marks: all three devices and reveals.
    const std::int32_t win = component("Win", Cmd::WINDOW);
    for (int k = 3; k <= 6; ++k)
        setHeaderWord(ctx, Cmd::WINDOW, win, k, 1);
    LoadsBuild b;
    const SectionData s = SHDBUILD(ctx, b);
    ASSERT_EQ(s.count, 9);
    std::vector<int> kinds;
    for (int i = 0; i < s.count; ++i)
        kinds.push_back(s.words[static_cast<std::size_t>(i * kLSHADE + 3)]);
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 2, 3, 3, 3, 4, 4, 4}));
    EXPECT_EQ(b.NGSHAD, 3);
    EXPECT_FLOAT_EQ(real(s.words[4]), 0.3f);
    EXPECT_FLOAT_EQ(real(s.words[2 * kLSHADE + 4]), 0.4f); // 1 - absorptance
    const std::int32_t south = component("South", Cmd::EXTERIOR_WALL);
    EXPECT_EQ(headerWord(ctx, Cmd::EXTERIOR_WALL, south, 10), 3);
    EXPECT_EQ(headerWord(ctx, Cmd::EXTERIOR_WALL, south, 11), kLSHADE * 3 + 1);
    EXPECT_EQ(headerWord(ctx, Cmd::EXTERIOR_WALL, component("Screen", Cmd::EXTERIOR_WALL), 11), 0);
    EXPECT_EQ(headerWord(ctx, Cmd::WINDOW, win, 7), kLSHADE * 6 + 1);
    for (int i = 0; i < s.count; ++i) {
        EXPECT_EQ(s.words[static_cast<std::size_t>(i * kLSHADE + 13)], 0);
        EXPECT_EQ(s.words[static_cast<std::size_t>(i * kLSHADE + 14)], 0);
    }
}

TEST_F(SpaceData, UndergroundSurfacesBelongToTheirSpace)
{
    read(R"(
"Slab" = CONSTRUCTION TYPE = U-VALUE U-VALUE = 0.1 ..
"F" = FLOOR ..
"Empty" = SPACE AREA = 100 HEIGHT = 3 ..
"Cellar" = SPACE AREA = 100 HEIGHT = 3 AZIMUTH = 20 ..
"Floor Slab" = UNDERGROUND-WALL CONSTRUCTION = "Slab" AREA = 50 HEIGHT = 5
   WIDTH = 4 AZIMUTH = 350 ..
"Side" = UNDERGROUND-WALL CONSTRUCTION = "Slab" HEIGHT = 2 WIDTH = 6 ..
"Shape" = POLYGON V1 = (0, 0) V2 = (10, 0) V3 = (10, 5) V4 = (0, 5) ..
"Shaped" = UNDERGROUND-WALL CONSTRUCTION = "Slab" POLYGON = "Shape" ..
)");
    LoadsBuild b;
    const SectionData s = UGBUILD(ctx, b);
    ASSERT_EQ(s.count, 3);
    EXPECT_FLOAT_EQ(real(s.words[2 * kLUG + 13]), 50.0f); // the polygon's area
    EXPECT_FLOAT_EQ(real(s.words[13]), 50.0f); // the given area wins
    EXPECT_FLOAT_EQ(real(s.words[kLUG + 13]), 12.0f);
    EXPECT_NEAR(real(s.words[45]), 0.1745f, 1e-4f);
    const std::int32_t empty = component("Empty", Cmd::SPACE), cellar = component("Cellar", Cmd::SPACE);
    EXPECT_EQ(headerWord(ctx, Cmd::SPACE, empty, 4), 0);
    EXPECT_EQ(headerWord(ctx, Cmd::SPACE, empty, 5), 0);
    EXPECT_EQ(headerWord(ctx, Cmd::SPACE, cellar, 4), 3);
    EXPECT_EQ(headerWord(ctx, Cmd::SPACE, cellar, 5), 1);
    EXPECT_EQ(b.surfaceCount, 3);
}

TEST_F(SpaceData, APlenumBlendsTheLightHeatItReceivesWithItsOwn)
{
    read(R"(
"F" = FLOOR ..
"Plenum" = SPACE AREA = 100 HEIGHT = 3 ZONE-TYPE = PLENUM
   LIGHTING-TYPE = SUSP-FLUOR
   LIGHTING-KW = (0.05) ..
"Office" = SPACE AREA = 100 HEIGHT = 3 LIGHTING-TYPE = REC-FLUOR-NV
   LIGHTING-KW = (0.1)
   LIGHT-TO-OTHER = 1 LIGHT-DEST-SPACE = "Plenum" ..
"Empty Plenum" = SPACE AREA = 100 HEIGHT = 3 ZONE-TYPE = PLENUM ..
)");
    const std::vector<std::int32_t> types = LIGHTPREP(ctx, {2, 1, 3});
    EXPECT_EQ(types, (std::vector<std::int32_t>{1, 2, 1}));
    const auto fraction = [&](const char* s) { return real(headerWord(ctx, Cmd::SPACE, component(s, Cmd::SPACE), 6)); };
    EXPECT_NEAR(fraction("Plenum"), 0.28333f, 1e-5f);
    EXPECT_FLOAT_EQ(fraction("Empty Plenum"), 1.0f);
}

TEST_F(SpaceData, LightingTypeFromTheLuminaireEfficacy)
{
    read(R"(
"Dim" = LIGHTING-SYSTEM TOT-LAMP-LUMENS = 2400 TOT-POWER-INPUT = 60 ..
"Bright" = LIGHTING-SYSTEM TOT-LAMP-LUMENS = 2401 TOT-POWER-INPUT = 60 ..
"F" = FLOOR ..
"A" = SPACE AREA = 100 HEIGHT = 3 LTG-SPEC-METHOD = LUMINAIRE-COUNT
   LIGHTING-SYSTEM = ("Dim") NO-OF-LUMINAIRES = (1) ..
"B" = SPACE AREA = 100 HEIGHT = 3 LTG-SPEC-METHOD = LUMINAIRE-COUNT
   LIGHTING-SYSTEM = ("Bright") NO-OF-LUMINAIRES = (1) ..
)");
    EXPECT_EQ(LIGHTPREP(ctx, {1, 2}), (std::vector<std::int32_t>{4, 5}));
}

// The office test building: every section of its LOADS data decoded and
// accepted, with the space areas, volumes and lighting power and the wall
// areas worked by hand from the input.
TEST(OfficeLoadsData, TheWholeLoadsPartIsSoundAndHoldsTheHandWorkedValues)
{
    const test::BuildingRun office;
    EXPECT_EQ(office.result, 0);
    const StdFile f = office.decoded();
    for (const Finding& finding : checkStdFile(f))
        ADD_FAILURE() << formatFinding(finding);
    ASSERT_TRUE(f.loads.complete());
    EXPECT_EQ(SpaceProcessor::header(f, loadsheader::NSP), 4);
    EXPECT_EQ(SpaceProcessor::header(f, loadsheader::NFL), 2);
    const Section& spaces = f.loads.sections[kSpaces];
    ASSERT_EQ(spaces.count, 4);
    struct Expected
    {
        const char* name;
        float area, volume, lightingKw;
    };
    // Office 1 40 x 30, Lobby 20 x 30 (LIKE Office 1), Office 2 40 x 25,
    // Conference 20 x 25; height 10, 1 W per unit area of lighting.
    const Expected expected[] = {{"Office 1", 1200, 12000, 1.2f}, {"Lobby", 600, 6000, 0.6f},
        {"Office 2", 1000, 10000, 1.0f}, {"Conference", 500, 5000, 0.5f}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        const WordView s = spaces.item(i);
        EXPECT_EQ(unpackTrimmed(s.words().subspan(0, 8)), expected[i].name);
        EXPECT_FLOAT_EQ(REALVIEW(s.word(15 + Pos::SPACE::AREA)), expected[i].area);
        EXPECT_FLOAT_EQ(REALVIEW(s.word(15 + Pos::SPACE::VOLUME)), expected[i].volume);
        EXPECT_NEAR(REALVIEW(s.word(15 + Pos::SPACE::LIGHTING_KW)), expected[i].lightingKw, 1e-5f);
    }
    // Walls: Office 1 South 40 x 10 less a 30 x 5 window and a 3 x 7 door.
    const Section& walls = f.loads.sections[kExteriorWalls];
    ASSERT_EQ(walls.count, 6);
    EXPECT_FLOAT_EQ(fr(walls.item(0), exteriorwall::GrossArea), 400.0f);
    EXPECT_FLOAT_EQ(fr(walls.item(0), exteriorwall::NetArea), 400.0f - 150.0f - 21.0f);
    EXPECT_EQ(SpaceProcessor::header(f, loadsheader::NWIN), 4);
    EXPECT_EQ(SpaceProcessor::header(f, loadsheader::NDOOR), 2);
    EXPECT_EQ(SpaceProcessor::header(f, loadsheader::NIW), 1);
    const Section& iw = f.loads.sections[kInteriorWalls];
    EXPECT_FLOAT_EQ(REALVIEW(iw.item(0).word(17)), 300.0f);
    EXPECT_EQ(iw.item(0).i(interiorwall::Space), 2); // Lobby
    EXPECT_EQ(iw.item(0).i(interiorwall::NextSpace), 1); // Office 1
}

// The load totals the SPACE check and the space builder write back into
// each space of the office (read by expressions and reports), and the
// equipment power its record carries: 1 W of lighting and 0.75 W of
// equipment per unit area, no task lighting, on the areas worked by hand.
TEST(OfficeLoadsData, SpaceTotalsWrittenBackHoldTheHandWorkedValues)
{
    const test::BuildingRun office;
    ASSERT_EQ(office.result, 0);
    ParsekContext& ctx = *office.ctx;
    struct Expected
    {
        const char* name;
        float area;
    };
    const Expected expected[] = {{"Office 1", 1200}, {"Lobby", 600}, {"Office 2", 1000}, {"Conference", 500}};
    const StdFile f = office.decoded();
    ASSERT_TRUE(f.loads.complete());
    const Section& records = f.loads.sections[kSpaces];
    ASSERT_EQ(records.count, 4);
    for (std::size_t i = 0; i < 4; ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        std::array<Word, kNameWords> words{};
        packText(e.name, words);
        const std::int32_t symbol = SYMFIND(ctx, words);
        ASSERT_GT(symbol, 0);
        const std::int32_t space = ctx.command(Cmd::SPACE).firstComponent() + symbolRec(ctx, symbol).ordinal() - 1;
        const ComponentValues v = valuesOf(ctx, Cmd::SPACE, space);
        const auto real = [&](int k) { return REALVIEW(valueWord(ctx, v, k)); };
        EXPECT_NEAR(real(Pos::SPACE::LTG_TOTAL_KW), e.area * 1.0f / 1000.0f, 1e-5f);
        EXPECT_NEAR(real(Pos::SPACE::LTG_TOTAL_W_AREA), 1.0f, 1e-5f);
        EXPECT_NEAR(real(Pos::SPACE::EQP_TOTAL_KW), e.area * 0.75f / 1000.0f, 1e-5f);
        EXPECT_NEAR(real(Pos::SPACE::EQP_TOTAL_W_AREA), 0.75f, 1e-5f);
        EXPECT_EQ(real(Pos::SPACE::TASK_TOTAL_KW), 0.0f);
        EXPECT_EQ(real(Pos::SPACE::TASK_TOT_W_AREA), 0.0f);
        const WordView s = records.item(i);
        EXPECT_EQ(unpackTrimmed(s.words().subspan(0, 8)), e.name);
        EXPECT_NEAR(REALVIEW(s.word(15 + Pos::SPACE::EQUIPMENT_KW)), e.area * 0.75f / 1000.0f, 1e-5f);
        EXPECT_EQ(REALVIEW(s.word(15 + Pos::SPACE::EQUIPMENT_KW + 1)), 0.0f);
    }
}

// The office's one interior wall names its construction by where that
// construction's record starts in each construction section: word 18 in the
// section without the inside film, word 67 in the one with it. The office as
// it stands, whose partition is the first construction, and the office with
// the partition built as the roof, whose records start at different words in
// the two sections.
TEST(OfficeLoadsData, InteriorWallPointsAtItsConstructionRecords)
{
    for (const char* construction : {"Interior Partition", "Roof Cons"}) {
        SCOPED_TRACE(construction);
        const test::BuildingRun office("office", "office.inp", [&](std::string& text) {
            const std::string given = "CONSTRUCTION = \"Interior Partition\"";
            const std::size_t at = text.find(given);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, given.size(), "CONSTRUCTION = \"" + std::string(construction) + "\"");
        });
        ASSERT_EQ(office.result, 0);
        const StdFile f = office.decoded();
        ASSERT_TRUE(f.loads.complete());
        // The 1-based word at which the named construction's record starts.
        const auto start = [&](int section) {
            const Section& c = f.loads.sections[static_cast<std::size_t>(section)];
            for (std::size_t i = 0; i < c.items.size(); ++i)
                if (unpackTrimmed(c.item(i).words().subspan(0, 8)) == construction)
                    return static_cast<Word>(c.items[i].offset + 1);
            ADD_FAILURE() << construction << " not found";
            return Word{0};
        };
        const Section& iw = f.loads.sections[kInteriorWalls];
        ASSERT_EQ(iw.count, 1);
        const WordView wall = iw.item(0);
        EXPECT_EQ(unpackTrimmed(wall.words().subspan(0, 8)), "Lobby Office 1");
        const Word withFilm = start(kConstructions1), withoutFilm = start(kConstructions2);
        if (std::string(construction) == "Roof Cons") { // so that taking one for the other shows
            EXPECT_NE(withFilm, withoutFilm);
        }
        EXPECT_EQ(wall.word(67), withFilm);
        EXPECT_EQ(wall.word(18), withoutFilm);
    }
}

} // namespace
} // namespace parsek
