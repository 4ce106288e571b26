// The processor's tables as this library reads them: typed views of the
// command, keyword, symbol and component rows over the pointer block, and
// the status and value words of a component. Every read is bounds-checked;
// a row or word outside the tables gives an invalid view or nothing.
#pragma once

#include "bdlfile/Rows.h"
#include "parsek/Parsek32.h"
#include "parsek/ParsekProtocol.h"

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel {

using Word = std::int32_t;
using CommandRec = bdlkey::CommandRow<const Word>;
using KeywordRec = bdlkey::KeywordRow<const Word>;
using SymbolRec = bdlkey::SymbolRow<const Word>;
using ComponentRec = bdlkey::ComponentRow<const Word>;

inline constexpr int kGridRowWords = 16;
inline constexpr int kCommandRowWords = CommandRec::kWords;

// Texts packed four characters a word, trailing blanks dropped.
std::string unpackName(std::span<const Word> words);

class Tables
{
public:
    Tables() = default;
    // The keyword layout (how many keyword rows there are and whose each
    // one is) is worked out once, at the first keyword lookup, from the
    // command table as it stands then: make the view again after the keyword
    // tables are loaded anew.
    explicit Tables(const BDLPointerBlock* block) : block_(block) { }

    bool valid() const { return block_ != nullptr && block_->commandTable && block_->workArray; }
    const BDLPointerBlock* block() const { return block_; }

    int commandCount() const { return valid() ? block_->words[parsek::kBlockCommandCountWord] : 0; }
    bool validCommand(int c) const { return c >= 1 && c <= commandCount(); }
    CommandRec command(int c) const;
    // The command whose rows hold the components of c (c itself unless an alias).
    int storageCommand(int c) const;

    // Work-array words, counted from 1; nullopt outside the array.
    std::optional<Word> word(std::int64_t pos) const;
    std::int32_t workWords() const;

    // Global keyword k: the k-th keyword row from command 1's first one.
    int firstKeywordIndex(int c) const;
    int totalKeywords() const;
    KeywordRec keyword(int k) const;
    // The n-th keyword row (1 = the first) of a command named `name`, over
    // all its keyword sets; 0 for none.
    int keywordNamed(int c, std::string_view name, int occurrence = 1) const;
    // The TYPE values (code-word symbols) a reference keyword accepts, packed
    // three to a word in its row: up to three, zeros after them; all zeros
    // when it takes components of any TYPE.
    std::array<int, 3> subtypeValues(int k) const;
    // The command whose keyword rows hold keyword k (0 for none).
    int commandOfKeyword(int k) const;

    int symbolCount() const { return valid() && block_->symbolControl ? block_->symbolControl[0] : 0; }
    SymbolRec symbol(int s) const;
    std::string symbolName(int s) const;

    // The number of components of a command (in its storage command's rows).
    int componentCount(int c) const;
    // The command whose rows hold an absolute reference (0 for none).
    int commandOfReference(int ref) const;
    // The command whose components have names of a symbol type (0 for none).
    int commandOfSymbolType(int symbolType) const;

    // Absolute reference of a command's component (position or -1 active); 0 none.
    int reference(int c, int position) const;
    ComponentRec component(int ref) const;
    // The first word of a component's block of values (0: none). A command
    // without named components keeps one block, and its one reference (its
    // first component word) is that block's position, not a row.
    std::int32_t blockOf(int c, int ref) const;
    std::string componentName(int c, int ref) const;

    // Status word position of keyword k, element e of a component (0: none).
    std::int64_t statusPosition(int c, int k, int ref, int e) const;
    // Words from a status word to the value in force: a component's block
    // holds the statuses, the values as read and the values in force.
    int valueDistance(int c) const;
    // Reads a value word and returns its data status (0 when not read). A
    // reference the processor filled its component from (see
    // fillsFromReference) reads as the name given, with the given status.
    int read(int c, int k, int ref, int e, Word& value) const;
    // Whether keyword k of command c names a component whose values the
    // processor copies into the component (a space's SPACE-CONDITIONS, a
    // system's and a zone's control, air, fan... components). Once they are
    // copied it clears the keyword's status and value in force and keeps the
    // name only as read; the values copied carry kSuppliedByReference.
    bool fillsFromReference(int c, int k) const;
    // The same read at a status word position already worked out (by
    // statusPosition, or by a caller that walks many values of one command).
    int readAt(int c, std::int64_t statusPos, Word& value) const
    {
        return readAt(c, statusPos, valueDistance(c), value);
    }
    int readAt(int c, std::int64_t statusPos, int valueDistance, Word& value) const;
    // The text of the expression a value was given: its data status is even,
    // 2 to 14, and its word as read holds the position of the expression's
    // record (a 5-word header of byte counts, then the text). Empty for a
    // value without one or a record that does not hold together.
    std::string expressionText(int c, int k, int ref, int e) const;
    // The TYPE ordinal (0-based) of a component; 0 without TYPE keyword or a reserved TYPE.
    int typeOrdinal(int c, int ref) const;
    // The expression text of a TYPE's default (t the TYPE's ordinal from 0):
    // the user default's (status 8) or the program's (status 2); empty when
    // that default is no expression.
    std::string defaultExpressionText(int c, int k, int e, int t, bool user) const;
    // The default of keyword k, element e, for TYPE ordinal t (nullopt when outside).
    std::optional<Word> defaultWord(int c, int k, int e, int t) const;

    // A list keyword's storage: the value word that holds the block's
    // position p, and the block read through the processor's view of it.
    // p is 0 when the list has no block.
    using ListView = bdlkey::ListBlock<const Word>;
    struct ListBlock
    {
        std::int64_t valueWord = 0; // 0: not a list value of the component
        std::int32_t p = 0;
        std::int32_t inUse = 0;
        std::int32_t allocated = 0;
        ListView view;
    };
    ListBlock listBlock(int c, int k, int ref) const;
    // Reads element e of a list keyword; its data status, 0 when not read.
    int readListElement(int c, int k, int ref, int e, Word& value) const;

    // c = 0: an array's size (defined = false) or defined elements; a list's
    // allocated length (defined = false) or elements in use. c = 1: the
    // position of a list's value word. 0 for a keyword the component lacks.
    int arrayOrListCount(int c, int k, int ref, bool defined, bool position) const;

    bool isMarker(Word w) const;
    // The TYPE keyword of a command (its first keyword), 0 for none.
    int typeKeyword(int c) const;

private:
    std::string expressionRecordText(std::optional<Word> record) const;
    std::optional<Word> gridWord(int row, int n) const;
    template <class Rec> Rec gridRec(int row) const
    {
        const std::int64_t pos = std::int64_t{kGridRowWords} * (row - 1) + 1;
        if (row < 1 || pos + Rec::kWords - 1 > workWords())
            return Rec{};
        return Rec{std::span<const Word>(block_->workArray + (pos - 1), Rec::kWords)};
    }

    const BDLPointerBlock* block_ = nullptr;
    struct KeywordLayout
    {
        int total = 0; // keyword rows over all commands
        std::vector<int> command; // the command of each keyword row (index 0 unused)
    };
    const KeywordLayout& layout() const;
    // Shared by the copies made after it was worked out.
    mutable std::shared_ptr<const KeywordLayout> layout_;
};

// Writable views of the same tables, for the calls that change the model in
// place (active component, data status, deletion). Every view is
// bounds-checked as the read side's.
class TablesEditor : public Tables
{
public:
    TablesEditor() = default;
    explicit TablesEditor(BDLPointerBlock* block) : Tables(block), edit_(block) { }

    BDLPointerBlock* block() const { return edit_; }
    bdlkey::CommandRow<Word> command(int c) const;
    bdlkey::SymbolRow<Word> symbol(int s) const;
    bdlkey::ComponentRow<Word> component(int ref) const;
    // A work-array word, counted from 1; null outside the array.
    Word* word(std::int64_t pos) const;

private:
    BDLPointerBlock* edit_ = nullptr;
};

// Symbolic keyword types whose values are always symbols (symbolic,
// component reference, symbolic list); the others are alternatives.
inline bool isNonAltSymbolicType(int type) { return type == 2 || type == 10 || type == 12; }
inline bool isSymbolicType(int type)
{
    return type == 2 || type == 3 || type == 8 || type == 10 || type == 12 || type == 13 || type == 18;
}

// The status bit the processor sets on the values a component takes from
// the component a reference names (fillsFromReference): not the
// component's own, never written as its values.
inline constexpr Word kSuppliedByReference = 32;

inline float asFloat(Word w) { return std::bit_cast<float>(w); }
inline Word asWord(float f) { return std::bit_cast<Word>(f); }

} // namespace tamsel
