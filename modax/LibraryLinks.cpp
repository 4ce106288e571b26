// Library-entry table, library links and library writing.
#include "modax/LibraryLinks.h"

#include "common/AtomicFile.h"
#include "common/RuntimeClass.h"
#include "kitbin/Kitbin32.h"
#include "modax/BdlText.h"
#include "modax/ModaxContext.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace modax {
namespace {

LinkState& linkState() { return context().links; }

// Packs a text blank-padded into `words` words, four characters a word.
void packName(std::span<std::int32_t> words, const std::string& text)
{
    // A name longer than the field is cut and a shorter one gets trailing blanks, with no
    // terminating zero: eight words hold 32 characters, so a 40-character name loses its last
    // eight.
    std::string s = text.substr(0, words.size() * 4);
    s.resize(words.size() * 4, ' ');
    std::memcpy(words.data(), s.data(), s.size());
}

// Whether the model has not been given the library file yet (remembered).
bool libraryFileIsNew(const std::string& path) { return linkState().knownFiles.insert(path).second; }

// Copies into the processor's table and remembers the library.
void copyIntoProcessor(int index, const CZAZUvirary& library)
{
    // Not checked for null here; both callers have tested Modax_GetLibraryTable before they come
    // this far.
    std::int32_t* table = Modax_GetLibraryTable();
    auto& s = linkState();
    // One count word and 1500 rows of ten words, 15001 words in all.
    const std::size_t words = 1 + std::size_t{kModaxProcessorLibraryRows} * kModaxLibraryRowWords;
    s.lastCount = copyLibraryEntries(std::span<std::int32_t>(table, words), kModaxProcessorLibraryRows, library,
        s.lastCopied >= 0 ? s.lastCount : -1);
    // Set after the copy, because the call above still reads the old value to tell a first copy
    // (-1, blank all rows) from a later one.
    s.lastCopied = index;
}

} // namespace

int copyLibraryEntries(std::span<std::int32_t> table, int rows, const CZAZUvirary& library, int previous)
{
    // The smallest of three limits: the caller's rows, the entry maximum and what fits in the span
    // after the count word. The processor's 15001 words give 15000 / 10 = 1500 rows. The span must
    // hold at least the count word, since size() - 1 is unsigned and would wrap on an empty one.
    const int capacity =
        std::min({rows, kModaxLibraryEntriesMax, static_cast<int>((table.size() - 1) / kModaxLibraryRowWords)});
    const int count = std::min(library.m_entries.GetSize(), capacity);
    // Rows left over from a longer library have to be blanked: with 40 entries before and 25 now,
    // rows 25 to 39 are cleared. A negative previous count means the table's contents are unknown,
    // so the whole capacity is cleared.
    const int reset = previous < 0 ? capacity : std::min(std::max(previous, count), capacity);
    for (int i = 0; i < std::max(count, reset); ++i) {
        auto row = table.subspan(1 + std::size_t(i) * kModaxLibraryRowWords, kModaxLibraryRowWords);
        if (i < count) {
            const CZAZUviEntry& e = library.m_entries.ElementAt(i);
            packName(row.first(8), e.m_name);
            row[8] = e.m_symbolType;
            row[9] = e.m_lineNumber;
        } else {
            packName(row.first(8), "");
            row[8] = 0;
            row[9] = 0;
        }
    }
    table[0] = count;
    return count;
}

// Looks first for a slot that already holds the symbol type and appends to its text; otherwise
// takes the first free slot. When no slot is free the name is not collected.
void addEntryName(ModaxEntryNameSlots& slots, int symbolType, const std::string& name)
{
    const std::string quoted = "\"" + name + "\"";
    for (std::size_t i = 0; i < slots.types.size(); ++i) {
        if (slots.types[i] != symbolType)
            continue;
        std::string& text = slots.texts[i];
        // Computed before the comma is added, so it is the length the text would reach without a
        // line break.
        const std::size_t after = text.size() + 1 + quoted.size();
        text += ',';
        // Breaks the line when the quoted name would carry the length past a multiple of 50. With
        // 45 characters and a quoted name of 8, the text stands at 46 after the comma and would
        // end at 54; 46 / 50 is 0 and 54 / 50 is 1, so the name goes on a new line. The break and
        // its indent count towards later lengths.
        if (text.size() / 50 != after / 50)
            text += "\n      ";
        text += quoted;
        return;
    }
    for (std::size_t i = 0; i < slots.types.size(); ++i)
        if (slots.types[i] == -1) {
            slots.types[i] = symbolType;
            slots.texts[i] = quoted;
            return;
        }
}

} // namespace modax

extern "C" {

std::int32_t* Modax_GetLibraryTable()
{
    const auto* block = modax::tables().block();
    return block && modax::tables().valid() ? block->libraryIndex : nullptr;
}

int LoadZAZUviraryInfo(const char* path, const char* folder)
{
    CZAZUvirary* library = nullptr;
    const int index = Kitbin_GetLibraryByFilename(library, path, folder);
    // This test must stay ahead of libraryFileIsNew, which records the path as known; a failed
    // call would otherwise stop a later one from copying the entries.
    if (index < 0 || !library || !Modax_GetLibraryTable())
        return -1;
    // The path is remembered exactly as given, so another spelling of the same file counts as new.
    // A known file is not copied again, but its index is still returned.
    if (modax::libraryFileIsNew(path ? path : ""))
        modax::copyIntoProcessor(index, *library);
    return index;
}

int LoadZAZUviraryInfoFromIndex(int index, const char* folder)
{
    CZAZUvirary* library = nullptr;
    if (!Modax_GetLibraryTable() || !Kitbin_GetLibrary(library, index, 0) || !library)
        return 0;
    // The folder serves here just to build the key for the known files; the library itself is
    // found by its index. The file name is joined to it without adding a separator.
    const std::string dir = folder && *folder ? folder : Modax_GetIniString("paths", "ZEF2Path", "", true);
    if (modax::libraryFileIsNew(dir + library->m_fileName))
        modax::copyIntoProcessor(index, *library);
    return 1;
}

} // extern "C"

namespace modax {
namespace {

// The processor's tables, to be changed: the link table, the symbols' link
// numbers and the data statuses of values are this library's to keep.
BDLPointerBlock* processorBlock() { return const_cast<BDLPointerBlock*>(tables().block()); }

// Gives write access to the symbol's link number, a 1-based row of the link table with 0 for no
// link; null for an invalid symbol. It relies on librarySlot returning a reference into the table,
// so the pointer outlives the local sym.
std::int32_t* symbolLink(int symbol)
{
    const auto sym = tables().symbol(symbol);
    if (!sym.valid())
        return nullptr;
    return const_cast<std::int32_t*>(&sym.librarySlot());
}

// The name symbol of a component (position or -1 active); 0 for none.
int nameSymbolOf(int command, int reference, int& ref)
{
    // Handed back to the caller even when the component turns out to have no name.
    ref = tables().reference(command, reference);
    const auto comp = tables().component(ref);
    return comp.valid() ? comp.nameSymbol() : 0;
}

// Clears a component's library link and gives every value that came from
// the library (data status 3 or 4) back to its default through the model's
// store, so that the processor defaults it again. The TYPE keyword keeps its
// value unless includeType is set: a component without its TYPE has no
// keyword set. 1 when every such value was given back; 0 when a store was
// refused (the values before it are back at their defaults, the link is
// cleared).
int unlinkFromLibrary(int command, int ref, int symbol, bool includeType)
{
    if (std::int32_t* link = symbolLink(symbol))
        *link = 0;
    const auto& t = tables();
    // Keyword sets and status positions go by the storage command, while the store below takes the
    // caller's command.
    const int sc = t.storageCommand(command);
    const int typeKeyword = BDLExpGetTypeCommandKeywordIdx(sc);
    const std::int32_t* words = processorBlock()->workArray;
    // The values are collected first: each store may move list blocks.
    std::vector<std::pair<int, int>> fromLibrary;
    for (const int k : keywordSetOf(sc, ref)) {
        if (!includeType && typeKeyword > 0 && k == typeKeyword)
            continue;
        const auto key = t.keyword(k);
        // A list (types above 10) has one status for the whole list, other types one for each
        // value. A keyword with a value count of 3 is checked for elements 0, 1 and 2; a count of
        // 0 is still checked once.
        const int n = key.valueType() > 10 ? 1 : std::max(1, static_cast<int>(key.valueCount()));
        for (int e = 0; e < n; ++e) {
            // Positions are 1-based, hence the - 1 on access; zero or less means there is no
            // status to look at.
            const std::int64_t pos = t.statusPosition(sc, k, ref, e);
            if (pos <= 0)
                continue;
            // The status is the remainder by 32 and the rest of the word carries other bits: a
            // word of 67 is 2 * 32 + 3, so its status is 3.
            const int s = words[pos - 1] % 32;
            if (s == 3 || s == 4)
                fromLibrary.emplace_back(k, key.valueType() > 10 ? -1 : e);
        }
    }
    // Storing the reserved value is what returns a value to its default; a list is stored once,
    // with element -1.
    const float reserved = kModaxReservedValue;
    for (const auto& [k, e] : fromLibrary)
        if (BDLSetData(command, k, &reserved, ref, 0, 0, e, 0, 0, 0, 0, 0, 0, 0, 0) == 0)
            return 0;
    return 1;
}

} // namespace
} // namespace modax

extern "C" {

int Modax_StoreLibLinkData(int command, int reference, const char* entryName, int userFlag, int includeType)
{
    int ref = 0;
    const int symbol = modax::nameSymbolOf(command, reference, ref);
    BDLPointerBlock* block = modax::processorBlock();
    if (symbol <= 0 || !block)
        return 0;
    // Handled before the link table is looked at, so a link can be cleared even when there is no
    // table or it is full.
    if (!entryName || !*entryName)
        return modax::unlinkFromLibrary(command, ref, symbol, includeType != 0);
    if (!block->libLinkCount)
        return 0;
    std::int32_t* links = block->libLinkCount;
    // Word 0 counts the rows in use and word 1 is the number of rows the table can take; the rows
    // themselves start at word 2.
    if (links[0] < 0 || links[0] >= links[1])
        return 0;
    // The first row begins at word 2; with three rows in use the new one begins at word 2 + 3 * 10
    // = 32.
    std::int32_t* row = links + 2 + std::size_t(links[0]) * kModaxLibraryRowWords;
    modax::packName(std::span<std::int32_t>(row, 8), entryName);
    // Kept to exactly 0 or 1, because Modax_GetNumOrResetUserLibLinks compares this word with 1.
    row[8] = userFlag ? 1 : 0;
    row[9] = symbol;
    // Raised before the number goes to the symbol, so the first row is number 1 and 0 stays free
    // to mean no link. Linking a component again takes a further row.
    links[0] += 1;
    *modax::symbolLink(symbol) = links[0];
    return 1;
}

int Modax_CheckForOrBreakLibLink(int command, int check, int reference)
{
    int ref = 0;
    const int symbol = modax::nameSymbolOf(command, reference, ref);
    if (symbol <= 0)
        return 0;
    *modax::symbolLink(symbol) = 0;
    const auto& t = modax::tables();
    const int sc = t.storageCommand(command);
    std::int32_t* words = modax::processorBlock()->workArray;
    // The same walk over the statuses as in unlinkFromLibrary, but the values stay as they are and
    // only status words change. No store is called that could move list blocks, so the words can
    // be changed during the walk.
    for (const int k : modax::keywordSetOf(sc, ref)) {
        const auto key = t.keyword(k);
        const int n = key.valueType() > 10 ? 1 : std::max(1, static_cast<int>(key.valueCount()));
        for (int e = 0; e < n; ++e) {
            const std::int64_t pos = t.statusPosition(sc, k, ref, e);
            if (pos <= 0)
                continue;
            std::int32_t& status = words[pos - 1];
            const int s = status % 32;
            if (s != 3 && s != 4)
                continue;
            // The first value found from the library settles the answer, and no status has been
            // changed by then.
            if (check)
                return 1;
            // The largest result is 6, so nothing carries into the bits above the status: a word
            // of 67 becomes 69, whose status is 5.
            status += 2; // 3 becomes 5, 4 becomes 6; the other bits stay
        }
    }
    return check ? 0 : 1;
}

int Modax_GetNumOrResetUserLibLinks(int count)
{
    const auto& t = modax::tables();
    const auto* block = t.block();
    if (!block || !block->libLinkCount)
        return 0;
    int n = 0;
    for (int s = 1; s <= t.symbolCount(); ++s) {
        const int slot = t.symbol(s).librarySlot();
        // Filters out symbols without a link and numbers beyond the rows in use, which also keeps
        // the index below inside the filled part of the table.
        if (slot < 1 || slot > block->libLinkCount[0])
            continue;
        // Word 8 of the row is the user flag. Link number 2 is the second row, so its flag is at
        // word 2 + 10 + 8 = 20.
        if (block->libLinkCount[2 + std::size_t(slot - 1) * kModaxLibraryRowWords + 8] != 1)
            continue;
        if (count)
            ++n;
        else
            *modax::symbolLink(s) = 0;
    }
    return count ? n : 0;
}

int Modax_GetLibLinkIndex(int command, int reference)
{
    const auto& t = modax::tables();
    const auto comp = t.component(t.reference(command, reference));
    if (!comp.valid())
        return 0;
    // The link belongs to the component's name symbol; without a valid one the component reads as
    // not linked.
    const auto sym = t.symbol(comp.nameSymbol());
    return sym.valid() ? sym.librarySlot() : 0;
}

} // extern "C"

long Modax_LibraryWrite(const char* file, int command, int reference, const char* entryName, const char* category,
    const char* comment1, const char* comment2, bool user, bool userDefault, bool linked, bool library,
    bool optionLists, int, std::unique_ptr<CObject> owned, ModaxEntryNameSlots* names, bool computed)
{
    const auto& t = modax::tables();
    const int ref = t.reference(command, reference);
    const std::string name = entryName ? entryName : "";
    // Done before the file is opened, so the name is collected even when the write fails or no
    // value passes the flags.
    if (names)
        modax::addEntryName(*names, t.command(t.storageCommand(command)).kindCode(), name);

    // Binary mode keeps the existing bytes as they are, since the whole contents are written back
    // below. A null file name fails to open and returns here, before the name is used again.
    std::ifstream in(file ? file : "", std::ios::binary);
    if (!in) {
        // Saved at once, before another call can change errno.
        const int error = errno;
        return error == ENOENT ? -2 : error == EACCES ? -5 : -1;
    }
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    long lines = std::count(contents.begin(), contents.end(), '\n');
    if (!contents.empty() && contents.back() != '\n')
        ++lines;
    const long line = lines + 1;

    modax::ValueFilter filter;
    filter.user = user;
    filter.userDefault = userDefault;
    filter.linked = linked;
    filter.library = library;
    filter.computed = computed;
    // The owned object is not read here; its presence is a condition for writing option lists, and
    // it is deleted with the parameter.
    filter.optionLists = optionLists && owned != nullptr;
    // The caller gets the same line number as after a write, so the result does not show that the
    // file was left alone.
    if (ref <= 0 || !modax::anyValuePasses(command, ref, filter))
        return line;

    std::string entry = "$LIBRARY-ENTRY " + name.substr(0, 32);
    // The keyword and its blank take 15 characters and the name field 32, so the command field
    // starts at column 48 whatever the length of the name.
    entry.resize(15 + 32, ' ');
    entry += modax::commandField(command, false) + (category ? category : "") + "\n";
    for (const char* comment : {comment1, comment2})
        if (comment && *comment) {
            std::string c = comment;
            // Pads short comments to 80 characters and leaves longer ones whole.
            c.resize(std::max<std::size_t>(c.size(), 80), ' ');
            entry += "$" + c + "\n";
        }
    modax::TextProblems problems;
    modax::appendKeywordText(entry, command, ref, filter, problems);
    // Ends an unfinished last line, so that the header really lands on the line number computed
    // above.
    if (!contents.empty() && contents.back() != '\n')
        contents += '\n';
    try {
        talvane::common::WriteFileAtomically(file, contents + entry);
    } catch (const std::exception&) {
        return -1;
    }
    // Comes after the write has succeeded, because the message says that the entry is in the file;
    // unwritable values do not turn the result into an error.
    problems.show("The library entry " + name + " was written to " + file +
        ", but these values could not be written and are missing from it:");
    return line;
}
