/*
 * Finds the stored values, header words and children of components, and lays the space section of
 * the loads data. The lookups, which the shade build uses too, turn a component number into a
 * place in ctx.ia and answer with a marker, zero or empty result when there is none. SPBUILD first
 * collects the interior wall pointers and the zones by space, then lays the spaces floor by floor
 * through buildSpace, and last turns the weighting order into record offsets. The pointer list
 * left in b is what spaceWallPointers returns, so that call must follow SPBUILD. Laying a space
 * also changes its stored values in ctx.ia.
 */
#include "data/SpaceData.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/KeywordValues.h"
#include "control/Listings.h"
#include "control/Tables.h"
#include "data/Lighting.h"
#include "data/StdWriter.h"
#include "data/SurfaceData.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace parsek {

using namespace bdl::Cmd;
namespace SP = bdl::Pos::SPACE;

// Locates the keyword values of a component in ctx.ia. A number outside the range of the kind, or
// a component without a block, gives the default result, which valueWord answers with the marker.
ComponentValues valuesOf(ParsekContext& ctx, std::int32_t kind, std::int32_t component)
{
    ComponentValues v;
    const std::int32_t first = ctx.command(kind).firstComponent();
    const std::int32_t count = ctx.command(kind).componentCount();
    if (component < first || component >= first + count || first <= 0)
        return v;
    const ComponentRec r = componentRec(ctx, component);
    if (!r.valid() || r.block() <= 0)
        return v;
    v.component = component;
    v.block = r.block();
    // The values follow the block's header and two runs of valueLength words, and value k is at
    // origin + k. With block 1000, 10 header words and a value length of 20, the origin is 1050
    // and value 1 is at 1051.
    v.origin = v.block + ctx.command(kind).headerWords() + 2 * ctx.command(kind).valueLength();
    return v;
}

// Ordinals count from 1 within the kind: with the first component at 40, ordinal 3 is component
// 42. An ordinal past the last one is turned away by the range test in valuesOf.
ComponentValues CMPVALORG(ParsekContext& ctx, std::int32_t kind, std::int32_t ordinal)
{
    if (ordinal < 1)
        return {};
    return valuesOf(ctx, kind, ctx.command(kind).firstComponent() + ordinal - 1);
}

// Reads the word as it is stored, without the resolving that resolvedValues does. An invalid
// component or a position outside ctx.ia gives the marker, so callers can chain lookups and test
// once at the end.
Word valueWord(const ParsekContext& ctx, const ComponentValues& c, std::int32_t k)
{
    if (!c.valid() || k < 1 || !ctx.ia.contains(c.origin + k))
        return kMarkRequired;
    return ctx.ia[c.origin + k];
}

std::optional<float> realValue(const ParsekContext& ctx, const ComponentValues& c, std::int32_t k)
{
    const Word w = valueWord(ctx, c, k);
    // A word that reads as NaN or infinity counts as missing too, which keeps it out of the sums
    // and products of the callers.
    if (!VALSET(w) || !std::isfinite(REALVIEW(w)))
        return std::nullopt;
    return REALVIEW(w);
}

// Follows a symbol row to the ordinal it carries. Depending on the keyword, callers use that as a
// component's ordinal or as the code of a code-word, and 0 stands for unset, out of range or
// invalid.
std::int32_t symbolCode(const ParsekContext& ctx, Word symbolRow)
{
    if (!VALSET(symbolRow) || symbolRow < 1 || symbolRow > ctx.tables.symbolControl[0])
        return 0;
    const SymbolRec s = symbolRec(ctx, symbolRow);
    return s.valid() ? s.ordinal() : 0;
}

ComponentValues referenced(ParsekContext& ctx, std::int32_t kind, Word symbolRow)
{
    const std::int32_t n = symbolCode(ctx, symbolRow);
    return n > 0 ? CMPVALORG(ctx, kind, n) : ComponentValues{};
}

// Looks the block up anew at each call. Code that reads several words of one component does better
// to hold a ComponentHeader.
Word headerWord(ParsekContext& ctx, std::int32_t kind, std::int32_t component, std::int32_t k)
{
    return ComponentHeader(ctx, kind, component)(k);
}

void setHeaderWord(ParsekContext& ctx, std::int32_t kind, std::int32_t component, std::int32_t k, Word value)
{
    ComponentHeader(ctx, kind, component).set(k, value);
}

ComponentHeader::ComponentHeader(ParsekContext& ctx, std::int32_t kind, std::int32_t component)
    : m_ctx(ctx), m_block(componentBlock(ctx, component, kind))
{
    // The header words that can be reached: the header length, cut where ctx.ia ends and not below
    // 0. With 10 header words, block 1000 and a size of 1005, 5 are held.
    if (m_block > 0)
        m_held = std::max(0, std::min(ctx.command(kind).headerWords(), ctx.ia.size() - m_block));
}

// A component without a usable name gives blank words, so the result can go straight into a record
// or a message.
std::array<Word, 8> recordName(ParsekContext& ctx, std::int32_t component)
{
    std::array<Word, 8> name;
    name.fill(kBlankWord);
    const ComponentRec r = componentRec(ctx, component);
    if (!r.valid() || r.nameSymbol() <= 0)
        return name;
    const SymbolRec s = symbolRec(ctx, r.nameSymbol());
    if (s.valid())
        std::ranges::copy(s.name(), name.begin());
    return name;
}

std::int32_t definedLine(ParsekContext& ctx, std::int32_t component)
{
    const ComponentRec r = componentRec(ctx, component);
    if (!r.valid() || r.nameSymbol() <= 0)
        return 0;
    const SymbolRec s = symbolRec(ctx, r.nameSymbol());
    return s.valid() ? s.definedLine() : 0;
}

std::vector<std::int32_t> componentsOf(const ParsekContext& ctx, std::int32_t kind)
{
    std::vector<std::int32_t> out;
    const std::int32_t first = ctx.command(kind).firstComponent();
    const std::int32_t count = std::max(0, ctx.command(kind).componentCount());
    // A command without components or without a kind code gives an empty list, so callers can loop
    // over the result without a test.
    if (first <= 0 || ctx.command(kind).kindCode() == 0)
        return out;
    // Sized at once: grown one push at a time it would be copied again at
    // each doubling, one copy more with every doubling of the building.
    out.resize(static_cast<std::size_t>(count));
    std::iota(out.begin(), out.end(), first);
    return out;
}

// Builds three lists: the distinct parents in rising order, the start of each group in m_children,
// and the children themselves. Children 10, 11, 12 with parents 5, 5, 7 give parents {5, 7},
// starts {0, 2} and an end of 3.
ChildrenOf::ChildrenOf(ParsekContext& ctx, std::int32_t kind)
{
    const auto cmd = ctx.command(kind);
    const std::int32_t first = cmd.firstComponent();
    const std::int32_t count = first > 0 && cmd.kindCode() != 0 ? std::max(0, cmd.componentCount()) : 0;
    // Components come in command order, most often their parents' order too:
    // then the groups are read off in one pass. Else a stable sort by parent
    // keeps command order within each group. At most a group a child (and
    // the end): room for them at once, not a copy at each doubling.
    m_parents.reserve(static_cast<std::size_t>(count));
    m_first.reserve(static_cast<std::size_t>(count) + 1);
    std::int32_t i = 0;
    for (; i < count; ++i) {
        const std::int32_t parent = parentOf(ctx, first + i);
        if (m_parents.empty() || parent != m_parents.back()) {
            // A parent lower than the last one breaks the rising order that the search in of()
            // needs. Stopping with i below count sends the work to the sort.
            if (!m_parents.empty() && parent < m_parents.back())
                break;
            m_parents.push_back(parent);
            m_first.push_back(static_cast<std::size_t>(i));
        }
    }
    m_children.resize(static_cast<std::size_t>(count));
    std::iota(m_children.begin(), m_children.end(), first);
    if (i < count) {
        std::vector<std::pair<std::int32_t, std::int32_t>> byParent;
        byParent.reserve(m_children.size());
        for (const std::int32_t c : m_children)
            byParent.emplace_back(parentOf(ctx, c), c);
        std::ranges::stable_sort(byParent, {}, &std::pair<std::int32_t, std::int32_t>::first);
        // The groups read before the order broke are dropped and rebuilt from the sorted pairs.
        // Parents 5, 7, 5 of children 10, 11, 12 end as children 10, 12, 11 with starts 0 and 2.
        m_parents.clear();
        m_first.clear();
        for (std::size_t k = 0; k < byParent.size(); ++k) {
            if (k == 0 || byParent[k].first != byParent[k - 1].first) {
                m_parents.push_back(byParent[k].first);
                m_first.push_back(k);
            }
            m_children[k] = byParent[k].second;
        }
    }
    // The closing entry lets of() take the length of the last group as a difference, like that of
    // the others.
    m_first.push_back(m_children.size());
}

// Returns a view into m_children, so the object must outlive it. m_next remembers the group after
// the last one found, and callers that ask in rising parent order are served without a search; the
// call is const but moves that position.
std::span<const std::int32_t> ChildrenOf::of(std::int32_t parent) const
{
    const std::size_t n = m_parents.size();
    std::size_t k = m_next;
    // With parents {5, 7} and 5 just served, asking for 6 finds 6 below 7 and above 5, so 6 has no
    // children and the remembered position stays.
    const bool before = k == n || parent < m_parents[k];
    const bool after = k == 0 || m_parents[k - 1] < parent;
    if (before && after) // between the last group asked for and the next: none
        return {};
    // A request out of order, or one that skips groups, falls back to a binary search.
    if (k >= n || m_parents[k] != parent) {
        k = static_cast<std::size_t>(std::lower_bound(m_parents.begin(), m_parents.end(), parent) - m_parents.begin());
        if (k == n || m_parents[k] != parent)
            return {};
    }
    m_next = k + 1;
    return std::span(m_children).subspan(m_first[k], m_first[k + 1] - m_first[k]);
}

// Takes the first source that is there: the area itself, width times depth, then the polygon. The
// result is in the units of the stored values; buildSpace converts it where the record needs that.
float spaceArea(ParsekContext& ctx, const ComponentValues& space)
{
    if (const auto area = realValue(ctx, space, SP::AREA))
        return *area;
    const auto width = realValue(ctx, space, SP::WIDTH), depth = realValue(ctx, space, SP::DEPTH);
    if (width && depth)
        return *width * *depth;
    return polygonMeasure(ctx, valueWord(ctx, space, SP::POLYGON)).area;
}

float spaceVolume(ParsekContext& ctx, const ComponentValues& space)
{
    if (const auto volume = realValue(ctx, space, SP::VOLUME))
        return *volume;
    // Without a height the volume comes out as 0 rather than unset.
    return spaceArea(ctx, space) * realValue(ctx, space, SP::HEIGHT).value_or(0.0f);
}

namespace {

namespace R = stdfile::space;
// Positions count from 1 and are not checked, so the list must already reach k. copyReal is the
// checked way to read.
Word& copyWord(std::vector<Word>& v, std::int32_t k) { return v[static_cast<std::size_t>(k - 1)]; }
float copyReal(const std::vector<Word>& v, std::int32_t k, float fallback = 0.0f)
{
    return k >= 1 && k <= static_cast<std::int32_t>(v.size()) ? realOr(v[static_cast<std::size_t>(k - 1)], fallback)
                                                              : fallback;
}

// The ZONE that serves each space: the first one whose SPACE keyword names
// it, by the space's name symbol (found in one pass over the zones, which the
// space data build does not change).
class ZonesBySpace
{
public:
    explicit ZonesBySpace(ParsekContext& ctx)
    {
        for (const std::int32_t z : componentsOf(ctx, ZONE))
            if (const ComponentValues zv = valuesOf(ctx, ZONE, z); zv.valid())
                m_zones.emplace(valueWord(ctx, zv, bdl::Pos::ZONE::SPACE), zv);
    }

    // The value the zone hands the space it serves.
    std::optional<Word> value(ParsekContext& ctx, std::int32_t space) const
    {
        // An empty result means that no zone serves the space. A zone that serves it but leaves
        // the value unset returns the marker, and buildSpace copies that over the space's word.
        const std::int32_t name = componentRec(ctx, space).nameSymbol();
        if (name <= 0)
            return std::nullopt;
        const auto it = m_zones.find(name);
        return it != m_zones.end() ? std::optional(valueWord(ctx, it->second, bdl::Pos::ZONE::ZONE_TO_SPACE))
                                   : std::nullopt;
    }

private:
    std::unordered_map<Word, ComponentValues> m_zones;
};

// A reference point block (three coordinates and a fourth word) that the
// geometry update left at a header word of the space.
void referencePoint(ParsekContext& ctx, std::int32_t space, std::int32_t headerK, std::vector<Word>& v,
    std::int32_t first, std::int32_t fourth)
{
    // A zero position, or one whose four words do not fit in ctx.ia, leaves the values in v as
    // they were.
    const Word at = headerWord(ctx, SPACE, space, headerK);
    if (at <= 0 || !ctx.ia.contains(at, 4))
        return;
    // The conversion works on this copy, so the block in ctx.ia keeps its own units.
    std::array<Word, 3> xyz{ctx.ia[at], ctx.ia[at + 1], ctx.ia[at + 2]};
    if (ctx.tables.unitSystem[0] != 0)
        UNITCONV(ctx, xyz, bdlkey::UnitDirection::ToEnglish, 15, 3);
    for (std::int32_t i = 0; i < 3; ++i)
        copyWord(v, first + i) = xyz[static_cast<std::size_t>(i)];
    // The fourth word is copied without conversion. A caller that has no place for it passes 0.
    if (fourth > 0)
        copyWord(v, fourth) = ctx.ia[at + 3];
}

// A daylighting set point that differs from the electric illuminance by more
// than 1 footcandle is reset to it.
void resetSetPoint(
    ParsekContext& ctx, std::int32_t space, std::int32_t point, Word& setPoint, float illuminance, bool report)
{
    // An unset set point counts as 0. Against an illuminance of 50.8 a set point of 50 stays,
    // while against 52 it is replaced.
    const float old = realOr(setPoint, 0.0f);
    if (std::fabs(old - illuminance) <= 1.0f)
        return;
    // The flag governs the message alone; the set point is changed either way.
    if (report) {
        const Word n[1] = {point};
        const Word before[1] = {realWord(old)};
        const Word after[1] = {realWord(illuminance)};
        const auto name = recordName(ctx, space);
        DIAGMSG2(ctx, Msg2::DaylightingSetPointFcSpaceWill, n, before, name, after);
    }
    setPoint = realWord(illuminance);
}

// Working state of one SPBUILD run, handed to buildSpace for space after space so that the records
// and pointers grow in laying order and the value buffer is reused.
struct SpaceLayout
{
    std::vector<Word> records;
    std::vector<Word> pointers;
    // Per space number: the section pointers of the interior walls that
    // bound it (its own and those next to it), in the walls' command order.
    std::vector<std::vector<Word>> wallPointersOf;
    // The resolved values of the space being laid, in one buffer for all.
    std::vector<Word> values;
    // Each record takes the data file's form as it is laid (see WDLDATA).
    bool dataForm = false;
};

// Lays the record of one space. The resolved values are gathered in v, amended step by step and
// copied into the record at the end, while own refers to the values stored in ctx.ia. Ordinals
// must rise by one from call to call, since the resize below ends the section right after this
// record and a lower ordinal would cut off later ones.
void buildSpace(ParsekContext& ctx, LoadsBuild& b, std::int32_t space, std::int32_t ordinalInSection,
    const ComponentValues& floorValues, const ZonesBySpace& zones, SpaceLayout& out)
{
    const std::int32_t spaceNumber = space - ctx.command(SPACE).firstComponent() + 1;
    // The record follows those laid before it (a space on no floor has
    // none), made of zeros as it is laid: while it is in the cache, not as a
    // megabyte at the start.
    const std::size_t at = static_cast<std::size_t>(ordinalInSection - 1) * kLSPACE;
    out.records.resize(at + kLSPACE);
    // The view is made after the resize, which may move the words, and must not be kept for the
    // next space.
    const stdfile::RecordView rec(std::span(out.records).subspan(at, kLSPACE));
    const auto name = recordName(ctx, space);
    std::ranges::copy(name, rec.span(R::Name).begin());
    // Its exterior walls and underground surfaces: header words 2-5.
    rec.setInt(R::ExteriorWalls, headerWord(ctx, SPACE, space, spaceheader::kExteriorWalls));
    rec.setInt(R::FirstExteriorWall, headerWord(ctx, SPACE, space, spaceheader::kFirstExteriorWall));
    rec.setInt(R::UndergroundSurfaces, headerWord(ctx, SPACE, space, spaceheader::kUndergroundSurfaces));
    rec.setInt(R::FirstUnderground, headerWord(ctx, SPACE, space, spaceheader::kFirstUnderground));

    // Kept by space number, so that SPBUILD can find the record of a space after the floors have
    // set the laying order.
    b.ISPLOC[static_cast<std::size_t>(spaceNumber - 1)] = ordinalInSection;

    // The interior walls that bound the space: its own, and those next to it.
    const std::int32_t firstPointer = static_cast<std::int32_t>(out.pointers.size()) + 1;
    // The pointers of a space lie together and are told by a start, counted from 1, and a count.
    // With 6 pointers already there and 3 added, the start is 7 and the count 9 - 7 + 1 = 3;
    // without walls the count is 0.
    const std::vector<Word>& bounding = out.wallPointersOf[static_cast<std::size_t>(spaceNumber - 1)];
    out.pointers.insert(out.pointers.end(), bounding.begin(), bounding.end());
    rec.setInt(R::InteriorWallPointers, static_cast<std::int32_t>(out.pointers.size()) - firstPointer + 1);
    rec.setInt(R::FirstPointer, firstPointer);

    std::vector<Word>& v = out.values;
    resolvedValues(ctx, space, SPACE, v);
    const ComponentValues own = valuesOf(ctx, SPACE, space);
    if (const auto z = zones.value(ctx, space))
        copyWord(v, SP::ZONE_VALUE) = *z;
    // A multiplier of 1 or less, or an unset one, leaves the space's own word in place.
    if (const auto multiplier = realValue(ctx, floorValues, bdl::Pos::FLOOR::MULTIPLIER);
        multiplier && *multiplier > 1.0f)
        copyWord(v, SP::FLOOR_MULTIPLIER) = realWord(*multiplier);
    // Turns a number into a word position counted from 1: both 3 and -3 become 2 * kLWF + 1. Zero
    // and unset words pass through unchanged.
    if (const Word w = copyWord(v, SP::WEIGHTING_FACTOR); VALSET(w) && w != 0)
        copyWord(v, SP::WEIGHTING_FACTOR) = kLWF * (std::abs(w) - 1) + 1;
    referencePoint(ctx, space, geomheader::kRefPoint1, v, SP::LIGHT_REF_POINT1, SP::VIEW_AZIMUTH);
    referencePoint(ctx, space, geomheader::kRefPoint2, v, SP::LIGHT_REF_POINT2, 0);

    // The loads program needs the floor area and volume even where the
    // input gave them through the plan or the polygon.
    float area = copyReal(v, SP::AREA);
    if (!VALSET(copyWord(v, SP::AREA))) {
        std::array<Word, 1> a{realWord(spaceArea(ctx, own))};
        if (ctx.tables.unitSystem[0] != 0)
            UNITCONV(ctx, a, bdlkey::UnitDirection::ToEnglish, 9, 1);
        copyWord(v, SP::AREA) = a[0];
        // The loads per unit area below use this area, so it must follow the value just put into
        // the record.
        area = REALVIEW(a[0]);
    }
    if (!VALSET(copyWord(v, SP::VOLUME))) {
        // Worked out from the stored values and not from the area converted above, so the volume
        // is converted once.
        std::array<Word, 1> a{realWord(spaceVolume(ctx, own))};
        if (ctx.tables.unitSystem[0] != 0)
            UNITCONV(ctx, a, bdlkey::UnitDirection::ToEnglish, 10, 1);
        copyWord(v, SP::VOLUME) = a[0];
    }

    // With a lighting system the power, illuminance and luminaire count come from LTGCALC; without
    // one the power comes from the keywords. The factor 0.001 turns a power of 250 into 0.25 for
    // the kW words.
    if (VALSET(valueWord(ctx, own, SP::LIGHTING_SYSTEM))) {
        const LightingResult l = LTGCALC(ctx, 2, spaceNumber);
        for (std::int32_t k = 0; k < 5; ++k) {
            const auto s = static_cast<std::size_t>(k);
            for (const auto& [position, value] : {std::pair{SP::LIGHTING_KW + k, l.power[s] * 0.001f},
                     std::pair{SP::ELEC_ILLUMINANCE + k, l.illuminance[s]},
                     std::pair{SP::NO_OF_LUMINAIRES + k, l.count[s]}}) {
                copyWord(v, position) = realWord(value);
                // Stored back as well as put into the record, because the totals below read the
                // lighting power from the stored values.
                ctx.ia[own.origin + position] = realWord(value);
            }
        }
        if (symbolCode(ctx, valueWord(ctx, own, SP::DAYLIGHTING)) == 1) {
            const bool report = ctx.reader.diag.printLevel > 1;
            resetSetPoint(ctx, space, 1, copyWord(v, SP::LIGHT_SET_POINT1), l.totalIlluminance, report);
            // The second set point is left alone where the second reference point holds this
            // marker.
            if (valueWord(ctx, own, SP::LIGHT_REF_POINT2) != kMarkSimCalc)
                resetSetPoint(ctx, space, 2, copyWord(v, SP::LIGHT_SET_POINT2), l.totalIlluminance, report);
        }
    } else {
        // Adds the fixed power and the power per unit area: 0.5 kW and 1.5 W over an area of 1000
        // give 0.5 + 1.5 = 2.0 kW. An unset or negative part counts as 0.
        for (std::int32_t k = 0; k < 5; ++k)
            copyWord(v, SP::LIGHTING_KW + k) = realWord(std::max(copyReal(v, SP::LIGHTING_KW + k), 0.0f) +
                std::max(copyReal(v, SP::LIGHTING_W_AREA + k) * area * 0.001f, 0.0f));
    }
    for (std::int32_t k = 0; k < 5; ++k)
        copyWord(v, SP::EQUIPMENT_KW + k) = realWord(std::max(copyReal(v, SP::EQUIPMENT_KW + k), 0.0f) +
            std::max(copyReal(v, SP::EQUIPMENT_W_AREA + k) * area * 0.001f, 0.0f));

    // The lighting totals of the space itself; a space without floor area
    // has no power per unit area.
    const float ownArea = spaceArea(ctx, own);
    float total = 0.0f;
    for (std::int32_t k = 0; k < 5; ++k) {
        total += realValue(ctx, own, SP::LIGHTING_KW + k).value_or(0.0f);
        if (const auto perArea = realValue(ctx, own, SP::LIGHTING_W_AREA + k))
            total += *perArea * ownArea * 0.001f;
    }
    // These totals go to the stored values and not to the record. With 2.0 kW and 1 W over an area
    // of 500, the total is 2.5 kW, or 2500 / 500 = 5 per unit area.
    ctx.ia[own.origin + SP::LTG_TOTAL_KW] = realWord(total);
    ctx.ia[own.origin + SP::LTG_TOTAL_W_AREA] = realWord(ownArea > 0.0f ? total * 1000.0f / ownArea : 0.0f);

    // Limited by the values at hand, less kRecordValueSkip, and by the room from kFirstValueWord
    // to the end of the record. Copying starts at the first value, so it is the tail of the list
    // that is left out.
    const std::int32_t n = std::min<std::int32_t>(
        static_cast<std::int32_t>(v.size()) - R::kRecordValueSkip, kLSPACE - R::kFirstValueWord + 1);
    if (n > 0)
        std::copy_n(v.begin(), n, rec.words().begin() + (R::kFirstValueWord - 1));
    // Comes last, when the words of the record are in place, so that no marker copied above is
    // missed.
    if (out.dataForm)
        zeroUnsetMarkers(rec.words());
}

} // namespace

// Returns the space records in laying order. It also replaces b.ISPLST and b.ISPLOC, fills the
// interior wall pointers and writes the first space and the number of spaces into the floor
// headers.
SectionData SPBUILD(ParsekContext& ctx, LoadsBuild& b)
{
    b.interiorWallPointers.clear();
    const std::vector<std::int32_t> spaces = componentsOf(ctx, SPACE);
    const auto nsp = static_cast<std::int32_t>(spaces.size());
    if (nsp == 0) {
        // A run without spaces is reported unless LDSTYP is 3. The current kind is set just for
        // the message and put back to 0.
        if (b.LDSTYP != 3) {
            ctx.reader.current.kind = SPACE;
            DIAGMSG2(ctx, Msg2::CommandRequired, ctx.commandName(SPACE));
            ctx.reader.current.kind = 0;
        }
        b.ISPLST.clear();
        b.ISPLOC.clear();
        return {};
    }
    SpaceLayout out;
    out.records = sectionWords(ctx, static_cast<std::size_t>(nsp) * kLSPACE);
    // With debug dumps on, the records keep their unset markers for the dump, and the returned
    // flag tells that they do not have the data file's form yet.
    out.dataForm = !b.debugDumps();
    out.wallPointersOf.resize(static_cast<std::size_t>(nsp));
    std::int32_t j = 0;
    for (const std::int32_t wall : componentsOf(ctx, INTERIOR_WALL)) {
        const std::vector<Word> wv = resolvedValues(ctx, wall, INTERIOR_WALL);
        const Word next = wv.empty() ? kMarkRequired : wv[bdl::Pos::INTERIOR_WALL::NEXT_TO - 1];
        // Turns a component number into a space number: with the first space at 40, parent 42 is
        // space 3. NEXT_TO already holds such a number.
        const std::int32_t parent = parentOf(ctx, wall) - spaces.front() + 1;
        const std::int32_t nextTo = VALSET(next) ? next : 0;
        // The position counts from 1 and advances for every interior wall, even one that bounds no
        // valid space, so it stays in step with one record of kLIW words per wall.
        const Word pointer = j++ * kLIW + 1;
        if (parent >= 1 && parent <= nsp)
            out.wallPointersOf[static_cast<std::size_t>(parent - 1)].push_back(pointer);
        // A wall with the same space on both sides is listed once for it.
        if (nextTo >= 1 && nextTo <= nsp && nextTo != parent)
            out.wallPointersOf[static_cast<std::size_t>(nextTo - 1)].push_back(pointer);
    }
    const ZonesBySpace zones(ctx);
    const ChildrenOf onFloor(ctx, SPACE);
    std::vector<std::int32_t> order = b.ISPLST;
    // A weighting order without exactly one entry per space is replaced by the command order 1, 2,
    // 3 and so on.
    if (static_cast<std::int32_t>(order.size()) != nsp) {
        order.resize(static_cast<std::size_t>(nsp));
        for (std::int32_t i = 0; i < nsp; ++i)
            order[static_cast<std::size_t>(i)] = i + 1;
    }
    b.ISPLOC.assign(static_cast<std::size_t>(nsp), 0);

    std::int32_t placed = 0;
    // Lays the spaces of one floor. Floor 0 stands for a building without floors: the spaces are
    // then laid in command order, with empty floor values and no header to write.
    const auto layFloor = [&](std::int32_t floor) {
        const ComponentValues fv = floor > 0 ? valuesOf(ctx, FLOOR, floor) : ComponentValues{};
        // Written before the loop, while placed still counts the spaces of earlier floors: after 4
        // spaces the floor starts at 4 * kLSPACE + 1. An empty floor has it set back to 0 below.
        if (floor > 0)
            setHeaderWord(ctx, FLOOR, floor, floorheader::kFirstSpace, placed * kLSPACE + 1);
        const std::span<const std::int32_t> laid = floor > 0 ? onFloor.of(floor) : std::span(spaces);
        for (const std::int32_t space : laid) {
            // Names the space being laid as the current component for the reader; both words are
            // cleared once the floors are done.
            ctx.reader.current.kind = SPACE;
            ctx.reader.current.component = space;
            buildSpace(ctx, b, space, ++placed, fv, zones, out);
        }
        if (floor > 0) {
            setHeaderWord(ctx, FLOOR, floor, floorheader::kSpaces, static_cast<std::int32_t>(laid.size()));
            if (laid.empty())
                setHeaderWord(ctx, FLOOR, floor, floorheader::kFirstSpace, 0);
        }
    };
    const std::vector<std::int32_t> floors = componentsOf(ctx, FLOOR);
    if (floors.empty())
        layFloor(0);
    for (const std::int32_t floor : floors)
        layFloor(floor);
    ctx.reader.current.kind = 0;
    ctx.reader.current.component = 0;

    // Each entry of the weighting order goes from the space's number to its
    // record: the ordinals are looked up once the section is laid, since
    // replacing numbers by ordinals in place would mistake an ordinal
    // already written for a space number still to come.
    b.ISPLST.assign(order.size(), 0);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::int32_t n = order[i];
        const std::int32_t ordinal = n >= 1 && n <= nsp ? b.ISPLOC[static_cast<std::size_t>(n - 1)] : 0;
        // Unlike the positions in the headers, these offsets count from 0: the space with ordinal
        // 3 gets 2 * kLSPACE. An entry outside the space numbers gives 0.
        b.ISPLST[i] = ordinal >= 1 ? kLSPACE * (ordinal - 1) : 0;
    }
    b.interiorWallPointers = std::move(out.pointers);
    if (b.debugDumps())
        ARRDUMP(ctx, "SPACE", out.records, static_cast<std::int32_t>(out.records.size()));
    // The count is that of the spaces laid, which can be below the number of SPACE commands.
    return {placed, std::move(out.records), out.dataForm};
}

// Returns a copy of the pointers that SPBUILD left in b, one word per entry, and leaves the list
// in place. Without interior walls around the spaces the section is empty and nothing is dumped.
SectionData spaceWallPointers(ParsekContext& ctx, LoadsBuild& b)
{
    if (b.interiorWallPointers.empty())
        return {};
    const auto n = static_cast<std::int32_t>(b.interiorWallPointers.size());
    if (b.debugDumps())
        ARRDUMP(ctx, "I-W POINTERS", b.interiorWallPointers, n);
    return {n, b.interiorWallPointers};
}

} // namespace parsek
