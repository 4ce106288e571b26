/*
 * Packs the response factor records of LAYERS components into their loads section and formats
 * response factor series for the listing. LAYDATA finds each record through the component's header
 * words and has layDataRecord lay it out behind a name and a length; RFLIST takes a series
 * straight from the work array and prints the lines made by responseFactorLines. Term counts are
 * clamped to 0..kResponseTermWords before they size or index anything, and words beyond the end of
 * the input read as 0.
 */
#include "data/Layers.h"
#include "control/HeaderWords.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/Storage.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "data/LoadsBuilder.h"

#include <algorithm>

namespace parsek {
bool dataListingWanted(const ParsekContext& ctx) { return ctx.reader.diag.printLevel > 4 && !ctx.reader.diag.echoOff; }

std::vector<Word> layDataRecord(WordsIn name, WordsIn responseRecord)
{
    auto word = [&](std::size_t i) { return i < responseRecord.size() ? responseRecord[i] : 0; };
    const std::int32_t n = std::clamp(word(1), 0, kResponseTermWords);
    // The second count sits behind the first series, so its place depends on the clamped n: with n
    // = 2 it is at index 14.
    const std::int32_t n2 =
        std::clamp(word(static_cast<std::size_t>(3 * n + 8)), 0, kResponseTermWords); // word 2 of the second series
    // With n = 2 and n2 = 1 the record has 33 words: 7 at the head, 22 copied and 4 zeros at the
    // end.
    const std::int32_t length = 3 * n + 3 * n2 + 24;
    std::vector<Word> out(static_cast<std::size_t>(length), 0);
    for (std::size_t i = 0; i < 4 && i < name.size(); ++i)
        out[i] = name[i];
    // The length counts the whole record, including the name and this word.
    out[4] = length;
    // Words 8..L: the record's 3N + 3N' + 13 words; the four after it stay 0.
    const std::size_t recordWords = static_cast<std::size_t>(3 * n + 3 * n2 + kResistanceRecordWords);
    for (std::size_t i = 0; i < recordWords && i < responseRecord.size(); ++i)
        out[7 + i] = responseRecord[i];
    return out;
}

SectionRecords LAYDATA(ParsekContext& ctx)
{
    SectionRecords section;
    forEachComponentBlock(ctx, bdl::Cmd::LAYERS, [&](std::int32_t component, std::int32_t block) {
        // Components without a response record are left out, so the section's count can be lower
        // than the number of LAYERS components.
        if (ctx.ia.i32(block + layersheader::kResponseRecord) < 1)
            return;
        const std::int32_t at = ctx.ia.i32(block + layersheader::kResponseRecord);
        const std::int32_t length = ctx.ia.i32(block + layersheader::kResponseLength);
        // A component without a name gets blanks here, not zeros.
        std::array<Word, 4> name{kBlankWord, kBlankWord, kBlankWord, kBlankWord};
        const ComponentRec rec = componentRec(ctx, component);
        if (rec.valid() && rec.nameSymbol() > 0)
            std::copy_n(symbolAt(ctx, rec.nameSymbol()).name().begin(), 4, name.begin());
        const std::vector<Word> one = layDataRecord(name, ctx.ia.span(at, length));
        section.data.insert(section.data.end(), one.begin(), one.end());
        section.count += 1;
    });
    dumpSection(ctx, "LAYERS", section.data);
    return section;
}

std::vector<std::string> responseFactorLines(WordsIn series)
{
    // The head words are used as U-value (0), term count (1) and common ratio (2); the X, Y, Z
    // triples follow.
    auto word = [&](std::size_t i) { return i < series.size() ? series[i] : 0; };
    std::vector<std::string> lines;
    lines.emplace_back("");
    lines.push_back(std::string(15, ' ') + "  RESPONSE FACTORS CALCULATED BY LDL");
    lines.push_back(" " + std::string(9, ' ') + "HOUR" + std::string(11, ' ') + "X" + std::string(14, ' ') + "Y" +
        std::string(14, ' ') + "Z");
    const std::int32_t n = std::clamp<std::int32_t>(word(1), 0, kResponseTermWords);
    for (std::int32_t i = 0; i < n; ++i) {
        // Three words per term: hour 2 starts 6 words after the head.
        const std::size_t at = kSeriesHeadWords + 3 * static_cast<std::size_t>(i);
        lines.push_back(" " + std::string(9, ' ') + formatI(i, 3) + std::string(3, ' ') + " " +
            formatF(REALVIEW(word(at)), 14, 10) + " " + formatF(REALVIEW(word(at + 1)), 14, 10) + " " +
            formatF(REALVIEW(word(at + 2)), 14, 10));
    }
    lines.emplace_back("");
    lines.push_back(" " + std::string(15, ' ') + "COMMON RATIO = " + formatF(REALVIEW(word(2)), 15, 10) +
        std::string(15, ' ') + "U-VALUE = " + formatF(REALVIEW(word(0)), 15, 10));
    lines.emplace_back("");
    return lines;
}

void RFLIST(ParsekContext& ctx, int, std::int32_t p)
{
    // p is the word just before the series. If the head does not fit in the work array, nothing is
    // listed.
    if (!ctx.ia.contains(p + 1, kSeriesHeadWords))
        return;
    const std::int32_t n = std::clamp<std::int32_t>(ctx.ia.i32(p + 2), 0, kResponseTermWords);
    // Cuts the span at the end of the work array: with size 100 and p = 90 at most words 91 to 100
    // are taken, and terms cut off print as 0.
    const std::int32_t words = std::min(kSeriesHeadWords + 3 * n, ctx.ia.size() - p);
    for (const std::string& line : responseFactorLines(ctx.ia.span(p + 1, words)))
        listingRecord(ctx, line);
}

} // namespace parsek
