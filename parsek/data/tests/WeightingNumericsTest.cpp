// The numerics of the weighting factors without a processor: the standard
// tables and their interpolation, the matrix routines against independent
// references, the transfer-function fit and the room model of a test room
// against a hand calculation.
#include "data/CustomWeighting.h"
#include "data/WeightingFactors.h"
#include "data/physics/MatrixLU.h"
#include "data/physics/RoomResponse.h"
#include "data/physics/WfFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace parsek {
namespace {

// Words are counted from 1, as in the stored block, so word 7 is element 6 of the array. A word of
// 0 would wrap to a huge index.
float at(const WfBlock& b, int word) { return b[static_cast<std::size_t>(word - 1)]; }

TEST(StandardWeightingFactors, TablesArePublishedValuesAndEveryGroupSumsToOneLessW1)
{
    struct Case
    {
        float fw;
        float g0, p1, w1, solarV0, conductionV1;
    };
    // The last row shows that a weight slightly off a table still takes that table: 30.05 must
    // give exactly the factors of 30, while 30.2 in the next test is already interpolated.
    const Case cases[] = {{30.0f, 1.68f, -0.82f, 0.82f, 0.224f, -0.523f},
        {70.0f, 1.81f, -0.87f, 0.87f, 0.197f, -0.551f}, {130.0f, 1.85f, -0.93f, 0.91f, 0.187f, -0.586f},
        {30.05f, 1.68f, -0.82f, 0.82f, 0.224f, -0.523f}};
    for (const Case& c : cases)
        for (int lighting = 1; lighting <= 4; ++lighting) {
            SCOPED_TRACE(testing::Message() << "FW " << c.fw << " lighting " << lighting);
            // WFSTD takes the weight by reference and writes the clamped value back, so each pass
            // hands it a fresh copy and the case table stays as it is.
            float fw = c.fw;
            const WfBlock b = WFSTD(fw, lighting);
            EXPECT_FLOAT_EQ(at(b, 1), c.g0);
            EXPECT_FLOAT_EQ(at(b, 5), c.p1);
            EXPECT_FLOAT_EQ(at(b, 7), c.solarV0);
            EXPECT_FLOAT_EQ(at(b, 28), c.conductionV1);
            for (const int start : {kWfSolarWord, kWfLightingWord, kWfTaskWord, kWfPeopleWord, kWfConductionWord}) {
                EXPECT_FLOAT_EQ(at(b, start + 3), c.w1);
                // With one stored ratio w1, the steady load from a unit gain is (v0 + v1) / (1 -
                // w1), so this sum makes the whole gain arrive in the end. For the light solar
                // group, v0 = 0.224 and w1 = 0.82 require v1 = 0.18 - 0.224 = -0.044.
                EXPECT_NEAR(at(b, start) + at(b, start + 1), 1.0f - c.w1, 1e-6f) << "group at " << start;
            }
            EXPECT_NEAR(at(b, 1) + at(b, 2) + at(b, 3), 0.0f, 1e-6f); // no steady-state conductance left
        }
    float fw = 70.0f;
    const WfBlock medium = WFSTD(fw, 3);
    // Lighting type 3 at medium weight keeps the same sum rule: 0.87 - 0.74 = 0.13 = 1 - 0.87.
    EXPECT_FLOAT_EQ(at(medium, 12), 0.87f);
    EXPECT_FLOAT_EQ(at(medium, 13), -0.74f);
    EXPECT_FLOAT_EQ(at(medium, 15), 0.87f);
}

TEST(StandardWeightingFactors, BetweenTheTablesTheTimeConstantLineGivesTheFactors)
{
    EXPECT_NEAR(wfTimeConstant(30.2), 5.05071, 1e-5);
    float fw = 30.2f;
    const WfBlock b = WFSTD(fw, 1);
    // E is the decay over one hour, exp(-1 / 5.05071) = 0.82038. It is stored negated in word 5
    // for the air-temperature group and positive in word 10 for the solar group, and the solar
    // numerators must still add up to 1 - E.
    const double E = 0.82038;
    EXPECT_NEAR(-at(b, 5), E, 1e-5);
    EXPECT_NEAR(at(b, 10), E, 1e-5);
    EXPECT_NEAR(at(b, 7) + at(b, 8), 1.0 - E, 1e-5);
    EXPECT_NEAR(at(b, 7), 0.224f, 0.01f); // close to the light table
    // The three pieces of the line meet.
    EXPECT_NEAR(wfTimeConstant(30.0 - 1e-9), wfTimeConstant(30.0), 1e-6);
    EXPECT_NEAR(wfTimeConstant(70.0), wfTimeConstant(70.0 + 1e-9), 1e-6);
    // The working copy is clamped.
    for (const auto& [given, clamped] : {std::pair{0.05f, 0.1f}, std::pair{400.0f, 250.0f}}) {
        float w = given;
        WFSTD(w, 1);
        EXPECT_FLOAT_EQ(w, clamped);
    }
}

TEST(StandardWeightingFactors, SpacesAreOrderedSunspacesFirstThenByZoneType)
{
    // The result holds space numbers counted from 1. Space 4 is flagged as a sunspace and leads,
    // spaces 2 and 3 of type 1 follow, and space 1 of type 2 comes last. Spaces of equal type keep
    // their input order, as the second case shows with 1 before 2.
    EXPECT_EQ(spaceOrder({2, 1, 1, 1}, {false, false, false, true}), (std::vector<std::int32_t>{4, 2, 3, 1}));
    EXPECT_EQ(spaceOrder({3, 3, 2}, {false, false, false}), (std::vector<std::int32_t>{3, 1, 2}));
}

// The inverse of a matrix by Gauss-Jordan elimination in double precision.
std::vector<double> referenceInverse(std::vector<double> a, int n, double& det)
{
    std::vector<double> inv(static_cast<std::size_t>(n * n), 0.0);
    for (int i = 0; i < n; ++i)
        inv[static_cast<std::size_t>(i * n + i)] = 1.0;
    det = 1.0;
    // Elements are stored by column, the layout MATLU uses, so results can be compared index by
    // index. The matrix must be nonsingular, because each row is divided by its pivot.
    const auto e = [n](std::vector<double>& m, int i, int j) -> double& {
        return m[static_cast<std::size_t>(j * n + i)];
    };
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int i = c + 1; i < n; ++i)
            if (std::fabs(e(a, i, c)) > std::fabs(e(a, p, c)))
                p = i;
        if (p != c) {
            // Each row exchange flips the sign of the determinant, and the product of the pivots
            // supplies its size. The inverse gets the same exchanges, so it needs no reordering at
            // the end.
            det = -det;
            for (int j = 0; j < n; ++j) {
                std::swap(e(a, c, j), e(a, p, j));
                std::swap(e(inv, c, j), e(inv, p, j));
            }
        }
        // The pivot is copied first because the loop below divides the pivot element itself,
        // turning it into 1 while the rest of the row still needs the old value. The factor f
        // further down is copied for the same reason.
        const double piv = e(a, c, c);
        det *= piv;
        for (int j = 0; j < n; ++j) {
            e(a, c, j) /= piv;
            e(inv, c, j) /= piv;
        }
        // Rows above and below the pivot are both cleared, so the matrix ends as the identity and
        // the inverse is complete without back substitution.
        for (int i = 0; i < n; ++i)
            if (i != c) {
                const double f = e(a, i, c);
                for (int j = 0; j < n; ++j) {
                    e(a, i, j) -= f * e(a, c, j);
                    e(inv, i, j) -= f * e(inv, c, j);
                }
            }
    }
    return inv;
}

TEST(MatrixInversion, HilbertMatrixInvertsToItsIntegerInverse)
{
    const int n = 4;
    std::vector<float> a(16);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            a[static_cast<std::size_t>((j - 1) * n + i - 1)] = 1.0f / static_cast<float>(i + j - 1);
    const double known[4][4] = {
        {16, -120, 240, -140}, {-120, 1200, -2700, 1680}, {240, -2700, 6480, -4200}, {-140, 1680, -4200, 2800}};
    std::vector<float> v(4), d(4);
    // MATLU replaces the matrix by its inverse and leaves the determinant in d[0]. The Hilbert
    // matrix is badly conditioned and the arithmetic is single precision, hence the relative
    // tolerance of 2e-3 on the elements.
    MATLU(a.data(), n, n, v.data(), d.data());
    EXPECT_NEAR(d[0], 1.0 / 6048000.0, 1e-3 / 6048000.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(a[static_cast<std::size_t>(j * n + i)], known[i][j], std::fabs(known[i][j]) * 2e-3)
                << i << "," << j;
}

TEST(MatrixInversion, SmallCasesAndTheDeterminantSign)
{
    // Rows (4, 3) and (6, 3): the first column pivots on the second row.
    std::vector<float> a = {4, 6, 3, 3}, v(2), d(2);
    // The determinant is 4 x 3 - 3 x 6 = -6 and the inverse has rows (-0.5, 0.5) and (1, -2/3).
    // Storage is by column, so a[2] is the second element of the first row.
    MATLU(a.data(), 2, 2, v.data(), d.data());
    EXPECT_FLOAT_EQ(d[0], -6.0f);
    EXPECT_NEAR(a[0], -0.5f, 1e-6f);
    EXPECT_NEAR(a[2], 0.5f, 1e-6f);
    EXPECT_NEAR(a[1], 1.0f, 1e-6f);
    EXPECT_NEAR(a[3], -0.666667f, 1e-6f);
    // A negative first pivot with no interchange keeps the usual sign.
    std::vector<float> b = {-2, 1, 0, 3};
    MATLU(b.data(), 2, 2, v.data(), d.data());
    EXPECT_FLOAT_EQ(d[0], -6.0f);
    std::vector<float> one = {4}, v1(1), d1(1);
    MATLU(one.data(), 1, 1, v1.data(), d1.data());
    EXPECT_FLOAT_EQ(one[0], 0.25f);
    EXPECT_FLOAT_EQ(d1[0], 4.0f);
    // The second column is all zero. Only the determinant is checked, since such a matrix has no
    // inverse to compare.
    std::vector<float> zeroColumn = {1, 2, 3, 0, 0, 0, 4, 5, 7}, v3(3), d3(3);
    MATLU(zeroColumn.data(), 3, 3, v3.data(), d3.data());
    EXPECT_EQ(d3[0], 0.0f);
    std::vector<float> tens = {10, 0, 0, 0, 10, 0, 0, 0, 10};
    MATLU(tens.data(), 3, 3, v3.data(), d3.data());
    EXPECT_NEAR(d3[0], 1000.0f, 1e-3f);
}

TEST(MatrixInversion, RandomMatricesAgreeWithADoublePrecisionReference)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int trial = 0; trial < 20; ++trial) {
        // The orders run from 2 to 9. Adding half the order to the diagonal makes it heavy, which
        // helps keep the matrices far enough from singular for a tolerance of 1e-4 in single
        // precision.
        const int n = 2 + trial % 8;
        std::vector<double> ad(static_cast<std::size_t>(n * n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                ad[static_cast<std::size_t>(j * n + i)] = u(random) + (i == j ? 0.5 * n : 0.0);
        std::vector<float> a(ad.begin(), ad.end()), v(static_cast<std::size_t>(n)), d(static_cast<std::size_t>(n));
        ad.assign(a.begin(), a.end()); // the reference sees the same REAL values
        double det = 0.0;
        const std::vector<double> inv = referenceInverse(ad, n, det);
        // LUSOLVE of the same matrix gives the same determinant and solution.
        std::vector<float> lu = a, rhs(static_cast<std::size_t>(n), 1.0f);
        const float luDet = LUSOLVE(n, 1, n, lu.data(), rhs.data());
        MATLU(a.data(), n, n, v.data(), d.data());
        EXPECT_NEAR(d[0], det, std::fabs(det) * 1e-4) << "trial " << trial;
        EXPECT_NEAR(luDet, det, std::fabs(det) * 1e-4) << "trial " << trial;
        for (int i = 0; i < n; ++i) {
            double x = 0.0;
            for (int j = 0; j < n; ++j) {
                EXPECT_NEAR(a[static_cast<std::size_t>(j * n + i)], inv[static_cast<std::size_t>(j * n + i)], 1e-4);
                x += inv[static_cast<std::size_t>(j * n + i)];
            }
            EXPECT_NEAR(rhs[static_cast<std::size_t>(i)], x, 1e-4);
        }
    }
}

TEST(LinearSolve, RowExchangesSignTheDeterminantAndStridesWalkForward)
{
    // Every step needs an exchange: the anti-diagonal of order 3 has det -1... and one pivot swap.
    std::vector<float> a = {0, 0, 1, 0, 1, 0, 1, 0, 0}, b = {1, 2, 3};
    EXPECT_FLOAT_EQ(LUSOLVE(3, 1, 3, a.data(), b.data()), -1.0f);
    EXPECT_FLOAT_EQ(b[0], 3.0f);
    EXPECT_FLOAT_EQ(b[1], 2.0f);
    EXPECT_FLOAT_EQ(b[2], 1.0f);
    std::vector<float> single = {4}, y = {2};
    EXPECT_FLOAT_EQ(LUSOLVE(1, 1, 1, single.data(), y.data()), 4.0f);
    EXPECT_FLOAT_EQ(y[0], 0.5f);
    const float x[] = {2, 5, 7};
    // A stride of 0 stays on the first element, so this is 2 x (2 + 5 + 7) = 28.
    EXPECT_DOUBLE_EQ(DOTPROD(3, x, 0, x, 1), 2.0 * 14.0);
    EXPECT_DOUBLE_EQ(DOTPROD(0, x, 1, x, 1), 0.0);
    float c[4] = {9, 9, 9, 9};
    // The middle count of 0 makes each element of the product an empty sum, so the 9s must be
    // replaced by zeros.
    MATMUL(2, 0, 2, x, 2, x, 1, c, 2);
    EXPECT_EQ(c[0] + c[1] + c[2] + c[3], 0.0f);
}

WfResponse twoPoles(float a, float p, float b, float q, int n)
{
    WfResponse r;
    r.count = n;
    for (int k = 0; k < n; ++k)
        r.q[static_cast<std::size_t>(k)] =
            a * std::pow(p, static_cast<float>(k)) + b * std::pow(q, static_cast<float>(k));
    // The ratio of the last two terms stands for the tail beyond the series, so n must be at least
    // 2. With poles 0.8 and 0.3 and 40 terms, the faster pole has died out and the ratio is
    // practically 0.8.
    r.ratio = r.q[static_cast<std::size_t>(n - 1)] / r.q[static_cast<std::size_t>(n - 2)];
    return r;
}

TEST(WeightingFactorFit, SteadyStateGainEqualsTheWholeResponse)
{
    for (const int t : {kWfSolar, kWfAirTemperature, kWfConduction}) {
        SCOPED_TRACE(t);
        const WfResponse r =
            t == kWfAirTemperature ? twoPoles(30.0f, 0.6f, 2.0f, 0.05f, 30) : twoPoles(0.3f, 0.8f, 0.2f, 0.3f, 40);
        std::array<float, 10> nu{};
        std::array<float, 5> w{};
        const int nnu = t == kWfAirTemperature ? 4 : 3;
        const WfFitResult fit = WFDECN(t, nnu, 2, r, nu.data(), w.data());
        ASSERT_TRUE(fit.solved);
        // The fit must keep the sum of the response including its tail. For the solar series that
        // is 0.3 / 0.2 + 0.2 / 0.7 = 1.786. A denominator with exactly those poles has w = (-1.1,
        // 0.24), so the numerators would add up to 1.786 x 0.14 = 0.25.
        EXPECT_NEAR(zoneConductance(nnu, 2, nu.data(), w.data()), fit.S, std::fabs(fit.S) * 1e-5);
        if (t == kWfSolar) {
            const float c = r.q[39] / r.q[38];
            EXPECT_NEAR(c * c + w[0] * c + w[1], 0.0f, 1e-5f); // the slower pole is the tail ratio
        }
    }
}

TEST(WeightingFactorFit, PulseResponseChecks)
{
    const float rising[] = {0.2f, 0.3f, 0.1f};
    // With no denominator the response is the numerators followed by zeros. Only the step from 0.2
    // to 0.3 rises, so one hour is counted.
    EXPECT_EQ(WFQOUT(kWfSolar, 3, 0, 10, rising, nullptr).risingOrNegativeHours, 1);
    const float negative[] = {0.5f, -0.01f};
    EXPECT_EQ(
        WFQOUT(kWfConduction, 2, 0, 5, negative, nullptr).risingOrNegativeHours, 2); // below zero, then rising to 0
    const float air[] = {1.0f};
    const float grows[] = {-1.01f};
    // This response is 1.01 to the power of the hour, so it grows throughout, yet only the hours
    // from 10 on are counted for the air temperature.
    const WfCheck late = WFQOUT(kWfAirTemperature, 1, 1, 12, air, grows);
    EXPECT_EQ(late.risingOrNegativeHours, 3); // hours 10-12 above 0.001
    const float pole[] = {-1.2f};
    EXPECT_TRUE(WFQOUT(kWfAirTemperature, 1, 1, 2, air, pole).denominatorFailed);
    // Only the first two numerators are passed on, so hour 2 is 0 and the 0.1 in the array is not
    // read.
    const WfCheck plain = WFQOUT(kWfConduction, 2, 0, 4, rising, nullptr);
    EXPECT_FLOAT_EQ(plain.y[2], 0.0f);
}

// The conduction series of a two-root wall: Z(1) = U0 + d1 + d2, then the
// two decays, cut after 20 terms with the slower ratio as common ratio.
ConstructionSeries twoRootWall(float u0)
{
    ConstructionSeries s;
    const float d1 = 0.5f, r1 = 0.6f, d2 = 0.3f, r2 = 0.15f;
    s.Z.push_back(u0 + d1 + d2);
    // Over endless terms the two decays add up to -d1 and -d2, which cancels the extra in Z(1) and
    // leaves u0. For u0 = 0.2 the series starts 1.0, -0.455.
    for (int n = 2; n <= 20; ++n)
        s.Z.push_back(-d1 * (1.0f - r1) * std::pow(r1, static_cast<float>(n - 2)) -
            d2 * (1.0f - r2) * std::pow(r2, static_cast<float>(n - 2)));
    s.X = s.Z;
    s.Y = s.Z;
    s.CR = r1;
    return s;
}

// The steady-state conductance of a series: its terms and geometric tail.
double seriesConductance(const ConstructionSeries& s)
{
    double sum = 0.0;
    for (const float z : s.Z)
        sum += z;
    // The terms after the last one form a geometric series with ratio CR, here 0.6 / 0.4 = 1.5
    // times the last term. CR must be below 1.
    return sum + s.Z.back() * s.CR / (1.0 - s.CR);
}

// A box room of six layered surfaces of 100 ft2, with infiltration and an
// air wall.
RoomModel boxRoom(float u0, float volume, float uaiw)
{
    RoomModel room;
    room.constructions[1] = twoRootWall(u0);
    for (int i = 0; i < 6; ++i) {
        WfSurface w;
        w.AW = 100.0f;
        w.IMP = 1;
        w.RRAD = 1.111f;
        // The radiative and convective films act in parallel and together give the resistance
        // 0.68, so the convective part is 1 / (1.4706 - 0.9001) = 1.753.
        w.RCON = 1.0f / (1.0f / 0.68f - 1.0f / 1.111f);
        w.IST = i == 4 ? 6 : 1;
        w.Q = 1.0f / 6.0f;
        room.surfaces.push_back(w);
    }
    room.NSURF = 6;
    room.UAIW = uaiw;
    // A volume of 1000 gives a conductance of 18. A volume of 0 gives an infinite resistance,
    // which a later test relies on.
    room.RINF = 1.0f / (1.08f * volume / 60.0f);
    room.visibility.assign(36, 1.0f);
    return room;
}

TEST(RoomModel, FittedZoneConductanceMatchesTheHandCalculation)
{
    const float u0 = 0.2f, volume = 1000.0f, uaiw = 5.0f;
    RoomModel room = boxRoom(u0, volume, uaiw);
    WfBlock block{};
    WfFitDetail detail;
    ASSERT_EQ(fitRoom(room, 100.0f, 2, block, detail), WfFailure::None);
    // The air meets the surfaces through their convective films only (the
    // radiative films link surfaces, which all stay at one temperature).
    const double u = seriesConductance(room.constructions[1]);
    const double rcon = 1.0 / (1.0 / 0.68 - 1.0 / 1.111);
    // Each surface has its convective film and wall in series, 1.753 + 5 = 6.753, so the six give
    // about 88.8. Infiltration adds 18 and the air wall 5, about 111.8 in all.
    const double hand = 6 * 100.0 / (rcon + 1.0 / u) + 1.08 * volume / 60.0 + uaiw;
    EXPECT_NEAR(detail.fits[kWfAirTemperature].zoneConductance, hand, hand * 0.01);
    // The stored air-temperature numerator has the conductance taken out.
    EXPECT_NEAR(at(block, 1) + at(block, 2) + at(block, 3) + at(block, 4), 0.0f, 1e-3f);
}

TEST(RoomModel, EveryTypeFitsAndTheHeatGainTypesShareOneBaseResponse)
{
    RoomModel room = boxRoom(0.2f, 1000.0f, 0.0f);
    room.lightingFraction = 0.5f;
    RoomResponse model(room);
    WfResponse r1, r3, r4, r6;
    ASSERT_TRUE(model.WFMATG(kWfSolar, true, r1));
    ASSERT_TRUE(model.WFMATG(kWfPeople, false, r3));
    ASSERT_TRUE(model.WFMATG(kWfLighting, false, r4));
    ASSERT_TRUE(model.WFMATG(kWfConduction, false, r6));
    // Only the first call passes true and inverts the room matrix. The later types reuse that
    // result, so the solar call has to come first.
    EXPECT_EQ(model.inversions(), 1);
    EXPECT_GE(r1.count, 10);
    EXPECT_EQ(r3.count, r4.count);
    EXPECT_EQ(r3.ratio, r6.ratio);

    RoomModel again = boxRoom(0.2f, 1000.0f, 0.0f);
    again.lightingFraction = 0.5f;
    WfBlock block{};
    WfFitDetail detail;
    ASSERT_EQ(fitRoom(again, 100.0f, 3, block, detail), WfFailure::None) << detail.type << " " << detail.determinant;
    for (const int start : {kWfSolarWord, kWfLightingWord, kWfTaskWord, kWfPeopleWord, kWfConductionWord}) {
        EXPECT_GT(at(block, start), 0.0f) << start;
        // A unit gain becomes a load of at most 1: part of it leaves through the walls.
        const float gain = (at(block, start) + at(block, start + 1) + at(block, start + 2)) /
            (1.0f - at(block, start + 3) - at(block, start + 4));
        EXPECT_GT(gain, 0.5f) << start;
        EXPECT_LE(gain, 1.0f) << start;
    }

    // A wholly convective gain (no radiant lighting share) answers at once
    // and leaves no decay to fit: both systems are singular.
    RoomModel convective = boxRoom(0.2f, 1000.0f, 0.0f);
    EXPECT_EQ(fitRoom(convective, 100.0f, 3, block, detail), WfFailure::Deconvolution);
    EXPECT_EQ(detail.type, kWfLighting);
}

TEST(RoomModel, NoInfiltrationIsAFiniteResistance)
{
    RoomModel room = boxRoom(0.2f, 0.0f, 0.0f); // 1 / 0 is +inf
    ASSERT_TRUE(std::isinf(room.RINF));
    WfBlock block{};
    WfFitDetail detail;
    ASSERT_EQ(fitRoom(room, 100.0f, 2, block, detail), WfFailure::None);
    // fitRoom changes the room it is given, replacing the infinite resistance by 1.0e15. The
    // conductance that remains is too small to show beside the 88.8 of the walls.
    EXPECT_FLOAT_EQ(room.RINF, 1.0e15f);
    EXPECT_TRUE(std::isfinite(detail.fits[kWfAirTemperature].zoneConductance));
    const double rcon = 1.0 / (1.0 / 0.68 - 1.0 / 1.111);
    const double hand = 6 * 100.0 / (rcon + 1.0 / seriesConductance(room.constructions[1]));
    EXPECT_NEAR(detail.fits[kWfAirTemperature].zoneConductance, hand, hand * 0.01);
}

TEST(RoomModel, ASingularRoomFails)
{
    RoomModel room = boxRoom(0.2f, 1000.0f, 0.0f);
    for (WfSurface& s : room.surfaces)
        s.AW = 0.0f;
    WfBlock block{};
    // The marker value shows that a failed fit leaves the caller's block alone. Zero areas are
    // what make the room matrix singular.
    block.fill(9.0f);
    WfFitDetail detail;
    EXPECT_EQ(fitRoom(room, 100.0f, 3, block, detail), WfFailure::SingularRoomMatrix);
    EXPECT_EQ(block[0], 9.0f); // untouched
}

} // namespace
} // namespace parsek
