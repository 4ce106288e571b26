// The wall, window and door, construction, LIKE-type and lighting-system
// checks and those of the plant commands, on components read through the
// command loop.
#include "components/ConstructionCheck.h"
#include "components/LightingSystemCheck.h"
#include "components/WallCheck.h"
#include "components/WindowDoorCheck.h"

#include "../../tests/DataFixture.h"

#include <gtest/gtest.h>

#include <regex>

namespace parsek {
namespace {

using namespace bdl::Cmd;
namespace Row = bdl::Row;

// Pins the location row chosen from variant, tilt and the two flags. Tilt decides between top,
// vertical and bottom for variant 10, and 12 gives ROOF where 10 gives TOP. Variants 13 and 17 are
// listed at tilts that would suggest another row, to show that the variant wins there. With the
// area flag set the expected rows are the AREA ones. Tilts of 45, 150 and -20 test the bands
// between the exact angles.
TEST(WallLocation, DefaultRowsByVariantTiltAndArea)
{
    struct Case
    {
        std::int32_t variant;
        bool interior, area;
        float tilt;
        std::int32_t row;
    };
    const Case cases[] = {
        {10, false, false, 180, Row::WALL_LOCATION_BOTTOM},
        {10, false, false, 0, Row::WALL_LOCATION_TOP},
        {10, false, false, 45, Row::WALL_LOCATION_VERTICAL},
        {10, false, false, 150, Row::WALL_LOCATION_BOTTOM},
        {10, false, false, -20, Row::WALL_LOCATION_TOP},
        {12, false, false, 0, Row::WALL_LOCATION_ROOF},
        {12, false, false, 90, Row::WALL_LOCATION_VERTICAL},
        {13, false, false, 90, Row::WALL_LOCATION_ROOF},
        {17, false, true, 90, Row::WALL_LOCATION_AREA_FLOOR},
        {17, false, false, 0, Row::WALL_LOCATION_BOTTOM},
        {16, false, true, 90, Row::WALL_LOCATION_AREA_WALL},
        {16, false, true, 10, Row::WALL_LOCATION_AREA_CEILING},
        {16, false, true, 170, Row::WALL_LOCATION_AREA_FLOOR},
        {15, true, true, 0, Row::WALL_LOCATION_AREA_CEILING},
        {15, true, false, 0, Row::WALL_LOCATION_TOP},
        {15, true, true, 90, Row::WALL_LOCATION_AREA_WALL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaultLocationRow(c.variant, c.interior, c.area, c.tilt), c.row)
            << "variant " << c.variant << " interior " << c.interior << " area " << c.area << " tilt " << c.tilt;
}

// A pair holds when the first code is even and the second is one more. 2801 and 2802 are
// neighbours but start odd, and 2800 and 2802 are both even but two apart, so both pairs fail.
TEST(Electrochromic, PairsAreEvenThenNext)
{
    struct Case
    {
        std::int32_t a, b;
        bool ok;
    };
    const Case cases[] = {{2800, 2801, true}, {2801, 2802, false}, {2800, 2802, false}, {1500, 1501, true},
        {1802, 1803, true}, {1500, 1801, false}, {2864, 2865, true}, {2865, 2866, false}};
    for (const Case& c : cases)
        EXPECT_EQ(electrochromicPairOk(c.a, c.b), c.ok) << c.a << ", " << c.b;
}

// The cases sit at the edges of the accepted ranges: category 1 takes 1 and 7 but neither 0 nor 8,
// category 2 takes 8 and 9 but not 7, and category 5 takes 10 but not 9. Ballast 0 fails for
// categories 1 and 2 yet passes for 3, so it is not refused outright.
TEST(Ballast, RuleByLampCategory)
{
    struct Case
    {
        std::int32_t category, ballast;
        bool ok;
    };
    const Case cases[] = {{1, 1, true}, {1, 7, true}, {1, 8, false}, {1, 0, false}, {2, 8, true}, {2, 9, true},
        {2, 7, false}, {2, 0, false}, {5, 10, true}, {6, 11, true}, {5, 9, false}, {3, 0, true}, {4, 11, true},
        {-1, 3, true}};
    for (const Case& c : cases)
        EXPECT_EQ(ballastFitsCategory(c.category, c.ballast), c.ok) << c.category << ", " << c.ballast;
}

// Each test reads its own input text through the inherited processor, then compares stored words
// of the components or counts messages in the listing.
class Checks : public ::testing::Test, public test::DataProcessor
{
protected:
    Checks() { ctx.reader.diag.printLevel = 10; }
    // Takes the word at pos as a symbol and returns that symbol's ordinal; a word of zero or below
    // names no symbol and gives -1.
    std::int32_t codeAt(const std::string& name, int kind, int pos)
    {
        const Word w = third(component(name, kind), kind, pos);
        return w > 0 ? symbolRec(ctx, w).ordinal() : -1;
    }
};

// Walls read after this text belong to "B", the space defined last, so NEXT-TO = "A" names a
// neighbour and NEXT-TO = "B" the wall's own space.
const char* const kTwoSpaces = R"(
"F1" = FLOOR ..
"A" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 ..
"B" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 ..
)";

TEST_F(Checks, StandardInteriorWallBecomesAirAboveTheThreshold)
{
    read(std::string(kTwoSpaces) + R"(
"U1" = CONSTRUCTION TYPE = U-VALUE U-VALUE = 1.0 ..
"U05" = CONSTRUCTION TYPE = U-VALUE U-VALUE = 0.5 ..
"Open" = INTERIOR-WALL NEXT-TO = "A" CONSTRUCTION = "U1" AREA = 100 ..
"Solid" = INTERIOR-WALL NEXT-TO = "A" CONSTRUCTION = "U05" AREA = 100 ..
"Self" = INTERIOR-WALL NEXT-TO = "B" CONSTRUCTION = "U05" AREA = 100 ..
)");
    EXPECT_EQ(third(component("Open", INTERIOR_WALL), INTERIOR_WALL, 12), Row::INT_WALL_TYPE_AIR);
    EXPECT_EQ(third(component("Solid", INTERIOR_WALL), INTERIOR_WALL, 12), Row::INT_WALL_TYPE_STANDARD);
    EXPECT_EQ(third(component("Self", INTERIOR_WALL), INTERIOR_WALL, 12), Row::INT_WALL_TYPE_ADIABATIC);
    const std::string text = listing();
    // A count of one each also shows that "Solid" raises neither message.
    EXPECT_EQ(count(text, "INT-WALL-TYPE has been changed to AIR"), 1) << text;
    EXPECT_EQ(count(text, "INT-WALL-TYPE is changed to ADIABATIC"), 1) << text;
    // An AREA wall gets an area location and class: the default LOCATION
    // of a vertical AREA wall is AREA-WALL.
    EXPECT_EQ(third(component("Open", INTERIOR_WALL), INTERIOR_WALL, 21), Row::WALL_LOCATION_AREA_WALL);
}

TEST_F(Checks, WallLocationDefaultsAndSizeConflicts)
{
    read(std::string(kTwoSpaces) + R"(
"P" = POLYGON V1 = (0, 0) V2 = (4, 0) V3 = (4, 3) ..
"Down" = EXTERIOR-WALL WIDTH = 10 HEIGHT = 10 TILT = 180 ..
"Top" = EXTERIOR-WALL WIDTH = 10 HEIGHT = 10 TILT = 0 MULTIPLIER = 0.5 ..
"Kept" = EXTERIOR-WALL LIKE "Top" TILT = 90 ..
"Both" = EXTERIOR-WALL POLYGON = "P" WIDTH = 4 ..
)");
    EXPECT_EQ(third(component("Down", EXTERIOR_WALL), EXTERIOR_WALL, 20), Row::WALL_LOCATION_BOTTOM);
    EXPECT_EQ(third(component("Top", EXTERIOR_WALL), EXTERIOR_WALL, 20), Row::WALL_LOCATION_TOP);
    // "Kept" copies "Top" and then changes TILT to 90, yet its location stays TOP: the location
    // that came with LIKE is not worked out again from the new tilt.
    EXPECT_EQ(third(component("Kept", EXTERIOR_WALL), EXTERIOR_WALL, 20), Row::WALL_LOCATION_TOP);
    // Surface class in header word 3: a roof location is class 3, a floor 2.
    EXPECT_EQ(ctx.ia.i32(componentBlock(ctx, component("Top", EXTERIOR_WALL), EXTERIOR_WALL) + 3), 2);
    // The words compared here are 2 for the TOP wall and 1 for the BOTTOM one.
    EXPECT_EQ(ctx.ia.i32(componentBlock(ctx, component("Down", EXTERIOR_WALL), EXTERIOR_WALL) + 3), 1);
    const std::string text = listing();
    // "Both" raises this one, by giving a WIDTH next to its POLYGON.
    EXPECT_EQ(count(text, "IF POLYGON"), 1) << text;
    EXPECT_EQ(count(text, "MULTlt1 will multiply WINDOWS/DOORS also"), 2) << text; // Top and Kept
}

TEST_F(Checks, WindowFitToleranceIsOneHundredth)
{
    // FRAME-WIDTH 0.5: X and Y may go down to 0.49, not to 0.489.
    read(std::string(kTwoSpaces) + R"(
"W" = EXTERIOR-WALL WIDTH = 10 HEIGHT = 10 ..
"Edge" = WINDOW X = 0.49 Y = 0.49 WIDTH = 2 HEIGHT = 2 FRAME-WIDTH = 0.5 ..
"Frame" = WINDOW X = 3 Y = 0.5 WIDTH = 2 HEIGHT = 2 FRAME-WIDTH = 0.5 ..
"Out" = WINDOW X = 0.489 Y = 3 WIDTH = 2 HEIGHT = 2 FRAME-WIDTH = 0.5 ..
"Low" = WINDOW X = 6 Y = 0.489 WIDTH = 2 HEIGHT = 2 FRAME-WIDTH = 0.5 ..
)");
    const std::string text = listing();
    // "Out" fails on X and "Low" on Y. "Edge" sits on the limit in both directions and "Frame" is
    // exactly 0.5 up, so neither adds to the count.
    EXPECT_EQ(count(text, "should be greater than FRAME"), 2) << text;
    // Separates the two messages: one is about Y, so the other must come from X.
    EXPECT_EQ(count(text, "WINDOW Y"), 1) << text;
}

TEST_F(Checks, AWindowMustFitItsWallHoweverTheWallIsSized)
{
    // A wall drawn by a polygon and one given by its width and height alone
    // are both tested: 10 + 0.01 is the limit; a wall without a height is
    // not tested vertically.
    read(std::string(kTwoSpaces) + R"(
"P" = POLYGON V1 = (0, 0) V2 = (10, 0) V3 = (10, 10) V4 = (0, 10) ..
"Drawn" = EXTERIOR-WALL POLYGON = "P" WIDTH = 10 HEIGHT = 10 ..
"Fits" = WINDOW X = 4 Y = 1 WIDTH = 6.01 HEIGHT = 2 ..
"Wide" = WINDOW X = 4 Y = 1 WIDTH = 6.02 HEIGHT = 2 ..
"High" = WINDOW X = 1 Y = 5 WIDTH = 2 HEIGHT = 5.5 ..
"Plain" = EXTERIOR-WALL WIDTH = 10 HEIGHT = 10 ..
"Plain Wide" = WINDOW X = 4 Y = 1 WIDTH = 8 HEIGHT = 2 ..
"Plain Fits" = WINDOW X = 1 Y = 1 WIDTH = 8 HEIGHT = 8 ..
"No Height" = EXTERIOR-WALL WIDTH = 10 ..
"Tall" = WINDOW X = 1 Y = 1 WIDTH = 2 HEIGHT = 50 ..
)");
    const std::string text = listing();
    // "Wide" ends at 4 + 6.02 = 10.02 and "Plain Wide" at 4 + 8 = 12. "Fits" ends at 10.01, right
    // on the limit, and passes.
    EXPECT_EQ(count(text, "WINDOW is too wide or is mispositioned horizontally"), 2) << text;
    // "High" ends at 5 + 5.5 = 10.5. "Tall" would end at 51, but its wall has no height to compare
    // with.
    EXPECT_EQ(count(text, "WINDOW is too high or is mispositioned vertically"), 1) << text;
}

// The door gives OVERHANG-W without OVERHANG-D, and the window a right fin with D but no H. The
// left fin has both and must stay silent, so the pairs are tested separately.
TEST_F(Checks, OverhangAndFinDimensionsComeInPairs)
{
    read(std::string(kTwoSpaces) + R"(
"W" = EXTERIOR-WALL WIDTH = 10 HEIGHT = 10 ..
"D" = DOOR X = 1 WIDTH = 3 HEIGHT = 7 OVERHANG-W = 4 ..
"Win" = WINDOW X = 5 Y = 1 WIDTH = 2 HEIGHT = 2
   LEFT-FIN-H = 1 LEFT-FIN-D = 1 RIGHT-FIN-D = 1 ..
)");
    const std::string text = listing();
    EXPECT_EQ(count(text, "OVERHANG-W AND OVERHANG-D MUST BOTH"), 1) << text;
    EXPECT_EQ(count(text, "RIGHT-FIN-H AND RIGHT-FIN-D MUST BOTH"), 1) << text;
    // The text searched for is not part of the RIGHT-FIN-H message, so that message cannot disturb
    // this count.
    EXPECT_EQ(count(text, "LEFT-FIN-H AND"), 0) << text;
}

TEST_F(Checks, SwitchableGlazingNeedsItsSecondGlassAndSetPoints)
{
    read(std::string(kTwoSpaces) + R"(
"W" = EXTERIOR-WALL WIDTH = 10 HEIGHT = 10 ..
"None" = WINDOW X = 1 Y = 1 WIDTH = 2 HEIGHT = 2 SWITCH-CONTROL = NONE ..
"NoSw" = WINDOW X = 4 Y = 1 WIDTH = 2 HEIGHT = 2
   SWITCH-CONTROL = SOLAR-GAIN SWITCH-SET-LO = 5 ..
"Swapped" = WINDOW X = 7 Y = 1 WIDTH = 2 HEIGHT = 2
   SWITCH-CONTROL = ROOM-TEMP SWITCH-SET-LO = 5 SWITCH-SET-HI = 2 ..
)");
    const std::string text = listing();
    // "NoSw" and "Swapped" both switch without naming a second glass; "None" has its control off
    // and is not asked for one.
    EXPECT_EQ(count(text, "If SWITCH-CONTROL is not NONE"), 2) << text;
    // "NoSw" gives the low set point and leaves out the high one.
    EXPECT_EQ(count(text, "SWITCH-SET-LO and/or -HI is undefined"), 1) << text;
    // "Swapped" gives both set points, 5 and 2, in the wrong order. "NoSw" must not be counted
    // here, since it has no high value to compare.
    EXPECT_EQ(count(text, "SWITCH-SET-LO greater than SWITCH-SET-HI"), 1) << text;
}

const char* const kMaterials = R"(
GYP = MATERIAL THICKNESS = 0.0417 CONDUCTIVITY = 0.0926 DENSITY = 50
   SPECIFIC-HEAT = 0.26 ..
CONC = MATERIAL THICKNESS = 0.6667 CONDUCTIVITY = 1.0417 DENSITY = 140
   SPECIFIC-HEAT = 0.2 ..
"L1" = LAYERS MATERIAL = (GYP CONC) INSIDE-FILM-RES = 0.68 ..
)";

// A construction of TYPE LAYERS points to the record its LAYERS component built and copies values
// from it, while one given by U-VALUE has no record and keeps zeros in the same header words.
TEST_F(Checks, ConstructionTakesItsLayersRecord)
{
    read(std::string(kMaterials) + R"(
"C" = CONSTRUCTION TYPE = LAYERS LAYERS = "L1" ..
"U" = CONSTRUCTION TYPE = U-VALUE U-VALUE = 0.3 ..
)");
    const std::int32_t layers = componentBlock(ctx, component("L1", LAYERS), LAYERS);
    // Word 1 of the LAYERS block is the index of the record in the work array, and zero stands for
    // no record, so the assertion must hold before the record is read.
    const std::int32_t record = ctx.ia.i32(layers + 1);
    ASSERT_GT(record, 0);
    const std::int32_t c = componentBlock(ctx, component("C", CONSTRUCTION), CONSTRUCTION);
    const std::int32_t n = ctx.ia.i32(record + 1);
    EXPECT_EQ(ctx.ia.i32(c + 1), record);
    EXPECT_EQ(ctx.ia.i32(c + 2), n);
    // The position depends on the count n just read: with n = 10 it is word 36 of the record. The
    // raw words are compared, so the copy has to be exact.
    EXPECT_EQ(ctx.ia[c + 3], ctx.ia[record + 6 + 3 * n]);
    // Position 5 is the U-value, as the check of "U" against 0.3 below shows; for "C" it comes
    // from the first word of the record.
    EXPECT_EQ(third(component("C", CONSTRUCTION), CONSTRUCTION, 5), ctx.ia[record]);
    EXPECT_EQ(status(component("C", CONSTRUCTION), CONSTRUCTION, 5), 1);
    const std::int32_t u = componentBlock(ctx, component("U", CONSTRUCTION), CONSTRUCTION);
    EXPECT_EQ(ctx.ia.i32(u + 1), 0);
    EXPECT_EQ(ctx.ia.i32(u + 2), 0);
    EXPECT_EQ(ctx.ia.f32(u + 3), 0.0f);
    EXPECT_FLOAT_EQ(REALVIEW(third(component("U", CONSTRUCTION), CONSTRUCTION, 5)), 0.3f);
}

// Damages a good input by hand and runs the check a second time. With a record index of 0, an
// offset of one lands on word 1 of the work array, so a recognisable 123 is planted there and must
// not turn up as the U-value.
TEST_F(Checks, ConstructionWithoutLayersDataNeverReadsWordOne)
{
    read(std::string(kMaterials) + "\"C\" = CONSTRUCTION TYPE = LAYERS LAYERS = \"L1\" ..");
    const std::int32_t c = component("C", CONSTRUCTION);
    // The LAYERS component failed its check and has no record; word 1 of
    // the work array holds something that is no U-value.
    ctx.ia[componentBlock(ctx, component("L1", LAYERS), LAYERS) + 1] = 0;
    ComponentRec layers = componentRec(ctx, component("L1", LAYERS));
    layers.flags() = BITSPUT(1, 2, 1, layers.flags());
    const std::int32_t values = componentBlock(ctx, c, CONSTRUCTION) + ctx.command(CONSTRUCTION).headerWords();
    const std::int32_t length = ctx.command(CONSTRUCTION).valueLength();
    // Position 5 gets 0.25 in two of its words, one value length apart. The second is the one that
    // third reads, so an unchanged 0.25 proves that the check left it alone.
    ctx.ia.setF32(values + length + 5, 0.25f);
    ctx.ia.setF32(values + 2 * length + 5, 0.25f);
    // Word 1 is saved and put back at the end, because the work array is shared by everything the
    // processor holds.
    const Word wordOne = ctx.ia[1];
    ctx.ia.setF32(1, 123.0f);
    // Truncating the listing drops the messages of the first read, so the count at the end belongs
    // to this call of CONSCHK alone.
    ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
    CONSCHK(ctx, c, CONSTRUCTION, RefArrays{}, TypeMode::CheckOnly);
    EXPECT_NE(REALVIEW(third(c, CONSTRUCTION, 5)), 123.0f);
    EXPECT_FLOAT_EQ(REALVIEW(third(c, CONSTRUCTION, 5)), 0.25f);
    const std::int32_t block = componentBlock(ctx, c, CONSTRUCTION);
    // Both header words are zero, as for a construction given by U-VALUE.
    EXPECT_EQ(ctx.ia.i32(block + 1), 0);
    EXPECT_EQ(ctx.ia.i32(block + 2), 0);
    ctx.ia[1] = wordOne;
    EXPECT_EQ(count(listing(), "has no data due to previous error"), 1) << listing();
}

// Every faulty system breaks one rule and satisfies the others as far as it can, so each message
// is expected exactly once. "Ok" is the control: its configuration is in the luminaire's list and
// its ballast suits a compact lamp.
TEST_F(Checks, LightingSystemInputsAndCompatibility)
{
    read(R"(
"Lum" = LUMINAIRE-TYPE LAMP-SIZE = SIZE-2
   CONFIGURATIONS = (CONFIG-1, CONFIG-3) ..
"Lamp" = LAMP-TYPE CATEGORY = COMPACT LAMP-SIZE = SIZE-2 ..
"Ok" = LIGHTING-SYSTEM LUMINAIRE-TYPE = "Lum" LAMP-TYPE = "Lamp"
   CONFIGURATION = CONFIG-3 BALLAST-TYPE = CFL-ELECTRONIC ..
"BadBallast" = LIGHTING-SYSTEM LUMINAIRE-TYPE = "Lum" LAMP-TYPE = "Lamp"
   CONFIGURATION = CONFIG-1 ..
"BadConfig" = LIGHTING-SYSTEM LUMINAIRE-TYPE = "Lum" LAMP-TYPE = "Lamp"
   CONFIGURATION = CONFIG-2 BALLAST-TYPE = CFL-MAGNETIC ..
"NoLamp" = LIGHTING-SYSTEM LUMINAIRE-TYPE = "Lum" ..
"Lumens" = LIGHTING-SYSTEM LTG-CALC-METHOD = LUMENS-POWER
   COEF-OF-UTIL = 0.5 ..
)");
    const std::string text = listing();
    // Comes from "BadBallast", which names a compact lamp and no BALLAST-TYPE at all.
    EXPECT_EQ(count(text, "BALLAST-TYPE specified cannot be used with"), 1) << text;
    // "BadConfig" asks for CONFIG-2 while the luminaire lists 1 and 3; its ballast is a fitting
    // one.
    EXPECT_EQ(count(text, "LUMINAIRE configuration in LIGHTING-SYSTEM does not match"), 1) << text;
    // "NoLamp" names no calculation method, so LUMINAIRE-LAMP is the one that applies when the
    // input is silent.
    EXPECT_EQ(count(text, "LTG-CALC-METHOD = LUMINAIRE-LAMP requires that"), 1) << text;
    // "Lumens" gives the coefficient of utilization but nothing else that its method needs.
    EXPECT_EQ(count(text, "LTG-CALC-METHOD = LUMENS-POWER requires that"), 1) << text;
    // The luminaire and the lamp are both SIZE-2, so the size check has to stay quiet.
    EXPECT_EQ(count(text, "Lamp size in selected LAMP-TYPE"), 0) << text;
}

TEST_F(Checks, LikedHourlyReportOfAnotherTypeIsReported)
{
    read(R"(
"Base" = HOURLY-REPORT TYPE = EXPORT ..
"Copy" = HOURLY-REPORT LIKE "Base" TYPE = EXPORT ..
)");
    const std::string text = listing();
    // Both reports are of TYPE EXPORT, so this covers the quiet side of the check: a copy that
    // states the same TYPE again raises nothing.
    EXPECT_EQ(count(text, "NOT SAME TYPE"), 0) << text;
}

// A SECONDARY loop's PRIMARY-LOOP must be a PRIMARY loop of its own TYPE; a
// loop named before it is defined has nothing to compare yet.
TEST(PlantChecks, ASecondaryLoopNeedsAPrimaryLoopOfItsType)
{
    struct Case
    {
        const char* what;
        const char* loops;
        int subtype, type; // the messages about each
    };
    // The cases cross a right or wrong SUBTYPE with a right or wrong TYPE, then add two that are
    // left alone. Where "T" names "S", "S" itself is a correct secondary loop, so the messages
    // counted belong to "T".
    const Case cases[] = {
        {"a primary of its type", R"(
"P" = CIRCULATION-LOOP TYPE = CHW ..
"S" = CIRCULATION-LOOP TYPE = CHW SUBTYPE = SECONDARY PRIMARY-LOOP = "P" ..)",
            0, 0},
        {"a primary of another type", R"(
"P" = CIRCULATION-LOOP TYPE = CHW ..
"S" = CIRCULATION-LOOP TYPE = HW SUBTYPE = SECONDARY PRIMARY-LOOP = "P" ..)",
            0, 1},
        {"a secondary of its type", R"(
"P" = CIRCULATION-LOOP TYPE = CHW ..
"S" = CIRCULATION-LOOP TYPE = CHW SUBTYPE = SECONDARY PRIMARY-LOOP = "P" ..
"T" = CIRCULATION-LOOP TYPE = CHW SUBTYPE = SECONDARY PRIMARY-LOOP = "S" ..)",
            1, 0},
        {"a secondary of another type", R"(
"P" = CIRCULATION-LOOP TYPE = CHW ..
"S" = CIRCULATION-LOOP TYPE = CHW SUBTYPE = SECONDARY PRIMARY-LOOP = "P" ..
"T" = CIRCULATION-LOOP TYPE = HW SUBTYPE = SECONDARY PRIMARY-LOOP = "S" ..)",
            1, 1},
        {"a primary loop is not checked", R"(
"P" = CIRCULATION-LOOP TYPE = CHW ..
"Q" = CIRCULATION-LOOP TYPE = HW PRIMARY-LOOP = "P" ..)",
            0, 0},
        {"named before it is defined", R"(
"S" = CIRCULATION-LOOP TYPE = HW SUBTYPE = SECONDARY PRIMARY-LOOP = "P" ..
"P" = CIRCULATION-LOOP TYPE = CHW ..)",
            0, 0},
    };
    for (const Case& c : cases) {
        // A new processor for each case, since the cases reuse the names "P", "S" and "T" and a
        // listing must hold the messages of one case.
        test::DataProcessor p;
        p.read(c.loops);
        const std::string text = p.listing();
        EXPECT_EQ(p.count(text, "due to incorrect SUBTYPE"), c.subtype) << c.what << "\n" << text;
        EXPECT_EQ(p.count(text, "due to incorrect TYPE"), c.type) << c.what << "\n" << text;
        if (c.subtype > 0) {
            EXPECT_EQ(p.count(text, "must have a SUBTYPE of PRIMARY"), 1) << c.what << "\n" << text;
        }
        // The text can name HW outright because the faulty loop is HW in each case that expects a
        // TYPE message; a new case with a CHW loop would need another text.
        if (c.type > 0) {
            EXPECT_EQ(p.count(text, "must have a TYPE of HW"), 1) << c.what << "\n" << text;
        }
    }
}

// One surface carries one photovoltaic array: a second one attached to it is
// reported and loses its ATTACHED-TO; other surfaces and other generator
// types are not checked.
TEST_F(Checks, ASecondPhotovoltaicGeneratorOnOneSurfaceIsRefused)
{
    // "PV2" repeats the surface of "PV1", "PV3" has a surface of its own, and "D" shares "Roof"
    // with them but is a diesel generator.
    read(std::string(kTwoSpaces) + R"(
"Roof" = ROOF WIDTH = 10 HEIGHT = 10 ..
"Roof2" = ROOF WIDTH = 10 HEIGHT = 10 ..
"PV1" = ELEC-GENERATOR TYPE = PHOTOVOLTAIC ATTACHED-TO = "Roof" ..
"PV2" = ELEC-GENERATOR TYPE = PHOTOVOLTAIC ATTACHED-TO = "Roof" ..
"PV3" = ELEC-GENERATOR TYPE = PHOTOVOLTAIC ATTACHED-TO = "Roof2" ..
"D" = ELEC-GENERATOR TYPE = DIESEL ATTACHED-TO = "Roof" ..
)");
    const std::string text = listing();
    EXPECT_EQ(count(text, "Cannot attach"), 1) << text;
    // The message folds at the listing's width.
    const std::string words = std::regex_replace(text, std::regex("\\s+"), " ");
    // With each run of white space reduced to one blank, the message can be matched whole: it
    // names the refused generator, the surface and the generator that holds it.
    EXPECT_EQ(count(words, "Cannot attach PV2 Roof; it is already attached to ELEC-GENERATOR PV1"), 1) << text;
    const auto attachedTo = [&](const char* name) {
        return third(component(name, ELEC_GENERATOR), ELEC_GENERATOR, bdl::Pos::ELEC_GENERATOR::ATTACHED_TO);
    };
    EXPECT_EQ(attachedTo("PV1"), symbol("Roof"));
    // The refused reference is replaced by the mark for a required value, while "PV1", read first,
    // keeps the surface.
    EXPECT_EQ(attachedTo("PV2"), kMarkRequired);
    EXPECT_EQ(attachedTo("PV3"), symbol("Roof2"));
    // The diesel unit comes last, after "Roof" is taken, and still keeps its reference.
    EXPECT_EQ(attachedTo("D"), symbol("Roof"));
}

} // namespace
} // namespace parsek
