// Component references: reference lists, LIKE linkage, the creation check,
// children and assigned components (with the recreation list), keyword
// assignments and deletion with every reference renumbered.
#include "modax/Library.h"
#include "modax/Modax32.h"
#include "modax/ModaxContext.h"
#include "modax/Symbols.h"
#include "platform/tamsel32/Tamsel32.h"

#include "Kitbin32.h"
#include "bdl/BDLKeys.h"
#include "bdlfile/DataBlock.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace modax {

// Reads and edits the links between components: parents, LIKEs, and keyword values that name other
// components by symbol. Parents and LIKEs hold absolute references, while keyword values hold
// symbol indexes, so the two are followed and repaired in different ways. A common walk finds a
// component's children and assigned components; the queries use one level of it, and the
// recreation functions repeat it into a list kept in the context. That list must be loaded before
// its entries can be fetched. Deletion closes the gap in the component rows and so has to adjust
// each stored reference behind it.
int componentCount(int command) { return tables().componentCount(command); }
int commandOfReference(int ref) { return tables().commandOfReference(ref); }
int commandOfSymbolType(int symbolType) { return tables().commandOfSymbolType(symbolType); }

std::array<int, 3> subtypeValues(int keyword)
{
    auto out = tables().subtypeValues(keyword);
    // Descending order puts unused zero entries last, so a caller can test the first value for 0
    // to learn that the keyword has no subtype restriction.
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

} // namespace modax

namespace {

using modax::commandOfReference;
using modax::commandOfSymbolType;
using modax::componentCount;
using modax::subtypeValues;
using modax::tables;
using modax::Word;

// The host sees the PARAMETER command under its own name.
static_assert(kModaxParameterCommand == bdl::Cmd::PARAMETER);

// Far above the kind codes of live symbols: the checks here that ask for a code below 100 or 99
// leave deleted symbols out.
constexpr int kDeletedSymbolType = 1000000;
// With the six characters of " Del: " in front, this makes a name of at most 32 characters.
constexpr int kDeletedNameChars = 26;

using modax::isSymbolicType;

// Values of these types are not read element by element: elementsOf gives 0 for them, so the loops
// over elements skip them.
bool isListType(int type) { return type > 10; }

// The symbol type a symbolic keyword's values name (0 for a code-word list).
int keywordSymbolType(const modax::KeywordRec& key) { return key.valid() ? key.referenceKind() : 0; }

// The absolute references of a command's components, in order.
std::vector<int> referencesOf(int command)
{
    std::vector<int> refs;
    for (int i = 0; i < componentCount(command); ++i)
        refs.push_back(tables().reference(command, i));
    return refs;
}

// A component's parent, proposed or confirmed (0 for none).
int parentOf(int ref) { return std::abs(static_cast<int>(tables().component(ref).parent())); }

// The TYPE value (symbol index) of a component; 0 without a TYPE keyword.
int typeValue(int command, int ref)
{
    // The result is a symbol index, not the code-word's value; a caller that has the code must
    // compare it with the symbol's ordinal. An unset TYPE gives 0, so two components without one
    // count as the same type.
    const int k = tables().typeKeyword(command);
    Word w = 0;
    if (k <= 0 || tables().read(command, k, ref, 0, w) == 0 || tables().isMarker(w))
        return 0;
    return w;
}

// The keywords of a command's first keyword set (one per value position).
std::vector<int> keywordsOf(int command)
{
    std::vector<int> out;
    const auto cmd = tables().command(command);
    const int first = tables().firstKeywordIndex(command);
    // A command without keywords has no first index and gives an empty list.
    if (first <= 0)
        return out;
    for (int k = first; k < first + cmd.keywordsPerSet(); ++k)
        if (tables().keyword(k).valid())
            out.push_back(k);
    return out;
}

// The keywords that apply to a component: its TYPE's keyword set.
std::vector<int> keywordsOf(int command, int ref)
{
    const auto cmd = tables().command(command);
    const int first = tables().firstKeywordIndex(command);
    // When the rows do not repeat for each type, the first set serves every component.
    if (!cmd.rowsRepeatPerType() || first <= 0)
        return keywordsOf(command);
    // The type ordinal selects the set and is held to the last one. With a first row of 100, 20
    // keywords per set and ordinal 2, the rows are 140 to 159.
    const int t = std::min(tables().typeOrdinal(command, ref), std::max(0, cmd.keywordSets() - 1));
    std::vector<int> out;
    for (int k = first + t * cmd.keywordsPerSet(); k < first + (t + 1) * cmd.keywordsPerSet(); ++k)
        out.push_back(k);
    return out;
}

int elementsOf(int keyword)
{
    const auto key = tables().keyword(keyword);
    // A keyword with a value count of 0 still has element 0 to read. Invalid keywords and list
    // types have none.
    return key.valid() && !isListType(key.valueType()) ? std::max(1, static_cast<int>(key.valueCount())) : 0;
}

// The component of `command` that a symbol names (0 for none).
int referenceOfSymbol(int command, int symbol)
{
    // A linear search over the command's components, comparing name symbols; no index is kept.
    for (const int ref : referencesOf(command))
        if (tables().component(ref).nameSymbol() == symbol)
            return ref;
    return 0;
}

using modax::RecreationEntry;

// Shared by the functions that load the list and the one that reads it back, so each new load
// replaces what an earlier caller could fetch.
std::vector<RecreationEntry>& recreationList() { return modax::context().recreation; }

// Keywords whose referenced components are collected but not searched
// further: an interior wall's NEXT-TO.
bool noFollow(int command, int keyword)
{
    if (command != bdl::Cmd::INTERIOR_WALL)
        return false;
    // The keyword is recognised by name, not by index. Without this stop, a search from one room
    // would go through NEXT-TO into its neighbour and on through the building.
    const auto key = tables().keyword(keyword);
    return key.valid() && modax::unpackName(key.name()) == "NEXT-TO";
}

// One result of walk. A keyword of 0 is what tells a child from an assignment, since keyword
// indexes start at 1.
struct Found
{
    int command;
    int reference;
    int keyword; // 0 for a child
    int element;
};

// Children (components whose parent is this one) and assigned components
// (components this one's values name) of a component.
std::vector<Found> walk(int command, int ref, bool children, bool assignments, int startCommand, bool anyCommand)
{
    std::vector<Found> out;
    const auto& t = tables();
    const auto cmd = t.command(command);
    if (!cmd.valid() || ref <= 0)
        return out;
    // A command that owns nothing has link 0 and is skipped, unless the caller accepts children of
    // any command.
    if (children && (cmd.ownLink() != 0 || anyCommand)) {
        for (int c = 1; c <= t.commandCount(); ++c) {
            // Despite its name, a positive startCommand limits the search to that one command; 0
            // or less searches them all.
            if (startCommand > 0 && c != startCommand)
                continue;
            const auto other = t.command(c);
            // An alias is skipped so that its components are reached under the command they are
            // stored in. Otherwise a command qualifies when its parent link equals this one's own
            // link.
            if (other.aliasOf() != 0 || (!anyCommand && other.parentLink() != cmd.ownLink()))
                continue;
            // parentOf drops the sign, so a child whose parent is only proposed is found as well.
            for (const int child : referencesOf(c))
                if (parentOf(child) == ref)
                    out.push_back({c, child, 0, 0});
        }
    }
    if (assignments) {
        for (const int k : keywordsOf(command, ref)) {
            const auto key = t.keyword(k);
            // Only symbol types 1 to 99 name components; 0 is a code-word list.
            if (!isSymbolicType(key.valueType()) || keywordSymbolType(key) <= 0 || keywordSymbolType(key) > 99)
                continue;
            for (int e = 0; e < elementsOf(k); ++e) {
                Word w = 0;
                const int status = t.read(command, k, ref, e, w);
                // Four read statuses count here, while Modax_GetNumKeywordAssignments accepts any
                // status but 0. The two can therefore differ on the same component.
                if ((status != 3 && status != 5 && status != 11 && status != 13) || w <= 0 || t.isMarker(w))
                    continue;
                // The symbol tells the command, and the command's components are then searched for
                // that name. A symbol that no component carries adds nothing.
                const int target = GetBDLCommandFromSymbolIdx(w);
                const int targetRef = target > 0 ? referenceOfSymbol(target, w) : 0;
                if (targetRef > 0)
                    out.push_back({target, targetRef, k, e});
            }
        }
    }
    return out;
}

bool inRecreationList(int command, int ref)
{
    const auto& list = recreationList();
    // Command and reference together identify an entry; how the component was reached does not
    // matter.
    return std::any_of(
        list.begin(), list.end(), [&](const RecreationEntry& e) { return e.command == command && e.reference == ref; });
}

void collect(int command, int ref, bool children, bool assignments, int& nChildren, int& nAssignments)
{
    // walk returns a finished list of its own, so the recursion can add to the recreation list
    // without disturbing this loop.
    for (const Found& f : walk(command, ref, children, assignments, -1, false)) {
        // Keeps a component to one entry and ends circular links: if B and C name each other, B is
        // listed, then C, and the second meeting with B stops there.
        if (inRecreationList(f.command, f.reference))
            continue;
        const bool child = f.keyword == 0;
        const bool follow = child || !noFollow(command, f.keyword);
        // The entry goes in before the recursion, which the test above depends on. It also puts
        // each component ahead of those found through it.
        recreationList().push_back({child ? 1 : 0, f.command, f.reference, f.keyword, f.element, ref, follow ? 1 : 0});
        ++(child ? nChildren : nAssignments);
        if (follow)
            collect(f.command, f.reference, children, assignments, nChildren, nAssignments);
    }
}

// Moves a reference that followed a deleted one: references above it (up to
// the command's last) move down by one; the deleted one itself becomes 0. A
// parent is negative while it is only proposed (the component followed it
// in the input); the sign stays.
void renumber(Word& ref, int deleted, int last)
{
    // With 12 deleted and 15 the last of its command, 12 becomes 0, -14 becomes -13, and 16 stays
    // because it belongs to another command. A reference of 0 matches neither test and stays 0.
    const int sign = ref < 0 ? -1 : 1;
    const int magnitude = sign * ref;
    if (magnitude == deleted)
        ref = 0;
    else if (magnitude > deleted && magnitude <= last)
        ref = sign * (magnitude - 1);
}

} // namespace

extern "C" {

int Modax_CreateBDLReferenceList(int command, int typeSymbolValue)
{
    // The list is shared and is cleared even when the command turns out to be invalid, so an old
    // list cannot be taken for the answer.
    Tamsel_ClearReferenceList();
    if (!tables().validCommand(command))
        return 0;
    int last = -1;
    const auto add = [&](int ref) {
        // Holds the position of the latest entry, counted from 0, so last + 1 is the number of
        // entries and an empty list gives 0.
        last = Tamsel_AddToReferenceList(ref);
        return last >= 0;
    };
    // Parameters are not components: their entries are the numbers from 1 to the count in the
    // first word of the parameter table.
    if (command == kModaxParameterCommand && typeSymbolValue == -1) {
        const auto* block = tables().block();
        const int n = block && block->paramTable ? block->paramTable[0] : 0;
        for (int i = 1; i <= n && add(i);)
            ++i;
        return last + 1;
    }
    // For a command without a TYPE keyword the filter is dropped and all its components are
    // listed.
    const bool filter = typeSymbolValue != -1 && tables().typeKeyword(command) > 0;
    for (const int ref : referencesOf(command)) {
        if (filter) {
            // The caller gives the type's value, but the component stores a symbol index, so the
            // symbol's ordinal is what gets compared.
            const auto sym = tables().symbol(typeValue(command, ref));
            if (!sym.valid() || sym.ordinal() != typeSymbolValue)
                continue;
        }
        if (!add(ref))
            break;
    }
    return last + 1;
}

int Modax_IsBDLUserSymbol(int command, int reference, int, int, int, int)
{
    const auto& t = tables();
    const int ref = t.reference(command, reference);
    if (ref <= 0 || !t.block())
        return 0;
    const int symbol = t.component(ref).nameSymbol();
    const int predefined = t.block()->symbolControl ? t.block()->symbolControl[2] : 0;
    if (symbol <= 0)
        return 1; // a component without a name (the project's single ones) is the user's
    // Symbols up to the predefined count came with the tables and are not the user's. The kind
    // test also turns away deleted symbols, whose kind is 1000000.
    return symbol > predefined && t.symbol(symbol).kindCode() < 100 ? 1 : 0;
}

int Modax_ObjectIsLinked(int command, int reference, int)
{
    if (command == kModaxParameterCommand)
        return 0;
    const int ref = tables().reference(command, reference);
    const int like = ref > 0 ? tables().component(ref).liked() : 0;
    // The link counts only when it leads to a component stored under the same command. Comparing
    // with the storage command makes this work for aliases too.
    return like > 0 && commandOfReference(like) == tables().storageCommand(command) ? 1 : 0;
}

int Modax_GetSetLinkage(int command, int like, int reference)
{
    const int ref = tables().reference(command, reference);
    auto row = modax::editor().component(ref);
    if (!row.valid())
        return 0;
    // -1 only asks for the present link; the model is not changed.
    if (like == -1)
        return row.liked();
    const auto refs = referencesOf(command);
    // 0 removes the link. Any other value has to be another component of the same command, and a
    // refusal returns 0 before anything is written.
    if (like == ref || (like != 0 && std::find(refs.begin(), refs.end(), like) == refs.end()))
        return 0;
    row.liked() = like;
    return ref;
}

int Modax_IsComponentLinkable(int command, int reference)
{
    const auto cmd = tables().command(command);
    const int ref = tables().reference(command, reference);
    // Linking needs a second component of the command, so with one there is nothing to be LIKE.
    if (!cmd.valid() || ref <= 0 || cmd.kindCode() < 1 || cmd.kindCode() > 98 || componentCount(command) < 2)
        return 0;
    if (tables().typeKeyword(command) <= 0)
        return 1;
    // Where the command has a TYPE, the partner must share it. Components with an unset TYPE all
    // read as 0 and so match each other.
    const int type = typeValue(command, ref);
    for (const int other : referencesOf(command))
        if (other != ref && typeValue(command, other) == type)
            return 1;
    return 0;
}

int Modax_OKToCreateComponent(int command, int typeSymbolValue)
{
    const auto& t = tables();
    if (!t.validCommand(command))
        return 0;
    // The TYPE is given as its code-word's symbol, as for the required keywords.
    const int typeSymbol = typeSymbolValue;
    const int n = Modax_GetNumRequiredKeywords(command, typeSymbol);
    for (int i = 0; i < n; ++i) {
        int k = 0, e = 0;
        Modax_GetRequiredKeyword(command, typeSymbol, i, k, e);
        const auto key = t.keyword(k);
        if (!isSymbolicType(key.valueType()))
            continue;
        const int target = commandOfSymbolType(keywordSymbolType(key));
        // Code-word keywords lead to no command, and a component that requires one of its own
        // command cannot wait for the first to exist; both are passed over.
        if (target <= 0 || target == command)
            continue;
        const bool noCategory = Kitbin_GetNumLibCategories(target) == 0;
        // A positive result is the command that has to be created first. Commands with library
        // categories are not reported as lacking.
        if (componentCount(target) == 0 && noCategory)
            return target;
        if (key.valueType() == 10 && noCategory) {
            // A negative result means that components of the target exist but every one already
            // has a parent. The list cannot be empty here, as a count of 0 has returned above.
            const auto refs = referencesOf(target);
            if (std::all_of(refs.begin(), refs.end(), [&](int r) { return parentOf(r) > 0; }))
                return -target;
        }
        return 0;
    }
    return 0;
}

int Modax_GetSymbolIndexOfComponentByData(
    int command, int n, const int* keywords, const int* kinds, const int* ints, const float* floats)
{
    // Without conditions the loop below would accept the first component, so an empty query is
    // turned away.
    if (command == kModaxParameterCommand || n <= 0)
        return 0;
    for (const int ref : referencesOf(command)) {
        bool all = true;
        // Every condition must hold for element 0 of its keyword, and the first one that fails
        // ends the test. Kind 1 compares floats exactly, with no tolerance; other kinds compare
        // the raw word. An unset value matches nothing.
        for (int i = 0; i < n && all; ++i) {
            Word w = 0;
            if (tables().read(command, keywords[i], ref, 0, w) == 0)
                all = false;
            else if (kinds[i] == 1)
                all = modax::asFloat(w) == floats[i];
            else
                all = w == ints[i];
        }
        if (all)
            return tables().component(ref).nameSymbol();
    }
    return 0;
}

int Modax_DefaultFillModifiedComponents(int phase, int storeDefaults)
{
    const int* mods = BDLExpGetBDLMods();
    if (!mods)
        return 0;
    std::set<std::pair<int, int>> done;
    int count = 0;
    for (int i = 0; i < mods[0]; ++i) {
        // The list starts with its record count and each record takes seven ints, so record 2
        // starts at mods + 15. Its second and fifth ints are the command and the reference.
        const int* r = mods + 1 + 7 * i;
        const int command = r[1], ref = r[4];
        // A component changed several times is filled once. Records without a component are
        // skipped.
        if (ref <= 0 || !done.insert({command, ref}).second)
            continue;
        if (phase == 2 && BDLExpCommandRequiresPhase2Default(command) == 0)
            continue;
        // With storeDefaults the fill is enclosed by two calls that differ in their third
        // argument, 1 before and 0 after, so their order matters.
        if (storeDefaults)
            BDLExpStoreOrCompareBDLDefaultValues(command, ref, 1, 0);
        BDLExpDefaultFillObject(command, ref, phase);
        if (storeDefaults)
            BDLExpStoreOrCompareBDLDefaultValues(command, ref, 0, 0);
        ++count;
    }
    return count;
}

int Modax_DeleteComponent(int command, int reference)
{
    const auto& ed = modax::editor();
    const int storage = ed.storageCommand(command);
    auto cmd = ed.command(storage);
    const int ref = ed.reference(command, reference);
    // Everything is checked before the first change: a refused deletion
    // leaves the model as it was.
    if (!cmd.valid() || ref <= 0 || command == kModaxParameterCommand)
        return 0;
    // These are read now because the rows move later: afterwards the row at ref holds the next
    // component and the count is one less.
    const int first = cmd.firstComponent();
    const int last = first + cmd.componentCount() - 1;
    const int symbol = ed.component(ref).nameSymbol();
    auto sym = ed.symbol(symbol);
    if (!ed.component(last).valid())
        return 0;
    BDLExpRemoveDepListBySymbol(symbol);

    // Parents and LIKEs of every component that name the deleted component
    // become 0; those that name a later one of its command follow it down.
    for (int c = 1; c <= ed.commandCount(); ++c) {
        // Aliases are skipped, since their rows would otherwise be renumbered twice and move down
        // by two.
        const auto other = ed.command(c);
        if (!other.valid() || other.aliasOf() != 0)
            continue;
        for (int i = 0; i < other.componentCount(); ++i) {
            auto row = ed.component(other.firstComponent() + i);
            if (!row.valid())
                continue;
            // All commands share one numbering, so passing the last reference of this command
            // keeps renumber from touching links into other commands. Keyword values need no such
            // pass: they hold symbol indexes, which deletion does not shift.
            renumber(row.parent(), ref, last);
            renumber(row.liked(), ref, last);
        }
    }
    // A BLOCK-CHARGE or RATCHET holds the UTILITY-RATE that owns it in its
    // block's header: that reference follows the rates' renumbering too.
    if (storage == bdl::Cmd::UTILITY_RATE) {
        for (const int holder : {bdl::Cmd::BLOCK_CHARGE, bdl::Cmd::RATCHET}) {
            const auto held = ed.command(holder);
            // The header must be long enough to contain the owner's word; otherwise the write
            // would land in the values behind it.
            if (!held.valid() || held.headerWords() < bdlkey::kOwnerHeaderWord)
                continue;
            for (int i = 0; i < held.componentCount(); ++i) {
                const auto row = ed.component(held.firstComponent() + i);
                // A component without a value block has no header to correct.
                if (!row.valid() || row.block() <= 0)
                    continue;
                if (Word* owner = ed.word(std::int64_t{row.block()} + bdlkey::kOwnerHeaderWord))
                    renumber(*owner, ref, last);
            }
        }
    }
    // The rows after it move down; the last row is left empty.
    for (int r = ref; r < last; ++r) {
        auto to = ed.component(r);
        const auto from = ed.component(r + 1);
        std::copy(from.words().begin(), from.words().end(), to.words().begin());
    }
    auto lastRow = ed.component(last);
    std::fill(lastRow.words().begin(), lastRow.words().end(), 0);
    // The count is changed in the command's own row, while last keeps the old end of the range.
    --cmd.componentCount();
    int& active = cmd.currentComponent();
    // The current component stays the same one when it lies behind the gap: 14 becomes 13 after 12
    // is deleted. If it was itself deleted, the one before it becomes current, or the new first
    // one if there is none before.
    if (active > ref || (active == ref && active > first))
        --active;
    if (cmd.componentCount() <= 0)
        active = 0;

    // The symbol: later ordinals of its type move down; it is marked deleted.
    if (sym.valid()) {
        const int type = sym.kindCode();
        const int ordinal = sym.ordinal();
        // Ordinals double as positions within the command, so they have to stay without gaps: a
        // component found by ordinal minus 1 would otherwise be the wrong one.
        for (int s = 1; s <= ed.symbolCount(); ++s) {
            auto other = ed.symbol(s);
            if (s != symbol && other.kindCode() == type && other.ordinal() > ordinal)
                --other.ordinal();
        }
        // The old name is read before it is overwritten. The symbol row stays in place, so the
        // symbol indexes held in other values keep their meaning.
        std::string name = " Del: " + tables().symbolName(symbol).substr(0, kDeletedNameChars);
        // Names fill their words completely and are padded with blanks, with no terminator. The
        // resize makes the copy below exactly as long as the field.
        name.resize(4 * bdlkey::SymbolRow<Word>::kNameWords, ' ');
        std::memcpy(sym.name().data(), name.data(), name.size());
        sym.kindCode() = kDeletedSymbolType;
        sym.ordinal() = 0;
        sym.libraryLink() = -1;
        sym.categories() = -1;
    }
    BDLExpAddBDLMod(0, ed.typeKeyword(command), command, 0, 5, 0, 1);
    BDLExpEvalAllDependencies(0, 0, 0, 1);
    return 0;
}

int BDLGetNumChildrenAndOrAssignments(
    int command, int reference, int collect, int children, int assignments, int startCommand, int anyCommand)
{
    const int ref = tables().reference(command, reference);
    // With collect set, the count covers the whole tree without repeats and replaces the
    // recreation list; startCommand and anyCommand play no part. Otherwise only the first level is
    // counted, a component named twice counts twice, and the list is left alone.
    if (collect) {
        int nc = 0, na = 0;
        recreationList().clear();
        ::collect(command, ref, children != 0, assignments != 0, nc, na);
        return nc + na;
    }
    return static_cast<int>(walk(command, ref, children != 0, assignments != 0, startCommand, anyCommand != 0).size());
}

int BDLGetChildRefs(int command, int n, int* refs, int reference, int startCommand, int anyCommand)
{
    const auto found =
        walk(command, tables().reference(command, reference), true, false, startCommand, anyCommand != 0);
    // At most n references are written. The result is 1 only when n is the exact number found, so
    // the caller should get n from BDLGetNumChildrenAndOrAssignments with the same filters.
    for (int i = 0; i < n && i < static_cast<int>(found.size()); ++i)
        refs[i] = found[i].reference;
    return static_cast<int>(found.size()) == n ? 1 : 0;
}

int BDLGetAssignedRefs(int command, int n, int* refs, int reference)
{
    const auto found = walk(command, tables().reference(command, reference), false, true, -1, false);
    // A component named by several values appears once for each, which agrees with the uncollected
    // count. As for children, a wrong n still fills what fits and returns 0.
    for (int i = 0; i < n && i < static_cast<int>(found.size()); ++i)
        refs[i] = found[i].reference;
    return static_cast<int>(found.size()) == n ? 1 : 0;
}

int BDLLoadChildAndOrAssignmentRecreationInfo(
    int command, int reference, int children, int assignments, int* nChildren, int* nAssignments)
{
    // The old entries must go first, because collect skips whatever is already listed.
    recreationList().clear();
    int nc = 0, na = 0;
    collect(command, tables().reference(command, reference), children != 0, assignments != 0, nc, na);
    // Either count may be left out by passing null. Both are stored before the capacity test, so
    // they are set even when -1 is returned.
    if (nChildren)
        *nChildren = nc;
    if (nAssignments)
        *nAssignments = na;
    // Re-creating the collected components must fit every command's capacity.
    std::vector<int> perCommand(tables().commandCount() + 1, 0);
    for (const auto& e : recreationList())
        ++perCommand[e.command];
    // The originals still count. With a capacity of 100, 97 components present and 4 to recreate,
    // the total of 101 gives -1.
    for (int c = 1; c < static_cast<int>(perCommand.size()); ++c)
        if (perCommand[c] > 0 && componentCount(c) + perCommand[c] > tables().command(c).capacity())
            return -1;
    return static_cast<int>(recreationList().size());
}

int BDLGetChildAndOrAssignmentRecreationInfo(int i, int& isChild, ModaxRecreationRecord& record)
{
    const auto& list = recreationList();
    // An index out of range returns 0 and leaves both outputs as they were, so a caller can fetch
    // entries until that happens.
    if (i < 0 || i >= static_cast<int>(list.size()))
        return 0;
    const auto& e = list[i];
    isChild = e.isChild;
    record = {e.command, e.reference, e.keyword, e.element, e.owner, e.follow};
    return 1;
}

int Modax_NumCurrentSymbolAssignments(const ModaxSymbolAssignmentQuery& q)
{
    const auto key = tables().keyword(q.keyword);
    // A keyword of another command is refused, since its index would be read against the wrong
    // component rows.
    if (!isSymbolicType(key.valueType()) || tables().commandOfKeyword(q.keyword) != q.command)
        return 0;
    int n = 0;
    for (const int ref : referencesOf(q.command)) {
        if (ref == q.excludedReference)
            continue;
        for (int e = 0; e < elementsOf(q.keyword); ++e) {
            Word w = 0;
            if (tables().read(q.command, q.keyword, ref, e, w) != 0 && w == q.symbol) {
                // A limit of 1 turns the count into a plain "is it used" test that stops at the
                // first hit; 0 or less counts everything.
                if (++n >= q.limit && q.limit > 0)
                    return n;
                // The count is of components, not values: one that names the symbol in three
                // elements adds 1.
                break;
            }
        }
    }
    return n;
}

int Modax_GetNumKeywordAssignments(int command, int reference, int& count, int& required, int& optional,
    int& requiredFixed, int& optionalFixed, ModaxKeywordAssignment* records, int max)
{
    count = required = optional = requiredFixed = optionalFixed = 0;
    const auto& t = tables();
    const auto cmd = t.command(command);
    const int ref = t.reference(command, reference);
    // 2 stands for no such component; the counts have been set to 0 by then.
    if (!cmd.valid() || ref <= 0)
        return 2;
    const int symbol = t.component(ref).nameSymbol();
    const int symbolType = cmd.kindCode();
    const int n = componentCount(command);
    const bool hasType = t.typeKeyword(command) > 0;
    std::set<std::pair<int, int>> referencing;
    int total = 0;
    for (int c = 1; c <= t.commandCount(); ++c) {
        if (t.command(c).aliasOf() != 0)
            continue;
        const auto refs = referencesOf(c);
        for (const int k : keywordsOf(c)) {
            const auto key = t.keyword(k);
            const int st = keywordSymbolType(key);
            // Besides keywords of the component's own symbol type, those of value type 2 without a
            // symbol type are searched, as their values can hold its symbol too.
            if (!isSymbolicType(key.valueType()) || !(st == symbolType || (key.valueType() == 2 && st == 0)))
                continue;
            for (const int r : refs) {
                for (int e = 0; e < elementsOf(k); ++e) {
                    Word w = 0;
                    if (t.read(c, k, r, e, w) == 0 || w != symbol)
                        continue;
                    // The query wants the position within the command, counted from 0, so the
                    // command's first reference is taken off.
                    const ModaxRequiredQuery q{c, k, e, static_cast<int>(r - t.reference(c, 0)), 0, 0};
                    const bool req = Modax_DefaultEqualsRequired(q) != 0;
                    const auto subtypes = subtypeValues(k);
                    // Replaceable means another component could take over the assignment. It needs
                    // at least two components of the command, and when the keyword restricts the
                    // subtype, another one whose TYPE is in the list. If this is the only
                    // component with an accepted TYPE, the assignment counts as fixed.
                    bool replaceable = n >= 2 && (!hasType || subtypes[0] == 0);
                    for (const int other : referencesOf(command)) {
                        const int ot = typeValue(command, other);
                        replaceable = replaceable ||
                            (n >= 2 && other != ref && ot > 0 &&
                                std::find(subtypes.begin(), subtypes.end(), ot) != subtypes.end());
                    }
                    // Counting goes on when the records are full, so the totals stay complete and
                    // only the records are cut short.
                    if (total < max && records)
                        records[total] = {
                            req ? 1 : 0, replaceable ? 1 : 0, c, k, e, r, {subtypes[0], subtypes[1], subtypes[2]}};
                    ++total;
                    ++(req ? required : optional);
                    if (!replaceable)
                        ++(req ? requiredFixed : optionalFixed);
                    referencing.insert({c, r});
                }
            }
        }
    }
    // Components, not assignments: one that names this component by three keywords adds 3 to
    // required and optional together but 1 here.
    count = static_cast<int>(referencing.size());
    return total > max ? 1 : 0;
}

int Modax_ComponentReferencedByKeywordAssignment(int command, int reference)
{
    int count = 0, a = 0, b = 0, c = 0, d = 0;
    // With room for no records, the call returns 1 as soon as an assignment exists, so only 2 is a
    // failure here.
    return Modax_GetNumKeywordAssignments(command, reference, count, a, b, c, d, nullptr, 0) != 2 && count > 0 ? 1 : 0;
}

} // extern "C"

// Links of a component: what it is LIKE, what is LIKE it, and (with
// candidates) what it could be made LIKE.
int Modax_GetNumLinkages(int command, int reference, int& direct, int& like, CBDLSymTypeArray& result, bool candidates)
{
    const auto& t = tables();
    // Outputs are reset before the lookup, so an unknown component leaves no old results behind.
    direct = like = 0;
    result.RemoveAll();
    const int ref = t.reference(command, reference);
    if (ref <= 0)
        return 0;
    like = t.component(ref).liked();
    const auto refs = referencesOf(command);
    for (const int r : refs)
        if (t.component(r).liked() == ref) {
            ++direct;
            // The array holds either the followers or, when candidates are asked for, the possible
            // LIKE targets, never both. The text is left empty and the reference is the value.
            if (!candidates)
                result.AddSymbol("", r);
        }
    if (!candidates)
        return 1;
    const int type = typeValue(command, ref);
    // The chain of parents from the component up.
    const auto parents = [&](int r) {
        std::vector<int> chain{r};
        // The guard ends the climb after 64 steps should the parents form a circle.
        for (int guard = 0; guard < 64 && parentOf(chain.back()) > 0; ++guard)
            chain.push_back(parentOf(chain.back()));
        // Reversed, the chain starts at the topmost parent and ends with the component itself.
        std::reverse(chain.begin(), chain.end());
        return chain;
    };
    const auto leadsBack = [&](int r) {
        // Follows the LIKE chain from r. If it reaches this component, linking to r would close a
        // circle, so r cannot be a candidate.
        for (int guard = 0; guard < 1000 && r > 0; ++guard) {
            if (r == ref)
                return true;
            r = t.component(r).liked();
        }
        return false;
    };
    const auto mine = parents(ref);
    for (const int r : refs) {
        if (r == ref || typeValue(command, r) != type || leadsBack(r))
            continue;
        // Compared position by position from the longest common depth toward
        // the components themselves: the smaller reference comes first.
        const auto theirs = parents(r);
        // Chains are lined up at the component's end. With mine 3, 20 and theirs 3, 18 the first
        // difference is 18 against 20, so theirs comes before. With theirs 5, 18 the parents
        // already differ and 5 is not before 3, so it is left out.
        const std::size_t depth = std::min(mine.size(), theirs.size());
        bool before = false;
        for (std::size_t i = 0; i < depth; ++i) {
            const int a = theirs[theirs.size() - depth + i], b = mine[mine.size() - depth + i];
            if (a != b) {
                before = a < b;
                break;
            }
        }
        if (before)
            result.AddSymbol("", r);
    }
    // 0 tells that other components are LIKE this one while it has no candidate of its own.
    return direct > 0 && result.GetSize() == 0 ? 0 : 1;
}

extern "C" int Modax_GetCommandTypeOffsetKeywordIndex(int command, int keyword, int reference, int selector)
{
    // The selector decides how the reference is understood, so it is first turned into the
    // reference index the lookup expects.
    return BDLExpGetCommandTypeOffsetKeywordIndex(
        command, keyword, TamselGetReferenceIndex(command, reference, selector));
}
