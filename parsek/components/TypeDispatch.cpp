#include "components/TypeDispatch.h"

#include "bdl/BDLKeys.h"
#include "components/ConstructionCheck.h"
#include "components/CurveFitCheck.h"
#include "components/EconomicsModule.h"
#include "components/LayersModule.h"
#include "components/LightingSystemCheck.h"
#include "components/PlantChecks.h"
#include "components/PolygonCheck.h"
#include "components/SpaceCheck.h"
#include "components/SystemChecks.h"
#include "components/WallCheck.h"
#include "components/WindowDoorCheck.h"
#include "components/WindowLayers.h"
#include "control/ComponentData.h"
#include "control/Defaults.h"
#include "control/Diagnostics.h"
#include "control/LibraryFetch.h"
#include "control/Pending.h"
#include "control/Tables.h"
#include "data/ReportData.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace parsek {

namespace {

using namespace bdl::Cmd;

enum class Module {
    None,
    Standard,
    StandardTypeOnly,
    SpaceCheck,
    WallCheck,
    WindowDoor,
    LayerCheck,
    Construction,
    CompBuild,
    ReportBlock,
    LikeType,
    Layers,
    Polygon,
    LightingSystem,
    SystemMod,
    ZoneMod,
    CurveFit,
    Economics
};

struct ModuleRow
{
    Module module;
    const char* name;
};

std::string_view nameOf(Module m)
{
    switch (m) {
    case Module::None:
        return {};
    case Module::Standard:
    case Module::StandardTypeOnly:
        return "STDMODULE";
    case Module::SpaceCheck:
        return "SPCHECK";
    case Module::WallCheck:
        return "WALLCHK";
    case Module::WindowDoor:
        return "WINDOOR";
    case Module::LayerCheck:
        return "LAYERCHK";
    case Module::Construction:
        return "CONSCHK";
    case Module::CompBuild:
        return "CMPBUILD";
    case Module::ReportBlock:
        return "RPTBLOCK";
    case Module::LikeType:
        return "LIKETYPECHK";
    case Module::Layers:
        return "LAYERSMOD";
    case Module::Polygon:
        return "POLYCHK";
    case Module::LightingSystem:
        return "LTGSYSCHK";
    case Module::SystemMod:
        return "SYSTEMMOD";
    case Module::ZoneMod:
        return "ZONEMOD";
    case Module::CurveFit:
        return "CFITCHK";
    case Module::Economics:
        return "ECOMOD";
    }
    return {};
}

bool in(std::int32_t k, std::initializer_list<std::int32_t> kinds)
{
    return std::find(kinds.begin(), kinds.end(), k) != kinds.end();
}

// The processing table, tested row by row as the rows stand.
Module processModule(std::int32_t k)
{
    if (k == SPACE)
        return Module::SpaceCheck;
    if (in(k, {EXTERIOR_WALL, UNDERGROUND_WALL, INTERIOR_WALL}))
        return Module::WallCheck;
    if (in(k, {WINDOW, DOOR}))
        return Module::WindowDoor;
    if (in(k,
            {SITE_PARAMETERS, BUILDING_SHADE, DESIGN_DAY, FIXED_SHADE, BUILD_PARAMETERS, RUN_PERIOD, WEIGHTING_FACTOR,
                SCHEDULE, DAY_SCHEDULE, WEEK_SCHEDULE, FLOOR, TITLE, 83, 85}))
        return Module::Standard;
    if (k == SPACE_CONDITIONS)
        return Module::StandardTypeOnly;
    if (k == GLASS_TYPE)
        return Module::Standard;
    // Holiday sets and glass records have no checks of their own: the
    // standard module puts their values in force.
    if (in(k, {HOLIDAYS, GLASS_TYPE_CODE}))
        return Module::Standard;
    if (k == WINDOW_LAYER)
        return Module::LayerCheck;
    if (k == CONSTRUCTION)
        return Module::Construction;
    if (k == MATERIAL)
        return Module::Standard;
    if (in(k, {LOADS_REPORT, SYSTEMS_REPORT, 81, 88}))
        return Module::CompBuild;
    if (k == REPORT_BLOCK)
        return Module::ReportBlock;
    if (k == HOURLY_REPORT)
        return Module::LikeType;
    if (k == LAYERS)
        return Module::Layers;
    if (k == POLYGON)
        return Module::Polygon;
    if (k == 84)
        return Module::LightingSystem;
    if (k == SYSTEM)
        return Module::SystemMod;
    if (k == ZONE)
        return Module::ZoneMod;
    if (k == CURVE_FIT)
        return Module::CurveFit;
    if ((k >= 63 && k <= 80) || k == 82 || k == 86 || k == 87)
        return Module::Standard;
    if (in(k, {UTILITY_RATE, BLOCK_CHARGE, RATCHET}))
        return Module::Economics;
    if (k >= 93)
        return Module::Standard;
    return Module::None;
}

// The processing table read once for every command kind: the dispatch looks
// a kind up for every component read.
Module processModuleOf(std::int32_t k)
{
    static const auto kTable = [] {
        std::array<Module, kMaxCommands + 1> t{};
        for (std::int32_t kind = 0; kind <= kMaxCommands; ++kind)
            t[static_cast<std::size_t>(kind)] = processModule(kind);
        return t;
    }();
    return k >= 0 && k <= kMaxCommands ? kTable[static_cast<std::size_t>(k)] : processModule(k);
}

// The defaulting table: every kind without a module of its own is defaulted
// by the standard module.
Module defaultModule(std::int32_t k)
{
    if (k == GLASS_TYPE)
        return Module::Standard;
    if (k == CONSTRUCTION)
        return Module::Construction;
    if (k == LAYERS)
        return Module::Layers;
    if (k == MATERIAL)
        return Module::Standard;
    if (k == SPACE)
        return Module::SpaceCheck;
    if (in(k, {EXTERIOR_WALL, UNDERGROUND_WALL, INTERIOR_WALL}))
        return Module::WallCheck;
    if (in(k, {WINDOW, DOOR}))
        return Module::WindowDoor;
    if (k == REPORT_BLOCK)
        return Module::ReportBlock;
    if (k == HOURLY_REPORT)
        return Module::LikeType;
    if (k == POLYGON)
        return Module::Polygon;
    if (k == SYSTEM)
        return Module::SystemMod;
    if (k == ZONE)
        return Module::ZoneMod;
    if (k == CURVE_FIT)
        return Module::CurveFit;
    if (k == WINDOW_LAYER)
        return Module::LayerCheck;
    if (k == 84)
        return Module::LightingSystem;
    if (in(k, {UTILITY_RATE, BLOCK_CHARGE, RATCHET}))
        return Module::Economics;
    return Module::Standard;
}

// The TYPE ordinal of a component from its first value, for the status codes given.
std::int32_t typeOrdinal(const ParsekContext& ctx, std::int32_t statusPos, std::int32_t length,
    std::initializer_list<std::int32_t> givenCodes, std::initializer_list<std::int32_t> effectiveCodes)
{
    const auto& ia = ctx.ia;
    if (!ia.contains(statusPos, 2 * length + 1))
        return 1;
    const std::int32_t s = BITSGET(1, 5, ia[statusPos]);
    Word value = kMarkRequired;
    if (in(s, givenCodes))
        value = ia[statusPos + length];
    else if (in(s, effectiveCodes))
        value = ia[statusPos + 2 * length];
    if (!VALSET(value) || value < 1 || value > ctx.tables.symbolControl[0])
        return 1;
    return std::max(1, symbolAt(ctx, value).ordinal());
}

// The keyword position that word 1 of the value arrays of a keyword set
// holds: 1, but a sub-command's arrays begin at its first keyword's position.
std::int32_t arraysBase(const ParsekContext& ctx, std::int32_t firstKeywordRow)
{
    const KeywordRec first = keywordRec(ctx, firstKeywordRow);
    return first.valid() ? std::max(1, first.position()) : 1;
}

// A component's row, read through the constant view: the dispatch only
// reads it.
bdlkey::ComponentRow<const Word> componentRead(const ParsekContext& ctx, std::int32_t component)
{
    return gridRec<bdlkey::ComponentRow<const Word>>(ctx, component);
}

void runModule(
    ParsekContext& ctx, Module m, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode)
{
    using WithRefs = void (*)(ParsekContext&, std::int32_t, std::int32_t, const RefArrays&, TypeMode);
    using AfterStandard = void (*)(ParsekContext&, std::int32_t, std::int32_t, TypeMode);
    // The modules that take the kind's reference arrays and do all the work.
    static constexpr std::array<std::pair<Module, WithRefs>, 9> kWithRefs{{
        {Module::LayerCheck, LAYERCHK},
        {Module::Layers, LAYERSMOD},
        {Module::CurveFit, CFITCHK},
        {Module::WallCheck, WALLCHK},
        {Module::WindowDoor, WINDOOR},
        {Module::Construction, CONSCHK},
        {Module::LikeType, LIKETYPECHK},
        {Module::Polygon, POLYCHK},
        {Module::LightingSystem, LTGSYSCHK},
    }};
    // The kinds defaulted as by the standard module, then given their own checks.
    static constexpr std::array<std::pair<Module, AfterStandard>, 6> kAfterStandard{{
        {Module::SpaceCheck, SPCHECK},
        {Module::ReportBlock, RPTBLOCK},
        {Module::SystemMod, SYSTEMMOD},
        {Module::ZoneMod, ZONEMOD},
        {Module::Economics, ECOMOD},
        {Module::CompBuild, CMPBUILD},
    }};
    const auto served = [m](const auto& table) {
        return std::ranges::find(table, m, [](const auto& row) { return row.first; });
    };
    switch (m) {
    case Module::None:
        return;
    case Module::Standard:
        STDMODULE(ctx, component, kind, 0, ref, mode);
        return;
    case Module::StandardTypeOnly:
        STDMODULE(ctx, component, kind, 1, ref, mode);
        return;
    case Module::LayerCheck:
    case Module::Layers:
    case Module::CurveFit:
    case Module::WallCheck:
    case Module::WindowDoor:
    case Module::Construction:
    case Module::LikeType:
    case Module::Polygon:
    case Module::LightingSystem:
        if (const auto row = served(kWithRefs); row != kWithRefs.end()) {
            row->second(ctx, component, kind, ref, mode);
            return;
        }
        break;
    case Module::SpaceCheck:
    case Module::ReportBlock:
    case Module::SystemMod:
    case Module::ZoneMod:
    case Module::Economics:
    case Module::CompBuild:
        if (const auto row = served(kAfterStandard); row != kAfterStandard.end()) {
            STDMODULE(ctx, component, kind, 0, ref, mode);
            row->second(ctx, component, kind, mode);
            return;
        }
        break;
    }
    // Every module is served above (the compiler names one that is not); a
    // value outside them is a fault of this program: the export stops and
    // reports it on the listing and the log.
    throw std::logic_error("the type dispatch has no module " + std::to_string(static_cast<int>(m)) + " for command " +
        unpackTrimmed(ctx.commandName(kind)));
}

void dispatch(ParsekContext& ctx, Module m, std::int32_t component, std::int32_t kind, bool process, TypeMode mode)
{
    const std::int32_t saved = ctx.ia.capacityInForce();
    if (process && ctx.run.pendingFetchHead > 0)
        DFTPEND(ctx);
    // The wall check and the LIKE-type check write into the reference
    // arrays; every other module only reads them.
    const bool written = m == Module::WallCheck || m == Module::LikeType;
    const RefArrays ref = REFLOCATE(ctx, component, kind, written ? ReferenceUse::Written : ReferenceUse::ReadOnly);
    runModule(ctx, m, component, kind, ref, mode);
    // Whatever the scratch area took is given back as it is: each user of
    // it writes the words it takes before it reads them.
    ctx.ia.setCapacityInForce(saved);
    if (process && ctx.run.pendingFetchHead > 0)
        DFTPEND(ctx);
}

} // namespace

std::int32_t moduleCheckBlock(
    ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode)
{
    // In mode 2 the standard module fills nothing but still takes the
    // component's TYPE for the checks that follow.
    STDMODULE(ctx, component, kind, 0, ref, mode);
    return mode == TypeMode::DefaultOnly ? 0 : std::max(0, componentBlock(ctx, component, kind));
}

std::string_view typeModuleName(std::int32_t kind, bool defaulting)
{
    return nameOf(defaulting ? defaultModule(kind) : processModule(kind));
}

RefArrays REFLOCATE(ParsekContext& ctx, std::int32_t component, std::int32_t kind, ReferenceUse use)
{
    RefArrays ref;
    ctx.reader.current.typeCode = 1;
    const std::int32_t length = ctx.command(kind).valueLength();
    const std::int32_t header = ctx.command(kind).headerWords();
    const std::int32_t d = ctx.command(kind).defaultLength();
    const std::int32_t defaults = ctx.command(kind).defaultArrays();
    const auto rec = componentRead(ctx, component);
    const std::int32_t reference = component > 0 && rec.valid() ? rec.liked() : 0;
    if (reference == 0) {
        ref.mode = 3;
        ref.hasReference = 0;
        ref.symbol = component > 0 && rec.valid() ? rec.nameSymbol() : 0;
        const std::int32_t typeFlag = ctx.command(kind).typeCount();
        if (typeFlag == 0 || typeFlag == 1) {
            ref.position = defaults + 3 * d - 1;
        } else {
            const std::int32_t block = componentBlock(ctx, component, kind);
            const std::int32_t t = block > 0
                ? typeOrdinal(ctx, block + header + 1, length, {3, 5, 9, 11, 13, 15}, {2, 4, 6, 8, 10, 12, 14})
                : 1;
            ctx.reader.current.typeCode = t;
            ref.position = defaults - 1 + d * (4 * (t - 1) + 3);
        }
    } else {
        ref.mode = 1;
        ref.hasReference = 1;
        const auto rr = componentRead(ctx, reference);
        ref.symbol = rr.valid() ? rr.nameSymbol() : 0;
        ref.position = (rr.valid() ? rr.block() : 0) + header + 2 * length;
    }
    const std::int32_t k = ref.mode == 1 ? 3 : 2;
    const std::int32_t n = k * length;
    if (n <= 0)
        return ref;
    const std::int32_t limit = scratchLimit(ctx);
    if (limit - n <= ctx.ia.nextFree())
        workArrayFull(ctx, static_cast<std::int64_t>(ctx.ia.nextFree()) + n, limit);
    const std::int32_t newLimit = limit - n;
    // The scratch area is taken whether or not it is written, so that the
    // room a module finds below it does not depend on the copy.
    ctx.ia.setCapacityInForce(newLimit);
    // The default arrays are D words long and indexed by keyword position,
    // while the value arrays are L words long and begin at the command's
    // first keyword position: for a sub-command (whose keywords are a slice
    // of its parent's) D and L differ and word 1 of its arrays is not
    // position 1. Each of the two arrays is then copied on its own, from that
    // position, so that the scratch copy lines up with the component's value
    // arrays word for word.
    const std::int32_t base = ref.mode == 1 ? 1 : arraysBase(ctx, ctx.command(kind).firstKeywordRow());
    // The LIKEd component has this command's own layout: its three arrays of
    // L words follow one another. So do a command's two default arrays when
    // they are laid out as its value arrays.
    const bool laidOut = ref.mode == 1 || (base == 1 && d == length);
    const std::int32_t first = ref.position + 1 - (k - 1) * length;
    if (laidOut && first >= 1 && ctx.ia.contains(first, n)) {
        // A module that only reads the defaults reads them where they stand.
        if (ref.mode == 3 && use == ReferenceUse::ReadOnly)
            return ref;
        const Word* from = ctx.ia.data() + (first - 1);
        std::copy_n(from, n, ctx.ia.span(newLimit + 1, n).begin());
        ref.position = newLimit + (k - 1) * length;
        return ref;
    }
    // Words i < count that lie in the array are copied, the others take the fill.
    auto copyArray = [&](std::int32_t to, std::int32_t from, std::int32_t count, Word fill) {
        const WordsOut out = ctx.ia.span(to, length);
        const std::int64_t lo = std::clamp<std::int64_t>(1 - static_cast<std::int64_t>(from), 0, length);
        const std::int64_t hi = std::clamp<std::int64_t>(
            std::min<std::int64_t>(count, static_cast<std::int64_t>(ctx.ia.size()) - from + 1), lo, length);
        std::fill(out.begin(), out.begin() + lo, fill);
        if (hi > lo) {
            const WordsIn in =
                std::as_const(ctx.ia).span(static_cast<std::int32_t>(from + lo), static_cast<std::int32_t>(hi - lo));
            std::copy(in.begin(), in.end(), out.begin() + lo);
        }
        std::fill(out.begin() + hi, out.end(), fill);
    };
    if (ref.mode == 1) {
        for (std::int32_t a = 0; a < 3; ++a)
            copyArray(newLimit + 1 + a * length, first + a * length, length, 0);
    } else {
        const std::int32_t values = ref.position + base; // array 4 at that position
        const std::int32_t count = std::clamp(d - base + 1, 0, length);
        copyArray(newLimit + 1, values - d, count, 0);
        copyArray(newLimit + 1 + length, values, count, kMarkRequired);
    }
    ref.position = newLimit + (k - 1) * length;
    return ref;
}

void STDMODULE(
    ParsekContext& ctx, std::int32_t component, std::int32_t kind, int typeOnly, const RefArrays& ref, TypeMode mode)
{
    const std::int32_t block = componentBlock(ctx, component, kind);
    const std::int32_t length = ctx.command(kind).valueLength();
    if (ctx.command(kind).typeCount() < 0 && block > 0) {
        std::int32_t t = 1;
        if (ref.mode == 1) {
            const Word w = ctx.ia.contains(ref.position + 1) ? ctx.ia[ref.position + 1] : kMarkRequired;
            if (VALSET(w) && w >= 1 && w <= ctx.tables.symbolControl[0])
                t = std::max(1, symbolAt(ctx, w).ordinal());
        }
        const std::int32_t own = typeOrdinal(ctx, block + ctx.command(kind).headerWords() + 1, length, {3, 5}, {4, 6});
        if (own > 1 || ref.mode != 1)
            t = own;
        ctx.reader.current.typeCode = t;
    }
    if (typeOnly != 0 || block <= 0 || ctx.command(kind).firstKeywordRow() <= 0 ||
        ctx.command(kind).keywordsPerSet() <= 0)
        return;
    if (mode != TypeMode::CheckOnly) {
        const std::int32_t perType = ctx.command(kind).keywordsPerSet();
        const std::int32_t shift = ctx.command(kind).typeCount() < 0 ? (ctx.reader.current.typeCode - 1) * perType : 0;
        FillArgs fill{kind, ctx.command(kind).firstKeywordRow() + shift, perType,
            block + ctx.command(kind).headerWords(), ref.position, ref.mode, ref.symbol, length};
        // A sub-command's arrays start at its first keyword's position; the
        // scratch copy of the reference (LIKEd component or defaults) is laid
        // out as the component's own arrays.
        fill.targetBase = arraysBase(ctx, fill.firstKeyword);
        fill.sourceBase = fill.targetBase;
        DFTFILL(ctx, fill);
        if (mode == TypeMode::DefaultOnly)
            return;
    }
    // The checks of the values in force.
    if (kind == CIRCULATION_LOOP)
        loopCompatibilityCheck(ctx, component, kind);
    else if (kind == ELEC_GENERATOR)
        generatorAttachmentCheck(ctx, component, kind);
}

void TYPEPROC(ParsekContext& ctx, std::int32_t component, std::int32_t kind, std::int32_t, TypeMode mode)
{
    if (mode != TypeMode::DefaultAndCheck && mode != TypeMode::DefaultOnly && mode != TypeMode::CheckOnly)
        return;
    const Module m = processModuleOf(kind);
    if (m == Module::None)
        return;
    dispatch(ctx, m, component, kind, true, mode);
}

void DFTDISP(ParsekContext& ctx, std::int32_t component, std::int32_t kind, std::int32_t, TypeMode mode)
{
    dispatch(ctx, defaultModule(kind), component, kind, false, mode);
}

} // namespace parsek
