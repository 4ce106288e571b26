/*
 * Turns the values in force of one LAYERS component into a response record in the work array.
 * LAYERSMOD finds the component's block and the values of each MATERIAL it names,
 * buildLayersRecord merges them into layer rows and computes the record, and placeLayersRecord
 * stores it and keeps the header words pointing at it. The record grows in a local vector and
 * reaches the work array only on success, so a refused build-up leaves an earlier record and its
 * header words as they were.
 */
#include "components/LayersModule.h"

#include "bdl/BDLKeys.h"
#include "components/TypeDispatch.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/HeaderWords.h"
#include "control/Storage.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "data/LoadsBuilder.h"

#include <algorithm>

namespace parsek {
namespace {

float realAt(WordsIn w, int k) // keyword k (1-based); unset when out of range
{
    return k >= 1 && static_cast<std::size_t>(k) <= w.size() ? REALVIEW(w[static_cast<std::size_t>(k - 1)])
                                                             : REALVIEW(kMarkRequired);
}
// An index outside the span counts as unset, so a short value list needs no separate length check.
bool setAt(WordsIn w, int k) { return k >= 1 && static_cast<std::size_t>(k) <= w.size() && VALSET(w[k - 1]); }

// Appends one series: U, N, common ratio, the three sums, then the triples.
void appendSeries(std::vector<Word>& record, const ResponseFactors& rf)
{
    record.push_back(realWord(rf.uValue));
    record.push_back(rf.terms);
    record.push_back(realWord(rf.commonRatio));
    record.push_back(realWord(rf.sumX));
    record.push_back(realWord(rf.sumY));
    record.push_back(realWord(rf.sumZ));
    // The clamp keeps the index inside x, y and z, and a negative count writes no triples. A
    // series of n terms takes 6 + 3n words, so 10 terms take 36.
    const int n = std::clamp<int>(rf.terms, 0, kResponseTermWords);
    for (int j = 0; j < n; ++j) {
        record.push_back(realWord(rf.x[static_cast<std::size_t>(j)]));
        record.push_back(realWord(rf.y[static_cast<std::size_t>(j)]));
        record.push_back(realWord(rf.z[static_cast<std::size_t>(j)]));
    }
}

void listLayerTable(ParsekContext& ctx, const LayerTable& table)
{
    listingRecord(ctx, "      LAYER    THICKNESS CONDUCTIVITY   DENSITY SPECIFIC HEAT RESISTANCE");
    auto row = [&](int k, const LayerRow& r) {
        listingRecord(ctx,
            " " + formatI(k, 10) + formatF(r.thickness, 9, 4) + formatF(r.conductivity, 9, 4) +
                formatF(r.density, 9, 4) + formatF(r.specificHeat, 9, 4) + formatF(r.resistance, 9, 4));
    };
    for (int k = 0; k < table.count; ++k)
        row(k + 1, table.rows[static_cast<std::size_t>(k)]);
    // The film is shown as one more layer that has only a resistance; after three layers it gets
    // number 4.
    row(table.count + 1, LayerRow{0.0f, 0.0f, 0.0f, 0.0f, table.film});
}

// Lists the series that starts at index `from` of the record (its U word).
void listSeries(ParsekContext& ctx, const std::vector<Word>& record, std::size_t from)
{
    if (!dataListingWanted(ctx))
        return;
    for (const std::string& line : responseFactorLines(WordsIn(record).subspan(from)))
        listingRecord(ctx, line);
}

} // namespace

bool buildLayersRecord(ParsekContext& ctx, std::string_view name, WordsIn layersValues,
    const std::array<WordsIn, kMaxLayers>& materials, std::vector<Word>& record)
{
    record.clear();
    // The rows as given: unset unless a MATERIAL or a thickness fills them.
    std::array<std::array<Word, kMaterialKeywords>, kMaxLayers> rows;
    // A MATERIAL span can be empty or short, so words it does not fill must already read as unset.
    for (auto& r : rows)
        r.fill(kMarkRequired);
    for (int i = 0; i < kMaxLayers; ++i) {
        const WordsIn m = materials[static_cast<std::size_t>(i)];
        for (int k = 0; k < kMaterialKeywords && static_cast<std::size_t>(k) < m.size(); ++k)
            rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = m[static_cast<std::size_t>(k)];
        // This comes after the MATERIAL's words are copied, so a thickness given in LAYERS
        // replaces the MATERIAL's own for this layer.
        if (setAt(layersValues, kLayersThicknessKeyword + i))
            rows[static_cast<std::size_t>(i)][0] =
                layersValues[static_cast<std::size_t>(kLayersThicknessKeyword + i - 1)];
    }
    // A layer exists when it has a thickness (word 0) or a resistance (word 4); the other
    // properties alone do not make one.
    auto given = [&](int i) { return VALSET(rows[i][0]) || VALSET(rows[i][4]); };

    int nl = 0;
    while (nl < kMaxLayers && given(nl))
        ++nl;
    // Layers must follow each other without a gap. Row nl is already known to be empty, so the
    // search starts after it: with layers 1, 2 and 4 given, nl is 2, i = 3 is found filled and
    // position 4 is reported.
    for (int i = nl + 1; i < kMaxLayers; ++i) {
        if (given(i)) {
            std::array<Word, 4> what{};
            packText("MATERIAL Layer", what);
            const Word position[1] = {i + 1};
            DIAGMSG2(ctx, Msg2::PositionIncomplete, position, what);
            return false;
        }
    }

    const float film = setAt(layersValues, kLayersFilmKeyword) ? std::max(0.0f, realAt(layersValues, 1)) : 0.0f;
    LayerTable table;
    table.count = nl;
    table.film = film;
    bool massive = false, bad = false;
    double resistance = 0.0;
    for (int i = 0; i < nl; ++i) {
        LayerRow& r = table.rows[static_cast<std::size_t>(i)];
        const auto& w = rows[static_cast<std::size_t>(i)];
        // An unset resistance becomes -1 and so fails the test below. A positive one decides the
        // layer by itself and its other properties are dropped; zero or less sends the layer on to
        // the four-property check.
        const float res = VALSET(w[4]) ? REALVIEW(w[4]) : -1.0f;
        if (res > 0.0f) {
            r = LayerRow{0.0f, 0.0f, 0.0f, 0.0f, res};
            resistance += res;
            continue;
        }
        massive = true;
        auto value = [](Word v) { return VALSET(v) ? REALVIEW(v) : 0.0f; };
        r = LayerRow{value(w[0]), value(w[1]), value(w[2]), value(w[3]), 0.0f};
        // Unset properties were read as 0 and fail here too. The negated form also catches a NaN,
        // which would slip through a test for <= 0.
        if (!(r.thickness > 0.0f && r.conductivity > 0.0f && r.density > 0.0f && r.specificHeat > 0.0f))
            bad = true;
    }
    // Listed before the refusal below, so that a rejected build-up still shows its rows.
    if (dataListingWanted(ctx))
        listLayerTable(ctx, table);
    if (bad) {
        DIAGMSG1(ctx, Msg1::MaterialPropertyNotPositive);
        return false;
    }

    // No layer stores heat, which includes a build-up with no layers at all. The words line up
    // with the series layout: a U-value with zero terms and sums, the film at index 6, then the
    // U-value without film at 7. Layers of 2 and 3 with a film of 1 give 1/6 and 1/5. The lower
    // bound of 0.000001 prevents a division by zero.
    if (!massive) {
        DIAGMSG1(ctx, Msg1::WallWithoutHeatCapacity);
        record.assign(kResistanceRecordWords, 0);
        record[0] = realWord(static_cast<float>(1.0 / std::max(resistance + film, 0.000001)));
        record[6] = realWord(film);
        record[7] = realWord(static_cast<float>(1.0 / std::max(resistance, 0.000001)));
        return true;
    }

    ResponseFactors rf;
    RFCALC(ctx, name, table, rf);
    appendSeries(record, rf);
    // The film word separates the two series, so the second starts at index 7 + 3n, which is 37
    // when the first has 10 terms.
    record.push_back(realWord(film));
    listSeries(ctx, record, 0);
    // Without the film: take off the row the series routine appended (only
    // when it did append one; a refused film row leaves the layers whole).
    if (table.count > nl)
        table.count = nl;
    table.film = 0.0f;
    const std::size_t second = record.size();
    RFCALC(ctx, name, table, rf);
    appendSeries(record, rf);
    listSeries(ctx, record, second);
    return true;
}

void placeLayersRecord(ParsekContext& ctx, std::int32_t block, WordsIn record)
{
    const auto n = static_cast<std::int32_t>(record.size());
    // The position must be taken before STOREPUT, which moves next-free past the new record.
    const std::int32_t at = ctx.ia.nextFree() + 1;
    STOREPUT(ctx, record, n);
    const std::int32_t oldPos = ctx.ia.i32(block + layersheader::kResponseRecord);
    const std::int32_t oldLength = ctx.ia.i32(block + layersheader::kResponseLength);
    // On reuse the header length is left alone, so it acts as the room available: a 40-word record
    // copied over a 60-word one keeps 60, and a later one of 50 still fits.
    if (oldPos < 1 || oldLength < n) {
        ctx.ia[block + layersheader::kResponseRecord] = at;
        ctx.ia[block + layersheader::kResponseLength] = n;
        return;
    }
    COPYWORDS(record, ctx.ia.span(oldPos, n), n);
    // Giving the words back is right only while nothing else is stored between STOREPUT and here.
    ctx.ia.setNextFree(at - 1);
}

void LAYERSMOD(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode)
{
    const std::int32_t block = moduleCheckBlock(ctx, component, kind, ref, mode);
    if (block <= 0)
        return;
    const auto cmd = ctx.command(kind);
    // The values in force follow the header words and two arrays of valueLength words. Keyword k
    // is at values + k: with block 100, 2 header words and length 30, values is 162 and keyword 1
    // is at 163.
    const std::int32_t values = block + cmd.headerWords() + 2 * cmd.valueLength();
    const WordsIn layersValues = ctx.ia.span(values + 1, std::min(cmd.valueLength(), kLayersKeywords));

    const auto mat = ctx.command(bdl::Cmd::MATERIAL);
    std::array<WordsIn, kMaxLayers> materials{};
    for (int i = 0; i < kMaxLayers; ++i) {
        const int k = kLayersMaterialKeyword + i;
        if (!setAt(layersValues, k))
            continue;
        // A MATERIAL that has no block leaves its span empty; a thickness given for that layer
        // then fails the property check for want of the other values.
        const std::int32_t matBlock = SYMCOMP(ctx, bdl::Cmd::MATERIAL, layersValues[static_cast<std::size_t>(k - 1)]);
        if (matBlock > 0)
            materials[static_cast<std::size_t>(i)] =
                ctx.ia.span(matBlock + mat.headerWords() + 2 * mat.valueLength() + 1, kMaterialKeywords);
    }
    std::string name;
    const ComponentRec rec = componentRec(ctx, component);
    if (rec.valid() && rec.nameSymbol() > 0)
        name = unpackTrimmed(symbolAt(ctx, rec.nameSymbol()).name());

    std::vector<Word> record;
    if (buildLayersRecord(ctx, name, layersValues, materials, record))
        placeLayersRecord(ctx, block, record);
}

} // namespace parsek
