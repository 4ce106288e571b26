/*
 * Reads hourly reports and their blocks out of the model into plain tree, check and combo items,
 * and writes a user's choice back as one list or value change. Every item carries a data number, a
 * symbol index or a variable number, that the matching Check or Choose function takes back. The
 * model stores both in 32-bit words: block lists and VARIABLE-TYPE hold integer symbol indexes,
 * variable lists hold floats, so the helpers copy bits instead of converting. Nothing is cached,
 * so lists must be read again after a change.
 */
#include "talvane/components/HourlyReports.h"

#include "talvane/services/BDLValueOps.h"
#include "talvane/services/GlobalIDs.h"

#include "modax/Modax32.h"
#include "modax/Symbols.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>

namespace talvane::components {

namespace {

// Passed with every store and with the recorded removal, so all edits made here carry the same
// status.
constexpr int kUserStatus = 5;
// Room asked for when a list's block must move to a larger place.
constexpr int kListGrowth = 3;
// Symbol types from this one on are families of global variables.
constexpr int kGlobalVariableTypes = 100;

// The model's calls are split: some take an absolute reference, others a position counted from 0
// within the command. With a first reference of 40, reference 42 is position 2.
int positionOf(int command, int reference) { return reference - BDLExpGetFirstCommandReference(command); }

// Guards the public functions against a reference of 0 or one belonging to another command, before
// it is used to reach into the model.
bool ofCommand(int command, int reference)
{
    return reference > 0 && BDLExpGetCommandFromReference(reference) == command;
}

// The reserved-value test takes a float, so the word's bits are copied into one unchanged; a
// numeric conversion would give a different value and miss the match.
bool reservedWord(std::int32_t word)
{
    float f = 0;
    std::memcpy(&f, &word, sizeof f);
    return IsBDLReservedValue(f) != 0;
}

std::string nameOf(int command, int reference)
{
    const char* name = Modax_GetComponentName(command, positionOf(command, reference));
    if (name && *name)
        return name;
    // An unnamed component shows its command's type name instead. That can be null too, and a
    // std::string must not be built from null.
    const char* type = GetComponentTypeName(command);
    return type ? type : "";
}

// The words of a list value in use (reserved ones left out).
std::vector<std::int32_t> listWords(int command, int keyword, int reference)
{
    std::vector<std::int32_t> out;
    if (keyword <= 0 || !ofCommand(command, reference))
        return out;
    const int n = BDLArrayOrListMaxOrNumDefined(command, keyword, reference, 0, 0, 0, 0);
    for (int e = 0; e < n; ++e) {
        std::int32_t w = 0;
        // Elements that cannot be read are dropped along with reserved ones, so an index in the
        // result need not be the element's index in the model.
        if (BDLRetrieveData(command, keyword, &w, reference, e, 0, 0, 0, 0, 0, 0) != 0 && !reservedWord(w))
            out.push_back(w);
    }
    return out;
}

// Returns 0 for a missing keyword, a wrong reference, a failed read and a reserved word alike;
// callers take anything not above 0 as unset.
std::int32_t valueWord(int command, int keyword, int reference)
{
    std::int32_t w = 0;
    if (keyword <= 0 || !ofCommand(command, reference) ||
        BDLRetrieveData(command, keyword, &w, reference, 0, 0, 0, 0, 0, 0, 0) == 0 || reservedWord(w))
        return 0;
    return w;
}

// The variable numbers of a block's list (values above 0).
std::vector<int> chosenVariables(int block)
{
    std::vector<int> out;
    // The words are float bits here, so each is copied back into a float before it is turned into
    // a whole number.
    for (const std::int32_t w : listWords(kReportBlockCommand, HourlyKeywords().variableList, block)) {
        float f = 0;
        std::memcpy(&f, &w, sizeof f);
        if (f > 0)
            out.push_back(static_cast<int>(f));
    }
    return out;
}

// The symbol type of a block's VARIABLE-TYPE (0 when unset).
int variableTypeOf(int block)
{
    // VARIABLE-TYPE holds the index of a symbol, not a type, so the type has to be looked up from
    // it.
    const std::int32_t symbol = valueWord(kReportBlockCommand, HourlyKeywords().variableType, block);
    return symbol > 0 ? BDLExpSymbolIndexToType(symbol) : 0;
}

// Appends one element to a list keyword; Full when it cannot grow.
ListChange appendElement(int command, int keyword, int reference, std::int32_t word)
{
    const int n = BDLArrayOrListMaxOrNumDefined(command, keyword, reference, 0, 0, 0, 0);
    // When the list has no room its block is moved to a larger place first. The room is then
    // tested again, because the store below relies on it.
    if (BDLOKToAddListElement(command, keyword, reference) == 0 &&
        Modax_RelocateOptionalList(command, keyword, positionOf(command, reference), kListGrowth, 0, 0) == 0)
        return ListChange::Full;
    if (BDLOKToAddListElement(command, keyword, reference) == 0)
        return ListChange::Full;
    // Storing the element after the last one in use adds it to the list.
    if (BDLSetData(command, keyword, &word, reference, 0, 0, n, kUserStatus, 0, 0, 0, 0, 0, 0, 0) == 0)
        return ListChange::Refused;
    // The count is read again to prove the list grew: with 3 elements in use the word goes to
    // index 3, and only a count of 4 afterwards is reported as Done.
    return BDLArrayOrListMaxOrNumDefined(command, keyword, reference, 0, 0, 0, 0) == n + 1 ? ListChange::Done
                                                                                           : ListChange::Refused;
}

// Removes the first element equal to the word by shifting the ones after it.
ListChange removeElement(int command, int keyword, int reference, std::int32_t word, bool asReal)
{
    // Walks the raw elements instead of using listWords, because the index found is used for the
    // shift and must count reserved and unreadable elements too.
    const int n = BDLArrayOrListMaxOrNumDefined(command, keyword, reference, 0, 0, 0, 0);
    int at = -1;
    for (int e = 0; e < n && at < 0; ++e) {
        std::int32_t w = 0;
        if (BDLRetrieveData(command, keyword, &w, reference, e, 0, 0, 0, 0, 0, 0) == 0)
            continue;
        // Variable numbers are compared as whole numbers after the bits are read as floats; symbol
        // indexes are compared word for word.
        if (asReal) {
            float f = 0, g = 0;
            std::memcpy(&f, &w, sizeof f);
            std::memcpy(&g, &word, sizeof g);
            if (static_cast<int>(f) == static_cast<int>(g))
                at = e;
        } else if (w == word) {
            at = e;
        }
    }
    if (at < 0)
        return ListChange::Ignored;
    const int position = positionOf(command, reference);
    // With 4 elements and a match at index 1, elements 2 and 3 move down by one and the size
    // becomes 3. A match at the last index needs no shift, only the smaller size.
    if (at + 1 < n && Modax_ShiftOptionalList(command, keyword, at + 1, -1, n, position, 0) != 1)
        return ListChange::Refused;
    Modax_SetOptionalListSize(command, keyword, position, n - 1);
    // The shift and the resize do not go through BDLSetData, so the modification is recorded
    // explicitly.
    BDLExpAddBDLMod(reference, keyword, command, -1, kUserStatus, 0, 1);
    return ListChange::Done;
}

} // namespace

// Looks the indexes up by name on every call. Functions that write test their keyword for 0 or
// less before using it.
HourlyReportKeywords HourlyKeywords()
{
    HourlyReportKeywords k;
    k.reportSchedule = Modax_GetKeywordIndexByName(kHourlyReportCommand, "REPORT-SCHEDULE");
    k.option = Modax_GetKeywordIndexByName(kHourlyReportCommand, "OPTION");
    k.reportBlocks = Modax_GetKeywordIndexByName(kHourlyReportCommand, "REPORT-BLOCK");
    k.variableType = Modax_GetKeywordIndexByName(kReportBlockCommand, "VARIABLE-TYPE");
    k.variableList = Modax_GetKeywordIndexByName(kReportBlockCommand, "VARIABLE-LIST");
    return k;
}

std::vector<HourlyTreeItem> HourlyReportTree()
{
    std::vector<HourlyTreeItem> tree;
    // Collects the blocks placed under some report. A block listed by two reports appears under
    // both, but not again at the top level.
    std::set<int> used;
    const int reports = BDLExpGetCommandNumOccurences(kHourlyReportCommand);
    const int firstReport = BDLExpGetFirstCommandReference(kHourlyReportCommand);
    for (int i = 0; i < reports; ++i) {
        HourlyTreeItem report{kHourlyReportCommand, firstReport + i, nameOf(kHourlyReportCommand, firstReport + i), {}};
        for (const std::int32_t symbol :
            listWords(kHourlyReportCommand, HourlyKeywords().reportBlocks, report.reference)) {
            // The list holds symbol indexes, so each is resolved to a block reference; a symbol
            // that leads to no block gets no node in the tree.
            const int block = BDLExpGetRefFromComAndSym(kReportBlockCommand, symbol);
            if (block <= 0)
                continue;
            report.children.push_back({kReportBlockCommand, block, nameOf(kReportBlockCommand, block), {}});
            used.insert(block);
        }
        tree.push_back(std::move(report));
    }
    const int blocks = BDLExpGetCommandNumOccurences(kReportBlockCommand);
    const int firstBlock = BDLExpGetFirstCommandReference(kReportBlockCommand);
    for (int i = 0; i < blocks; ++i)
        if (!used.contains(firstBlock + i))
            tree.push_back({kReportBlockCommand, firstBlock + i, nameOf(kReportBlockCommand, firstBlock + i), {}});
    return tree;
}

std::vector<CheckItem> ReportBlockItems(int report)
{
    std::vector<CheckItem> items;
    if (!ofCommand(kHourlyReportCommand, report))
        return items;
    std::set<int> listed;
    for (const std::int32_t symbol : listWords(kHourlyReportCommand, HourlyKeywords().reportBlocks, report)) {
        const int block = BDLExpGetRefFromComAndSym(kReportBlockCommand, symbol);
        // A symbol that leads to no block still gets a checked item, with blank text, so it can be
        // unchecked. The data is the symbol index, which CheckReportBlock takes back.
        items.push_back({" " + (block > 0 ? nameOf(kReportBlockCommand, block) : ""), true, true, symbol});
        listed.insert(block);
    }
    if (!items.empty())
        items.push_back({kReportBlockSeparator, false, false, 0});
    const int blocks = BDLExpGetCommandNumOccurences(kReportBlockCommand);
    const int first = BDLExpGetFirstCommandReference(kReportBlockCommand);
    for (int i = 0; i < blocks; ++i) {
        if (listed.contains(first + i))
            continue;
        // Blocks without a symbol index are left out: a list could not refer to them, and data 0
        // is what marks the separator.
        const int symbol = BDLExpGetSymbolIndexOfReference(first + i);
        if (symbol > 0)
            items.push_back({" " + nameOf(kReportBlockCommand, first + i), false, true, symbol});
    }
    return items;
}

std::vector<CheckItem> HourlyVariableItems(int block)
{
    std::vector<CheckItem> items;
    if (!ofCommand(kReportBlockCommand, block))
        return items;
    const std::vector<int> chosen = chosenVariables(block);
    const int type = variableTypeOf(block);
    // Stays null when the block has no type. The loops then skip the series, and every chosen
    // number is shown by its number alone.
    CBDLSymTypeArray* series = nullptr;
    if (type > 0)
        Modax32_GetHourlyResultSeriesArray(series, type);
    std::set<int> shown;
    const auto isChosen = [&](int number) { return std::ranges::find(chosen, number) != chosen.end(); };
    // The first pass lists the chosen variables, the second the rest. With series 1, 2, 3 and
    // chosen 3, 1, 9 the result is 1, 3, "Variable 9", the separator, then 2.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            // Chosen numbers the type's variables do not name stay visible,
            // so that they can be cleared.
            for (const int number : chosen)
                if (!shown.contains(number)) {
                    // This also catches a chosen variable whose series name is empty or starts
                    // with an asterisk, since the first pass skips it. Adding it to shown keeps a
                    // number stored twice from appearing twice.
                    items.push_back({" Variable " + std::to_string(number), true, true, number});
                    shown.insert(number);
                }
        }
        bool separated = false;
        for (int i = 0; series && i < series->GetSize(); ++i) {
            const CBDLSymbol* v = series->GetAt(i);
            const int number = static_cast<int>(v->GetValue());
            if (v->GetName().empty() || v->GetName()[0] == '*' || isChosen(number) != (pass == 0))
                continue;
            // The separator waits for the first unchosen variable and is added only when something
            // stands above it, so it never opens or ends the list.
            if (pass == 1 && !separated && !items.empty()) {
                items.push_back({kVariableSeparator, false, false, 0});
                separated = true;
            }
            items.push_back({" " + v->GetName(), pass == 0, true, number});
            shown.insert(number);
        }
    }
    return items;
}

std::vector<ComboEntry> VariableTypeEntries(int block, int& selected)
{
    std::vector<ComboEntry> entries;
    selected = -1;
    int n = 0;
    Modax_GetNumHourlyReportSymTypes(n);
    const int* pairs = Modax_GetPtrHourlyReportSymTypes();
    const int current = ofCommand(kReportBlockCommand, block) ? variableTypeOf(block) : 0;
    std::set<int> seen;
    for (int i = 0; pairs && i < n; ++i) {
        // The table is read as pairs of ints, of which only the first, the symbol type, is used; a
        // type that occurs again is skipped.
        const int type = pairs[2 * i];
        if (type <= 0 || !seen.insert(type).second)
            continue;
        if (type < kGlobalVariableTypes) {
            const int command = BDLExpGetCommandFromSymbolType(type);
            const char* name =
                command > 0 && command <= RDKEYGetNumCommands() ? GetComponentTypeName(command) : nullptr;
            if (!name || !*name)
                continue;
            // The offset lets ChooseVariableType tell a type from a symbol index: type 20 becomes
            // 100020, while a global variable's entry carries its plain index.
            entries.push_back({name, type + kComponentTypeData});
        } else {
            // The symbols of a family of global variables, by the symbol
            // index the block's VARIABLE-TYPE takes.
            CBDLSymTypeArray symbols(type);
            Modax32_LoadBDLSymbolTypeArray(symbols, type, false);
            for (int s = 0; s < symbols.GetSize(); ++s) {
                const CBDLSymbol* sym = symbols.GetAt(s);
                if (!sym->GetName().empty() && sym->GetName()[0] != '*')
                    entries.push_back({sym->GetName(), sym->GetValue()});
            }
        }
        if (type == current && !entries.empty())
            selected = static_cast<int>(entries.size()) - 1;
    }
    return entries;
}

bool VariableTypeIsComponent(int block)
{
    const int type = variableTypeOf(block);
    return type > 0 && type < kGlobalVariableTypes;
}

std::vector<ComboEntry> VariableComponentEntries(int block, int& selected, bool& shown)
{
    std::vector<ComboEntry> entries;
    selected = -1;
    shown = ofCommand(kReportBlockCommand, block) && VariableTypeIsComponent(block);
    if (!shown)
        return entries;
    const std::int32_t current = valueWord(kReportBlockCommand, HourlyKeywords().variableType, block);
    // The symbol type leads to the command whose components are offered. The loop asks for names
    // by position but for symbols by absolute reference.
    const int command = BDLExpGetCommandFromSymbolType(variableTypeOf(block));
    const int first = BDLExpGetFirstCommandReference(command);
    for (int i = 0; i < BDLExpGetCommandNumOccurences(command); ++i) {
        const char* name = Modax_GetComponentName(command, i);
        const int symbol = BDLExpGetSymbolIndexOfReference(first + i);
        if (!name || !*name || *name == '*' || symbol <= 0)
            continue;
        // Taken before the entry is added, so the current size is the index the entry is about to
        // get.
        if (symbol == current)
            selected = static_cast<int>(entries.size());
        entries.push_back({name, symbol});
    }
    return entries;
}

ListChange CheckReportBlock(int report, long value, bool checked)
{
    const int keyword = HourlyKeywords().reportBlocks;
    if (value <= 0 || keyword <= 0 || !ofCommand(kHourlyReportCommand, report))
        return ListChange::Ignored;
    const auto word = static_cast<std::int32_t>(value);
    // A newly checked block goes to the end of the report's list, whatever its place among the
    // items shown.
    if (checked)
        return appendElement(kHourlyReportCommand, keyword, report, word);
    return removeElement(kHourlyReportCommand, keyword, report, word, false);
}

ListChange CheckHourlyVariable(int block, long number, bool checked)
{
    const int keyword = HourlyKeywords().variableList;
    if (number < 1 || keyword <= 0 || !ofCommand(kReportBlockCommand, block))
        return ListChange::Ignored;
    // The list stores reals, so number 7 is turned into 7.0f and the bits of that float become the
    // word. Storing the integer 7 itself would read back as a tiny fraction.
    const float f = static_cast<float>(number);
    std::int32_t word = 0;
    std::memcpy(&word, &f, sizeof word);
    if (checked)
        return appendElement(kReportBlockCommand, keyword, block, word);
    // Comes before the search, so unchecking on a list of one element leaves it alone and gives
    // the caller a result of its own to explain.
    if (BDLArrayOrListMaxOrNumDefined(kReportBlockCommand, keyword, block, 0, 0, 0, 0) < 2)
        return ListChange::LastVariable;
    return removeElement(kReportBlockCommand, keyword, block, word, true);
}

bool ResetHourlyVariableList(int block)
{
    const int keyword = HourlyKeywords().variableList;
    if (keyword <= 0 || !ofCommand(kReportBlockCommand, block))
        return false;
    const int position = positionOf(kReportBlockCommand, block);
    // Here the fourth argument is 1, asking for the room the list has, not the count in use as
    // elsewhere. Only a list without any room is moved.
    if (BDLArrayOrListMaxOrNumDefined(kReportBlockCommand, keyword, block, 1, 0, 0, 0) < 1 &&
        Modax_RelocateOptionalList(kReportBlockCommand, keyword, position, kListGrowth, 0, 0) == 0)
        return false;
    const float one = 1.0f;
    // The first element is stored before the list is cut, so a refused store returns with its size
    // unchanged. A list of 4, 7, 9 becomes 1, 7, 9 and then just 1.
    if (BDLSetData(kReportBlockCommand, keyword, &one, block, 0, 0, 0, kUserStatus, 0, 0, 0, 0, 0, 0, 0) == 0)
        return false;
    return Modax_SetOptionalListSize(kReportBlockCommand, keyword, position, 1) == 1;
}

TypeChoice ChooseVariableType(int block, long data)
{
    const int keyword = HourlyKeywords().variableType;
    if (keyword <= 0 || !ofCommand(kReportBlockCommand, block))
        return TypeChoice::Refused;
    std::int32_t value = static_cast<std::int32_t>(data);
    // Data 100020 means type 20: its command's active component is found and that component's
    // symbol index stored. Data up to the offset is already a symbol index. Without an active
    // component the value stays 0 and nothing is stored.
    if (data > kComponentTypeData) {
        const int command = BDLExpGetCommandFromSymbolType(static_cast<int>(data - kComponentTypeData));
        const int active = command > 0 ? GetActiveBDLReference(command) : 0;
        value = active > 0 ? BDLExpGetSymbolIndexOfReference(active) : 0;
    }
    if (value <= 0)
        return TypeChoice::NoComponent;
    if (BDLSetData(kReportBlockCommand, keyword, &value, block, 0, 0, 0, kUserStatus, 0, 0, 0, 0, 0, 0, 0) == 0)
        return TypeChoice::Refused;
    return TypeChoice::Set;
}

// Writes the same keyword as ChooseVariableType, since VARIABLE-TYPE holds the component's own
// symbol. A later call to either replaces what the other stored.
bool ChooseVariableComponent(int block, long data)
{
    const int keyword = HourlyKeywords().variableType;
    if (data == 0 || keyword <= 0 || !ofCommand(kReportBlockCommand, block))
        return false;
    const auto value = static_cast<std::int32_t>(data);
    return BDLSetData(kReportBlockCommand, keyword, &value, block, 0, 0, 0, kUserStatus, 0, 0, 0, 0, 0, 0, 0) != 0;
}

} // namespace talvane::components
