/*
 * Writes the plant part of the simulation data: for each line of PLTCMD a count record and a data
 * record of fixed-length blocks, then the refrigeration section, and last a header with the
 * pointers, counts and lengths gathered on the way. PLTBUILD does the work on the shared
 * SystemsState, whose LASTW is the running last word of simulation memory; each section starts one
 * word after it and moves it on. Diagnostics and parent meters are settled before the first
 * record, so an abort up to that point leaves no plant records. plantValueCount and plantBlockNeed
 * give the sizes a block must hold.
 */
#include "data/PlantData.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/Listings.h"
#include "control/Storage.h"
#include "control/Tables.h"
#include "data/DefaultMeters.h"
#include "data/LoadsBuilder.h"
#include "data/MeterParents.h"
#include "data/ResetSchedule.h"
#include "data/StdWriter.h"
#include "data/SystemsData.h"

#include <algorithm>

namespace parsek {

namespace {

using namespace bdl::Cmd;

std::int32_t count(const ParsekContext& ctx, std::int32_t kind)
{
    return kind <= ctx.commandCount() ? std::max(0, ctx.command(kind).componentCount()) : 0;
}

void plantDump(ParsekContext& ctx, const SystemsState& s)
{
    // Each value is right-aligned in six columns, so the rows line up under each other: "42" gets
    // four spaces. A value of six or more characters is not cut and gets no space before it.
    const auto row = [&](std::string label, auto&& value, int from, int to) {
        for (int i = from; i <= to; ++i) {
            const std::string v = value(i);
            label += std::string(6 - std::min<std::size_t>(6, v.size()), ' ') + v;
        }
        listingRecord(ctx, label);
    };
    listingRecord(ctx, " Last word of simulation memory from BDL:" + std::to_string(s.LASTW));
    row(
        " Simulation pointers: ",
        [](int i) {
            return i <= kPlantCommands ? std::string(PLTCMD[static_cast<std::size_t>(i - 1)].code) : std::string("   ");
        },
        1, kPlantSlots);
    // PLTPTR is indexed from 0 here and the other arrays by i - 1, so the columns of all the rows
    // refer to the same slot.
    row(
        " I:", [&](int i) { return std::to_string(s.PLTPTR[static_cast<std::size_t>(i)]); }, 0, kPlantSlots - 1);
    row(
        " N:", [&](int i) { return std::to_string(s.PLTCNT[static_cast<std::size_t>(i - 1)]); }, 1, kPlantSlots);
    row(
        " L:", [&](int i) { return std::to_string(s.PLTLEN[static_cast<std::size_t>(i - 1)]); }, 1, kPlantSlots);
    row(
        " IREPRT:", [](int i) { return std::to_string(i); }, 1, 36);
    row(
        "        ", [&](int i) { return std::to_string(s.IREPRT[static_cast<std::size_t>(i - 1)]); }, 1, 36);
    const auto id = runIdentification(ctx);
    listingRecord(
        ctx, " " + unpackText(WordsIn(id.data(), 7), 28) + " RUN" + std::to_string(static_cast<int>(REALVIEW(id[7]))));
}

} // namespace

// The number of value words copied for one component. For a meter with a parent it is one less
// than the position of the last keyword in the first keyword set, because that keyword's word
// carries the parent ordinal: a last position of 21 gives 20 values. Without a valid last keyword
// the result is 0.
std::int32_t plantValueCount(ParsekContext& ctx, const PlantCommand& command)
{
    if (command.kind != kMeterWithParent)
        return std::max(0, ctx.command(command.kind).valueLength());
    const std::int32_t keys = ctx.command(command.kind).keywordsPerSet();
    const KeywordRec last =
        keys > 0 ? keywordRec(ctx, ctx.command(command.kind).firstKeywordRow() + keys - 1) : KeywordRec{};
    return last.valid() ? std::max(0, last.position() - 1) : 0;
}

std::int32_t plantBlockNeed(ParsekContext& ctx, const PlantCommand& command)
{
    // The words ahead of the values, the values, and one more for the parent ordinal where there
    // is one. If values began at word 9, a meter with 20 of them would need 8 + 20 + 1 = 29 words.
    return kPlantValuesAt - 1 + plantValueCount(ctx, command) + (command.kind == kMeterWithParent ? 1 : 0);
}

void PLTSETUP(ParsekContext& ctx)
{
    SystemsState& s = systemsState(ctx);
    // The order matters: PLTBUILD reads the report command from index 11, the last entry here.
    s.plantSetup = {PUMP, CIRCULATION_LOOP, CHILLER, BOILER, DW_HEATER, HEAT_REJECTION, PLANT_PARAMETERS,
        ELEC_GENERATOR, THERMAL_STORAGE, HEAT_EXCHANGER, LOAD_MANAGEMENT, PLANT_REPORT};
}

void PLTBUILD(ParsekContext& ctx)
{
    SystemsState& s = systemsState(ctx);
    if (!s.systemsAsked)
        return;
    // The plant needs its master meters: the default ones when the input
    // has plant equipment and no MASTER-METERS.
    if (std::ranges::any_of(PLTCMD, [&](const PlantCommand& p) {
            // The test leaves out the whole range of kinds from ELEC_METER to METER_CONTROL, so
            // meters alone do not call for default meters. It relies on those command numbers
            // standing together.
            return (p.kind < ELEC_METER || p.kind > METER_CONTROL) && count(ctx, p.kind) > 0;
        }))
        DFTMETER(ctx);
    // A zero entry, as when PLTSETUP has not filled the list, falls back to PLANT_REPORT.
    const std::int32_t report = s.plantSetup[11] != 0 ? s.plantSetup[11] : PLANT_REPORT;
    defaultNamelessCommand(ctx, report);
    reportArrayFrom(ctx, report, s.IREPRT);
    if (count(ctx, BOILER) == 0)
        DIAGMSG1(ctx, Msg1::NoHeatingEquipmentDefined);
    if (count(ctx, CHILLER) == 0)
        DIAGMSG1(ctx, Msg1::NoCoolingEquipmentDefined);
    else if (count(ctx, HEAT_REJECTION) == 0)
        DIAGMSG1(ctx, Msg1::NoCoolingTowerDefinedDefaultUsed);
    // Each meter's parent meter, checked before anything is written.
    const std::vector<std::int32_t> elecParents = meterParents(ctx, ELEC_METER);
    const std::vector<std::int32_t> fuelParents = meterParents(ctx, FUEL_METER);
    // This check stands after the parent meters so that an abort raised while finding them also
    // stops the build before any record is written.
    if (!blocksHoldTheirValues(ctx, false) || ctx.reader.diag.abortCount > 0)
        return;

    s.PLTPTR.fill(0);
    s.PLTCNT.fill(0);
    s.PLTLEN.fill(0);
    // Pointers are 1-based words of simulation memory. With LASTW at 100 the first section starts
    // at 101; if it is empty it takes one word, so the next starts at 102; three blocks of 10
    // words there put the following one at 132 and LASTW at 131.
    s.PLTPTR[0] = s.LASTW + 1;
    for (std::size_t i = 0; i < PLTCMD.size(); ++i) {
        const PlantCommand& p = PLTCMD[i];
        const std::int32_t kind = p.kind, M = p.length;
        s.PLTLEN[i] = M;
        const std::int32_t n = count(ctx, kind);
        if (n == 0) {
            s.PLTCNT[i] = 0;
            // Set from the old LASTW, before the next line moves it: one word for the empty
            // section and one to step past it.
            s.PLTPTR[i + 1] = s.LASTW + 2;
            s.LASTW += 1;
            writeStdRecord(ctx, std::vector<Word>{0, 1});
            writeStdRecord(ctx, std::vector<Word>{0});
            continue;
        }
        const std::int32_t T = n * M;
        STORECHK(ctx, std::min(T, ctx.ia.size()));
        s.PLTCNT[i] = n;
        // Zero-filled, so block words that receive no name, value or parent are written as 0.
        std::vector<Word> blocks(static_cast<std::size_t>(T), 0);
        const stdfile::ValueRun valueRun = stdfile::plantblock::values(p);
        const std::int32_t V = plantValueCount(ctx, p);
        // Values are limited to the run the block layout reserves for them; the copy loop also
        // stops at the end of the resolved values.
        const std::int32_t v = std::clamp(V, 0, valueRun.count);
        const std::int32_t first = ctx.command(kind).firstComponent();
        for (std::int32_t c = 0; c < n; ++c) {
            const std::int32_t component = first + c;
            ctx.reader.current.kind = kind;
            ctx.reader.current.component = component;
            const stdfile::RecordView block(
                std::span<Word>(blocks).subspan(static_cast<std::size_t>(c) * M, static_cast<std::size_t>(M)));
            std::ranges::copy(componentName(ctx, component), block.span(stdfile::plantblock::Name).begin());
            // The values resolved with the keyword set of the component's
            // TYPE (the first set when TYPE is unset).
            const std::vector<Word> values = resolvedValues(ctx, component, kind);
            for (std::int32_t k = 0; k < v && k < static_cast<std::int32_t>(values.size()); ++k)
                block.setValue(valueRun, values[static_cast<std::size_t>(k)], k);
            // The parent meter's ordinal in the word of the meter's last keyword.
            if (const int at = stdfile::plantblock::meterParentWord(p); at > 0) {
                // The parent vectors follow the same component order as this loop, so c indexes
                // them directly.
                const auto& parents = kind == ELEC_METER ? elecParents : fuelParents;
                block.setInt(stdfile::intField("parent", at), parents[static_cast<std::size_t>(c)]);
            }
        }
        // The pointer for the next section is again taken before LASTW moves; the loop thus fills
        // one pointer more than there are commands.
        s.PLTPTR[i + 1] = s.LASTW + T + 1;
        s.LASTW += T;
        writeStdRecord(ctx, std::vector<Word>{n, T});
        writeStdRecord(ctx, blocks);
        if (stdfile::reportarray::word(s.IREPRT, stdfile::reportarray::BuilderDumps) == 1)
            ARRDUMP(ctx, unpackTrimmed(ctx.commandName(kind)), blocks, T);
    }
    refrigerationSection(ctx, s);
    ctx.reader.current.kind = 0;
    ctx.reader.current.component = 0;
    // Taken after the refrigeration section, so that IATT matches the LASTW that goes into the
    // header.
    s.IATT = s.LASTW;
    // The markers must be cleared before IREPRT is copied into the header below.
    clearReportMarkers(s.IREPRT);
    namespace H = stdfile::plantheader;
    std::vector<Word> header(H::kWords, 0);
    const stdfile::RecordView h(header);
    h.setInt(H::LASTW, s.LASTW);
    h.setInt(H::IATT, s.IATT);
    std::ranges::copy(s.IREPRT, h.span(H::IREPRT).begin());
    std::ranges::copy(s.PLTPTR, h.span(H::PLTPTR).begin());
    std::ranges::copy(s.PLTCNT, h.span(H::PLTCNT).begin());
    std::ranges::copy(s.PLTLEN, h.span(H::PLTLEN).begin());
    // The header goes out last because its pointers and counts are complete only after all the
    // sections.
    writeStdRecord(ctx, header);
    // Any nonzero request prints this summary, while the section dumps in the loop need exactly 1.
    if (stdfile::reportarray::word(s.IREPRT, stdfile::reportarray::BuilderDumps) != 0)
        plantDump(ctx, s);
}

} // namespace parsek
