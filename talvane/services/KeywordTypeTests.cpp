/*
 * Answers yes-or-no questions about keyword types. With bBDL set, the answer comes from the value
 * form the modax table gives the type; without it, the type is compared with the database's own
 * data type numbers, so one number can get different answers.
 */
#include "talvane/services/KeywordTypeTests.h"

#include "modax/KeywordTypes.h"

namespace {
constexpr int kBDBInteger = 0;
constexpr int kBDBFloat = 1;
constexpr int kBDBText = 3;
// Placeholders of the screen definitions where no command or keyword is bound.
constexpr int kNoCommandOrKeyword = 10000;
constexpr int kNoKeyword = 9990;
} // namespace

bool IsSymbolKeywordType(int type, bool bBDL)
{
    return bBDL && modax::keywordTypeInfo(type).form == modax::ValueForm::Symbol;
}

bool IsNumericKeywordType(int type, bool bBDL)
{
    if (!bBDL)
        return type == kBDBInteger || type == kBDBFloat;
    return modax::keywordTypeInfo(type).form == modax::ValueForm::Number;
}

bool IsStringKeywordType(int type, int keyword, bool bBDL)
{
    if (!bBDL)
        return type == kBDBText;
    // Keyword 0 passes before the table lookup, whatever its type.
    return keyword == 0 || modax::keywordTypeInfo(type).form == modax::ValueForm::Text;
}

bool IsKeywordType11To19(int type) { return type >= 11 && type <= 19; }

bool IsRealCommandKeyword(int command, int keyword)
{
    return command != kNoCommandOrKeyword && keyword != 0 && keyword != kNoKeyword && keyword != kNoCommandOrKeyword;
}
