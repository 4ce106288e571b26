/*
 * Brings stored expressions up to date after changes, in two phases joined by the state field of
 * the dependency lists. TagForEvaluation compares the change log with what each list depends on,
 * tags the lists that are hit, and repeats from the newly tagged lists until nothing more is
 * reached. RunRounds then walks the commands in a fixed order, gathers the components of each
 * command that need work and has processRound evaluate their tagged lists and call the server
 * hooks. Tagging has to come first, because the rounds evaluate only lists already tagged. It also
 * skips lists that are not idle, so asEvaluationDriver sets them all back to idle when the
 * outermost run ends.
 */
#include "expr/EvaluationRounds.h"

#include "expr/ChangeLog.h"
#include "expr/DependencyLists.h"
#include "expr/Engine.h"
#include "expr/ErrorReport.h"
#include "expr/ServerCalls.h"
#include "expr/TableView.h"
#include "expr/ValueAccess.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace parsek::expr {

namespace {

// clang-format off
constexpr std::array<std::array<std::int16_t, kOrderPositions>, 2> kOrder = {{
    {93, 4, 79, 24, 39, 42, 3, 2, 1, 20, 19, 37, 6, 92, 47, 7, 85, 83, 84, 21, 22, 34, 17, 86, 87, 40, 5, 38, 0, 0,
     61, 75, 76, 41, 8, 10, 13, 14, 12, 33, 80, 63, 64, 94, 48, 55, 72, 65, 66, 67, 68, 70, 71, 82, 77, 78, 0, 0, 0, 0,
     0, 0, 0, 0, 69, 0, 73, 74, 91, 90, 89, 18, 59, 81, 88},
    {0, 4, 79, 24, 39, 42, 3, 2, 1, 20, 19, 37, 6, 92, 47, 7, 85, 83, 84, 21, 22, 34, 17, 86, 87, 40, 5, 38, 77, 93,
     61, 75, 0, 41, 8, 10, 13, 14, 12, 33, 80, 63, 64, 0, 48, 55, 0, 65, 66, 67, 68, 70, 71, 82, 0, 0, 102, 96, 95, 98,
     97, 99, 94, 100, 69, 76, 73, 74, 91, 90, 89, 18, 59, 81, 88},
}};
// clang-format on

constexpr std::array<std::int32_t, 20> kReprocessed = {
    6, 19, 8, 10, 13, 14, 12, 33, 40, 92, 84, 55, 61, 64, 89, 90, 18, 59, 81, 88};
// A change to one of these commands counts as touching every command, as does one to
// kParameterCommand; markCommand then stops looking for descendants.
constexpr std::array<std::int32_t, 4> kGlobal = {4, 42, 79, 93};
constexpr std::int32_t kTerminalCommand = 55;
// Logged keywords that put a component of a re-processed command into its
// round: any keyword of these, TERMINAL-TYPE only of command 55.
constexpr std::array<std::int32_t, 17> kLoggedAnyKeyword = {
    6, 19, 8, 10, 14, 12, 33, 40, 92, 84, 61, 89, 90, 18, 59, 81, 88};
using Pair = std::pair<std::int32_t, std::int32_t>;
// Each pair is a changed command and the command whose symbolic keywords may name its components.
// With {84, 8}, a logged change to a component of 84 brings the components of 8 that name it into
// the round of 8.
constexpr std::array<Pair, 12> kReferrers = {
    {{6, 13}, {19, 6}, {20, 19}, {84, 8}, {47, 7}, {7, 12}, {92, 12}, {83, 84}, {85, 84}, {90, 89}, {91, 89}, {8, 55}}};
// Pairs of kReferrers that also pass on components the change log does not mention: whatever
// joined the round of the first command is looked up again in the round of the second. This relies
// on the first standing before the second in both rows of kOrder. The pairs chain, so 19 reaches
// 6, and the components of 6 found that way reach 13.
constexpr std::array<Pair, 4> kCarried = {{{19, 6}, {6, 13}, {47, 7}, {7, 12}}};
struct AncestorRow
{
    // Kind 1 tests the parent of a changed component of command, kind 2 the parent of that parent;
    // the component found counts only if it belongs to ancestor.
    std::int32_t kind, command, ancestor;
};
constexpr std::array<AncestorRow, 5> kAncestors = {{{1, 8, 13}, {1, 8, 14}, {1, 8, 12}, {2, 8, 33}, {2, 8, 6}}};
// Relative to the larger magnitude: 100.005 against a remembered 100 differs by 0.005, below the
// limit of about 0.01, and counts as unchanged.
constexpr double kParameterTolerance = 0.0001;

template <class C> bool contains(const C& c, std::int32_t v) { return std::find(c.begin(), c.end(), v) != c.end(); }

// Limit errors belong to no expression text and no component, hence the positions of -1 and the
// null context.
void report(ParsekContext& ctx, ExprError code, const char* limit)
{
    ReportExpressionError(requestBlock(ctx), code, limit, -1, -1, nullptr, {}, &exprState(ctx).trace);
}

// An entry without a command carries the command number in its element.
std::int32_t changeCommand(const ChangeEntry& e) { return e.command != 0 ? e.command : e.element; }

// ------------------------------------------------------------- tagging

struct Marks
{
    // Both are indexed by command number from 1, so they hold one slot more than there are
    // commands. affected lets the lists of a command be considered for tagging; visited means
    // markCommand has already handled the command itself.
    std::vector<char> affected, visited;
};

// A command is a child of c when its parent link equals c's own link, or when one of its symbolic
// keywords takes symbols of c's type. Children are marked before the recursion goes into them, so
// commands that refer to each other in a circle end it.
void markDescendants(ParsekContext& ctx, Marks& m, std::int32_t c)
{
    const std::int32_t n = commandCount(ctx);
    const std::int32_t ownLink = ctx.command(c).ownLink();
    const std::int32_t symbolType = CommandSymbolType(ctx, c);
    for (std::int32_t k = 1; k <= n; ++k) {
        if (m.affected[static_cast<std::size_t>(k)] != 0 || k == c)
            continue;
        bool child = ownLink != 0 && ownLink == ctx.command(k).parentLink();
        if (!child && symbolType > 0) {
            const std::int32_t first = firstKeywordNumber(ctx, k);
            const std::int32_t count = KeywordCount(ctx, k, true);
            for (std::int32_t kw = first; kw >= 1 && kw < first + count && !child; ++kw)
                child = IsSymbolicKeyword(ctx, kw) != 0 && KeywordSymbolType(ctx, kw) == symbolType;
        }
        if (child) {
            m.affected[static_cast<std::size_t>(k)] = 1;
            markDescendants(ctx, m, k);
        }
    }
}

void markCommand(ParsekContext& ctx, Marks& m, std::int32_t c)
{
    const std::int32_t n = commandCount(ctx);
    if (c < 1 || c > n || m.visited[static_cast<std::size_t>(c)] != 0)
        return;
    // With everything marked visited as well, later calls for other commands return at once.
    if (contains(kGlobal, c) || c == kParameterCommand) {
        std::fill(m.affected.begin(), m.affected.end(), 1);
        std::fill(m.visited.begin(), m.visited.end(), 1);
        return;
    }
    m.affected[static_cast<std::size_t>(c)] = 1;
    m.visited[static_cast<std::size_t>(c)] = 1;
    markDescendants(ctx, m, c);
}

// Parameters are held under negative symbols, so the row is -d.symbol. A row that is gone or no
// longer numeric counts as changed.
bool parameterChanged(ParsekContext& ctx, const Dependency& d)
{
    if ((d.kind & 3) != 1)
        return false; // a remembered text parameter is not compared
    const ParamRow<Word> row = parameterRow(ctx, -d.symbol);
    if (!row.valid() || row.numeric() == 0)
        return true;
    const double now = REALVIEW(row.number());
    const double before = REALVIEW(d.value);
    return std::fabs(now - before) >= kParameterTolerance * std::max(std::fabs(now), std::fabs(before));
}

bool componentValueChanged(ParsekContext& ctx, const Dependency& d)
{
    const std::int32_t a = CommandOfSymbol(ctx, d.symbol);
    const std::int32_t r = a != 0 ? ComponentOfSymbol(ctx, a, d.symbol) : 0;
    // The component the expression read no longer exists, so its remembered value cannot stand.
    if (r == 0)
        return true;
    ValueBuffer now;
    const std::int32_t status = RetrieveValue(ctx, a, d.keyword, now, r, d.element, 2);
    // The low two bits of kind and the rest, kind / 4, are separate fields. For a dependency on
    // the read status, the status is what was remembered and is compared in place of the value.
    const Word current = d.kind / 4 == kReadStatus ? status : now.word(0);
    return current != d.value;
}

// Decides whether one logged change makes a list stale. compareOwn also counts a change to the
// very value the list computes.
bool touchedByChange(ParsekContext& ctx, const DependencyList& list, const ChangeEntry& e, bool compareOwn)
{
    if (compareOwn && list.owner == e.symbol && list.keyword == e.keyword && list.element == e.element)
        return true;
    for (std::int32_t i = 0; i < list.count; ++i) {
        const Dependency& d = list.dependencies[static_cast<std::size_t>(i)];
        if (d.symbol != e.symbol)
            continue;
        if (e.symbol != 0) {
            // Without a remembered value to compare, the keyword and element of the change decide.
            // Otherwise the current value is read back, and a change that left it the same does
            // not tag the list.
            if (d.kind < 4 || d.keyword < 1) {
                if (d.anyChange() || (d.keyword == e.keyword && d.element == e.element))
                    return true;
            } else if (d.symbol > 0 ? componentValueChanged(ctx, d) : parameterChanged(ctx, d)) {
                return true;
            }
        } else if (e.command == 0 && e.element == d.element && (d.keyword == -1 || d.keyword == e.keyword)) {
            // Here both symbols are 0, and the element is the number of the changed command. A
            // dependency keyword of -1 accepts any keyword.
            return true;
        }
    }
    return false;
}

// Remembered values are not consulted: the tagged list has yet to be evaluated, so its result is
// still unknown and a matching keyword and element are enough.
bool touchedByList(const DependencyList& list, const DependencyList& tagged)
{
    for (std::int32_t i = 0; i < list.count; ++i) {
        const Dependency& d = list.dependencies[static_cast<std::size_t>(i)];
        if (d.symbol != tagged.owner)
            continue;
        if (d.anyChange() || (d.keyword == tagged.keyword && d.element == tagged.element))
            return true;
    }
    return false;
}

bool touchedByStart(const DependencyList& list, std::int32_t start)
{
    if (list.owner == start)
        return true;
    for (std::int32_t i = 0; i < list.count; ++i)
        if (list.dependencies[static_cast<std::size_t>(i)].symbol == start)
            return true;
    return false;
}

// --------------------------------------------------------------- rounds

struct Round
{
    std::int32_t command = 0;
    std::vector<std::int32_t> members;
    std::int32_t leading = 0; // members before the first with a LIKE reference
    // Set once the member limit is reached; the member that reached it stays in the round.
    bool refusing = false;
};

struct RoundRun
{
    // Kept across the rounds of one run, so a later round can look up what an earlier one
    // processed. Once rememberRefused is set, no round of the run takes new members.
    std::vector<std::int32_t> remembered; // components of carried-pair sources
    bool rememberRefused = false;
};

// The LIKE source of component r; 0 for a reference that names no component.
std::int32_t likeOf(ParsekContext& ctx, std::int32_t r)
{
    return CommandOfReference(ctx, r) != 0 ? componentOf(ctx, r).liked() : 0;
}

// Returns false only when the round takes no more members, which tells callers to stop; a
// duplicate or a skipped reference returns true.
bool addToRound(ParsekContext& ctx, RoundRun& run, Round& round, std::int32_t r)
{
    // A logged reference that names no component (the host's own words) is
    // passed over.
    if (r < 1 || CommandOfReference(ctx, r) == 0 || contains(round.members, r))
        return true;
    if (round.refusing || run.rememberRefused)
        return false;
    // Has to run before the push, since leading equals the size only while no member has a LIKE
    // source. For members 5, 7 LIKE 5, and 9, leading stays 1: 9 has no source but comes after 7.
    if (round.leading == static_cast<std::int32_t>(round.members.size()) && likeOf(ctx, r) == 0)
        ++round.leading;
    round.members.push_back(r);
    if (static_cast<std::int32_t>(round.members.size()) >= kRoundLimit) {
        report(ctx, ExprError::TooManyTaggedPerCommand, "8192");
        round.refusing = true;
    }
    const bool carriedSource =
        std::any_of(kCarried.begin(), kCarried.end(), [&](const Pair& p) { return p.first == round.command; });
    if (carriedSource && !contains(run.remembered, r)) {
        run.remembered.push_back(r);
        if (static_cast<std::int32_t>(run.remembered.size()) >= kRememberedLimit) {
            report(ctx, ExprError::TooManyDefaultedComponents, "16384");
            run.rememberRefused = true;
        }
    }
    return true;
}

// Components of command h whose first-table reference keywords name symbol s.
// Adds to the round, symbol by symbol in the order given, the components of
// the round's command whose symbolic values name the symbol. The components
// are read once for all the symbols: a paste into a thousand components
// would otherwise read every referrer a thousand times.
void addReferrers(ParsekContext& ctx, RoundRun& run, Round& round, const std::vector<std::int32_t>& symbols)
{
    if (symbols.empty())
        return;
    const std::int32_t h = round.command;
    std::map<std::int32_t, std::vector<std::int32_t>> referrers;
    for (const std::int32_t s : symbols)
        referrers.emplace(s, std::vector<std::int32_t>());
    std::vector<std::pair<std::int32_t, std::int32_t>> keys; // symbolic keyword, its symbol type
    const std::int32_t firstKw = firstKeywordNumber(ctx, h);
    const std::int32_t keywords = KeywordCount(ctx, h, false);
    for (std::int32_t k = firstKw; k >= 1 && k < firstKw + keywords; ++k)
        if (IsSymbolicKeyword(ctx, k) != 0)
            keys.emplace_back(k, KeywordSymbolType(ctx, k));
    std::int32_t first = 0, count = 0;
    componentRange(ctx, h, first, count);
    for (std::int32_t r = first; r < first + count; ++r)
        for (const auto& [k, type] : keys) {
            ValueBuffer values;
            RetrieveValue(ctx, h, k, values, r, -1, 2);
            for (std::int32_t i = 0; i < values.used() / 4; ++i) {
                const auto it = referrers.find(values.word(i));
                // Components are visited in ascending order, so comparing with the last entry is
                // enough to list a component once even if several of its words name the symbol.
                // The type test rejects a word that merely equals the symbol number under a
                // keyword of another type.
                if (it != referrers.end() && (it->second.empty() || it->second.back() != r) &&
                    symbolOf(ctx, it->first).kindCode() == type)
                    it->second.push_back(r);
            }
        }
    for (const std::int32_t s : symbols)
        for (const std::int32_t r : referrers[s])
            if (!addToRound(ctx, run, round, r))
                break;
}

// Orders the members after the leading group so that a component's LIKE
// source comes before it.
void orderByLike(ParsekContext& ctx, Round& round)
{
    auto begin = round.members.begin() + round.leading;
    // Members without a source move to the front of the rest in their existing order. From A LIKE
    // B, B LIKE C, C this gives C, A, B, and the swaps below then give C, B, A.
    std::stable_partition(begin, round.members.end(), [&](std::int32_t r) { return likeOf(ctx, r) == 0; });
    const std::size_t n = round.members.size();
    // The pass limit is what ends a LIKE circle: two components that name each other would be
    // swapped in every pass.
    for (std::size_t pass = 0; pass < n * n + 1; ++pass) {
        bool moved = false;
        for (std::size_t i = static_cast<std::size_t>(round.leading); i < n; ++i) {
            const std::int32_t source = likeOf(ctx, round.members[i]);
            for (std::size_t j = i + 1; j < n && source != 0; ++j)
                if (round.members[j] == source) {
                    std::swap(round.members[i], round.members[j]);
                    moved = true;
                    break;
                }
        }
        if (!moved)
            break;
    }
}

// For each member, the first pass calls the stage 1 hooks, evaluates its tagged lists and, for a
// re-processed command, calls the stage 2 hooks; the second pass calls stage 2 only. Hooks are
// left out when callDepth is not 0. With s at 1 or above, only the component named by s is
// handled.
void processRound(ParsekContext& ctx, Round& round, bool secondPass, std::int32_t s)
{
    orderByLike(ctx, round);
    const std::int32_t h = round.command;
    for (const std::int32_t r : round.members) {
        const std::int32_t y = componentOf(ctx, r).nameSymbol();
        if (s >= 1 && y != s)
            continue;
        const std::int32_t a = CommandOfReference(ctx, r) != 0 ? CommandOfReference(ctx, r) : h;
        if (!secondPass) {
            if (callDepth(ctx) == 0) {
                clearProcessingState(ctx, r);
                serveWithHooks(ctx, a, r, 1);
            }
            const std::int32_t lists = listHeader(ctx).allocated;
            // The list is fetched again for each slot instead of being held across
            // EvaluateWithDependencies.
            for (std::int32_t slot = 0; slot < lists; ++slot) {
                const DependencyList* list = listAt(ctx, slot);
                if (list != nullptr && list->owner == y && y != 0 && list->state == kListTagged)
                    EvaluateWithDependencies(ctx, slot, r);
            }
        }
        // A nonzero processing state, cleared before stage 1 in the first pass, suppresses stage
        // 2.
        if (callDepth(ctx) == 0 && processingState(ctx, r) == 0 && isReprocessedCommand(h))
            serveWithHooks(ctx, a, r, 2);
    }
}

bool loggedKeywordRow(ParsekContext& ctx, std::int32_t h, std::int32_t k)
{
    if (contains(kLoggedAnyKeyword, h))
        return true;
    auto& terminal = exprState(ctx).terminalTypeKeyword;
    return h == kTerminalCommand && terminal != 0 && k == terminal;
}

// The keyword number is looked up by name and kept in the state. While it is 0, loggedKeywordRow
// accepts no keyword of command 55, and the next run tries again.
void resolveTerminalType(ParsekContext& ctx)
{
    auto& terminal = exprState(ctx).terminalTypeKeyword;
    if (terminal == 0 && kTerminalCommand <= commandCount(ctx))
        terminal = KeywordIndexByName(ctx, kTerminalCommand, 0, "TERMINAL-TYPE");
}

} // namespace

// Command at a position of the evaluation order, with the row of kOrder chosen by the variant word
// of the block. Returns 0 for a blank position, one out of range, or a command beyond the current
// command count; callers skip those.
std::int32_t orderedCommand(ParsekContext& ctx, std::int32_t position)
{
    const BDLPointerBlock* block = exprState(ctx).block;
    const std::size_t variant = block != nullptr && block->words[kBlockVariantWord] != 0 ? 1 : 0;
    if (position < 0 || position >= kOrderPositions)
        return 0;
    const std::int32_t a = kOrder[variant][static_cast<std::size_t>(position)];
    return a <= commandCount(ctx) ? a : 0;
}

bool isReprocessedCommand(std::int32_t a) { return contains(kReprocessed, a); }
bool isGlobalCommand(std::int32_t a) { return contains(kGlobal, a) || a == kParameterCommand; }

// Tags the lists to evaluate and returns how many were tagged over all rounds. Round 0 tests lists
// against start and the change log, later rounds against the lists tagged in the round before. If
// B reads a changed A and C reads B, round 0 tags B, round 1 tags C, round 2 finds nothing, and
// the result is 2.
std::int32_t TagForEvaluation(ParsekContext& ctx, std::int32_t start, std::int32_t ownerFilter, bool compareOwn)
{
    const std::int32_t n = commandCount(ctx);
    const std::int32_t changes = changeCount(ctx);
    if (n < 1 || (changes == 0 && start <= 0))
        return 0;
    Marks marks{
        std::vector<char>(static_cast<std::size_t>(n) + 1, 0), std::vector<char>(static_cast<std::size_t>(n) + 1, 0)};
    if (start > 0)
        markCommand(ctx, marks, CommandOfSymbol(ctx, start));
    std::vector<ChangeEntry> entries;
    for (std::int32_t i = 1; i <= changes; ++i) {
        entries.push_back(changeEntry(ctx, i));
        markCommand(ctx, marks, changeCommand(entries.back()));
    }
    std::vector<std::int32_t> previous, next;
    std::int32_t tagged = 0;
    bool overflow = false;
    for (std::int32_t round = 0; !overflow; ++round) {
        // Lists tagged in the previous round may reach commands the change log did not, so their
        // commands are marked before the scan.
        if (round >= 1)
            for (const std::int32_t slot : previous)
                if (const DependencyList* list = listAt(ctx, slot))
                    markCommand(ctx, marks, list->command);
        next.clear();
        const std::int32_t lists = listHeader(ctx).allocated;
        for (std::int32_t slot = 0; slot < lists && !overflow; ++slot) {
            DependencyList* list = listAt(ctx, slot);
            // Requiring an idle list means each is tagged at most once, which ends the rounds even
            // when expressions depend on each other in a circle.
            if (list == nullptr || list->state != kListIdle || list->owner == 0 || list->command < 1 ||
                list->command > n || marks.affected[static_cast<std::size_t>(list->command)] == 0 ||
                (ownerFilter != 0 && list->owner != ownerFilter))
                continue;
            bool hit = false;
            if (round >= 1) {
                for (const std::int32_t t : previous)
                    if (const DependencyList* source = listAt(ctx, t);
                        source != nullptr && touchedByList(*list, *source))
                        hit = true;
            } else {
                hit = start >= 1 && touchedByStart(*list, start);
                for (std::size_t i = 0; i < entries.size() && !hit; ++i)
                    hit = touchedByChange(ctx, *list, entries[i], compareOwn);
            }
            if (!hit)
                continue;
            // The error is reported when the round reaches the limit; only a further hit stops the
            // tagging, and the lists already tagged stay tagged.
            if (static_cast<std::int32_t>(next.size()) >= kTagLimit) {
                overflow = true;
                break;
            }
            list->state = kListTagged;
            next.push_back(slot);
            ++tagged;
            if (static_cast<std::int32_t>(next.size()) == kTagLimit)
                report(ctx, ExprError::TooManyTaggedPerRound, "20000");
        }
        if (next.empty())
            break;
        previous.swap(next);
    }
    return tagged;
}

// With a valid symbol s, only the round of its command runs, and nothing happens if that command
// has no place in the order. With s below 1, every position runs, followed by the ancestor pass.
void RunRounds(ParsekContext& ctx, std::int32_t s)
{
    std::int32_t firstPosition = 0, lastPosition = kOrderPositions - 1;
    if (s >= 1 && s <= symbolCount(ctx)) {
        const std::int32_t a = CommandOfSymbol(ctx, s);
        std::int32_t found = -1;
        for (std::int32_t p = 0; p < kOrderPositions && found < 0; ++p)
            if (a != 0 && orderedCommand(ctx, p) == a)
                found = p;
        if (found < 0)
            return;
        firstPosition = lastPosition = found;
    }
    resolveTerminalType(ctx);
    RoundRun run;
    // The count is taken once, so entries logged while the rounds run do not add members to them.
    const std::int32_t changes = changeCount(ctx);
    for (std::int32_t p = firstPosition; p <= lastPosition; ++p) {
        const std::int32_t h = orderedCommand(ctx, p);
        if (h <= 0)
            continue;
        Round round;
        round.command = h;
        const std::int32_t lists = listHeader(ctx).allocated;
        // Members come from three sources in turn: owners of tagged lists, logged changes of a
        // re-processed command, and components that refer to changed or remembered ones.
        for (std::int32_t slot = 0; slot < lists; ++slot) {
            const DependencyList* list = listAt(ctx, slot);
            if (list != nullptr && list->owner != 0 && list->state == kListTagged && list->command == h &&
                !addToRound(ctx, run, round, ownerComponent(ctx, h, list->owner)))
                break;
        }
        if (isReprocessedCommand(h))
            for (std::int32_t i = 1; i <= changes; ++i) {
                const ChangeEntry e = changeEntry(ctx, i);
                if (e.command == h && e.reference > 0 && loggedKeywordRow(ctx, h, e.keyword))
                    addToRound(ctx, run, round, e.reference);
            }
        for (const Pair& pair : kReferrers) {
            if (pair.second != h)
                continue;
            // A component may be logged many times; its symbol is looked up once, in the order of
            // first change.
            std::set<std::int32_t> seen;
            std::vector<std::int32_t> changed;
            for (std::int32_t i = 1; i <= changes; ++i) {
                const ChangeEntry e = changeEntry(ctx, i);
                if (e.command == pair.first && isComponentOf(ctx, e.command, e.reference) &&
                    seen.insert(e.reference).second)
                    changed.push_back(componentOf(ctx, e.reference).nameSymbol());
            }
            addReferrers(ctx, run, round, changed);
            for (const Pair& carried : kCarried)
                if (carried.second == h && carried.first == pair.first) {
                    std::vector<std::int32_t> remembered;
                    // remembered mixes the components of all carried sources, so those of this
                    // pair's first command are picked out.
                    for (const std::int32_t r : run.remembered)
                        if (CommandOfReference(ctx, r) == carried.first)
                            remembered.push_back(componentOf(ctx, r).nameSymbol());
                    addReferrers(ctx, run, round, remembered);
                }
        }
        processRound(ctx, round, false, s);
    }
    if (s >= 1)
        return;
    // Changed components of command 8 may affect what they belong to, so their ancestors get the
    // stage 2 hooks after all evaluation is done. The round carries command 8, but its members
    // belong to the ancestor commands.
    for (std::int32_t p = 0; p < kOrderPositions; ++p) {
        const std::int32_t h = orderedCommand(ctx, p);
        if (h <= 0 || std::none_of(kAncestors.begin(), kAncestors.end(), [&](const AncestorRow& row) {
                return row.command == h;
            }))
            continue;
        Round round;
        round.command = h;
        std::set<std::int32_t> seen;
        for (std::int32_t i = 1; i <= changes; ++i) {
            const ChangeEntry e = changeEntry(ctx, i);
            if (e.command != h || !isComponentOf(ctx, h, e.reference) || !seen.insert(e.reference).second)
                continue;
            for (const AncestorRow& row : kAncestors) {
                if (row.command != h)
                    continue;
                // The parent reference can be negative, so its magnitude is used. For a parent in
                // 13 whose own parent is in 6, both join the round, the nearer one first.
                std::int32_t ancestor = std::abs(componentOf(ctx, e.reference).parent());
                if (row.kind == 2 && ancestor > 0)
                    ancestor = std::abs(componentOf(ctx, ancestor).parent());
                if (ancestor > 0 && isComponentOf(ctx, row.ancestor, ancestor))
                    addToRound(ctx, run, round, ancestor);
            }
        }
        processRound(ctx, round, true, s);
    }
}

// Runs work with the evaluation flag set, then restores flag and mode. A negative mode keeps the
// current one.
void asEvaluationDriver(ParsekContext& ctx, std::int32_t mode, const std::function<void()>& work)
{
    auto& state = exprState(ctx);
    const std::int32_t savedFlag = state.evaluating, savedMode = state.evaluationMode;
    state.evaluating = 1;
    if (mode >= 0)
        state.evaluationMode = mode;
    work();
    // Only the outermost driver resets the lists; a nested one would wipe tags the outer run has
    // still to evaluate.
    if (savedFlag == 0)
        setAllListStates(ctx, kListIdle);
    state.evaluating = savedFlag;
    state.evaluationMode = savedMode;
}

// Components of command a that take r as LIKE source, directly or through others, without r
// itself. If B and D are LIKE A and C is LIKE B, the result for A is B, C, D. Empty for the
// parameter command.
std::vector<std::int32_t> likeDerived(ParsekContext& ctx, std::int32_t a, std::int32_t r)
{
    std::vector<std::int32_t> out;
    std::int32_t first = 0, count = 0;
    componentRange(ctx, a, first, count);
    std::vector<std::int32_t> stack{r};
    // Starting with r in seen keeps a LIKE circle from recursing forever or returning r.
    std::vector<std::int32_t> seen{r};
    // Depth first, in component order: B LIKE A comes before C LIKE B.
    const std::function<void(std::int32_t)> walk = [&](std::int32_t source) {
        for (std::int32_t x = first; x < first + count; ++x)
            if (likeOf(ctx, x) == source && !contains(seen, x)) {
                seen.push_back(x);
                out.push_back(x);
                walk(x);
            }
    };
    if (a != kParameterCommand)
        walk(r);
    return out;
}

} // namespace parsek::expr
