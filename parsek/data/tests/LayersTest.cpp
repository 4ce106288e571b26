// Layered constructions read from BDL input: the response record, its
// header words, the layer checks and the library-run record.
#include "data/Layers.h"
#include "components/LayersModule.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

namespace parsek {
namespace {

constexpr std::int32_t kLayers = bdl::Cmd::LAYERS;

const char* const kMaterials = R"(
CONC = MATERIAL THICKNESS = 0.6667 CONDUCTIVITY = 1.0417
       DENSITY = 140 SPECIFIC-HEAT = 0.2 ..
GYP = MATERIAL THICKNESS = 0.0417 CONDUCTIVITY = 0.0926
      DENSITY = 50 SPECIFIC-HEAT = 0.26 ..
R2 = MATERIAL RESISTANCE = 2 ..
BAD = MATERIAL THICKNESS = 0.1 CONDUCTIVITY = 0
      DENSITY = 50 SPECIFIC-HEAT = 0.2 ..
)";

class LayersTest : public test::ModelTest
{
protected:
    // Reads the materials and LAYERS components (which the reading checks
    // as well), checks the one named again on a fresh listing and returns it.
    std::int32_t layers(const std::string& text, const std::string& name = "L1")
    {
        read(std::string(kMaterials) + text);
        restartListing();
        const std::int32_t c = component(name, kLayers);
        check(c);
        return c;
    }
    void check(std::int32_t c) { LAYERSMOD(ctx, c, kLayers, RefArrays{}, TypeMode::CheckOnly); }
    std::int32_t block(std::int32_t c) { return componentBlock(ctx, c, kLayers); }
    std::int32_t header(std::int32_t c, int k) { return ctx.ia.i32(block(c) + k); }
    float recordReal(std::int32_t c, int word) { return ctx.ia.f32(header(c, 1) + word - 1); }
    std::int32_t recordInt(std::int32_t c, int word) { return ctx.ia.i32(header(c, 1) + word - 1); }
};

TEST_F(LayersTest, ResistanceOnlyBuildUpsGetTheUValueRecord)
{
    struct Case
    {
        const char* name;
        float withFilm, withoutFilm;
    };
    const Case cases[] = {
        {"L1", 1.0f / 2.68f, 1.0f / 2.0f},
        {"L2", 1.0f / 0.68f, 1.0f / 0.000001f},
    };
    read(std::string(kMaterials) +
        "L1 = LAYERS MATERIAL = (R2) INSIDE-FILM-RES = 0.68 ..\n"
        "L2 = LAYERS INSIDE-FILM-RES = 0.68 ..");
    // The reading checks both and places their records.
    EXPECT_EQ(count(listing(), "WALL has no heat capacity.  U-VALUE used"), 2);
    EXPECT_GT(header(component("L1", kLayers), 1), 0);
    restartListing();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::int32_t c = component(k.name, kLayers);
        check(c);
        EXPECT_EQ(count(listing(), "WALL has no heat capacity.  U-VALUE used"), 1);
        ASSERT_GT(header(c, 1), 0);
        EXPECT_EQ(header(c, 2), kResistanceRecordWords);
        EXPECT_FLOAT_EQ(recordReal(c, 1), k.withFilm);
        EXPECT_FLOAT_EQ(recordReal(c, 7), 0.68f);
        EXPECT_FLOAT_EQ(recordReal(c, 8), k.withoutFilm);
        for (int w : {2, 3, 4, 5, 6, 9, 10, 11, 12, 13})
            EXPECT_EQ(recordInt(c, w), 0) << "word " << w;
        restartListing();
    }
}

TEST_F(LayersTest, MassiveRecordHoldsBothSeriesAndIsRewrittenInPlace)
{
    const std::int32_t c = layers("L1 = LAYERS MATERIAL = (GYP CONC) INSIDE-FILM-RES = 0.68 ..");
    ASSERT_GT(header(c, 1), 0);
    const std::int32_t n = recordInt(c, 2);
    ASSERT_GT(n, 2);
    const std::int32_t n2 = recordInt(c, 3 * n + 9);
    ASSERT_GT(n2, 2);
    EXPECT_EQ(header(c, 2), 3 * n + 3 * n2 + 13);
    const float r = 0.0417f / 0.0926f + 0.6667f / 1.0417f;
    EXPECT_NEAR(recordReal(c, 1), 1.0f / (r + 0.68f), 1e-6);
    EXPECT_FLOAT_EQ(recordReal(c, 3 * n + 7), 0.68f);
    EXPECT_NEAR(recordReal(c, 3 * n + 8), 1.0f / r, 1e-6);
    EXPECT_GT(recordReal(c, 3), 0.0f); // common ratio
    EXPECT_LT(recordReal(c, 3), 1.0f);

    // A second check of the same build-up takes no new space.
    const std::int32_t at = header(c, 1), free = ctx.ia.nextFree();
    check(c);
    EXPECT_EQ(header(c, 1), at);
    EXPECT_EQ(ctx.ia.nextFree(), free);
}

// The accessor the construction check and the data builders read a
// response record through finds the parts of the record LAYERS places.
TEST_F(LayersTest, ResponseSeriesFindsTheFilmAndTheSecondSeries)
{
    const std::int32_t c = layers("L1 = LAYERS MATERIAL = (GYP CONC) INSIDE-FILM-RES = 0.68 ..");
    const ResponseSeries first(ctx.ia, header(c, 1));
    ASSERT_TRUE(first.whole());
    const std::int32_t n = recordInt(c, 2);
    EXPECT_EQ(first.terms(), n);
    EXPECT_FLOAT_EQ(ctx.ia.f32(first.film()), 0.68f);
    EXPECT_EQ(first.ratio(), header(c, 1) + 2);
    EXPECT_EQ(first.triple(n - 1) + 3, first.film());
    const ResponseSeries second = first.second();
    ASSERT_TRUE(second.whole());
    EXPECT_EQ(second.u(), header(c, 1) + 3 * n + 7);
    // Both series and the film fill the record exactly.
    EXPECT_EQ(first.words() + 1 + second.words(), header(c, 2));
    const float r = 0.0417f / 0.0926f + 0.6667f / 1.0417f;
    EXPECT_NEAR(ctx.ia.f32(second.u()), 1.0f / r, 1e-6);
}

// A term count the array cannot hold reads clamped (and out of range), and
// a series running past the end of the array is not whole.
TEST(ResponseSeries, CountsAndEndsOutsideTheArray)
{
    WorkArray ia(30);
    const auto series = [&](std::int32_t u, std::int32_t terms) {
        ia[u + 1] = terms;
        return ResponseSeries(ia, u);
    };
    struct Case
    {
        std::int32_t u, stored;
        bool inRange;
        std::int32_t terms;
        bool whole;
    };
    const Case cases[] = {
        {1, 2, true, 2, true}, // words 1..12
        {1, -4, false, 0, true}, // read as no terms
        {1, 11, false, 10, false}, // 30 / 3 at the most, still past the end
        {20, 2, true, 2, false}, // words 20..31
        {19, 2, true, 2, true}, // words 19..30
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.u) + " " + std::to_string(k.stored));
        const ResponseSeries s = series(k.u, k.stored);
        EXPECT_TRUE(s.present());
        EXPECT_EQ(s.storedTerms(), k.stored);
        EXPECT_EQ(s.termsInRange(), k.inRange);
        EXPECT_EQ(s.terms(), k.terms);
        EXPECT_EQ(s.whole(), k.whole);
    }
    EXPECT_FALSE(ResponseSeries(ia, 0).present());
    EXPECT_FALSE(ResponseSeries(ia, 30).present()); // its count would lie past the end
    EXPECT_EQ(ResponseSeries(ia, 30).storedTerms(), 0);
    EXPECT_FALSE(ResponseSeries(ia, 30).whole());
}

TEST_F(LayersTest, ThicknessKeywordReplacesTheMaterialThickness)
{
    const std::int32_t c = layers("L1 = LAYERS MATERIAL = (GYP CONC) THICKNESS = (&D 0.5)\n   INSIDE-FILM-RES = 0 ..");
    ASSERT_GT(header(c, 1), 0);
    EXPECT_NEAR(recordReal(c, 1), 1.0f / (0.0417f / 0.0926f + 0.5f / 1.0417f), 1e-6);
}

TEST_F(LayersTest, BadLayersLeaveTheOldRecord)
{
    struct Case
    {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"L1", "A MATERIAL property is zero or negative"},
        {"L2", "MATERIAL Layer position number 3 is incomplete or undefined"},
    };
    read(std::string(kMaterials) +
        "L1 = LAYERS MATERIAL = (GYP BAD) ..\n"
        "L2 = LAYERS MATERIAL = (GYP) THICKNESS = (&D &D 0.5) ..");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::int32_t c = component(k.name, kLayers);
        restartListing();
        check(c);
        EXPECT_EQ(count(listing(), k.message), 1) << listing();
        EXPECT_EQ(header(c, 1), 0);
        EXPECT_EQ(header(c, 2), 0);
    }
}

// Ten layers fill the table; with a film the series routine refuses the
// eleventh row, and the build-up without the film keeps all ten layers.
TEST_F(LayersTest, TenLayersWithAFilm)
{
    const std::int32_t c = layers("L1 = LAYERS MATERIAL = (GYP GYP GYP GYP GYP GYP GYP GYP GYP GYP)\n"
                                  "   INSIDE-FILM-RES = 0.68 ..");
    EXPECT_EQ(count(listing(), "NUMBER OF MATERIAL LAYERS = 10 MAXIMUM ALLOWED IS 9"), 1) << listing();
    ASSERT_GT(header(c, 1), 0);
    EXPECT_EQ(recordInt(c, 2), 0); // the series with the film is empty
    EXPECT_FLOAT_EQ(recordReal(c, 7), 0.68f);
    EXPECT_NEAR(recordReal(c, 8), 1.0f / (10 * 0.0417f / 0.0926f), 1e-6);
    EXPECT_GT(recordInt(c, 9), 2); // N' of the series without the film
}

TEST_F(LayersTest, LibraryRecordWritesZerosPastTheResponseRecord)
{
    const std::int32_t c = layers("L1 = LAYERS MATERIAL = (CONC) INSIDE-FILM-RES = 0.68 ..");
    ASSERT_GT(header(c, 1), 0);
    // Words that follow the response record in the work array are not part
    // of the library record.
    ctx.ia[header(c, 1) + header(c, 2)] = realWord(123.0f);
    const SectionRecords s = LAYDATA(ctx);
    ASSERT_EQ(s.count, 1);
    const std::int32_t n = recordInt(c, 2), n2 = recordInt(c, 3 * n + 9);
    const std::int32_t length = 3 * n + 3 * n2 + 24;
    ASSERT_EQ(static_cast<std::int32_t>(s.data.size()), length);
    EXPECT_EQ(unpackTrimmed(WordsIn(s.data).first(4)), "L1");
    EXPECT_EQ(s.data[4], length);
    EXPECT_EQ(s.data[5], 0);
    EXPECT_EQ(s.data[6], 0);
    for (std::int32_t w = 0; w < header(c, 2); ++w)
        EXPECT_EQ(s.data[static_cast<std::size_t>(7 + w)], ctx.ia[header(c, 1) + w]);
    for (std::int32_t w = length - 4; w < length; ++w)
        EXPECT_EQ(s.data[static_cast<std::size_t>(w)], 0) << "word " << w + 1;
    EXPECT_EQ(s.countRecord()[1], length);
}

// Above print level 4 the reading lists the layer table and both series.
TEST_F(LayersTest, TheReadingListsTheResponseFactorsAboveLevelFour)
{
    read(kMaterials);
    for (const int level : {4, 5}) {
        SCOPED_TRACE(level);
        ctx.reader.diag.printLevel = level;
        restartListing();
        read("L" + std::to_string(level) + " = LAYERS MATERIAL = (GYP CONC) INSIDE-FILM-RES = 0.68 ..");
        const std::string text = listing();
        EXPECT_EQ(count(text, "RESPONSE FACTORS CALCULATED BY LDL"), level > 4 ? 2 : 0) << text;
        EXPECT_EQ(count(text, "LAYER    THICKNESS CONDUCTIVITY"), level > 4 ? 1 : 0);
    }
}

TEST(ResponseFactorListing, LinesOfASeries)
{
    std::vector<Word> series = {realWord(0.5f), 2, realWord(0.25f), 0, 0, 0, realWord(1.0f), realWord(0.1f),
        realWord(2.0f), realWord(-0.5f), realWord(0.4f), realWord(-1.0f)};
    const auto lines = responseFactorLines(series);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1], "                 RESPONSE FACTORS CALCULATED BY LDL");
    EXPECT_EQ(lines[2], "          HOUR           X              Y              Z");
    EXPECT_EQ(lines[3], "            0      1.0000000000   0.1000000015   2.0000000000");
    EXPECT_EQ(lines[4].substr(0, 13), "            1");
    EXPECT_EQ(lines[6], "                COMMON RATIO =    0.2500000000               U-VALUE =    0.5000000000");

    series[1] = 0; // no terms: the headings and the common-ratio line
    EXPECT_EQ(responseFactorLines(series).size(), 6u);
}

} // namespace
} // namespace parsek
