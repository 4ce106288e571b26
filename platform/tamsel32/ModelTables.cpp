// The processor's tables read through typed views.
#include "platform/tamsel32/ModelTables.h"

#include "bdl/BDLKeys.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tamsel {

// Reads the processor's tables from the pointer block and turns row numbers, references and
// keyword numbers into typed rows and work-array words. Lookups start at a command row, go through
// storageCommand for the row that holds the components, then to a component's block and, by
// statusPosition, to a status word. The value as read lies one value length beyond that status and
// the value in force two. Failed lookups come back as 0, an empty row or nullopt, which the next
// lookup accepts and passes on, so callers can chain them. The keyword layout is worked out once
// and shared by copies of the view. TablesEditor gives writable rows after the same bounds checks.
int Tables::typeKeyword(int c) const
{
    const auto rec = command(c);
    return rec.valid() && rec.typeCount() != 0 ? firstKeywordIndex(c) : 0;
}

// Trailing blanks and NULs are cut, but a NUL inside the text stays. Two words holding "WALL" and
// four blanks give "WALL"; words of blanks alone give an empty string.
std::string unpackName(std::span<const Word> words)
{
    std::string s(words.size() * 4, '\0');
    // The low byte of each word comes first: on a little-endian machine
    // that is the words' own byte order.
    if constexpr (std::endian::native == std::endian::little) {
        // An empty span may carry a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!words.empty())
            std::memcpy(s.data(), words.data(), s.size());
    } else {
        for (std::size_t i = 0; i < words.size(); ++i)
            for (std::size_t b = 0; b < 4; ++b)
                s[4 * i + b] = static_cast<char>((static_cast<std::uint32_t>(words[i]) >> (8 * b)) & 0xFF);
    }
    std::size_t end = s.size();
    while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\0'))
        --end;
    s.resize(end);
    return s;
}

// Command numbers start at 1, so row c begins (c - 1) * kCommandRowWords words into the table. A
// number out of range gives an empty row whose valid() is false, and callers rely on that instead
// of checking c first.
CommandRec Tables::command(int c) const
{
    if (!validCommand(c))
        return CommandRec{};
    return CommandRec{
        std::span<const Word>(block_->commandTable + std::size_t(c - 1) * kCommandRowWords, kCommandRowWords)};
}

// Follows one step of aliasing: an alias whose target is a real command gives the target, anything
// else gives c itself. An invalid c gives 0, which command() turns into an empty row.
int Tables::storageCommand(int c) const
{
    const auto rec = command(c);
    if (!rec.valid())
        return 0;
    const int target = rec.aliasOf();
    return target > 0 && validCommand(target) ? target : c;
}

std::int32_t Tables::workWords() const { return valid() && block_->storageControl ? block_->storageControl[2] : 0; }

// Takes a 64-bit position so that sums of block, header and element offsets can be tested here
// before they are used as an index. Without a valid block workWords() is 0 and every position is
// refused.
std::optional<Word> Tables::word(std::int64_t pos) const
{
    if (pos < 1 || pos > workWords())
        return std::nullopt;
    return block_->workArray[pos - 1];
}

// Keyword numbers are relative to command 1's first row. If command 1 starts at grid row 200 and c
// at row 240, the result is 41, and keyword(41) goes back to row 200 + 41 - 1 = 240. A command
// without keywords gives 0.
int Tables::firstKeywordIndex(int c) const
{
    const auto rec = command(c);
    const auto first = command(1);
    if (!rec.valid() || rec.keywordsPerSet() <= 0)
        return 0;
    return rec.firstKeywordRow() - first.firstKeywordRow() + 1;
}

// Builds the keyword count and the keyword-to-command map on first use and returns the kept copy
// afterwards. It must not call keyword() or totalKeywords(), since both come back here before
// layout_ is set.
const Tables::KeywordLayout& Tables::layout() const
{
    if (layout_)
        return *layout_;
    auto layout = std::make_shared<KeywordLayout>();
    const int n = commandCount();
    for (int c = 1; c <= n; ++c) {
        const auto rec = command(c);
        // The total is the highest keyword number any command reaches: a first index of 11 with 5
        // keywords in each of 2 sets covers 11 to 20, hence the - 1.
        if (rec.keywordsPerSet() > 0)
            layout->total =
                std::max(layout->total, firstKeywordIndex(c) + rec.keywordsPerSet() * rec.keywordSets() - 1);
    }
    // The first command whose rows hold a keyword is its command: filled from
    // the last command back, so an earlier one overwrites a later one. Only
    // the rows the work array can hold are mapped (damaged tables may count
    // more); the others are looked up row by row.
    const int mapped = std::max(0, std::min(layout->total, workWords() / kGridRowWords + 1));
    // One entry more than the mapped rows, so that keyword numbers index the vector directly and
    // entry 0 stays unused. Rows no command claims keep 0, the answer for none.
    layout->command.assign(static_cast<std::size_t>(mapped) + 1, 0);
    for (int c = n; c >= 1; --c) {
        const auto rec = command(c);
        const int first = firstKeywordIndex(c);
        if (first <= 0)
            continue;
        // The end is exclusive and clipped to the vector's size, since a command's set count can
        // reach past the mapped rows.
        const int end = std::min(first + rec.keywordsPerSet() * rec.keywordSets(), mapped + 1);
        for (int k = first; k < end; ++k)
            layout->command[static_cast<std::size_t>(k)] = c;
    }
    // Stored only when complete; copies of this view made from now on share it through the
    // pointer.
    layout_ = std::move(layout);
    return *layout_;
}

int Tables::totalKeywords() const { return layout().total; }

KeywordRec Tables::keyword(int k) const
{
    if (k < 1 || k > totalKeywords())
        return KeywordRec{};
    return gridRec<KeywordRec>(command(1).firstKeywordRow() + k - 1);
}

// Walks the command's rows set by set, so with several sets the same name turns up once in each
// and occurrence selects among them. A set count of 0 is searched as one set. An occurrence below
// 1 matches nothing, because seen is already 1 at the first match.
int Tables::keywordNamed(int c, std::string_view name, int occurrence) const
{
    const auto cmd = command(c);
    const int first = firstKeywordIndex(c);
    int seen = 0;
    for (int k = first; first > 0 && k < first + cmd.keywordsPerSet() * std::max(1, cmd.keywordSets()); ++k)
        if (unpackName(keyword(k).name()) == name && ++seen == occurrence)
            return k;
    return 0;
}

// The categories are digits in base 1024, lowest first: 7173 = 7 * 1024 + 5 gives 5, 7, 0. The
// loop ends when nothing is left, so the unused places keep their zeros. For a keyword that is not
// symbolic the word is not read as categories.
std::array<int, 3> Tables::subtypeValues(int k) const
{
    constexpr int kBase = 1024;
    const auto key = keyword(k);
    int packed = key.valid() && isSymbolicType(key.valueType()) ? key.acceptedCategories() : 0;
    std::array<int, 3> out{};
    for (int i = 0; i < 3 && packed > 0; ++i, packed /= kBase)
        out[i] = packed % kBase;
    return out;
}

int Tables::commandOfKeyword(int k) const
{
    const auto& map = layout().command;
    if (k >= 1 && static_cast<std::size_t>(k) < map.size())
        return map[static_cast<std::size_t>(k)];
    // Reached for a number beyond the map or below 1. The search runs upwards, so the first
    // command that holds the row wins, the same choice the map makes.
    for (int c = 1; c <= commandCount(); ++c) {
        const auto rec = command(c);
        const int first = firstKeywordIndex(c);
        if (first > 0 && k >= first && k < first + rec.keywordsPerSet() * rec.keywordSets())
            return c;
    }
    return 0;
}

SymbolRec Tables::symbol(int s) const
{
    if (s < 1 || s > symbolCount())
        return SymbolRec{};
    return gridRec<SymbolRec>(s);
}

std::string Tables::symbolName(int s) const
{
    const auto rec = symbol(s);
    return rec.valid() ? unpackName(rec.name()) : std::string();
}

int Tables::componentCount(int c) const
{
    const auto rec = command(storageCommand(c));
    return rec.valid() ? std::max(0, static_cast<int>(rec.componentCount())) : 0;
}

// Aliases are passed over because their components are held in another command's row. A command
// with first component 100 and a count of 3 answers for 100, 101 and 102.
int Tables::commandOfReference(int ref) const
{
    for (int c = 1; c <= commandCount(); ++c) {
        const auto rec = command(c);
        if (rec.aliasOf() == 0 && rec.componentCount() > 0 && ref >= rec.firstComponent() &&
            ref < rec.firstComponent() + rec.componentCount())
            return c;
    }
    return 0;
}

// The test for a positive type keeps 0 from matching the commands whose components have no names,
// as their kind code is 0.
int Tables::commandOfSymbolType(int symbolType) const
{
    for (int c = 1; c <= commandCount() && symbolType > 0; ++c)
        if (command(c).aliasOf() == 0 && command(c).kindCode() == symbolType)
            return c;
    return 0;
}

// Positions count from 0: with first component 100, position 2 gives 102, and a position at or
// past the count gives 0. A negative position asks for the active component instead, 0 when there
// is none.
int Tables::reference(int c, int position) const
{
    const int sc = storageCommand(c);
    const auto rec = command(sc);
    if (!rec.valid() || rec.componentCount() <= 0)
        return 0;
    if (position < 0)
        return rec.currentComponent() > 0 ? rec.currentComponent() : 0;
    if (position >= rec.componentCount())
        return 0;
    return rec.firstComponent() + position;
}

ComponentRec Tables::component(int ref) const { return ref < 1 ? ComponentRec{} : gridRec<ComponentRec>(ref); }

std::int32_t Tables::blockOf(int c, int ref) const
{
    const auto cmd = command(storageCommand(c));
    if (!cmd.valid())
        return 0;
    // A command whose components have no names (TITLE, the report commands)
    // has one block of values, and its first component word is where it is.
    if (cmd.kindCode() == 0)
        return ref > 0 && ref == cmd.firstComponent() && cmd.componentCount() > 0 && word(ref) ? ref : 0;
    const auto comp = component(ref);
    return comp.valid() ? comp.block() : 0;
}

std::string Tables::componentName(int c, int ref) const
{
    const auto rec = component(ref);
    return rec.valid() && rec.nameSymbol() > 0 ? symbolName(rec.nameSymbol()) : std::string();
}

// Adds up block, header and the keyword's place in its set. With block 1000, 2 header words, key
// position 7 and a set starting at position 3, element 0 is at 1000 + 2 + 5 = 1007. The keyword
// must belong to c itself, not just to its storage command, and e must lie within the value count.
std::int64_t Tables::statusPosition(int c, int k, int ref, int e) const
{
    const auto cmd = command(storageCommand(c));
    const auto key = keyword(k);
    if (!cmd.valid() || !key.valid() || commandOfKeyword(k) != c || e < 0 || e >= std::max(1, key.valueCount()))
        return 0;
    const std::int32_t block = blockOf(c, ref);
    if (block <= 0)
        return 0;
    // Value positions count from 1 at the first keyword of the keyword's set.
    const int first = firstKeywordIndex(c);
    // The integer division finds the start of the keyword's set: with first 41 and 10 per set,
    // keyword 63 belongs to the set starting at 61. perSet is above 0 here, because
    // commandOfKeyword found k in c's rows.
    const int perSet = command(c).keywordsPerSet();
    const auto firstKey = keyword(first + (k - first) / perSet * perSet);
    return std::int64_t{block} + cmd.headerWords() + (key.position() - firstKey.position() + 1) + e;
}

// Starts from the plain read and replaces its result only for a reference whose values were copied
// into the component. The name then comes from the word as read, halfway to the value in force.
int Tables::read(int c, int k, int ref, int e, Word& value) const
{
    const std::int64_t pos = statusPosition(c, k, ref, e);
    const int status = readAt(c, pos, value);
    // Cleared by the fill, or taken from a LIKE parent's that names nothing
    // (the LIKE copy comes after the fill and leaves the name as read).
    constexpr int kFromLike = 9;
    if ((status != 0 && status != kFromLike) || pos <= 0 || !fillsFromReference(c, k))
        return status;
    const auto inForce = word(pos + valueDistance(c));
    const auto asRead = word(pos + valueDistance(c) / 2);
    // The name as read is accepted only if it is a symbol of the kind the keyword refers to. With
    // the LIKE status the value in force must also be a marker; otherwise that value stands.
    if (!inForce || (status != 0 && !isMarker(*inForce)) || !asRead || *asRead < 1 || *asRead > symbolCount() ||
        symbol(*asRead).kindCode() != keyword(k).referenceKind())
        return status;
    value = *asRead;
    constexpr int kGiven = 5;
    return kGiven;
}

// Compares the storage command, so an alias of SPACE, SYSTEM or ZONE behaves as its target does.
// The keyword's place is counted from 1 within its own set, which lets one set of positions serve
// every TYPE.
bool Tables::fillsFromReference(int c, int k) const
{
    const int sc = storageCommand(c);
    if (sc != bdl::Cmd::SPACE && sc != bdl::Cmd::SYSTEM && sc != bdl::Cmd::ZONE)
        return false;
    const auto key = keyword(k);
    const int first = firstKeywordIndex(c);
    const int perSet = command(c).keywordsPerSet();
    if (!key.valid() || first <= 0 || perSet <= 0 || k < first)
        return false;
    const int index = key.position() - keyword(first + (k - first) / perSet * perSet).position() + 1;
    if (sc == bdl::Cmd::SPACE)
        return index == bdl::Pos::SPACE::SPACE_CONDITIONS;
    if (sc == bdl::Cmd::SYSTEM)
        return index >= bdl::Pos::SYSTEM::SYSTEM_CONTROL && index <= bdl::Pos::SYSTEM::SYSTEM_EQUIPMENT;
    return index >= bdl::Pos::ZONE::ZONE_CONTROL && index <= bdl::Pos::ZONE::ZONE_TERMINAL;
}

// A return of 0 leaves value untouched. The remainder by 32 drops the higher status bits, among
// them kSuppliedByReference: a stored 37 is returned as 5.
int Tables::readAt(int c, std::int64_t pos, int distance, Word& value) const
{
    if (pos <= 0)
        return 0;
    const auto status = word(pos);
    const auto v = word(pos + distance);
    if (!status || !v)
        return 0;
    value = *v;
    // The processor puts the values of a SPACE-CONDITIONS in force only in
    // the spaces that name it, never in the component itself: a value given
    // there is the one as read.
    constexpr int kGiven = 5;
    if (*status % 32 == kGiven && isMarker(*v) && storageCommand(c) == bdl::Cmd::SPACE_CONDITIONS)
        if (const auto asRead = word(pos + distance / 2); asRead && !isMarker(*asRead))
            value = *asRead;
    return *status % 32;
}

std::string Tables::expressionText(int c, int k, int ref, int e) const
{
    const std::int64_t pos = statusPosition(c, k, ref, e);
    const auto status = pos > 0 ? word(pos) : std::nullopt;
    const int s = status ? *status % 32 : 0;
    if (s < 2 || s > 14 || s % 2 != 0)
        return {};
    // For an expression the word as read, one value length past the status, is the position of its
    // record.
    return expressionRecordText(word(pos + valueDistance(c) / 2));
}

// Steps back from the user value that defaultWord finds. The user's status is one block back and
// its record at no distance; the program's status is three blocks back and its record two. An
// ordinary default has another status and gives an empty text.
std::string Tables::defaultExpressionText(int c, int k, int e, int t, bool user) const
{
    const auto cmd = command(storageCommand(c));
    const int length = cmd.defaultLength() > 0 ? cmd.defaultLength() : cmd.valueLength();
    // The default block of a TYPE: program statuses, program values, user
    // statuses, user values; an expression's value word holds its record.
    const int back = user ? 1 : 3;
    const auto status = defaultWord(c, k, e - back * length, t);
    const int s = status ? *status % 32 : 0;
    if (s != (user ? 8 : 2))
        return {};
    return expressionRecordText(defaultWord(c, k, e - (back - 1) * length, t));
}

// The record's first word is its total size in bytes and its fourth the text's size. Header and
// text must fit in that total: 30 bytes of text need at least 50. The 4096 limit bounds the loop
// when a position leads to something that is no record.
std::string Tables::expressionRecordText(std::optional<Word> record) const
{
    constexpr int kHeaderBytes = 20, kMostTextBytes = 4096;
    const auto total = record && *record > 0 ? word(*record) : std::nullopt;
    const auto textBytes = total ? word(*record + 3) : std::nullopt;
    if (!textBytes || *textBytes <= 0 || *textBytes > kMostTextBytes || kHeaderBytes + *textBytes > *total)
        return {};
    std::string text;
    text.reserve(static_cast<std::size_t>(*textBytes) + 3);
    // Text is taken in whole words and so may run up to three bytes over; the resize below cuts it
    // to the exact length.
    for (std::int64_t w = *record + kHeaderBytes / 4; static_cast<int>(text.size()) < *textBytes; ++w) {
        const auto bytes = word(w);
        if (!bytes)
            return {};
        text.append(reinterpret_cast<const char*>(&*bytes), 4);
    }
    text.resize(static_cast<std::size_t>(*textBytes));
    return text;
}

// A block holds three runs of equal length, so two lengths lead from a status to its value in
// force. Half of this distance is the value as read.
int Tables::valueDistance(int c) const
{
    const auto rec = command(storageCommand(c));
    return rec.valid() ? 2 * rec.valueLength() : 0;
}

// The list's position is taken from the value as read. valueWord is filled in as soon as the
// keyword proves to be a list, so it can be set while p is still 0 for a list without a block.
Tables::ListBlock Tables::listBlock(int c, int k, int ref) const
{
    ListBlock b;
    const auto key = keyword(k);
    const std::int64_t status = statusPosition(c, k, ref, 0);
    if (!key.valid() || key.valueType() <= 10 || status <= 0)
        return b;
    b.valueWord = status + command(storageCommand(c)).valueLength();
    const auto p = word(b.valueWord);
    if (!p || isMarker(*p))
        return b;
    b.view = ListView::named(std::span<const Word>(block_->workArray, static_cast<std::size_t>(workWords())), *p);
    if (!b.view.valid())
        return b;
    b.p = *p;
    b.allocated = b.view.allocated();
    b.inUse = b.view.inUse();
    return b;
}

// The list has one status, that of its value word, and it is returned for each element in use.
// Elements allocated but not in use read as 0.
int Tables::readListElement(int c, int k, int ref, int e, Word& value) const
{
    const ListBlock b = listBlock(c, k, ref);
    const auto status = word(statusPosition(c, k, ref, 0));
    if (b.p == 0 || e < 0 || e >= b.inUse || !status)
        return 0;
    value = b.view.element(e);
    return *status % 32;
}

int Tables::arrayOrListCount(int c, int k, int ref, bool defined, bool position) const
{
    const auto key = keyword(k);
    if (!key.valid() || ref <= 0 || commandOfKeyword(k) != c)
        return 0;
    if (key.valueType() <= 10) {
        const int size = std::max(1, static_cast<int>(key.valueCount()));
        if (position)
            return 0;
        if (!defined)
            return size;
        int n = 0;
        for (int e = 0; e < size; ++e) {
            Word w = 0;
            // A marker counts as undefined even when its status is not 0.
            n += read(c, k, ref, e, w) != 0 && !isMarker(w) ? 1 : 0;
        }
        return n;
    }
    const ListBlock b = listBlock(c, k, ref);
    if (position)
        return static_cast<int>(b.valueWord);
    return defined ? b.inUse : b.allocated;
}

// Prefers the four marker words the block points to and falls back on the built-in set only when
// there are none.
bool Tables::isMarker(Word w) const
{
    if (valid() && block_->markers) {
        for (int i = 0; i < 4; ++i)
            if (w == block_->markers[i])
                return true;
        return false;
    }
    return bdlkey::isMarkerWord(w);
}

// Symbol ordinals count from 1 and the result from 0, so a TYPE symbol with ordinal 3 gives 2. A
// missing TYPE also gives 0, the same as the first TYPE.
int Tables::typeOrdinal(int c, int ref) const
{
    const int typeKeyword = this->typeKeyword(c);
    Word value = 0;
    if (typeKeyword <= 0 || read(c, typeKeyword, ref, 0, value) == 0 || isMarker(value))
        return 0;
    const auto sym = symbol(value);
    return sym.valid() && sym.ordinal() > 0 ? sym.ordinal() - 1 : 0;
}

// Each TYPE has four runs of length words, and e = 0 points into the fourth, the user values. With
// length 10, t = 1 and key position 1 the word is 70 past the start of the arrays. Callers reach
// the earlier runs by passing e less whole lengths, so a negative e is expected here.
std::optional<Word> Tables::defaultWord(int c, int k, int e, int t) const
{
    const auto cmd = command(storageCommand(c));
    const auto key = keyword(k);
    if (!cmd.valid() || !key.valid())
        return std::nullopt;
    const int length = cmd.defaultLength() > 0 ? cmd.defaultLength() : cmd.valueLength();
    const std::int64_t pos =
        std::int64_t{cmd.defaultArrays()} + std::int64_t{4 * t + 3} * length + key.position() + e - 1;
    return word(pos);
}

// Hides the read-only command() of the base class and borrows its range check. The row points
// straight into the table, so an assignment through it changes the model at once.
bdlkey::CommandRow<Word> TablesEditor::command(int c) const
{
    if (!Tables::command(c).valid())
        return {};
    return bdlkey::CommandRow<Word>{
        std::span<Word>(edit_->commandTable + std::size_t(c - 1) * kCommandRowWords, kCommandRowWords)};
}

// The pointer leads into the work array itself and has no length: a caller that walks on from it
// must check the further words.
Word* TablesEditor::word(std::int64_t pos) const
{
    return pos < 1 || pos > workWords() ? nullptr : edit_->workArray + (pos - 1);
}

bdlkey::SymbolRow<Word> TablesEditor::symbol(int s) const
{
    if (!Tables::symbol(s).valid())
        return {};
    // Grid rows are 16 words and count from 1, so symbol 3 starts at word 33. The base class has
    // checked that the whole row fits, so word() cannot return null here.
    return bdlkey::SymbolRow<Word>{std::span<Word>(word(std::int64_t{kGridRowWords} * (s - 1) + 1), kGridRowWords)};
}

bdlkey::ComponentRow<Word> TablesEditor::component(int ref) const
{
    if (!Tables::component(ref).valid())
        return {};
    return bdlkey::ComponentRow<Word>{
        std::span<Word>(word(std::int64_t{kGridRowWords} * (ref - 1) + 1), bdlkey::ComponentRow<Word>::kWords)};
}

} // namespace tamsel
