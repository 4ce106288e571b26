#include "control/Defaults.h"

#include "control/KeywordValues.h"
#include "control/OneBased.h"
#include "control/Tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace parsek {

namespace {

constexpr std::int32_t kKindNotCopied = 71;

// Bits 1-5 as BITSGET takes them (the remainder truncates toward zero).
int statusCode(Word w) { return w % 32; }
bool isOdd(int code) { return code % 2 == 1; }
bool keptAsGiven(int code) { return (code >= 3 && code <= 6) || (code >= 11 && code <= 15); }
bool isReferenceType(std::int32_t type) { return type == 2 || type == 3 || type == 8 || type == 10; }

bool expressionsEvaluated(const ParsekContext& ctx)
{
    return ctx.runState != RunState::Idle || ctx.current.serviceMode != 0;
}

int filledCode(int mode, int sourceCode)
{
    const bool even = !isOdd(sourceCode);
    switch (mode) {
    case kFillDefault:
        return sourceCode;
    case kFillLike:
        return even ? 10 : 9;
    default:
        return even ? 6 : 5;
    }
}

// A library symbol that a filled reference names is queued for its fetch.
void markLibrarySymbol(ParsekContext& ctx, std::int32_t symbol)
{
    if (symbol < 1 || symbol > ctx.symbolControl[0])
        return;
    Word& link = symbolRow(ctx, symbol).libraryLink();
    if (link <= 0)
        return;
    link = -link;
    auto& head = ctx.pendingFetchHead;
    if (head == 0 || symbol < head)
        head = symbol;
}

struct Word3
{
    Word& status;
    Word& given;
    Word& effective;
};

// The target's three arrays (3L words from target + 1), taken once a fill.
void fillWord(ParsekContext& ctx, const FillArgs& a, const PlannedKeyword& kw, std::int32_t pos, WordsOut target)
{
    const WorkArray& ia = ctx.ia;
    const std::int32_t L = a.length;
    const std::int32_t S = a.sourceLength > 0 ? a.sourceLength : L;
    const std::int32_t ti = pos - a.targetBase + 1, si = pos - a.sourceBase + 1;
    const auto at = [&target](std::int32_t i) -> Word& { return OneBased(target)[i]; };
    Word3 t{at(ti), at(L + ti), at(2 * L + ti)};
    const bool pairedStatus = a.mode == kFillLike || a.mode == kFillNamed;
    const int sourceCode = statusCode(ia[a.source - (pairedStatus ? 2 : 1) * S + si]);
    const Word sourceGiven = pairedStatus ? ia[a.source - S + si] : ia[a.source + si];
    // A named component gives the values given in it: its values in force
    // are not worked out until it is checked.
    const Word value = a.mode == kFillNamed ? sourceGiven : ia[a.source + si];
    const std::int32_t type = kw.type;

    if (value == kMarkUnused) {
        // The keyword takes no value here, whatever the input gave.
        const bool likedExpression = a.mode == kFillLike && !isOdd(sourceCode);
        if (a.kind != 0 && !likedExpression) {
            if (ctx.runState == RunState::Idle) {
                t.given = kMarkRequired;
                t.status = BITSPUT(1, 5, 1, t.status);
            } else {
                t.given = kMarkUnused;
            }
        }
        t.effective = kMarkUnused;
        return;
    }

    const int oldCode = statusCode(t.status);
    if (a.kind == 0 ? t.effective != kMarkRequired : keptAsGiven(oldCode)) {
        if (a.kind != 0 && isOdd(oldCode))
            t.effective = t.given;
        return;
    }
    if (a.mode == kFillNamed && (sourceCode <= 2 || sourceCode == 7 || sourceCode == 8))
        return;

    const int newCode = filledCode(a.mode, sourceCode);
    if ((isOdd(newCode) || newCode < 2) && !isOdd(oldCode) && oldCode != 0)
        t.given = kMarkRequired;
    if (a.kind != 0)
        t.status = BITSPUT(1, 5, newCode, t.status);

    if (sourceCode < 2 || isOdd(sourceCode)) {
        if (value == kMarkRequired) {
            if (a.mode != kFillNamed)
                t.effective = kMarkRequired;
            return;
        }
        if (type == 3 && kw.referenceKind == kKindNotCopied)
            return;
        if (value == kMarkNoDefault || value == kMarkSimCalc) {
            t.effective = value;
            return;
        }
        if (a.mode == kFillLike && type == 20) {
            t.effective = kMarkNoDefault;
            return;
        }
    }

    if (a.kind == 0) {
        t.effective = value;
        return;
    }
    if (!isOdd(sourceCode)) {
        // An expression or function value: evaluated later for this component.
        if (expressionsEvaluated(ctx))
            t.effective = kMarkNoDefault;
        t.given = a.mode == kFillDefault ? value : sourceGiven;
        return;
    }
    t.effective = value;
    t.given = a.mode == kFillNamed ? value : kMarkRequired;
    if (isReferenceType(type)) {
        if (a.mode == kFillDefault && value > 0 && value <= ctx.symbolControl[0]) {
            Word& line = symbolRow(ctx, value).referencedLine();
            if (line == 0)
                line = ctx.card.lineNo;
        }
        markLibrarySymbol(ctx, value);
    }
}

} // namespace

void DFTFILL(ParsekContext& ctx, const FillArgs& args)
{
    // A keyword position is filled once, by the first keyword of the set that
    // has it.
    const KeywordPlan& plan = ctx.keywordPlans.of(ctx, args.firstKeyword, args.keywordCount);
    const std::int32_t sourceLength = args.sourceLength > 0 ? args.sourceLength : args.length;
    const std::int32_t lowest = std::max(args.targetBase, args.sourceBase);
    WordsOut target;
    for (const std::int32_t at : plan.fills) {
        const PlannedKeyword& kw = plan.keywords[static_cast<std::size_t>(at)];
        ctx.current.keyword = kw.row;
        for (std::int32_t i = 0; i < kw.count; ++i) {
            const std::int32_t pos = kw.position + i;
            if (pos - args.targetBase + 1 > args.length || pos - args.sourceBase + 1 > sourceLength || pos < lowest)
                break;
            if (target.empty())
                target = ctx.ia.span(args.target + 1, 3 * args.length);
            fillWord(ctx, args, kw, pos, target);
        }
    }
    // The expression engine evaluates the component's expressions (request 3)
    // once it is built; until then the values of expressions stay -77777.
}

void KEYUNITS(ParsekContext& ctx, std::int32_t storedUnits)
{
    // Metric input with the English file converts English to metric;
    // English input with the metric file the other way.
    const auto direction = storedUnits == 0 ? bdlkey::UnitDirection::ToMetric : bdlkey::UnitDirection::ToEnglish;
    ctx.keywordPlans.invalidate(); // the limits of the rows change
    std::set<std::int32_t> rowsDone, blocksDone;
    for (int kind = 1; kind <= std::min(ctx.commandCount(), kMaxCommands); ++kind) {
        const std::int32_t first = ctx.command(kind).firstKeywordRow(), count = ctx.command(kind).keywordsPerSet();
        const std::int32_t defaults = ctx.command(kind).defaultArrays(), d = ctx.command(kind).defaultLength();
        if (first <= 0 || count <= 0 || !blocksDone.insert(defaults).second)
            continue;
        const std::int32_t typeFlag = ctx.command(kind).typeCount();
        const std::int32_t types = std::abs(typeFlag) >= 2 ? std::abs(typeFlag) : 1;
        const std::int32_t rowSets = typeFlag < -1 ? types : 1;
        for (std::int32_t t = 1; t <= types; ++t) {
            const std::int32_t firstRow = first + (t <= rowSets ? t - 1 : 0) * count;
            for (std::int32_t r = firstRow; r < firstRow + count; ++r) {
                if (!keywordRec(ctx, r).valid())
                    continue;
                const KeywordRow row = keywordRow(ctx, r);
                const std::int32_t type = row.valueType(), unitClass = row.unitClass();
                if (type != 1 && type != 5 && type != 6)
                    continue;
                if (rowsDone.insert(r).second) {
                    float low = REALVIEW(row.minimum()), high = REALVIEW(row.maximum());
                    ROUNDCONV(ctx, unitClass, low, high, direction);
                    row.minimum() = realWord(low);
                    row.maximum() = realWord(high);
                }
                const std::int32_t pos = row.position(), n = std::max<std::int32_t>(1, row.valueCount());
                if (defaults <= 0 || d <= 0 || pos < 1 || pos + n - 1 > d)
                    continue;
                for (const int array : {2, 4}) {
                    const std::int32_t at = defaults + 4 * d * (t - 1) + d * (array - 1) + pos - 1;
                    if (ctx.ia.contains(at, n))
                        UNITCONV(ctx, ctx.ia.span(at, n), direction, unitClass, n);
                }
            }
        }
    }
}

void ROUNDCONV(const ParsekContext& ctx, int unitClass, float& low, float& high, bdlkey::UnitDirection direction)
{
    if (unitClass < 1 || unitClass > kUnitClasses)
        return;
    const float factor = OneBased(ctx.unitFactors)[unitClass];
    low = bdlkey::convertLimit(unitClass, factor, low, direction);
    high = bdlkey::convertLimit(unitClass, factor, high, direction);
}

} // namespace parsek
