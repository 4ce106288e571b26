// Layouts of the LOADS data of the simulation data file (.STD): the item
// lengths, the LOADS header record and the record of every LOADS section.
// Every word of a record is named: fixed words by their own field, the
// values a builder copies from a component as a run of keyword values (each
// word the value of the command's keyword at its position, bdl::Pos), and
// what a builder writes over a value as its own field after the run. The
// words no builder writes are "spare".
#pragma once

#include "bdl/BDLKeys.h"
#include "stdfile/Field.h"

#include <cstdint>

namespace stdfile {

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
inline constexpr IntField LENGTH{"LENGTH", 1};
inline constexpr IntField NVECT{"NVECT", 2};
inline constexpr IntField NSCHED{"NSCHED", 3};
inline constexpr IntField NWF{"NWF", 4};
inline constexpr IntField NWPAR{"NWPAR", 5};
inline constexpr IntField NCONS{"NCONS", 6};
inline constexpr IntField NGT{"NGT", 7};
inline constexpr IntField NGEO{"NGEO", 8};
inline constexpr IntField NGSHAD{"NGSHAD", 9};
inline constexpr IntField NEWX{"NEWX", 10};
inline constexpr IntField NWIN{"NWIN", 11};
inline constexpr IntField NDOOR{"NDOOR", 12};
inline constexpr IntField NEW{"NEW", 13};
inline constexpr IntField NUG{"NUG", 14};
inline constexpr IntField NSP{"NSP", 15};
inline constexpr IntField NIWP{"NIWP", 16};
inline constexpr IntField NIW{"NIW", 17};
inline constexpr IntField NFL{"NFL", 18};
inline constexpr IntField NWL{"NWL", 19};
inline constexpr IntField NRB{"NRB", 20};
inline constexpr IntField NHRP{"NHRP", 21};
inline constexpr IntField NDESDY{"NDESDY", 22};
inline constexpr IntField ISCB{"ISCB", 23};
inline constexpr IntField IWFB{"IWFB", 24};
inline constexpr IntField IWPB{"IWPB", 25};
inline constexpr IntField ICB1{"ICB1", 26};
inline constexpr IntField ICB2{"ICB2", 27};
inline constexpr IntField IGTB{"IGTB", 28};
inline constexpr IntField IGEOB{"IGEOB", 29};
inline constexpr IntField ISHADB{"ISHADB", 30};
inline constexpr IntField IWINB{"IWINB", 31};
inline constexpr IntField IDRB{"IDRB", 32};
inline constexpr IntField IEWB{"IEWB", 33};
inline constexpr IntField IUGB{"IUGB", 34};
inline constexpr IntField ISPB{"ISPB", 35};
inline constexpr IntField IIWPB{"IIWPB", 36};
inline constexpr IntField IIWB{"IIWB", 37};
inline constexpr IntField IFLB{"IFLB", 38};
inline constexpr IntField IWLB{"IWLB", 39};
inline constexpr IntField IRB{"IRB", 40};
inline constexpr IntField IHRP{"IHRP", 41};
inline constexpr IntField LWF{"LWF", 42};
inline constexpr IntField LCONS{"LCONS", 43};
inline constexpr IntField LGT{"LGT", 44};
inline constexpr IntField LSHADE{"LSHADE", 45};
inline constexpr IntField LWNDW{"LWNDW", 46};
inline constexpr IntField LDOOR{"LDOOR", 47};
inline constexpr IntField LEW{"LEW", 48};
inline constexpr IntField LUG{"LUG", 49};
inline constexpr IntField LSPACE{"LSPACE", 50};
inline constexpr IntField LIW{"LIW", 51};
inline constexpr IntField LFL{"LFL", 52};
inline constexpr IntField LRBF{"LRBF", 53};
inline constexpr IntField LHRF{"LHRF", 54};
inline constexpr IntField LWINL{"LWINL", 55};
inline constexpr RealField RunId{"run identification", 56, 10};
inline constexpr TextField Title{"run title", 66, 50};
inline constexpr IntField IREPRT{"IREPRT", 116, 37};
// The site table: SITE-PARAMETERS values 1..L (TIME-ZONE as an integer).
inline constexpr RealField Site{"site table", 153, 71};
inline constexpr ValueRun SiteValues{valueRun("SITE-PARAMETERS values", 153, 2, "SITE-PARAMETERS", 1)};
inline constexpr CodeField TimeZone{codeField(
    "SITE-PARAMETERS", "TIME-ZONE", 152 + bdl::Pos::SITE_PARAMETERS::TIME_ZONE, bdl::Pos::SITE_PARAMETERS::TIME_ZONE)};
inline constexpr ValueRun SiteValues2{valueRun("SITE-PARAMETERS values", 156, bdl::ValueLength::SITE_PARAMETERS - 3,
    "SITE-PARAMETERS", bdl::Pos::SITE_PARAMETERS::TIME_ZONE + 1)};
inline constexpr IntField SiteSpare{
    intField("spare", 153 + bdl::ValueLength::SITE_PARAMETERS, 71 - bdl::ValueLength::SITE_PARAMETERS)};
// The building table: BUILD-PARAMETERS values 1..L (values 4-7 as integers).
inline constexpr RealField Building{"building table", 224, 26};
inline constexpr ValueRun BuildingValues{valueRun("BUILD-PARAMETERS values", 224, 3, "BUILD-PARAMETERS", 1)};
inline constexpr CodeField BuildingIntegers{
    codeField("BUILD-PARAMETERS", "BP-INT-4..BP-INT-7", 227, bdl::Pos::BUILD_PARAMETERS::BP_INT_4, 4)};
inline constexpr ValueRun BuildingValues2{valueRun("BUILD-PARAMETERS values", 231,
    bdl::ValueLength::BUILD_PARAMETERS - 7, "BUILD-PARAMETERS", bdl::Pos::BUILD_PARAMETERS::X_REF)};
inline constexpr IntField BuildingSpare{
    intField("spare", 224 + bdl::ValueLength::BUILD_PARAMETERS, 26 - bdl::ValueLength::BUILD_PARAMETERS)};
// The design-day table: two slots of DESIGN-DAY values 1-17 (TYPE a code).
inline constexpr RealField DesignDays{"design-day table", 250, kDesignDaySlots* kDesignDayWords};
inline constexpr CodeField DesignDay1Type{codeField("DESIGN-DAY", "TYPE", 250, bdl::Pos::DESIGN_DAY::TYPE)};
inline constexpr ValueRun DesignDay1{valueRun("DESIGN-DAY values", 251, kDesignDayWords - 1, "DESIGN-DAY", 2)};
inline constexpr CodeField DesignDay2Type{
    codeField("DESIGN-DAY", "TYPE", 250 + kDesignDayWords, bdl::Pos::DESIGN_DAY::TYPE)};
inline constexpr ValueRun DesignDay2{
    valueRun("DESIGN-DAY values", 251 + kDesignDayWords, kDesignDayWords - 1, "DESIGN-DAY", 2)};
inline constexpr IntField NRP{"NRP", 284};
inline constexpr IntField RunPeriods{"run-period table", 285, kRunPeriodSlots* kRunPeriodWords};
inline constexpr IntField LDSTYP{"LDSTYP", 375};
inline constexpr IntField NOTH{"NOTH", 376};
inline constexpr IntField NITH{"NITH", 377};
inline constexpr IntField LMTB{"LMTB", 378};
inline constexpr IntField HolidayDayCounts{"holiday day counts", 379, kHolidaySets};
// Per HOLIDAYS component (at most two): its TYPE code, then its day and
// month lists (60 dates each; the second list holds the days, the first the
// months).
inline constexpr IntField HolidayKinds{"holiday kinds", 381, kHolidaySets};
inline constexpr IntField HolidaySecondList{"holiday second list", 383, kHolidaySets* kHolidayDates};
inline constexpr IntField HolidayFirstList{"holiday first list", 503, kHolidaySets* kHolidayDates};
inline constexpr IntField NSHTOT{"NSHTOT", 623};

// The run-period slots, each word the integer RUN-PERIOD value of its
// position.
constexpr CodeField runPeriodSlot(int slot)
{
    return codeField("RUN-PERIOD", "BEGIN-MONTH..END-YEAR", 285 + kRunPeriodWords * slot,
        bdl::Pos::RUN_PERIOD::BEGIN_MONTH, kRunPeriodWords);
}

inline constexpr Field kAll[] = {LENGTH, NVECT, NSCHED, NWF, NWPAR, NCONS, NGT, NGEO, NGSHAD, NEWX, NWIN, NDOOR, NEW,
    NUG, NSP, NIWP, NIW, NFL, NWL, NRB, NHRP, NDESDY, ISCB, IWFB, IWPB, ICB1, ICB2, IGTB, IGEOB, ISHADB, IWINB, IDRB,
    IEWB, IUGB, ISPB, IIWPB, IIWB, IFLB, IWLB, IRB, IHRP, LWF, LCONS, LGT, LSHADE, LWNDW, LDOOR, LEW, LUG, LSPACE, LIW,
    LFL, LRBF, LHRF, LWINL, RunId, Title, IREPRT, SiteValues, TimeZone, SiteValues2, SiteSpare, BuildingValues,
    BuildingIntegers, BuildingValues2, BuildingSpare, DesignDay1Type, DesignDay1, DesignDay2Type, DesignDay2, NRP,
    runPeriodSlot(0), runPeriodSlot(1), runPeriodSlot(2), runPeriodSlot(3), runPeriodSlot(4), runPeriodSlot(5),
    runPeriodSlot(6), runPeriodSlot(7), runPeriodSlot(8), runPeriodSlot(9), runPeriodSlot(10), runPeriodSlot(11),
    runPeriodSlot(12), runPeriodSlot(13), runPeriodSlot(14), LDSTYP, NOTH, NITH, LMTB, HolidayDayCounts, HolidayKinds,
    HolidaySecondList, HolidayFirstList, NSHTOT};
static_assert(coversEveryWord(kAll, kLoadsHeaderFixedWords));
// After the fixed words: ISPLST (NSP words: the 0-based word offset of each
// space record in the order of the weighting-factor step), then ISPLOC (NSP
// words: each space's ordinal in the spaces section, in SPACE order).
inline constexpr IntField ISPLST{"ISPLST", kLoadsHeaderFixedWords + 1};
} // namespace loadsheader

// One slot of the run-period table.
namespace runperiod {
inline constexpr CodeField StartMonth{
    named(codeField("RUN-PERIOD", "BEGIN-MONTH", 1, bdl::Pos::RUN_PERIOD::BEGIN_MONTH), "start month")};
inline constexpr CodeField StartDay{
    named(codeField("RUN-PERIOD", "BEGIN-DAY", 2, bdl::Pos::RUN_PERIOD::BEGIN_DAY), "start day")};
inline constexpr CodeField StartYear{
    named(codeField("RUN-PERIOD", "BEGIN-YEAR", 3, bdl::Pos::RUN_PERIOD::BEGIN_YEAR), "start year")};
inline constexpr CodeField EndMonth{
    named(codeField("RUN-PERIOD", "END-MONTH", 4, bdl::Pos::RUN_PERIOD::END_MONTH), "end month")};
inline constexpr CodeField EndDay{
    named(codeField("RUN-PERIOD", "END-DAY", 5, bdl::Pos::RUN_PERIOD::END_DAY), "end day")};
inline constexpr CodeField EndYear{
    named(codeField("RUN-PERIOD", "END-YEAR", 6, bdl::Pos::RUN_PERIOD::END_YEAR), "end year")};
inline constexpr Field kAll[] = {StartMonth, StartDay, StartYear, EndMonth, EndDay, EndYear};
static_assert(coversEveryWord(kAll, kRunPeriodWords));
} // namespace runperiod

// The hour values of one DAY-SCHEDULE in the day data.
namespace dayschedule {
inline constexpr RealField Hours{realField("hour values 1-24", 1, kDayDataWords)};
inline constexpr Field kAll[] = {Hours};
static_assert(coversEveryWord(kAll, kDayDataWords));
} // namespace dayschedule

// The 13-word header of one SCHEDULE in the schedule data.
namespace scheduleheader {
inline constexpr TextField Name{"name", 1, 8};
inline constexpr IntField Ranges{"ranges", 9};
inline constexpr IntField Unused10{"spare", 10};
inline constexpr PointerField FirstRange{"first range position", 11};
inline constexpr IntField Unused12{"spare", 12};
inline constexpr IntField Type{"TYPE", 13};
inline constexpr Field kAll[] = {Name, Ranges, Unused10, FirstRange, Unused12, Type};
static_assert(coversEveryWord(kAll, kScheduleHeaderWords));
} // namespace scheduleheader

// A 12-word THRU range record: the THRU date and, per day type in the order
// SUN MON TUE WED THU FRI SAT HOL HDD CDD, the word offset of a DAY-SCHEDULE's
// block in the day data.
namespace schedulerange {
inline constexpr IntField Month{"month", 1};
inline constexpr IntField Day{"day", 2};
inline constexpr PointerField DayOffsets{"day offsets SUN..CDD", 3, 10};
inline constexpr Field kAll[] = {Month, Day, DayOffsets};
static_assert(coversEveryWord(kAll, kScheduleRangeWords));
} // namespace schedulerange

// A WALL-PARAMETERS record: its name (16 characters), its length n + 5 and
// its n values.
namespace wallparameters {
inline constexpr TextField Name{"name", 1, 4};
inline constexpr IntField Length{"record length", 5};
inline constexpr Field kAll[] = {Name, Length};
inline constexpr int kFixedWords = 5;
inline constexpr int kFirstValue = 6; // the n values follow the fixed words
// The values, from word kFirstValue to the record's end.
constexpr ValueRun values(int n) { return valueRun("WALL-PARAMETERS values", kFirstValue, n, "WALL-PARAMETERS", 1); }
} // namespace wallparameters

// A construction record: 14 words, or 3m + 18 words with m response-factor
// terms (word 13 then holds the U-value, the first response-factor word).
// A U-VALUE construction has the 14 words, its U-value (Btu/(h ft2 F), the
// standard films included, as given) in word 14; a layered one without
// response terms leaves word 14 at 0.
namespace construction {
namespace P = bdl::Pos::CONSTRUCTION;
inline constexpr TextField Name{"name", 1, 8};
inline constexpr IntField Length{"record length", 9};
inline constexpr ValueRun Values{valueRun("values 1-4", 10, 4, "CONSTRUCTION", 1)};
inline constexpr CodeField Type{codeField("CONSTRUCTION", "TYPE", 9 + P::TYPE, P::TYPE)};
inline constexpr KeywordField Absorptance{
    keywordField("CONSTRUCTION", "ABSORPTANCE", 9 + P::ABSORPTANCE, P::ABSORPTANCE)};
inline constexpr CodeField Roughness{codeField("CONSTRUCTION", "ROUGHNESS", 9 + P::ROUGHNESS, P::ROUGHNESS)};
inline constexpr PointerField WallParameters{"WALL-PARAMETERS record", 9 + P::WALL_PARAMETERS};
inline constexpr RealField GivenUValue{realField("U-VALUE as given", 14)};
inline constexpr Field kAll[] = {Name, Length, Type, Absorptance, Roughness, WallParameters, GivenUValue};
static_assert(coversEveryWord(kAll, kLCONS));
// A record of 3m + 18 words: the response series from word 13 (its
// U-value, term count m, common ratio, the sums of the X, Y and Z terms),
// then the m (X, Y, Z) terms from word 19.
inline constexpr int kResponseFixedWords = 18;
inline constexpr RealField UValue{realField("U-value", 13)};
inline constexpr IntField Terms{"term count", 14};
inline constexpr RealField CommonRatio{realField("common ratio", 15)};
inline constexpr RealField Sums{realField("sums of the X, Y and Z terms", 16, 3)};
inline constexpr Field kResponse[] = {Name, Length, Type, Absorptance, Roughness, UValue, Terms, CommonRatio, Sums};
static_assert(coversEveryWord(kResponse, kResponseFixedWords));
// The (X, Y, Z) terms of a record of `terms` terms.
constexpr RealField responseTerms(int terms) { return realField("X, Y, Z terms", 19, 3 * terms); }
} // namespace construction

// A weighting-factor record: the space's name (16 characters) and its
// WEIGHTING-FACTOR values: air temperature G0*-G3*, P1, P2; then V0, V1, V2,
// W1, W2 of each heat-gain type.
namespace weightingfactor {
namespace P = bdl::Pos::WEIGHTING_FACTOR;
inline constexpr TextField Name{"name", 1, 4};
inline constexpr RealField Block{"weighting-factor block", 5, 31};
inline constexpr KeywordField AirTemperature{
    keywordField("WEIGHTING-FACTOR", "AIR-TEMP-WF", 4 + P::AIR_TEMP_WF, P::AIR_TEMP_WF, 6)};
inline constexpr KeywordField Solar{keywordField("WEIGHTING-FACTOR", "SOLAR-WF", 4 + P::SOLAR_WF, P::SOLAR_WF, 5)};
inline constexpr KeywordField Lighting{
    keywordField("WEIGHTING-FACTOR", "LIGHTING-WF", 4 + P::LIGHTING_WF, P::LIGHTING_WF, 5)};
inline constexpr KeywordField TaskLighting{
    keywordField("WEIGHTING-FACTOR", "TASK-LIGHT-WF", 4 + P::TASK_LIGHT_WF, P::TASK_LIGHT_WF, 5)};
inline constexpr KeywordField People{keywordField("WEIGHTING-FACTOR", "PEOPLE-WF", 4 + P::PEOPLE_WF, P::PEOPLE_WF, 5)};
inline constexpr KeywordField Conduction{
    keywordField("WEIGHTING-FACTOR", "CONDUCTION-WF", 4 + P::CONDUCTION_WF, P::CONDUCTION_WF, 5)};
inline constexpr Field kGroups[] = {AirTemperature, Solar, Lighting, TaskLighting, People, Conduction};
inline constexpr Field kAll[] = {Name, AirTemperature, Solar, Lighting, TaskLighting, People, Conduction};
static_assert(coversEveryWord(kAll, kLWF));
} // namespace weightingfactor

// A window record: WINDOW values 1 .. L - 26 from word 13, the GLASS-TYPE
// references as the glass-type blocks' offsets, the glass area and
// perimeter after them.
namespace window {
namespace P = bdl::Pos::WINDOW;
inline constexpr int kFirstValueWord = 13;
inline constexpr int kValues = bdl::ValueLength::WINDOW - 26;
constexpr int valueWord(int position) { return kFirstValueWord - 1 + position; }
// WINDOW value `position` in the record (as the component holds it).
constexpr ValueRun value(int position) { return ValueRun("WINDOW value", valueWord(position), 1, "WINDOW", position); }
inline constexpr TextField Name{"name", 1, 8};
inline constexpr PointerField GeometryPosition{"geometry position", 9};
inline constexpr IntField Spare10{intField("spare", 10)};
inline constexpr PointerField RevealOffset{"first reveal record", 11};
inline constexpr IntField RevealKind{"reveal kind", 12};
inline constexpr ValueRun Values{valueRun("WINDOW values", kFirstValueWord, kValues, "WINDOW", 1)};
inline constexpr PointerField GlassType{"GLASS-TYPE block", valueWord(P::GLASS_TYPE)};
inline constexpr IntField Spare1{intField("spare", valueWord(kValues) + 1, 119 - valueWord(kValues))};
inline constexpr RealField GlassArea{"glass area", 120};
inline constexpr IntField Spare2{intField("spare", 121, 199)};
inline constexpr RealField GlassPerimeter{"glass perimeter", 320};
inline constexpr IntField Spare3{intField("spare", 321, kLWNDW - 320)};
inline constexpr Field kAll[] = {Name, GeometryPosition, Spare10, RevealOffset, RevealKind, Values, Spare1, GlassArea,
    Spare2, GlassPerimeter, Spare3};
static_assert(coversEveryWord(kAll, kLWNDW));
} // namespace window

// A door record: DOOR values 1 .. L from word 14, its CONSTRUCTION as the
// record offset in the first construction section.
namespace door {
namespace P = bdl::Pos::DOOR;
inline constexpr int kFirstValueWord = 14;
inline constexpr int kValues = bdl::ValueLength::DOOR;
constexpr int valueWord(int position) { return kFirstValueWord - 1 + position; }
// DOOR value `position` in the record (as the component holds it).
constexpr ValueRun value(int position) { return ValueRun("DOOR value", valueWord(position), 1, "DOOR", position); }
inline constexpr TextField Name{"name", 1, 8};
inline constexpr PointerField GeometryPosition{"geometry position", 9};
inline constexpr IntField Spare10{intField("spare", 10)};
inline constexpr PointerField RevealOffset{"first reveal record", 11};
inline constexpr IntField RevealKind{"reveal kind", 12};
inline constexpr PointerField FirstTerm{"first response term", 13};
inline constexpr ValueRun Values{valueRun("DOOR values", kFirstValueWord, kValues, "DOOR", 1)};
inline constexpr PointerField Construction{"construction record", valueWord(P::CONSTRUCTION)};
inline constexpr IntField Spare1{intField("spare", valueWord(kValues) + 1, 79 - valueWord(kValues))};
inline constexpr RealField Area{"area", 80};
inline constexpr IntField Spare2{intField("spare", 81, 27)};
inline constexpr RealField Perimeter{"perimeter", 108};
inline constexpr IntField Spare3{intField("spare", 109, kLDOOR - 108)};
inline constexpr Field kAll[] = {Name, GeometryPosition, Spare10, RevealOffset, RevealKind, FirstTerm, Values, Spare1,
    Area, Spare2, Perimeter, Spare3};
static_assert(coversEveryWord(kAll, kLDOOR));
} // namespace door

// An exterior-wall record: its counts and record offsets, EXTERIOR-WALL
// values 1 .. L - 6 from word 22 and what the builder derives.
namespace exteriorwall {
namespace P = bdl::Pos::EXTERIOR_WALL;
inline constexpr int kFirstValueWord = 22;
inline constexpr int kValues = bdl::ValueLength::EXTERIOR_WALL - 6;
constexpr int valueWord(int position) { return kFirstValueWord - 1 + position; }
// EXTERIOR-WALL value `position` in the record (as the component holds it).
constexpr ValueRun value(int position)
{
    return ValueRun("EXTERIOR-WALL value", valueWord(position), 1, "EXTERIOR-WALL", position);
}
inline constexpr TextField Name{"name", 1, 8};
inline constexpr PointerField GeometryPosition{"geometry position", 9};
inline constexpr PointerField FirstDevice{"first device record", 10};
inline constexpr IntField DeviceCount{"device records", 11};
inline constexpr PointerField FirstWindow{"first window record", 12};
inline constexpr IntField WindowCount{"windows", 13};
inline constexpr PointerField FirstDoor{"first door record", 14};
inline constexpr IntField DoorCount{"doors", 15};
inline constexpr IntField Spare16{intField("spare", 16, 3)};
inline constexpr PointerField FirstTerm{"first response term", 19};
// A Trombe wall's WALL-PARAMETERS record (1-based offset in that section),
// those its construction names; 0 for other walls and in older files.
inline constexpr PointerField WallParameters{"WALL-PARAMETERS record", 20};
inline constexpr IntField SurfaceClass{"surface class", 21};
inline constexpr ValueRun Values{valueRun("EXTERIOR-WALL values", kFirstValueWord, 5, "EXTERIOR-WALL", 1)};
inline constexpr PointerField Construction{"construction record", valueWord(P::CONSTRUCTION)};
inline constexpr RealField InsideFilm{realField("inside film resistance", 27)};
inline constexpr ValueRun Values2{
    valueRun("EXTERIOR-WALL values", 28, kFirstValueWord + kValues - 28, "EXTERIOR-WALL", 28 - kFirstValueWord + 1)};
inline constexpr CodeField InfiltrationType{
    codeField("EXTERIOR-WALL", "INF-COEF-TYPE", valueWord(P::INF_COEF_TYPE), P::INF_COEF_TYPE)};
inline constexpr IntField Spare1{intField("spare", kFirstValueWord + kValues, 65 - kFirstValueWord - kValues + 1)};
inline constexpr IntField Generator{"ELEC-GENERATOR on the wall", 66};
inline constexpr TextField GeneratorName{"ELEC-GENERATOR name", 67, 8};
inline constexpr IntField Spare2{intField("spare", 75, 24)};
inline constexpr RealField GrossArea{"gross area", 99};
inline constexpr RealField NetArea{"net area", 100};
inline constexpr IntField Spare3{intField("spare", 101, 4)};
inline constexpr RealField CosTilt{"cos(tilt)", 105};
inline constexpr RealField Perimeter{"perimeter", 106};
inline constexpr IntField Spare4{intField("spare", 107, 28)};
inline constexpr RealField SinAzimuth{realField("sin(azimuth)", 135)};
inline constexpr RealField CosAzimuth{realField("cos(azimuth)", 136)};
inline constexpr RealField SinTilt{realField("sin(tilt)", 137)};
inline constexpr RealField Azimuth{"azimuth", 138};
inline constexpr RealField Tilt{"tilt", 139};
inline constexpr RealField BuildingAzimuth{realField("azimuth with the building's", 140)};
inline constexpr IntField Spare141{intField("spare", 141)};
inline constexpr PointerField FirstConstruction{"first-section construction record", 142};
inline constexpr IntField Spare5{intField("spare", 143, kLEW - 142)};
inline constexpr Field kAll[] = {Name, GeometryPosition, FirstDevice, DeviceCount, FirstWindow, WindowCount, FirstDoor,
    DoorCount, Spare16, FirstTerm, WallParameters, SurfaceClass, Values, InsideFilm, Values2, Spare1, Generator,
    GeneratorName, Spare2, GrossArea, NetArea, Spare3, CosTilt, Perimeter, Spare4, SinAzimuth, CosAzimuth, SinTilt,
    Azimuth, Tilt, BuildingAzimuth, Spare141, FirstConstruction, Spare5};
} // namespace exteriorwall

// A space record: its surface counts and offsets, then SPACE values
// 1 .. L - 165 from word 16 as the builder changed them (the serving zone's
// value, the floor multiplier, the weighting-factor record's offset, the
// daylighting reference points, the lighting and equipment totals).
namespace space {
namespace P = bdl::Pos::SPACE;
inline constexpr int kFirstValueWord = 16;
inline constexpr int kRecordValueSkip = 165; // values 1 .. L - 165 go into the record
inline constexpr int kValues = bdl::ValueLength::SPACE - kRecordValueSkip;
constexpr int valueWord(int position) { return kFirstValueWord - 1 + position; }
inline constexpr TextField Name{"name", 1, 8};
inline constexpr IntField ExteriorWalls{"exterior walls", 9};
inline constexpr PointerField FirstExteriorWall{"first exterior-wall record", 10};
inline constexpr IntField UndergroundSurfaces{"underground surfaces", 11};
inline constexpr PointerField FirstUnderground{"first underground record", 12};
inline constexpr IntField InteriorWallPointers{"interior-wall pointers", 13};
inline constexpr PointerField FirstPointer{"first pointer", 14};
inline constexpr IntField Spare15{intField("spare", 15)};
inline constexpr ValueRun Values{valueRun("SPACE values", kFirstValueWord, kValues, "SPACE", 1)};
inline constexpr PointerField WeightingFactor{"weighting-factor record", valueWord(P::WEIGHTING_FACTOR)};
inline constexpr IntField Spare{intField("spare", kFirstValueWord + kValues, kLSPACE - kFirstValueWord - kValues + 1)};
inline constexpr Field kAll[] = {Name, ExteriorWalls, FirstExteriorWall, UndergroundSurfaces, FirstUnderground,
    InteriorWallPointers, FirstPointer, Spare15, Values, Spare};
static_assert(coversEveryWord(kAll, kLSPACE));
// SPACE value `position` in the record.
constexpr ValueRun value(int position) { return ValueRun("SPACE value", valueWord(position), 1, "SPACE", position); }
} // namespace space

// A polygon of the geometry data: vertex count n, then n (x, y, z) reals.
namespace polygon {
inline constexpr IntField Vertices{"vertices", 1};
inline constexpr int kWordsPerVertex = 3;
constexpr RealField coordinates(int vertices)
{
    return realField("x, y, z", Vertices.word + Vertices.count, kWordsPerVertex * vertices);
}
// The words of a polygon of `vertices` vertices.
constexpr int words(int vertices) { return lastWord(coordinates(vertices)); }
constexpr bool coversEveryWord(int vertices)
{
    const Field fields[] = {Vertices, coordinates(vertices)};
    return stdfile::coversEveryWord(fields, words(vertices));
}
static_assert(coversEveryWord(1) && coversEveryWord(120));
} // namespace polygon

// A GLASS-TYPE block: its keyword values, the reference clear glass and,
// for a glass from a library record, the record's pane, gap and angular
// data with their fits.
namespace glasstype {
namespace P = bdl::Pos::GLASS_TYPE;
inline constexpr int kMaxPanes = 5;
inline constexpr int kMaxGaps = 4;
inline constexpr TextField Name{"name", 1, 8};
inline constexpr RealField Keywords{"keywords 1-18", 9, 18};
inline constexpr IntField Type{intField("TYPE (0)", 9)};
inline constexpr CodeField GlassTypeCode{codeField("GLASS-TYPE", "GLASS-TYPE-CODE", 10, P::GLASS_TYPE_CODE)};
inline constexpr ValueRun KeywordValues{valueRun("GLASS-TYPE values", 11, 16, "GLASS-TYPE", P::SHADING_COEF)};
// GLASS-TYPE value `position` (3 .. 18) in the block.
constexpr ValueRun value(int position)
{
    return ValueRun(
        "GLASS-TYPE value", KeywordValues.word + position - KeywordValues.position, 1, "GLASS-TYPE", position);
}
inline constexpr RealField ReferenceGlass{"reference clear glass", 27, 15};
inline constexpr IntField Panes{"panes", 42};
inline constexpr RealField VisibleBackReflectance{realField("visible back reflectance hemispherical", 43)};
inline constexpr RealField SolarBackReflectance{realField("solar back reflectance hemispherical", 44)};
inline constexpr RealField Conductance{"conductance", 45};
inline constexpr RealField UValue{"U-value", 46};
inline constexpr RealField ShadingCoefficient{"shading coefficient", 47};
inline constexpr RealField GapWidths{"gap widths", 48, kMaxGaps};
inline constexpr RealField PaneIrTransmittance{realField("pane infrared transmittances", 52, kMaxPanes)};
inline constexpr RealField PaneBackEmissivity{realField("pane back emissivities", 57, kMaxPanes)};
inline constexpr RealField PaneFrontEmissivity{realField("pane front emissivities", 62, kMaxPanes)};
inline constexpr RealField GapGas{realField("gap gas coefficients (8 per gap)", 67, 8 * kMaxGaps)};
inline constexpr RealField PaneConductance{"pane conductances", 99, 5};
inline constexpr RealField PaneAbsorptanceFit{"pane absorptance fit c1", 104, 5};
inline constexpr RealField PaneAbsorptanceFit2{"pane absorptance fit c2", 109, 5};
inline constexpr RealField PaneHemisphericalAbsorptance{realField("pane hemispherical absorptances", 114, kMaxPanes)};
inline constexpr RealField PaneNormalAbsorptance{realField("pane normal-incidence absorptances", 119, kMaxPanes)};
inline constexpr RealField SolarHemispherical{realField("solar transmittance hemispherical", 124)};
inline constexpr RealField SolarNormal{realField("solar transmittance normal", 125)};
inline constexpr RealField VisibleNormal{realField("visible transmittance normal", 126)};
inline constexpr RealField SolarFit{"solar transmittance fit c1, c2", 127, 2};
inline constexpr RealField VisibleFit{"visible transmittance fit c1, c2", 129, 2};
inline constexpr RealField VisibleHemispherical{"visible transmittance hemispherical", 131};
inline constexpr IntField Spare{intField("spare", 132, kLGT - 131)};
inline constexpr Field kAll[] = {Name, Type, GlassTypeCode, KeywordValues, ReferenceGlass, Panes,
    VisibleBackReflectance, SolarBackReflectance, Conductance, UValue, ShadingCoefficient, GapWidths,
    PaneIrTransmittance, PaneBackEmissivity, PaneFrontEmissivity, GapGas, PaneConductance, PaneAbsorptanceFit,
    PaneAbsorptanceFit2, PaneHemisphericalAbsorptance, PaneNormalAbsorptance, SolarHemispherical, SolarNormal,
    VisibleNormal, SolarFit, VisibleFit, VisibleHemispherical, Spare};
static_assert(coversEveryWord(kAll, kLGT));
} // namespace glasstype

// A window-layer block: its name and its WINDOW-LAYER values.
namespace windowlayer {
inline constexpr TextField Name{"name", 1, 8};
inline constexpr CodeField Type{codeField("WINDOW-LAYER", "TYPE", 9, bdl::Pos::WINDOW_LAYER::TYPE)};
inline constexpr CodeField GlassType{codeField("WINDOW-LAYER", "GLASS-TYPE", 10, bdl::Pos::WINDOW_LAYER::GLASS_TYPE)};
inline constexpr ValueRun Values{
    valueRun("WINDOW-LAYER values", 11, bdl::ValueLength::WINDOW_LAYER - 2, "WINDOW-LAYER", 3)};
inline constexpr IntField Spare{
    intField("spare", 9 + bdl::ValueLength::WINDOW_LAYER, kLWINL - 8 - bdl::ValueLength::WINDOW_LAYER)};
inline constexpr Field kAll[] = {Name, Type, GlassType, Values, Spare};
static_assert(coversEveryWord(kAll, kLWINL));
} // namespace windowlayer

// A shade record; its kind: 0 and 1 the two stand-alone shades, 2 a shading
// exterior wall, 3 a window or door device, 4 a reveal.
namespace shade {
inline constexpr PointerField GeometryPosition{"geometry position", 1};
inline constexpr CodeField Schedule{
    codeField("FIXED-SHADE", "SHADE-SCHEDULE", 2, bdl::Pos::FIXED_SHADE::SHADE_SCHEDULE)};
inline constexpr KeywordField ShadeTransmittance{
    keywordField("FIXED-SHADE", "SHADE-TRANS", 3, bdl::Pos::FIXED_SHADE::SHADE_TRANS)};
inline constexpr IntField Kind{"kind", 4};
inline constexpr RealField Transmittance{"solar reflectance (1 - absorptance)", 5};
inline constexpr RealField VisibleReflectance{realField("visible reflectance or outside emissivity", 6)};
inline constexpr KeywordField ShadeData{
    keywordField("FIXED-SHADE", "SHADE-DATA-1..6", 7, bdl::Pos::FIXED_SHADE::SHADE_DATA_1, 6)};
inline constexpr IntField Owner{"owning THERMAL-STORAGE symbol", 13};
inline constexpr IntField Spare{intField("spare", 14, 2)};
inline constexpr Field kAll[] = {
    GeometryPosition, Schedule, ShadeTransmittance, Kind, Transmittance, VisibleReflectance, ShadeData, Owner, Spare};
static_assert(coversEveryWord(kAll, kLSHADE));
inline constexpr int kBuildingShade = 0, kFixedShade = 1, kWallShade = 2, kDeviceShade = 3, kRevealShade = 4;
inline constexpr int kLastKind = kRevealShade;
} // namespace shade

// An underground-surface record: UNDERGROUND-WALL values 1 .. L - 2 from
// word 14, the CONSTRUCTION as its record offset, the angles after them.
namespace underground {
namespace P = bdl::Pos::UNDERGROUND_WALL;
inline constexpr int kFirstValueWord = 14;
inline constexpr int kValues = bdl::ValueLength::UNDERGROUND_WALL - 2;
constexpr int valueWord(int position) { return kFirstValueWord - 1 + position; }
// UNDERGROUND-WALL value `position` in the record (as the component holds it).
constexpr ValueRun value(int position)
{
    return ValueRun("UNDERGROUND-WALL value", valueWord(position), 1, "UNDERGROUND-WALL", position);
}
inline constexpr TextField Name{"name", 1, 8};
inline constexpr PointerField GeometryPosition{"geometry position", 9};
inline constexpr IntField SurfaceClass{"surface class", 10};
inline constexpr IntField Spare11{intField("spare", 11, 3)};
inline constexpr RealField Area{"area", valueWord(P::AREA)};
inline constexpr PointerField Construction{"construction record", valueWord(P::CONSTRUCTION)};
inline constexpr RealField InsideFilm{realField("inside film resistance", valueWord(P::U_EFFECTIVE))};
inline constexpr ValueRun Values{valueRun("UNDERGROUND-WALL values", valueWord(P::U_EFFECTIVE) + 1,
    41 - valueWord(P::U_EFFECTIVE), "UNDERGROUND-WALL", P::U_EFFECTIVE + 1)};
inline constexpr RealField SinAzimuth{realField("sin(azimuth)", 42)};
inline constexpr RealField CosAzimuth{realField("cos(azimuth)", 43)};
inline constexpr RealField SinTilt{realField("sin(tilt)", 44)};
inline constexpr RealField CosTilt{realField("cos(tilt)", 45)};
inline constexpr RealField Azimuth{"azimuth", 46};
inline constexpr RealField Tilt{"tilt", 47};
// The angles in the order the builders compute them.
inline constexpr RealField kAngles[] = {SinAzimuth, CosAzimuth, SinTilt, CosTilt, Azimuth, Tilt};
inline constexpr PointerField FirstConstruction{"first-section construction record", 48};
inline constexpr Field kAll[] = {Name, GeometryPosition, SurfaceClass, Spare11, Area, Construction, InsideFilm, Values,
    SinAzimuth, CosAzimuth, SinTilt, CosTilt, Azimuth, Tilt, FirstConstruction};
static_assert(coversEveryWord(kAll, kLUG));
static_assert(kFirstValueWord + kValues - 1 == 41);
} // namespace underground

// An interior-wall record: the spaces on its two sides, INTERIOR-WALL values
// 2 .. NK - 3 from word 17 (NK its keyword count), its gross and net area,
// its windows and angles.
namespace interiorwall {
namespace P = bdl::Pos::INTERIOR_WALL;
inline constexpr int kFirstValueWord = 16; // value k at word 15 + k
constexpr int valueWord(int position) { return kFirstValueWord - 1 + position; }
// INTERIOR-WALL value `position` in the record (as the component holds it).
constexpr ValueRun value(int position)
{
    return ValueRun("INTERIOR-WALL value", valueWord(position), 1, "INTERIOR-WALL", position);
}
inline constexpr int kLastValueWord = 33; // value NK - 3 with NK = 21 keywords
inline constexpr TextField Name{"name", 1, 8};
inline constexpr IntField Spare9{intField("spare", 9)};
inline constexpr PointerField GeometryPosition{"geometry position", 10};
inline constexpr IntField Spare11{intField("spare", 11, 3)};
inline constexpr IntField SurfaceClass{"surface class", 14};
inline constexpr IntField Space{"space ordinal", 15};
inline constexpr IntField NextSpace{"adjacent space ordinal", 16};
inline constexpr RealField GrossArea{realField("gross area", valueWord(P::AREA))};
inline constexpr PointerField Construction{"construction record", valueWord(P::CONSTRUCTION)};
inline constexpr RealField InsideFilm{realField("inside film resistance", 19)};
inline constexpr ValueRun Values{
    valueRun("INTERIOR-WALL values", 20, kLastValueWord - 19, "INTERIOR-WALL", 20 - kFirstValueWord + 1)};
inline constexpr IntField Spare34{intField("spare", kLastValueWord + 1, 50 - kLastValueWord)};
inline constexpr PointerField FirstWindow{"first window record", 51};
inline constexpr IntField WindowCount{"windows", 52};
inline constexpr IntField Spare53{intField("spare", 53, 2)};
inline constexpr RealField NetArea{realField("net area", 55)};
inline constexpr IntField Spare56{intField("spare", 56, 5)};
inline constexpr RealField SinAzimuth{realField("sin(azimuth)", 61)};
inline constexpr RealField CosAzimuth{realField("cos(azimuth)", 62)};
inline constexpr RealField SinTilt{realField("sin(tilt)", 63)};
inline constexpr RealField CosTilt{realField("cos(tilt)", 64)};
inline constexpr RealField Azimuth{realField("azimuth", 65)};
inline constexpr RealField Tilt{realField("tilt", 66)};
// The angles in the order the builders compute them.
inline constexpr RealField kAngles[] = {SinAzimuth, CosAzimuth, SinTilt, CosTilt, Azimuth, Tilt};
inline constexpr PointerField FirstConstruction{"first-section construction record", 67};
inline constexpr Field kAll[] = {Name, Spare9, GeometryPosition, Spare11, SurfaceClass, Space, NextSpace, GrossArea,
    Construction, InsideFilm, Values, Spare34, FirstWindow, WindowCount, Spare53, NetArea, Spare56, SinAzimuth,
    CosAzimuth, SinTilt, CosTilt, Azimuth, Tilt, FirstConstruction};
static_assert(coversEveryWord(kAll, kLIW));
} // namespace interiorwall

// A FLOOR record: its spaces and FLOOR values 1 .. L - 17.
namespace floorrecord {
inline constexpr TextField Name{"name", 1, 8};
inline constexpr IntField Spaces{"spaces", 9};
inline constexpr PointerField FirstSpace{"first space record", 10};
inline constexpr int kFirstValueWord = 11;
inline constexpr ValueRun Values{valueRun("FLOOR values", kFirstValueWord, kLFL - 10, "FLOOR", 1)};
// FLOOR value `position` in the record.
constexpr ValueRun value(int position)
{
    return ValueRun("FLOOR value", kFirstValueWord - 1 + position, 1, "FLOOR", position);
}
inline constexpr Field kAll[] = {Name, Spaces, FirstSpace, Values};
static_assert(coversEveryWord(kAll, kLFL));
static_assert(bdl::ValueLength::FLOOR - 17 == kLFL - 10);
} // namespace floorrecord

namespace namedrecord {
inline constexpr TextField Name{"name", 1, 8};
inline constexpr Field kAll[] = {Name};
} // namespace namedrecord

} // namespace stdfile
