/*
 * Computes the series of terms with which a room answers a pulse of solar gain, air temperature,
 * people, lighting or other heat. WFMATG with first set builds the exchange factors and the
 * surface balance matrix, inverts it and keeps the inverse for later calls, so that call must come
 * before the others and must succeed. Each response sets the surface shares and runs respond,
 * which steps through time using RFTERM for the history of each surface. The gains other than
 * solar and air temperature are derived from one stored base response.
 */
#include "data/physics/RoomResponse.h"

#include "data/physics/MatrixLU.h"

#include <cmath>

namespace parsek {

namespace {

constexpr float kNoInfiltration = 1.0e15f;
constexpr double kConvergence = 1.0e-5;
constexpr int kMinimumTerms = 10;
constexpr float kPeopleRadiant = 0.7f;
constexpr float kTaskLightingFraction = 0.67f;

// Response factors of the two furniture types: five terms, then a geometric tail.
constexpr std::array<std::array<float, 5>, 2> kFurnitureTerms = {{
    {1.91606f, -1.83648f, -0.07546f, -0.00392f, -0.0002f},
    {3.79137f, -2.58534f, -0.65864f, -0.29885f, -0.13569f},
}};
// Applied to the fifth term onward: term 6 of the first type is -0.0002 * 0.051772.
constexpr std::array<float, 2> kFurnitureRatio = {0.051772f, 0.4540407f};

bool isFloor(const WfSurface& s) { return s.IST >= 6; }

float seriesTerm(const ConstructionSeries& c, bool otherFace, std::int32_t iwy, int n)
{
    const auto at = [&](int k) {
        const auto i = static_cast<std::size_t>(k - 1);
        const auto& primary = otherFace ? c.X : c.Z;
        const float p = i < primary.size() ? primary[i] : 0.0f;
        const float y = i < c.Y.size() ? c.Y[i] : 0.0f;
        return p - static_cast<float>(iwy) * y;
    };
    const int n0 = static_cast<int>(otherFace ? c.X.size() : c.Z.size());
    if (n0 == 0)
        return 0.0f;
    if (n <= n0)
        return at(n);
    // Past the stored terms the series decays by CR per step, or is cut to 0 when CR is under
    // 0.01. With three stored terms and CR = 0.5, term 5 is a quarter of term 3.
    if (c.CR < 0.01f)
        return 0.0f;
    return at(n0) * std::pow(c.CR, static_cast<float>(n - n0));
}

} // namespace

// Both s and n count from 1. The sign of IMP selects the face of the construction, and an IMP of 0
// means a plain resistance without storage, which has a first term only. A construction that is
// not found contributes 0.
float RFTERM(const RoomModel& room, int s, int n)
{
    const WfSurface& w = room.surfaces[static_cast<std::size_t>(s - 1)];
    if (w.IMP == kFurnitureImp) {
        const auto type = static_cast<std::size_t>(room.IFUR == 2 ? 1 : 0);
        if (n <= 5)
            return kFurnitureTerms[type][static_cast<std::size_t>(n - 1)];
        return kFurnitureTerms[type][4] * std::pow(kFurnitureRatio[type], static_cast<float>(n - 5));
    }
    if (w.IMP == 0) {
        if (n > 1 || w.IST == 2 || w.IST == 7 || w.IST == -4)
            return 0.0f;
        const float r = w.RVAL + w.RFO;
        return r > 0.0f ? 1.0f / r : 0.0f;
    }
    const auto found = room.constructions.find(w.IMP > 0 ? w.IMP : -w.IMP);
    if (found == room.constructions.end())
        return 0.0f;
    return seriesTerm(found->second, w.IMP < 0, w.IWY, n);
}

bool RoomResponse::WFMATG(int t, bool first, WfResponse& out)
{
    auto& s = room_.surfaces;
    if (first) {
        haveBase_ = false;
        N_ = room_.NSURF + room_.NFURN;
        const auto n = static_cast<std::size_t>(N_);
        ATOT_ = 0.0f;
        for (int i = 0; i < N_; ++i)
            ATOT_ += s[static_cast<std::size_t>(i)].AW;
        if (room_.NFURN == 1) {
            float qf = 0.0f;
            for (int i = 0; i < room_.NSURF; ++i)
                if (isFloor(s[static_cast<std::size_t>(i)])) {
                    // The furniture takes the fraction PFA of what the floors receive, leaving the
                    // total unchanged: a floor Q of 0.6 with PFA 0.5 becomes 0.3 and 0.3. Q is
                    // altered in place, so repeating a first call on the same room data would take
                    // the fraction out again.
                    qf += s[static_cast<std::size_t>(i)].Q;
                    s[static_cast<std::size_t>(i)].Q *= 1.0f - room_.PFA;
                }
            s[static_cast<std::size_t>(room_.NSURF)].Q = qf * room_.PFA;
        }
        // No infiltration (V = 0 gives an infinite resistance) is a resistance of 1e15.
        if (!(room_.RINF > 0.0f) || !std::isfinite(room_.RINF))
            room_.RINF = kNoInfiltration;

        const auto area = [&](int j) {
            return j == room_.NSURF && room_.NFURN == 1 ? room_.AFURN : s[static_cast<std::size_t>(j)].AW;
        };
        G_.assign(n * n, 0.0f);
        GS_.assign(n, 0.0f);
        for (int i = 0; i < N_; ++i) {
            double sum = 0.0;
            for (int j = 0; j < N_; ++j) {
                // Column-major index, matching the layout MATLU and MATMUL expect. A pair without
                // a visibility entry counts as fully visible.
                const std::size_t ij = static_cast<std::size_t>(j) * n + static_cast<std::size_t>(i);
                const float g = ij < room_.visibility.size() ? room_.visibility[ij] : 1.0f;
                G_[ij] = i == j ? 0.0f : area(j) * g / (ATOT_ * s[static_cast<std::size_t>(i)].RRAD);
                sum += G_[ij];
            }
            GS_[static_cast<std::size_t>(i)] = static_cast<float>(sum);
            s[static_cast<std::size_t>(i)].share = s[static_cast<std::size_t>(i)].Q;
        }
        A_.assign(n * n, 0.0f);
        for (int i = 0; i < N_; ++i) {
            const WfSurface& w = s[static_cast<std::size_t>(i)];
            for (int j = 0; j < N_; ++j) {
                const std::size_t ij = static_cast<std::size_t>(j) * n + static_cast<std::size_t>(i);
                // Each row balances one surface: its own conduction, film and total exchange on
                // the diagonal, minus what arrives from the others. RCON and RRAD must be nonzero.
                A_[ij] = i == j
                    ? area(i) * GS_[static_cast<std::size_t>(i)] + (RFTERM(room_, i + 1, 1) + 1.0f / w.RCON) * w.AW
                    : -w.AW * G_[ij];
            }
        }
        std::vector<float> v(n), d(n);
        // From here on A_ holds the inverse, which respond only multiplies by.
        MATLU(A_.data(), N_, N_, v.data(), d.data());
        ++inversions_;
        det_ = d[0];
        QW_.assign(n * kResponseTerms, 0.0f);
        // The negated test also turns away a negative or NaN determinant. After false, A_ is
        // unusable and no response may be requested.
        if (!(det_ >= kSingularDeterminant))
            return false;
    }

    if (t == kWfSolar) {
        // The shares are set again for each response because respond clears them.
        for (int i = 0; i < N_; ++i)
            s[static_cast<std::size_t>(i)].share = s[static_cast<std::size_t>(i)].Q;
        respond(0.0f, false, out);
        return true;
    }
    if (t == kWfAirTemperature) {
        for (int i = 0; i < N_; ++i)
            s[static_cast<std::size_t>(i)].share = 0.0f;
        respond(1.0f, true, out);
        return true;
    }
    // People, lighting and the remaining gains differ only in how much reaches the surfaces, so
    // one base response serves them until the next first call.
    if (!haveBase_) {
        baseShares();
        respond(0.0f, false, base_);
        haveBase_ = true;
    }
    float f = 1.0f, plus = 0.0f;
    switch (t) {
    case kWfPeople:
        f = kPeopleRadiant;
        plus = 1.0f - kPeopleRadiant;
        break;
    case kWfLighting:
        f = room_.lightingFraction;
        plus = 1.0f - f;
        break;
    case kWfTaskLighting:
        f = kTaskLightingFraction;
        plus = 1.0f - f;
        break;
    default:
        f = S_;
        plus = 1.0f - f;
        break;
    }
    // The fraction f follows the base response and the rest reaches the air at once, in the first
    // term. With a base first term of 0.5, people give 0.7 * 0.5 + 0.3 = 0.65. Scaling leaves the
    // ratio of later terms alone, so count and ratio carry over.
    out = base_;
    for (int k = 0; k < base_.count; ++k)
        out.q[static_cast<std::size_t>(k)] = f * base_.q[static_cast<std::size_t>(k)];
    out.q[0] += plus;
    return true;
}

// Spreads a unit gain by area, with the furniture taking its part from the floors as for Q. An AW
// of 200 in a spread of 1000 gets 0.2, or 0.1 for a floor when PFA is 0.5. S_ is the
// share-weighted sum of RCON / (RCON + RRAD), used by the default gain.
void RoomResponse::baseShares()
{
    auto& s = room_.surfaces;
    const float spread = ATOT_ - room_.AFURN;
    double sum = 0.0;
    for (int i = 0; i < N_; ++i) {
        WfSurface& w = s[static_cast<std::size_t>(i)];
        if (room_.NFURN == 1 && i == room_.NSURF)
            w.share = room_.FLRFUR * room_.PFA / spread;
        else
            w.share = w.AW / spread * (room_.NFURN == 1 && isFloor(w) ? 1.0f - room_.PFA : 1.0f);
        sum += static_cast<double>(w.share) * w.RCON / (w.RCON + w.RRAD);
    }
    S_ = static_cast<float>(sum);
}

void RoomResponse::respond(float fconv, bool negate, WfResponse& out)
{
    auto& s = room_.surfaces;
    const auto n = static_cast<std::size_t>(N_);
    // QW_ is not cleared between responses; this is sound because the terms are written in rising
    // k before they are read.
    const auto qw = [&](int i, int k) -> float& {
        return QW_[static_cast<std::size_t>(k - 1) * n + static_cast<std::size_t>(i - 1)];
    };
    const float sign = negate ? -1.0f : 1.0f;
    std::vector<float> b(n), x(n), c(n), col(n);
    for (int i = 0; i < N_; ++i) {
        const WfSurface& w = s[static_cast<std::size_t>(i)];
        b[static_cast<std::size_t>(i)] = fconv * w.AW / w.RCON + w.share;
    }
    MATMUL(N_, N_, 1, A_.data(), N_, b.data(), N_, x.data(), N_);
    double q1 = 0.0;
    for (int i = 1; i <= N_; ++i) {
        const WfSurface& w = s[static_cast<std::size_t>(i - 1)];
        qw(i, 1) = (x[static_cast<std::size_t>(i - 1)] - fconv) * w.AW / w.RCON;
        q1 += qw(i, 1);
    }
    // The air pulse also loses heat directly through infiltration and UAIW, and only in the first
    // term.
    q1 -= (1.0 / room_.RINF + room_.UAIW) * fconv;
    out = WfResponse{};
    out.q[0] = static_cast<float>(q1) * sign;
    for (int i = 0; i < N_; ++i)
        s[static_cast<std::size_t>(i)].share = 0.0f;

    float r = 0.0f, rPrev = 0.0f;
    int count = kResponseTerms;
    for (int k = 2; k <= kResponseTerms; ++k) {
        for (int i = 1; i <= N_; ++i) {
            const WfSurface& w = s[static_cast<std::size_t>(i - 1)];
            // The contribution of the first step comes from x, not from qw(i, 1), because that
            // entry has the air temperature subtracted. The inner loop therefore reads only
            // entries 2 to k - 1.
            double ci = static_cast<double>(RFTERM(room_, i, k)) * x[static_cast<std::size_t>(i - 1)] * w.AW / w.RCON;
            for (int m = 2; m <= k - 1; ++m)
                ci -= static_cast<double>(RFTERM(room_, i, m)) * qw(i, k - m + 1);
            c[static_cast<std::size_t>(i - 1)] = static_cast<float>(w.RCON * ci);
        }
        MATMUL(N_, N_, 1, A_.data(), N_, c.data(), N_, col.data(), N_);
        double qk = 0.0;
        for (int i = 1; i <= N_; ++i) {
            const WfSurface& w = s[static_cast<std::size_t>(i - 1)];
            qw(i, k) = w.AW * col[static_cast<std::size_t>(i - 1)] / w.RCON;
            qk += qw(i, k);
        }
        // For k of 2 and up, qw holds the heat flow with its sign reversed, hence the minus here
        // that the first term does not have.
        out.q[static_cast<std::size_t>(k - 1)] = static_cast<float>(-qk) * sign;
        const float prev = out.q[static_cast<std::size_t>(k - 2)];
        r = prev != 0.0f ? out.q[static_cast<std::size_t>(k - 1)] / prev : 0.0f;
        if (k >= kMinimumTerms) {
            // The series ends once the ratio of successive terms stops changing: 0.9 after
            // 0.900005 differs by about 5.6e-6 and settles. A zero ratio must occur twice running,
            // which also avoids dividing by it. Without settling, count stays at kResponseTerms.
            const bool settled = r == 0.0f ? rPrev == 0.0f : std::fabs((r - rPrev) / r) < kConvergence;
            if (settled) {
                count = k;
                break;
            }
        }
        rPrev = r;
    }
    out.count = count;
    out.ratio = r;
}

} // namespace parsek
