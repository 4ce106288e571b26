// Required keywords (default = the reserved value) and a component's unset values.
#include "modax/Library.h"
#include "modax/Modax32.h"

#include <utility>
#include <vector>

namespace {

using modax::tables;
using modax::Word;

using ValueList = std::vector<std::pair<int, int>>; // keyword, element (-1: single)

// Values of type 4 are counted in words, so the count is divided by the words in one text: 8 words
// at 4 per text give 2 elements. Zero or negative counts become 1, which also keeps the division
// valid.
int elementsOf(const modax::KeywordRec& key)
{
    const int count = std::max(1, key.valueCount());
    if (key.valueType() == 4)
        return std::max(1, count / std::max(1, key.textWords()));
    return count;
}

// The first keyword of a component's keyword set for TYPE ordinal t.
int setFirstKeyword(int command, int t)
{
    const auto cmd = tables().command(command);
    const int first = tables().firstKeywordIndex(command);
    // With first keyword 100 and 12 keywords per set, t = 2 starts at 124. A t beyond the last set
    // falls back to the first set.
    return cmd.rowsRepeatPerType() && t < cmd.keywordSets() ? first + t * cmd.keywordsPerSet() : first;
}

// A keyword element is required when its default equals the reserved value. The list is in keyword
// order and is rebuilt on each call.
ValueList requiredValues(int command, int typeSymbol)
{
    ValueList out;
    const auto& tab = tables();
    const auto cmd = tab.command(command);
    if (!cmd.valid() || cmd.keywordsPerSet() <= 0)
        return out;
    const int typeKeyword = BDLExpGetTypeCommandKeywordIdx(command);
    // Until the TYPE is known the right keyword set is unknown too, so the TYPE keyword itself is
    // the one value reported.
    if (typeKeyword > 0 && typeSymbol <= 0) {
        out.emplace_back(typeKeyword, -1);
        return out;
    }
    int t = 0;
    if (typeKeyword > 0) {
        const auto sym = tab.symbol(typeSymbol);
        // Symbol ordinals count from 1 and sets from 0; an invalid symbol is treated as the first
        // type.
        t = sym.valid() && sym.ordinal() > 0 ? sym.ordinal() - 1 : 0;
    }
    int k = setFirstKeyword(command, t);
    const int end = k + cmd.keywordsPerSet();
    // The first keyword of the set is passed over when the command has a TYPE, because that value
    // is already given.
    if (typeKeyword > 0)
        ++k;
    int highest = 0;
    for (; k < end; ++k) {
        const auto key = tab.keyword(k);
        // Keywords that share a storage position are taken once: positions 1, 2, 2, 3 give three
        // keywords. Starting at 0 also drops keywords without a positive position.
        if (!key.valid() || key.valueType() == 7 || key.valueType() >= 20 || key.position() <= highest)
            continue;
        highest = key.position();
        const int n = elementsOf(key);
        const int width = key.valueType() == 4 ? std::max(1, key.textWords()) : 1;
        for (int e = 0; e < n; ++e) {
            // Defaults are addressed by word, so element 2 of a text keyword with 4 words per text
            // is looked up at word 8.
            const auto d = tab.defaultWord(command, k, e * width, t);
            if (d && *d == modax::asWord(kModaxReservedValue))
                out.emplace_back(k, n == 1 ? -1 : e);
        }
    }
    return out;
}

ValueList unsetValues(int command, int ref)
{
    ValueList out;
    const auto& tab = tables();
    const auto cmd = tab.command(command);
    if (!cmd.valid() || cmd.keywordsPerSet() <= 0 || ref <= 0)
        return out;
    // Here the type comes from the component itself, not from a symbol passed in by the caller.
    const int t = cmd.rowsRepeatPerType() ? tab.typeOrdinal(command, ref) : 0;
    const int first = setFirstKeyword(command, t);
    int highest = 0;
    for (int k = first; k < first + cmd.keywordsPerSet(); ++k) {
        const auto key = tab.keyword(k);
        if (!key.valid() || key.valueType() == 7 || key.valueType() > 10 || key.position() <= highest)
            continue;
        highest = key.position();
        // A text keyword is tested once, through its element 0, and so is listed with element -1.
        const int n = key.valueType() == 4 ? 1 : std::max(1, key.valueCount());
        for (int e = 0; e < n; ++e) {
            Word w = 0;
            // A read status of 0 is not counted as unset; the word must have been read and hold
            // the reserved value.
            if (tab.read(command, k, ref, e, w) != 0 && w == modax::asWord(kModaxReservedValue))
                out.emplace_back(k, n == 1 ? -1 : e);
        }
    }
    return out;
}

// Statuses 0 to 2, 7, 8 and anything above 15 count as undefined.
bool definedStatus(int s) { return (s >= 3 && s <= 6) || (s >= 9 && s <= 15); }

} // namespace

extern "C" {

int Modax_DefaultEqualsRequired(const ModaxRequiredQuery& q)
{
    const auto& tab = tables();
    if (!tab.valid())
        return 0;
    // This pair is answered before the ownership test and without looking at its default.
    if (q.command == kModaxParameterCommand && q.keyword == kModaxParamTypeKeyword)
        return 1;
    if (tab.commandOfKeyword(q.keyword) != q.command)
        return 0;
    const auto cmd = tab.command(q.command);
    const int e = q.element < 0 ? 0 : q.element;
    // With allTypes set, one type whose default is reserved is enough for a 1. A type count of 0
    // still gives one pass, with ordinal 0.
    const int types = q.allTypes ? std::max(1, std::abs(cmd.typeCount())) : 1;
    const int ref = tab.reference(q.command, q.reference);
    for (int i = 0; i < types; ++i) {
        const int t = q.allTypes ? i : tab.typeOrdinal(q.command, ref);
        const auto d = tab.defaultWord(q.command, q.keyword, e, t);
        if (d && *d == modax::asWord(kModaxReservedValue))
            return 1;
    }
    return 0;
}

int Modax_GetNumRequiredKeywords(int command, int typeSymbol)
{
    return static_cast<int>(requiredValues(command, typeSymbol).size());
}

// Returns the full count even when n is out of range, and then leaves keyword and element
// untouched.
int Modax_GetRequiredKeyword(int command, int typeSymbol, int n, int& keyword, int& element)
{
    const auto list = requiredValues(command, typeSymbol);
    if (n >= 0 && n < static_cast<int>(list.size())) {
        keyword = list[n].first;
        element = list[n].second;
    }
    return static_cast<int>(list.size());
}

int Modax_AreAnyRequiredDataUndefined(int command, int typeSymbol, int reference)
{
    const int ref = tables().reference(command, reference);
    for (auto [k, e] : requiredValues(command, typeSymbol)) {
        Word w = 0;
        // Single values are listed with -1 but read as element 0. The first undefined one settles
        // the answer.
        if (!definedStatus(tables().read(command, k, ref, e < 0 ? 0 : e, w)))
            return 1;
    }
    return 0;
}

int Modax_GetRequiredValueData(int command, int reference, int countOnly, int n, int& keyword, int& element)
{
    const auto list = unsetValues(command, tables().reference(command, reference));
    if (!countOnly && n >= 0 && n < static_cast<int>(list.size())) {
        keyword = list[n].first;
        element = list[n].second;
    }
    return static_cast<int>(list.size());
}

int Modax_GetTotalNumRequiredValues(int limit)
{
    // The limit stops the search between components, not inside one: with limit 10, a sum of 8 and
    // a component with 5 unset values, the result is 13.
    if (limit <= 0)
        return 0;
    const auto& tab = tables();
    int sum = 0;
    for (int c = 1; c <= tab.commandCount(); ++c) {
        const auto cmd = tab.command(c);
        if (cmd.kindCode() < 1 || cmd.kindCode() > 98 || cmd.capacity() < 0)
            continue;
        for (int i = 0; i < cmd.componentCount(); ++i) {
            int k = 0, e = 0;
            // Count-only mode leaves k and e alone; they exist to satisfy the reference
            // parameters.
            sum += Modax_GetRequiredValueData(c, i, 1, 0, k, e);
            if (sum >= limit)
                return sum;
        }
    }
    return sum;
}

} // extern "C"
