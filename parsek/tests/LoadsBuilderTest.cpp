// The LOADS part of the simulation data file, decoded by the file's own
// reader and checker (stdfile/), which know the layouts independently
// of the writer.
#include "data/LoadsBuilder.h"
#include "components/TypeDispatch.h"
#include "control/ComponentData.h"
#include "data/StdWriter.h"
#include "stdfile/StdCheck.h"

#include "DataFixture.h"

namespace parsek {
namespace {

namespace fs = std::filesystem;
using namespace stdfile;

// The checker's findings but one: while the SPACE data builder is not built
// the spaces section is empty, so a run with spaces has NSP 0, which the
// checker (rightly, for a finished file) refuses.
void expectSound(const StdFile& f)
{
    for (const Finding& finding : checkStdFile(f))
        if (finding.field != "NSP" || finding.message.find("at least one space") == std::string::npos)
            ADD_FAILURE() << formatFinding(finding);
}

struct LoadsProcessor : test::DataProcessor
{
    // The data file as the run leaves it: it takes its place when the
    // run's files are closed.
    fs::path closedStd()
    {
        ctx.reader.streams.close(kStreamStandardData);
        return stdPath();
    }
    // Decodes the file and expects the checker to accept it.
    StdFile sound()
    {
        StdFile f = decoded();
        expectSound(f);
        return f;
    }
    static int header(const StdFile& f, const Field& field, int element = 0)
    {
        return f.loads.header.view.i(field, element);
    }
};

class LoadsBuilder : public ::testing::Test, public LoadsProcessor
{
};

const char* const kOneSpace = R"(
"F1" = FLOOR ..
"Room" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 ..
RUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..
)";

TEST_F(LoadsBuilder, EmptyBuildersGiveFortyOneSoundRecordsAndTheMissingCommandsAreDefaulted)
{
    ctx.reader.diag.printLevel = 10; // notes too
    read(kOneSpace, 0);
    const std::string text = listing();
    const auto site = text.find("NO SITE-PARAMETERS"), building = text.find("NO BUILD-PARAMETERS"),
               report = text.find("NO LOADS-REPORT");
    ASSERT_NE(report, std::string::npos) << text;
    EXPECT_LT(report, building);
    EXPECT_LT(building, site);
    const StdFile f = sound();
    ASSERT_TRUE(f.loads.complete());
    EXPECT_EQ(f.loads.header.record, 41u);
    EXPECT_EQ(f.firstSeparator, 42u);
    EXPECT_EQ(f.secondSeparator, 43u);
    EXPECT_EQ(f.records.size(), 43u);
    EXPECT_EQ(f.loads.header.view.words().size(), 623u + 2);
    // Every section empty but the space, its floor and the weighting factors
    // the space's check gave it: each base pointer one word on from the one
    // before, but past those three records.
    EXPECT_EQ(header(f, loadsheader::ISCB), 2);
    EXPECT_EQ(header(f, loadsheader::IWFB), 3);
    EXPECT_EQ(header(f, loadsheader::IHRP), 20 + (kLWF - 1) + (kLSPACE - 1) + (kLFL - 1));
    EXPECT_EQ(header(f, loadsheader::LENGTH), 21 + (kLWF - 1) + (kLSPACE - 1) + (kLFL - 1));
    EXPECT_EQ(header(f, loadsheader::NRP), 1);
    EXPECT_EQ(header(f, loadsheader::RunPeriods, 2), 2025);
    EXPECT_EQ(header(f, loadsheader::LDSTYP), 1);
}

// The component made for a LOADS-REPORT the input left out holds the
// command's defaults: no report named in the lists, no option flag set.
TEST_F(LoadsBuilder, ADefaultedLoadsReportHoldsTheCommandsDefaults)
{
    read(kOneSpace, 0);
    const int kind = bdl::Cmd::LOADS_REPORT;
    ASSERT_EQ(ctx.command(kind).componentCount(), 1);
    ASSERT_GT(componentBlock(ctx, 0, kind), 0);
    for (int k = 1; k <= 35; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(third(0, kind, k), 0);
        EXPECT_EQ(status(0, kind, k), 1); // the built-in default
    }
}

SectionData twoSpaces(ParsekContext&, LoadsBuild& b)
{
    b.ISPLST = {kLSPACE, 0};
    b.ISPLOC = {2, 1};
    return {2, std::vector<Word>(2 * kLSPACE, 0)};
}
SectionData threeWeightingFactors(ParsekContext&, LoadsBuild&) { return {3, std::vector<Word>(3 * kLWF, 0)}; }

TEST_F(LoadsBuilder, BasePointersAreTheRunningSumsAndTheHeaderGrowsTwoWordsPerSpace)
{
    const auto table = loadsSections();
    auto sections = std::vector<LoadsSection>(table.begin(), table.end());
    sections[0].build = threeWeightingFactors;
    sections[12].build = twoSpaces;
    sections[14].build = nullptr; // the floor's spaces are those of the real builder
    {
        const ScopedLoadsSections inForce(sections);
        read(std::string(kOneSpace) + R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..)", 0);
    }
    const StdFile f = sound();
    EXPECT_EQ(f.loads.header.view.words().size(), 623u + 2 * 2);
    EXPECT_EQ(header(f, loadsheader::ISCB), 25); // 24 words of day data
    EXPECT_EQ(header(f, loadsheader::IWFB), 26); // one word of empty schedule data
    EXPECT_EQ(header(f, loadsheader::IWPB), 26 + 3 * kLWF);
    EXPECT_EQ(header(f, loadsheader::IIWPB), header(f, loadsheader::ISPB) + 2 * kLSPACE);
    EXPECT_EQ(f.loads.header.view.word(624), kLSPACE);
    EXPECT_EQ(f.loads.header.view.word(627), 1);
}

// One DAY-SCHEDULE and a SCHEDULE of two THRU periods, as the file carries
// them: NVECT 1, 24 day words, 13 + 2 x 12 schedule words, and the first
// range record at loads word 24 + 13 + 1.
TEST_F(LoadsBuilder, OneDayScheduleAndTwoPeriodsGiveTheFiguresOfTheFile)
{
    read(std::string(kOneSpace) + R"(
"D1" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..
"W" = WEEK-SCHEDULE TYPE = FRACTION (ALL) "D1" ..
"S" = SCHEDULE TYPE = FRACTION THRU JUN 30 "W" THRU DEC 31 "W" ..)",
        0);
    const StdFile f = sound();
    EXPECT_EQ(header(f, loadsheader::NVECT), 1);
    EXPECT_EQ(header(f, loadsheader::NSCHED), 1);
    const Section& days = f.loads.sections[kDayData];
    const Section& schedules = f.loads.sections[kScheduleData];
    EXPECT_EQ(days.count, 1);
    EXPECT_EQ(days.words, 24); // LDAY
    EXPECT_EQ(schedules.count, 1);
    EXPECT_EQ(schedules.words, 37); // LSCH
    ASSERT_GE(schedules.data.size(), 14u);
    EXPECT_EQ(schedules.data[10], 38); // header word 11: where the ranges begin
    EXPECT_EQ(header(f, loadsheader::ISCB), 25);
    EXPECT_EQ(header(f, loadsheader::IWFB), 25 + 37);
}

// With report request 32 the builders dump what they write: the schedule
// data, the glazing sections and the header's counts and tables.
TEST_F(LoadsBuilder, ReportRequestThirtyTwoDumpsTheData)
{
    read(std::string(kOneSpace) + R"(
LOADS-REPORT ..
"D1" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..
"W" = WEEK-SCHEDULE TYPE = FRACTION (ALL) "D1" ..
"S" = SCHEDULE TYPE = FRACTION THRU DEC 31 "W" ..
"G" = GLASS-TYPE TYPE = SHADING-COEF SHADING-COEF = 0.8 ..
"A" = WINDOW-LAYER TYPE = GAP THICKNESS = 0.0127 ..)");
    // The report words the LOADS-REPORT component carries after its values.
    ctx.ia[VALPOS(ctx, 0, bdl::Cmd::LOADS_REPORT, 1) + 31] = 1;
    ctx.reader.streams.open(kStreamStandardData, stdPath(), OpenMode::ReadWrite);
    LDLBUILD(ctx);
    const std::string text = listing();
    for (const char* title : {"DAY-SCHEDULE", "SCHEDULES", "GLASS-TYPE", "WINDOW-LAYERS", "ISPLST", "LOADS-REPORT",
             "SITE-PARAMETERS", "BUILD-PARAMETERS", "DESIGN-DAY", "HOLIDAYS", "RUN-PERIOD"})
        EXPECT_NE(text.find(title), std::string::npos) << title << "\n" << text;
    EXPECT_NE(text.find("\nNDESDY=    0 NVECT =    1 NSCHED=    1"), std::string::npos) << text;
    EXPECT_NE(text.find("\nISCB  =        25 IWFB  =        50"), std::string::npos) << text;
    EXPECT_NE(text.find("\nLWF   =   35 LGT   =  136 LWINL =   57"), std::string::npos) << text;
    EXPECT_NE(text.find("-1   GLASS-TYPE          :136"), std::string::npos)
        << text; // keyword 2 of a glass by coefficient
}

TEST_F(LoadsBuilder, DesignDaysTakeTheFirstSlotsClampedToTheirMonthAndTheYearEnd)
{
    struct Case
    {
        const char* first;
        const char* second;
        std::array<int, 6> slot1, slot2;
        int firstKind;
    };
    const Case cases[] = {
        // FEB 30 starts on FEB 28; five days from DEC 30 stop at DEC 31.
        {"TYPE = HEATING MONTH = 2 DAY = 30", "TYPE = COOLING MONTH = 12 DAY = 30 NUMBER-OF-DAYS = 5",
            {2, 28, 2025, 2, 28, 2025}, {12, 30, 2025, 12, 31, 2025}, 1},
        // A heating (kind 1) design day given second comes first.
        {"TYPE = COOLING MONTH = 7 DAY = 21", "TYPE = HEATING MONTH = 1 DAY = 21 NUMBER-OF-DAYS = 3",
            {1, 21, 2025, 1, 23, 2025}, {7, 21, 2025, 7, 21, 2025}, 1},
        // Two of kind 1: nothing is exchanged.
        {"TYPE = HEATING MONTH = 3 DAY = 1", "TYPE = HEATING MONTH = 1 DAY = 31 NUMBER-OF-DAYS = 2",
            {3, 1, 2025, 3, 1, 2025}, {1, 31, 2025, 2, 1, 2025}, 1},
    };
    // A cooling design day needs its wet bulb; a heating one has no use for it.
    const auto temperatures = [](const std::string& kind) {
        return kind.find("COOLING") != std::string::npos ? "\n DRYBULB-HIGH = 90 WETBULB-AT-HIGH = 70 ..\n"
                                                         : "\n DRYBULB-HIGH = 10 ..\n";
    };
    for (const Case& c : cases) {
        LoadsProcessor fresh;
        fresh.read(std::string(kOneSpace) + "\"DD1\" = DESIGN-DAY " + c.first + temperatures(c.first) +
                "\"DD2\" = DESIGN-DAY " + c.second + temperatures(c.second),
            0);
        const StdFile f = fresh.sound();
        SCOPED_TRACE(c.first);
        EXPECT_EQ(header(f, loadsheader::NDESDY), 2) << fresh.listing();
        EXPECT_EQ(header(f, loadsheader::NRP), 3);
        for (int w = 0; w < 6; ++w) {
            EXPECT_EQ(header(f, loadsheader::RunPeriods, w), c.slot1[w]) << "word " << w + 1;
            EXPECT_EQ(header(f, loadsheader::RunPeriods, 6 + w), c.slot2[w]) << "word " << w + 1;
        }
        EXPECT_EQ(header(f, loadsheader::DesignDays, 0), c.firstKind);
    }
}

TEST_F(LoadsBuilder, TablesThatWouldOverflowAreRefusedAndNoFileIsLeft)
{
    // A valid file of an earlier run must not survive a run that fails.
    read(kOneSpace, 0);
    ASSERT_TRUE(fs::exists(closedStd()));
    LoadsProcessor fresh;
    fresh.ctx.commandRow(bdl::Cmd::RUN_PERIOD).capacity() = 20;
    std::string input = "\"F1\" = FLOOR ..\n\"Room\" = SPACE HEIGHT = 10 ..\n";
    for (int y = 2001; y <= 2016; ++y)
        input += "RUN-PERIOD JAN 1 " + std::to_string(y) + " THRU DEC 31 " + std::to_string(y) + " ..\n";
    std::ofstream(fresh.stdPath()) << "stale";
    fresh.read(input, 0);
    const std::string text = fresh.listing();
    EXPECT_NE(text.find("EXCEEDED MAXIMUM FOR THIS ITEM OF 15"), std::string::npos) << text;
    EXPECT_NE(text.find("No simulation data file was written"), std::string::npos);
    EXPECT_FALSE(fs::exists(fresh.closedStd()));
}

TEST_F(LoadsBuilder, ARecordTheFileRefusesIsOneListedErrorAndNoFileIsLeft)
{
    read(kOneSpace, 0);
    ASSERT_TRUE(fs::exists(closedStd()));
    LoadsProcessor fresh;
    fresh.ctx.reader.streams.setDataRecordLimit(64); // the header records are longer
    fresh.read(kOneSpace, 0);
    const std::string text = fresh.listing();
    EXPECT_EQ(count(text, "*ERROR*****A record of the simulation data could not be written."), 1) << text;
    EXPECT_NE(text.find("No simulation data file was written: a record of the data could not be written."),
        std::string::npos);
    EXPECT_EQ(fresh.ctx.reader.diag.classCount[1], 1);
    EXPECT_EQ(fresh.ctx.reader.diag.abortCount, 1);
    EXPECT_FALSE(fs::exists(fresh.closedStd()));
}

// The schedule data's records go through the same checked writer as every
// other record: one the file refuses is an error of the run, never a file
// that silently lacks its schedules.
TEST_F(LoadsBuilder, ARefusedScheduleRecordLeavesNoFile)
{
    std::string input = kOneSpace;
    for (int d = 1; d <= 40; ++d)
        input += "\"D" + std::to_string(d) + "\" = DAY-SCHEDULE TYPE = FRACTION (1,24) (0." + std::to_string(d % 10) +
            ") ..\n";
    read(input, 0);
    ASSERT_TRUE(fs::exists(closedStd()));
    const StdFile sound = decodeStdFile(test::fileBytes(closedStd()));
    ASSERT_GE(sound.records.size(), 2u);
    // The day data is the file's longest record: a limit just below it
    // refuses that record alone.
    std::size_t longest = 0, second = 0;
    for (const Record& r : sound.records) {
        if (r.byteLength > longest) {
            second = longest;
            longest = r.byteLength;
        } else if (r.byteLength > second) {
            second = r.byteLength;
        }
    }
    ASSERT_EQ(sound.records[1].byteLength, longest);
    ASSERT_LT(second, longest);
    LoadsProcessor fresh;
    fresh.ctx.reader.streams.setDataRecordLimit(second);
    fresh.read(input, 0);
    const std::string text = fresh.listing();
    EXPECT_EQ(count(text, "*ERROR*****A record of the simulation data could not be written."), 1) << text;
    EXPECT_NE(text.find("No simulation data file was written: a record of the data could not be written."),
        std::string::npos);
    EXPECT_FALSE(fs::exists(fresh.closedStd()));
}

// A copy into the scratch area at the top of the work array that does not
// fit stops the run, and the message gives the words the copy needed and the
// words there were, in bytes.
TEST_F(LoadsBuilder, ScratchCopyThatDoesNotFitStopsWithItsSizes)
{
    read(kOneSpace);
    const std::int32_t room = component("Room", bdl::Cmd::SPACE);
    ASSERT_GT(room, 0);
    const std::int32_t length = ctx.command(bdl::Cmd::SPACE).valueLength();
    struct Case
    {
        const char* copy;
        void (*run)(ParsekContext&, std::int32_t);
        std::int32_t words; // the copy's words beyond next-free
    };
    const Case cases[] = {
        {"REFLOCATE", [](ParsekContext& c, std::int32_t r) { REFLOCATE(c, r, bdl::Cmd::SPACE); }, 2 * length},
        {"resolvedValues", [](ParsekContext& c, std::int32_t r) { resolvedValues(c, r, bdl::Cmd::SPACE); }, 1 + length},
    };
    const std::int32_t inForce = ctx.ia.capacityInForce();
    for (const Case& c : cases) {
        const std::int32_t capacity = ctx.ia.nextFree() + 5;
        ctx.ia.setCapacityInForce(capacity);
        EXPECT_THROW(c.run(ctx, room), FatalStop) << c.copy;
        ctx.ia.setCapacityInForce(inForce);
        // The message as one line: where the listing breaks it depends on the numbers.
        std::string text;
        for (const char ch : listing())
            if (!std::isspace(static_cast<unsigned char>(ch)) || (!text.empty() && text.back() != ' '))
                text += std::isspace(static_cast<unsigned char>(ch)) ? ' ' : ch;
        const std::string expected = "Memory request for " + std::to_string(4LL * (ctx.ia.nextFree() + c.words)) +
            " bytes exceeded BDL total storage capacity of " + std::to_string(4LL * capacity) + " bytes.";
        EXPECT_NE(text.find(expected), std::string::npos) << c.copy << "\n" << expected << "\n" << text;
    }
}

TEST_F(LoadsBuilder, WithoutSpaceOrPeriodNothingIsWrittenOutsideALibraryRun)
{
    struct Case
    {
        const char* input;
        int variant;
        const char* message; // "" for none
    };
    const Case cases[] = {
        {"RUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..", 1, "INPUT DATA MUST INCLUDE AT LEAST ONE SPACE COMMAND"},
        {"\"F1\" = FLOOR ..\n\"Room\" = SPACE HEIGHT = 10 ..", 1,
            "There must be at least 1 RUN-PERIODs or DESIGN-DAYs defined"},
        {"", 3, ""},
    };
    for (const Case& c : cases) {
        LoadsProcessor fresh;
        fresh.ctx.run.programVariant = c.variant;
        fresh.read(c.input, 0);
        const std::string text = fresh.listing();
        SCOPED_TRACE(c.input);
        if (*c.message != '\0') {
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
            EXPECT_FALSE(fs::exists(fresh.closedStd()));
        } else {
            const StdFile f = fresh.sound();
            EXPECT_EQ(header(f, loadsheader::LDSTYP), 3);
            EXPECT_EQ(header(f, loadsheader::NSP), 0);
        }
    }
}

// READ_BDL of the office test building writes a file the checker accepts;
// two runs write the same bytes but for the run's date and time in the run
// identification (header words 56-61).
TEST(OfficeData, ReadBdlWritesASoundFileTwiceTheSame)
{
    std::vector<std::vector<std::uint8_t>> runs;
    for (int run = 0; run < 2; ++run) {
        const test::BuildingRun office;
        EXPECT_EQ(office.result, 0);
        const std::vector<std::uint8_t> bytes = test::fileBytes(office.output(".STD"));
        ASSERT_FALSE(bytes.empty());
        const StdFile f = decodeStdFile(bytes);
        expectSound(f);
        EXPECT_EQ(f.loads.header.record, 41u);
        EXPECT_EQ(f.loads.header.view.i(loadsheader::NVECT), 2); // the two DAY-SCHEDULEs
        EXPECT_EQ(f.loads.header.view.i(loadsheader::NRP), 1);
        EXPECT_EQ(f.loads.header.view.text(loadsheader::Title).substr(0, 25), "SMALL OFFICE - TWO FLOORS");
        // Its two glass types (its own and the one a window fetches from
        // the library) are given by shading coefficient: keyword 2 is -1
        // and the library words stay 0. It has no window layers.
        const Section& glass = f.loads.sections[kGlassTypes];
        ASSERT_EQ(glass.count, 2);
        EXPECT_EQ(f.loads.header.view.i(loadsheader::NGT), 2);
        ASSERT_EQ(glass.items.size(), 2u);
        std::vector<std::string> names;
        for (std::size_t k = 0; k < glass.items.size(); ++k) {
            const WordView g = glass.item(k);
            names.push_back(g.text(glasstype::Name));
            EXPECT_EQ(g.i(glasstype::Keywords, 1), -1) << names.back();
            EXPECT_EQ(g.i(glasstype::Panes), 0) << names.back();
        }
        EXPECT_EQ(names, (std::vector<std::string>{"Window Glass", "Single Clear 1/4in"}));
        EXPECT_FLOAT_EQ(glass.item(0).r(glasstype::Keywords, 2), 0.75f); // the user library's entry
        EXPECT_FLOAT_EQ(glass.item(1).r(glasstype::Keywords, 2), 0.94f);
        EXPECT_TRUE(f.loads.sections[kWindowLayers].empty());
        EXPECT_EQ(f.loads.header.view.i(loadsheader::IGEOB), f.loads.header.view.i(loadsheader::IWLB) + 1);
        const std::size_t at = f.records[40].offset + 4 + 4 * (loadsheader::RunId.word - 1);
        std::vector<std::uint8_t> masked = bytes;
        std::fill_n(masked.begin() + static_cast<std::ptrdiff_t>(at), 6 * 4, 0);
        runs.push_back(std::move(masked));
    }
    EXPECT_TRUE(runs[0] == runs[1]);
}

// Resolution goes by the steps kept with each keyword set's plan: every
// component of the office building, of every kind, resolves to the same words
// with its plan read afresh as with the kept one, in English and in metric
// units (conversions, references, lists, markers).
// A component's values in force resolved in place in the work array (a copy
// in the scratch area at its top), by the arrays' REFRESOLVE.
std::vector<Word> resolvedInPlace(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    const auto cmd = ctx.command(kind);
    const std::int32_t length = cmd.valueLength();
    const std::int32_t from = componentBlock(ctx, component, kind) + cmd.headerWords() + 2 * length + 1;
    const std::int32_t at = scratchLimit(ctx) - length;
    for (std::int32_t i = 0; i < length; ++i)
        ctx.ia[at + 1 + i] = ctx.ia[from + i];
    KeywordSet keys{cmd.firstKeywordRow(), cmd.keywordsPerSet()};
    if (cmd.typeCount() < 0)
        keys.firstRow += (KEYVIEW(ctx, component, kind) - 1) * keys.count;
    if (keys.firstRow > 0 && keys.count > 0)
        REFRESOLVE(ctx, keys, ValueArrays{at - length, length});
    std::vector<Word> words;
    for (std::int32_t i = 0; i < length; ++i)
        words.push_back(std::exchange(ctx.ia[at + 1 + i], 0));
    return words;
}

// The same resolution one keyword at a time, as each keyword's row says:
// the kept steps join neighbouring keywords that take the same work.
std::vector<Word> resolvedByKeyword(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    const auto cmd = ctx.command(kind);
    const std::int32_t length = cmd.valueLength();
    const std::int32_t from = componentBlock(ctx, component, kind) + cmd.headerWords() + 2 * length + 1;
    std::vector<Word> words(
        std::as_const(ctx.ia).span(from, length).begin(), std::as_const(ctx.ia).span(from, length).end());
    KeywordSet keys{cmd.firstKeywordRow(), cmd.keywordsPerSet()};
    if (cmd.typeCount() < 0)
        keys.firstRow += (KEYVIEW(ctx, component, kind) - 1) * keys.count;
    if (keys.firstRow <= 0 || keys.count <= 0)
        return words;
    const bool metric = ctx.tables.unitSystem[0] != 0;
    std::int32_t handled = 0;
    for (const PlannedKeyword& kw : keywordPlan(ctx, keys).keywords) {
        if (kw.index <= handled || kw.index < 1 || kw.index > length)
            continue;
        const std::int32_t last = std::min(kw.index + kw.count - 1, length);
        handled = last;
        const WordsOut range = std::span(words).subspan(
            static_cast<std::size_t>(kw.index - 1), static_cast<std::size_t>(last - kw.index + 1));
        if (kw.type == 2 || kw.type == 3 || kw.type == 8 || kw.type == 10) {
            for (Word& w : range)
                if (VALSET(w) && w > 0 && w <= ctx.tables.symbolControl[0])
                    w = symbolAt(ctx, w).ordinal();
        } else if (metric && kw.type != 4 && kw.type != 6) {
            UNITCONV(ctx, range, bdlkey::UnitDirection::ToMetric, kw.unitClass, static_cast<int>(range.size()));
        }
    }
    return words;
}

// The loads build resolves a copy of the values it holds itself: the same
// words as the resolution in place and as one keyword at a time, and kept
// steps the same as fresh ones.
TEST(ResolvePlans, KeptStepsGiveTheWordsOfFreshOnes)
{
    test::BuildingRun office;
    ASSERT_EQ(office.result, 0);
    ParsekContext& ctx = *office.ctx;
    struct Resolved
    {
        int kind;
        std::int32_t component;
        std::vector<Word> words;
    };
    for (const std::int32_t metric : {0, 1}) {
        ctx.tables.unitSystem[0] = metric;
        std::vector<Resolved> fresh;
        for (int kind = 1; kind <= ctx.commandCount(); ++kind) {
            const auto cmd = ctx.command(kind);
            for (std::int32_t c = 0; c < cmd.componentCount(); ++c) {
                ctx.caches.keywordPlans.invalidate();
                fresh.push_back({kind, cmd.firstComponent() + c, resolvedValues(ctx, cmd.firstComponent() + c, kind)});
                if (componentBlock(ctx, fresh.back().component, kind) > 0 && cmd.valueLength() > 0) {
                    EXPECT_EQ(resolvedInPlace(ctx, fresh.back().component, kind), fresh.back().words)
                        << "kind " << kind << " component " << fresh.back().component << " metric " << metric;
                    EXPECT_EQ(resolvedByKeyword(ctx, fresh.back().component, kind), fresh.back().words)
                        << "kind " << kind << " component " << fresh.back().component << " metric " << metric;
                }
            }
        }
        ASSERT_GT(fresh.size(), 40u);
        for (int pass = 0; pass < 2; ++pass)
            for (const Resolved& r : fresh)
                EXPECT_EQ(resolvedValues(ctx, r.component, r.kind), r.words)
                    << "kind " << r.kind << " component " << r.component << " metric " << metric << " pass " << pass;
    }
}

// The data file's form of a run of words, made in place and as a copy, for
// runs shorter than, equal to and past the steps the writer works in, with
// tails of every length: every unset marker becomes 0, every other word
// stays, and a copy touches nothing past its run.
TEST(DataFileForm, EveryRunLengthZeroesTheMarkersAndKeepsTheRest)
{
    const std::array<Word, 4> markers = {kMarkRequired, kMarkUnused, kMarkNoDefault, kMarkSimCalc};
    for (const std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 23u, 74u}) {
        SCOPED_TRACE(n);
        std::vector<Word> words(n), expected(n);
        for (std::size_t i = 0; i < n; ++i) {
            words[i] = i % 3 == 0 ? markers[(i / 3) % markers.size()] : static_cast<Word>(1000 + i);
            expected[i] = words[i] == kMarkSimCalc || i % 3 != 0 ? words[i] : 0;
        }
        std::vector<Word> copied(n + 2, -7);
        copyAsDataFileWords(words, copied);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), copied.begin()));
        EXPECT_EQ(copied[n], -7);
        EXPECT_EQ(copied[n + 1], -7);
        zeroUnsetMarkers(words);
        EXPECT_EQ(words, expected);
    }
}

} // namespace
} // namespace parsek
