/*
 * Checks TYPE code-words across references and reports each misfit through DIAGMSG2. A reference
 * value is a symbol number: its symbol row gives a command kind and an ordinal, and these lead to
 * a component whose values in force are then read. The schedule pass follows such references from
 * SCHEDULE to week to day, while CODEORDER only unpacks accepted codes and words the message. The
 * schedule pass ends with the current command set to zero, not restored, so a caller that needs it
 * must save it.
 */
#include "data/TypeChecks.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/Tables.h"

#include <algorithm>
#include <utility>

namespace parsek {

namespace {

// The 32-character name of a symbol row (blanks for none).
std::array<Word, 8> nameOf(const ParsekContext& ctx, std::int32_t symbol)
{
    std::array<Word, 8> name{};
    name.fill(kBlankWord);
    const SymbolRec rec = symbolRec(ctx, symbol);
    if (rec.valid())
        std::copy_n(rec.name().begin(), name.size(), name.begin());
    return name;
}

// Word k (1-based) of a component's values in force; the first marker when
// the component has no block.
Word inForce(ParsekContext& ctx, std::int32_t component, std::int32_t kind, std::int32_t k)
{
    const std::int32_t block = componentBlock(ctx, component, kind);
    const std::int32_t length = ctx.command(kind).valueLength();
    if (block <= 0 || k < 1 || k > length)
        return kMarkRequired;
    // The values in force follow the header and two arrays of the same length. With 5 header
    // words, length 10 and k = 3 the word is block + 28.
    const std::int32_t pos = block + ctx.command(kind).headerWords() + 2 * length + k;
    return ctx.ia.contains(pos) ? ctx.ia[pos] : kMarkRequired;
}

bool setNonZero(Word w) { return VALSET(w) && w != 0; }

} // namespace

std::int32_t namedComponentOf(const ParsekContext& ctx, std::int32_t kind, Word symbol)
{
    // The range test comes first because symbolAt is then called with the number as a row index.
    if (!VALSET(symbol) || symbol < 1 || symbol > ctx.tables.symbolControl[0])
        return 0;
    const std::int32_t ordinal = symbolAt(ctx, symbol).ordinal();
    const std::int32_t count = ctx.command(kind).componentCount();
    if (symbolAt(ctx, symbol).kindCode() != ctx.command(kind).kindCode() || ordinal < 1 || ordinal > count)
        return 0;
    return ctx.command(kind).firstComponent() + ordinal - 1;
}

void CODEORDER(ParsekContext& ctx, WordsIn name, std::int32_t expected)
{
    if (expected <= 0)
        return;
    std::int32_t a = 0, b = 0, c = 0;
    UNPACK3(expected, 1024, a, b, c);
    // Three compare-and-swap steps sort the codes downwards, which moves zeros to the end: 0, 5, 9
    // becomes 5, 0, 9, then 5, 9, 0, then 9, 5, 0. The tests on b and c below rely on that to
    // count the names to list.
    if (a < b)
        std::swap(a, b);
    if (b < c)
        std::swap(b, c);
    if (a < b)
        std::swap(a, b);
    const auto na = nameOf(ctx, a), nb = nameOf(ctx, b), nc = nameOf(ctx, c);
    if (b == 0 && c == 0)
        DIAGMSG2(ctx, Msg2::ReferenceInconsistent, name, na);
    else if (c == 0)
        DIAGMSG2(ctx, Msg2::ReferenceInconsistent2, name, na, nb);
    else
        DIAGMSG2(ctx, Msg2::ReferenceInconsistent3, name, na, nb, nc);
}

void SCHTYPECHK(ParsekContext& ctx)
{
    using namespace bdl::Cmd;
    const std::int32_t first = ctx.command(SCHEDULE).firstComponent();
    for (std::int32_t i = 0; i < ctx.command(SCHEDULE).componentCount(); ++i) {
        const std::int32_t schedule = first + i;
        ctx.reader.current.kind = SCHEDULE;
        ctx.reader.current.component = schedule;
        Word lastType = 0;
        const Word type = inForce(ctx, schedule, SCHEDULE, 1);
        const ListView list = listBlockIn(ctx, inForce(ctx, schedule, SCHEDULE, 5));
        if (!setNonZero(type) || list.inUse() < 1)
            continue;
        for (const Word entry : list.elements()) {
            const std::int32_t week = namedComponentOf(ctx, WEEK_SCHEDULE, entry);
            if (week == 0)
                continue;
            for (std::int32_t j = 1; j <= 8; ++j) {
                const Word daySymbol = inForce(ctx, week, WEEK_SCHEDULE, j + 1);
                const std::int32_t day = setNonZero(daySymbol) ? namedComponentOf(ctx, DAY_SCHEDULE, daySymbol) : 0;
                if (day == 0)
                    continue;
                const Word dayType = inForce(ctx, day, DAY_SCHEDULE, 1);
                // lastType carries on through the weeks of one schedule and also takes matching
                // types. For a schedule of TYPE 7, days of 8, 8, 7, 8 are reported at the first
                // and the fourth.
                if (dayType != type && dayType != lastType) {
                    const auto dayName = nameOf(ctx, daySymbol);
                    const ComponentRec rec = componentRec(ctx, schedule);
                    const auto scheduleName = nameOf(ctx, rec.valid() ? rec.nameSymbol() : 0);
                    DIAGMSG2(ctx, Msg2::TypeDayScheduleDoesNotMatch, dayName, scheduleName);
                }
                lastType = dayType;
            }
        }
    }
    ctx.reader.current.kind = 0;
    ctx.reader.current.component = 0;
}

} // namespace parsek
