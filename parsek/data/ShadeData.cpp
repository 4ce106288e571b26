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

Word at(const std::vector<Word>& v, std::int32_t k)
{
    return k >= 1 && k <= static_cast<std::int32_t>(v.size()) ? v[static_cast<std::size_t>(k - 1)] : kMarkRequired;
}

// Words 5-12 that a wall gives its own record and those of its openings:
// 1 - absorptance of its construction, its emissivity, its shade data.
void wallWords(ParsekContext& ctx, std::int32_t wall, Record& rec)
{
    if (wall <= 0 || wall < ctx.command(EXTERIOR_WALL).firstComponent() ||
        wall >= ctx.command(EXTERIOR_WALL).firstComponent() + ctx.command(EXTERIOR_WALL).componentCount())
        return;
    const std::vector<Word> v = resolvedValues(ctx, wall, EXTERIOR_WALL);
    const Word c = at(v, bdl::Pos::EXTERIOR_WALL::CONSTRUCTION);
    const ComponentValues construction = CMPVALORG(ctx, CONSTRUCTION, VALSET(c) ? c : 0);
    rec[4] = realWord(1.0f - realValue(ctx, construction, bdl::Pos::CONSTRUCTION::ABSORPTANCE).value_or(0.0f));
    rec[5] = at(v, 2);
    for (std::int32_t k = 0; k < 6; ++k)
        rec[static_cast<std::size_t>(6 + k)] = at(v, 23 + k);
}

// The symbol of the first storage component whose shade keyword names the
// shade.
Word shadeOwner(ParsekContext& ctx, std::int32_t shade)
{
    const std::int32_t symbol = componentRec(ctx, shade).nameSymbol();
    if (symbol <= 0 || ctx.command(THERMAL_STORAGE).valueLength() < 47)
        return kMarkRequired;
    for (const std::int32_t s : componentsOf(ctx, THERMAL_STORAGE)) {
        const std::int32_t owner = componentRec(ctx, s).nameSymbol();
        if (valueWord(ctx, valuesOf(ctx, THERMAL_STORAGE, s), 47) == symbol && owner > 0)
            return owner;
    }
    return kMarkRequired;
}

} // namespace

SectionData SHDBUILD(ParsekContext& ctx, LoadsBuild& b)
{
    std::vector<Record> records;
    b.NGSHAD = 0;
    for (const std::int32_t kind : {BUILDING_SHADE, FIXED_SHADE})
        for (const std::int32_t shade : componentsOf(ctx, kind)) {
            std::vector<Word> v = resolvedValues(ctx, shade, kind);
            v.resize(std::max<std::size_t>(v.size(), 19), kMarkRequired);
            if (const Word owner = shadeOwner(ctx, shade); VALSET(owner))
                v[18] = owner;
            Record rec{};
            rec[0] = headerWord(ctx, kind, shade, 2);
            rec[1] = v[0];
            rec[2] = v[1];
            rec[3] = kind == FIXED_SHADE ? 1 : 0;
            rec[4] = v[3];
            rec[5] = v[4];
            for (std::size_t k = 0; k < 6; ++k)
                rec[6 + k] = v[12 + k];
            rec[12] = v[18];
            records.push_back(rec);
            ++b.NGSHAD;
        }

    const std::vector<std::int32_t> walls = componentsOf(ctx, EXTERIOR_WALL);
    for (const std::int32_t wall : walls) {
        const ComponentValues wv = valuesOf(ctx, EXTERIOR_WALL, wall);
        if (symbolCode(ctx, valueWord(ctx, wv, bdl::Pos::EXTERIOR_WALL::SHADING_SURFACE)) != 1)
            continue;
        Record rec{};
        rec[0] = headerWord(ctx, EXTERIOR_WALL, wall, 12);
        rec[3] = 2;
        wallWords(ctx, wall, rec);
        records.push_back(rec);
        ++b.NGSHAD;
    }

    std::int32_t devices = 0;
    const ChildrenOf windows(ctx, WINDOW), doors(ctx, DOOR);
    for (const std::int32_t wall : walls) {
        std::int32_t own = 0;
        for (const std::int32_t kind : {WINDOW, DOOR})
            for (const std::int32_t opening : (kind == WINDOW ? windows : doors).of(wall)) {
                for (std::int32_t k = 1; k <= 3; ++k) {
                    if (headerWord(ctx, kind, opening, k + 2) == 0)
                        continue;
                    Record rec{};
                    rec[0] = headerWord(ctx, kind, opening, 8 + k);
                    rec[3] = 3;
                    wallWords(ctx, wall, rec);
                    records.push_back(rec);
                    ++own;
                }
            }
        setHeaderWord(ctx, EXTERIOR_WALL, wall, 10, own);
        setHeaderWord(ctx, EXTERIOR_WALL, wall, 11, own > 0 ? kLSHADE * (b.NGSHAD + devices) + 1 : 0);
        devices += own;
    }

    for (const std::int32_t kind : {WINDOW, DOOR})
        for (const std::int32_t opening : componentsOf(ctx, kind)) {
            setHeaderWord(ctx, kind, opening, 7, 0);
            if (headerWord(ctx, kind, opening, 6) == 0)
                continue;
            setHeaderWord(ctx, kind, opening, 7, kLSHADE * static_cast<std::int32_t>(records.size()) + 1);
            for (std::int32_t k = 1; k <= 3; ++k) {
                Record rec{};
                rec[0] = headerWord(ctx, kind, opening, 12) + 13 * (k - 1);
                rec[3] = 4;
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
