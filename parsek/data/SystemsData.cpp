/*
 * Builds the systems part of the standard output: curve fits, zone blocks, system blocks with
 * their zone assignments, a parameters block, and last a header holding the position of each area.
 * SYSBUILD runs the steps in a fixed order, since the zone area starts where the curves end, the
 * system area starts where the zones end, and the assignments point back into the zone area.
 * Positions, block lengths and the report array are shared through the SystemsState of the
 * context. zoneData fills a list of zones that the system step then sorts into slots and checks.
 * Input errors become diagnostics while the build goes on; the abort count is tested before the
 * curve fits and again before the header.
 */
#include "data/SystemsData.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/ComponentReaders.h"
#include "control/Diagnostics.h"
#include "control/Listings.h"
#include "control/MainRoutine.h"
#include "control/Storage.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "control/Tokenizer.h"
#include "data/CurveFit.h"
#include "data/LoadsBuilder.h"
#include "data/StdWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace parsek {

namespace {

using namespace bdl::Cmd;

// A negative component count reads as 0, so the result can size arrays and bound loops as it is.
std::int32_t count(const ParsekContext& ctx, std::int32_t kind)
{
    return std::max(0, ctx.command(kind).componentCount());
}

// k is a 1-based value position. A position outside the list gives kMarkRequired instead of an
// invalid read: with 5 values, k = 0 and k = 6 both return the mark.
Word at(const std::vector<Word>& v, std::int32_t k)
{
    return k >= 1 && k <= static_cast<std::int32_t>(v.size()) ? v[static_cast<std::size_t>(k - 1)] : kMarkRequired;
}

// Puts literal text into the four-word form of a name, so that it can stand in a diagnostic where
// a command name would.
std::array<Word, 4> packed16(std::string_view text)
{
    std::array<Word, 4> w{};
    packText(text, w);
    return w;
}

// The 16-character name of keyword number n of a command's first set.
std::array<Word, 4> keywordName(ParsekContext& ctx, std::int32_t kind, std::int32_t keywordNumber)
{
    std::array<Word, 4> w{};
    w.fill(kBlankWord);
    // Keyword numbers count from 1 and firstKeywordRow is the row of number 1, hence the - 1. When
    // the row is not valid the blanks set above remain.
    const KeywordRec k = keywordRec(ctx, ctx.command(kind).firstKeywordRow() + keywordNumber - 1);
    if (k.valid())
        std::copy_n(k.name().begin(), 4, w.begin());
    return w;
}

// A code-word's name (blank when the value names none).
std::array<Word, 8> codeName(ParsekContext& ctx, Word row)
{
    std::array<Word, 8> w{};
    w.fill(kBlankWord);
    // A value that is not set holds a mark, not a symbol row, so it must not be looked up.
    const SymbolRec s = VALSET(row) ? symbolRec(ctx, row) : SymbolRec{};
    if (s.valid())
        std::copy_n(s.name().begin(), 8, w.begin());
    return w;
}

// The stored parent may carry a minus sign. It is dropped so that the result can be compared with
// a component number; 0 means no valid record.
std::int32_t parentOf(ParsekContext& ctx, std::int32_t component)
{
    const ComponentRec r = componentRec(ctx, component);
    return r.valid() ? std::abs(r.parent()) : 0;
}

// Sets the command and component the reader counts as current. The steps here call it before they
// issue messages and set both back to 0 when they end.
void context(ParsekContext& ctx, std::int32_t kind, std::int32_t component)
{
    ctx.reader.current.kind = kind;
    ctx.reader.current.component = component;
}

bool isOneOf(std::int32_t code, std::initializer_list<std::int32_t> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// One zone of the build: its component, resolved values and slot data.
struct ZoneInfo
{
    std::int32_t component = 0;
    // A system owns the zone when this equals the system's component number.
    std::int32_t parent = 0;
    // Code of the TYPE value, 0 when not set. It is filled in the last pass of zoneData, so it
    // can't be used before that.
    std::int32_t type = 0;
    // References are ordinals within their kind here: a space is 1 up to the number of spaces.
    std::vector<Word> values;
    // The stored values, in which a reference is still a symbol row and a code-word still names
    // its row. Empty when the zone has no component block.
    std::vector<Word> inForce;
};

// Goes over the zones twice with the space check between: the stored values of all zones must be
// there before a space can be declared unnamed. s.IZ must be set before the call; s.IS is set at
// the end.
void zoneData(ParsekContext& ctx, SystemsState& s, std::vector<ZoneInfo>& zones)
{
    const std::int32_t firstZone = ctx.command(ZONE).firstComponent();
    s.NZONE = count(ctx, ZONE);
    zones.assign(static_cast<std::size_t>(s.NZONE), {});
    for (std::int32_t z = 0; z < s.NZONE; ++z) {
        ZoneInfo& info = zones[static_cast<std::size_t>(z)];
        info.component = firstZone + z;
        info.parent = parentOf(ctx, info.component);
        if (componentBlock(ctx, info.component, ZONE) > 0)
            info.inForce = valuesInForce(ctx, info.component, ZONE);
    }

    // Every space must be named by one zone.
    const std::int32_t firstSpace = ctx.command(SPACE).firstComponent();
    for (std::int32_t sp = 0; sp < count(ctx, SPACE); ++sp) {
        const std::int32_t space = firstSpace + sp;
        const ComponentRec rec = componentRec(ctx, space);
        const std::int32_t symbol = rec.valid() ? rec.nameSymbol() : 0;
        const bool named = std::ranges::any_of(zones, [&](const ZoneInfo& z) {
            // The stored reference is a symbol row, so a space is matched by its name symbol and
            // not by its ordinal. A space without a valid record has symbol 0, matches no zone and
            // is reported.
            return !z.inForce.empty() && symbol > 0 && at(z.inForce, s.zoneSpace) == symbol;
        });
        if (!named) {
            context(ctx, SPACE, space);
            const auto name = componentName(ctx, space);
            DIAGMSG2(ctx, Msg2::OneIsRequired, ctx.commandName(SPACE), name, ctx.commandName(ZONE));
        }
    }

    namespace Z = stdfile::zoneblock;
    // Number of values from kFirstValuePosition to the end of the zone's values, cut to the room
    // in the block. If the first position were 5 and the length 30, values 5 to 30 would give 30 -
    // 4 = 26.
    const std::int32_t n = std::clamp(s.zoneValueLength - (Z::kFirstValuePosition - 1), 0, Z::Values.count);
    // One flat array for all zones: the block of zone z, counted from 0, starts at word z * kNCZD.
    // Words that nothing sets stay 0.
    std::vector<Word> area(static_cast<std::size_t>(s.NZONE) * kNCZD, 0);
    for (std::int32_t z = 0; z < s.NZONE; ++z) {
        ZoneInfo& info = zones[static_cast<std::size_t>(z)];
        context(ctx, ZONE, info.component);
        info.values = resolvedValues(ctx, info.component, ZONE);
        // Unset casework values are written as "calculated by the simulation"
        // so that they are told apart from a casework of 0.
        for (std::int32_t i = 1; i <= 3; ++i) {
            // Only info.values is changed. info.inForce keeps its marks, and zoneChecks relies on
            // them to see whether a casework value was given.
            const std::int32_t k = s.casework + i;
            if (k >= 1 && k <= static_cast<std::int32_t>(info.values.size()) &&
                !VALSET(info.values[static_cast<std::size_t>(k - 1)]))
                info.values[static_cast<std::size_t>(k - 1)] = kMarkSimCalc;
        }
        const Word type = at(info.values, 1);
        info.type = VALSET(type) ? type : 0;
        // The view lies directly on area, so each set call below writes into the data record
        // itself.
        const stdfile::RecordView block(
            std::span<Word>(area).subspan(static_cast<std::size_t>(z) * kNCZD, static_cast<std::size_t>(kNCZD)));
        std::ranges::copy(componentName(ctx, info.component), block.span(Z::Name).begin());
        block.setValue(Z::Type, at(info.values, Z::Type.position));
        const Word space = at(info.values, s.zoneSpace);
        // An ordinal that is unset or beyond the number of spaces is written as 0, so a reader of
        // the block gets either a usable ordinal or 0.
        block.setInt(Z::Space, VALSET(space) && space >= 1 && space <= count(ctx, SPACE) ? space : 0);
        // HW-LOOP sits before the value run: its loop's ordinal goes in a word of its own.
        const Word hwLoop = at(info.values, Z::HwLoop.position);
        block.setInt(Z::HwLoop, VALSET(hwLoop) && hwLoop >= 1 && hwLoop <= count(ctx, CIRCULATION_LOOP) ? hwLoop : 0);
        for (std::int32_t k = 0; k < n; ++k)
            block.setValue(Z::Values, at(info.values, Z::kFirstValuePosition + k), k);
    }
    SectionRecords section{s.NZONE, area};
    writeStdRecord(ctx, section.countRecord());
    writeStdRecord(ctx, section.dataRecord());
    if (stdfile::reportarray::word(s.IREPRT, stdfile::reportarray::BuilderDumps) == 1)
        ARRDUMP(ctx, "ZONES", section.dataRecord(), static_cast<std::int32_t>(section.dataRecord().size()));
    // The system area follows the last zone block directly. With IZ = 41 and 3 zones it starts at
    // 41 + 3 * kNCZD.
    s.IS = s.IZ + s.NZONE * kNCZD;
    context(ctx, 0, 0);
}

// The zones of one system and the counts of its zone kinds.
struct SystemZones
{
    std::vector<std::size_t> zones; // indices into the zone list, definition order
    std::int32_t conditioned = 0, unconditioned = 0, plenum = 0;
};

// CONTROL-ZONE (or the duct zone) of a system: the zone must be one of the
// system's; the CONTROL-ZONE also a conditioned one, since the slot order
// gives slot 1 to it in place of a conditioned zone. Returns the zone's
// index + 1, 0 when unset or refused.
std::int32_t systemZoneReference(ParsekContext& ctx, SystemsState& s, std::int32_t system,
    const std::vector<Word>& values, std::int32_t position, std::int32_t keywordNumber,
    const std::vector<ZoneInfo>& zones, bool mustBeConditioned)
{
    const Word ordinal = at(values, position);
    // An unset or out-of-range reference returns 0 without a message; only a zone that exists but
    // does not fit is reported.
    if (!VALSET(ordinal) || ordinal < 1 || ordinal > static_cast<Word>(zones.size()))
        return 0;
    const ZoneInfo& zone = zones[static_cast<std::size_t>(ordinal - 1)];
    const auto keyword = keywordName(ctx, SYSTEM, keywordNumber);
    const auto zoneName = componentName(ctx, zone.component);
    const auto systemName = componentName(ctx, system);
    // Ownership is tested first and returns at once, so a zone of another system gets one message
    // and its type is not looked at.
    if (zone.parent != system) {
        DIAGMSG2(ctx, Msg2::MustAttachedSpecified, keyword, zoneName, ctx.commandName(SYSTEM), systemName);
        return 0;
    }
    if (mustBeConditioned && zone.type != bdl::Code::ZONE_TYPE_CONDITIONED) {
        const auto typeWord = keywordName(ctx, ZONE, 1);
        std::array<Word, 8> conditioned{};
        packText("CONDITIONED", conditioned);
        DIAGMSG2(ctx, Msg2::CannotSpecifiedDueIncorrectValidHave, zoneName, keyword, typeWord, conditioned);
        return 0;
    }
    (void)s;
    // The ordinal is the zone's index in the list + 1, which leaves 0 free to mean no zone.
    return ordinal;
}

// System TYPE codes of the checks (codes of the SYSTEM-TYPE list).
constexpr std::int32_t kTypeNeedsNoConditionedZone = 1; // SUM: sums the zones' loads only
// The one type for which zoneChecks looks at the induced air zone. For all other types it looks at
// the terminal type of the zone itself.
constexpr std::int32_t kTypePIU = 23;
// System types whose conditioned zones may have casework; other types get a message.
constexpr std::initializer_list<std::int32_t> kCaseworkTypes = {2, 13, 14, 15, 18, 19, 21, 28};
// System types for which the zone in slot 1 is tested for lying in a sunspace.
constexpr std::initializer_list<std::int32_t> kSunspaceCheckTypes = {2, 17, 19, 26, 27, 29};
// Code of RETURN-AIR-PATH in the resolved values. The stored values hold a symbol row instead, so
// the two must not be mixed.
constexpr std::int32_t kReturnAirPlenumZones = 5;
constexpr std::int32_t kTerminalSVAV = 224;

// Issues messages only and alters no zone or block. The slot must be the final one, because two of
// the checks ask whether the zone is in slot 1. The caller sets the system as current; the
// function itself switches to the zone for the terminal checks.
void zoneChecks(ParsekContext& ctx, SystemsState& s, std::int32_t system, std::int32_t systemType, const ZoneInfo& zone,
    std::int32_t slot, const std::vector<ZoneInfo>& zones)
{
    const auto systemName = componentName(ctx, system);
    const auto zoneName = componentName(ctx, zone.component);
    const bool conditioned = zone.type == bdl::Code::ZONE_TYPE_CONDITIONED;
    // Tests the stored value, since zoneData has already replaced unset casework marks in
    // zone.values.
    if (conditioned && VALSET(at(zone.inForce, s.casework + 1))) {
        if (!isOneOf(systemType, kCaseworkTypes))
            DIAGMSG2(ctx, Msg2::IsNotSystemTypeAllowsRefrigerated, systemName);
        if (slot != 1)
            DIAGMSG2(ctx, Msg2::ToAllowRefrigerationZoneFirstZone, zoneName, systemName);
    }
    // Slot 1 belongs to the control zone, or without one to the first zone in slot order, so this
    // zone alone decides the check.
    if (isOneOf(systemType, kSunspaceCheckTypes) && slot == 1) {
        const Word spaceOrdinal = at(zone.values, s.zoneSpace);
        if (VALSET(spaceOrdinal) && spaceOrdinal >= 1 && spaceOrdinal <= count(ctx, SPACE)) {
            const std::int32_t space = ctx.command(SPACE).firstComponent() + spaceOrdinal - 1;
            const Word sunspace = at(resolvedValues(ctx, space, SPACE), bdl::Pos::SPACE::SUNSPACE);
            if (VALSET(sunspace) && sunspace != 0)
                DIAGMSG2(ctx, Msg2::BecauseSunspaceCannotControlZoneSystem, zoneName, systemName);
        }
    }
    context(ctx, ZONE, zone.component);
    if (!conditioned)
        return;
    const Word terminal = at(zone.values, s.terminalType);
    if (systemType != kTypePIU) {
        if (terminal != kTerminalSVAV && terminal != kMarkUnused)
            DIAGMSG2(ctx, Msg2::ZoneTerminalTypeOtherSvavOnly, zoneName);
        return;
    }
    const Word induced = at(zone.values, s.inducedAirZone);
    // Nothing to compare when the reference is unset or out of range, or when the zone names
    // itself.
    if (!VALSET(induced) || induced < 1 || induced > static_cast<Word>(zones.size()) ||
        zones[static_cast<std::size_t>(induced - 1)].component == zone.component)
        return;
    const ZoneInfo& other = zones[static_cast<std::size_t>(induced - 1)];
    const auto otherName = componentName(ctx, other.component);
    const Word otherTerminal = at(other.values, s.terminalType);
    // The comparison uses the resolved code, but the name in the message comes from inForce, since
    // codeName needs the symbol row.
    if (VALSET(otherTerminal) && otherTerminal != kTerminalSVAV)
        DIAGMSG2(ctx, Msg2::PiuInducedAirZone, zoneName, systemName, otherName,
            codeName(ctx, at(other.inForce, s.terminalType)));
    if (other.parent != system)
        DIAGMSG2(ctx, Msg2::PiuInducedAirZone2, zoneName, systemName, otherName, componentName(ctx, other.parent));
}

// Lays out one array: first NSYS blocks of NSS words, then NZD words for each zone, grouped by
// system. With 2 systems, NSS = 100, NZD = 50 and 3 and 2 zones, the assignments start at words
// 200 and 350 (from 0) and the total is 450. It needs s.IZ and s.IS, so zoneData must have run.
void systemBlocks(ParsekContext& ctx, SystemsState& s, std::vector<ZoneInfo>& zones)
{
    s.NSYS = count(ctx, SYSTEM);
    // Worked out in 64 bits so that the products can't overflow; the amount given to STORECHK is
    // cut to the size of ctx.ia, which keeps it within 32 bits.
    const std::int64_t total = static_cast<std::int64_t>(s.NSYS) * s.NSS + static_cast<std::int64_t>(s.NZD) * s.NZONE;
    STORECHK(ctx, static_cast<std::int32_t>(std::min<std::int64_t>(total, ctx.ia.size())));
    std::vector<Word> area(static_cast<std::size_t>(total), 0);
    const std::int32_t firstSystem = ctx.command(SYSTEM).firstComponent();
    namespace SB = stdfile::systemblock;
    const std::int32_t m = std::clamp(s.systemValueLength - (SB::kFirstValuePosition - 1), 0, SB::Values.count);
    std::int64_t assignment = static_cast<std::int64_t>(s.NSYS) * s.NSS; // 0-based word of the next system's first
    for (std::int32_t k = 0; k < s.NSYS; ++k) {
        const std::int32_t system = firstSystem + k;
        context(ctx, SYSTEM, system);
        // A system without a component block keeps a block of zeros and takes no assignment words,
        // as assignment is not moved on.
        if (componentBlock(ctx, system, SYSTEM) <= 0)
            continue;
        std::vector<Word> values = resolvedValues(ctx, system, SYSTEM);
        const Word typeWord = at(values, bdl::Pos::SYSTEM::TYPE);
        const std::int32_t systemType = VALSET(typeWord) ? typeWord : 0;
        const std::int32_t control =
            systemZoneReference(ctx, s, system, values, s.controlZone, bdl::KwNum::SYSTEM::CONTROL_ZONE, zones, true);
        // Called for its messages alone; the result is not used. The duct zone need not be
        // conditioned, unlike the control zone.
        systemZoneReference(ctx, s, system, values, s.ductZone, bdl::KwNum::SYSTEM::DUCT_ZONE, zones, false);

        SystemZones own;
        for (std::size_t z = 0; z < zones.size(); ++z) {
            if (zones[z].parent != system)
                continue;
            // A zone of none of the three types below is listed but not counted, so the three
            // counts may add up to less than the list.
            own.zones.push_back(z);
            if (zones[z].type == bdl::Code::ZONE_TYPE_CONDITIONED)
                ++own.conditioned;
            else if (zones[z].type == bdl::Code::ZONE_TYPE_UNCONDITIONED)
                ++own.unconditioned;
            else if (zones[z].type == bdl::Code::ZONE_TYPE_PLENUM)
                ++own.plenum;
        }
        const auto systemName = componentName(ctx, system);
        // The tests are chained so that a system without zones gets one message and not a second
        // one about conditioned zones.
        if (own.zones.empty())
            DIAGMSG2(ctx, Msg2::OneIsRequired, ctx.commandName(SYSTEM), systemName, ctx.commandName(ZONE));
        else if (own.conditioned == 0 && systemType != kTypeNeedsNoConditionedZone)
            DIAGMSG2(ctx, Msg2::OneIsRequired, ctx.commandName(SYSTEM), systemName, packed16("CONDITIONED ZONE"));

        // RETURN-AIR-PATH against the plenum zones.
        const Word path = at(values, s.returnAirPath);
        if (path == kReturnAirPlenumZones && own.plenum == 0) {
            const Word row = bdl::Row::RETURN_AIR_PATH_PLENUM_ZONES;
            DIAGMSG2(ctx, Msg2::InSystemButNoHaveSpecified, keywordName(ctx, SYSTEM, 17), codeName(ctx, row),
                codeName(ctx, row), systemName);
        } else if (own.plenum > 0 && path != kReturnAirPlenumZones) {
            // base + 2 * length + position is the word valuesInForce reads for that position. With
            // 10 header words, a length of 100 and position 17 it is 227 words past the block
            // start.
            const std::int32_t base = componentBlock(ctx, system, SYSTEM) + ctx.command(SYSTEM).headerWords();
            const std::int32_t length = ctx.command(SYSTEM).valueLength();
            if (s.returnAirPath >= 1 && s.returnAirPath <= length)
                ctx.ia[base + 2 * length + s.returnAirPath] = bdl::Row::RETURN_AIR_PATH_PLENUM_ZONES;
            // The resolved copy takes the code while ctx.ia takes the symbol row. This must come
            // before the block is filled, since the block is copied from values.
            if (s.returnAirPath >= 1 && s.returnAirPath <= static_cast<std::int32_t>(values.size()))
                values[static_cast<std::size_t>(s.returnAirPath - 1)] = kReturnAirPlenumZones;
            if (ctx.reader.diag.printLevel >= 2)
                DIAGMSG2(ctx, Msg2::InSystemSincePlenumZonesDefined, systemName);
        }

        // The system block.
        const stdfile::RecordView block(
            std::span<Word>(area).subspan(static_cast<std::size_t>(k) * s.NSS, static_cast<std::size_t>(s.NSS)));
        std::ranges::copy(systemName, block.span(SB::Name).begin());
        block.setInt(SB::Zones, static_cast<Word>(own.zones.size()));
        block.setInt(SB::Conditioned, own.conditioned);
        block.setInt(SB::Unconditioned, own.unconditioned);
        block.setInt(SB::Plenum, own.plenum);
        block.setInt(SB::ControlZone, control);
        // Positions in the block are absolute, counted from s.IS, while assignment counts from 0.
        // With IS = 1001, assignment = 200, NZD = 50, 2 conditioned zones and 1 unconditioned, the
        // three starts are 1201, 1301 and 1351.
        const std::int32_t first = s.IS + static_cast<std::int32_t>(assignment);
        const std::int32_t firstUnconditioned = first + own.conditioned * s.NZD;
        block.setInt(SB::FirstAssignment, first);
        block.setInt(SB::FirstUnconditioned, firstUnconditioned);
        block.setInt(SB::FirstPlenum, firstUnconditioned + own.unconditioned * s.NZD);
        block.setValue(SB::Type, at(values, SB::Type.position));
        // Written one higher than its code, so that an unset option (0) stays apart from an option
        // with code 0 (1).
        if (const Word option = at(values, bdl::Pos::SYSTEM::SIZING_OPTION); VALSET(option))
            block.setInt(SB::SizingOption, option + 1);
        for (std::int32_t i = 0; i < m; ++i)
            block.setValue(SB::Values, at(values, SB::kFirstValuePosition + i), i);

        // Slots: the CONTROL-ZONE first, then the conditioned, unconditioned
        // and plenum zones, then the others, each group in definition order.
        std::int32_t c1 = control > 0 ? 1 : 0;
        // Each counter holds the last slot before its group and is raised before use. With 3
        // conditioned zones A, B, C, control zone B, 1 unconditioned and 1 plenum, the counters
        // start at 1, 3, 4 and 5: B gets 1, A 2, C 3, the unconditioned zone 4 and the plenum 5.
        // This works only because a control zone is itself conditioned; otherwise the conditioned
        // group would run into the next one.
        std::int32_t c2 = own.conditioned;
        std::int32_t c3 = c2 + own.unconditioned;
        std::int32_t c4 = c3 + own.plenum;
        for (const std::size_t z : own.zones) {
            const ZoneInfo& zone = zones[z];
            std::int32_t slot = 0;
            // z counts from 0 and control from 1. The control zone must be caught before the type
            // tests, or it would take a second slot in its group.
            if (control > 0 && static_cast<std::int32_t>(z) + 1 == control)
                slot = 1;
            else if (zone.type == bdl::Code::ZONE_TYPE_CONDITIONED)
                slot = ++c1;
            else if (zone.type == bdl::Code::ZONE_TYPE_UNCONDITIONED)
                slot = ++c2;
            else if (zone.type == bdl::Code::ZONE_TYPE_PLENUM)
                slot = ++c3;
            else
                slot = ++c4;
            context(ctx, SYSTEM, system);
            zoneChecks(ctx, s, system, systemType, zone, slot, zones);
            // Offset of the slot in area: with NZD = 50, slot 3 lies 100 words after the system's
            // first. Inside this loop the name hides the function at.
            const std::int64_t at = assignment + static_cast<std::int64_t>(slot - 1) * s.NZD;
            if (slot >= 1 && at >= 0 && at < total) {
                // Keeps the view of the last assignment from reaching beyond the end of area.
                const auto words = static_cast<std::size_t>(std::min<std::int64_t>(s.NZD, total - at));
                // The assignment stores the absolute position of the zone's block, not its
                // ordinal, so s.IZ must be final by now.
                stdfile::RecordView(std::span<Word>(area).subspan(static_cast<std::size_t>(at), words))
                    .setInt(stdfile::zoneassignment::Zone, s.IZ + static_cast<std::int32_t>(z) * kNCZD);
            }
        }
        // Moves on by all zones of the system, including those of no counted type, because they
        // take slots too.
        assignment += static_cast<std::int64_t>(own.zones.size()) * s.NZD;
    }
    SectionRecords section{s.NSYS, area};
    writeStdRecord(ctx, section.countRecord());
    writeStdRecord(ctx, section.dataRecord());
    if (stdfile::reportarray::word(s.IREPRT, stdfile::reportarray::BuilderDumps) == 1)
        ARRDUMP(ctx, "SYSTEMS", section.dataRecord(), static_cast<std::int32_t>(section.dataRecord().size()));
    s.IP = s.IS + static_cast<std::int32_t>(total);
    context(ctx, 0, 0);
}

// The block of the systems parameters command: four words a keyword at the
// block position its keyword record names; words no keyword covers are 0.
void systemsParamsBlock(ParsekContext& ctx, SystemsState& s)
{
    const std::int32_t kind = s.systemsParamsKind;
    const std::int32_t length = std::max(0, ctx.command(kind).valueLength());
    // A missing command still writes its two records, with a count of 0 and a single zero word, so
    // the sequence of records stays the same.
    if (ctx.command(kind).firstComponent() == 0 || count(ctx, kind) == 0 || length == 0) {
        writeStdRecord(ctx, std::vector<Word>{0, 1});
        writeStdRecord(ctx, std::vector<Word>{0});
        return;
    }
    const std::int32_t component = ctx.command(kind).kindCode() != 0 ? ctx.command(kind).firstComponent() : 0;
    std::vector<Word> values = valuesInForce(ctx, component, kind);
    // Unset values are turned from marks into 0 before the copy, so that the block holds plain
    // values.
    ZEROMARKS(values, static_cast<int>(values.size()));
    STORECHK(ctx, length);
    std::vector<Word> block(static_cast<std::size_t>(length), 0);
    const std::int32_t first = ctx.command(kind).firstKeywordRow();
    for (std::int32_t i = 1; i <= ctx.command(kind).keywordsPerSet(); ++i) {
        const KeywordRec key = keywordRec(ctx, first + i - 1);
        if (!key.valid())
            continue;
        constexpr std::int32_t n = stdfile::systemsparams::kWordsPerKeyword;
        const std::int32_t p = key.unitClass();
        for (std::int32_t w = 0; w < n; ++w) {
            // For this command the unit class of a keyword serves as its place in the block,
            // counted from 1. With 4 words a keyword, class 3 and position 21, words 20 to 23 of
            // the values go to words 8 to 11. A class of 0 gives negative targets, which the
            // bounds test skips.
            const std::int32_t to = n * (p - 1) + w, from = key.position() - 1 + w;
            if (to >= 0 && to < length && from >= 0 && from < static_cast<std::int32_t>(values.size()))
                block[static_cast<std::size_t>(to)] = values[static_cast<std::size_t>(from)];
        }
    }
    writeStdRecord(ctx, std::vector<Word>{count(ctx, kind), length});
    writeStdRecord(ctx, block);
}

// Lists the same pointers and report array the header record holds. SYSBUILD calls it after the
// markers are cleared, so the listing shows the values as written.
void headerDump(ParsekContext& ctx, const SystemsState& s)
{
    const std::pair<const char*, std::int32_t> pointers[] = {{"NVECT  =", 0}, {"NSCHED =", 0}, {"NZONE  =", s.NZONE},
        {"NSYS   =", s.NSYS}, {"NPLANT =", 0}, {"NCZD   =", kNCZD}, {"NZD    =", s.NZD}, {"NSS    =", s.NSS},
        {"LPR    =", kLPR}, {"IZ     =", s.IZ}, {"IS     =", s.IS}, {"IP     =", s.IP}, {"IATT   =", s.IATT},
        {"ICURVE =", s.ICURVE}, {"NCURVE =", s.NCURVE}};
    for (const auto& [label, value] : pointers)
        listingRecord(ctx, std::string(" ") + label + std::to_string(value));
    listingRecord(ctx, " REPORT ARRAY :");
    // The 37 words are listed in rows of 15, 15 and 7, each with a line of indices above the
    // values.
    for (const auto& [from, to] : {std::pair{1, 15}, std::pair{16, 30}, std::pair{31, 37}}) {
        std::string indices, values;
        for (int i = from; i <= to; ++i) {
            const std::string a = std::to_string(i), b = std::to_string(s.IREPRT[static_cast<std::size_t>(i - 1)]);
            // Right-aligns in five columns: 12 gets three blanks. The min keeps the unsigned
            // difference from wrapping for longer numbers, which then simply widen the row.
            indices += std::string(5 - std::min<std::size_t>(5, a.size()), ' ') + a;
            values += std::string(5 - std::min<std::size_t>(5, b.size()), ' ') + b;
        }
        listingRecord(ctx, indices);
        listingRecord(ctx, values);
    }
    const auto id = runIdentification(ctx);
    // runIdentification stores the run number as a real, so it is read as one and cut to an
    // integer. A single digit gets a blank before it: RUN 7, but RUN12.
    const std::string run = std::to_string(static_cast<int>(REALVIEW(id[7])));
    listingRecord(
        ctx, " " + unpackText(WordsIn(id.data(), 7), 28) + " RUN" + std::string(run.size() < 2 ? 1 : 0, ' ') + run);
}

} // namespace

// delete needs the complete type here to run the destructor of the state.
void SystemsStateDelete::operator()(SystemsState* state) const { delete state; }

// Created on first use and kept by the context, so what one step stores is still there for the
// next.
SystemsState& systemsState(ParsekContext& ctx)
{
    if (!ctx.systems)
        ctx.systems.reset(new SystemsState());
    return *ctx.systems;
}

// A component block holds its header words, then three runs of valueLength words each; the third
// has the values in force, and the + 1 leads to its first word. Returns a copy, so changing it
// leaves ctx.ia as it was. Without a block, or when the range is not inside ctx.ia, each value is
// kMarkRequired.
std::vector<Word> valuesInForce(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    const std::int32_t length = std::max(0, ctx.command(kind).valueLength());
    std::vector<Word> v(static_cast<std::size_t>(length), kMarkRequired);
    const std::int32_t block = componentBlock(ctx, component, kind);
    const std::int32_t from = block + ctx.command(kind).headerWords() + 2 * length + 1;
    if (block > 0 && length > 0 && ctx.ia.contains(from, length))
        std::ranges::copy(ctx.ia.span(from, length), v.begin());
    return v;
}

// Turns a symbol row into a component number: with a first component of 40, ordinal 3 gives 42.
// Returns 0 when the row is out of range, the symbol belongs to another kind of command, or its
// ordinal exceeds the count.
std::int32_t referencedComponent(ParsekContext& ctx, Word symbol, std::int32_t kind)
{
    if (!VALSET(symbol) || symbol < 1 || symbol > ctx.tables.symbolControl[0])
        return 0;
    const SymbolRec s = symbolRec(ctx, symbol);
    if (!s.valid() || s.kindCode() != ctx.command(kind).kindCode() || s.ordinal() < 1 || s.ordinal() > count(ctx, kind))
        return 0;
    return ctx.command(kind).firstComponent() + s.ordinal() - 1;
}

// Words 0 to 6 hold header text and word 7 the run number as a real; the last two stay 0.
std::array<Word, 10> runIdentification(ParsekContext& ctx)
{
    std::array<Word, 10> id{};
    std::copy_n(ctx.run.main.headerWords.begin(), 7, id.begin());
    id[7] = realWord(static_cast<float>(ctx.run.main.runNumber[1]));
    return id;
}

std::array<Word, 50> runTitleBlock(ParsekContext& ctx)
{
    std::array<Word, 50> title{};
    for (std::size_t line = 0; line < 5; ++line)
        packText(ctx.run.main.titleLines[line], WordsOut(title.data() + 10 * line, 10));
    if (count(ctx, TITLE) == 0)
        return title;
    const std::int32_t component = ctx.command(TITLE).kindCode() != 0 ? ctx.command(TITLE).firstComponent() : 0;
    const std::int32_t block = componentBlock(ctx, component, TITLE);
    const std::int32_t length = std::min<std::int32_t>(ctx.command(TITLE).valueLength(), 50);
    const std::int32_t base = block + ctx.command(TITLE).headerWords();
    // The first run of the block holds a status for each value; only a status of 5 to 8 lets the
    // value replace the run's word. The offset to the values uses the full valueLength, not the
    // length cut to 50, because the runs are stored at full size.
    for (std::int32_t k = 1; block > 0 && k <= length; ++k)
        if (const std::int32_t st = BITSGET(1, 5, ctx.ia[base + k]); st >= 5 && st <= 8)
            title[static_cast<std::size_t>(k - 1)] = ctx.ia[base + 2 * ctx.command(TITLE).valueLength() + k];
    return title;
}

// Does nothing when the command already has a component. Otherwise it makes one and lets the
// reader and the default check fill it, so that a later step such as reportArrayFrom finds values
// to read.
void defaultNamelessCommand(ParsekContext& ctx, std::int32_t kind)
{
    if (count(ctx, kind) > 0)
        return;
    context(ctx, kind, 0);
    DIAGMSG2(ctx, Msg2::NoValueDefaultAssumed, ctx.commandName(kind));
    TOKBACK(ctx);
    const std::int32_t component = NEWCOMP(ctx, kind, 0);
    ctx.reader.current.component = component;
    componentReaders().read(ctx, component, kind, 0);
    componentReaders().typeModule(ctx, component, kind, 0, TypeMode::DefaultAndCheck);
    // With the count at 1 the command is treated as given, and a repeated call returns at once.
    ctx.commandRow(kind).componentCount() = 1;
    context(ctx, 0, 0);
}

void reportArrayFrom(ParsekContext& ctx, std::int32_t kind, std::array<std::int32_t, kReportArrayWords>& reportArray)
{
    // Words beyond the command's length, or the whole array when there is no component, stay 0.
    reportArray.fill(0);
    const std::int32_t length = std::min(ctx.command(kind).valueLength(), kReportArrayWords);
    const std::int32_t component = ctx.command(kind).kindCode() != 0 ? ctx.command(kind).firstComponent() : 0;
    const std::int32_t from = VALPOS(ctx, component, kind, 1);
    if (count(ctx, kind) > 0 && length > 0 && ctx.ia.contains(from, length))
        for (std::int32_t i = 0; i < length; ++i)
            reportArray[static_cast<std::size_t>(i)] = ctx.ia[from + i];
    // RPTLIST gets no array of its own: the request words are placed in the context tables for it,
    // and whatever it leaves there is copied back.
    std::copy_n(reportArray.begin(), kReportRequestWords, ctx.tables.reportRequest.begin());
    RPTLIST(ctx);
    std::copy_n(ctx.tables.reportRequest.begin(), kReportRequestWords, reportArray.begin());
}

void clearReportMarkers(std::array<std::int32_t, kReportArrayWords>& reportArray)
{
    // All 37 words: the last one reaches the simulation programs too.
    ZEROMARKS(reportArray, kReportArrayWords);
}

// Each step relies on positions set by the one before, so the order must be kept. An input that
// asks for no systems returns before anything is written.
void SYSBUILD(ParsekContext& ctx)
{
    SystemsState& s = systemsState(ctx);
    // A loads-only input (no systems section, no SYSTEM or ZONE) has no
    // systems or plant part; anything else must have both commands.
    s.systemsAsked = ctx.run.main.currentProgram >= 2 || count(ctx, SYSTEM) > 0 || count(ctx, ZONE) > 0;
    if (!s.systemsAsked)
        return;
    for (const std::int32_t kind : {SYSTEM, ZONE}) {
        context(ctx, kind, 0);
        if (count(ctx, kind) == 0)
            DIAGMSG2(ctx, Msg2::CommandRequired, ctx.commandName(kind));
    }
    context(ctx, 0, 0);
    defaultNamelessCommand(ctx, SYSTEMS_REPORT);
    reportArrayFrom(ctx, SYSTEMS_REPORT, s.IREPRT);
    // Missing commands and bad report requests stop the build here, before its first record.
    if (ctx.reader.diag.abortCount > 0)
        return;

    namespace R = stdfile::reportarray;
    // Both lengths must be final before systemBlocks lays out its area. They are rebuilt from the
    // base lengths NSS0 and NZD0, so a second call does not add the report words twice.
    s.NSS = s.NSS0 +
        (stdfile::reportarray::word(s.IREPRT, R::SystemReportWords) != 0 ? stdfile::systemblock::kReportWords : 0);
    s.NZD = s.NZD0 +
        (stdfile::reportarray::word(s.IREPRT, R::ZoneReportWords) != 0 ? stdfile::zoneassignment::kReportWords : 0);
    s.IZ = s.IS = s.IP = 0;
    s.ICURVE = 1;
    const SectionRecords fits = CFITSYS(ctx);
    writeStdRecord(ctx, fits.countRecord());
    writeStdRecord(ctx, fits.dataRecord());
    s.NCURVE = fits.count;
    // Without curves one word is still set aside. If kWords were 20, two curves would put IZ at
    // 41, and no curves would put it at 2.
    s.IZ = s.ICURVE + stdfile::curvefit::kWords * s.NCURVE + (s.NCURVE == 0 ? 1 : 0);

    std::vector<ZoneInfo> zones;
    zoneData(ctx, s, zones);
    systemBlocks(ctx, s, zones);
    systemsParamsBlock(ctx, s);
    // Last word of the system area, one less than s.IP. With IS = 1001 and 450 words it is 1450,
    // and IATT is 1451.
    s.LASTW = s.IS + s.NSYS * s.NSS + s.NZD * s.NZONE - 1;
    s.IATT = s.LASTW + 1;
    // Errors found by the zone and system checks stop the build here: the section records are
    // already written, but no header follows.
    if (ctx.reader.diag.abortCount > 0)
        return;

    clearReportMarkers(s.IREPRT);
    namespace H = stdfile::systemsheader;
    // Written last although it describes the areas before it, because their positions and counts
    // are known only now.
    std::vector<Word> header(H::kWords, 0);
    const stdfile::RecordView h(header);
    h.setInt(H::LASTW, s.LASTW);
    h.setInt(H::NZONE, s.NZONE);
    h.setInt(H::NSYS, s.NSYS);
    h.setInt(H::NPLANT, 0);
    h.setInt(H::NCZD, kNCZD);
    h.setInt(H::NZD, s.NZD);
    h.setInt(H::NSS, s.NSS);
    h.setInt(H::LPR, kLPR);
    h.setInt(H::IZ, s.IZ);
    h.setInt(H::IS, s.IS);
    h.setInt(H::IP, s.IP);
    h.setInt(H::IATT, s.IATT);
    h.setInt(H::ICURVE, s.ICURVE);
    h.setInt(H::NCURVE, s.NCURVE);
    std::ranges::copy(s.IREPRT, h.span(H::IREPRT).begin());
    std::ranges::copy(runIdentification(ctx), h.span(H::RunId).begin());
    std::ranges::copy(runTitleBlock(ctx), h.span(H::Title).begin());
    writeStdRecord(ctx, header);
    if (stdfile::reportarray::word(s.IREPRT, R::BuilderDumps) == 1)
        headerDump(ctx, s);
}

} // namespace parsek
