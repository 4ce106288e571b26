// Shadows of shading surfaces on the building's exterior surfaces and
// windows.
//
// Beam: the sunlit fraction of a receiving polygon by polygon clipping of
// projected shadows. Each shade (split into convex parts) is cut to the
// half-space in front of the receiver's plane, projected along the sun's
// rays onto that plane and clipped against the receiver (Sutherland and
// Hodgman, "Reentrant polygon clipping", CACM 17(1), 1974). The receiver is
// kept as a set of convex pieces, each with the share of the beam it still
// receives: a shadow splits a piece into the part it covers (its share
// times the shade's transmittance) and the parts outside it, so shadows that
// overlap are not counted twice and a shade that lets part of the sun through
// is exact (the approach of Walton's shadow overlap method, "The application
// of homogeneous coordinates to shadowing calculations", ASHRAE Trans. 84(1),
// 1978, done with convex differences instead of homogeneous coordinates).
//
// Diffuse: the sky is taken as isotropic and split into 144 patches (6 bands
// of altitude by 24 of azimuth); the factor by which the shades reduce the
// sky diffuse on a receiver is the beam sunlit fraction of each patch's
// direction weighted by the patch's solid angle and its cosine on the
// receiver. The ground-reflected part is not reduced.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Solar.h"

namespace zefsim::engine {

// Why a polygon cannot shade (or receive) sun: fewer than three distinct
// vertices, no area, not flat, edges that cross, a value that is not a
// number; none when it is sound.
std::optional<std::string> polygonDefect(const std::vector<Vector3>& vertices);

// Outward unit normal of a polygon by its vertex order (counter-clockwise
// seen from outside); zero when it has no area.
Vector3 polygonNormal(const std::vector<Vector3>& vertices);

// A shade as the caster uses it: its convex parts and its transmittance slot.
struct ShadeParts
{
    std::vector<std::vector<Vector3>> convex;
    int transmittanceSlot = 0; // index into the hour's shade transmittances
};

// Splits a sound polygon into convex parts (the polygon itself when it is
// convex, else triangles by ear clipping).
ShadeParts convexParts(const std::vector<Vector3>& vertices, int transmittanceSlot);

// The shadows cast on one receiving polygon. Holds its own working storage:
// an hour's calculation allocates nothing once it has run a few times.
class ShadowCaster
{
public:
    // `receiver` a sound polygon, `normal` its outward unit normal; the
    // shades that may reach it (those wholly behind its plane are dropped).
    ShadowCaster(
        const std::vector<Vector3>& receiver, const Vector3& normal, const std::vector<const ShadeParts*>& shades);

    bool empty() const { return shades_.empty(); }
    // Fraction (0-1) of the receiver's area the beam reaches with the sun
    // towards `sun` (unit vector), each shade letting through
    // `transmittance[slot]` of it; 1 when the sun is behind the receiver.
    double sunlitFraction(const Vector3& sun, const double* transmittance) const;
    // The sky-diffuse factor (0-1) with the given transmittances.
    double skyFactor(const double* transmittance) const;

private:
    struct Vec2
    {
        double x = 0, y = 0;
    };
    static constexpr int kMaxVertices = 40;
    struct Piece
    {
        int n = 0;
        double share = 1;
        Vec2 v[kMaxVertices];
    };
    // Clips a convex piece to the left of the directed line a->b.
    static void clip(const Piece& in, Vec2 a, Vec2 b, bool keepLeft, Piece& out);
    static double area(const Piece& p);
    Vec2 toPlane(const Vector3& q) const;

    Vector3 origin_{}, u_{}, v_{}, normal_{};
    double receiverArea_ = 0;
    Vec2 low_{}, high_{}; // the receiver's bounds in its plane
    std::vector<Piece> receiver_; // its convex pieces, share 1
    std::vector<const ShadeParts*> shades_;
    mutable std::vector<Piece> pieces_, next_;
};

} // namespace zefsim::engine
