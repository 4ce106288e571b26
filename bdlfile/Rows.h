// Typed views of the rows of the keyword tables and the component model: the
// one place that knows which word of a row holds what. The keyword-table
// compiler writes the rows through these views, Kevrin32 and the processor
// read them through them, and no other code indexes a row by a word number.
//
// Word numbers count from 1, as the layouts are written; `word(n)` is the
// 1-based accessor for the rare code that walks a row word by word.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <type_traits>

namespace bdlkey {

// The four value marker words, compared by bit pattern only.
inline constexpr float kRequired = -99999.0f; // a value the user must give
inline constexpr float kNotApplicable = -88888.0f; // the keyword does not apply
inline constexpr float kNoDefault = -77777.0f; // no default: the value stays unset
inline constexpr float kSimulated = -66666.0f; // the simulation calculates the value
inline constexpr std::int32_t kRequiredWord = std::bit_cast<std::int32_t>(kRequired);
inline constexpr std::int32_t kNotApplicableWord = std::bit_cast<std::int32_t>(kNotApplicable);
inline constexpr std::int32_t kNoDefaultWord = std::bit_cast<std::int32_t>(kNoDefault);
inline constexpr std::int32_t kSimulatedWord = std::bit_cast<std::int32_t>(kSimulated);

inline constexpr bool isMarkerWord(std::int32_t w)
{
    return w == kRequiredWord || w == kNotApplicableWord || w == kNoDefaultWord || w == kSimulatedWord;
}

// Status codes of a value (bits 1-5 of its status word in the first value
// array of a component's block): where the value came from. Odd codes are
// plain values, even ones expressions. Codes 11-15 belong to the checks.
enum ValueStatus : std::int32_t {
    kStatusNone = 0,
    kStatusDefault = 1, // the built-in default (also: a symbol that did not resolve)
    kStatusDefaultExpression = 2,
    kStatusLibrary = 3, // from a library entry
    kStatusLibraryExpression = 4,
    kStatusInput = 5, // given in the input
    kStatusInputExpression = 6,
    kStatusUserDefault = 7, // a SET-DEFAULT
    kStatusUserDefaultExpression = 8,
    kStatusLiked = 9, // copied from the LIKEd component
    kStatusLikedExpression = 10,
};

// The words of one row; W is std::int32_t or const std::int32_t.
template <class W> class RowView
{
public:
    constexpr RowView() = default;
    constexpr explicit RowView(std::span<W> words) : words_(words) { }

    constexpr bool valid() const { return !words_.empty(); }
    constexpr std::span<W> words() const { return words_; }
    // Word n of the row, counted from 1.
    constexpr W& word(int n) const { return words_[static_cast<std::size_t>(n - 1)]; }

protected:
    // Words first..first + n - 1, counted from 1.
    constexpr std::span<W> run(int first, int n) const
    {
        return words_.subspan(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(n));
    }

private:
    std::span<W> words_;
};

// A row of the command table.
template <class W> struct CommandRow : RowView<W>
{
    static constexpr int kWords = 24;
    using RowView<W>::RowView;

    std::span<W> name() const { return this->run(1, 4); } // 1-4
    std::span<W> abbreviation() const { return this->run(5, 2); } // 5-6
    W& processingClass() const { return this->word(7); } // 7
    W& secondCode() const { return this->word(8); } // 8
    W& firstKeywordRow() const { return this->word(9); } // 9: first keyword row of set 1
    W& keywordsPerSet() const { return this->word(10); } // 10: K
    W& kindCode() const { return this->word(11); } // 11: kind code of its components, 0 none
    W& capacity() const { return this->word(12); } // 12: component rows; -n: an alias of command n
    W& componentCount() const { return this->word(13); } // 13: components made so far (run time)
    W& firstComponent() const { return this->word(14); } // 14: first component row
    W& defaultArrays() const { return this->word(15); } // 15: P, first word of the default arrays
    W& valueLength() const { return this->word(16); } // 16: L, words of each value array
    W& headerWords() const { return this->word(17); } // 17: H, words of a data block before its arrays
    W& extraWords() const { return this->word(18); } // 18: X, words after the three value arrays
    W& ownLink() const { return this->word(19); } // 19: link code a child's parent code names
    W& parentLink() const { return this->word(20); } // 20: link code its parent must have
    // word 21 is not used
    W& currentComponent() const { return this->word(22); } // 22: its most recent component (run time)
    W& defaultLength() const { return this->word(23); } // 23: N, words of each default array
    W& typeCount() const { return this->word(24); } // 24: TYPE values; below -1, keyword rows repeat per TYPE

    // The command an alias row stands for, or 0 for a command of its own.
    std::int32_t aliasOf() const { return capacity() < 0 ? -capacity() : 0; }
    // Keyword sets in the table: one per TYPE when the rows repeat.
    std::int32_t keywordSets() const { return keywordsPerSet() <= 0 ? 0 : (typeCount() < -1 ? -typeCount() : 1); }
    bool rowsRepeatPerType() const { return typeCount() < 0; }
};

// A row of the keyword table (16 words on the row grid).
template <class W> struct KeywordRow : RowView<W>
{
    static constexpr int kWords = 16;
    using RowView<W>::RowView;

    std::span<W> name() const { return this->run(1, 4); } // 1-4
    std::span<W> abbreviation() const { return this->run(5, 2); } // 5-6
    W& unitClass() const { return this->word(7); } // 7
    W& valueType() const { return this->word(8); } // 8
    W& valueCount() const { return this->word(9); } // 9: values the keyword takes
    // Words 10 and 11 depend on the value type: the REAL limits of a number,
    // the referenced kind and the built-in code-word list of a symbol, the
    // words of a text.
    W& minimum() const { return this->word(10); } // 10
    W& maximum() const { return this->word(11); } // 11
    W& referenceKind() const { return this->word(10); } // 10
    W& builtinList() const { return this->word(11); } // 11
    W& textWords() const { return this->word(10); } // 10
    W& position() const { return this->word(12); } // 12: first value position in the value arrays
    // words 13-14 are not used
    W& acceptedCategories() const { return this->word(15); } // 15: category codes a referenced symbol must share
};

// A row of the symbol table (16 words on the row grid).
template <class W> struct SymbolRow : RowView<W>
{
    static constexpr int kWords = 16;
    static constexpr int kNameWords = 8;
    using RowView<W>::RowView;

    std::span<W> name() const { return this->run(1, kNameWords); } // 1-8
    W& kindCode() const { return this->word(9); } // 9
    W& definedLine() const { return this->word(10); } // 10: 0 while only referenced
    W& referencedLine() const { return this->word(11); } // 11: the line that first named it
    W& ordinal() const { return this->word(12); } // 12: component ordinal, or a code-word's code
    W& libraryLink() const { return this->word(13); } // 13: library entry; negative while a fetch is pending
    W& categories() const { return this->word(14); } // 14: accepted-category codes
    W& librarySlot() const { return this->word(15); } // 15
};

// A component row (5 words, on the 16-word row grid).
template <class W> struct ComponentRow : RowView<W>
{
    static constexpr int kWords = 5;
    using RowView<W>::RowView;

    W& nameSymbol() const { return this->word(1); } // 1: its name's symbol row
    W& block() const { return this->word(2); } // 2: first word of its data block
    W& liked() const { return this->word(3); } // 3: the LIKEd component
    W& parent() const { return this->word(4); } // 4
    W& flags() const { return this->word(5); } // 5: bits 1-2 the "bad" mark
};

// The storage of a list value (value types above 10). The keyword's value
// word holds the position p of a block in the work array: word p - 1 is the
// number of elements in use, word p the allocated length, and the elements
// follow from p + 1. The host's calls, Modax32 and the expression engine
// address these words, so the reader that places a list, the data builders
// that read it and the editing calls all go through this view: the layout
// is written here and nowhere else.
//
// The view holds the block's words from p - 1 on (the in-use word first).
template <class W> struct ListBlock : RowView<W>
{
    static constexpr int kHeaderWords = 2;
    using RowView<W>::RowView;

    // Positions in the work array, counted from 1.
    static constexpr std::int64_t firstWord(std::int64_t p) { return p - 1; } // the in-use word
    static constexpr std::int64_t positionFrom(std::int64_t first) { return first + 1; }
    static constexpr std::int64_t elementWord(std::int64_t p, std::int64_t i) { return p + 1 + i; }
    static constexpr std::int64_t blockWords(std::int64_t allocated) { return allocated + kHeaderWords; }

    // The block a value word names in a work array (word 1 = words[0]);
    // an invalid view when the word names no block (a marker, 0) or the
    // block does not lie whole in the array.
    static ListBlock named(std::span<W> array, std::int64_t p)
    {
        const auto size = static_cast<std::int64_t>(array.size());
        if (p < 2 || p > size)
            return ListBlock{};
        const std::int64_t allocated = array[static_cast<std::size_t>(p - 1)];
        if (allocated < 0 || elementWord(p, allocated - 1) > size)
            return ListBlock{};
        return ListBlock{
            array.subspan(static_cast<std::size_t>(firstWord(p) - 1), static_cast<std::size_t>(blockWords(allocated)))};
    }

    W& inUseWord() const { return this->word(1); } // p - 1
    W& allocatedWord() const { return this->word(2); } // p
    std::int32_t allocated() const
    {
        return this->valid() ? static_cast<std::int32_t>(this->words().size()) - kHeaderWords : 0;
    }
    // The elements in use: the in-use word, held within the allocation.
    std::int32_t inUse() const
    {
        if (!this->valid())
            return 0;
        const std::int32_t n = inUseWord();
        return n < 0 ? 0 : (n > allocated() ? allocated() : n);
    }
    // Element i, counted from 0 (i below allocated()).
    W& element(std::int32_t i) const { return this->word(kHeaderWords + 1 + i); }
    std::span<W> elements() const { return this->valid() ? this->run(kHeaderWords + 1, inUse()) : std::span<W>{}; }
    std::span<W> slots() const { return this->valid() ? this->run(kHeaderWords + 1, allocated()) : std::span<W>{}; }

    // Writes a fresh block over its words: n elements in use and allocated,
    // taken from `items` (the view's words must number n + 2). Returns the
    // position p the value word is to hold, relative to the block's first
    // word at `first`.
    template <class Items> static std::int64_t place(std::span<W> words, std::int64_t first, const Items& items)
    {
        const auto n = static_cast<std::int32_t>(std::size(items));
        ListBlock b{words};
        b.inUseWord() = n;
        b.allocatedWord() = n;
        std::int32_t i = 0;
        for (const auto& item : items)
            b.element(i++) = item;
        return positionFrom(first);
    }
};

// A row of the unit table (record 1): the factor and the two labels.
template <class W> struct UnitRow : RowView<W>
{
    static constexpr int kWords = 9;
    using RowView<W>::RowView;

    W& factor() const { return this->word(1); } // 1: REAL, metric units per English unit
    std::span<W> metricLabel() const { return this->run(2, 4); } // 2-5
    std::span<W> englishLabel() const { return this->run(6, 4); } // 6-9
};

} // namespace bdlkey
