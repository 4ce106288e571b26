// Window structures read from BDL input: the layer sequence checks, the
// generated GLASS-TYPE and glass library record, their reuse and the limit
// of 40 layered windows; the optical and blind checks of a layer.
#include "components/WindowLayers.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Tables.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

namespace parsek {
namespace {

// Command numbers as plain std::int32_t, the form in which the fixture passes them to component()
// and valuesOrigin().
constexpr std::int32_t kWindow = bdl::Cmd::WINDOW;
constexpr std::int32_t kGlassType = bdl::Cmd::GLASS_TYPE;
// The generated library record is a component of this command; a GLASS-TYPE names it by symbol row
// in its word 2.
constexpr std::int32_t kGlassRecord = bdl::Cmd::GLASS_TYPE_CODE;
constexpr std::int32_t kLayer = bdl::Cmd::WINDOW_LAYER;

// Layer values are SI.
const char* const kLayersText = R"(
G1 = WINDOW-LAYER TYPE = GLASS-LAYER SOL-TRANS = 0.837 SOL-REFL-FRONT = 0.075
     SOL-REFL-BACK = 0.075 VIS-TRANS = 0.898 IR-TRANS = 0
     EMISS-FRONT = 0.84 EMISS-BACK = 0.84 THICKNESS = 0.003
     CONDUCTIVITY = 1.0 ..
A12 = WINDOW-LAYER TYPE = GAP THICKNESS = 0.0127 ..
AR6 = WINDOW-LAYER TYPE = GAP THICKNESS = 0.006 GAS-COND = 0.0162 ..
B1 = WINDOW-LAYER TYPE = BLIND SOL-TRANS = 0.1 SLAT-SEPARATION = 0.02
     THICKNESS = 0.001 SLAT-ANGLE = 45 BLIND-COVER = 0.5
     BLIND-COVER-MIN = 0.1 ..
F1 = FLOOR ..
S1 = SPACE AREA = 100 VOLUME = 1000 ..
EW1 = EXTERIOR-WALL HEIGHT = 10 WIDTH = 20 ..
)";

// Each test starts with the layers above already read, then reads its windows one by one. The
// helpers hand back the window's value base, and the generated pair is reached from there: window
// word 1 names the GLASS-TYPE, whose word 2 names the library record.
class WindowStructure : public test::ModelTest
{
protected:
    void SetUp() override { read(kLayersText); }

    // Reads a window with the method and structure given; returns its
    // value base (WINDOW keyword k at base + k).
    std::int32_t window(const std::string& name, const std::string& keywords)
    {
        // Only reads the window. Tests that change its words or check its state call WINSTRUCT
        // themselves afterwards.
        read(name + " = WINDOW " + keywords + " ..");
        return valuesOrigin(component(name, kWindow), kWindow);
    }
    std::int32_t structure(const std::string& name, const std::string& layers)
    {
        const std::int32_t base = window(name, "WIN-SPEC-METHOD = WINDOW-LAYERS STRUCTURE = (" + layers + ")");
        // Combines the layers explicitly, so the listing and the generated pair can be checked as
        // soon as this returns.
        WINSTRUCT(ctx, base, symbol(name));
        return base;
    }
    // Value k of the generated record or GLASS-TYPE of the window.
    std::int32_t generatedType(std::int32_t base) { return ctx.ia[base + 1]; }
    float record(std::int32_t base, int k)
    {
        // Follows two symbol rows. An ordinal counts from 1 within its command, so ordinal 1 is
        // firstComponent() itself, hence the - 1 in both steps.
        const std::int32_t gt = valuesOrigin(
            ctx.command(kGlassType).firstComponent() + symbolRec(ctx, generatedType(base)).ordinal() - 1, kGlassType);
        const std::int32_t row = ctx.ia[gt + 2];
        return ctx.ia.f32(
            valuesOrigin(ctx.command(kGlassRecord).firstComponent() + symbolRec(ctx, row).ordinal() - 1, kGlassRecord) +
            k);
    }
    // Gives the raw word, because GLASS-TYPE words may hold symbol rows as well as reals; REALVIEW
    // is needed to read a real.
    Word typeWord(std::int32_t base, int k)
    {
        return ctx.ia[valuesOrigin(
                          ctx.command(kGlassType).firstComponent() + symbolRec(ctx, generatedType(base)).ordinal() - 1,
                          kGlassType) +
            k];
    }
};

TEST_F(WindowStructure, DoubleGlazingMakesTheGeneratedPair)
{
    // Drops what the reading of the layers may have listed, so the search below covers this window
    // alone.
    restartListing();
    const std::int32_t base = structure("W1", "G1 A12 G1");
    const std::string text = listing();
    EXPECT_EQ(text.find("Error in STRUCTURE"), std::string::npos) << text;
    // Generated rows are numbered from 1 in the order of the layered windows, so the first window
    // gets offset 1 for both the GLASS-TYPE and the record.
    EXPECT_EQ(generatedType(base), kGeneratedGlassTypeRow + 1);
    EXPECT_EQ(typeWord(base, 1), kGeneratedTypeRow);
    EXPECT_EQ(typeWord(base, 2), kGeneratedGlassRecordRow + 1);
    EXPECT_FLOAT_EQ(record(base, 17), 2.0f);
    EXPECT_NEAR(record(base, 162), 2.831f, 0.003f); // behind the standard films
    // The U-value is held twice, in the GLASS-TYPE and in the record, and the two must agree.
    EXPECT_FLOAT_EQ(REALVIEW(typeWord(base, 4)), record(base, 162));
    // Direct transmittance is the plain product of the panes, 0.837 x 0.837 = 0.7006, with no
    // reflection between them; the visible one below is formed the same way.
    EXPECT_FLOAT_EQ(record(base, 54), 0.837f * 0.837f);
    EXPECT_FLOAT_EQ(record(base, 65), 0.898f * 0.898f);
    // What a pane neither transmits nor reflects: 1 - 0.837 - 0.075 = 0.088.
    EXPECT_NEAR(record(base, 86), 0.088f, 1e-6f); // pane 1, hemispherical absorptance
    EXPECT_NEAR(record(base, 97), 0.088f, 1e-6f); // pane 2
    // The record holds thicknesses in millimetres: the gap's 0.0127 m becomes 12.7, the pane's
    // 0.003 m becomes 3.0.
    EXPECT_FLOAT_EQ(record(base, 18), 12.7f);
    EXPECT_FLOAT_EQ(record(base, 149), 3.0f);
    // The pane's conductance, conductivity over thickness in metres: 1.0 / 0.003 = 333.33.
    EXPECT_NEAR(record(base, 154), 1.0f / 0.003f, 0.01f);
    EXPECT_FLOAT_EQ(record(base, 161), 8.3f);
    EXPECT_EQ(REALVIEW(kMarkNoDefault), record(base, 55)); // angle words stay unset
}

// A pane's CONDUCTIVITY and a gap's GAS-COND are one value, position 32;
// only a gap takes air's conductivity by default.
TEST_F(WindowStructure, PaneConductivityAndGasConductivityShareTheirPosition)
{
    read(R"(
G9 = WINDOW-LAYER TYPE = GLASS-LAYER SOL-TRANS = 0.8 SOL-REFL-FRONT = 0.07
     VIS-TRANS = 0.9 EMISS-FRONT = 0.84 EMISS-BACK = 0.84 THICKNESS = 0.004
     CONDUCTIVITY = 0.9 ..
G0 = WINDOW-LAYER TYPE = GLASS-LAYER THICKNESS = 0.004 ..
)");
    const auto layer = [&](const char* name, int k) { return value(component(name, kLayer), kLayer, k); };
    EXPECT_FLOAT_EQ(layer("G9", 32), 0.9f);
    // A12 gives no GAS-COND and takes the default for air, while AR6 below keeps its own 0.0162.
    EXPECT_FLOAT_EQ(layer("A12", 32), 0.0241f);
    EXPECT_FLOAT_EQ(layer("AR6", 32), 0.0162f);
    // G0 gives no CONDUCTIVITY and must stay unset, not pick up the default of a gap.
    EXPECT_FALSE(VALSET(ctx.ia[valuesOrigin(component("G0", kLayer), kLayer) + 32]));
    // G9's conductivity goes to position 32 only; position 24 is not filled from it.
    EXPECT_FALSE(VALSET(ctx.ia[valuesOrigin(component("G9", kLayer), kLayer) + 24]));

    const std::int32_t base = structure("W9", "G9 A12 G9");
    // 0.9 / 0.004 = 225, which shows that the combination reads the pane's conductivity from
    // position 32.
    EXPECT_NEAR(record(base, 154), 0.9f / 0.004f, 0.01f);
    EXPECT_EQ(listing().find("*ERROR"), std::string::npos) << listing();
}

// Each case breaks one rule of the sequence: a gap at either end, two panes without a gap, a
// second blind, no glass at all, or different gases on the two sides of a blind. A blind at the
// end of the list has air on its open side. So for B1 AR6 G1 the first gas reported is air's
// 0.0241, and for G1 AR6 B1 it is the gap's 0.0162.
TEST_F(WindowStructure, SequenceFaultsStopTheCombination)
{
    struct Case
    {
        const char* layers;
        const char* message;
    };
    const Case cases[] = {
        {"A12 G1", "Error in STRUCTURE, layer 1: Found: GAP Expected: BLIND or"},
        {"G1 A12", "Error in STRUCTURE, last layer: Found: GAP Expected: BLIND or"},
        {"G1 G1", "Error in STRUCTURE, layer 2: Found: GLASS-LAYER Expected: GAP"},
        {"B1 A12 G1 A12 B1", "Only one BLIND LAYER per STRUCTURE AR"},
        {"B1", "STRUCTURE requires one glass layer"},
        {"B1 AR6 G1", "Gases adjacent to blind1 are not the same.GAS-COND GAP 1: 0.024100"},
        {"G1 AR6 B1", "Gases adjacent to blind1 are not the same.GAS-COND GAP 1: 0.016200"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers);
        restartListing();
        // A new name for each case gives each its own window and generated pair; the seven cases
        // stay well below the limit of 40.
        const std::int32_t base = structure("WS" + std::to_string(++n), c.layers);
        const std::string text = listing();
        EXPECT_EQ(count(text, c.message), 1) << text;
        EXPECT_EQ(count(text, "*ERROR*******************"), 1) << text; // one fault, then the combination stops
        // No U-value is stored; the generated GLASS-TYPE is still typed.
        EXPECT_EQ(record(base, 162), REALVIEW(kMarkNoDefault));
        EXPECT_EQ(typeWord(base, 1), kGeneratedTypeRow);
    }
}

// Both gaps are A12, so the gases beside the blind agree and the check that rejects B1 AR6 G1
// passes.
TEST_F(WindowStructure, BlindBetweenAirGapsIsAccepted)
{
    restartListing();
    const std::int32_t base = structure("W1", "G1 A12 B1 A12 G1");
    EXPECT_EQ(listing().find("*ERROR"), std::string::npos) << listing();
    EXPECT_FLOAT_EQ(record(base, 17), 3.0f); // the blind counts as a pane
    EXPECT_GT(record(base, 162), 0.0f);
}

// A hole in the list is reported, and the layers that are set combine as
// one sequence: no unset layer is read.
TEST_F(WindowStructure, HoleInTheListIsReportedAndSkipped)
{
    restartListing();
    const std::int32_t full = structure("W1", "G1 A12 G1");
    // Uses window() and not structure(), because the list has to be changed before WINSTRUCT sees
    // it.
    const std::int32_t base = window("W2", "WIN-SPEC-METHOD = WINDOW-LAYERS STRUCTURE = (G1 A12 G1)");
    // The list starts at word 64, so words 64 to 66 hold G1 A12 G1. Moving the last pane to 67 and
    // unsetting 66 gives G1, A12, hole, G1, with the hole at position 3.
    ctx.ia[base + 67] = ctx.ia[base + 66];
    ctx.ia[base + 66] = kMarkNoDefault;
    WINSTRUCT(ctx, base, symbol("W2"));
    EXPECT_EQ(count(listing(), "WINDOW-LAYER position number 3 is incomplete or undefined"), 1) << listing();
    // The same result as the unbroken list, so the pane after the hole was combined and not
    // dropped.
    EXPECT_FLOAT_EQ(record(base, 162), record(full, 162));
    EXPECT_FLOAT_EQ(record(base, 17), 2.0f);
}

TEST_F(WindowStructure, AWindowProcessedAgainReusesItsPair)
{
    const std::int32_t base = structure("W1", "G1 A12 G1");
    // An unchanged free position after the second pass proves that no second pair was allocated.
    const std::int32_t free = ctx.ia.nextFree();
    const float u = record(base, 162);
    WINSTRUCT(ctx, base, symbol("W1"));
    EXPECT_EQ(generatedType(base), kGeneratedGlassTypeRow + 1);
    EXPECT_EQ(ctx.ia.nextFree(), free);
    EXPECT_EQ(layeredWindowCount(ctx), 1);
    EXPECT_FLOAT_EQ(record(base, 162), u);

    // Equal layers do not share a pair: reuse goes by window, so W2 takes the next one.
    const std::int32_t other = structure("W2", "G1 A12 G1");
    EXPECT_EQ(generatedType(other), kGeneratedGlassTypeRow + 2);
    EXPECT_EQ(layeredWindowCount(ctx), 2);
}

TEST_F(WindowStructure, FortyFirstWindowFallsBackToGlassTypeInput)
{
    // Fills the table exactly to its limit; the listing is restarted afterwards so that only the
    // message for W41 is counted.
    for (int i = 1; i <= kMaxLayeredWindows; ++i)
        structure("W" + std::to_string(i), "G1 A12 G1");
    restartListing();
    const std::int32_t base = structure("W41", "G1 A12 G1");
    EXPECT_EQ(count(listing(), "NUMBER OF WINDOWS w/LAYERS = 40 MAXIMUM ALLOWED IS 40"), 1) << listing();
    // The window over the limit is switched to another method in word 8 and takes no place in the
    // count.
    EXPECT_EQ(ctx.ia[base + 8], kFallbackMethodRow);
    EXPECT_EQ(layeredWindowCount(ctx), kMaxLayeredWindows);
}

TEST_F(WindowStructure, GlassTypeInputClearsTheLayerList)
{
    read("GT1 = GLASS-TYPE TYPE = SHADING-COEF SHADING-COEF = 0.8 ..");
    // Gives both a GLASS-TYPE and a layer list, without WIN-SPEC-METHOD; the GLASS-TYPE wins and
    // the list is withdrawn.
    const std::int32_t base = window("W1", "GLASS-TYPE = GT1 STRUCTURE = (G1 A12 G1)");
    const std::int32_t length = ctx.command(kWindow).valueLength();
    WINSTRUCT(ctx, base, symbol("W1"));
    // A component has three runs of valueLength() words: status words at base - 2 * length, a
    // second run at base - length and the values at base. Keyword k has the same offset in each,
    // and all three must be reset for each of the three list entries.
    for (int k = 64; k <= 66; ++k) {
        EXPECT_EQ(ctx.ia[base + k], kMarkUnused);
        EXPECT_EQ(ctx.ia[base - length + k], kMarkRequired);
        EXPECT_EQ(BITSGET(1, 5, ctx.ia[base - 2 * length + k]), 1);
    }
    EXPECT_EQ(layeredWindowCount(ctx), 0);
}

// The reading checks each layer: a blind that a withdrawn blind still
// covers more than its minimum cover says so.
TEST_F(WindowStructure, TheReadingChecksTheLayers)
{
    restartListing();
    // No BLIND-COVER-MIN is given, so the minimum is 0, while the slats' thickness over separation
    // is 0.002 / 0.02 = 0.1. WINSTRUCT is not called: the message comes from the reading alone.
    read("B2 = WINDOW-LAYER TYPE = BLIND SLAT-SEPARATION = 0.02 THICKNESS = 0.002 ..");
    EXPECT_EQ(count(listing(), "The specified minimum blind cover, 0.000, cannot be less than"), 1) << listing();
}

// Calls the check on bare values, without a component. The sums exceed 1 at 0.8 + 0.3 and at 0.5 +
// 0.3 + 0.3, both 1.1. The angle cases have a minimum of 60 above a maximum of 30, and an angle of
// 120 beyond 90. In the last case 0.002 / 0.02 = 0.1 is above the minimum cover of 0.01.
TEST_F(WindowStructure, LayerChecks)
{
    struct Case
    {
        std::int32_t type;
        std::vector<std::pair<int, float>> values;
        const char* message; // "" for none
    };
    const Case cases[] = {
        {kLayerGlass, {{3, 0.8f}, {4, 0.3f}}, "SOL-TRANS + SOL-REFL-FRONT > 1. This makes no physical sense."},
        {kLayerGlass, {{3, 0.8f}, {4, 0.1f}, {5, 0.1f}}, ""},
        {kLayerBlind, {{3, 0.5f}, {6, 0.3f}, {7, 0.3f}},
            "SOL-TRANS + BLIND-SOL-1 + BLIND-SOL-1 > 1. The sum should be 1.0 or"},
        {kLayerBlind, {{25, 60.0f}, {26, 30.0f}, {40, 45.0f}, {28, 1.0f}},
            "SLAT-ANGLE-MIN must be less or equal SLAT-ANGLE-MAX."},
        {kLayerBlind, {{26, 90.0f}, {40, 120.0f}, {28, 1.0f}}, "SLAT-ANGLE must be within the range of"},
        {kLayerBlind, {{26, 90.0f}, {27, 0.01f}, {28, 1.0f}, {30, 0.02f}, {31, 0.002f}, {41, 0.5f}},
            "The specified minimum blind cover, 0.010, cannot be less than"},
    };
    for (const Case& c : cases) {
        // Keyword k is at index k - 1, with the type first. Values a case does not list are a real
        // 0, not unset.
        std::vector<Word> values(41, realWord(0.0f));
        values[0] = c.type;
        for (auto [k, v] : c.values)
            values[static_cast<std::size_t>(k - 1)] = realWord(v);
        restartListing();
        checkWindowLayer(ctx, values, c.type);
        const std::string text = listing();
        if (*c.message)
            EXPECT_EQ(count(text, c.message), 1) << text;
        else
            EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
    }
}

} // namespace
} // namespace parsek
