// Option lists, the storage of list values and the symbol lists that pick
// lists offer.
#include "bdl/BDLKeys.h"
#include "modax/Library.h"
#include "modax/Modax32.h"
#include "modax/Symbols.h"
#include "platform/tamsel32/Tamsel32.h"

#include <algorithm>
#include <cstdlib>

namespace {

using modax::commandOfSymbolType;
using modax::componentCount;
using modax::tables;
using modax::Word;

constexpr int kDoor = bdl::Cmd::DOOR;
constexpr int kInteriorWall = bdl::Cmd::INTERIOR_WALL;
// A list whose value word still holds a marker gets this many elements on relocation, whatever n
// the caller passed.
constexpr int kNewListElements = 5;
// The processor's table of report-variable limits holds this many pairs.
constexpr int kProcessorReportPairs = 100;

// The component a symbol names (by its ordinal), 0 for none.
int componentOfSymbol(int command, int symbol)
{
    // Ordinals count from 1 but positions within a command from 0, so ordinal 3 asks for the
    // reference at position 2. An ordinal past the component count names no row and gives 0.
    const auto sym = tables().symbol(symbol);
    if (!sym.valid() || sym.ordinal() < 1 || sym.ordinal() > componentCount(command))
        return 0;
    return tables().reference(command, sym.ordinal() - 1);
}

// Symbols without a name are neither listed nor counted, so added matches the number of AddSymbol
// calls.
void addNamed(CBDLSymTypeArray& list, int symbol, int& added)
{
    const std::string name = tables().symbolName(symbol);
    if (!name.empty()) {
        list.AddSymbol(name, symbol);
        ++added;
    }
}

} // namespace

// A negative count becomes 0 before the cast to std::size_t, which would otherwise turn it into a
// huge size.
CBDLOptionList::CBDLOptionList(int count)
    : values_(static_cast<std::size_t>(std::max(count, 0)), -1), texts_(static_cast<std::size_t>(std::max(count, 0)))
{
}

extern "C" {

int Modax_GetNumberOptionLists(int command)
{
    const auto& t = tables();
    const auto cmd = t.command(command);
    const int first = t.firstKeywordIndex(command);
    if (!cmd.valid() || first <= 0)
        return 0;
    int n = 0;
    // The keywords of a command lie side by side: with first 201 and 30 keywords per set, the loop
    // looks at 201 to 230.
    for (int k = first; k < first + cmd.keywordsPerSet(); ++k)
        n += t.keyword(k).valueType() == 20 ? 1 : 0;
    return n;
}

int Modax_ArrayOrListMaxOrNumDefined(int command, int keyword, int a, int, int c, int reference, int)
{
    return tables().arrayOrListCount(command, keyword, tables().reference(command, reference), a == 0, c == 1);
}

// Builds the new block behind the last used word of the list area, copies the old contents and
// only then redirects the list to it. The old block's words are not reclaimed here, so each
// successful call uses up more of the area.
int Modax_RelocateOptionalList(int command, int keyword, int reference, int n, int, int fresh)
{
    const auto& ed = modax::editor();
    const auto* block = ed.block();
    const int ref = ed.reference(command, reference);
    if (!block || !block->storageControl || ref <= 0 || n < 0)
        return 0;
    const auto list = ed.listBlock(command, keyword, ref);
    Word* valueWord = list.valueWord > 0 ? ed.word(list.valueWord) : nullptr;
    if (!valueWord)
        return 0;
    const bool isNew = ed.isMarker(*valueWord);
    if (isNew)
        n = kNewListElements;
    // Only an existing list that is not asked to start fresh keeps its elements, and n is then
    // added to its length: 8 allocated and n = 4 give 12. With fresh set the old length counts as
    // 0, so the new block has n elements.
    const bool copy = !isNew && !fresh && list.p != 0;
    const int g = copy ? list.allocated : 0;
    const int length = ed.command(ed.storageCommand(command)).valueLength();
    std::int32_t* control = ed.block()->storageControl;
    const std::int64_t last = control[0];
    using Block = bdlkey::ListBlock<Word>;
    // The sum is made in 64 bits so that a large n reaches the capacity test below without
    // overflowing.
    const std::int64_t size = Block::blockWords(std::int64_t{g} + n);
    // The new block must end before the area's capacity: otherwise nothing
    // changes.
    if (last < 0 || last + size >= control[2] || !ed.word(list.valueWord + length))
        return 0;
    const auto p = static_cast<std::int32_t>(Block::positionFrom(last + 1));
    const Block moved{std::span<Word>(ed.word(last + 1), static_cast<std::size_t>(size))};
    // Zeroing comes before the copy: it leaves a new or fresh list with 0 elements in use and
    // clears the slots added behind copied ones.
    std::ranges::fill(moved.words(), 0);
    if (copy) {
        moved.inUseWord() = list.view.inUseWord();
        std::ranges::copy(list.view.slots(), moved.slots().begin());
    }
    // The block's position goes into the value word and also into the word one value length
    // further on. Both words were checked before the first write, so a failure cannot leave just
    // one of them changed.
    moved.allocatedWord() = g + n;
    *valueWord = p;
    *ed.word(list.valueWord + length) = p;
    control[0] = static_cast<std::int32_t>(last + size);
    // control[0] is the last word in use, and control[3] keeps the highest value that it has
    // reached.
    control[3] = std::max<std::int32_t>(control[3], control[0]);
    return 1;
}

// The element's data status travels with its value. An element read with status 0 is not stored,
// and the result 0 also ends a shift that is under way.
int Modax_CopyOptionalListElement(int command, int keyword, int from, int to, int reference, int flag)
{
    const auto& t = tables();
    const int ref = t.reference(command, reference);
    Word w = 0;
    const int status = t.readListElement(command, keyword, ref, from, w);
    if (status == 0)
        return 0;
    return BDLSetData(command, keyword, &w, ref, 0, 0, to, status, 0, 0, 0, 0, 0, flag, 0) != 0 ? 1 : 0;
}

// Moves the elements by copying them one at a time. The first failed copy ends the shift, and the
// elements already moved stay moved.
int Modax_ShiftOptionalList(int command, int keyword, int start, int distance, int count, int reference, int flag)
{
    // With -1 the elements in use are counted, not the allocated ones.
    if (count == -1)
        count = Modax_ArrayOrListMaxOrNumDefined(command, keyword, 0, 0, 0, reference, 0);
    // Moving down must start at the low end, or sources would be overwritten before they are read.
    // With start 2, distance -1 and count 5 the copies are 2 to 1, 3 to 2 and 4 to 3; element 4
    // keeps its old value.
    if (distance < 0) {
        for (int i = start; i < count; ++i)
            if (const int r = Modax_CopyOptionalListElement(command, keyword, i, i + distance, reference, flag); r != 1)
                return r;
        return 1;
    }
    // Moving up runs from the high end for the same reason. With start 1, distance 1 and count 5
    // the copies are 3 to 4, 2 to 3 and 1 to 2. No target reaches count, so the old element 4 is
    // lost unless the caller has made room.
    for (int i = count - distance - 1; i >= start; --i)
        if (const int r = Modax_CopyOptionalListElement(command, keyword, i, i + distance, reference, flag); r != 1)
            return r;
    return 1;
}

// Changes the in-use count alone: slots dropped by a smaller n keep their contents, and a larger n
// exposes whatever they hold. Growing beyond the allocated length takes Modax_RelocateOptionalList
// first.
int Modax_SetOptionalListSize(int command, int keyword, int reference, int n)
{
    const auto& ed = modax::editor();
    const int ref = ed.reference(command, reference);
    if (ref <= 0 || n < 0)
        return 0;
    const auto list = ed.listBlock(command, keyword, ref);
    if (list.p == 0 || n > list.allocated)
        return 0;
    Word* inUse = ed.word(bdlkey::ListBlock<Word>::firstWord(list.p));
    if (!inUse)
        return 0;
    *inUse = n;
    return 1;
}

int Modax_GetNumHourlyReportSymTypes(int& n)
{
    // The processor's report-variable limits: (symbol type, number of
    // variables) pairs, the last one standing for every other type.
    const auto* block = tables().valid() ? tables().block() : nullptr;
    // Clamping keeps a caller that walks n pairs inside the processor's table.
    n = block && block->reportLimitCount && block->reportLimitPairs
        ? std::clamp(*block->reportLimitCount, 0, kProcessorReportPairs)
        : 0;
    return n;
}

const int* Modax_GetPtrHourlyReportSymTypes()
{
    const auto* block = tables().valid() ? tables().block() : nullptr;
    return block ? block->reportLimitPairs : nullptr;
}

} // extern "C"

int BDLLoadSymbolList(CBDLSymTypeArray* list, int symbolType, bool empty, int keyword, int command, int reference,
    int selector, int subtypeValue, bool includeSelf, bool onlyUnassigned)
{
    const auto& t = tables();
    if (!list)
        return 0;
    // Clearing comes before the keyword and command are examined, so a later return of 0 still
    // leaves an emptied list.
    if (empty)
        list->RemoveAll();
    int added = 0;
    if (keyword == kModaxParentKeyword) {
        const auto cmd = t.command(command);
        if (!cmd.valid() || cmd.parentLink() == 0)
            return 0;
        // A parent can come from any command whose own link equals the parent link of this one.
        // Aliases, the command itself and interior walls for a door are passed over.
        for (int c = 1; c <= t.commandCount(); ++c) {
            const auto parent = t.command(c);
            if (c == command || parent.aliasOf() != 0 || parent.ownLink() != cmd.parentLink() ||
                (command == kDoor && c == kInteriorWall) || parent.kindCode() <= 0)
                continue;
            for (int s = 1; s <= t.symbolCount(); ++s)
                if (t.symbol(s).kindCode() == parent.kindCode() && componentOfSymbol(c, s) > 0)
                    addNamed(*list, s, added);
        }
        return added;
    }
    std::vector<int> filter;
    // A given subtype replaces the subtypes the keyword accepts. If neither yields a positive
    // value, the filter stays empty and candidates of every TYPE pass.
    if (subtypeValue > 0) {
        filter.push_back(subtypeValue);
    } else if (t.keyword(keyword).valid()) {
        for (const int v : modax::subtypeValues(keyword))
            if (v > 0)
                filter.push_back(v);
    }
    const int edited = t.reference(command, reference);
    static_cast<void>(selector);
    const int type10 = t.keyword(keyword).valid() && t.keyword(keyword).valueType() == 10;
    const int target = commandOfSymbolType(symbolType);
    for (int s = 1; s <= t.symbolCount(); ++s) {
        if (t.symbol(s).kindCode() != symbolType)
            continue;
        const int candidate = target > 0 ? componentOfSymbol(target, s) : 0;
        // With a filter set, a symbol without a component, or whose TYPE cannot be read, is
        // dropped.
        if (!filter.empty()) {
            const int typeKeyword = t.typeKeyword(target);
            Word w = 0;
            if (candidate <= 0 || typeKeyword <= 0 || t.read(target, typeKeyword, candidate, 0, w) == 0 ||
                std::find(filter.begin(), filter.end(), w) == filter.end())
                continue;
        }
        // For value type 10 a candidate that already has a parent is dropped, unless that parent
        // is the edited component and one of the keyword's elements names the candidate already.
        // Candidates without a parent pass.
        if (type10) {
            const int parent = candidate > 0 ? std::abs(static_cast<int>(t.component(candidate).parent())) : 0;
            if (parent != 0) {
                bool held = false;
                for (int e = 0;
                     includeSelf && parent == edited && e < std::max(1, int(t.keyword(keyword).valueCount())); ++e) {
                    Word w = 0;
                    held = held || (t.read(command, keyword, edited, e, w) != 0 && w == s);
                }
                if (!held)
                    continue;
            }
        } else if (!includeSelf && candidate > 0 && candidate == edited) {
            continue;
        }
        // The limit of 1 stops the count at the first assignment found. The edited component is
        // excluded, so its own present choice stays on offer.
        if (onlyUnassigned && Modax_NumCurrentSymbolAssignments({command, keyword, s, edited, 1}) > 0)
            continue;
        addNamed(*list, s, added);
    }
    return added;
}

// Adds the symbols that one component's keywords name, without emptying the list first. A symbol
// named twice is counted twice.
int BDLLoadSymbolListFromRef(CBDLSymTypeArray* list, int symbolType, int command, int reference)
{
    const auto& t = tables();
    const int ref = t.reference(command, reference);
    const int first = t.firstKeywordIndex(command);
    if (!list || ref <= 0 || first <= 0)
        return 0;
    int added = 0;
    for (int k = first; k < first + t.command(command).keywordsPerSet(); ++k) {
        const auto key = t.keyword(k);
        // Symbolic values that name symbols (not alternatives of numbers).
        const int type = key.valueType();
        if (!modax::isNonAltSymbolicType(type) || key.referenceKind() != symbolType)
            continue;
        // Value types above 10 keep their elements in a list block, so the in-use count bounds the
        // loop; the others are read as arrays.
        if (type > 10) {
            const auto block = t.listBlock(command, k, ref);
            for (int e = 0; e < block.inUse; ++e) {
                Word w = 0;
                if (t.readListElement(command, k, ref, e, w) != 0 && w > 0 && !t.isMarker(w))
                    addNamed(*list, w, added);
            }
            continue;
        }
        // A value count of 0 still means one value to read.
        for (int e = 0; e < std::max(1, static_cast<int>(key.valueCount())); ++e) {
            Word w = 0;
            if (t.read(command, k, ref, e, w) != 0 && w > 0 && !t.isMarker(w))
                addNamed(*list, w, added);
        }
    }
    return added;
}

// An invalid command, or one without a kind code, returns before the list is touched, even with
// empty set.
int BDLLoadCommandSymbolList(CBDLSymTypeArray* list, int command, bool empty, int keyword, int subtypeValue,
    int contextCommand, int reference, int selector)
{
    const auto cmd = tables().command(command);
    if (!cmd.valid() || cmd.kindCode() <= 0)
        return 0;
    return BDLLoadSymbolList(
        list, cmd.kindCode(), empty, keyword, contextCommand, reference, selector, subtypeValue, true, false);
}
