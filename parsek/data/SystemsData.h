// The systems side of the simulation data file: the state the systems set-up
// prepares once the keyword tables are loaded, the simulation-memory pointers
// that the systems and plant builders share, and the systems data builder.
//
// The SYSTEMS data are the curve fits, one 322-word block per zone, one block
// per system followed by the zone-assignment blocks of every system (zones in
// slot order: the CONTROL-ZONE, then conditioned, unconditioned and plenum
// zones), the block of the systems parameters command, and a header record
// with the pointers.
#pragma once

#include "control/ParsekContext.h"
#include "data/WallCheckShared.h"
#include "stdfile/ReportLayout.h"
#include "stdfile/SystemsLayout.h"

#include <array>
#include <string>
#include <vector>

namespace parsek {

inline constexpr std::int32_t kResetMarks = 200; // DAY-SCHEDULE ordinals a reset mark covers
inline constexpr std::int32_t kSecondMarks = 100;
// The lengths and first value words of the SYSTEMS records are the layout's
// (stdfile/SystemsLayout.h).
inline constexpr std::int32_t kNCZD = stdfile::zoneblock::kWords; // words per zone data block
inline constexpr std::int32_t kLPR = stdfile::systemsheader::kLPR;
inline constexpr std::int32_t kBaseNSS = stdfile::systemblock::kWords; // words per system block before report words
inline constexpr std::int32_t kBaseNZD = stdfile::zoneassignment::kWords; // per zone-assignment block, the same
inline constexpr std::int32_t kReportArrayWords = stdfile::reportarray::kWords; // IREPRT
// A system block carries the system's values from position 9 on from word
// 22, a zone block the zone's values from position 6 on from word 16: every
// value through the last one its command's keywords cover, as far as the
// block reaches. The keyword tables keep no trailing area of values the
// simulation does not take, so none is held back.
inline constexpr std::int32_t kSystemFirstValue = stdfile::systemblock::kFirstValuePosition;
inline constexpr std::int32_t kZoneFirstValue = stdfile::zoneblock::kFirstValuePosition;
// The zone data block carries the ordinal of the zone's SPACE in SPACE
// command order (0 when none) at a word that does not move with the keyword
// tables: the simulation meets the loads of the right space by it.
inline constexpr std::int32_t kZoneSpaceWord = stdfile::zoneblock::Space.word;

struct SystemsState
{
    // The systems set-up (SYSINIT).
    bool converted = false; // the fixed keywords hold value positions
    std::int32_t systemsParamsKind = 62;
    std::int32_t NSS0 = kBaseNSS, NZD0 = kBaseNZD;
    std::int32_t systemValueLength = 0, zoneValueLength = 0;
    // Fixed keywords: keyword numbers within their command until converted,
    // then value positions (casework: its position - 1).
    std::int32_t returnAirPath = 17, controlZone = 373, ductZone = 349;
    std::int32_t terminalType = 73, casework = 77, inducedAirZone = 75, zoneSpace = 144;
    std::array<std::uint8_t, kResetMarks + 1> resetMarks{}; // 1..200
    std::array<std::uint8_t, kSecondMarks + 1> secondMarks{}; // 1..100
    // Faults of the keyword tables met at load: a plant block or an
    // economics stride too short for its command's values. A build with
    // components of such a command is refused.
    std::vector<std::pair<std::int32_t, std::string>> tableFaults;

    // The plant set-up (PLTSETUP): eleven plant commands and the plant report command.
    std::array<std::int32_t, 12> plantSetup{};

    // Simulation pointers of one data-building step.
    bool systemsAsked = false; // the input has a systems part
    std::int32_t ICURVE = 1, NCURVE = 0, IZ = 0, NZONE = 0, IS = 0, NSYS = 0, NSS = kBaseNSS, NZD = kBaseNZD, IP = 0,
                 LASTW = 0, IATT = 0;
    std::array<std::int32_t, kReportArrayWords> IREPRT{};
    std::array<std::int32_t, 25> PLTPTR{}; // 0..24
    std::array<std::int32_t, 25> PLTCNT{}, PLTLEN{}; // 1..25 at [i - 1]
};

// The systems state of a processor (made on first use).
SystemsState& systemsState(ParsekContext& ctx);

// Builds the SYSTEMS part of the simulation data file.
void SYSBUILD(ParsekContext& ctx);

// Shared by the data builders ------------------------------------------

// A command the data builders always need and the input left out: MSG2 49,
// one nameless component read from the pushed-back terminator, defaulted and
// checked; count 1.
void defaultNamelessCommand(ParsekContext& ctx, std::int32_t kind);
// IREPRT from a report command's derived words (at most 37), then the
// LIST switch applied.
void reportArrayFrom(ParsekContext& ctx, std::int32_t kind, std::array<std::int32_t, kReportArrayWords>& reportArray);
// Markers 1-3 in words 1..37 of IREPRT become 0.
void clearReportMarkers(std::array<std::int32_t, kReportArrayWords>& reportArray);
// The run identification block: the heading's seven words and the run number.
std::array<Word, 10> runIdentification(ParsekContext& ctx);
// The title block: five lines of ten words from the TITLE command.
std::array<Word, 50> runTitleBlock(ParsekContext& ctx);
// The component that a reference value names within a command (0 when the
// value is unset or names nothing of the command).
std::int32_t referencedComponent(ParsekContext& ctx, Word symbol, std::int32_t kind);
// A component's values in force (word k at index k - 1); markers kept.
std::vector<Word> valuesInForce(ParsekContext& ctx, std::int32_t component, std::int32_t kind);

} // namespace parsek
