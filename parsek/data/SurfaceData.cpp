/*
 * Turns constructions, windows, doors, exterior walls and floors into the fixed-layout word
 * records of the simulation data file, one section per builder. The sections refer to each other
 * by 1-based word offsets and counts, which each builder leaves in component header words for a
 * later one to read. The constructions therefore come before the openings and walls that name
 * them, and the windows and doors before the exterior walls, which take their counts, first
 * records and areas from the wall headers. Running totals in the LoadsBuild number the response
 * terms and surfaces across builders, so the order of calls also fixes those numbers.
 */
#include "data/SurfaceData.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/ComponentReaders.h"
#include "control/Diagnostics.h"
#include "control/KeywordValues.h"
#include "control/Listings.h"
#include "control/Storage.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "data/Layers.h"
#include "data/StdWriter.h"

#include <algorithm>
#include <cmath>

namespace parsek {

using namespace bdl::Cmd;
namespace EWR = stdfile::exteriorwall;
namespace WR = stdfile::window;
namespace DR = stdfile::door;
namespace FR = stdfile::floorrecord;
// WDLDATA writes these four fields through the window names for doors too. If one layout moved a
// field without the other, door records would be laid out wrongly, so the build stops here
// instead.
static_assert(WR::Name.word == DR::Name.word && WR::GeometryPosition.word == DR::GeometryPosition.word &&
    WR::RevealOffset.word == DR::RevealOffset.word && WR::RevealKind.word == DR::RevealKind.word);

namespace {

// Radians per degree. The angle code works in float throughout, so this and the full turn below
// are float constants.
constexpr float kDegree = 0.017453292f;
constexpr std::int32_t kFilmUnitClass = 32;
constexpr float kTwoPi = 6.2831855f;

// Value positions count from 1, as in the bdl::Pos tables. A position outside the vector reads as
// an unset value, so callers need no length check before asking for a value that a short component
// does not hold.
Word at(const std::vector<Word>& v, std::int32_t k)
{
    return k >= 1 && k <= static_cast<std::int32_t>(v.size()) ? v[static_cast<std::size_t>(k - 1)] : kMarkRequired;
}

// An unset value and a position past the end both give the fallback, for instance 1 for a
// multiplier that was not given.
float realAt(const std::vector<Word>& v, std::int32_t k, float fallback = 0.0f) { return realOr(at(v, k), fallback); }

// The WINDOW-LAYERs of a window's STRUCTURE, from its value position on.
constexpr std::int32_t kStructureLayers = 9;

// Lays values 1, 2, ... into a record's words `to` as at() gives them (a
// value past the component's is unset), in the data file's form when
// `dataForm`.
void layValues(const std::vector<Word>& v, WordsOut to, bool dataForm)
{
    // The shorter of the two lengths decides. With 10 values and 14 words, 10 are copied and 4
    // filled; with 14 values and 10 words, the last 4 values are dropped and nothing is written
    // past the record.
    const std::size_t given = std::min(v.size(), to.size());
    if (dataForm)
        copyAsDataFileWords(WordsIn(v).first(given), to);
    else
        std::copy_n(v.begin(), given, to.begin());
    // The filling follows the form asked for: 0 is what an unset marker becomes in the data file,
    // while the marker itself is kept for a dump or for the writer to replace.
    std::fill(to.begin() + static_cast<std::ptrdiff_t>(given), to.end(), dataForm ? 0 : kMarkRequired);
}

// The component of a kind that a resolved reference (an ordinal) names.
std::int32_t componentOfOrdinal(const ParsekContext& ctx, std::int32_t kind, Word ordinal)
{
    // Unset, zero, negative and too large ordinals all give 0, which callers take as no component.
    // Otherwise the numbers of a kind are consecutive: with the first component at 40, ordinal 3
    // gives 42.
    if (!VALSET(ordinal) || ordinal < 1 || ordinal > ctx.command(kind).componentCount())
        return 0;
    return ctx.command(kind).firstComponent() + ordinal - 1;
}

// Costs nothing but a test unless dumps are asked for. The builders check the same switch to
// decide whether markers stay in the words, so that a dump can show them.
void dump(ParsekContext& ctx, const LoadsBuild& b, std::string_view title, const std::vector<Word>& words)
{
    if (b.debugDumps())
        ARRDUMP(ctx, title, words, static_cast<std::int32_t>(words.size()));
}

// One construction record: the name, the record length, four values and the
// response series (U, the term count, the common ratio, the three sums and
// the triples) when it lies whole in the work array.
std::vector<Word> constructionRecord(
    ParsekContext& ctx, std::int32_t component, const std::vector<Word>& values, const ResponseSeries& series)
{
    // A series that does not lie whole in the work array is treated like none: the record then has
    // the fixed length, and no word is read from beyond the array.
    const bool data = series.whole();
    namespace CR = stdfile::construction;
    // The series starts on the U-value's own word, so the words before it are added to the series
    // length. A series of 20 words starting at word p gives a record of p + 19 words.
    std::vector<Word> rec(static_cast<std::size_t>(data ? series.words() + CR::UValue.word - 1 : kLCONS), 0);
    const stdfile::RecordView view(rec);
    if (componentRec(ctx, component).nameSymbol() > 0) {
        const auto name = recordName(ctx, component);
        std::ranges::copy(name, view.span(CR::Name).begin());
    }
    // Records with a series vary in length, so each one carries its own.
    view.setInt(CR::Length, static_cast<std::int32_t>(rec.size()));
    // The values go in before the series, because the series overwrites the last of them. In the
    // other order the fourth value would destroy the U-value.
    for (std::int32_t k = 1; k <= CR::Values.count; ++k)
        view.setValue(CR::Values, at(values, k), k - 1);
    if (data) {
        // The response series from the U-value on (over the fourth value).
        constexpr std::size_t u = CR::UValue.word - 1, sums = CR::Sums.word - 1;
        // The words are copied unconverted from the work array, integers and reals alike.
        // Conversion is done on the copy, so the series stays in its own units for the second
        // section and later readers.
        for (std::int32_t i = 0; i < series.words(); ++i)
            rec[u + static_cast<std::size_t>(i)] = ctx.ia[series.u() + i];
        // For metric input the U-value is converted alone, then everything from the sums to the
        // end. The term count and the common ratio between them are left out: one is an integer
        // and the other has no unit.
        if (ctx.tables.unitSystem[0] != 0) {
            UNITCONV(ctx, WordsOut(rec).subspan(u, 1), bdlkey::UnitDirection::ToEnglish, 6, 1);
            UNITCONV(ctx, WordsOut(rec).subspan(sums), bdlkey::UnitDirection::ToEnglish, 6,
                static_cast<int>(rec.size() - sums));
        }
    } else if (const Word u = at(values, bdl::Pos::CONSTRUCTION::U_VALUE); VALSET(u)) {
        // A U-VALUE construction: its U-value as given, in internal units.
        view.setReal(CR::GivenUValue, toInternal(ctx, REALVIEW(u), 6));
    }
    return rec;
}

// The values of a construction as both sections write them: WALL-PARAMETERS
// by its record offset, ROUGHNESS an integer.
std::vector<Word> constructionValues(ParsekContext& ctx, std::int32_t component)
{
    namespace CP = bdl::Pos::CONSTRUCTION;
    // A component with few values is padded to four, so the direct indexing below and the copying
    // of four values in constructionRecord stay inside the vector.
    std::vector<Word> v = resolvedValues(ctx, component, CONSTRUCTION);
    if (v.size() < 4)
        v.resize(4, kMarkRequired);
    // The reference becomes the offset kept in the header of the WALL-PARAMETERS component, so
    // that header word has to be set before this runs. No reference gives 0.
    const std::int32_t wp = componentOfOrdinal(ctx, WALL_PARAMETERS, v[CP::WALL_PARAMETERS - 1]);
    v[CP::WALL_PARAMETERS - 1] = wp > 0 ? headerWord(ctx, WALL_PARAMETERS, wp, wallparametersheader::kRecordOffset) : 0;
    v[CP::ROUGHNESS - 1] = integerPart(v[CP::ROUGHNESS - 1]);
    return v;
}

// Both construction sections: the first with the response series with the
// inside film, the second with the one without it.
SectionData constructions(ParsekContext& ctx, LoadsBuild& b, bool second)
{
    std::vector<Word> words;
    std::int32_t count = 0;
    // One loop serves both sections, so their records come in the same order. The two differ only
    // in the series taken and in the header word that receives the record's position.
    for (const std::int32_t c : componentsOf(ctx, CONSTRUCTION)) {
        ResponseSeries series(ctx.ia, headerWord(ctx, CONSTRUCTION, c, constructionheader::kResponseData));
        // Without a series there is no second one to step to, and the construction gets the same
        // kind of short record in both sections.
        if (second && series.present())
            series = series.second();
        const std::vector<Word> rec = constructionRecord(ctx, c, constructionValues(ctx, c), series);
        // Noted before the record is appended, so the position is that of its first word, counted
        // from 1. The first record is at 1; if it has 30 words, the next is at 31.
        setHeaderWord(ctx, CONSTRUCTION, c,
            second ? constructionheader::kRecordWithoutFilm : constructionheader::kRecordWithFilm,
            static_cast<std::int32_t>(words.size()) + 1);
        words.insert(words.end(), rec.begin(), rec.end());
        ++count;
    }
    dump(ctx, b, second ? "CONSTRUCTION WO IFR" : "CONSTRUCTION W IFR", words);
    return {count, std::move(words)};
}

// The single words of an exterior-wall record set after its values: a
// field the builder sets joins them, or its marker stays in the file.
constexpr int kWallWordsSetLast[] = {EWR::InsideFilm.word, EWR::Generator.word, EWR::GrossArea.word, EWR::NetArea.word,
    EWR::CosTilt.word, EWR::Perimeter.word, EWR::SinAzimuth.word, EWR::CosAzimuth.word, EWR::SinTilt.word,
    EWR::Azimuth.word, EWR::Tilt.word, EWR::BuildingAzimuth.word, EWR::FirstConstruction.word};

// Stands in for the name in messages about a wall without one. It is packed on the first call and
// kept, so the returned reference stays valid.
const std::array<Word, 8>& unnamedWall()
{
    static const std::array<Word, 8> name = [] {
        std::array<Word, 8> n{};
        packText("(an unamed EXTERIOR-WALL)", n);
        return n;
    }();
    return name;
}

} // namespace

// A converted copy of one real for metric input.
float toInternal(const ParsekContext& ctx, float value, std::int32_t unitClass)
{
    // A zero unit system means the value is already in internal units. Otherwise it passes through
    // a one-word array, because UNITCONV converts words in place.
    if (ctx.tables.unitSystem[0] == 0)
        return value;
    std::array<Word, 1> w{realWord(value)};
    UNITCONV(ctx, w, bdlkey::UnitDirection::ToEnglish, unitClass, 1);
    return REALVIEW(w[0]);
}

// A header word of the construction a resolved value names (0 without one).
Word constructionHeader(ParsekContext& ctx, Word ordinal, std::int32_t k)
{
    const std::int32_t c = componentOfOrdinal(ctx, CONSTRUCTION, ordinal);
    return c > 0 ? headerWord(ctx, CONSTRUCTION, c, k) : 0;
}

// Looks the azimuths up on every call. A builder that handles many walls of one space can fetch
// them once with spaceAzimuths and use the other overload, as EWLDATA does.
std::array<float, 6> placedSurfaceAngles(ParsekContext& ctx, std::int32_t space, Word azimuth, Word tilt)
{
    return placedSurfaceAngles(spaceAzimuths(ctx, space), azimuth, tilt);
}

// The floor is taken as the parent of the space. An azimuth that is not given counts as 0 degrees,
// so the result can always be added to a wall's own.
SpaceAzimuths spaceAzimuths(ParsekContext& ctx, std::int32_t space)
{
    const ComponentValues sv = valuesOf(ctx, SPACE, space);
    const ComponentValues fv = valuesOf(ctx, FLOOR, parentOf(ctx, space));
    return {realValue(ctx, sv, bdl::Pos::SPACE::AZIMUTH).value_or(0.0f),
        realValue(ctx, fv, bdl::Pos::FLOOR::AZIMUTH).value_or(0.0f)};
}

// Returns sine and cosine of the azimuth, sine and cosine of the tilt, then both angles in
// radians; callers index by this order. Wall, space and floor azimuths add up before the reduction
// to one turn: 350 + 20 + 0 = 370 degrees becomes 10 degrees, about 0.1745. A negative sum stays
// negative, since fmod keeps the sign. A wall without a tilt stands upright, at 90 degrees.
std::array<float, 6> placedSurfaceAngles(const SpaceAzimuths& placedIn, Word azimuth, Word tilt)
{
    const float placed = realOr(azimuth, 0.0f) + placedIn.space + placedIn.floor;
    const float a = std::fmod(placed * kDegree, kTwoPi);
    const float t = realOr(tilt, 90.0f) * kDegree;
    return {std::sin(a), std::cos(a), std::sin(t), std::cos(t), a, t};
}

// The polygon here is a resolved ordinal, not a symbol row as in polygonMeasure. When it is set,
// height and width are ignored; when not, 10 by 8 gives an area of 80 and a perimeter of 36. Only
// the polygon's measures are converted here, area and perimeter under different unit classes.
PolygonMeasure surfaceMeasure(ParsekContext& ctx, Word polygon, Word height, Word width)
{
    if (!VALSET(polygon)) {
        const float h = realOr(height, 0.0f), w = realOr(width, 0.0f);
        return {h * w, (h + w) * 2.0f};
    }
    const PolygonMeasure pm = polygonMeasureOf(ctx, polygon);
    return {toInternal(ctx, pm.area, 9), toInternal(ctx, pm.perimeter, 15)};
}

// The film value sits in the construction's header, not in its record, and is converted for metric
// input. It is 0 when no construction is named.
float constructionFilm(ParsekContext& ctx, Word ordinal)
{
    return toInternal(
        ctx, realOr(constructionHeader(ctx, ordinal, constructionheader::kThirdValue), 0.0f), kFilmUnitClass);
}

// Drops the fraction toward zero: 3.9 gives 3 and -3.9 gives -3. The result is an integer word, so
// a caller that puts it back into a value list must not read it as a real afterwards.
std::int32_t integerPart(Word w)
{
    if (!VALSET(w))
        return 0;
    const float v = REALVIEW(w);
    // Converting a float outside the integer range is undefined in C++, so large values are held
    // to two thousand million either way, and infinities and NaN give 0.
    return std::isfinite(v) ? static_cast<std::int32_t>(std::clamp(std::trunc(v), -2.0e9f, 2.0e9f)) : 0;
}

// Gives area and perimeter in the units of the stored vertices; surfaceMeasure does the
// conversion. A missing polygon, or one with fewer than three vertices, measures 0.
PolygonMeasure polygonMeasureOf(ParsekContext& ctx, std::int32_t ordinal)
{
    const ComponentValues p = CMPVALORG(ctx, POLYGON, ordinal);
    PolygonMeasure m;
    if (!p.valid())
        return m;
    std::vector<std::array<float, 3>> xy;
    for (std::int32_t i = 1; i <= kMaxVertices; ++i) {
        // Each vertex takes three values, of which the first two are used: vertex 2 is at values 4
        // and 5. The first vertex lacking either coordinate ends the polygon, even if later ones
        // are set.
        const auto x = realValue(ctx, p, 3 * (i - 1) + 1), y = realValue(ctx, p, 3 * (i - 1) + 2);
        if (!x || !y)
            break;
        xy.push_back({*x, *y, 0.0f});
    }
    if (xy.size() < 3)
        return m;
    // The edges' differences are taken in float.
    const PolygonSums s = polygonSums<float>(xy);
    // The signed area depends on the direction in which the vertices run, so its absolute value is
    // taken.
    m.area = static_cast<float>(std::fabs(s.signedArea()));
    m.perimeter = static_cast<float>(s.perimeter);
    return m;
}

// For a value still held as a symbol row: the ordinal is looked up first, and 0 means no polygon.
// Passing an ordinal here would read the wrong symbol.
PolygonMeasure polygonMeasure(ParsekContext& ctx, Word polygonSymbol)
{
    const std::int32_t n = symbolCode(ctx, polygonSymbol);
    return n > 0 ? polygonMeasureOf(ctx, n) : PolygonMeasure{};
}

SectionData CNLDATA(ParsekContext& ctx, LoadsBuild& b) { return constructions(ctx, b, false); }

SectionData constructionsWithoutFilm(ParsekContext& ctx, LoadsBuild& b) { return constructions(ctx, b, true); }

// Has to run before EWLDATA, which copies each wall's window count and first window into its
// record and subtracts the window area from the wall.
SectionData windowData(ParsekContext& ctx, LoadsBuild& b) { return WDLDATA(ctx, b, WINDOW); }

SectionData doorData(ParsekContext& ctx, LoadsBuild& b) { return WDLDATA(ctx, b, DOOR); }

// Walks the walls and then the openings of each, so that one wall's openings lie together and a
// first position with a count is enough to find them. Those two and the total opening area go into
// the wall's header. A value that names another component is replaced by that component's record
// offset before it is laid into the record.
SectionData WDLDATA(ParsekContext& ctx, LoadsBuild& b, std::int32_t kind)
{
    const bool windows = kind == WINDOW;
    const bool anyOpening = ctx.command(kind).componentCount() > 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> walls; // (kind, component)
    for (const std::int32_t w : componentsOf(ctx, EXTERIOR_WALL))
        walls.emplace_back(EXTERIOR_WALL, w);
    // Interior walls follow all exterior ones and are searched for windows only; a door is looked
    // for in exterior walls alone.
    if (windows)
        for (const std::int32_t w : componentsOf(ctx, INTERIOR_WALL))
            walls.emplace_back(INTERIOR_WALL, w);
    // Leaving here writes no wall header, so the counts and areas there keep what they held
    // before.
    if (!anyOpening || walls.empty())
        return {};
    const std::int32_t length = windows ? kLWNDW : kLDOOR;
    const std::int32_t firstHeader = windows ? wallheader::kFirstWindow : wallheader::kFirstDoor;
    const std::int32_t L = ctx.command(kind).valueLength();
    // The openings are grouped by wall in one pass, instead of searching all of them again for
    // each wall.
    const ChildrenOf children(ctx, kind);
    // One allocation for the section: growing it record by record copies it
    // over and over.
    std::vector<Word> words = sectionWords(ctx, static_cast<std::size_t>(ctx.command(kind).componentCount()) * length);
    std::int32_t count = 0;
    std::vector<Word> v;
    // Each record takes the data file's form as soon as it is made, while it
    // is in the cache; a dump of the section shows the markers, so then the
    // writer does it.
    const bool zeroMarkersHere = !b.debugDumps();
    // The values a window record holds.
    const auto windowValues = static_cast<std::size_t>(std::clamp(L - 26, 0, length - WR::kFirstValueWord + 1));
    for (const auto& [wallKind, wall] : walls) {
        const ComponentHeader wallHeader(ctx, wallKind, wall);
        // Set before it is known whether the wall has openings: the next record, if any, starts
        // here. It is taken back to 0 below when there are none.
        wallHeader.set(firstHeader, static_cast<std::int32_t>(words.size()) + 1);
        std::int32_t n = 0;
        float areaSum = 0.0f;
        for (const std::int32_t o : children.of(wall)) {
            // The record is laid out where it goes in the section.
            const std::size_t start = words.size();
            // Growing the vector may move its words, so the record view is made after this, and
            // the vector must not grow again until the record is finished.
            words.resize(start + static_cast<std::size_t>(length)); // zeros
            const stdfile::RecordView rec{std::span(words).subspan(start, static_cast<std::size_t>(length))};
            const auto name = recordName(ctx, o);
            std::ranges::copy(name, rec.span(WR::Name).begin());
            const ComponentHeader header(ctx, kind, o);
            const Word reveal = header(openingheader::kFirstReveal);
            // A window's and a door's records begin alike.
            rec.setInt(WR::GeometryPosition, header(geomdataheader::kOpening));
            rec.setInt(WR::RevealOffset, reveal);
            // The kind is written only together with a reveal offset; both words are 0 for an
            // opening without one.
            rec.setInt(WR::RevealKind, reveal != 0 ? 3 : 0);
            // The buffer is reused from opening to opening. It holds this opening's own copy of
            // the values, so the replacements below do not touch the component.
            resolvedValues(ctx, o, kind, v);
            const auto glassOffset = [&](Word ordinal) {
                const std::int32_t g = componentOfOrdinal(ctx, GLASS_TYPE, ordinal);
                return g > 0 ? headerWord(ctx, GLASS_TYPE, g, glassheader::kRecordOffset) : 0;
            };
            float a = 0.0f;
            namespace WP = bdl::Pos::WINDOW;
            namespace DP = bdl::Pos::DOOR;
            if (windows) {
                v[WP::GLASS_TYPE - 1] = glassOffset(v[WP::GLASS_TYPE - 1]);
                v[WP::GLASS_TYPE_SW - 1] = glassOffset(v[WP::GLASS_TYPE_SW - 1]);
                // With a STRUCTURE set, nine consecutive values name window layers, and each
                // becomes a record offset or 0. Without it they are left as resolved.
                if (VALSET(at(v, WP::STRUCTURE))) {
                    for (std::int32_t k = WP::STRUCTURE; k < WP::STRUCTURE + kStructureLayers; ++k) {
                        const std::int32_t layer = componentOfOrdinal(ctx, WINDOW_LAYER, at(v, k));
                        v[static_cast<std::size_t>(k - 1)] =
                            layer > 0 ? headerWord(ctx, WINDOW_LAYER, layer, glassheader::kRecordOffset) : 0;
                    }
                    // For these windows an unset schedule is a plain 0, even when a dump keeps the
                    // other markers visible.
                    for (const std::int32_t k : {WP::SLAT_SCH_1, WP::SLAT_SCH_2, WP::COVER_SCH_1, WP::COVER_SCH_2})
                        if (!VALSET(at(v, k)))
                            v[static_cast<std::size_t>(k - 1)] = 0;
                }
                const float frame = realAt(v, WP::FRAME_WIDTH), h = realAt(v, WP::HEIGHT), w = realAt(v, WP::WIDTH);
                a = (h + frame) * (w + frame);
                // The record holds the glass alone. The area that includes the frame width goes
                // only into the wall's sum, from which the wall's net area is found.
                rec.setReal(WR::GlassArea, h * w);
                rec.setReal(WR::GlassPerimeter, (h + w) * 2.0f);
                v[WP::WIN_INT_4 - 1] = integerPart(v[WP::WIN_INT_4 - 1]);
                // The values that fit the record, straight into their words.
                layValues(v, std::span(words).subspan(start + WR::kFirstValueWord - 1, windowValues), zeroMarkersHere);
                // A window with multiplier 3 takes three times its area from the wall though it
                // has one record; an unset multiplier counts as 1.
                areaSum += a * realAt(v, WP::MULTIPLIER, 1.0f);
            } else {
                const std::int32_t c = componentOfOrdinal(ctx, CONSTRUCTION, v[DP::CONSTRUCTION - 1]);
                // Doors point to the record with the inside film. An exterior wall also carries
                // the position of the one without it.
                v[DP::CONSTRUCTION - 1] =
                    c > 0 ? headerWord(ctx, CONSTRUCTION, c, constructionheader::kRecordWithFilm) : 0;
                // Each opaque surface counted so far takes 24 places: with 2 before it, a door
                // starts at 49. The count must be raised after this, not before.
                rec.setInt(DR::FirstTerm, 24 * b.opaqueSurfaceCount + 1);
                b.opaqueSurfaceCount += 1;
                const float h = realAt(v, DP::HEIGHT), w = realAt(v, DP::WIDTH);
                a = h * w;
                rec.setReal(DR::Area, a);
                rec.setReal(DR::Perimeter, (h + w) * 2.0f);
                v[DP::DOOR_INT_2 - 1] = integerPart(v[DP::DOOR_INT_2 - 1]);
                // Stops at whichever ends first, the command's values or the record. Values the
                // component lacks go in as markers and are zeroed below or by the writer.
                for (std::int32_t k = 1; k <= std::min(L, length - DR::kFirstValueWord + 1); ++k)
                    rec.setValue(DR::value(k), at(v, k));
                areaSum += a * realAt(v, DP::MULTIPLIER, 1.0f);
            }
            if (zeroMarkersHere && windows) {
                // Only the words written can hold a marker: the name and the
                // header words, the values (laid in that form already), then
                // the glass area and perimeter. The rest (two thirds of the
                // record) are the zeros it was made with.
                zeroUnsetMarkers(std::span(words).subspan(start, WR::kFirstValueWord - 1));
                for (const int w : {WR::GlassArea.word, WR::GlassPerimeter.word})
                    words[start + static_cast<std::size_t>(w - 1)] =
                        dataFileWord(words[start + static_cast<std::size_t>(w - 1)]);
            } else if (zeroMarkersHere) {
                // A door record is passed over whole. Words that are no markers keep their value,
                // so its zeros, integers and areas come through unchanged.
                zeroUnsetMarkers(std::span(words).subspan(start, static_cast<std::size_t>(length)));
            }
            b.surfaceCount += 1;
            ++n;
            ++count;
        }
        wallHeader.set(windows ? wallheader::kWindows : wallheader::kDoors, n);
        if (n == 0)
            wallHeader.set(firstHeader, 0);
        // Stored as the bits of a real, also for a wall without openings, where it is 0. EWLDATA
        // reads it back as a real.
        wallHeader.set(windows ? wallheader::kWindowArea : wallheader::kDoorArea, realWord(areaSum));
    }
    dump(ctx, b, windows ? "WINDOWS" : "DOORS", words);
    // Openings without a wall of these kinds have no record and are not
    // counted.
    return {count, std::move(words), zeroMarkersHere};
}

// Makes one record per exterior wall, the walls of a space together. It reads header words left by
// the construction, window and door builders, so it gives zeros or old positions if they have not
// run. It also continues the response-term and surface counts of the build.
SectionData EWLDATA(ParsekContext& ctx, LoadsBuild& b)
{
    namespace EW = bdl::Pos::EXTERIOR_WALL;
    b.NEWX = 0;
    const std::vector<std::int32_t> walls = componentsOf(ctx, EXTERIOR_WALL);
    const std::vector<std::int32_t> spaces = componentsOf(ctx, SPACE);
    if (walls.empty() || spaces.empty())
        return {};
    const std::int32_t L = ctx.command(EXTERIOR_WALL).valueLength();
    // Taken from the first BUILD-PARAMETERS component; without one, or without an azimuth in it,
    // the building is not turned.
    const float buildingAzimuth =
        realValue(ctx, CMPVALORG(ctx, BUILD_PARAMETERS, 1), bdl::Pos::BUILD_PARAMETERS::AZIMUTH).value_or(0.0f);
    std::vector<Word> words = sectionWords(ctx, walls.size() * kLEW); // one allocation for the section
    const std::vector<std::int32_t> generators = componentsOf(ctx, ELEC_GENERATOR);
    std::vector<Word> v;
    // Each record in the data file's form as soon as it is made (see WDLDATA).
    const bool zeroMarkersHere = !b.debugDumps();
    // The values that fit the record.
    const auto wallValues = static_cast<std::size_t>(std::clamp(L - 6, 0, kLEW - EWR::kFirstValueWord + 1));
    // The azimuths of the space whose walls are laid (its walls come together).
    std::int32_t azimuthsOf = 0;
    SpaceAzimuths azimuths;
    const std::int32_t count = recordsBySpace(ctx, EXTERIOR_WALL, spaces, spaceheader::kExteriorWalls,
        spaceheader::kFirstExteriorWall, words, [&](std::int32_t space, std::int32_t wall) {
            // The reader points at this wall while its record is made, so that messages issued
            // meanwhile belong to it. It is cleared after the last wall.
            ctx.reader.current.kind = EXTERIOR_WALL;
            ctx.reader.current.component = wall;
            // The record is laid out where it goes in the section.
            const std::size_t start = words.size();
            words.resize(start + kLEW); // zeros
            const stdfile::RecordView rec{std::span(words).subspan(start, kLEW)};
            const ComponentHeader hw(ctx, EXTERIOR_WALL, wall);
            const auto name = recordName(ctx, wall);
            std::ranges::copy(name, rec.span(EWR::Name).begin());
            rec.setInt(EWR::GeometryPosition, hw(geomdataheader::kExteriorWall));
            rec.setInt(EWR::FirstDevice, hw(wallheader::kFirstDevice));
            rec.setInt(EWR::DeviceCount, hw(wallheader::kDevices));
            rec.setInt(EWR::WindowCount, hw(wallheader::kWindows));
            // The first position is passed on only with a count above 0, so an old position in the
            // header cannot reach the record.
            rec.setInt(EWR::FirstWindow, hw(wallheader::kWindows) > 0 ? hw(wallheader::kFirstWindow) : 0);
            rec.setInt(EWR::DoorCount, hw(wallheader::kDoors));
            rec.setInt(EWR::FirstDoor, hw(wallheader::kDoors) > 0 ? hw(wallheader::kFirstDoor) : 0);
            rec.setInt(EWR::SurfaceClass, hw(wallheader::kSurfaceClass));

            resolvedValues(ctx, wall, EXTERIOR_WALL, v);
            // The ordinal is kept before its place in the list is overwritten with a record
            // offset; read afterwards, it would name another construction or none.
            const Word construction = v[EW::CONSTRUCTION - 1];
            // The header of the wall's construction, found once (0 without one).
            const std::int32_t c = componentOfOrdinal(ctx, CONSTRUCTION, construction);
            const ComponentHeader hc(ctx, CONSTRUCTION, c);
            const auto consHeader = [&](std::int32_t k) { return c > 0 ? hc(k) : 0; };
            v[EW::CONSTRUCTION - 1] = consHeader(constructionheader::kRecordWithoutFilm);
            // Walls share one run of terms. From a total of 0, a wall with 24 terms starts at 1
            // and the next at 25. A wall without terms adds nothing, so the next starts at the
            // same place; a negative count adds nothing either.
            rec.setInt(EWR::FirstTerm, b.NOTH + 1);
            b.NOTH += std::max(0, consHeader(constructionheader::kTerms));
            b.surfaceCount += 1;
            b.opaqueSurfaceCount += 1;
            v[EW::INF_COEF_TYPE - 1] = integerPart(v[EW::INF_COEF_TYPE - 1]);
            layValues(v, std::span(words).subspan(start + EWR::kFirstValueWord - 1, wallValues), zeroMarkersHere);
            rec.setInt(EWR::FirstConstruction, consHeader(constructionheader::kRecordWithFilm));

            const PolygonMeasure measure = surfaceMeasure(ctx, at(v, EW::POLYGON), at(v, EW::HEIGHT), at(v, EW::WIDTH));
            const float gross = measure.area;
            // Looked up again only when the space changes. The starting value 0 is no component
            // number, so the first wall always fetches.
            if (space != azimuthsOf) {
                azimuths = spaceAzimuths(ctx, space);
                azimuthsOf = space;
            }
            const std::array<float, 6> angles = placedSurfaceAngles(azimuths, at(v, EW::AZIMUTH), at(v, EW::TILT));
            rec.setReal(EWR::GrossArea, gross);
            rec.setReal(EWR::CosTilt, angles[3]);
            rec.setReal(EWR::Perimeter, measure.perimeter);
            rec.setReal(EWR::SinAzimuth, angles[0]);
            rec.setReal(EWR::CosAzimuth, angles[1]);
            rec.setReal(EWR::SinTilt, angles[2]);
            rec.setReal(EWR::Azimuth, angles[4]);
            rec.setReal(EWR::Tilt, angles[5]);
            // The wall's azimuth is already within one turn, but adding the building's can pass it
            // again, hence the second reduction: 350 + 20 degrees gives 10.
            rec.setReal(EWR::BuildingAzimuth, std::fmod(buildingAzimuth * kDegree + angles[4], kTwoPi));

            const std::int32_t surfaceClass = hw(wallheader::kSurfaceClass);
            const bool named = componentRec(ctx, wall).nameSymbol() > 0;
            if (surfaceClass < 3) {
                // Openings are taken off the gross area with their multipliers: 100 less 30 of
                // windows and 20 of doors leaves 50. A header word without an area counts as 0.
                const float net =
                    gross - (realOr(hw(wallheader::kWindowArea), 0.0f) + realOr(hw(wallheader::kDoorArea), 0.0f));
                if (net < 0.000001f) {
                    const Word line[1] = {definedLine(ctx, wall)};
                    DIAGMSG2(ctx, Msg2::ExteriorWallNegativeArea, named ? name : unnamedWall(), line);
                }
                // The net area is kept above zero for every such wall. Openings that fill a wall
                // of 100 leave 0, which is reported and written as 0.001; a remainder of 0.0005 is
                // raised without a message.
                rec.setReal(EWR::NetArea, std::max(net, 0.001f));
            } else {
                // Surface classes from 3 on need a construction with WALL-PARAMETERS. The stored
                // value is tested, before it is resolved to an offset, and its absence is reported
                // while the record is still written.
                const Word wp = valueWord(ctx, valuesOf(ctx, CONSTRUCTION, c), bdl::Pos::CONSTRUCTION::WALL_PARAMETERS);
                if (!VALSET(wp) || wp <= 0) {
                    DIAGMSG2(ctx, Msg2::TrombeWallNoWallParameters, named ? name : unnamedWall());
                } else {
                    // The wall's own WALL-PARAMETERS record: its construction's
                    // record holds response factors over that word when it has them.
                    const std::vector<Word> cv = constructionValues(ctx, c);
                    rec.setInt(EWR::WallParameters, cv[bdl::Pos::CONSTRUCTION::WALL_PARAMETERS - 1]);
                }
                // Openings are not subtracted for these classes: the net area equals the gross
                // area.
                rec.setReal(EWR::NetArea, gross);
            }
            rec.setReal(EWR::InsideFilm,
                toInternal(ctx, realOr(consHeader(constructionheader::kThirdValue), 0.0f), kFilmUnitClass));

            // The generator whose exhaust this wall takes.
            const std::int32_t wallSymbol = componentRec(ctx, wall).nameSymbol();
            // The generator's value is the symbol row of a wall, so it is compared with this
            // wall's symbol, and a wall or generator without a name cannot match. The first match
            // in command order is used and ends the search.
            for (const std::int32_t g : generators) {
                const ComponentValues gv = valuesOf(ctx, ELEC_GENERATOR, g);
                if (!gv.valid() || componentRec(ctx, g).nameSymbol() <= 0 || wallSymbol <= 0 ||
                    ctx.command(ELEC_GENERATOR).valueLength() < bdl::Pos::ELEC_GENERATOR::EXTERIOR_WALL ||
                    valueWord(ctx, gv, bdl::Pos::ELEC_GENERATOR::EXTERIOR_WALL) != wallSymbol)
                    continue;
                rec.setInt(EWR::Generator, 1);
                const auto gname = recordName(ctx, g);
                std::ranges::copy(gname, rec.span(EWR::GeneratorName).begin());
                break;
            }
            if (zeroMarkersHere) {
                // Only the words written can hold a marker: the name and the
                // header words, the values (laid in that form already) and
                // the fields set after them. The rest are the zeros the
                // record was made with.
                zeroUnsetMarkers(std::span(words).subspan(start, EWR::kFirstValueWord - 1));
                // The name is written only when a generator matched; otherwise these words are
                // zeros and the pass changes nothing.
                zeroUnsetMarkers(rec.span(EWR::GeneratorName));
                for (const int w : kWallWordsSetLast)
                    words[start + static_cast<std::size_t>(w - 1)] =
                        dataFileWord(words[start + static_cast<std::size_t>(w - 1)]);
            }
        });
    ctx.reader.current.kind = 0;
    ctx.reader.current.component = 0;
    dump(ctx, b, "EXTERIOR-WALL", words);
    return {count, std::move(words), zeroMarkersHere};
}

// Gives spaces entered without a FLOOR a parent, so that code going from a space to its floor
// finds one. It does nothing when a floor exists or there are no spaces, and has to run before the
// floors are listed or their azimuths read.
void defaultFloor(ParsekContext& ctx)
{
    // Only spaces need a floor (a library run may have none).
    if (ctx.command(FLOOR).componentCount() > 0 || ctx.command(SPACE).componentCount() < 1)
        return;
    std::array<Word, 8> name{};
    packText("Default Floor", name);
    const std::int32_t symbol = SYMDEF(ctx, name, ctx.command(FLOOR).kindCode());
    const std::int32_t floor = NEWCOMP(ctx, FLOOR, symbol);
    if (floor <= 0)
        return;
    const BlockLayout lay = blockLayout(ctx, FLOOR);
    // Room is secured before the free position is read, and the position is moved on only after
    // the block is filled. The block then belongs to the floor, and the next allocation starts
    // behind it.
    STORECHK(ctx, lay.total());
    const std::int32_t block = ctx.ia.nextFree();
    std::ranges::fill(ctx.ia.span(block + 1, lay.total()), 0);
    // The block is zeroed first, then the two runs of values behind the header and the first run
    // are marked unset. Left at 0 they would pass for given values, and the defaults could not be
    // told from input.
    std::ranges::fill(ctx.ia.span(block + lay.header + lay.length + 1, 2 * lay.length), kMarkRequired);
    componentRow(ctx, floor).block() = block;
    ctx.ia.setNextFree(block + lay.total());
    for (const std::int32_t space : componentsOf(ctx, SPACE))
        componentRow(ctx, space).parent() = floor;
    // The command's built-in defaults fill the rest.
    componentReaders().typeModule(ctx, floor, FLOOR, 0, TypeMode::DefaultOnly);
}

// Makes one fixed-length record per floor, in command order. The space count and first space come
// from the floor's header, so those words must be set before this runs.
SectionData FLLDATA(ParsekContext& ctx, LoadsBuild& b)
{
    const std::vector<std::int32_t> floors = componentsOf(ctx, FLOOR);
    if (floors.empty())
        return {};
    const std::int32_t L = ctx.command(FLOOR).valueLength();
    std::vector<Word> words;
    for (const std::int32_t floor : floors) {
        std::vector<Word> record(kLFL, 0);
        const stdfile::RecordView rec(record);
        // A floor without a name keeps zeros in the name words; recordName would give blanks.
        if (componentRec(ctx, floor).nameSymbol() > 0) {
            const auto name = recordName(ctx, floor);
            std::ranges::copy(name, rec.span(FR::Name).begin());
        }
        const Word spaces = headerWord(ctx, FLOOR, floor, floorheader::kSpaces);
        rec.setInt(FR::Spaces, spaces);
        rec.setInt(FR::FirstSpace, headerWord(ctx, FLOOR, floor, floorheader::kFirstSpace));
        // A floor without spaces is reported but still gets its record, so the count returned
        // matches the records. The current component is set for the message alone and cleared at
        // once.
        if (spaces == 0) {
            ctx.reader.current.kind = FLOOR;
            ctx.reader.current.component = floor;
            const auto name = recordName(ctx, floor);
            DIAGMSG2(ctx, Msg2::OneIsRequired, ctx.commandName(FLOOR), name, ctx.commandName(SPACE));
            ctx.reader.current.kind = 0;
            ctx.reader.current.component = 0;
        }
        const std::vector<Word> v = resolvedValues(ctx, floor, FLOOR);
        // Two limits apply, the command's values less 17 and the words left in the record; the
        // smaller keeps the loop inside both. A value the floor lacks is written as a marker.
        for (std::int32_t k = 1; k <= std::min(L - 17, kLFL - FR::kFirstValueWord + 1); ++k)
            rec.setValue(FR::value(k), at(v, k));
        words.insert(words.end(), record.begin(), record.end());
    }
    dump(ctx, b, "FLOOR", words);
    // Markers are still in the words here, so unlike the window and wall sections this one is not
    // flagged as zeroed.
    return {static_cast<std::int32_t>(floors.size()), std::move(words)};
}

} // namespace parsek
