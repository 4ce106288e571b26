// Layouts of the SYSTEMS data of the simulation data file (.STD): the curve
// fits, the zone blocks, the system blocks and their zone-assignment blocks,
// the SYSTEMS-PARAMS block and the header record.
#pragma once

#include "bdl/BDLKeys.h"
#include "stdfile/Field.h"
#include "stdfile/ReportLayout.h"

#include <cstdint>

namespace stdfile {

// The SYSTEMS header record: the simulation-memory pointers, counts and
// lengths, IREPRT, the run identification and the title.
namespace systemsheader {
inline constexpr PointerField LASTW = pointerField("LASTW", 1); // last word of simulation memory used
inline constexpr IntField NZONE = intField("NZONE", 2);
inline constexpr IntField NSYS = intField("NSYS", 3);
inline constexpr IntField NPLANT = intField("NPLANT", 4); // always 0
inline constexpr IntField NCZD = intField("NCZD", 5); // words per zone block
inline constexpr IntField NZD = intField("NZD", 6); // words per zone-assignment block
inline constexpr IntField NSS = intField("NSS", 7); // words per system block
inline constexpr IntField LPR = intField("LPR", 8);
inline constexpr PointerField IZ = pointerField("IZ", 9); // first zone block
inline constexpr PointerField IS = pointerField("IS", 10); // first system block
inline constexpr PointerField IP = pointerField("IP", 11); // first word after the zone-assignment blocks
inline constexpr PointerField IATT = pointerField("IATT", 12);
inline constexpr PointerField ICURVE = pointerField("ICURVE", 13); // first curve fit
inline constexpr IntField NCURVE = intField("NCURVE", 14);
inline constexpr IntField IREPRT = intField("IREPRT", 15, reportarray::kWords);
inline constexpr TextField RunHeading = textField("run heading", 52, 7);
inline constexpr RealField RunNumber = realField("run number", 59);
inline constexpr IntField RunSpare = intField("spare", 60, 2);
inline constexpr TextField Title = textField("run title", 62, 50);
inline constexpr Field kAll[] = {LASTW, NZONE, NSYS, NPLANT, NCZD, NZD, NSS, LPR, IZ, IS, IP, IATT, ICURVE, NCURVE,
    IREPRT, RunHeading, RunNumber, RunSpare, Title};
inline constexpr int kWords = 111;
static_assert(coversEveryWord(kAll, kWords));
// The run identification block: heading, run number and spare words.
inline constexpr IntField RunId = intField("run identification", 52, 10);
inline constexpr int kLPR = 500;
} // namespace systemsheader

// A curve fit (9 words a CURVE-FIT, in component order): its fit type (1-5,
// 0 when TYPE is unset), the limits of the dependent value and the six
// coefficients.
namespace curvefit {
inline constexpr IntField Type = intField("fit type", 1);
inline constexpr KeywordField OutputMin = keywordField("CURVE-FIT", "OUTPUT-MIN", 2, 3);
inline constexpr KeywordField OutputMax = keywordField("CURVE-FIT", "OUTPUT-MAX", 3, 4);
inline constexpr KeywordField Coefficients = keywordField("CURVE-FIT", "COEFFICIENTS", 4, 5, 6);
inline constexpr Field kAll[] = {Type, OutputMin, OutputMax, Coefficients};
inline constexpr int kWords = 9;
static_assert(coversEveryWord(kAll, kWords));
inline constexpr int kLastType = 5;
} // namespace curvefit

// A zone block (NCZD words a ZONE, in component order): its name, the
// ordinal of its SPACE in SPACE command order (0: none), its HW-LOOP, its TYPE code, then
// its values from position 6 on (value k at word k + 10) through the last
// value position of the ZONE command; the rest of the block is spare.
namespace zoneblock {
inline constexpr int kWords = 322; // NCZD
inline constexpr TextField Name = textField("name", 1, 8);
inline constexpr IntField Space = intField("SPACE ordinal", 9);
inline constexpr IntField Spare = intField("spare", 10, 4);
// HW-LOOP, whose value position (5) comes before the values the block
// carries: the ordinal of the CIRCULATION-LOOP it names, 0 when none.
inline constexpr CodeField HwLoop = codeField("ZONE", "HW-LOOP", 14, bdl::Pos::ZONE::HW_LOOP);
inline constexpr CodeField Type = codeField("ZONE", "TYPE", 15, 1);
inline constexpr int kFirstValueWord = 16, kFirstValuePosition = 6;
inline constexpr ValueRun Values = valueRun(
    "ZONE values", kFirstValueWord, bdl::ValueLength::ZONE - kFirstValuePosition + 1, "ZONE", kFirstValuePosition);
inline constexpr IntField SpareEnd = intField("spare", lastWord(Values) + 1, kWords - lastWord(Values));
inline constexpr Field kAll[] = {Name, Space, Spare, HwLoop, Type, Values, SpareEnd};
static_assert(bdl::Pos::ZONE::HW_LOOP < kFirstValuePosition); // else the value run carries it
static_assert(coversEveryWord(kAll, kWords));
} // namespace zoneblock

// A system block (NSS words a SYSTEM, in component order): its name, the
// counts of its zones, the ordinal of its CONTROL-ZONE (0: none), the
// positions of its first zone-assignment blocks (conditioned, unconditioned,
// plenum), its TYPE code, then its values from position 9 on (value k at word
// k + 13) through the last value position of the SYSTEM command. A SUMMARY
// request (IREPRT word 29) lengthens the block by its report words.
namespace systemblock {
inline constexpr int kWords = 1139; // NSS without the report words
inline constexpr int kReportWords = 275;
inline constexpr TextField Name = textField("name", 1, 8);
inline constexpr IntField Zones = intField("zones", 9);
inline constexpr IntField Conditioned = intField("conditioned zones", 10);
inline constexpr IntField Unconditioned = intField("unconditioned zones", 11);
inline constexpr IntField Plenum = intField("plenum zones", 12);
inline constexpr IntField ControlZone = intField("CONTROL-ZONE ordinal", 13);
// SIZING-OPTION, whose value position (8) comes before the values the block
// carries: its place in its list (1 NON-COINCIDENT, 2 COINCIDENT; 0: not
// written, read as the default COINCIDENT).
inline constexpr IntField SizingOption = intField("SIZING-OPTION place in its list", 14);
inline constexpr IntField Spare15 = intField("spare", 15);
inline constexpr PointerField FirstAssignment = pointerField("first zone-assignment block", 16);
inline constexpr PointerField FirstUnconditioned = pointerField("first unconditioned zone-assignment block", 17);
inline constexpr PointerField FirstPlenum = pointerField("first plenum zone-assignment block", 18);
inline constexpr IntField Spare19 = intField("spare", 19, 2);
inline constexpr CodeField Type = codeField("SYSTEM", "TYPE", 21, 1);
inline constexpr int kFirstValueWord = 22, kFirstValuePosition = 9;
inline constexpr ValueRun Values = valueRun("SYSTEM values", kFirstValueWord,
    bdl::ValueLength::SYSTEM - kFirstValuePosition + 1, "SYSTEM", kFirstValuePosition);
inline constexpr IntField SpareEnd = intField("spare", lastWord(Values) + 1, kWords - lastWord(Values));
inline constexpr IntField ReportWords = intField("report words", kWords + 1, kReportWords);
inline constexpr Field kAll[] = {Name, Zones, Conditioned, Unconditioned, Plenum, ControlZone, SizingOption, Spare15,
    FirstAssignment, FirstUnconditioned, FirstPlenum, Spare19, Type, Values, SpareEnd};
static_assert(coversEveryWord(kAll, kWords));
} // namespace systemblock

// A zone-assignment block (NZD words a zone of a system, after all system
// blocks): the position of the zone's block; a SUMMARY request (IREPRT word
// 30) lengthens it by its report words.
namespace zoneassignment {
inline constexpr int kWords = 350; // NZD without the report words
inline constexpr int kReportWords = 200;
inline constexpr PointerField Zone = pointerField("zone block", 1);
inline constexpr IntField Spare = intField("spare", 2, kWords - 1);
inline constexpr IntField ReportWords = intField("report words", kWords + 1, kReportWords);
inline constexpr Field kAll[] = {Zone, Spare};
static_assert(coversEveryWord(kAll, kWords));
} // namespace zoneassignment

// The SYSTEMS-PARAMS block (the command's value-array length): four words a
// keyword at the block position of its unit-class word, p: words 4p - 3 ..
// 4p. The one keyword of the command takes p = 1.
namespace systemsparams {
inline constexpr KeywordField SP1 = keywordField("SYSTEMS-PARAMS", "*SP-1", 1, 1, bdl::ValueLength::SYSTEMS_PARAMS);
inline constexpr Field kAll[] = {SP1};
inline constexpr int kWordsPerKeyword = 4;
} // namespace systemsparams

} // namespace stdfile
