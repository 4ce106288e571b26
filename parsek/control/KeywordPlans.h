// The keyword rows of a keyword set, read once.
//
// Every component a command reads walks its keyword set's rows several times
// (the default fill, the value listing, the side-table transfer, the
// reference resolution, the length of its arrays), and each walk reads the
// same words of the same rows through the work array's checked view. A plan
// holds what those walks read of each row, so that a set's rows are read
// once a run of the reading loop instead of several times a component.
//
// What a plan depends on (the keyword rows) is written when the tables are
// loaded (KEYLOAD), when their units are converted (KEYUNITS), when a reader
// places rows of its own (the reset-schedule reader) and by the host through
// the pointer block (every export's entry), and the grid is reused when the
// storage is reset (RUNRESET): the plans are dropped at each of those points.
// The command names are written at the same points, so the index of the
// command table by name is kept and dropped with the plans.
// With TALVANE_CHECK_CACHES defined (the sanitizer builds), every plan taken
// from the cache is checked against the rows it was read from.
#pragma once

#include "control/FlatIndex.h"
#include "control/Words.h"

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace parsek {

class ParsekContext;

// The value types whose values the reader leaves in the side table: a list
// (or the children of a component), one word in the arrays.
inline bool isSideType(std::int32_t type)
{
    return type == 11 || type == 12 || type == 13 || type == 15 || type == 16 || type == 18 || type == 20;
}

// What the walks read of one keyword row.
struct PlannedKeyword
{
    std::int32_t row = 0; // grid row
    bool valid = false; // the row lies in the work array (the rest is 0 if not)
    std::int32_t position = 0; // its first value's position in the default arrays
    std::int32_t index = 0; // the same counted from the set's first keyword (1..)
    std::int32_t type = 0;
    std::int32_t valueCount = 0; // as the row gives it
    std::int32_t count = 1; // the values it takes: valueCount, at least 1
    std::int32_t unitClass = 0;
    // Word 10 of the row, by what it holds for the row's type.
    std::int32_t referenceKind = 0; // of a symbol
    std::int32_t textWords = 0; // of a text
    std::array<std::int32_t, 4> name{}; // words 1-4
    std::array<std::int32_t, 2> abbreviation{}; // words 5-6
    std::int32_t minimum = 0, maximum = 0; // a number's bounds, as the row holds them

    bool operator==(const PlannedKeyword&) const = default;
};

// What resolving a component's values (REFRESOLVE) does to each range of
// them: references become the ordinals of the components they name and, with
// metric input, the values of the other types but 4 and 6 go to the internal
// units.
struct ResolveStep
{
    std::int32_t first = 0, last = 0, unitClass = 0;
    bool references = false;
};
// The steps for value arrays of one length, in one unit system.
struct ResolveSteps
{
    std::int32_t length = 0;
    bool metric = false;
    std::vector<ResolveStep> steps;
};

// What the default fill reads of a keyword it fills, held together so that
// the fill walks one short array.
struct PlannedFill
{
    std::int32_t row = 0, position = 0, count = 1, type = 0, referenceKind = 0;

    bool operator==(const PlannedFill&) const = default;
};

// The default fill of a keyword set from one source block, worked out once
// for target arrays as VALINIT leaves them: for each position the fill
// visits, the source's words, the target's words the fill expects to find
// and the words it leaves. A target whose words are the expected ones takes
// the kept words; any other (a value given in the input) is filled as usual.
// The image holds while the source block's words are the ones it was worked
// out from, which each use compares.
struct FilledWord
{
    std::int32_t row = 0; // the keyword's grid row
    std::int32_t offset = 0; // 0-based index in the target's arrays
    std::int32_t type = 0, referenceKind = 0;
    std::int32_t sourceStatus = 0, sourceGiven = 0, sourceValue = 0;
    std::int32_t status = 0, given = 0, effective = 0; // expected before the fill
    std::int32_t filledStatus = 0, filledGiven = 0, filledEffective = 0;
    bool reference = false; // the filled value names a symbol
};
struct DefaultImage
{
    // What the fill depends on beside the keyword rows.
    std::int32_t source = 0, sourceLength = 0, length = 0, targetBase = 0, sourceBase = 0;
    int mode = 0;
    bool component = false, idle = false, expressionsEvaluated = false;
    std::vector<std::int32_t> sourceWords; // the source block it was worked out from
    std::vector<FilledWord> words; // in the fill's order
    // The same words laid out by position, in runs of nearby positions: for
    // each position of a run the status word, value given and value in force
    // the fill leaves (filled: laidOut words of each, in that order). Every
    // position expects the words VALINIT leaves, and one between two visited
    // ones leaves them too, so that four positions at a time are compared and
    // taken at once. slot gives a position's word in words (-1 if none);
    // references lists, run by run, the positions whose filled value names a
    // symbol. Not laid out (dense false) when the fill visits a position
    // twice.
    static constexpr std::int32_t kLongestRun = 512;
    struct Run
    {
        std::int32_t offset = 0; // the target's 0-based index of its first position
        std::int32_t start = 0, count = 0; // its positions in the laid-out words
        std::int32_t firstReference = 0, referenceCount = 0; // its part of references
    };
    bool dense = false;
    std::int32_t laidOut = 0;
    std::vector<Run> runs;
    std::vector<std::int32_t> filled, slot, references;
};

struct KeywordPlan
{
    std::int32_t firstRow = 0, count = 0;
    std::vector<PlannedKeyword> keywords; // keyword k of the set at k - 1
    std::int32_t firstInvalidRow = 0; // the first row outside the work array, 0 if none
    // The length of the value arrays the rows describe: the furthest value,
    // a list or a side-table value taking one word.
    std::int32_t valueLength = 0;
    // The keywords the default fill takes: valid, with a position, and the
    // first of the set to have that position (positions in set order).
    std::vector<PlannedFill> fills;
    // The keywords whose values are moved out of the side table or name
    // related components (lists, children, parents): the ones VARDATA handles.
    std::vector<std::int32_t> transfers;
    // Worked out from the keywords when first asked for (resolveSteps).
    mutable std::vector<ResolveSteps> resolves;
    // The default fills worked out for this set (a few source blocks: one a
    // type of the command).
    mutable std::vector<DefaultImage> defaultImages;
    mutable std::size_t nextImageSlot = 0;

    // The keyword of the set a token names, as the linear search of the rows
    // (TABFIND, name or abbreviation) finds it: its 1-based index in the set,
    // 0 when none. Only for a plan whose rows all lie in the work array.
    // Inline: the readers ask once a keyword.
    std::int32_t keywordNamed(std::span<const std::int32_t, 4> token) const
    {
        if (!namesIndexed_)
            indexNames();
        // Components of a kind usually give their keywords in the same order:
        // the keyword found by its name after the one found last is tried
        // first. It is the first of its name, so a token that is its name
        // finds it in the index too.
        if (const std::int32_t guess = nextByName_[static_cast<std::size_t>(lastFound_)]; guess != 0) {
            const std::array<std::int32_t, 4>& name = keywords[static_cast<std::size_t>(guess - 1)].name;
            if (name[0] == token[0] && name[1] == token[1] && name[2] == token[2] && name[3] == token[3]) {
                lastFound_ = guess;
                return guess;
            }
        }
        if (const std::int32_t k = byName_.find({token[0], token[1], token[2], token[3]}); k != 0) {
            nextByName_[static_cast<std::size_t>(lastFound_)] = k;
            lastFound_ = k;
            return k;
        }
        // An abbreviation is looked for only for a token of at most eight
        // characters.
        if (token[2] != kBlankWord)
            return 0;
        const std::int32_t k = byAbbreviation_.find({token[0], token[1]});
        if (k != 0)
            lastFound_ = k;
        return k;
    }

    // Plans of the same rows: what was read of them is the same.
    bool operator==(const KeywordPlan& other) const
    {
        return firstRow == other.firstRow && count == other.count && keywords == other.keywords &&
            firstInvalidRow == other.firstInvalidRow && valueLength == other.valueLength && fills == other.fills &&
            transfers == other.transfers;
    }

private:
    [[gnu::noinline]] void indexNames() const;

    // Built when first asked for: the first keyword of each name and of each
    // abbreviation.
    mutable bool namesIndexed_ = false;
    mutable FlatIndex<4> byName_;
    mutable FlatIndex<2> byAbbreviation_;
    // The keyword last found (0 before the first), and for each keyword (0
    // for none) the one last found by its name right after it (0 if none).
    mutable std::int32_t lastFound_ = 0;
    mutable std::vector<std::int32_t> nextByName_;
};

// Reads the plan of the rows firstRow .. firstRow + count - 1.
KeywordPlan readKeywordPlan(const ParsekContext& ctx, std::int32_t firstRow, std::int32_t count);

class KeywordPlans
{
public:
    const KeywordPlan& of(const ParsekContext& ctx, std::int32_t firstRow, std::int32_t count)
    {
#ifndef TALVANE_CHECK_CACHES
        // The plan asked for last is taken without a call (the readers ask
        // for their set's plan once a keyword).
        if (last_.plan != nullptr && last_.key == keyOf(firstRow, count))
            return *last_.plan;
#endif
        return find(ctx, firstRow, count);
    }
    // The first kind of the command table whose name's first four words are
    // the token's, 0 when none is.
    int commandNamed(const ParsekContext& ctx, std::span<const std::int32_t, 4> token);
    void invalidate()
    {
        plans_.clear();
        commands_.clear();
        last_ = {};
    }

private:
    static std::uint64_t keyOf(std::int32_t firstRow, std::int32_t count)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(firstRow)) << 32) |
            static_cast<std::uint32_t>(count);
    }
    const KeywordPlan& find(const ParsekContext& ctx, std::int32_t firstRow, std::int32_t count);
    [[gnu::noinline]] void indexCommands(const ParsekContext& ctx);

    // Node-based: a plan handed out stays where it is while others are added.
    std::unordered_map<std::uint64_t, KeywordPlan> plans_;
    FlatIndex<4> commands_; // empty until first asked
    // The plan asked for last (a run of components of one command asks for
    // the same one over and over). It points into plans_, so a copy of the
    // plans starts without it.
    struct LastPlan
    {
        std::uint64_t key = 0;
        const KeywordPlan* plan = nullptr;
        LastPlan() = default;
        LastPlan(std::uint64_t k, const KeywordPlan* p) : key(k), plan(p) { }
        LastPlan(const LastPlan&) { }
        LastPlan& operator=(const LastPlan&)
        {
            plan = nullptr;
            return *this;
        }
        // The map's nodes move with it: the moved-to plans keep the pointer.
        LastPlan(LastPlan&& o) noexcept : key(o.key), plan(o.plan) { o.plan = nullptr; }
        LastPlan& operator=(LastPlan&& o) noexcept
        {
            key = o.key;
            plan = o.plan;
            o.plan = nullptr;
            return *this;
        }
    };
    LastPlan last_;
};

} // namespace parsek
