/*
 * Writes the economics records of the simulation data file in a fixed order: marker, schedule
 * data, then the RATCHET, BLOCK-CHARGE, UTILITY-RATE, BASELINE and COMPONENT-COST sections, and
 * last the header. ECOBLOCK writes one section and returns its length, from which ECOBUILD works
 * out where the next one starts. The pointers are running sums, so a section moved or resized
 * without its sum shifts the pointers after it. The header closes the build because it holds those
 * sums.
 */
#include "data/EconomicsData.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/Listings.h"
#include "control/Storage.h"
#include "control/Tables.h"
#include "data/EconomicsChecks.h"
#include "data/LoadsBuilder.h"
#include "data/ResetSchedule.h"
#include "data/ScheduleData.h"
#include "data/StdWriter.h"
#include "data/SystemsData.h"

#include <algorithm>

namespace parsek {

namespace {

using namespace bdl::Cmd;

// A kind beyond the command table counts as having no components, and so does a negative count.
// The range test comes first so that the table is not read past its end.
std::int32_t count(const ParsekContext& ctx, std::int32_t kind)
{
    return kind <= ctx.commandCount() ? std::max(0, ctx.command(kind).componentCount()) : 0;
}

// Pads on the left to six columns: 42 becomes four spaces and 42. A longer number keeps its digits
// and widens the line; the inner min stops the unsigned subtraction from wrapping round in that
// case.
std::string sixDigits(std::int32_t v)
{
    const std::string s = std::to_string(v);
    return std::string(6 - std::min<std::size_t>(6, s.size()), ' ') + s;
}

} // namespace

void ECOSETUP(ParsekContext&)
{
    // The economics builder has no tables to set up.
}

std::int32_t ECOBLOCK(ParsekContext& ctx, std::int32_t kind)
{
    const std::int32_t n = count(ctx, kind);
    if (n == 0) {
        // An empty command still takes one zero word in the file. The count record says 0
        // components and 1 word, and the return value of 1 moves the next pointer past that word.
        writeStdRecord(ctx, std::vector<Word>{0, 1});
        writeStdRecord(ctx, std::vector<Word>{0});
        return 1;
    }
    const std::int32_t S = ctx.command(kind).extraWords();
    // S is the stride from one component to the next. The value count is cut to what the name
    // leaves of the stride, so that a block cannot run into its neighbour.
    const std::int32_t L = std::clamp(ctx.command(kind).valueLength(), 0, std::max(0, S - kEconomicsNameWords));
    const std::int32_t size = n * S;
    STORECHK(ctx, std::min(size, ctx.ia.size()));
    std::vector<Word> blocks(static_cast<std::size_t>(size), 0);
    const std::string command = unpackTrimmed(ctx.commandName(kind));
    const stdfile::ValueRun valueRun = stdfile::economicsblock::values(command, S);
    std::array<Word, stdfile::economicsblock::kNameWords> noName{};
    packText("NO  NAMENO  NAMENO  NAMENO  NAME", noName);
    const std::int32_t first = ctx.command(kind).firstComponent();
    for (std::int32_t c = 0; c < n; ++c) {
        const std::int32_t component = first + c;
        // Component c takes the words from c * S onward: with a stride of 20 the third one covers
        // words 40 to 59, counted from 0.
        const stdfile::RecordView block(
            std::span<Word>(blocks).subspan(static_cast<std::size_t>(c) * S, static_cast<std::size_t>(S)));
        const ComponentRec r = componentRec(ctx, component);
        const auto name = r.valid() && r.nameSymbol() > 0 ? componentName(ctx, component) : noName;
        std::ranges::copy(name, block.span(stdfile::economicsblock::Name).begin());
        const std::vector<Word> values = resolvedValues(ctx, component, kind);
        // Stops at the shorter of the two lengths; the words left over keep the zeros they were
        // created with.
        for (std::int32_t k = 0; k < L && k < static_cast<std::int32_t>(values.size()); ++k)
            block.setValue(valueRun, values[static_cast<std::size_t>(k)], k);
    }
    writeStdRecord(ctx, std::vector<Word>{n, size});
    writeStdRecord(ctx, blocks);
    if (stdfile::reportarray::word(systemsState(ctx).IREPRT, stdfile::reportarray::BuilderDumps) == 1)
        ARRDUMP(ctx, command, blocks, size);
    return size;
}

void ECOBUILD(ParsekContext& ctx)
{
    SystemsState& s = systemsState(ctx);
    const auto clearContext = [&] {
        ctx.reader.current.kind = 0;
        ctx.reader.current.component = 0;
    };
    if (count(ctx, UTILITY_RATE) == 0) {
        clearContext();
        return;
    }
    writeStdRecord(ctx, std::vector<Word>{kEconomicsMarker});
    defaultNamelessCommand(ctx, ECONOMICS_REPORT);
    reportArrayFrom(ctx, ECONOMICS_REPORT, s.IREPRT);
    defaultNamelessCommand(ctx, BASELINE);
    blocksHoldTheirValues(ctx, true);
    if (ctx.reader.diag.abortCount > 0) {
        clearContext();
        return;
    }

    const ScheduleCounts schedules = SCHDATA(ctx);
    // Positions count from 1. With LDAY 100 and LSCH 50, ISCB is 101 and IRA 151; without ratchets
    // their one-word section then puts IBC at 152.
    const std::int32_t ISCB = schedules.LDAY + 1, NVECT = schedules.NVECT, NSCH = schedules.NSCHED,
                       LSCH = schedules.LSCH;
    const std::int32_t IRA = ISCB + LSCH, NRA = count(ctx, RATCHET);
    ctx.reader.current.kind = RATCHET;
    for (std::int32_t c = 0; c < NRA; ++c) {
        ctx.reader.current.component = ctx.command(RATCHET).firstComponent() + c;
        RALINK(ctx, 2, ctx.reader.current.component, 0, 0);
    }
    const std::int32_t LRA = ctx.command(RATCHET).extraWords();
    // ECOBLOCK writes its section as well as measuring it, so the order of these calls is also the
    // order of the sections in the file.
    const std::int32_t IBC = IRA + ECOBLOCK(ctx, RATCHET);
    const std::int32_t NBC = count(ctx, BLOCK_CHARGE);
    ctx.reader.current.kind = BLOCK_CHARGE;
    for (std::int32_t c = 0; c < NBC; ++c) {
        ctx.reader.current.component = ctx.command(BLOCK_CHARGE).firstComponent() + c;
        BCLINK(ctx, 2, ctx.reader.current.component, 0, 0);
    }
    clearContext();
    const std::int32_t LBC = ctx.command(BLOCK_CHARGE).extraWords();
    const std::int32_t IUR = IBC + ECOBLOCK(ctx, BLOCK_CHARGE);
    const std::int32_t NUR = count(ctx, UTILITY_RATE), LUR = ctx.command(UTILITY_RATE).extraWords();
    const std::int32_t IBA = IUR + ECOBLOCK(ctx, UTILITY_RATE);
    const std::int32_t NBA = count(ctx, BASELINE), LBA = ctx.command(BASELINE).extraWords();
    const std::int32_t ICC = IBA + ECOBLOCK(ctx, BASELINE);
    const std::int32_t NCC = count(ctx, COMPONENT_COST), LCC = ctx.command(COMPONENT_COST).extraWords();
    // ICC is the first word of the last section, hence the -1: ICC 301 with 40 words ends at 340.
    const std::int32_t lastWord = ICC - 1 + ECOBLOCK(ctx, COMPONENT_COST);

    clearReportMarkers(s.IREPRT);
    namespace R = stdfile::reportarray;
    // A Summary6 value is carried into Summary5 when that is zero; a Summary5 value already there
    // stays.
    if (stdfile::reportarray::word(s.IREPRT, R::Summary6) != 0 &&
        stdfile::reportarray::word(s.IREPRT, R::Summary5) == 0)
        stdfile::reportarray::word(s.IREPRT, R::Summary5) = stdfile::reportarray::word(s.IREPRT, R::Summary6);
    namespace H = stdfile::economicsheader;
    std::vector<Word> header(H::kWords, 0);
    const stdfile::RecordView h(header);
    std::ranges::copy(runIdentification(ctx), h.span(H::RunId).begin());
    std::ranges::copy(runTitleBlock(ctx), h.span(H::Title).begin());
    const std::pair<stdfile::IntWordsField, std::int32_t> words[] = {{H::ISCB, ISCB}, {H::NVECT, NVECT},
        {H::NSCH, NSCH}, {H::LSCH, LSCH}, {H::IUR, IUR}, {H::NUR, NUR}, {H::LUR, LUR}, {H::IBC, IBC}, {H::NBC, NBC},
        {H::LBC, LBC}, {H::IRA, IRA}, {H::NRA, NRA}, {H::LRA, LRA}, {H::IBA, IBA}, {H::NBA, NBA}, {H::LBA, LBA},
        {H::ICC, ICC}, {H::NCC, NCC}, {H::LCC, LCC}, {H::Stride, kBlockChargeStride}, {H::LastWord, lastWord}};
    for (const auto& [field, value] : words)
        h.setInt(field, value);
    std::ranges::copy(s.IREPRT, h.span(H::IREPRT).begin());
    writeStdRecord(ctx, header);

    if (stdfile::reportarray::word(s.IREPRT, R::BuilderDumps) == 1) {
        const auto row = [&](std::initializer_list<std::int32_t> values) {
            std::string line;
            for (const std::int32_t v : values)
                line += sixDigits(v);
            listingRecord(ctx, line);
        };
        listingRecord(ctx, "   ISCB NVECT  NSCH  LSCH   IUR   NUR   LUR");
        row({ISCB, NVECT, NSCH, LSCH, IUR, NUR, LUR});
        listingRecord(ctx, "    IBC   NBC   LBC   IRA   NRA   LRA   IBA   NBA   LBA");
        row({IBC, NBC, LBC, IRA, NRA, LRA, IBA, NBA, LBA});
        listingRecord(ctx, "    ICC   NCC   LCC");
        row({ICC, NCC, LCC});
        ARRDUMP(ctx, "ECONOMICS-REPORT", s.IREPRT, kReportArrayWords);
    }
    clearContext();
}

} // namespace parsek
