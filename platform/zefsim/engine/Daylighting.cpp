/*
 * Works out the daylight at reference points, the glare from the windows and the share of electric
 * lighting power still used. DaylightModel does the geometry once: windowElements cuts windows
 * into small pieces, which skyDaylightFactor and glareView sum for each point, and planeSkyRatio
 * relates each window's plane to open ground. hour then only scales these stored values by the
 * light of the hour. spaceLightingFraction turns illuminances at the points into a power fraction.
 */
#include "Daylighting.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zefsim::engine {

namespace {

constexpr double kRadian = 180.0 / kPi;

Vector3 minus(const Vector3& a, const Vector3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double length(const Vector3& a) { return std::sqrt(dot(a, a)); }

// Sky luminance in a direction of altitude sin `s` over the sky's
// unobstructed horizontal illuminance.
double skyLuminance(double s, SkyDistribution sky)
{
    if (sky == SkyDistribution::uniform)
        return 1.0 / kPi;
    // The zenith is three times as bright as the horizon: 0.409 against 0.136 per unit of
    // horizontal illuminance.
    return (1.0 + 2.0 * s) / 3.0 * 9.0 / (7.0 * kPi); // E_h = 7 pi Lz / 9
}

// The polygon cut into small triangles of equal area (a fan of triangles
// from its first vertex, each cut n x n): `visit(direction, distance,
// solidAngle, cosIncidence)` for each element that the point sees through
// the window's inside face.
template <class Visit>
void windowElements(
    const Vector3& point, const std::vector<Vector3>& polygon, const Vector3& normal, int n, Visit visit)
{
    // Triangle areas count as positive, so the polygon must be convex, or the fan would cover
    // ground outside it.
    for (std::size_t t = 1; t + 1 < polygon.size(); ++t) {
        const Vector3 &a = polygon[0], e1 = minus(polygon[t], a), e2 = minus(polygon[t + 1], a);
        const double area = 0.5 * length(cross(e1, e2)) / double(n * n);
        if (!(area > 0))
            continue;
        auto element = [&](double u, double v) {
            const Vector3 q{a[0] + u * e1[0] + v * e2[0], a[1] + u * e1[1] + v * e2[1], a[2] + u * e1[2] + v * e2[2]};
            const Vector3 r = minus(q, point);
            const double d2 = dot(r, r);
            if (!(d2 > 0))
                return;
            const double d = std::sqrt(d2);
            const Vector3 dir{r[0] / d, r[1] / d, r[2] / d};
            const double cosWindow = dot(dir, normal);
            if (cosWindow <= 0)
                return; // the point is outside the window's wall
            // The solid angle of a small flat piece: 0.01 m2 seen head-on from 2 m is 0.0025 sr.
            // normal must have unit length and point away from the room.
            visit(dir, area * cosWindow / d2, cosWindow);
        };
        for (int i = 0; i < n; ++i)
            for (int j = 0; i + j < n; ++j) {
                // Each element is sampled at its centroid. The second call is the inverted
                // triangle between upright ones: n = 2 gives 3 upright and 1 inverted, n x n in
                // all.
                element((i + 1.0 / 3.0) / n, (j + 1.0 / 3.0) / n);
                if (i + j + 2 <= n)
                    element((i + 2.0 / 3.0) / n, (j + 2.0 / 3.0) / n);
            }
    }
}

} // namespace

double skyDaylightFactor(const Vector3& point, const std::vector<Vector3>& polygon, const Vector3& normal,
    SkyDistribution sky, const std::function<double(double)>& angular)
{
    double factor = 0;
    windowElements(point, polygon, normal, 48, [&](const Vector3& dir, double solidAngle, double cosWindow) {
        if (dir[2] <= 0)
            return; // below the work plane (and the horizon)
        factor += skyLuminance(dir[2], sky) * dir[2] * solidAngle * (angular ? angular(cosWindow) : 1.0);
    });
    return factor;
}

double planeSkyRatio(const Vector3& normal, SkyDistribution sky)
{
    constexpr int kAltitudes = 90, kAzimuths = 180;
    const double da = 0.5 * kPi / kAltitudes, dz = 2 * kPi / kAzimuths;
    double plane = 0, horizontal = 0;
    for (int i = 0; i < kAltitudes; ++i) {
        const double alt = (i + 0.5) * da, s = std::sin(alt), c = std::cos(alt);
        const double l = skyLuminance(s, sky) * c * da * dz;
        // Summed on the same grid as plane, so a plane facing straight up gives 1 whatever the
        // grid error. A vertical plane gets about 0.396 under the overcast sky and 0.5 under the
        // uniform one.
        horizontal += l * s * kAzimuths;
        for (int j = 0; j < kAzimuths; ++j) {
            const double az = (j + 0.5) * dz;
            plane += l * std::max(0.0, dot({c * std::sin(az), c * std::cos(az), s}, normal));
        }
    }
    return plane / horizontal;
}

double guthPositionIndex(double alpha, double beta)
{
    // Both angles are in degrees. On the line of sight beta is 0 and the index is 1; alpha 0 with
    // beta 10 gives about 1.43.
    const double lnP = (35.2 - 0.31889 * alpha - 1.22 * std::exp(-2.0 * alpha / 9.0)) * 1e-3 * beta +
        (21.0 + 0.26667 * alpha - 0.002963 * alpha * alpha) * 1e-5 * beta * beta;
    return std::exp(lnP);
}

GlareView glareView(
    const Vector3& point, const std::vector<Vector3>& polygon, const Vector3& normal, double viewAzimuth)
{
    const Vector3 sight{std::sin(viewAzimuth / kRadian), std::cos(viewAzimuth / kRadian), 0};
    GlareView view;
    windowElements(point, polygon, normal, 24, [&](const Vector3& dir, double solidAngle, double) {
        const double cosBeta = std::clamp(dot(dir, sight), -1.0, 1.0);
        if (cosBeta <= 0)
            return; // behind the eye
        // m is perpendicular to the plane through the sight line and the element, so its vertical
        // part gives that plane's tilt: alpha is 0 straight above and 90 to the side, and below
        // counts like above. On the sight line m vanishes, but there beta is 0 and alpha has no
        // effect.
        const Vector3 m = cross(sight, dir);
        const double ml = length(m);
        const double alpha = ml > 1e-12 ? std::asin(std::min(1.0, std::fabs(m[2]) / ml)) * kRadian : 0.0;
        const double p = guthPositionIndex(alpha, std::acos(cosBeta) * kRadian);
        view.solidAngle += solidAngle;
        view.weighted += solidAngle / (p * p);
    });
    return view;
}

double daylightGlareIndex(std::span<const GlareSource> sources, double background)
{
    double sum = 0;
    for (const GlareSource& s : sources) {
        if (!(s.luminance > 0) || !(s.view.weighted > 0))
            continue;
        sum += 0.478 * std::pow(s.luminance, 1.6) * std::pow(s.view.weighted, 0.8) /
            (std::max(background, 0.0) + 0.07 * std::sqrt(s.view.solidAngle) * s.luminance);
    }
    // A sum of 100 gives 20; below 1 the logarithm would turn negative, so the index stops at 0.
    return sum > 1.0 ? 10.0 * std::log10(sum) : 0.0;
}

double lightingPowerFraction(const Daylighting& d, LightControl control, double setPoint, double daylight)
{
    // The electric light still wanted, as a fraction of full output.
    const double light = setPoint > 0 ? std::clamp((setPoint - daylight) / setPoint, 0.0, 1.0) : 0.0;
    const double minLight = std::clamp(d.minLightFraction, 0.0, 1.0);
    const double minPower = std::clamp(d.minPowerFraction, 0.0, 1.0);
    const auto dimmed = [&] {
        // With minLight 0.2 and minPower 0.3, light of 0.4 gives 0.3 + 0.2 x 0.7 / 0.8 = 0.475. At
        // minLight 1 the slope would divide by zero, and only full light gets past this test.
        if (light < minLight)
            return minPower;
        return minLight < 1 ? minPower + (light - minLight) * (1 - minPower) / (1 - minLight) : 1.0;
    };
    switch (control) {
    case LightControl::continuous:
        return dimmed();
    case LightControl::continuousOff:
        // The test for zero matters when minLight is 0, since light < minLight can never hold
        // then.
        return light <= 0 || light < minLight ? 0.0 : dimmed();
    case LightControl::stepped: {
        const int n = std::max(1, d.steps);
        // Rounds up to a whole step: light of 0.4 on 3 steps gives 2/3. The 1e-9 keeps a rounding
        // error at exactly 1/3 from adding a step. The share 1 - p below counts at full power.
        const double step = std::ceil(light * n - 1e-9) / n;
        const double p = std::clamp(d.stepProbability, 0.0, 1.0);
        return p * step + (1 - p);
    }
    }
    return 1.0;
}

double spaceLightingFraction(const Daylighting& d, std::span<const double> illuminance)
{
    // Starts at full power and takes off each point's saving, so area under no point stays fully
    // lit: 0.6 of the zone at fraction 0.475 gives 0.685.
    double f = 1;
    for (std::size_t k = 0; k < d.points.size() && k < illuminance.size(); ++k) {
        const DaylightPoint& p = d.points[k];
        f -= std::clamp(p.zoneFraction, 0.0, 1.0) *
            (1 - lightingPowerFraction(d, p.control, p.setPoint, illuminance[k]));
    }
    return std::clamp(f, 0.0, 1.0);
}

DaylightModel::DaylightModel(const Daylighting& daylighting, std::vector<Window> windows, const Room& room)
    : daylighting_(daylighting), points_(daylighting.points.size()), windows_(std::move(windows))
{
    // Checked first, because windowElements would quietly yield no light for fewer than three
    // corners.
    for (const Window& w : windows_)
        if (w.polygon.size() < 3)
            throw std::invalid_argument(
                "window \"" + w.name + "\" has no polygon: the daylight at the reference points cannot be worked out");
    factor_.assign(points_ * windows_.size(), 0.0);
    for (std::size_t k = 0; k < points_; ++k)
        for (std::size_t w = 0; w < windows_.size(); ++w)
            factor_[k * windows_.size() + w] = skyDaylightFactor(daylighting.points[k].position, windows_[w].polygon,
                windows_[w].normal, SkyDistribution::cieOvercast, windows_[w].angular);
    // Filled by point, then window, like factor_, because hour reads both at k * n + w.
    for (const DaylightPoint& p : daylighting.points)
        for (const Window& w : windows_)
            views_.push_back(glareView(p.position, w.polygon, w.normal, daylighting.viewAzimuth));
    for (const Window& w : windows_)
        planeRatio_.push_back(planeSkyRatio(w.normal, SkyDistribution::cieOvercast));
    const double total = room.lowerArea + room.upperArea + room.windowArea;
    const double mean =
        total > 0 ? (room.lowerArea * room.lowerReflectance + room.upperArea * room.upperReflectance) / total : 0.0;
    // The surface struck first reflects the light once, and 1 / (1 - mean) adds the later
    // reflections. With 100 m2 in all, mean 0.36 and upper reflectance 0.7, 1000 lm going up give
    // 10.9 lx.
    if (total > 0 && mean < 1) {
        lowerWeight_ = room.lowerReflectance / (total * (1 - mean));
        upperWeight_ = room.upperReflectance / (total * (1 - mean));
    }
    sources_.resize(windows_.size());
}

void DaylightModel::hour(std::span<const WindowLight> light, std::span<double> illuminance, double& glare) const
{
    double down = 0, up = 0; // lm through the windows
    const std::size_t n = windows_.size();
    for (std::size_t w = 0; w < n && w < light.size(); ++w) {
        const WindowLight& l = light[w];
        const Window& win = windows_[w];
        // Sky and beam light strikes the lower surfaces first and ground light the upper ones, so
        // the two are summed apart and weighted by different reflectances.
        down +=
            win.area * l.visible * (kSkyEfficacy * l.sky * win.diffuseAngular + kBeamEfficacy * l.beam * l.beamAngular);
        up += win.area * l.visible * kGroundEfficacy * l.ground * win.diffuseAngular;
    }
    const double reflected = down * lowerWeight_ + up * upperWeight_;
    for (std::size_t k = 0; k < points_ && k < illuminance.size(); ++k) {
        // Dividing by planeRatio_ turns sky light on the window's plane into that on open ground:
        // 4000 lx at a ratio of 0.396 is about 10100 lx. A plane that sees no sky is left out.
        // Beam light reaches the points only through reflected.
        double direct = 0;
        for (std::size_t w = 0; w < n && w < light.size(); ++w)
            if (planeRatio_[w] > 1e-6)
                direct += factor_[k * n + w] * kSkyEfficacy * light[w].sky / planeRatio_[w] * light[w].visible;
        illuminance[k] = direct + reflected;
    }
    glare = 0;
    for (std::size_t k = 0; k < points_; ++k) {
        for (std::size_t w = 0; w < n && w < light.size(); ++w) {
            const WindowLight& l = light[w];
            // sources_ is scratch space rewritten for each point although hour is const, so calls
            // on one model must not overlap.
            sources_[w] = {
                l.visible * windows_[w].diffuseAngular * (kSkyEfficacy * l.sky + kGroundEfficacy * l.ground) / kPi,
                views_[k * n + w]};
        }
        // The point with the worst glare decides the result.
        glare = std::max(glare, daylightGlareIndex(sources_, reflected / kPi));
    }
}

} // namespace zefsim::engine
