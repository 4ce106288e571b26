/*
 * Gathers the shading surfaces of the building as fixed-length records and returns them as one
 * flat run of words. SHDBUILD lays them in passes that must keep their order, because the later
 * passes store word positions in wall and opening headers, worked out from the number of records
 * already laid. Records that belong to a wall or its openings take their surface properties from
 * wallWords, while stand-alone shades bring their own and may get an owner from shadeOwner. The
 * running count b.NGSHAD covers the first two groups and fixes where the device records begin.
 */
#include "data/ShadeData.h"

#include "bdl/BDLKeys.h"
#include "control/Listings.h"
#include "control/Tables.h"
#include "data/SurfaceData.h"

#include <algorithm>

namespace parsek {

using namespace bdl::Cmd;

namespace {

using Record = std::array<Word, kLSHADE>;
namespace SH = stdfile::shade;
// The two stand-alone shade commands keep their values at the same positions.
static_assert(bdl::Pos::FIXED_SHADE::SHADE_REFL == bdl::Pos::BUILDING_SHADE::SHADE_REFL &&
    bdl::Pos::FIXED_SHADE::SHADE_DATA_1 == bdl::Pos::BUILDING_SHADE::SHADE_DATA_1 &&
    bdl::Pos::FIXED_SHADE::SHADE_OWNER == bdl::Pos::BUILDING_SHADE::SHADE_OWNER);

// Keyword positions count from 1. A position outside the list gives the marker, so a short or
// empty value list can be read without a check by the caller.
Word at(const std::vector<Word>& v, std::int32_t k)
{
    return k >= 1 && k <= static_cast<std::int32_t>(v.size()) ? v[static_cast<std::size_t>(k - 1)] : kMarkRequired;
}

// Words 5-12 that a wall gives its own record and those of its openings:
// 1 - absorptance of its construction, its emissivity, its shade data.
void wallWords(ParsekContext& ctx, std::int32_t wall, Record& rec)
{
    // Components of a kind are numbered in one run: with the first at 40 and 5 walls, 40 to 44
    // pass. The reveal pass may hand in a parent of another kind, and that record then keeps its
    // zeros in these words.
    if (wall <= 0 || wall < ctx.command(EXTERIOR_WALL).firstComponent() ||
        wall >= ctx.command(EXTERIOR_WALL).firstComponent() + ctx.command(EXTERIOR_WALL).componentCount())
        return;
    const std::vector<Word> v = resolvedValues(ctx, wall, EXTERIOR_WALL);
    const Word c = at(v, bdl::Pos::EXTERIOR_WALL::CONSTRUCTION);
    // An unset construction becomes ordinal 0, for which CMPVALORG returns empty values, so the
    // absorptance below falls back to 0.
    const ComponentValues construction = CMPVALORG(ctx, CONSTRUCTION, VALSET(c) ? c : 0);
    const stdfile::RecordView r(rec);
    // An absorptance of 0.7 is stored as 0.3; a missing one is stored as 1.0.
    r.setReal(
        SH::Transmittance, 1.0f - realValue(ctx, construction, bdl::Pos::CONSTRUCTION::ABSORPTANCE).value_or(0.0f));
    // The word that holds the visible reflectance of a stand-alone shade carries the outside
    // emissivity in a wall's record.
    r.setRealWord(SH::VisibleReflectance, at(v, bdl::Pos::EXTERIOR_WALL::OUTSIDE_EMISS));
    for (std::int32_t k = 0; k < SH::ShadeData.count; ++k)
        r.setValue(SH::ShadeData, at(v, bdl::Pos::EXTERIOR_WALL::SHADE_DATA_1 + k), k);
}

// The symbol of the first storage component whose shade keyword names the
// shade.
Word shadeOwner(ParsekContext& ctx, std::int32_t shade)
{
    // The link is by name symbol, so a shade without a name cannot be found. The length test skips
    // the search when the command's value list ends before the TANK_SHADE position.
    const std::int32_t symbol = componentRec(ctx, shade).nameSymbol();
    namespace TS = bdl::Pos::THERMAL_STORAGE;
    if (symbol <= 0 || ctx.command(THERMAL_STORAGE).valueLength() < TS::TANK_SHADE)
        return kMarkRequired;
    for (const std::int32_t s : componentsOf(ctx, THERMAL_STORAGE)) {
        const std::int32_t owner = componentRec(ctx, s).nameSymbol();
        // A storage component that matches but has no name symbol of its own is passed over and
        // the search goes on.
        if (valueWord(ctx, valuesOf(ctx, THERMAL_STORAGE, s), TS::TANK_SHADE) == symbol && owner > 0)
            return owner;
    }
    return kMarkRequired;
}

} // namespace

// Returns the number of records with their words, and as a side effect sets NGSHAD and the device
// and reveal positions in the wall and opening headers. The returned count includes devices and
// reveals, which NGSHAD leaves out.
SectionData SHDBUILD(ParsekContext& ctx, LoadsBuild& b)
{
    std::vector<Record> records;
    b.NGSHAD = 0;
    for (const std::int32_t kind : {BUILDING_SHADE, FIXED_SHADE})
        for (const std::int32_t shade : componentsOf(ctx, kind)) {
            std::vector<Word> v = resolvedValues(ctx, shade, kind);
            // The lambda below indexes without a check, so the list is lengthened to reach
            // SHADE_OWNER, with markers in the added places. The maximum keeps a longer list from
            // being cut.
            v.resize(std::max<std::size_t>(v.size(), bdl::Pos::FIXED_SHADE::SHADE_OWNER), kMarkRequired);
            // A storage component that names the shade overrides the owner word; without one the
            // resolved value stands.
            if (const Word owner = shadeOwner(ctx, shade); VALSET(owner))
                v[bdl::Pos::FIXED_SHADE::SHADE_OWNER - 1] = owner;
            Record rec{};
            const stdfile::RecordView r(rec);
            const auto value = [&](int position) { return v[static_cast<std::size_t>(position - 1)]; };
            namespace P = bdl::Pos::FIXED_SHADE;
            r.setInt(SH::GeometryPosition, headerWord(ctx, kind, shade, geomdataheader::kShade));
            r.setValue(SH::Schedule, value(P::SHADE_SCHEDULE));
            r.setValue(SH::ShadeTransmittance, value(P::SHADE_TRANS));
            r.setInt(SH::Kind, kind == FIXED_SHADE ? SH::kFixedShade : SH::kBuildingShade);
            r.setRealWord(SH::Transmittance, value(P::SHADE_REFL));
            r.setRealWord(SH::VisibleReflectance, value(P::SHADE_VIS_REFL));
            for (std::int32_t k = 0; k < SH::ShadeData.count; ++k)
                r.setValue(SH::ShadeData, value(P::SHADE_DATA_1 + k), k);
            r.setInt(SH::Owner, value(P::SHADE_OWNER));
            records.push_back(rec);
            ++b.NGSHAD;
        }

    const std::vector<std::int32_t> walls = componentsOf(ctx, EXTERIOR_WALL);
    for (const std::int32_t wall : walls) {
        const ComponentValues wv = valuesOf(ctx, EXTERIOR_WALL, wall);
        // An unset keyword gives code 0, so such a wall is skipped here but can still carry
        // devices below.
        if (symbolCode(ctx, valueWord(ctx, wv, bdl::Pos::EXTERIOR_WALL::SHADING_SURFACE)) != 1)
            continue;
        Record rec{};
        stdfile::RecordView(rec).setInt(
            SH::GeometryPosition, headerWord(ctx, EXTERIOR_WALL, wall, geomdataheader::kExteriorWall));
        stdfile::RecordView(rec).setInt(SH::Kind, SH::kWallShade);
        wallWords(ctx, wall, rec);
        records.push_back(rec);
        ++b.NGSHAD;
    }

    // Device records laid for the walls before the current one; with NGSHAD it gives the position
    // of the next wall's first device.
    std::int32_t devices = 0;
    // Grouped once for the whole loop, so that no wall has to scan the windows and doors for its
    // own.
    const ChildrenOf windows(ctx, WINDOW), doors(ctx, DOOR);
    for (const std::int32_t wall : walls) {
        std::int32_t own = 0;
        for (const std::int32_t kind : {WINDOW, DOOR})
            for (const std::int32_t opening : (kind == WINDOW ? windows : doors).of(wall)) {
                const ComponentHeader header(ctx, kind, opening);
                for (std::int32_t k = 1; k <= 3; ++k) {
                    // A zero word means the opening lacks that one of its three possible devices.
                    // The same k picks the geometry position, so the two header runs must stay in
                    // step.
                    if (header(geomheader::kOverhang + k - 1) == 0)
                        continue;
                    Record rec{};
                    stdfile::RecordView(rec).setInt(SH::GeometryPosition, header(geomdataheader::kOpening + k));
                    stdfile::RecordView(rec).setInt(SH::Kind, SH::kDeviceShade);
                    wallWords(ctx, wall, rec);
                    records.push_back(rec);
                    ++own;
                }
            }
        const ComponentHeader header(ctx, EXTERIOR_WALL, wall);
        header.set(wallheader::kDevices, own);
        // Positions count words from 1: with NGSHAD 2 and 3 devices on earlier walls, the first
        // device is at 5 * kLSHADE + 1. A wall without devices gets 0.
        header.set(wallheader::kFirstDevice, own > 0 ? kLSHADE * (b.NGSHAD + devices) + 1 : 0);
        // Added after the header is written, since the position must not count the wall's own
        // devices.
        devices += own;
    }

    for (const std::int32_t kind : {WINDOW, DOOR})
        for (const std::int32_t opening : componentsOf(ctx, kind)) {
            const ComponentHeader header(ctx, kind, opening);
            // Cleared before the test, so an opening without reveals does not keep an earlier
            // position.
            header.set(openingheader::kFirstReveal, 0);
            if (header(geomheader::kReveals) == 0)
                continue;
            // Taken before the three records are pushed: with 7 records laid, the first reveal is
            // at 7 * kLSHADE + 1.
            header.set(openingheader::kFirstReveal, kLSHADE * static_cast<std::int32_t>(records.size()) + 1);
            for (std::int32_t k = 1; k <= 3; ++k) {
                Record rec{};
                stdfile::RecordView(rec).setInt(
                    SH::GeometryPosition, header(geomdataheader::kOpeningReveals) + 13 * (k - 1));
                stdfile::RecordView(rec).setInt(SH::Kind, SH::kRevealShade);
                wallWords(ctx, parentOf(ctx, opening), rec);
                records.push_back(rec);
            }
        }

    std::vector<Word> words;
    words.reserve(records.size() * kLSHADE);
    for (const Record& r : records)
        words.insert(words.end(), r.begin(), r.end());
    if (b.debugDumps() && !words.empty())
        ARRDUMP(ctx, "SHADES", words, static_cast<std::int32_t>(words.size()));
    return {static_cast<std::int32_t>(records.size()), std::move(words)};
}

} // namespace parsek
