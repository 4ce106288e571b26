// The editing code's keyword-type tests and the model's groups over the one
// table of keyword types.
#include "talvane/services/KeywordTypeTests.h"

#include "modax/KeywordTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The types from -1 to 21 for which the test holds.
std::vector<int> typesWhere(const std::function<bool(int)>& test)
{
    // Types are tried from low to high, so the result is ascending and without duplicates, and an
    // expected list must be written in the same order to compare equal.
    std::vector<int> types;
    for (int type = -1; type <= 21; ++type)
        if (test(type))
            types.push_back(type);
    return types;
}

using Types = std::vector<int>;

} // namespace

TEST(KeywordTypeTests, EachTestCoversItsTypes)
{
    const struct
    {
        const char* name;
        // A std::function lets one column hold both plain functions, such as IsKeywordType11To19,
        // and lambdas that fix the extra arguments of the editing tests.
        std::function<bool(int)> test;
        Types expected;
    } cases[] = {
        // The editing code, BDL keywords (keyword 1: not the component name).
        {"IsSymbolKeywordType BDL", [](int t) { return IsSymbolKeywordType(t, true); }, {2, 3, 8, 10, 12, 13, 18, 20}},
        {"IsNumericKeywordType BDL", [](int t) { return IsNumericKeywordType(t, true); }, {1, 5, 6, 11, 15, 16}},
        {"IsStringKeywordType BDL", [](int t) { return IsStringKeywordType(t, 1, true); }, {4, 14}},
        {"IsStringKeywordType name", [](int t) { return IsStringKeywordType(t, 0, true); },
            typesWhere([](int) { return true; })},
        // The editing code, building-database data types.
        {"IsSymbolKeywordType BDB", [](int t) { return IsSymbolKeywordType(t, false); }, {}},
        {"IsNumericKeywordType BDB", [](int t) { return IsNumericKeywordType(t, false); }, {0, 1}},
        {"IsStringKeywordType BDB", [](int t) { return IsStringKeywordType(t, 0, false); }, {3}},
        {"IsKeywordType11To19", IsKeywordType11To19, {11, 12, 13, 14, 15, 16, 17, 18, 19}},
        // The model's groups.
        {"modax::isNumericType", modax::isNumericType, {1, 5, 6, 7, 11, 15, 16}},
        {"modax::isSymbolicType", modax::isSymbolicType, {2, 3, 8, 10, 12, 13, 18}},
        {"modax::isLiteralType", modax::isLiteralType, {4}},
        {"modax::isOptionListType", modax::isOptionListType, {20}},
    };
    // EXPECT_EQ carries on after a mismatch, so one run reports every failing row, each under its
    // name.
    for (const auto& c : cases)
        EXPECT_EQ(typesWhere(c.test), c.expected) << c.name;
}

TEST(KeywordTypeTests, TheModelAndTheEditingCodeDifferOnlyOnTypes7And14And20)
{
    // The model's four groups share no type, as the table of the test above shows, so the order of
    // these ifs does not affect the answer.
    const auto modelGroup = [](int t) -> std::string {
        if (modax::isNumericType(t))
            return "numeric";
        if (modax::isSymbolicType(t))
            return "symbol";
        if (modax::isLiteralType(t))
            return "text";
        if (modax::isOptionListType(t))
            return "option list";
        return "none";
    };
    // Keyword 1 is passed to the string test because keyword 0, the component name, counts as a
    // string for every type and would turn each "none" into "text".
    const auto editingGroup = [](int t) -> std::string {
        if (IsNumericKeywordType(t, true))
            return "numeric";
        if (IsSymbolKeywordType(t, true))
            return "symbol";
        if (IsStringKeywordType(t, 1, true))
            return "text";
        return "none";
    };
    std::vector<std::string> differences;
    // For type 14 the model answers "none" and the editing code "text", which gives the entry "14:
    // model none, editing text". Types on which both agree add nothing.
    for (int t = -1; t <= 21; ++t)
        if (modelGroup(t) != editingGroup(t))
            differences.push_back(std::to_string(t) + ": model " + modelGroup(t) + ", editing " + editingGroup(t));
    // The whole list is compared, so a new difference fails the test and so does one that has
    // disappeared.
    EXPECT_EQ(differences,
        (std::vector<std::string>{
            "7: model numeric, editing none", // a default function
            "14: model none, editing text", // a list of texts
            "20: model option list, editing symbol",
        }));
}

TEST(KeywordTypeTests, PlaceholderCommandsAndKeywordsAreNotReal)
{
    // The rows sit on the edges: for command 3, keyword 9990 is refused while its neighbour 9991
    // is accepted, and command 10000 is refused even with the ordinary keyword 5.
    const struct
    {
        int command, keyword;
        bool real;
    } cases[] = {
        {10000, 5, false},
        {3, 0, false},
        {3, 9990, false},
        {3, 10000, false},
        {3, 5, true},
        {3, 9991, true}, // PARAMETER value: a pseudo-keyword, but a real one
        {1, 9989, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRealCommandKeyword(c.command, c.keyword), c.real) << c.command << "/" << c.keyword;
}
