// Layouts of the simulation data file (.STD): the records of the LOADS,
// SYSTEMS, PLANT and ECONOMICS data, each field named once with its word
// position (1-based), its width in words and how its words are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace stdfile {

enum class WordKind {
    Int, // 32-bit integer
    Real, // 32-bit IEEE real
    Text, // four characters a word
};

struct Field
{
    std::string_view name;
    int word = 1; // first word, 1-based
    int count = 1; // words
    WordKind kind = WordKind::Int;
};

// The item lengths (words) that the file's header carries and that the
// simulation programs read back; they are constants of the format.
inline constexpr int kLWF = 35;
inline constexpr int kLCONS = 14;
inline constexpr int kLGT = 136;
inline constexpr int kLSHADE = 15;
inline constexpr int kLWNDW = 333;
inline constexpr int kLDOOR = 112;
inline constexpr int kLEW = 144;
inline constexpr int kLUG = 48;
inline constexpr int kLSPACE = 272;
inline constexpr int kLIW = 67;
inline constexpr int kLFL = 17;
inline constexpr int kLRBF = 13;
inline constexpr int kLHRF = 50;
inline constexpr int kLWINL = 57;
inline constexpr int kLMTB = 7;

// Table sizes of the LOADS header.
inline constexpr int kRunPeriodSlots = 15;
inline constexpr int kRunPeriodWords = 6;
inline constexpr int kDesignDaySlots = 2;
inline constexpr int kDesignDayWords = 17;
inline constexpr int kHolidaySets = 2;
inline constexpr int kHolidayDates = 60;
inline constexpr int kDayDataWords = 24; // one DAY-SCHEDULE
inline constexpr int kScheduleHeaderWords = 13;
inline constexpr int kScheduleRangeWords = 12;

// The LOADS header record: 623 fixed words, then ISPLST and ISPLOC (NSP
// words each).
inline constexpr int kLoadsHeaderFixedWords = 623;
namespace loadsheader {
inline constexpr Field LENGTH{"LENGTH", 1};
inline constexpr Field NVECT{"NVECT", 2};
inline constexpr Field NSCHED{"NSCHED", 3};
inline constexpr Field NWF{"NWF", 4};
inline constexpr Field NWPAR{"NWPAR", 5};
inline constexpr Field NCONS{"NCONS", 6};
inline constexpr Field NGT{"NGT", 7};
inline constexpr Field NGEO{"NGEO", 8};
inline constexpr Field NGSHAD{"NGSHAD", 9};
inline constexpr Field NEWX{"NEWX", 10};
inline constexpr Field NWIN{"NWIN", 11};
inline constexpr Field NDOOR{"NDOOR", 12};
inline constexpr Field NEW{"NEW", 13};
inline constexpr Field NUG{"NUG", 14};
inline constexpr Field NSP{"NSP", 15};
inline constexpr Field NIWP{"NIWP", 16};
inline constexpr Field NIW{"NIW", 17};
inline constexpr Field NFL{"NFL", 18};
inline constexpr Field NWL{"NWL", 19};
inline constexpr Field NRB{"NRB", 20};
inline constexpr Field NHRP{"NHRP", 21};
inline constexpr Field NDESDY{"NDESDY", 22};
inline constexpr Field ISCB{"ISCB", 23};
inline constexpr Field IWFB{"IWFB", 24};
inline constexpr Field IWPB{"IWPB", 25};
inline constexpr Field ICB1{"ICB1", 26};
inline constexpr Field ICB2{"ICB2", 27};
inline constexpr Field IGTB{"IGTB", 28};
inline constexpr Field IGEOB{"IGEOB", 29};
inline constexpr Field ISHADB{"ISHADB", 30};
inline constexpr Field IWINB{"IWINB", 31};
inline constexpr Field IDRB{"IDRB", 32};
inline constexpr Field IEWB{"IEWB", 33};
inline constexpr Field IUGB{"IUGB", 34};
inline constexpr Field ISPB{"ISPB", 35};
inline constexpr Field IIWPB{"IIWPB", 36};
inline constexpr Field IIWB{"IIWB", 37};
inline constexpr Field IFLB{"IFLB", 38};
inline constexpr Field IWLB{"IWLB", 39};
inline constexpr Field IRB{"IRB", 40};
inline constexpr Field IHRP{"IHRP", 41};
inline constexpr Field LWF{"LWF", 42};
inline constexpr Field LCONS{"LCONS", 43};
inline constexpr Field LGT{"LGT", 44};
inline constexpr Field LSHADE{"LSHADE", 45};
inline constexpr Field LWNDW{"LWNDW", 46};
inline constexpr Field LDOOR{"LDOOR", 47};
inline constexpr Field LEW{"LEW", 48};
inline constexpr Field LUG{"LUG", 49};
inline constexpr Field LSPACE{"LSPACE", 50};
inline constexpr Field LIW{"LIW", 51};
inline constexpr Field LFL{"LFL", 52};
inline constexpr Field LRBF{"LRBF", 53};
inline constexpr Field LHRF{"LHRF", 54};
inline constexpr Field LWINL{"LWINL", 55};
inline constexpr Field RunId{"run identification", 56, 10, WordKind::Real};
inline constexpr Field Title{"run title", 66, 50, WordKind::Text};
inline constexpr Field IREPRT{"IREPRT", 116, 37};
inline constexpr Field Site{"site table", 153, 71, WordKind::Real};
inline constexpr Field Building{"building table", 224, 26, WordKind::Real};
inline constexpr Field DesignDays{"design-day table", 250, kDesignDaySlots* kDesignDayWords, WordKind::Real};
inline constexpr Field NRP{"NRP", 284};
inline constexpr Field RunPeriods{"run-period table", 285, kRunPeriodSlots* kRunPeriodWords};
inline constexpr Field LDSTYP{"LDSTYP", 375};
inline constexpr Field NOTH{"NOTH", 376};
inline constexpr Field NITH{"NITH", 377};
inline constexpr Field LMTB{"LMTB", 378};
inline constexpr Field HolidayDayCounts{"holiday day counts", 379, kHolidaySets};
inline constexpr Field HolidayKinds{"holiday kinds", 381, kHolidaySets};
inline constexpr Field HolidaySecondList{"holiday second list", 383, kHolidaySets* kHolidayDates};
inline constexpr Field HolidayFirstList{"holiday first list", 503, kHolidaySets* kHolidayDates};
inline constexpr Field NSHTOT{"NSHTOT", 623};

inline constexpr Field kAll[] = {LENGTH, NVECT, NSCHED, NWF, NWPAR, NCONS, NGT, NGEO, NGSHAD, NEWX, NWIN, NDOOR, NEW,
    NUG, NSP, NIWP, NIW, NFL, NWL, NRB, NHRP, NDESDY, ISCB, IWFB, IWPB, ICB1, ICB2, IGTB, IGEOB, ISHADB, IWINB, IDRB,
    IEWB, IUGB, ISPB, IIWPB, IIWB, IFLB, IWLB, IRB, IHRP, LWF, LCONS, LGT, LSHADE, LWNDW, LDOOR, LEW, LUG, LSPACE, LIW,
    LFL, LRBF, LHRF, LWINL, RunId, Title, IREPRT, Site, Building, DesignDays, NRP, RunPeriods, LDSTYP, NOTH, NITH, LMTB,
    HolidayDayCounts, HolidayKinds, HolidaySecondList, HolidayFirstList, NSHTOT};
} // namespace loadsheader

// One slot of the run-period table.
namespace runperiod {
inline constexpr Field StartMonth{"start month", 1};
inline constexpr Field StartDay{"start day", 2};
inline constexpr Field StartYear{"start year", 3};
inline constexpr Field EndMonth{"end month", 4};
inline constexpr Field EndDay{"end day", 5};
inline constexpr Field EndYear{"end year", 6};
inline constexpr Field kAll[] = {StartMonth, StartDay, StartYear, EndMonth, EndDay, EndYear};
} // namespace runperiod

// The 13-word header of one SCHEDULE in the schedule data.
namespace scheduleheader {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field Ranges{"ranges", 9};
inline constexpr Field Unused10{"word 10", 10};
inline constexpr Field FirstRange{"first range position", 11};
inline constexpr Field Unused12{"word 12", 12};
inline constexpr Field Type{"TYPE", 13};
inline constexpr Field kAll[] = {Name, Ranges, Unused10, FirstRange, Unused12, Type};
} // namespace scheduleheader

// A 12-word THRU range record: the THRU date and, per day type in the order
// SUN MON TUE WED THU FRI SAT HOL HDD CDD, the word offset of a DAY-SCHEDULE's
// block in the day data.
namespace schedulerange {
inline constexpr Field Month{"month", 1};
inline constexpr Field Day{"day", 2};
inline constexpr Field DayOffsets{"day offsets SUN..CDD", 3, 10};
inline constexpr Field kAll[] = {Month, Day, DayOffsets};
} // namespace schedulerange

// Record kinds of the LOADS sections whose items carry their own length.
namespace wallparameters {
inline constexpr Field Name{"name", 1, 4, WordKind::Text};
inline constexpr Field Length{"record length", 5};
inline constexpr Field kAll[] = {Name, Length};
inline constexpr int kFixedWords = 5;
inline constexpr int kFirstValue = 6; // the n values follow the fixed words
} // namespace wallparameters

// A construction record: 14 words, or 3m + 18 words with m response-factor
// terms (word 13 then holds the U-value, the first response-factor word).
namespace construction {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field Length{"record length", 9};
inline constexpr Field Values{"values 1-4", 10, 4, WordKind::Real};
inline constexpr Field kAll[] = {Name, Length, Values};
inline constexpr int kResponseFixedWords = 18;
// A record of 3m + 18 words: its term count m (after the U-value), the
// terms from word 19.
inline constexpr Field Terms{"term count", 14};
} // namespace construction

namespace weightingfactor {
inline constexpr Field Name{"name", 1, 4, WordKind::Text};
inline constexpr Field Block{"weighting-factor block", 5, 31, WordKind::Real};
inline constexpr Field kAll[] = {Name, Block};
// The groups of the block: air temperature G0*-G3*, P1, P2; then V0, V1,
// V2, W1, W2 of each heat-gain type.
inline constexpr Field AirTemperature{"air temperature G0*-G3*, P1, P2", 5, 6, WordKind::Real};
inline constexpr Field Solar{"solar V0-V2, W1, W2", 11, 5, WordKind::Real};
inline constexpr Field Lighting{"lighting V0-V2, W1, W2", 16, 5, WordKind::Real};
inline constexpr Field TaskLighting{"task lighting V0-V2, W1, W2", 21, 5, WordKind::Real};
inline constexpr Field People{"people/equipment V0-V2, W1, W2", 26, 5, WordKind::Real};
inline constexpr Field Conduction{"conduction V0-V2, W1, W2", 31, 5, WordKind::Real};
inline constexpr Field kGroups[] = {AirTemperature, Solar, Lighting, TaskLighting, People, Conduction};
} // namespace weightingfactor

namespace window {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field GeometryPosition{"geometry position", 9};
inline constexpr Field RevealOffset{"first reveal record", 11};
inline constexpr Field RevealKind{"reveal kind", 12};
inline constexpr Field GlassArea{"glass area", 120, 1, WordKind::Real};
inline constexpr Field GlassPerimeter{"glass perimeter", 320, 1, WordKind::Real};
inline constexpr Field kAll[] = {Name, GeometryPosition, RevealOffset, RevealKind, GlassArea, GlassPerimeter};
} // namespace window

namespace door {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field GeometryPosition{"geometry position", 9};
inline constexpr Field RevealOffset{"first reveal record", 11};
inline constexpr Field RevealKind{"reveal kind", 12};
inline constexpr Field FirstTerm{"first response term", 13};
inline constexpr Field Area{"area", 80, 1, WordKind::Real};
inline constexpr Field Perimeter{"perimeter", 108, 1, WordKind::Real};
inline constexpr Field kAll[] = {Name, GeometryPosition, RevealOffset, RevealKind, FirstTerm, Area, Perimeter};
} // namespace door

namespace exteriorwall {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field GeometryPosition{"geometry position", 9};
inline constexpr Field FirstDevice{"first device record", 10};
inline constexpr Field DeviceCount{"device records", 11};
inline constexpr Field FirstWindow{"first window record", 12};
inline constexpr Field WindowCount{"windows", 13};
inline constexpr Field FirstDoor{"first door record", 14};
inline constexpr Field DoorCount{"doors", 15};
inline constexpr Field FirstTerm{"first response term", 19};
inline constexpr Field SurfaceClass{"surface class", 21};
inline constexpr Field GrossArea{"gross area", 99, 1, WordKind::Real};
inline constexpr Field NetArea{"net area", 100, 1, WordKind::Real};
inline constexpr Field CosTilt{"cos(tilt)", 105, 1, WordKind::Real};
inline constexpr Field Perimeter{"perimeter", 106, 1, WordKind::Real};
inline constexpr Field Azimuth{"azimuth", 138, 1, WordKind::Real};
inline constexpr Field Tilt{"tilt", 139, 1, WordKind::Real};
inline constexpr Field kAll[] = {Name, GeometryPosition, FirstDevice, DeviceCount, FirstWindow, WindowCount, FirstDoor,
    DoorCount, FirstTerm, SurfaceClass, GrossArea, NetArea, CosTilt, Perimeter, Azimuth, Tilt};
} // namespace exteriorwall

namespace space {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field ExteriorWalls{"exterior walls", 9};
inline constexpr Field FirstExteriorWall{"first exterior-wall record", 10};
inline constexpr Field UndergroundSurfaces{"underground surfaces", 11};
inline constexpr Field FirstUnderground{"first underground record", 12};
inline constexpr Field InteriorWallPointers{"interior-wall pointers", 13};
inline constexpr Field FirstPointer{"first pointer", 14};
inline constexpr Field kAll[] = {
    Name, ExteriorWalls, FirstExteriorWall, UndergroundSurfaces, FirstUnderground, InteriorWallPointers, FirstPointer};
} // namespace space

// A polygon of the geometry data: vertex count n, then n (x, y, z) reals.
namespace polygon {
inline constexpr Field Vertices{"vertices", 1};
inline constexpr int kWordsPerVertex = 3;
} // namespace polygon

namespace glasstype {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field Keywords{"keywords 1-18", 9, 18, WordKind::Real};
inline constexpr Field ReferenceGlass{"reference clear glass", 27, 15, WordKind::Real};
inline constexpr Field Panes{"panes", 42};
inline constexpr Field Conductance{"conductance", 45, 1, WordKind::Real};
inline constexpr Field UValue{"U-value", 46, 1, WordKind::Real};
inline constexpr Field ShadingCoefficient{"shading coefficient", 47, 1, WordKind::Real};
inline constexpr Field GapWidths{"gap widths", 48, 4, WordKind::Real};
inline constexpr Field PaneConductance{"pane conductances", 99, 5, WordKind::Real};
inline constexpr Field PaneAbsorptanceFit{"pane absorptance fit c1", 104, 5, WordKind::Real};
inline constexpr Field PaneAbsorptanceFit2{"pane absorptance fit c2", 109, 5, WordKind::Real};
inline constexpr Field SolarTransmittance{
    "solar transmittance hemispherical, normal; visible normal", 124, 3, WordKind::Real};
inline constexpr Field SolarFit{"solar transmittance fit c1, c2", 127, 2, WordKind::Real};
inline constexpr Field VisibleFit{"visible transmittance fit c1, c2", 129, 2, WordKind::Real};
inline constexpr Field VisibleHemispherical{"visible transmittance hemispherical", 131, 1, WordKind::Real};
inline constexpr Field kAll[] = {Name, Keywords, ReferenceGlass, Panes, Conductance, UValue, ShadingCoefficient,
    GapWidths, PaneConductance, PaneAbsorptanceFit, PaneAbsorptanceFit2, SolarTransmittance, SolarFit, VisibleFit,
    VisibleHemispherical};
inline constexpr int kMaxPanes = 5;
} // namespace glasstype

namespace windowlayer {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field Values{"values", 9, kLWINL - 8, WordKind::Real};
inline constexpr Field kAll[] = {Name, Values};
} // namespace windowlayer

// A shade record; its kind: 0 and 1 the two stand-alone shades, 2 a shading
// exterior wall, 3 a window or door device, 4 a reveal.
namespace shade {
inline constexpr Field GeometryPosition{"geometry position", 1};
inline constexpr Field Kind{"kind", 4};
inline constexpr Field Transmittance{"1 - absorptance", 5, 1, WordKind::Real};
inline constexpr Field kAll[] = {GeometryPosition, Kind, Transmittance};
inline constexpr int kLastKind = 4;
} // namespace shade

namespace underground {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field Area{"area", 14, 1, WordKind::Real};
inline constexpr Field Azimuth{"azimuth", 46, 1, WordKind::Real};
inline constexpr Field Tilt{"tilt", 47, 1, WordKind::Real};
inline constexpr Field kAll[] = {Name, Area, Azimuth, Tilt};
} // namespace underground

namespace interiorwall {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field Space{"space ordinal", 15};
inline constexpr Field NextSpace{"adjacent space ordinal", 16};
inline constexpr Field kAll[] = {Name, Space, NextSpace};
} // namespace interiorwall

namespace namedrecord {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field kAll[] = {Name};
} // namespace namedrecord

namespace reportblock {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field Kind{"item kind", 9};
inline constexpr Field Item{"item number", 10};
inline constexpr Field Entries{"variables", 13};
inline constexpr Field kAll[] = {Name, Kind, Item, Entries};
} // namespace reportblock

namespace hourlyreport {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field Values{"values 1-38", 9, 38, WordKind::Real};
inline constexpr Field Blocks{"report blocks", 50};
inline constexpr Field kAll[] = {Name, Values, Blocks};
} // namespace hourlyreport

// The SYSTEMS header record: 14 integers, IREPRT, run identification, title.
namespace systemsheader {
inline constexpr Field LASTW{"LASTW", 1};
inline constexpr Field NZONE{"NZONE", 2};
inline constexpr Field NSYS{"NSYS", 3};
inline constexpr Field NPLANT{"NPLANT", 4};
inline constexpr Field NCZD{"NCZD", 5};
inline constexpr Field NZD{"NZD", 6};
inline constexpr Field NSS{"NSS", 7};
inline constexpr Field LPR{"LPR", 8};
inline constexpr Field IZ{"IZ", 9};
inline constexpr Field IS{"IS", 10};
inline constexpr Field IP{"IP", 11};
inline constexpr Field IATT{"IATT", 12};
inline constexpr Field ICURVE{"ICURVE", 13};
inline constexpr Field NCURVE{"NCURVE", 14};
inline constexpr Field IREPRT{"IREPRT", 15, 37};
inline constexpr Field RunId{"run identification", 52, 10, WordKind::Real};
inline constexpr Field Title{"run title", 62, 50, WordKind::Text};
inline constexpr Field kAll[] = {
    LASTW, NZONE, NSYS, NPLANT, NCZD, NZD, NSS, LPR, IZ, IS, IP, IATT, ICURVE, NCURVE, IREPRT, RunId, Title};
inline constexpr int kWords = 111;
inline constexpr int kLPR = 500;
} // namespace systemsheader

// A zone data block of the SYSTEMS data (NCZD words): its name, the ordinal
// of its SPACE in SPACE command order (0: none), its TYPE code, then its
// values from position 6 on (value k at word k + 10) through the last value
// position of the ZONE command.
namespace zoneblock {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field Space{"SPACE ordinal", 9};
inline constexpr Field Type{"TYPE", 15};
inline constexpr int kFirstValueWord = 16, kFirstValuePosition = 6;
} // namespace zoneblock

// A system block of the SYSTEMS data (NSS words): its name, the counts of
// its zones, the ordinal of its CONTROL-ZONE (0: none), the positions of its
// first zone-assignment blocks (all zones, unconditioned, plenum), its TYPE
// code, then its values from position 9 on (value k at word k + 13) through
// the last value position of the SYSTEM command.
namespace systemblock {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field Zones{"zones", 9};
inline constexpr Field Conditioned{"conditioned zones", 10};
inline constexpr Field Unconditioned{"unconditioned zones", 11};
inline constexpr Field Plenum{"plenum zones", 12};
inline constexpr Field ControlZone{"CONTROL-ZONE ordinal", 13};
inline constexpr Field FirstAssignment{"first zone-assignment block", 16};
inline constexpr Field FirstUnconditioned{"first unconditioned zone-assignment block", 17};
inline constexpr Field FirstPlenum{"first plenum zone-assignment block", 18};
inline constexpr Field Type{"TYPE", 21};
inline constexpr int kFirstValueWord = 22, kFirstValuePosition = 9;
} // namespace systemblock

namespace curvefit {
inline constexpr Field Type{"fit type", 1};
inline constexpr Field Limits{"limits", 2, 2, WordKind::Real};
inline constexpr Field Coefficients{"coefficients", 4, 6, WordKind::Real};
inline constexpr Field kAll[] = {Type, Limits, Coefficients};
inline constexpr int kWords = 9;
} // namespace curvefit

// The PLANT header record.
inline constexpr int kPlantSections = 19;
namespace plantheader {
inline constexpr Field LASTW{"LASTW", 1};
inline constexpr Field IATT{"IATT", 2};
inline constexpr Field IREPRT{"IREPRT", 3, 37};
inline constexpr Field PLTPTR{"PLTPTR 0-24", 40, 25};
inline constexpr Field PLTCNT{"PLTCNT 1-25", 65, 25};
inline constexpr Field PLTLEN{"PLTLEN 1-25", 90, 25};
inline constexpr Field kAll[] = {LASTW, IATT, IREPRT, PLTPTR, PLTCNT, PLTLEN};
inline constexpr int kWords = 114;
} // namespace plantheader

// A plant component block (the block length of its command): its name,
// then its values from position 1 on (value k at word k + 23) through the
// last value position of its command; an ELEC-METER block carries the
// ordinal of its parent meter in place of its last keyword's value.
namespace plantblock {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr int kFirstValueWord = 24, kFirstValuePosition = 1;
} // namespace plantblock

// The ECONOMICS data: start marker, schedules, five command blocks, header.
inline constexpr std::int32_t kEconomicsMarker = 123456;
inline constexpr int kEconomicsSections = 5;
namespace economicsheader {
inline constexpr Field RunId{"run identification", 1, 10, WordKind::Real};
inline constexpr Field Title{"run title", 11, 50, WordKind::Text};
inline constexpr Field ISCB{"ISCB", 61};
inline constexpr Field NVECT{"NVECT", 62};
inline constexpr Field NSCH{"NSCH", 63};
inline constexpr Field LSCH{"LSCH", 64};
inline constexpr Field IUR{"IUR", 65};
inline constexpr Field NUR{"NUR", 66};
inline constexpr Field LUR{"LUR", 67};
inline constexpr Field IBC{"IBC", 68};
inline constexpr Field NBC{"NBC", 69};
inline constexpr Field LBC{"LBC", 70};
inline constexpr Field IRA{"IRA", 71};
inline constexpr Field NRA{"NRA", 72};
inline constexpr Field LRA{"LRA", 73};
inline constexpr Field IBA{"IBA", 74};
inline constexpr Field NBA{"NBA", 75};
inline constexpr Field LBA{"LBA", 76};
inline constexpr Field ICC{"ICC", 77};
inline constexpr Field NCC{"NCC", 78};
inline constexpr Field LCC{"LCC", 79};
inline constexpr Field Stride{"BLOCK-CHARGE stride", 80};
inline constexpr Field IREPRT{"IREPRT", 81, 37};
inline constexpr Field LastWord{"last word", 118};
inline constexpr Field kAll[] = {RunId, Title, ISCB, NVECT, NSCH, LSCH, IUR, NUR, LUR, IBC, NBC, LBC, IRA, NRA, LRA,
    IBA, NBA, LBA, ICC, NCC, LCC, Stride, IREPRT, LastWord};
inline constexpr int kWords = 118;
} // namespace economicsheader

} // namespace stdfile
