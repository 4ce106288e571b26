// The generated test building of the reading benchmarks: floors of 100
// spaces, each space LIKE the one before it with four exterior walls and a
// window in each wall, read with the installed keyword tables and default
// library: about 9 components a space.
#pragma once

#include <sstream>
#include <string>

namespace parsek::bench {

inline std::string generatedBuilding(int spaces)
{
    std::ostringstream in;
    in << "INPUT LOADS ..\nRUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..\n"
          "\"Wall\" = CONSTRUCTION LIBRARY-ENTRY \"Wood Frame Wall R-13\" ..\n";
    for (int s = 0; s < spaces; ++s) {
        if (s % 100 == 0)
            in << "\"Floor " << s / 100 << "\" = FLOOR Z = " << 12 * (s / 100) << " FLOOR-HEIGHT = 12 ..\n";
        in << "\"Space " << s << "\" = SPACE";
        if (s > 0)
            in << " LIKE \"Space " << s - 1 << "\"";
        in << "\n   WIDTH = 30 DEPTH = 20 HEIGHT = 10 LIGHTING-W/AREA = 1.0 ..\n";
        for (int w = 0; w < 4; ++w) {
            in << "\"Wall " << s << "-" << w << "\" = EXTERIOR-WALL CONSTRUCTION = \"Wall\"\n"
               << "   WIDTH = " << (w % 2 ? 20 : 30) << " HEIGHT = 10 AZIMUTH = " << 90 * w << " ..\n"
               << "\"Win " << s << "-" << w << "\" = WINDOW GLASS-TYPE = \"Double Clear 1/4in Air\"\n"
               << "   X = 2 Y = 3 WIDTH = 8 HEIGHT = 5 ..\n";
        }
    }
    in << "END ..\nCOMPUTE LOADS ..\nSTOP ..\n";
    return in.str();
}

} // namespace parsek::bench
