// The small room many engine tests start from: 3 x 3 x 3 m, six 9 m2 faces
// (walls facing north, east, south and west, then the roof and the floor).
#pragma once

#include <functional>
#include <string>

#include "engine/Building.h"

namespace zefsim::engine::testing {

// Every face of the given construction; `boundaryOf` gives a face's
// boundary by its index (0-3 the walls, 4 the roof, 5 the floor).
inline Space cubeRoom(const std::string& name, const Construction& faces,
    const std::function<Boundary(int)>& boundaryOf, bool sunExposed = true)
{
    Space s;
    s.name = name;
    s.floorArea = 9;
    s.volume = 27;
    const double tilts[] = {90, 90, 90, 90, 0, 180};
    for (int k = 0; k < 6; ++k) {
        Surface f;
        f.name = name + " face " + std::to_string(k);
        f.construction = faces;
        f.area = 9;
        f.tilt = tilts[k];
        f.azimuth = 90.0 * (k % 4);
        f.sunExposed = sunExposed;
        f.boundary = boundaryOf(k);
        s.surfaces.push_back(f);
    }
    return s;
}

} // namespace zefsim::engine::testing
