// The generated test building of the reading benchmarks: floors of 100
// spaces, each space LIKE the one before it with four exterior walls and a
// window in each wall, read with the installed keyword tables and default
// library: about 9 components a space. With systems, a VAV system a floor
// serves a zone a space, on a boiler, a chiller and a tower, with an
// electric rate: the SYSTEMS, PLANT and ECONOMICS data are built too.
// With schedules, the spaces' lights follow an office's week, so that the
// simulation engine takes the building (it runs no load without one).
#pragma once

#include <sstream>
#include <string>

namespace parsek::bench {

inline std::string generatedBuilding(int spaces, bool systems = false, bool schedules = false)
{
    std::ostringstream in;
    in << "INPUT LOADS ..\nRUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..\n"
          "\"Wall\" = CONSTRUCTION LIBRARY-ENTRY \"Wood Frame Wall R-13\" ..\n";
    if (schedules)
        in << "\"Light WD\" = DAY-SCHEDULE-QV TYPE = FRACTION\n"
              "   VALUES = ( 0.05, 0.05, 0.05, 0.05, 0.05, 0.1, 0.3, 0.7,\n"
              "              0.9, 0.9, 0.9, 0.9, 0.8, 0.9, 0.9, 0.9,\n"
              "              0.9, 0.6, 0.3, 0.2, 0.1, 0.05, 0.05, 0.05 ) ..\n"
              "\"Light WE\" = DAY-SCHEDULE-QV TYPE = FRACTION VALUES = ( 0.05 ) ..\n"
              "\"Light Week\" = WEEK-SCHEDULE-QV TYPE = FRACTION\n"
              "   DAY-SCHEDULES = ( \"Light WD\", \"Light WD\", \"Light WD\",\n"
              "                     \"Light WD\", \"Light WD\", \"Light WE\",\n"
              "                     \"Light WE\", \"Light WE\", \"Light WD\", \"Light WD\" ) ..\n"
              "\"Light Sch\" = SCHEDULE TYPE = FRACTION THRU DEC 31 \"Light Week\" ..\n";
    for (int s = 0; s < spaces; ++s) {
        if (s % 100 == 0)
            in << "\"Floor " << s / 100 << "\" = FLOOR Z = " << 12 * (s / 100) << " FLOOR-HEIGHT = 12 ..\n";
        in << "\"Space " << s << "\" = SPACE";
        if (s > 0)
            in << " LIKE \"Space " << s - 1 << "\"";
        in << "\n   WIDTH = 30 DEPTH = 20 HEIGHT = 10 LIGHTING-W/AREA = 1.0";
        if (schedules && s == 0)
            in << "\n   LIGHTING-SCHEDUL = \"Light Sch\"";
        in << " ..\n";
        for (int w = 0; w < 4; ++w) {
            in << "\"Wall " << s << "-" << w << "\" = EXTERIOR-WALL CONSTRUCTION = \"Wall\"\n"
               << "   WIDTH = " << (w % 2 ? 20 : 30) << " HEIGHT = 10 AZIMUTH = " << 90 * w << " ..\n"
               << "\"Win " << s << "-" << w << "\" = WINDOW GLASS-TYPE = \"Double Clear 1/4in Air\"\n"
               << "   X = 2 Y = 3 WIDTH = 8 HEIGHT = 5 ..\n";
        }
    }
    if (systems) {
        in << "\"HW Loop\" = CIRCULATION-LOOP TYPE = HW ..\n"
              "\"CHW Loop\" = CIRCULATION-LOOP TYPE = CHW ..\n"
              "\"CW Loop\" = CIRCULATION-LOOP TYPE = CW ..\n"
              "\"Main Boiler\" = BOILER TYPE = HW-BOILER HW-LOOP = \"HW Loop\" ..\n"
              "\"Main Chiller\" = CHILLER TYPE = ELEC-HERM-REC CHW-LOOP = \"CHW Loop\"\n"
              "   CW-LOOP = \"CW Loop\" ..\n"
              "\"Main Tower\" = HEAT-REJECTION TYPE = OPEN-TWR CW-LOOP = \"CW Loop\" ..\n";
        for (int s = 0; s < spaces; ++s) {
            if (s % 100 == 0)
                in << "\"VAV " << s / 100 << "\" = SYSTEM TYPE = VAVS ..\n";
            in << "\"Zone " << s << "\" = ZONE TYPE = CONDITIONED SPACE = \"Space " << s << "\"\n"
               << "   HW-LOOP = \"HW Loop\" CHW-LOOP = \"CHW Loop\" ..\n";
        }
        in << "\"Electric Rate\" = UTILITY-RATE TYPE = ELECTRICITY ENERGY-CHG = 0.1 ..\n";
    }
    in << "END ..\nCOMPUTE LOADS ..\nSTOP ..\n";
    return in.str();
}

} // namespace parsek::bench
