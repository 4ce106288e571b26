/*
 * Judges a value against the tables before it is stored: each check answers 1 to accept or when it
 * does not apply, and files an error through report before answering 0. CheckRange reads a second
 * value back from storage for its calendar test. CheckAssignment and CheckTypeCompatibility apply
 * one rule from its two ends, the reference and the component referred to, and both settle it with
 * IsAllowedType. The checks also touch shared state: the indexes of MONTH and DAY are cached, and
 * CheckAssignment queues library fetches.
 */
#include "expr/ValueChecks.h"

#include "expr/Engine.h"
#include "expr/ErrorReport.h"
#include "expr/TableView.h"
#include "expr/ValueAccess.h"

#include "bdl/BDLKeys.h"
#include "common/Calendar.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace parsek::expr {

namespace {

constexpr std::int32_t kTypeDigitBase = 1024;

std::string formatLimit(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

void report(
    ParsekContext& ctx, ExprError code, const std::string& detail, std::int32_t k, std::int32_t e, std::int32_t r)
{
    const ErrorContext context{k, std::max(e, 0), r};
    ReportExpressionError(requestBlock(ctx), errorCode(code), detail.c_str(), 0, 0, &context,
        exprState(ctx).lastParsedText, &exprState(ctx).trace);
}

float firstReal(const ValueBuffer& values)
{
    const Word w = values.word(0);
    return REALVIEW(w);
}

// A value of another keyword of the same component, in force; false when
// it cannot be read.
bool readReal(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t r, std::int32_t e, float& value)
{
    ValueBuffer buffer;
    const std::int32_t status = RetrieveValue(ctx, a, k, buffer, r, e, 2);
    if (status < 1 || status > 15 || buffer.used() < 4 || buffer.kind() != ValueKind::Reals)
        return false;
    // The result is set before the last test, so value may hold a marker when the answer is false;
    // callers must go by the answer.
    value = firstReal(buffer);
    return IsMarkerValue(ctx, buffer.word(0)) == 0 && std::isfinite(value);
}

bool findMonthAndDay(ParsekContext& ctx)
{
    auto& state = exprState(ctx);
    // Zero stands for not found yet, so both names are looked up again on each call until both are
    // known.
    if (state.monthKeyword == 0 || state.dayKeyword == 0) {
        state.monthKeyword = KeywordIndexByName(ctx, bdl::Cmd::SCHEDULE, 0, "MONTH");
        state.dayKeyword = KeywordIndexByName(ctx, bdl::Cmd::SCHEDULE, 0, "DAY");
    }
    return state.monthKeyword != 0 && state.dayKeyword != 0;
}

// The symbol held as the TYPE value of component c of command a; 0 when it
// cannot be read.
std::int32_t typeSymbol(ParsekContext& ctx, std::int32_t a, std::int32_t c)
{
    if (ctx.command(a).typeCount() == 0)
        return 0;
    const std::int32_t typeKeyword = FirstKeyword(ctx, a, 0);
    ValueBuffer buffer;
    const std::int32_t status = RetrieveValue(ctx, a, typeKeyword, buffer, c, 0, 2);
    const std::int32_t s = buffer.word(0);
    if (status < 1 || status > 15 || s < 1 || s > symbolCount(ctx))
        return 0;
    return s;
}

} // namespace

bool runHasLeapFebruary(ParsekContext& ctx)
{
    const std::int32_t a = bdl::Cmd::RUN_PERIOD;
    std::int32_t first = 0, count = 0;
    componentRange(ctx, a, first, count);
    // A command of kind 0 has no named components; its one set of values goes by reference 1.
    if (ctx.command(a).kindCode() == 0) {
        first = 1;
        count = ctx.command(a).firstComponent() > 0 ? 1 : 0;
    }
    for (std::int32_t r = first; r < first + count; ++r) {
        float begin = 0, end = 0;
        if (!readReal(ctx, a, KeywordIndexByName(ctx, a, r, "BEGIN-YEAR"), r, 0, begin))
            continue;
        // Without a readable END-YEAR the period counts as its first year alone.
        if (!readReal(ctx, a, KeywordIndexByName(ctx, a, r, "END-YEAR"), r, 0, end))
            end = begin;
        // Years beyond the int range are no calendar years: nothing to count.
        const std::optional<std::int32_t> y1 = wholePart(std::round(begin)), y2 = wholePart(std::round(end));
        if (!y1 || !y2)
            continue;
        // Leap years repeat every 400 years, so looking further finds nothing new, and a huge
        // END-YEAR cannot stretch the loop. The 64-bit sum keeps y1 + 400 from overflowing. A
        // period 2023 to 2025 ends the search at 2024.
        const std::int64_t last = std::min<std::int64_t>(*y2, std::int64_t{*y1} + 400);
        for (std::int64_t y = *y1; y <= last; ++y)
            if (talvane::common::calendar::isLeapYear(y))
                return true;
    }
    return false;
}

std::int32_t CheckRange(
    ParsekContext& ctx, const ValueBuffer* values, std::int32_t k, std::int32_t a, std::int32_t e, std::int32_t r)
{
    if (values == nullptr || requestBlock(ctx) == nullptr || k < 1)
        return 1;
    const float v = values->used() >= 4 ? firstReal(*values) : 0.0f;
    const float minimum = REALVIEW(keywordOf(ctx, k).minimum());
    const float maximum = REALVIEW(keywordOf(ctx, k).maximum());
    // Two zero limits mean no limits; one nonzero limit puts the minimum in force too, so limits 0
    // and 10 reject -1.
    if (minimum != 0.0f || maximum != 0.0f) {
        // A value below the minimum fails for every type; type 1 has no
        // maximum. A value that is no number fails as below the minimum.
        if (!(v >= minimum)) {
            report(ctx, ExprError::BelowMinimum, formatLimit(minimum), k, e, r);
            return 0;
        }
        if (keywordType(ctx, k) != 1 && v > maximum) {
            report(ctx, ExprError::AboveMaximum, formatLimit(maximum), k, e, r);
            return 0;
        }
    }
    if (r < 1 || a != bdl::Cmd::SCHEDULE || !findMonthAndDay(ctx))
        return 1;
    const auto& state = exprState(ctx);
    float month = 0, day = 0;
    // The two halves of a date are stored one at a time, so the new one is paired with the other
    // as stored; if that cannot be read, the value passes. The order of stores matters: with DAY
    // 31 in force, MONTH 2 is refused until DAY has been lowered.
    if (k == state.dayKeyword) {
        day = v;
        if (!readReal(ctx, a, state.monthKeyword, r, e, month))
            return 1;
    } else if (k == state.monthKeyword) {
        month = v;
        if (!readReal(ctx, a, state.dayKeyword, r, e, day))
            return 1;
    } else {
        return 1;
    }
    // A month or day beyond the int range is out of the calendar (-1).
    const std::int32_t monthIndex = wholePart(month - 0.5f).value_or(-1);
    // Adding 0.5 rounds the day, so 28.6 counts as 29. Taking 0.5 from the month rounds it and
    // makes it zero-based in one step, so month 2 gives 1.5 and index 1.
    const std::int32_t dayNumber = wholePart(day + 0.5f).value_or(-1);
    std::int32_t days = 31;
    // The run period is read for February alone; a month outside the year keeps the limit at 31
    // for the message.
    if (monthIndex >= 0 && monthIndex < 12)
        days = talvane::common::calendar::daysInMonth(monthIndex + 1, monthIndex == 1 && runHasLeapFebruary(ctx));
    if (dayNumber > 0 && monthIndex >= 0 && monthIndex < 12 && dayNumber <= days)
        return 1;
    report(ctx, ExprError::DayOfMonth, formatLimit(days), k, e, r);
    return 0;
}

// Takes the packed symbols apart from the highest place down. For 5127, which is 5 * 1024 + 7, the
// places give 0, 5 and 7, so t passes as 5 or 7. A zero digit is an empty place and matches
// nothing, not even t = 0.
std::int32_t IsAllowedType(ParsekContext& ctx, std::int32_t k, std::int32_t t)
{
    std::int32_t rest = keywordOf(ctx, k).acceptedCategories();
    if (rest <= 0)
        return 1;
    for (std::int32_t place = kTypeDigitBase * kTypeDigitBase; place >= 1 && rest > 0; place /= kTypeDigitBase) {
        const std::int32_t digit = rest / place;
        rest %= place;
        if (digit > 0 && digit == t)
            return 1;
    }
    return 0;
}

std::int32_t CheckAssignment(
    ParsekContext& ctx, const ValueBuffer* values, std::int32_t k, std::int32_t a, std::int32_t e, std::int32_t r)
{
    static_cast<void>(a);
    if (values == nullptr || requestBlock(ctx) == nullptr || r < 1)
        return 1;
    const Word v = values->word(0);
    const std::int32_t marker = IsMarkerValue(ctx, v);
    // Markers are settled before the index test, since a marker word is not a symbol index: kind 1
    // is refused, higher kinds pass unchecked.
    if (marker >= 2)
        return 1;
    if (marker == 1) {
        report(ctx, ExprError::ReservedRequired, {}, k, e, r);
        return 0;
    }
    if (v < 1 || v > symbolCount(ctx)) {
        report(ctx, ExprError::BadSymbolIndex, std::to_string(v), k, e, r);
        return 0;
    }
    const std::int32_t wanted = KeywordSymbolType(ctx, k);
    if (wanted == 0)
        return 1;
    const std::string name = symbolName(ctx, v);
    if (symbolOf(ctx, v).kindCode() != wanted) {
        report(ctx, ExprError::IncompatibleSymbol, name, k, e, r);
        return 0;
    }
    if (symbolOf(ctx, v).libraryLink() > 0) {
        // A symbol whose component is still to come from the library: its
        // first assignment queues the fetch, which the server then runs.
        Word& link = symbolRow(ctx, v).libraryLink();
        // The negative link marks the fetch as queued, so a second assignment of the symbol does
        // not queue it again but goes on to the tests below.
        link = -link;
        // The head moves down, not up: with head 40, symbol 25 replaces it and symbol 60 does not.
        if (ctx.run.pendingFetchHead < 1 || ctx.run.pendingFetchHead > v)
            ctx.run.pendingFetchHead = v;
        if (requestBlock(ctx)->callDepth == 0)
            serveComponent(ctx, 1, 1, 3);
        return 1;
    }
    if (keywordOf(ctx, k).acceptedCategories() <= 0)
        return 1;
    const std::int32_t command = CommandOfSymbol(ctx, v);
    const std::int32_t carrier = ComponentOfSymbol(ctx, command, v);
    // The rule is about the component's TYPE, so the symbol leads to its command, its component
    // and then the TYPE symbol. A command without types gives 0, so a keyword that restricts TYPE
    // refuses its symbols.
    const std::int32_t type = carrier != 0 ? typeSymbol(ctx, command, carrier) : 0;
    if (type == 0) {
        report(ctx, ExprError::SymbolTypeUnreadable, name, k, e, r);
        return 0;
    }
    if (IsAllowedType(ctx, k, type) == 0) {
        report(ctx, ExprError::IncompatibleComponent, name, k, e, r);
        return 0;
    }
    return 1;
}

// The iterator holds the counters of all five loops, so a call continues where the last one
// returned. The loops therefore start without setting a counter, and each step resets the counters
// inside it; one missed there would skip values of the next command, table, keyword or component.
std::int32_t NextReferenceTo(ParsekContext& ctx, ReferenceIterator& it, std::int32_t symbolType, std::int32_t s)
{
    if (symbolType <= 0)
        return 0;
    if (it.command == 0)
        it = ReferenceIterator{1};
    const std::int32_t commands = commandCount(ctx);
    for (; it.command <= commands; ++it.command, it.table = 0, it.keyword = 0, it.component = 0, it.element = 0) {
        const std::int32_t a = it.command;
        if (a == kParameterCommand)
            continue;
        // A typeCount below -1 gives the number of keyword tables, one for each TYPE: -3 means
        // three. Other commands have one table.
        const std::int32_t tables = ctx.command(a).typeCount() < -1 ? -ctx.command(a).typeCount() : 1;
        const std::int32_t perTable = KeywordCount(ctx, a, false);
        const std::int32_t first = FirstKeyword(ctx, a, 0);
        std::int32_t firstRef = 0, components = 0;
        componentRange(ctx, a, firstRef, components);
        if (ctx.command(a).kindCode() == 0) {
            firstRef = 1;
            components = ctx.command(a).firstComponent() > 0 ? 1 : 0;
        }
        if (first < 1 || components == 0)
            continue;
        for (; it.table < tables; ++it.table, it.keyword = 0, it.component = 0, it.element = 0) {
            for (; it.keyword < perTable; ++it.keyword, it.component = 0, it.element = 0) {
                const std::int32_t k = first + it.table * perTable + it.keyword;
                // A keyword that does not lie beyond its predecessor has no place of its own;
                // skipping it keeps one stored value from being found twice.
                const bool own = it.keyword == 0 || keywordOf(ctx, k).position() > keywordOf(ctx, k - 1).position();
                if (!own || KeywordSymbolType(ctx, k) != symbolType)
                    continue;
                const std::int32_t type = keywordType(ctx, k);
                for (; it.component < components; ++it.component, it.element = 0) {
                    const std::int32_t r = firstRef + it.component;
                    if (tables > 1 && TypeOrdinal(ctx, a, r) != it.table + 1)
                        continue;
                    if (it.element == 0)
                        it.elements = isListType(type) ? ListLength(ctx, a, k, r, false, -1, false)
                                                       : keywordOf(ctx, k).valueCount();
                    const std::int32_t length = ctx.command(a).valueLength();
                    while (it.element < it.elements) {
                        // Stepping before the test leaves the iterator past a hit, so the next
                        // call goes on behind it; the hit itself is element - 1.
                        const std::int32_t i = it.element++;
                        Word v = 0;
                        if (isListType(type)) {
                            const std::int32_t pos = ListLength(ctx, a, k, r, false, -1, true);
                            const ListView list = listBlockIn(ctx, iaWord(ctx, pos));
                            v = i < list.allocated() ? list.element(i) : 0;
                        } else {
                            const std::int32_t st = StatusWordPosition(ctx, a, k, i, r);
                            if (st == 0)
                                continue;
                            // The value in force lies two array lengths behind its status word: a
                            // status at 1000 with length 50 puts it at 1100.
                            v = iaWord(ctx, st + 2 * static_cast<std::int64_t>(length));
                        }
                        if (v == s) {
                            it.foundKeyword = k;
                            it.foundReference = r;
                            return 1;
                        }
                    }
                }
            }
        }
    }
    return 0;
}

std::int32_t CheckTypeCompatibility(
    ParsekContext& ctx, const ValueBuffer* values, std::int32_t k, std::int32_t a, std::int32_t e, std::int32_t r)
{
    if (values == nullptr || requestBlock(ctx) == nullptr || k < 0 || r < 1)
        return 1;
    const std::int32_t t = values->word(0);
    // A command of kind 0 has no component name, so nothing can refer to it and its TYPE passes.
    const std::int32_t c = ctx.command(a).kindCode() != 0 ? componentOf(ctx, r).nameSymbol() : 0;
    static_cast<void>(e);
    if (t <= 0 || c <= 0)
        return 1;
    const std::string name = symbolName(ctx, c);
    std::int32_t passed = 1;
    ReferenceIterator it;
    // The walk goes on after a bad reference so that all of them are reported, each under the
    // keyword and component that refer, not under the TYPE being stored.
    while (NextReferenceTo(ctx, it, symbolOf(ctx, c).kindCode(), c) == 1) {
        if (IsAllowedType(ctx, it.foundKeyword, t) == 0) {
            report(ctx, ExprError::IncompatibleComponent, name, it.foundKeyword, it.element - 1, it.foundReference);
            passed = 0;
        }
    }
    return passed;
}

} // namespace parsek::expr
