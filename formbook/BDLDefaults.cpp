/*
 * Builds, fills, stores and searches a three-level tree: commands, their keyword sets, and one
 * record per keyword. SizeArrays lays the tree out from the keyword tables, and ParseDefaultsText
 * then overwrites the records that the text names without adding new ones. The Serialize methods
 * write or read the tree level by level through the exchange helpers. Lookup is by position, not
 * by search, so the order in which SizeArrays adds elements is what Find and the parser depend on.
 * ParseDefaultsText reports trouble by throwing, and ParseDefaultDefinitions turns that into a
 * message box and a result of 0.
 */
#include "formbook/BDLDefaults.h"

#include "common/IOException.h"
#include "common/MessageBox.h"
#include "common/QVArchive.h"
#include "common/QVTextFile.h"
#include "formbook/Definitions.h"
#include "platform/kevrin32/Kevrin32.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

constexpr const char* kDefaultsCaption = "Error Reading BDL Default Definitions";

// Smallest stream size of each element, so a count is checked against the
// rest of the stream before anything is allocated for it.
constexpr std::size_t kMinDataBytes = 4 + 1 + 4 * 4 + 1; // numbers, two empty strings
// Three int32: keywordSet, firstKeywordIndex and the record count, which is all that a set without
// records stores.
constexpr std::size_t kMinSetBytes = 3 * 4;
// Two int32: commandIndex and the count of keyword sets.
constexpr std::size_t kMinCommandBytes = 2 * 4;

// The archive's mode picks the direction, so the Serialize methods state their field order once
// and storing cannot drift from loading.
void exchange(CQVArchive& archive, int& value)
{
    if (archive.IsStoring())
        archive.WriteLong(value);
    else
        value = archive.ReadLong();
}

void exchange(CQVArchive& archive, std::string& value)
{
    if (archive.IsStoring())
        archive.WriteString(value);
    else
        value = archive.ReadString();
}

// Stores a count and the elements, or replaces the list with what the stream holds.
// minElementBytes must not exceed the smallest stored element, or a valid stream would be refused.
template <class T>
void exchangeList(CQVArchive& archive, std::vector<T>& list, int structureVersion, std::size_t minElementBytes)
{
    if (archive.IsStoring()) {
        archive.WriteLong(static_cast<std::int32_t>(list.size()));
        for (T& item : list)
            item.Serialize(archive, structureVersion);
        return;
    }
    const std::int32_t count = archive.ReadLong();
    // This must come before the cast to unsigned below, where -1 would turn into a huge count.
    if (count < 0)
        throw CQVArchiveException(
            CQVArchiveException::Cause::badFormat, archive.GetName(), "negative count " + std::to_string(count));
    // With the 22 bytes of kMinDataBytes, a count of 1000 records needs at least 22000 bytes still
    // to come.
    archive.RequireRemaining(static_cast<std::uint64_t>(count), minElementBytes);
    list.clear();
    list.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        // The element is added first and then filled in place, so an exception leaves the list
        // partly loaded. ReadCache loads into a fresh root and drops it in that case.
        list.emplace_back();
        list.back().Serialize(archive, structureVersion);
    }
}

std::string withoutDirectory(std::string_view path)
{
    // Both separators count, so "data\defs/a.txt" gives "a.txt", and a path without either is
    // returned whole.
    const std::size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The position of keyword index k in a set starting at first, or -1.
int recordPosition(const CBDLDefaultCommandType& set, int keywordIndex)
{
    // Subtracting in 64 bits keeps an extreme index from overflowing int. With firstKeywordIndex
    // 40 and 10 records, keyword 43 gives 3, while 39 (-1) and 50 (10) both give -1.
    const std::int64_t position = std::int64_t{keywordIndex} - set.firstKeywordIndex;
    return position >= 0 && position < set.GetSize() ? static_cast<int>(position) : -1;
}

} // namespace

// A std::string must not be built from a null pointer, hence the test. SizeArrays passes null for
// a keyword without a name.
CBDLDefaultData::CBDLDefaultData(int keywordIndex, const char* labelText)
    : keywordIndex(keywordIndex), labelText(labelText ? labelText : "")
{
}

// This order is the cache format. A change to it needs a new kCacheStructureVersion, since older
// caches would otherwise still pass the header check, and kMinDataBytes must be kept in step.
void CBDLDefaultData::Serialize(CQVArchive& archive, int)
{
    exchange(archive, keywordIndex);
    exchange(archive, labelText);
    exchange(archive, helpId);
    exchange(archive, topicHelpId);
    exchange(archive, spareNumber);
    exchange(archive, decimals);
    exchange(archive, toolTipText);
}

CBDLDefaultCommandType::CBDLDefaultCommandType(int keywordSet, int firstKeywordIndex)
    : keywordSet(keywordSet), firstKeywordIndex(firstKeywordIndex)
{
}

// Records must be added in keyword order without gaps, because recordPosition computes the
// position from the keyword index alone.
int CBDLDefaultCommandType::Add(CBDLDefaultData record)
{
    data.push_back(std::move(record));
    return GetSize() - 1;
}

// The two numbers come before the list, and kMinSetBytes counts exactly these plus the list's own
// count.
void CBDLDefaultCommandType::Serialize(CQVArchive& archive, int structureVersion)
{
    exchange(archive, keywordSet);
    exchange(archive, firstKeywordIndex);
    exchangeList(archive, data, structureVersion, kMinDataBytes);
}

CBDLDefaultCommand::CBDLDefaultCommand(int commandIndex) : commandIndex(commandIndex) { }

// Sets must arrive in ascending order, since set s is later looked up at position s - 1.
int CBDLDefaultCommand::Add(CBDLDefaultCommandType set)
{
    keywordSets.push_back(std::move(set));
    return GetSize() - 1;
}

void CBDLDefaultCommand::Serialize(CQVArchive& archive, int structureVersion)
{
    exchange(archive, commandIndex);
    exchangeList(archive, keywordSets, structureVersion, kMinSetBytes);
}

int CBDLDefaultCommandArray::Add(CBDLDefaultCommand command)
{
    commands.push_back(std::move(command));
    return GetSize() - 1;
}

void CBDLDefaultCommandArray::SizeArrays()
{
    // Without this a second call would append a second copy of the commands behind the first.
    DeleteContents();
    std::string name(kRDKEYNameBufferSize, '\0');
    std::string keyword(kRDKEYNameBufferSize, '\0');
    const int count = RDKEYGetNumCommands();
    for (int p = 0; p < count; ++p) {
        // The table calls that take p count commands from 0, while command indices and
        // GetBDLNumKeywordSets count from 1.
        CBDLDefaultCommand command(p + 1);
        // A command whose name the tables do not give still takes its place
        // (without keyword sets), so that command index c stays element c - 1.
        if (!RDKEYGetCommandName(p, name.data(), 1)) {
            Add(std::move(command));
            continue;
        }
        // The buffer keeps its full length and is reused for each command, so the copy goes
        // through c_str() to stop at the terminating null.
        const std::string commandName(name.c_str());
        const int sets = GetBDLNumKeywordSets(p + 1);
        const int perSet = RDKEYGetNumKeywords(p, 0);
        // One set gives a single pass with s = 0. Three sets give s = 1, 2, 3, and a count of 0
        // gives no pass, leaving a command without sets.
        const int firstSet = sets == 1 ? 0 : 1;
        const int lastSet = sets == 1 ? 0 : sets;
        for (int s = firstSet; s <= lastSet; ++s) {
            // Set 0 is this tree's mark for a lone set; the table is asked for set 1 instead.
            const int first = RDKEYGetFirstKeywordIdx(p, std::max(s, 1));
            CBDLDefaultCommandType set(s, first);
            const std::string prefix = s == 0 ? commandName + ":" : commandName + "(type=" + std::to_string(s) + "):";
            // With first = 101 and perSet = 3 the records 101, 102 and 103 land at positions 0 to
            // 2. A first index of 0 or less gives no records.
            for (int k = first; first > 0 && k < first + perSet; ++k) {
                // A keyword whose name the tables do not give keeps its place
                // with an empty label, so that record k - first stays keyword k.
                if (RDKEYGetKeywordName(k - 1, keyword.data(), 1))
                    set.Add(CBDLDefaultData(k, (prefix + keyword.c_str()).c_str()));
                else
                    set.Add(CBDLDefaultData(k, nullptr));
            }
            // A set is added even when it has no records, so that the sets after it keep their
            // positions.
            command.Add(std::move(set));
        }
        Add(std::move(command));
    }
}

void CBDLDefaultCommandArray::SerializeBody(CQVArchive& archive, int structureVersion)
{
    exchangeList(archive, commands, structureVersion, kMinCommandBytes);
}

// Goes down the tree by computed positions and gives null as soon as one level has no match. The
// result points into the tree's own vectors, so changing or replacing the tree ends its validity.
const CBDLDefaultData* CBDLDefaultCommandArray::Find(int commandIndex, int keywordSet, int keywordIndex) const
{
    if (commandIndex < 1 || commandIndex > GetSize())
        return nullptr;
    const CBDLDefaultCommand& command = GetAt(commandIndex - 1);
    const int sets = command.GetSize();
    // Sets 0 and 1 both give position 0 and set 3 gives 2; a negative set number is treated like
    // 0.
    int position = keywordSet > 0 ? keywordSet - 1 : 0;
    if (keywordSet > sets && sets == 1)
        position = 0; // a command with one keyword set accepts any set number
    // Also catches a command without keyword sets, where position 0 is already out of range.
    if (position >= sets)
        return nullptr;
    const CBDLDefaultCommandType& set = command.GetAt(position);
    const int record = recordPosition(set, keywordIndex);
    return record < 0 ? nullptr : &set.GetAt(record);
}

namespace formbook {

void ParseDefaultsText(const std::string& textPath, CBDLDefaultCommandArray& root)
{
    // Comes first because the loop below only looks up existing records. It also clears values
    // left by an earlier parse.
    root.SizeArrays();
    const std::string fileName = withoutDirectory(textPath);
    CQVTextFile file;
    std::error_code error;
    if (!file.OpenFile(textPath, CQVTextFile::modeRead, &error, ';'))
        throw CQVIOException(CQVIOException::CauseFromErrno(error.value()), fileName, error.value(), error.message());
    try {
        for (;;) {
            file.SkipBlanksAndComments();
            // Blanks and comments are skipped before the position is taken, so an error points at
            // the command itself and not at the end of the line before.
            const int line = file.GetLineCount();
            const int column = static_cast<int>(file.GetColumn()) + 1;
            const std::string command = file.ReadToken(false, false);
            // Tested before anything more is read, as END has no keyword set or keyword after it.
            // This is the loop's only exit without an exception.
            if (command == "END")
                return;
            const int keywordSet = file.ReadLong();
            const std::string keyword = file.ReadToken(true, false);

            BDLInfoQuery query;
            query.commandName = command.c_str();
            query.keywordName = keyword.c_str();
            // The checks below count on this not returning, because the value each one tests is
            // then used as an index.
            const auto invalid = [&]() {
                ThrowTextFileError(
                    TextFileError::kInvalidCommandKeyword, fileName, command + " / " + keyword, line, column);
            };
            // Fills query.keywordIndex, which picks the record further down. The command index is
            // looked up separately.
            if (!GetBDLInfo(&query, keywordSet))
                invalid();
            // The record of the command as the line names it: an alias (ROOF
            // for EXTERIOR-WALL) has records of its own, which its lines fill.
            const int commandIndex = RDKEYGetBDLCommandIndex(command.c_str(), 0);
            if (commandIndex < 1 || commandIndex > root.GetSize())
                invalid();
            CBDLDefaultCommand& entry = root.ElementAt(commandIndex - 1);
            // The same mapping as in Find, but without its allowance for commands with one set:
            // set 2 of such a command gives position 1 and is refused.
            const int setPosition = keywordSet > 0 ? keywordSet - 1 : 0;
            if (setPosition >= entry.GetSize())
                invalid();
            CBDLDefaultCommandType& set = entry.ElementAt(setPosition);
            const int position = recordPosition(set, query.keywordIndex);
            if (position < 0)
                invalid();

            CBDLDefaultData& record = set.ElementAt(position);
            // The fields are read in the column order of the text. The record's keywordIndex stays
            // as SizeArrays set it.
            record.labelText = file.ReadQuotedString(true);
            record.helpId = file.ReadLong();
            record.topicHelpId = file.ReadLong();
            record.spareNumber = file.ReadLong();
            record.decimals = file.ReadLong();
            record.toolTipText = file.ReadQuotedString(true);
        }
    } catch (const CQVEndOfFile&) {
        throw CQVEndOfFile(fileName);
    } catch (const CQVFileException& e) {
        // Errors raised through invalid() already carry the short name. Others are rebuilt with
        // it, keeping their code, text, line and column.
        if (e.GetFileName() == fileName)
            throw;
        throw CQVFileException(e.GetCode(), fileName, e.GetText(), e.GetLine(), e.GetColumn());
    }
}

int ParseDefaultDefinitions(const std::string& textPath, CBDLDefaultCommandArray& root)
{
    try {
        ParseDefaultsText(textPath, root);
        return 1;
    } catch (const CQVFileException& e) {
        ReportTextFileError(e);
    } catch (const CQVEndOfFile& e) {
        ShowMessageBox(e.GetFileName() + ": unexpected end of file (the definitions must end with END).",
            kDefaultsCaption, mbox::kIconError);
    } catch (const CQVIOException& e) {
        ShowMessageBox(e.GetFileName() + ": cannot be read (" + e.what() + ").", kDefaultsCaption, mbox::kIconError);
    } catch (...) {
        // Takes whatever the handlers above do not name, such as a failed allocation, so that the
        // caller still gets 0.
        ShowMessageBox("Unexpected error Reading Default Data");
    }
    return 0;
}

// Has the exact signature that MakeDefinitionKindEntry takes as its Parse argument, and turns the
// 1 or 0 into a bool.
bool ParseDefaultDefinitionsKind(CBDLDefaultCommandArray& root, const std::string& textPath, int)
{
    return ParseDefaultDefinitions(textPath, root) != 0;
}

// Null until a read of this kind has succeeded, and also when the installed root holds another
// type.
const CBDLDefaultCommandArray* GetBDLDefaults()
{
    return GetDefinitionRoot<CBDLDefaultCommandArray>(kBDLDefaultDefinitions);
}

} // namespace formbook

extern "C" int Formbook_GetDefaultData(CBDLDefaultData** out, int commandIndex, int keywordSet, int keywordIndex)
{
    if (!out)
        return 0;
    *out = nullptr;
    // Fetched anew on each call, because a successful read replaces the root.
    const CBDLDefaultCommandArray* root = formbook::GetBDLDefaults();
    if (!root)
        return 0;
    // The records belong to the library; callers read them through the
    // pointer the exported interface gives.
    *out = const_cast<CBDLDefaultData*>(root->Find(commandIndex, keywordSet, keywordIndex));
    return *out ? 1 : 0;
}
