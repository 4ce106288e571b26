// The file the import benchmarks bring into the generated building: spaces
// of 30 × 20 ft, each with four exterior walls and a window in each.
#pragma once

#include <sstream>
#include <string>

inline std::string ImportedSpaces(int count)
{
    std::ostringstream in;
    for (int s = 0; s < count; ++s) {
        in << "\"Imported " << s << "\" = SPACE WIDTH = 30 DEPTH = 20 HEIGHT = 10 ..\n";
        for (int w = 0; w < 4; ++w)
            in << "\"Imported Wall " << s << "-" << w << "\" = EXTERIOR-WALL CONSTRUCTION = \"Wall\"\n"
               << "   WIDTH = " << (w % 2 ? 20 : 30) << " HEIGHT = 10 AZIMUTH = " << 90 * w << " ..\n"
               << "\"Imported Win " << s << "-" << w << "\" = WINDOW GLASS-TYPE = \"Double Clear 1/4in Air\"\n"
               << "   X = 2 Y = 3 WIDTH = 8 HEIGHT = 5 ..\n";
    }
    return in.str();
}
