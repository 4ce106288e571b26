/*
 * Picks the nested case of a screen case that is in force by testing conditions against model
 * values in stored order. For each condition FindActiveScreenCase settles the keyword, holds reads
 * its value through ScreenCaseValue and compares it with the listed values, and addDependency
 * records what was read whether or not it matched. Nothing is kept between calls: the two
 * dependency lists belong to the caller and grow in step.
 */
#include "talvane/services/ScreenCases.h"

#include "talvane/services/BDLValueOps.h"

#include "formbook/Records.h"
#include "modax/KeywordTypes.h"
#include "modax/Modax32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <algorithm>

namespace {

// Values at or below this are the model's markers for "no value".
constexpr float kLowestValue = -99998.0f;

void addDependency(std::vector<long>& commands, std::vector<long>& keywords, long command, long keyword)
{
    for (std::size_t i = 0; i < commands.size() && i < keywords.size(); ++i)
        if (commands[i] == command && keywords[i] == keyword)
            return;
    commands.push_back(command);
    keywords.push_back(keyword);
}

// An unreadable value of -99999 lies below the limit of -99998, so it fails whatever the operator
// is. Otherwise one matching listed value is enough, and an empty list never matches.
bool holds(const CSKExpression& e, int keyword)
{
    const float value = ScreenCaseValue(e.commandIndex, keyword, e.arrayIndex, e.keywordType);
    return value > kLowestValue && std::any_of(e.values.begin(), e.values.end(), [&](float listed) {
        return CompareFloatsByOperator(e.op, value, listed) != 0;
    });
}

} // namespace

float ScreenCaseValue(int command, int keyword, int element, int keywordType)
{
    float value = -99999.0f;
    if (command <= 0 || keyword <= 0)
        return value;
    const int type = BDLExpGetKeywordType(keyword);
    if (modax::isSymbolicType(type)) {
        // A code word stands for its code (the screen and diagram records
        // write codes), a component for its ordinal.
        long code = 0;
        int reserved = 0;
        if (Modax_RetrieveLong(Modax_ComKeyArrToDBID(command, keyword, element), code, reserved, -1, type, 0) == 0)
            return value;
        if (!reserved)
            return static_cast<float>(code);
        // A nonzero reserved means code is not used; the numeric reader fills value instead.
        GetBDLNumericValue(&value, command, keyword, element, keywordType, 0);
        return value;
    }
    GetBDLNumericValue(&value, command, keyword, element, keywordType, 1);
    return value;
}

const CSKCase* FindActiveScreenCase(
    const CSKCase& owner, std::vector<long>& depCommands, std::vector<long>& depKeywords)
{
    if (!owner.hasNestedCases)
        return nullptr;
    // The records carry no default case: a case matches or the walk goes on.
    for (const CSKCase& c : owner.nestedCases) {
        const CSKExpression& e = c.expression;
        // An ELSE ends the walk without adding a dependency, and cases after it are not reached.
        if (e.isElse)
            return &c;
        const int keyword = e.allKeywordSets
            ? Modax_GetCommandTypeOffsetKeywordIndex(e.commandIndex, e.keywordIndex, -1, 0)
            : e.keywordIndex;
        const bool match = holds(e, keyword);
        // Recorded before the match is acted on, so the matching case's keyword is listed too.
        addDependency(depCommands, depKeywords, e.commandIndex, keyword);
        if (keyword != e.keywordIndex)
            addDependency(depCommands, depKeywords, e.commandIndex, e.keywordIndex);
        if (match)
            return &c;
    }
    return nullptr;
}
