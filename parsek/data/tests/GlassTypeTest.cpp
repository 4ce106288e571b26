// Glass-type loads data: the angular fit, the 136-word block of a library
// glass, of a generated record and of a glass with its own coefficients,
// the sections built from components, and the block as the .STD checker
// decodes it.
#include "data/GlassType.h"

#include "bdl/BDLKeys.h"
#include "bdlfile/Framing.h"
#include "components/WindowLayers.h"
#include "control/ComponentData.h"
#include "stdfile/StdCheck.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace parsek {
namespace {

using Words = std::vector<Word>;

// An independent double-precision least squares of r = f (c1 + c2 m): the
// residual is projected on the two basis vectors by Gram-Schmidt.
std::pair<double, double> referenceFit(const std::array<float, kAngleCount>& y)
{
    std::vector<double> a, b, r;
    for (int i = 0; i < kAngleCount; ++i) {
        // The fitted model is y = x (2 - x) + f (c1 + c2 m), with f = x (1 - x)^2 and m = x + 2.
        // The fixed part is moved into r, which leaves a problem linear in c1 and c2. At x = 0.5,
        // f is 0.125, b is 0.3125 and 0.75 is subtracted from y. At x = 0 and x = 1 f vanishes, so
        // those two angles have no pull on the result.
        const double x = kAngleCosines[static_cast<std::size_t>(i)];
        const double f = x * (1 - x) * (1 - x);
        a.push_back(f);
        b.push_back(f * (x + 2));
        r.push_back(y[static_cast<std::size_t>(i)] - x * (2 - x));
    }
    auto dot = [](const std::vector<double>& u, const std::vector<double>& v) {
        double s = 0;
        for (std::size_t i = 0; i < u.size(); ++i)
            s += u[i] * v[i];
        return s;
    };
    // The part of b that lies along a is removed, so q is orthogonal to a and c2 follows from q
    // alone; c1 then comes from what is left of r after c2 b. There is no guard on the divisors:
    // the cosines must include at least two different values strictly between 0 and 1.
    const double k = dot(a, b) / dot(a, a);
    std::vector<double> q(b.size());
    for (std::size_t i = 0; i < b.size(); ++i)
        q[i] = b[i] - k * a[i];
    const double c2 = dot(q, r) / dot(q, q);
    std::vector<double> rest(r.size());
    for (std::size_t i = 0; i < r.size(); ++i)
        rest[i] = r[i] - c2 * b[i];
    return {dot(a, rest) / dot(a, a), c2};
}

// The library record "Double clear 3 mm, 13 mm air" (keyword k at k - 1).
Words doubleClearRecord()
{
    // Words not set below keep the no-default marker, so the builder sees them as not given,
    // unlike a word set to 0.
    Words w(162, kMarkNoDefault);
    // k is the one-based keyword number and advances with each value, so one call fills a run of
    // consecutive keywords: put(131, ...) sets 131, 132 and 133. Values are stored as the bit
    // patterns of floats, the pane count of keyword 17 included.
    auto put = [&](int k, std::initializer_list<float> v) {
        for (float x : v)
            w[static_cast<std::size_t>(k++ - 1)] = realWord(x);
    };
    put(17, {2});
    put(18, {12.7f, -999, -999, -999});
    put(22, {0.002873f});
    // Each of the four angular runs holds ten values, falling to 0 at the tenth, and then an
    // eleventh that the block carries separately. For the run at 65 that is keyword 75, 0.6821,
    // expected in block word 131; for the run at 76 it is keyword 86, 0.0979, expected in word
    // 114.
    put(54, {0.704f, 0.704f, 0.7026f, 0.6984f, 0.6885f, 0.6667f, 0.6195f, 0.5217f, 0.3323f, 0, 0.5914f});
    put(65, {0.812f, 0.812f, 0.8104f, 0.8055f, 0.7941f, 0.769f, 0.7146f, 0.6017f, 0.3833f, 0, 0.6821f});
    put(76, {0.096f, 0.0971f, 0.0981f, 0.0992f, 0.1003f, 0.1013f, 0.1024f, 0.1035f, 0.1045f, 0, 0.0979f});
    put(87, {0.072f, 0.0728f, 0.0736f, 0.0744f, 0.0752f, 0.076f, 0.0768f, 0.0776f, 0.0784f, 0, 0.0734f});
    put(131, {0.136f, 0.149f, 0.867f});
    put(134, {0, 0});
    put(139, {0.84f, 0.84f});
    put(144, {0.84f, 0.86f});
    put(149, {3, 3});
    put(154, {333.3f, 333.3f});
    put(159, {25.47f, 3.33f, 8.3f, 2.73f});
    return w;
}

// Keyword values of a GLASS-TYPE that points to a library record. Keyword 3, the shading
// coefficient, stays unset here; setting it switches the builder to the glass's own coefficients,
// as a later test does.
Words libraryType()
{
    Words kw(20, kMarkNoDefault);
    kw[0] = 2; // TYPE ordinal after resolution
    kw[1] = 1; // the record's ordinal
    kw[13] = realWord(0.84f);
    return kw;
}

// Takes the one-based word number used in the block layout. Integer words, such as the pane count
// in word 42, must be compared directly and not through this view.
float real(const Words& block, int word) { return REALVIEW(block[static_cast<std::size_t>(word - 1)]); }

// Ordinates made by the model itself leave no residual, so the fit has to return the coefficients
// that went in, up to float rounding.
TEST(AngularFit, RecoversTheModelsOwnCoefficients)
{
    std::array<float, kAngleCount> y{};
    for (int i = 0; i < kAngleCount; ++i)
        y[static_cast<std::size_t>(i)] = angularModel(kAngleCosines[static_cast<std::size_t>(i)], 0.5f, -0.2f);
    float c1 = 0, c2 = 0;
    ASSERT_TRUE(ANGFIT(kAngleCount, kAngleCosines.data(), y.data(), c1, c2));
    EXPECT_NEAR(c1, 0.5f, 1e-4f);
    EXPECT_NEAR(c2, -0.2f, 1e-4f);
}

TEST(AngularFit, AgreesWithADoublePrecisionLeastSquares)
{
    const Words rec = doubleClearRecord();
    // First keywords of the two transmittance runs and the two reflectance runs. The reflectances
    // rise with angle before dropping to 0, so their ratios to the normal value exceed 1 and test
    // a quite different curve shape.
    for (const int first : {54, 65, 76, 87}) {
        std::array<float, kAngleCount> y{};
        // The ordinates are scaled by the value at normal incidence, since the model is 1 at
        // cosine 1. The added 1e-6 keeps the divisor nonzero for a property that is 0 there.
        const float y0 = REALVIEW(rec[static_cast<std::size_t>(first - 1)]);
        for (int i = 0; i < kAngleCount; ++i)
            y[static_cast<std::size_t>(i)] = REALVIEW(rec[static_cast<std::size_t>(first - 1 + i)]) / (y0 + 1e-6f);
        float c1 = 0, c2 = 0;
        ASSERT_TRUE(ANGFIT(kAngleCount, kAngleCosines.data(), y.data(), c1, c2));
        const auto [r1, r2] = referenceFit(y);
        // The tolerance is absolute for coefficients up to 1 in size and relative above that,
        // because the function under test works on floats and the reference on doubles.
        EXPECT_NEAR(c1, r1, 2e-3 * std::max(1.0, std::fabs(r1))) << "keyword " << first;
        EXPECT_NEAR(c2, r2, 2e-3 * std::max(1.0, std::fabs(r2))) << "keyword " << first;
    }
}

TEST(AngularFit, SingularSystemsGiveZeros)
{
    // With all cosines 1 or all 0, f is 0 and both basis columns vanish. With all cosines 0.5 the
    // columns are 0.125 and 0.3125 throughout, one a multiple of the other, so c1 and c2 can't be
    // told apart.
    const float ones[3] = {1, 1, 1}, zeros[3] = {0, 0, 0}, half[3] = {0.5f, 0.5f, 0.5f}, y[3] = {0.3f, 0.4f, 0.5f};
    for (const float* x : {ones, zeros, half}) {
        // Starting from 7 shows that a failed fit overwrites its outputs with 0 instead of leaving
        // them alone.
        float c1 = 7, c2 = 7;
        EXPECT_FALSE(ANGFIT(3, x, y, c1, c2));
        EXPECT_EQ(c1, 0.0f);
        EXPECT_EQ(c2, 0.0f);
    }
}

TEST(GlassTypeBlock, LibraryGlass)
{
    const Words rec = doubleClearRecord();
    const Words kw = libraryType();
    Words name(8);
    packText("DOUBLE CLEAR", name);
    std::vector<std::string> listing;
    const Words b = glassTypeBlock({name, kw, rec, "DOUBLE CLEAR"}, &listing);
    // The first 8 words are the name, so keyword n sits in word n + 8, at index n + 7.
    ASSERT_EQ(b.size(), 136u);
    EXPECT_EQ(unpackTrimmed(WordsIn(b).first(8)), "DOUBLE CLEAR");
    EXPECT_EQ(b[8], 0); // word 9
    EXPECT_EQ(b[9], 2); // keyword 2: the pane count
    EXPECT_FLOAT_EQ(real(b, 11), 1.0f); // keyword 3 marks the data as the loads program's
    EXPECT_FLOAT_EQ(real(b, 13), 0.812f); // keyword 5: normal visible transmittance
    EXPECT_FLOAT_EQ(real(b, 27), -0.01325f);
    EXPECT_FLOAT_EQ(real(b, 35), 0.79901f);
    EXPECT_EQ(b[41], 2);
    // These two come out in the opposite order to the record, where 0.136 is keyword 131 and 0.149
    // is keyword 132.
    EXPECT_FLOAT_EQ(real(b, 43), 0.149f);
    EXPECT_FLOAT_EQ(real(b, 44), 0.136f);
    // The conductance without the surface films: the resistances 1 / 28.8 and 1 / 8.3 are taken
    // from the total 1 / 2.73. That is 0.3663 - 0.0347 - 0.1205 = 0.2111, or a conductance of
    // about 4.737.
    EXPECT_NEAR(real(b, 45), 1.0 / (1.0 / 2.73 - 1.0 / (25.47 + 3.33) - 1.0 / 8.3), 1e-3);
    EXPECT_FLOAT_EQ(real(b, 46), 2.73f);
    EXPECT_FLOAT_EQ(real(b, 47), 0.867f);
    EXPECT_FLOAT_EQ(real(b, 48), 12.7f);
    EXPECT_FLOAT_EQ(real(b, 57), 0.84f); // pane 1 back emissivity
    EXPECT_FLOAT_EQ(real(b, 58), 0.86f); // pane 2 back emissivity
    EXPECT_FLOAT_EQ(real(b, 67), 0.002873f); // gap 1 gas conductivity
    EXPECT_FLOAT_EQ(real(b, 99), 333.3f);
    EXPECT_FLOAT_EQ(real(b, 114), 0.0979f);
    EXPECT_FLOAT_EQ(real(b, 119), 0.096f);
    EXPECT_FLOAT_EQ(real(b, 125), 0.704f);
    EXPECT_FLOAT_EQ(real(b, 131), 0.6821f);
    // Two coefficients for each of the four fits; a zero here would mean that a fit was skipped or
    // failed.
    for (int w : {104, 105, 109, 110, 127, 128, 129, 130})
        EXPECT_NE(real(b, w), 0.0f) << "fit word " << w;
    // The unused tail must be 0, not the unset marker.
    for (int w = 132; w <= 136; ++w)
        EXPECT_EQ(b[static_cast<std::size_t>(w - 1)], 0);
    // Heading, the solar fit, two pane fits and the visible fit.
    EXPECT_EQ(listing.size(), 3u + 4 * 13u + 2u);
    EXPECT_NE(listing[4].find("Solar transmittance fit:   c1="), std::string::npos);
    EXPECT_EQ(listing[6].substr(0, 12), "           0");
}

// The record a window structure generates leaves its angle words unset: no
// fit is made from the markers, and no marker reaches the block.
TEST(GlassTypeBlock, GeneratedRecordWithUnsetAngles)
{
    Words rec(162, kMarkNoDefault);
    rec[16] = realWord(2.0f);
    // Only the first and the eleventh word of each transmittance run are given; the nine between
    // them keep the marker, which must not be taken for an ordinate.
    rec[53] = rec[63] = realWord(0.7f);
    rec[64] = rec[74] = realWord(0.8f);
    rec[85] = realWord(0.09f);
    rec[161] = realWord(2.9f);
    rec[158] = realWord(25.47f), rec[159] = realWord(3.33f), rec[160] = realWord(8.3f);
    const Words b = glassTypeBlock({{}, libraryType(), rec, ""});
    for (int w = 1; w <= 8; ++w)
        EXPECT_EQ(b[static_cast<std::size_t>(w - 1)], 0); // no name
    for (int w : {104, 109, 127, 128, 129, 130})
        EXPECT_EQ(real(b, w), 0.0f) << "fit word " << w;
    // Starts after the name words, checked above. VALSET catches a marker copied as it is, the NaN
    // test a bad result of arithmetic.
    for (std::size_t i = 8; i < b.size(); ++i) {
        EXPECT_TRUE(VALSET(b[i])) << "word " << i + 1;
        EXPECT_FALSE(std::isnan(REALVIEW(b[i]))) << "word " << i + 1;
    }
    EXPECT_FLOAT_EQ(real(b, 46), 2.9f);
    EXPECT_FLOAT_EQ(real(b, 125), 0.7f);
}

TEST(GlassTypeBlock, OwnCoefficientsAndZeroNormalValues)
{
    // A given shading coefficient wins even though a full library record is passed along: word 10
    // becomes -1 and nothing of the record reaches words 42 to 136.
    Words kw = libraryType();
    kw[2] = realWord(0.8f); // SHADING-COEF given
    const Words own = glassTypeBlock({{}, kw, doubleClearRecord(), ""});
    EXPECT_EQ(own[9], -1);
    for (int w = 42; w <= 136; ++w)
        EXPECT_EQ(own[static_cast<std::size_t>(w - 1)], 0) << "word " << w;

    // A property that is 0 at normal incidence: the ordinates are divided
    // by 1e-6, and nothing becomes NaN. Pane count 0: no pane fits.
    Words rec(162, realWord(0.0f));
    // Keywords 159 to 161 stay 0 while the U-value is 5, so the film resistances have zero
    // divisors and no usable conductance can result; word 45 must then hold the floor value.
    rec[161] = realWord(5.0f);
    const Words b = glassTypeBlock({{}, libraryType(), rec, ""});
    EXPECT_EQ(b[41], 0);
    for (std::size_t i = 41; i < b.size(); ++i)
        EXPECT_FALSE(std::isnan(REALVIEW(b[i]))) << "word " << i + 1;
    EXPECT_FLOAT_EQ(real(b, 45), 0.001f); // the conductance floor
}

// The glass section inside an otherwise empty library-run file.
std::vector<std::uint8_t> libraryRunFile(const SectionRecords& glass)
{
    std::vector<std::uint8_t> out;
    // Each section is a pair of count record {count, length} and data. An empty one still has
    // length 1 and a single zero word, the same form that the section builders give.
    std::vector<std::pair<Words, Words>> sections(20, {Words{0, 1}, Words{0}});
    const auto count = glass.countRecord();
    sections[6] = {Words(count.begin(), count.end()), glass.dataRecord()};
    Words header(623, 0);
    // One-based header word that holds the base of each section. The order isn't ascending
    // (section 7 uses word 39, section 8 word 29), hence the table. Entry 0 is a placeholder, as
    // the loop starts at section 1.
    static const int baseWord[20] = {0, 23, 24, 25, 26, 27, 28, 39, 29, 30, 31, 32, 33, 34, 35, 36, 38, 37, 40, 41};
    // Bases are one-based and run on over the section lengths. With two glasses, section 6 starts
    // at 7 and takes 272 words, so section 7 starts at 279.
    int base = 1 + sections[0].first[1];
    for (int k = 1; k < 20; ++k) {
        header[static_cast<std::size_t>(baseWord[k] - 1)] = base;
        base += sections[static_cast<std::size_t>(k)].first[1];
    }
    // After the loop base is one past the last data word, 292 for two glasses.
    header[0] = base;
    const int lengths[] = {35, 14, 136, 15, 333, 112, 144, 48, 272, 67, 17, 13, 50, 57};
    for (int i = 0; i < 14; ++i)
        header[static_cast<std::size_t>(41 + i)] = lengths[i];
    header[6] = glass.count; // NGT
    header[374] = 3; // LDSTYP: library run
    header[377] = 7; // LMTB
    // The frames go out as count and data for each section in turn, then the header, then two
    // separators; the header comes after the data although its bases had to be worked out first.
    for (const auto& [c, d] : sections) {
        bdlkey::appendWordFrame<std::uint8_t>(out, c);
        bdlkey::appendWordFrame<std::uint8_t>(out, d);
    }
    bdlkey::appendWordFrame<std::uint8_t>(out, header);
    const Words sep = {0, 0};
    bdlkey::appendWordFrame<std::uint8_t>(out, sep);
    bdlkey::appendWordFrame<std::uint8_t>(out, sep);
    return out;
}

TEST(GlassTypeBlock, DecodedByTheStdChecker)
{
    Words name(8);
    packText("DOUBLE CLEAR", name);
    SectionRecords s;
    // The second glass is built from an all-zero record with no name, so anything left over from
    // the first would show up in its words.
    for (const Words& b : {glassTypeBlock({name, libraryType(), doubleClearRecord(), ""}),
             glassTypeBlock({{}, libraryType(), Words(162, realWord(0.0f)), ""})}) {
        s.data.insert(s.data.end(), b.begin(), b.end());
        s.count += 1;
    }
    const auto bytes = libraryRunFile(s);
    const stdfile::StdFile f = stdfile::decodeStdFile(bytes);
    // A fatal assertion, since the checks below index sections that exist only if the decoding got
    // through.
    ASSERT_TRUE(f.loads.complete()) << (f.findings.empty() ? "" : stdfile::formatFinding(f.findings.front()));
    const auto findings = stdfile::checkStdFile(f);
    EXPECT_TRUE(findings.empty()) << (findings.empty() ? "" : stdfile::formatFinding(findings.front()));
    const stdfile::Section& gt = f.loads.sections[stdfile::kGlassTypes];
    ASSERT_EQ(gt.items.size(), 2u);
    const stdfile::WordView v = gt.item(0);
    EXPECT_EQ(v.text(stdfile::glasstype::Name), "DOUBLE CLEAR");
    EXPECT_EQ(v.i(stdfile::glasstype::Panes), 2);
    EXPECT_FLOAT_EQ(v.r(stdfile::glasstype::UValue), 2.73f);
    EXPECT_FLOAT_EQ(v.r(stdfile::glasstype::ShadingCoefficient), 0.867f);
    EXPECT_FLOAT_EQ(v.r(stdfile::glasstype::GapWidths), 12.7f);
    EXPECT_FLOAT_EQ(v.r(stdfile::glasstype::SolarNormal), 0.704f);
    // The second glass (no panes, no data) keeps nothing of the first.
    EXPECT_EQ(gt.item(1).i(stdfile::glasstype::Panes), 0);
    EXPECT_EQ(gt.item(1).r(stdfile::glasstype::VisibleNormal), 0.0f);
}

// The sections built from the components of a window structure: the
// generated GLASS-TYPE after one with its own shading coefficient.
class GlassSections : public test::ModelTest
{
};

TEST_F(GlassSections, GlassTypesAndWindowLayers)
{
    // G1 stands twice in the structure and no visible reflectance is given; both matter for the
    // counts and the transmittance expected below.
    read(R"(
GT1 = GLASS-TYPE TYPE = SHADING-COEF SHADING-COEF = 0.8 ..
G1 = WINDOW-LAYER TYPE = GLASS-LAYER SOL-TRANS = 0.837 SOL-REFL-FRONT = 0.075
     VIS-TRANS = 0.898 EMISS-FRONT = 0.84 EMISS-BACK = 0.84 THICKNESS = 0.003
     CONDUCTIVITY = 1.0 ..
A12 = WINDOW-LAYER TYPE = GAP THICKNESS = 0.0127 ..
F1 = FLOOR ..
S1 = SPACE AREA = 100 VOLUME = 1000 ..
EW1 = EXTERIOR-WALL HEIGHT = 10 WIDTH = 20 ..
W1 = WINDOW WIN-SPEC-METHOD = WINDOW-LAYERS STRUCTURE = (G1 A12 G1) ..
)");
    const std::int32_t w = component("W1", bdl::Cmd::WINDOW);
    // Must run before GTLDATA: it generates the second GLASS-TYPE, which the count of 2 relies on.
    WINSTRUCT(ctx, valuesOrigin(w, bdl::Cmd::WINDOW), symbol("W1"));

    const SectionRecords gt = GTLDATA(ctx);
    ASSERT_EQ(gt.count, 2);
    ASSERT_EQ(gt.data.size(), 2u * kGlassTypeWords);
    const Words first(gt.data.begin(), gt.data.begin() + kGlassTypeWords);
    const Words second(gt.data.begin() + kGlassTypeWords, gt.data.end());
    EXPECT_EQ(first[9], -1);
    EXPECT_EQ(first[41], 0);
    EXPECT_EQ(second[41], 2);
    EXPECT_NEAR(real(second, 46), 2.831f, 0.003f);
    EXPECT_EQ(real(second, 127), 0.0f); // no fit from unset angles
    // With no visible reflectance there is no exchange between the panes, so the result is the
    // plain product, about 0.8064.
    EXPECT_FLOAT_EQ(real(second, 13), 0.898f * 0.898f);
    for (const Word v : gt.data)
        EXPECT_TRUE(VALSET(v));
    // The second word of a component's block holds the zero-based offset of its record in the
    // section data: 0 for the first glass, and one record length for the second layer, A12, below.
    EXPECT_EQ(ctx.ia[componentBlock(ctx, component("GT1", bdl::Cmd::GLASS_TYPE), bdl::Cmd::GLASS_TYPE) + 1], 0);

    const SectionRecords wl = WLLDATA(ctx);
    // One record per WINDOW-LAYER component, not per use in a structure, so G1 counts once.
    ASSERT_EQ(wl.count, 2);
    ASSERT_EQ(wl.data.size(), 2u * kWindowLayerWords);
    EXPECT_EQ(unpackTrimmed(WordsIn(wl.data).first(8)), "G1");
    EXPECT_FLOAT_EQ(REALVIEW(wl.data[8 + 2]), 0.837f); // keyword 3
    EXPECT_EQ(ctx.ia[componentBlock(ctx, component("A12", bdl::Cmd::WINDOW_LAYER), bdl::Cmd::WINDOW_LAYER) + 1],
        kWindowLayerWords);
    EXPECT_EQ(wl.countRecord()[1], 2 * kWindowLayerWords);
}

// The count is 0 but the length is 1, so a reader must go by the count to know that the section
// has no records.
TEST_F(GlassSections, EmptySectionsAreOneZeroWord)
{
    const SectionRecords gt = GTLDATA(ctx);
    EXPECT_EQ(gt.count, 0);
    EXPECT_EQ(gt.countRecord()[1], 1);
    EXPECT_EQ(gt.dataRecord(), Words{0});
}

} // namespace
} // namespace parsek
