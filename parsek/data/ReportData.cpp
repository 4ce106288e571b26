/*
 * Turns REPORT-BLOCK and HOURLY-REPORT components into the word records of two sections, and
 * checks a report block against the report-variable limits. RPTDATA has to run before
 * hourlyReports: it leaves each record's position in the block's header, and hourlyReports
 * combines that with b.IRB to point at the record, so b.IRB must be set by then too. Both return
 * their words with a record count to the caller. RPTBLOCK looks at one component's stored values,
 * and listEntries lets all three read a list wherever it currently stands.
 */
#include "data/ReportData.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/Listings.h"
#include "control/Tables.h"
#include "data/SurfaceData.h"

#include <algorithm>
#include <cmath>

namespace parsek {

using namespace bdl::Cmd;

namespace {

// The entries of a stored list a value names (none for an unset value).
// While its component is checked the list still stands in the reader's side
// table, and the value locates it there (a negative position).
std::vector<Word> listEntries(const ParsekContext& ctx, Word position)
{
    // Only negatives that can be a side-table index are taken here; other values go to the
    // work-array lookup below. The lower bound also keeps the upper limit of the clamp from going
    // below 0.
    if (position < 0 && position >= -(kSideTableWords - 1)) {
        const auto& st = ctx.reader.sideTable.words;
        const std::int32_t at = -position;
        // The count stands one word before index at and the entries start one word after it.
        // Position -5 with st[4] = 3 gives the entries st[6] to st[8]. The clamp keeps a larger
        // count from reading past the table.
        const std::int32_t n = std::clamp(st[static_cast<std::size_t>(at - 1)], 0, kSideTableWords - at - 1);
        const auto from = st.begin() + at + 1;
        return {from, from + n};
    }
    const WordsIn in = listBlockIn(ctx, position).elements();
    return {in.begin(), in.end()};
}

std::vector<Word> variableList(ParsekContext& ctx, std::int32_t block)
{
    return listEntries(ctx, valueWord(ctx, valuesOf(ctx, REPORT_BLOCK, block), bdl::Pos::REPORT_BLOCK::VARIABLE_LIST));
}

} // namespace

SectionData RPTDATA(ParsekContext& ctx, LoadsBuild& b)
{
    std::vector<Word> words;
    std::int32_t count = 0;
    for (const std::int32_t block : componentsOf(ctx, REPORT_BLOCK)) {
        const ComponentValues v = valuesOf(ctx, REPORT_BLOCK, block);
        const std::vector<Word> list = variableList(ctx, block);
        namespace RB = stdfile::reportblock;
        const auto n = static_cast<std::int32_t>(list.size());
        // Fixed words first, then one word per listed variable, so records differ in length and
        // can be found only through their stored positions.
        std::vector<Word> words1(static_cast<std::size_t>(RB::kFixedWords + n), 0);
        const stdfile::RecordView rec(words1);
        std::ranges::copy(recordName(ctx, block), rec.span(RB::Name).begin());
        const Word type = valueWord(ctx, v, bdl::Pos::REPORT_BLOCK::VARIABLE_TYPE);
        // The type is a symbol number and must lie within the symbols in use before it is looked
        // up; otherwise Kind and Item stay 0.
        if (VALSET(type) && type >= 1 && type <= ctx.tables.symbolControl[0]) {
            rec.setInt(RB::Kind, symbolAt(ctx, type).kindCode());
            rec.setInt(RB::Item, symbolAt(ctx, type).ordinal());
        }
        rec.setInt(RB::Entries, n);
        for (std::int32_t i = 0; i < n; ++i)
            rec.setInt(RB::variables(n), integerPart(list[static_cast<std::size_t>(i)]), i);
        // Taken before the record is appended, so it is the 1-based position of the record's first
        // word within this section: with 20 words already collected it is 21.
        setHeaderWord(
            ctx, REPORT_BLOCK, block, reportblockheader::kRecordPosition, static_cast<std::int32_t>(words.size()) + 1);
        words.insert(words.end(), words1.begin(), words1.end());
        ++count;
    }
    if (stdfile::reportarray::word(b.IREPRT, stdfile::reportarray::BuilderDumps) == 1 && !words.empty())
        ARRDUMP(ctx, "REPORT-BLOCKS", words, static_cast<std::int32_t>(words.size()));
    return {count, std::move(words)};
}

SectionData hourlyReports(ParsekContext& ctx, LoadsBuild& b)
{
    const std::vector<std::int32_t> blocks = componentsOf(ctx, REPORT_BLOCK);
    if (blocks.empty())
        return {};
    std::vector<Word> words;
    std::int32_t count = 0;
    for (const std::int32_t report : componentsOf(ctx, HOURLY_REPORT)) {
        namespace HR = stdfile::hourlyreport;
        constexpr std::int32_t blockList = bdl::Pos::HOURLY_REPORT::REPORT_BLOCK;
        std::vector<Word> v = resolvedValues(ctx, report, HOURLY_REPORT);
        // Guarantees that the block-list value can be read even when the command returned fewer
        // values; added places count as unset.
        v.resize(std::max<std::size_t>(v.size(), blockList), kMarkRequired);
        // The listed blocks: symbols of REPORT-BLOCK components.
        std::vector<std::int32_t> listed;
        for (const Word entry : listEntries(ctx, v[blockList - 1])) {
            // The symbol's code serves as a 1-based index into the report blocks. Entries outside
            // the range are dropped, so m counts only the blocks that were found.
            const std::int32_t n = symbolCode(ctx, entry);
            if (n >= 1 && n <= static_cast<std::int32_t>(blocks.size()))
                listed.push_back(blocks[static_cast<std::size_t>(n - 1)]);
        }
        const auto m = static_cast<std::int32_t>(listed.size());
        std::vector<Word> words1(static_cast<std::size_t>(HR::kFixedWords + m), 0);
        const stdfile::RecordView rec(words1);
        const auto name = recordName(ctx, report);
        std::ranges::copy(name, rec.span(HR::Name).begin());
        // The record takes its plain values in two runs; each run's position is 1-based in v,
        // hence the -1.
        for (const stdfile::ValueRun& f : {HR::Values, HR::LaterValues})
            for (std::int32_t i = 0; i < f.count; ++i)
                rec.setValue(f, v[static_cast<std::size_t>(f.position - 1 + i)], i);
        // Intervals go as rates: a zero or unset one as 0.
        for (std::int32_t i = 0; i < HR::Rates.count; ++i) {
            Word w = v[static_cast<std::size_t>(HR::kFirstRate - 1 + i)];
            if (VALSET(w)) {
                const float x = REALVIEW(w);
                // An interval of 4.0 is stored as 0.25. The test avoids a division by zero, and
                // infinite or NaN intervals also give 0.
                w = x != 0.0f && std::isfinite(x) ? realWord(1.0f / x) : 0;
            }
            rec.setRealWord(HR::Rates, w, i);
        }
        rec.setInt(HR::Blocks, m);
        std::int32_t variables = 0;
        for (std::int32_t i = 0; i < m; ++i) {
            const std::int32_t block = listed[static_cast<std::size_t>(i)];
            // Both IRB and the header word are 1-based, so one is taken off: a section starting at
            // 1001 and a record at 21 give 1021.
            rec.setInt(HR::blockRecords(m),
                b.IRB + headerWord(ctx, REPORT_BLOCK, block, reportblockheader::kRecordPosition) - 1, i);
            // Counted per listing, so a block named twice in the report counts twice towards the
            // limit.
            variables += static_cast<std::int32_t>(variableList(ctx, block).size());
        }
        // A total of 60 passes and 61 is reported. The record is still added to the section after
        // the message. The current command and component are set just for this message and cleared
        // afterwards.
        if (variables > kHourlyReportVariables) {
            ctx.reader.current.kind = HOURLY_REPORT;
            ctx.reader.current.component = report;
            const Word sum[1] = {variables};
            const Word most[1] = {kHourlyReportVariables};
            DIAGMSG2(ctx, Msg2::NumberAboveMaximum, name, sum, most);
            ctx.reader.current.kind = 0;
            ctx.reader.current.component = 0;
        }
        words.insert(words.end(), words1.begin(), words1.end());
        ++count;
    }
    if (stdfile::reportarray::word(b.IREPRT, stdfile::reportarray::BuilderDumps) == 1 && !words.empty())
        ARRDUMP(ctx, "HOURLY-REPORTS", words, static_cast<std::int32_t>(words.size()));
    return {count, std::move(words)};
}

void RPTBLOCK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, TypeMode mode)
{
    if (mode == TypeMode::DefaultOnly)
        return;
    // The messages below need the current command and component set to this block, so the caller's
    // are kept here and put back at the end.
    const CurrentCommand saved = ctx.reader.current;
    const std::int32_t block = componentBlock(ctx, component, kind);
    const std::int32_t length = ctx.command(kind).valueLength();
    if (block > 0 && length >= 2) {
        // Start of the second run of values in the component's block; adding length once more
        // reaches the third run, which the list lookup below falls back on.
        const std::int32_t given = block + ctx.command(kind).headerWords() + length;
        const Word type = ctx.ia[given + bdl::Pos::REPORT_BLOCK::VARIABLE_TYPE];
        std::int32_t limit = 0;
        if (VALSET(type) && type >= 1 && type <= ctx.tables.symbolControl[0]) {
            const std::int32_t kindCode = symbolAt(ctx, type).kindCode();
            // Word 0 of reportLimits holds the number of pairs. Pair p, counted from 0, has its
            // kind code at 1 + 2p and its limit at 2 + 2p; the clamp keeps the search inside the
            // table.
            const std::int32_t pairs = std::clamp(ctx.tables.reportLimits[0], 0, kReportLimitPairs);
            bool found = false;
            for (std::int32_t p = 0; p < pairs && !found; ++p)
                if (ctx.tables.reportLimits[static_cast<std::size_t>(1 + 2 * p)] == kindCode) {
                    limit = ctx.tables.reportLimits[static_cast<std::size_t>(2 + 2 * p)];
                    found = true;
                }
            if (!found) {
                ctx.reader.current.kind = kind;
                ctx.reader.current.component = component;
                DIAGMSG2(ctx, Msg2::NotLegalVariableType, ctx.commandName(kind));
                // After an unknown kind the items are still checked, against the last pair's
                // limit: with 27 pairs that is word 54.
                if (pairs > 0)
                    limit = ctx.tables.reportLimits[static_cast<std::size_t>(2 * pairs)];
            }
        }
        if (VALSET(type)) {
            std::vector<Word> items = listEntries(ctx, ctx.ia[given + bdl::Pos::REPORT_BLOCK::VARIABLE_LIST]);
            // A list missing from the second run is looked for in the third, so a list that came
            // from elsewhere is checked as well.
            if (items.empty())
                items = listEntries(ctx, ctx.ia[given + length + bdl::Pos::REPORT_BLOCK::VARIABLE_LIST]);
            // Each item above the limit gets its own message with its 1-based place in the list:
            // items 5, 12, 8 against a limit of 10 report place 2, value 12.
            for (std::size_t i = 0; i < items.size(); ++i)
                if (const std::int32_t item = integerPart(items[i]); item > limit) {
                    ctx.reader.current.kind = kind;
                    ctx.reader.current.component = component;
                    const Word n[1] = {static_cast<Word>(i + 1)};
                    const Word value[1] = {item};
                    const Word most[1] = {limit};
                    DIAGMSG2(ctx, Msg2::ItemAboveMaximum, n, value, most);
                }
        }
    }
    ctx.reader.current = saved;
}

} // namespace parsek
