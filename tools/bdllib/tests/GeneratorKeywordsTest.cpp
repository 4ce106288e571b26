// Every keyword the wizard-to-BDL generator writes must resolve in the
// keyword tables with a type that takes the value the generator writes: a
// miss here is an "unknown keyword" or a refused value in every generated
// input file.
#include "tools/bdllib/Library.h"
#include "tools/bdllib/tests/TestDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace bdllib {
namespace {

struct GeneratorKeyword
{
    int line = 0;
    std::string command, keyword, form, what;
};

std::vector<GeneratorKeyword> readTable()
{
    std::ifstream in(TALVANE_GENERATOR_KEYWORDS);
    std::vector<GeneratorKeyword> out;
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream ss(text);
        GeneratorKeyword g;
        g.line = n;
        ss >> g.command >> g.keyword >> g.form >> g.what;
        out.push_back(g);
    }
    return out;
}

ValueForm formOf(const std::string& f)
{
    if (f == "number")
        return ValueForm::Number;
    if (f == "numbers")
        return ValueForm::NumberList;
    if (f == "word")
        return ValueForm::Word;
    if (f == "name")
        return ValueForm::Name;
    if (f == "names")
        return ValueForm::NameList;
    return ValueForm::Text;
}

// What is wrong with one row, empty when the keyword takes the form.
std::string problem(const GeneratorKeyword& g)
{
    const kevrin::Dictionary& d = test::dictionary();
    const int cmd = d.commandIndex(g.command);
    if (!cmd)
        return "unknown command";
    const int idx = d.keywordIndex(cmd, g.keyword, 0); // any keyword set
    const kevrin::KeywordInfo* k = d.keyword(idx);
    if (!k)
        return "unknown keyword";
    const ValueForm form = formOf(g.form);
    if (!typeAcceptsForm(k->type(), form))
        return "type " + std::to_string(k->type()) + " does not take a " + g.form;
    const bool list = form == ValueForm::NumberList || form == ValueForm::NameList;
    if (list && k->len() < 2)
        return "a list is written, the keyword holds one value";
    if (form == ValueForm::Word) {
        const int kind = k->symbolType();
        if (kind < 100)
            return "a code-word is written, the keyword names components";
        if (!d.symbolIndex(kind, g.what))
            return g.what + " is not a code-word of the keyword's list";
    }
    if ((form == ValueForm::Name || form == ValueForm::NameList) && g.what != "ANY") {
        const int want = test::kindOf(g.what);
        if (k->symbolType() != want)
            return "refers to kind " + std::to_string(k->symbolType()) + ", the generator names " + g.what + " (kind " +
                std::to_string(want) + ")";
    }
    if (form == ValueForm::Text && k->len() < 2)
        return "text keyword too short for the generator's texts";
    return {};
}

TEST(GeneratorKeywords, EveryWrittenKeywordResolvesWithATypeThatTakesItsValue)
{
    const std::vector<GeneratorKeyword> table = readTable();
    ASSERT_GT(table.size(), 300u) << "the table " << TALVANE_GENERATOR_KEYWORDS << " was not read";
    for (const GeneratorKeyword& g : table) {
        const std::string p = problem(g);
        EXPECT_TRUE(p.empty()) << "generator-keywords.txt:" << g.line << ": " << g.command << " " << g.keyword << ": "
                               << p;
    }
}

TEST(GeneratorKeywords, KeywordsLeftOutByTypeHaveReservedDefaultsForSomeTypesOnly)
{
    // The SYSTEM writer leaves these out when their default at the system's
    // TYPE is "does not apply"; each must apply to some TYPEs and not to others.
    const kevrin::Dictionary& d = test::dictionary();
    const kevrin::CommandInfo& sys = *d.command(d.commandIndex("SYSTEM"));
    const int P = sys.row().defaultArrays(), N = sys.row().defaultLength(), types = sys.row().typeCount();
    ASSERT_EQ(types, 32);
    for (const char* name : {"HEAT-SOURCE", "ZONE-HEAT-SOURCE", "COOLING-EIR", "FURNACE-HIR", "RETURN-EFF",
             "HSUPPLY-EFF", "OA-CONTROL", "DRYBULB-LIMIT", "ECONO-LOCKOUT", "COOL-CAP-FT", "COOL-SH-FT", "COOL-EIR-FT",
             "COOL-CLOSS-FPLR", "COIL-BF-FT", "COIL-BF-FFLOW", "COIL-BF-FPLR", "COOL-EIR-FPLR", "FURNACE-HIR-FPLR",
             "HEAT-CAP-FT", "HEAT-EIR-FT", "HEAT-EIR-FPLR"}) {
        const kevrin::KeywordInfo* k = test::keyword("SYSTEM", name);
        ASSERT_NE(k, nullptr) << name;
        int reserved = 0;
        for (int t = 1; t <= types; ++t) {
            const int64_t pos =
                static_cast<int64_t>(P) + static_cast<int64_t>(N) * (4 * (t - 1) + 1) + k->position() - 1;
            if (bdlkey::realOf(d.image().defaultWord(pos)) == bdlkey::kNotApplicable)
                ++reserved;
        }
        EXPECT_GT(reserved, 0) << name << " applies to every TYPE";
        EXPECT_LT(reserved, types) << name << " applies to no TYPE";
    }
}

// For one keyword of a command: the TYPEs that have it, and those among
// them where one of its values defaults to "does not apply". Such a default
// overrides whatever the input gives, so a keyword a user writes must apply
// to at least one TYPE.
struct Applicability
{
    int types = 0, wiped = 0;
};

Applicability applicability(const kevrin::Dictionary& d, int command, std::string_view name)
{
    const kevrin::CommandInfo& c = *d.command(d.command(command)->target);
    const int P = c.row().defaultArrays(), N = c.row().defaultLength();
    const int types = std::max(1, std::abs(c.row().typeCount()));
    Applicability a;
    for (int t = 1; t <= types; ++t) {
        // Commands whose keyword records repeat per TYPE keep one set per TYPE.
        const kevrin::KeywordInfo* k = d.keyword(d.keywordIndex(c.number, name, c.keywordSets > 1 ? t : 1));
        if (!k)
            continue;
        ++a.types;
        const int type = k->type();
        const bool oneValue = (type >= 11 && type <= 18) || type == 20;
        const int values = oneValue ? 1 : std::max(1, k->len());
        for (int v = 0; v < values; ++v) {
            const int64_t pos =
                static_cast<int64_t>(P) + static_cast<int64_t>(N) * (4 * (t - 1) + 1) + k->position() + v - 1;
            if (bdlkey::realOf(d.image().defaultWord(pos)) == bdlkey::kNotApplicable) {
                ++a.wiped;
                break;
            }
        }
    }
    return a;
}

TEST(GeneratorKeywords, NoWrittenKeywordDefaultsToDoesNotApplyForEveryType)
{
    // The SYSTEM writer leaves some keywords out for TYPEs where they do not
    // apply, so a keyword may be "does not apply" for some TYPEs; for all of
    // them it would wipe every value the generator writes.
    const kevrin::Dictionary& d = test::dictionary();
    const std::vector<GeneratorKeyword> table = readTable();
    ASSERT_GT(table.size(), 300u);
    for (const GeneratorKeyword& g : table) {
        const int cmd = d.commandIndex(g.command);
        if (!cmd || !d.keywordIndex(cmd, g.keyword, 0))
            continue; // reported by the test above
        const Applicability a = applicability(d, cmd, g.keyword);
        EXPECT_LT(a.wiped, a.types) << "generator-keywords.txt:" << g.line << ": " << g.command << " " << g.keyword
                                    << " defaults to n/a for every TYPE";
    }
}

TEST(GeneratorKeywords, NoNamedKeywordOfAnyCommandDefaultsToDoesNotApplyForEveryType)
{
    // Hidden placeholders (names beginning with '*') take no input. The one
    // deliberate exception: the report commands share their keyword list, and
    // ECONOMICS-REPORT has no hourly data to save.
    const kevrin::Dictionary& d = test::dictionary();
    for (int n = 1; n <= d.numCommands(); ++n) {
        const kevrin::CommandInfo* c = d.command(n);
        if (!c || c->target != n || c->keywordSets == 0)
            continue;
        for (int s = 1; s <= c->keywordSets; ++s) {
            const int first = d.firstKeyword(n, s);
            for (int i = 0; i < c->row().keywordsPerSet(); ++i) {
                const kevrin::KeywordInfo& k = *d.keyword(first + i);
                if (k.name.empty() || k.name[0] == '*')
                    continue;
                if (c->name == "ECONOMICS-REPORT" && k.name == "HOURLY-DATA-SAVE")
                    continue;
                const Applicability a = applicability(d, n, k.name);
                EXPECT_LT(a.wiped, a.types)
                    << c->name << " " << k.name << " (set " << s << ") defaults to n/a for every TYPE";
            }
        }
    }
}

TEST(GeneratorKeywords, SpaceOccupancyAndScheduleReferencesTakeTheGivenValue)
{
    const kevrin::Dictionary& d = test::dictionary();
    const int space = d.commandIndex("SPACE");
    for (const char* name : {"AREA/PERSON", "PEOPLE-SCHEDULE", "LIGHTING-SCHEDUL", "TASK-LIGHT-SCH", "SOURCE-SCHEDULE",
             "INF-SCHEDULE", "EQUIP-SCHEDULE"}) {
        ASSERT_NE(d.keywordIndex(space, name, 1), 0) << name;
        EXPECT_EQ(applicability(d, space, name).wiped, 0) << "SPACE " << name << " defaults to n/a";
    }
}

} // namespace
} // namespace bdllib
