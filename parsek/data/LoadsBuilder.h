// The loads data builder: the LOADS part of the simulation data file. It
// makes the commands the loads program always needs, fills the fixed tables
// (report requests, title, site, building, run periods, design days,
// holidays), writes the schedule data and then one section after another
// from the section table, and closes with the loads header record, which
// gives each section's count, base pointer and item length.
//
// A section is a count record (N items, W words) and a data record of W
// words; an empty one is (0, 1) and the single word 0. Adding a data builder
// is one function returning its section and its line in the section table.
#pragma once

#include "control/ParsekContext.h"
#include "stdfile/LoadsLayout.h"

#include <memory>
#include <string_view>
#include <vector>

namespace parsek {

// Item lengths of the loads sections and the capacities of the fixed
// tables of the loads header: constants of the file format, defined with
// its layout.
using stdfile::kDesignDaySlots;
using stdfile::kDesignDayWords;
using stdfile::kHolidayDates;
using stdfile::kHolidaySets;
using stdfile::kLCONS;
using stdfile::kLDOOR;
using stdfile::kLEW;
using stdfile::kLFL;
using stdfile::kLGT;
using stdfile::kLHRF;
using stdfile::kLIW;
using stdfile::kLMTB;
using stdfile::kLoadsHeaderFixedWords;
using stdfile::kLRBF;
using stdfile::kLSHADE;
using stdfile::kLSPACE;
using stdfile::kLUG;
using stdfile::kLWF;
using stdfile::kLWINL;
using stdfile::kLWNDW;
using stdfile::kRunPeriodSlots;
inline constexpr std::int32_t kSiteWords = stdfile::loadsheader::Site.count;
inline constexpr std::int32_t kBuildingWords = stdfile::loadsheader::Building.count;
inline constexpr std::int32_t kReportWords = stdfile::loadsheader::IREPRT.count;

// Report requests (1-based words of IREPRT) the builders answer: 11 lists
// the weighting factors, 32 dumps every section the builders write.
inline constexpr int kWeightingListRequest = 11;
inline constexpr int kDebugDumpRequest = 32;

// Counts, base pointers and tables of one loads build.
struct LoadsBuild
{
    std::int32_t request(int n) const { return IREPRT[static_cast<std::size_t>(n - 1)]; }
    bool debugDumps() const { return request(kDebugDumpRequest) == 1; }

    std::int32_t NVECT = 0, NSCHED = 0, NWF = 0, NWPAR = 0, NCONS = 0, NGT = 0, NGEO = 0, NGSHAD = 0, NEWX = 0,
                 NWIN = 0, NDOOR = 0, NEW = 0, NUG = 0, NSP = 0, NIWP = 0, NIW = 0, NFL = 0, NWL = 0, NRB = 0, NHRP = 0,
                 NDESDY = 0, NOTH = 0, NITH = 0, NSHTOT = 0, NRP = 0;
    std::int32_t ISCB = 0, IWFB = 0, IWPB = 0, ICB1 = 0, ICB2 = 0, IGTB = 0, IGEOB = 0, ISHADB = 0, IWINB = 0, IDRB = 0,
                 IEWB = 0, IUGB = 0, ISPB = 0, IIWPB = 0, IIWB = 0, IFLB = 0, IWLB = 0, IRB = 0, IHRP = 0, LENGTH = 0;
    std::int32_t LDSTYP = 1;
    std::array<Word, 10> runId{};
    std::array<Word, 50> title{};
    std::array<std::int32_t, kReportWords> IREPRT{};
    std::array<Word, kSiteWords> site{};
    std::array<Word, kBuildingWords> building{};
    std::array<Word, kDesignDaySlots * kDesignDayWords> designDays{};
    std::array<std::int32_t, kRunPeriodSlots * 6> runPeriods{};
    std::array<std::int32_t, kHolidaySets> holidayCounts{}, holidayKinds{};
    std::array<std::int32_t, kHolidaySets * kHolidayDates> holidaySecond{}, holidayFirst{};
    std::vector<std::int32_t> ISPLST, ISPLOC;
    // Run-wide surface counts of the wall builders (every window, door and
    // exterior wall one, every interior wall two; the second counts only
    // the opaque ones) and the interior-wall pointers of the spaces.
    std::int32_t surfaceCount = 0, opaqueSurfaceCount = 0;
    std::vector<Word> interiorWallPointers;
};

// What a section builder hands back: its item count and its data words
// (empty data: the section is written empty).
struct SectionData
{
    std::int32_t count = 0;
    std::vector<Word> words;
    // The builder wrote its records' unset markers as 0 already, as each
    // record was made (while it was in the cache): the writer need not.
    bool markersZeroed = false;
};

using SectionBuilder = SectionData (*)(ParsekContext&, LoadsBuild&);

// One line of the section table: the builder's routine name, the header
// fields of the section's count and base pointer, and the builder (null
// while it is not built: the section is written empty and the listing says
// so).
struct LoadsSection
{
    std::string_view routine;
    std::int32_t LoadsBuild::*count;
    std::int32_t LoadsBuild::*base;
    SectionBuilder build;
};

// The sections after the schedule data, in file order.
std::span<const LoadsSection> loadsSections();

// For its lifetime the build goes through the given sections in place of the
// table: a test puts its own builder in a line this way. One at a time, on
// the processor's one thread.
class ScopedLoadsSections
{
public:
    explicit ScopedLoadsSections(std::span<const LoadsSection> sections);
    ~ScopedLoadsSections();
    ScopedLoadsSections(const ScopedLoadsSections&) = delete;
    ScopedLoadsSections& operator=(const ScopedLoadsSections&) = delete;

private:
    std::span<const LoadsSection> saved_;
};

// Builds the LOADS part: no arguments, diagnostics and the records only.
// Writes nothing when abort-level diagnostics stop it, and no header when
// the builders raised one.
void LDLBUILD(ParsekContext& ctx);

// The builders' debug dumps are asked for by report request 32.
bool builderDumps(const ParsekContext& ctx);
// Dumps a section's data words under its title when they are asked for.
void dumpSection(ParsekContext& ctx, std::string_view title, WordsIn words);

// The loads header record (623 + 2 x NSP words) of a build.
std::vector<Word> loadsHeader(const LoadsBuild& b);

// An empty buffer for a data file section of about `words` words: one the
// last read's sections left, when one is large enough.
std::vector<Word> sectionWords(ParsekContext& ctx, std::size_t words);
// Keeps a written section's buffer for the next read's sections (only a
// large one; the few largest are kept).
void keepSectionWords(ParsekContext& ctx, std::vector<Word>&& words);

// A component's values in force with references resolved and metric values
// in the internal units (markers stay markers).
std::vector<Word> resolvedValues(ParsekContext& ctx, std::int32_t component, std::int32_t kind);
// The same into a buffer the caller keeps from one component to the next.
void resolvedValues(ParsekContext& ctx, std::int32_t component, std::int32_t kind, std::vector<Word>& v);

} // namespace parsek
