/*
 * Checks one SPACE after its values are set and fills in the values that follow from others. The
 * steps depend on their order: the lighting method decides which inputs count, LTGCALC then turns
 * them into power and illuminance, and the load totals are summed from that result. After this a
 * missing weighting-factor component is created and the ways of giving the floor shape are checked
 * against each other. The values are changed in place in ctx.ia, and the reader's current command
 * is switched to the space for the messages and restored at the end.
 */
#include "components/SpaceCheck.h"

#include "bdl/BDLKeys.h"
#include "control/Diagnostics.h"
#include "control/Listings.h"
#include "control/Server.h"
#include "control/Storage.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "data/Lighting.h"
#include "data/SurfaceData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace parsek {

using namespace bdl::Cmd;
namespace SP = bdl::Pos::SPACE;

namespace {

std::array<Word, 4> name16(std::string_view text)
{
    std::array<Word, 4> w{};
    packText(text, w);
    return w;
}

std::array<Word, 2> name8(std::string_view text)
{
    std::array<Word, 2> w{};
    packText(text, w);
    return w;
}

// A view of one space's block. The index k is a value position, the same for the three arrays;
// value() and at() reach the values in force, and status() the status word of the same position.
struct SpaceCheck
{
    ParsekContext& ctx;
    std::int32_t component;
    ComponentValues space;
    std::int32_t length;
    std::int32_t header;

    Word& value(std::int32_t k) { return ctx.ia[space.origin + k]; }
    // A value read, not written: through the constant view.
    Word at(std::int32_t k) const { return std::as_const(ctx.ia)[space.origin + k]; }
    bool holds(std::int32_t k) const { return VALSET(at(k)); }
    std::int32_t status(std::int32_t k) { return BITSGET(1, 5, ctx.ia[space.block + header + k]); }
    // The offset of 2 * length passes the status and given arrays, so the test is made on the
    // values in force.
    std::int32_t present(std::int32_t k)
    {
        Word w = 0;
        return VALSTAT(ctx, component, header, k, 2 * length, w);
    }
    // Lighting data comes in groups of five consecutive words, one for each possible lighting
    // system, so one call marks a whole group.
    void fill(std::int32_t first, Word marker)
    {
        for (std::int32_t k = 0; k < 5; ++k)
            value(first + k) = marker;
    }
};

} // namespace

void SPCHECK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, TypeMode mode)
{
    const std::int32_t ordinal = component - ctx.command(kind).firstComponent() + 1;
    SpaceCheck s{ctx, component, CMPVALORG(ctx, kind, ordinal), ctx.command(kind).valueLength(),
        ctx.command(kind).headerWords()};
    // The last word written below is TASK_TOT_W_AREA, so a shorter value array must not get past
    // this point. Nothing has been changed yet, so this return needs no restoring.
    if (!s.space.valid() || mode == TypeMode::DefaultOnly || s.length < SP::TASK_TOT_W_AREA)
        return;
    const CurrentCommand saved = ctx.reader.current;
    ctx.reader.current.kind = kind;
    ctx.reader.current.component = component;
    // The number of class 1 messages so far. A later count that differs means this check has
    // reported such an error, and the lighting calculation is then left out.
    std::int32_t gate = ctx.reader.diag.classCount[1];

    if (s.status(SP::WEIGHTING_FACTOR) == 5 && s.status(SP::FLOOR_WEIGHT) == 5)
        DIAGMSG2(ctx, Msg2::Incompatible, name16("WEIGHTING-FACTOR"), name16("FLOOR-WEIGHT"));
    if (mode == TypeMode::CheckOnly && ctx.tables.reportRequest.size() > 34 && ctx.tables.reportRequest[34] == 1)
        ARRDUMP(ctx, "ValArray After  Exps", ctx.ia.span(s.space.block + s.header + 1, 3 * s.length), 3 * s.length);

    const float area = spaceArea(ctx, s.space);
    const std::int32_t method = symbolCode(ctx, s.value(SP::LTG_SPEC_METHOD));
    const auto areaNeeded = [&](std::string_view how) {
        DIAGMSG2(ctx, Msg2::IfThenSpecified, name16("LTG-SPEC-METHOD"), name16(how), name16("AREA"));
    };
    if (method == 1 || method == 2) {
        const std::string_view how = method == 1 ? "LUMINAIRE-COUNT" : "ILLUMINANCE";
        const std::string_view each = method == 1 ? "NO-OF-LUMINAIRES" : "ELEC-ILLUMINANCE";
        if (!s.holds(SP::LIGHTING_SYSTEM)) {
            DIAGMSG2(ctx, Msg2::IfThenSpecified, name16("LTG-SPEC-METHOD"), name16(how), name16("LIGHTING-SYSTEM"));
        } else {
            // The given group for the chosen method stays; the other method's group and the power
            // groups are cleared to markers, because power is to come from LTGCALC and not from
            // the user's input.
            s.fill(SP::LIGHTING_KW, kMarkNoDefault);
            s.fill(method == 1 ? SP::ELEC_ILLUMINANCE : SP::NO_OF_LUMINAIRES, kMarkNoDefault);
            s.fill(SP::LIGHTING_W_AREA, kMarkUnused);
            const std::int32_t given = method == 1 ? SP::NO_OF_LUMINAIRES : SP::ELEC_ILLUMINANCE;
            // Systems are filled from the front, so the first empty one ends the scan. The first
            // system without its count or illuminance gives the message, and the scan stops there.
            for (std::int32_t k = 0; k < 5; ++k) {
                if (!s.holds(SP::LIGHTING_SYSTEM + k))
                    break;
                if (!s.holds(given + k)) {
                    DIAGMSG2(ctx, Msg2::IfThenDefinedEach, name16("LTG-SPEC-METHOD"), name16(how), name16(each),
                        name16("lighting system"));
                    break;
                }
            }
            // Both methods divide by the floor area: without one there is
            // nothing to compute.
            if (!(area > 0.0f) && ctx.reader.diag.classCount[1] == gate)
                areaNeeded(how);
        }
    } else if (method == 0) {
        s.fill(SP::LIGHTING_SYSTEM, kMarkUnused);
        s.fill(SP::NO_OF_LUMINAIRES, kMarkUnused);
        s.fill(SP::ELEC_ILLUMINANCE, kMarkUnused);
    }

    if (s.holds(SP::LIGHTING_SYSTEM) && ctx.reader.diag.classCount[1] == gate) {
        const bool idle = ctx.run.runState == RunState::Idle;
        // The results replace the count, illuminance and power of the five places, the given group
        // included. Power comes in watts and is stored in kilowatts: 400 becomes 0.4.
        const LightingResult l = LTGCALC(ctx, idle ? 2 : 1, ordinal);
        for (std::int32_t k = 0; k < 5; ++k) {
            const auto u = static_cast<std::size_t>(k);
            s.value(SP::NO_OF_LUMINAIRES + k) = realWord(l.count[u]);
            s.value(SP::ELEC_ILLUMINANCE + k) = realWord(l.illuminance[u]);
            s.value(SP::LIGHTING_KW + k) = realWord(l.power[u] * 0.001f);
        }
        // With daylighting on, the set points should agree with the calculated illuminance. This
        // is done in the idle run state only, and the second point is left alone when its
        // reference point is marked kMarkSimCalc.
        if (symbolCode(ctx, s.value(SP::DAYLIGHTING)) == 1 && idle) {
            for (const std::int32_t point : {1, 2}) {
                Word& setPoint = s.value(point == 1 ? SP::LIGHT_SET_POINT1 : SP::LIGHT_SET_POINT2);
                if (point == 2 && s.value(SP::LIGHT_REF_POINT2) == kMarkSimCalc)
                    continue;
                const float old = realOr(setPoint, 0.0f);
                // A difference of up to 1.0 is accepted: a set point of 50 stays with a calculated
                // 50.8 but is replaced, with a message, by 52. An unset point counts as 0.
                if (std::fabs(old - l.totalIlluminance) <= 1.0f)
                    continue;
                const Word n[1] = {point};
                const Word before[1] = {realWord(old)};
                const Word after[1] = {realWord(l.totalIlluminance)};
                DIAGMSG2(ctx, Msg2::DaylightingSetPointFcSpaceWill, n, before, recordName(ctx, component), after);
                setPoint = realWord(l.totalIlluminance);
            }
        }
    }

    // Load totals; the per-area totals only for a space with floor area.
    float totals[3] = {0.0f, 0.0f, 0.0f};
    // Absolute and per-area loads add up when both are present. With an area of 1000, 0.4 kW and
    // 1.5 W per unit of area give 0.4 + 1.5 = 1.9 kW. Without floor area the per-area part is left
    // out.
    const auto add = [&](float& total, std::int32_t kw, std::int32_t perArea) {
        if (s.holds(kw))
            total += realOr(s.at(kw), 0.0f);
        if (s.holds(perArea) && area > 0.0f)
            total += realOr(s.at(perArea), 0.0f) * area * 0.001f;
    };
    // Must follow the lighting calculation, whose power values are part of the first total.
    for (std::int32_t k = 0; k < 5; ++k) {
        add(totals[0], SP::LIGHTING_KW + k, SP::LIGHTING_W_AREA + k);
        add(totals[1], SP::EQUIPMENT_KW + k, SP::EQUIPMENT_W_AREA + k);
    }
    add(totals[2], SP::TASK_LIGHTING_KW, SP::TASK_LT_W_AREA);
    const std::int32_t kwWords[3] = {SP::LTG_TOTAL_KW, SP::EQP_TOTAL_KW, SP::TASK_TOTAL_KW};
    for (int i = 0; i < 3; ++i) {
        s.value(kwWords[i]) = realWord(totals[i]);
        // Relies on the per-area total being the word right after its kW total. The factor turns
        // kW into W: 1.9 kW on an area of 1000 gives 1.9. A space without area gets 0, which
        // avoids the division.
        s.value(kwWords[i] + 1) = realWord(area > 0.0f ? totals[i] * 1000.0f / area : 0.0f);
    }

    // A space that names no weighting-factor component gets one of its own,
    // "Weighting Factor" and its number in four columns.
    if (!s.holds(SP::WEIGHTING_FACTOR)) {
        char text[40];
        std::snprintf(text, sizeof text, "Weighting Factor%4d", ctx.command(WEIGHTING_FACTOR).componentCount() + 1);
        std::array<Word, kNameWords> name{};
        packText(text, name);
        std::int32_t wfKind = WEIGHTING_FACTOR, wf = 0;
        // Making it makes it the current component; the checks below are the
        // space's, and their messages name the space.
        const auto space = ctx.reader.current;
        SRVCOMP(ctx, wfKind, wf, name, false);
        ctx.reader.current = space;
        const ComponentRec rec = wf > 0 ? componentRec(ctx, wf) : ComponentRec{};
        if (rec.valid())
            s.value(SP::WEIGHTING_FACTOR) = rec.nameSymbol();
    }

    // Floor area can come from a polygon, from AREA, or from DEPTH and WIDTH, where one of the two
    // is enough to count. The pairs are tested separately, so a space that uses the three ways
    // gets three messages.
    const bool polygon = s.present(SP::POLYGON) > 0, given = s.present(SP::AREA) > 0;
    const bool plan = s.present(SP::DEPTH) > 0 || s.present(SP::WIDTH) > 0;
    const auto conflict = [&](std::string_view a, std::string_view b) {
        DIAGMSG2(ctx, Msg2::IfCannotBeUsed, name16(a), name8(" INPUT  "), name16(b));
    };
    if (polygon && given)
        conflict("POLYGON", "AREA");
    if (polygon && plan)
        conflict("POLYGON", "WIDTH AND DEPTH");
    if (given && plan)
        conflict("AREA", "WIDTH AND DEPTH");
    ctx.reader.current = saved;
    (void)gate;
}

} // namespace parsek
