/*
 * Keeps the parametric runs of a project: reads them from a text file, writes them back beside the
 * project as ".prd", and applies a run's keyword changes to the open model. The file nests runs,
 * their component selections and their keywords, closed by an end word; the run and component
 * readers hand back the entry word that follows them, so the level above decides what comes next.
 * A run may build on an earlier run of the list, so list order matters both in reading and in
 * applying. Entries lost in reading are remembered, so that saving asks before it replaces the
 * file.
 */
#include "talvane/runs/ParametricRuns.h"

#include "talvane/runs/RunFiles.h"

#include "common/IOException.h"
#include "common/MessageBox.h"
#include "common/QVTextFile.h"
#include "common/StringFormat.h"
#include "modax/Modax32.h"
#include "modax/Symbols.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;
using talvane::common::FormatString;
using talvane::runs::ParametricHost;

namespace talvane::runs {

namespace {

constexpr long kFileVersion = 1;
constexpr const char* kRunWord = "PARAMETRIC_RUN";
constexpr const char* kComponentWord = "PARAMETRIC_COMPONENT";
constexpr const char* kKeywordWord = "PARAMETRIC_KEYWORD";
constexpr const char* kEndWord = "PARAMETRIC_END";
// Least field widths; writeWord and writeQuoted widen a field when its text is longer, so these
// only line up the columns and never cut a name.
constexpr unsigned kTypeNameWidth = 18;
constexpr unsigned kQuotedMinWidth = 10;

// A read stopped after its reason was shown.
struct ReadStop
{
};

// The length test comes first, so std::equal never runs past the end of b. The casts to unsigned
// char are needed because tolower is undefined for negative char values, which letters outside
// ASCII can have.
bool equalsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// "(file, line n)" for the messages of a read.
std::string whereIn(const CQVTextFile& file)
{
    return "\n(" + file.GetFileName() + ", line " + std::to_string(file.GetLineCount()) + ")";
}

// Only shows the text; the caller decides whether to throw ReadStop, return false or go on.
void showStop(const std::string& text) { ShowMessageBox(text, {}, mbox::kOk | mbox::kIconWarning); }

// A bare word: the word, one blank, a comma.
void writeWord(CQVTextFile& file, const std::string& word, unsigned width = 0)
{
    // The width asked for is a minimum. "ALL" with width 5 gets exactly 3 + 2 = 5, while a command
    // name of 20 letters gets 22 although kTypeNameWidth is 18.
    file.WriteField(word, std::max<unsigned>(width, static_cast<unsigned>(word.size()) + 2));
}

// A quoted text with its quotes doubled, so that it reads back as written.
void writeQuoted(CQVTextFile& file, const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        escaped += c;
        if (c == '"')
            escaped += '"';
    }
    // The two extra places are for the enclosing quotes, and the length is taken after doubling: a
    // text of 12 characters with one quote in it becomes 13 and needs a field of 15. An empty text
    // still fills the minimum width of 10.
    file.WriteString(escaped, std::max<unsigned>(static_cast<unsigned>(escaped.size()) + 2, kQuotedMinWidth), true);
}

// Fields followed by their delimiters (blanks and the comma).
std::string readWordField(CQVTextFile& file)
{
    std::string word = file.ReadIdentifier();
    file.SkipDelimiters();
    return word;
}
long readLongField(CQVTextFile& file)
{
    const long value = file.ReadLong();
    file.SkipDelimiters();
    return value;
}
float readFloatField(CQVTextFile& file)
{
    const float value = file.ReadFloat();
    file.SkipDelimiters();
    return value;
}

// Must list the same words the readers test for. A grammar word missing here would be skipped as
// part of a bad entry, together with whatever follows it.
bool isEntryWord(const std::string& word)
{
    return equalsNoCase(word, kRunWord) || equalsNoCase(word, kComponentWord) || equalsNoCase(word, kKeywordWord) ||
        equalsNoCase(word, kEndWord);
}

// Passes over the rest of an entry that cannot be taken, up to the next word
// of the grammar (which it returns); quoted texts are passed over whole.
std::string skipToNextEntry(CQVTextFile& file)
{
    // The loop ends only with a grammar word or through an exception from the file calls, which
    // ParametricRunList::Read catches.
    for (;;) {
        file.SkipBlanksAndComments();
        const char c = file.PeekChar(false);
        // Taken as a whole text, so a title or value that happens to contain a word such as
        // PARAMETRIC_RUN is not mistaken for the start of an entry.
        if (c == '"') {
            file.ReadQuotedString(true);
            continue;
        }
        if (c == ',') {
            file.GetChar();
            continue;
        }
        const std::string token = file.ReadToken(true, false);
        if (isEntryWord(token))
            return token;
    }
}

// Reports a lost entry to the list by way of the run. The links must already be set, which is why
// the readers call Init on a component or run before its Read; with a link absent nothing is
// noted.
void noteDropped(CParametricComponent* component)
{
    if (component && component->owner && component->owner->owner)
        component->owner->owner->NoteDroppedEntry();
}

int symbolTypeOf(int command, int keyword) { return GetBDLSymbolType(command, keyword); }

// The symbol index of a symbol name for a keyword: the project's symbols the
// keyword may take first, then the keyword tables' predefined symbols.
int symbolIndexFor(int command, int keyword, const std::string& name)
{
    // The order decides which value wins when a name occurs in several places: a project symbol
    // hides a predefined one of the same name, and the general expression lookup is asked last.
    // Callers treat a result of 0 or below as no such symbol.
    const int symbolType = symbolTypeOf(command, keyword);
    CBDLSymTypeArray list;
    BDLLoadSymbolList(&list, symbolType, true, keyword, command, -1, 0, 0, true, false);
    for (int i = 0; i < list.GetSize(); ++i)
        if (const CBDLSymbol* symbol = list.GetAt(i); symbol && equalsNoCase(symbol->GetName(), name))
            return static_cast<int>(symbol->GetValue());
    if (const int predefined = GetBDLSymbolIndex(symbolType, name.c_str()); predefined > 0)
        return predefined;
    return BDLExpSymbolNameToIndex(name.c_str(), -1, 0);
}

// The three tests below sort keyword types into the value kinds: symbolic is 3, numeric 2, string
// 1. The sets do not overlap, and a type in none of them, such as 9, makes
// CParametricKeyword::Read reject the keyword.
bool isSymbolicType(int type)
{
    return type == 2 || type == 3 || type == 8 || type == 10 || type == 12 || type == 13 || type == 18 || type == 20;
}
bool isNumericType(int type)
{
    return type == 1 || type == 5 || type == 6 || type == 7 || type == 11 || type == 15 || type == 16;
}
bool isStringType(int type) { return type == 4 || type == 14; }

std::string lastModelError()
{
    if (BDLExpGetNumBDLErrors() <= 0)
        return {};
    const int* record = BDLExpGetBDLErrorStruct(0);
    if (!record)
        return {};
    // The message starts after three ints and has a fixed width of 128 characters, so it is copied
    // by length and not up to a null.
    std::string text(reinterpret_cast<const char*>(record + 3), 128);
    // The length 2 is passed explicitly because the set contains a null character; as a plain C
    // string it would end after the blank, and trailing nulls would stay in the message.
    const auto end = text.find_last_not_of(" \0", std::string::npos, 2);
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// For display only: the host may supply its own wording. CParametricComponent::Write therefore
// goes back to CommandNameOf, since the reader looks the command up by its table name.
std::string displayName(const ParametricHost& host, int command)
{
    if (host.typeName) {
        std::string name = host.typeName(command);
        if (!name.empty())
            return name;
    }
    return CommandNameOf(command);
}

} // namespace

// Names come in model order, with an empty string for a component without a name, so that position
// i still stands for occurrence i. Parameters are kept in a table with rows counted from 1, so row
// 1 is at position 0.
std::vector<std::string> ComponentNamesOf(int command)
{
    std::vector<std::string> names;
    if (command == kParameterCommand) {
        for (int row = 1; row <= TamselGetNumParameters(); ++row)
            names.emplace_back(TamselGetParameterName(row));
        return names;
    }
    const int count = BDLExpGetCommandNumOccurences(command);
    for (int i = 0; i < count; ++i) {
        const char* name = Modax_GetComponentName(command, i);
        names.emplace_back(name ? name : "");
    }
    return names;
}

std::string CommandNameOf(int command)
{
    // Commands count from 1 but the name table from 0, so command 1 reads entry 0. A number out of
    // range gives an empty name, which callers use as the sign to fall back on another one.
    if (command < 1 || command > RDKEYGetNumCommands())
        return {};
    char buffer[kRDKEYNameBufferSize + 64] = {};
    RDKEYGetCommandName(command - 1, buffer, 1);
    return buffer;
}

std::string ParametricFilePath(const std::string& projectPath)
{
    const std::size_t slash = projectPath.find_last_of("/\\");
    const std::size_t dot = projectPath.rfind('.');
    // A dot before the last separator belongs to a folder, not to an extension: "jobs.v2/house"
    // becomes "jobs.v2/house.prd", while "jobs.v2/house.pd2" has its extension replaced and gives
    // the same path.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return projectPath + ".prd";
    return projectPath.substr(0, dot) + ".prd";
}

namespace {

// A label split into its leading number and the remaining text: "12b" gives 12 and "b". The number
// is 0 when the label starts with no digit, and also for "0" itself.
struct LabelKey
{
    long number = 0;
    std::string rest;
};

LabelKey labelKey(const std::string& label)
{
    LabelKey key;
    std::size_t i = 0;
    // The bound keeps the number from overflowing a 32-bit long: a digit is added only while the
    // value is below 100000000, so it stays under 1000000000. Further digits go into the rest.
    while (i < label.size() && std::isdigit(static_cast<unsigned char>(label[i])) && key.number < 100000000) {
        key.number = key.number * 10 + (label[i] - '0');
        ++i;
    }
    key.rest = label.substr(i);
    return key;
}

} // namespace

// Orders labels by their number and then by the remaining text, returning -1, 0 or 1. Thus "2"
// comes before "10", which a plain text comparison would reverse, and "2a" before "2b".
int CompareRunLabels(const std::string& a, const std::string& b)
{
    const LabelKey ka = labelKey(a);
    const LabelKey kb = labelKey(b);
    if (ka.number != kb.number) {
        // A number of 0 sorts last, so labels without a leading number follow the numbered ones:
        // "A" against "3" gives 1. Two such labels have equal numbers and are compared by their
        // text below.
        if (ka.number == 0)
            return 1;
        if (kb.number == 0)
            return -1;
        return ka.number < kb.number ? -1 : 1;
    }
    const int c = ka.rest.compare(kb.rest);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Returns an empty string for a label that can be used, otherwise the text to show. An empty label
// passes.
std::string RunLabelProblem(const std::string& label)
{
    if (label.find("..") != std::string::npos)
        return "A run label cannot contain \"..\": it names the run's files.";
    // The cast keeps letters above 127 from counting as control characters where char is signed.
    for (const char c : label)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32)
            return "A run label cannot contain a folder separator or a control character: it names the run's files.";
    return {};
}

// A numbered label moves on by its number and loses its suffix: "12b" gives "13". A label without
// a number has its last character raised: "A" gives "B". An empty label or "0" starts again at
// "1".
std::string NextRunLabel(const std::string& lastLabel)
{
    if (lastLabel.empty())
        return "1";
    const LabelKey key = labelKey(lastLabel);
    if (key.number >= 1)
        return std::to_string(key.number + 1);
    std::string rest = key.rest;
    if (rest.empty())
        return "1";
    rest.back() = static_cast<char>(rest.back() + 1);
    return rest;
}

} // namespace talvane::runs

using namespace talvane::runs;

// ---- Keywords ----------------------------------------------------------

bool CParametricKeyword::Read(CQVTextFile& file, long)
{
    keywordName = file.ReadToken(false, false);
    file.SkipDelimiters();
    element = static_cast<int>(readLongField(file));
    const int command = owner ? owner->command : -1;
    if (command == kParameterCommand) {
        databaseID = Modax_ComKeyArrToDBID(kParameterCommand, kParameterValueKeyword, 0);
        if (equalsNoCase(keywordName, kNumericParameter)) {
            keywordName = kNumericParameter;
            valueKind = 2;
            numericValue = readFloatField(file);
            // Kept as text too, because ApplyToComponent passes symbolText for both sorts of
            // parameter: 2.5 becomes "2.500000".
            symbolText = FormatString("%f", static_cast<double>(numericValue));
            return true;
        }
        if (equalsNoCase(keywordName, kSymbolicParameter)) {
            keywordName = kSymbolicParameter;
            valueKind = 3;
            symbolText = file.ReadQuotedString(true);
            symbolIndex = BDLExpSymbolNameToIndex(symbolText.c_str(), -1, 0);
            if (symbolIndex == 0) {
                showStop(FormatUIString(39, 28, {symbolText}) + whereIn(file));
                return false;
            }
            return true;
        }
        showStop(FormatString(
                     "Unknown Parameter type %s encountered in Parametric Run definition file.", keywordName.c_str()) +
            whereIn(file));
        return false;
    }
    const int keyword = RDKEYGetBDLKeywordIndex(keywordName.c_str(), command, -1);
    if (keyword == kRDKEYNotFound || keyword <= 0) {
        showStop(
            FormatString("Unknown Keyword %s encountered in Parametric Run definition file.", keywordName.c_str()) +
            whereIn(file));
        return false;
    }
    // The file counts array elements from 1 and the database id from 0, so element 1 is array
    // index 0.
    databaseID = Modax_ComKeyArrToDBID(command, keyword, element - 1);
    // The keyword's type decides how the next field is read, so the value cannot be read before
    // the name has been resolved.
    const int type = BDLExpGetKeywordType(keyword);
    if (isSymbolicType(type)) {
        valueKind = 3;
        symbolText = file.ReadQuotedString(true);
        // A name that resolves to nothing is not rejected here. ApplyToComponent looks it up again
        // in the model as it is then, and reports it if it is still unknown.
        symbolIndex = symbolIndexFor(command, keyword, symbolText);
    } else if (isNumericType(type)) {
        valueKind = 2;
        numericValue = readFloatField(file);
    } else if (isStringType(type)) {
        valueKind = 1;
        stringValue = file.ReadQuotedString(true);
    } else {
        showStop(
            FormatString("Unknown Keyword %s encountered in Parametric Run definition file.", keywordName.c_str()) +
            whereIn(file));
        return false;
    }
    return true;
}

void CParametricKeyword::Write(CQVTextFile& file) const
{
    file.EndLine();
    file.WriteTab();
    file.WriteTab();
    file.WriteTab();
    writeWord(file, kKeywordWord);
    writeWord(file, keywordName);
    file.WriteLong(element, 8, true);
    // The field written has to match what Read expects for the kind: a bare number for 2, a quoted
    // text for 1 and 3. For a numeric parameter the number alone is stored, and its text is
    // rebuilt on reading.
    switch (valueKind) {
    case 1:
        writeQuoted(file, stringValue);
        break;
    case 2:
        file.WriteFloat(numericValue, 9, true);
        break;
    case 3:
        writeQuoted(file, symbolText);
        break;
    default:
        break;
    }
}

bool CParametricKeyword::IsIncomplete() const
{
    if (keywordName.empty())
        return true;
    // Parameters are exempt from the id test because ApplyToComponent addresses them by command,
    // keyword and row and does not use databaseID.
    if ((!owner || !owner->IsParameter()) && databaseID == -1)
        return true;
    switch (valueKind) {
    case 1:
        return stringValue.empty();
    case 2:
        return numericValue == kUnsetValue;
    case 3:
        return symbolText.empty();
    default:
        return true;
    }
}

std::string CParametricKeyword::GetValueText() const
{
    switch (valueKind) {
    case 1:
        return stringValue;
    case 2:
        // Four decimals, so 0.25 shows as "0.2500". Text taken from here and given to SetValueText
        // comes back rounded to those decimals.
        return FormatString("%.4f", static_cast<double>(numericValue));
    case 3:
        return symbolText;
    default:
        return {};
    }
}

// The kind must be set beforehand, since it decides how the text is taken; with no kind set the
// text is ignored.
void CParametricKeyword::SetValueText(const std::string& text)
{
    switch (valueKind) {
    case 1:
        stringValue = text;
        break;
    case 2: {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // When strtod finds no number, end stays at the start of the text and the value becomes 0.
        // Text after a number is ignored, so "12 ft" gives 12.
        numericValue = end == text.c_str() ? 0.0f : static_cast<float>(value);
        // Keeps the text form in step with the number; it is the text that is sent to the model
        // for a parameter.
        if (owner && owner->IsParameter())
            symbolText = FormatString("%f", static_cast<double>(numericValue));
        break;
    }
    case 3:
        symbolText = text;
        break;
    default:
        break;
    }
}

// Sets this keyword's value on one component. reference is the row for a parameter and the
// component's reference number otherwise. A failure returns false and, if why is given, replaces
// its text.
bool CParametricKeyword::ApplyToComponent(int reference, std::string* why) const
{
    const auto fail = [&](const std::string& text) {
        if (why)
            *why = text;
        return false;
    };
    if (owner && owner->IsParameter()) {
        if (BDLSetData(kParameterCommand, kParameterValueKeyword, symbolText.c_str(), reference, 0, 0, 0, 5, 0, 0, 0, 0,
                1, 1, 1) == 0)
            return fail(lastModelError());
        return true;
    }
    const int command = Modax_DBIDToCommand(databaseID);
    int keyword = Modax_DBIDToKeyword(databaseID);
    const int arrayIndex = Modax_DBIDToArray(databaseID, -1);
    // A command with several keyword sets holds the keyword at a place that depends on the
    // component's type, so the index is worked out for this very reference. The keyword that gives
    // the type itself is left as it is, because the shift is derived from it.
    if (keyword != 0 && keyword != 9989 && keyword != 9990 && reference > 0 && GetBDLNumKeywordSets(command) > 1 &&
        keyword != BDLExpGetTypeCommandKeywordIdx(command))
        keyword = BDLExpGetCommandTypeOffsetKeywordIndex(command, keyword, reference);
    int result = 0;
    switch (valueKind) {
    case 2: {
        const float value = numericValue;
        result = BDLSetData(command, keyword, &value, reference, 0, 0, arrayIndex, 5, 0, 1, 0, 0, 1, 1, 1);
        break;
    }
    case 3: {
        // Resolved from the name for the command and keyword at hand, not taken from symbolIndex:
        // SetValueText changes only the text, and the project's symbols may have changed since
        // reading. The value goes by address, hence the fixed 32-bit type.
        const std::int32_t symbol = symbolIndexFor(command, keyword, symbolText);
        if (symbol <= 0)
            return fail("\"" + symbolText + "\" is not a value " + keywordName + " can take.");
        result = BDLSetData(command, keyword, &symbol, reference, 0, 0, arrayIndex, 5, 0, 0, 0, 0, 1, 1, 1);
        break;
    }
    case 1:
        result = BDLSetData(command, keyword, stringValue.c_str(), reference, 0, 0, arrayIndex, 5, 0, 0, 0, 0, 1, 1, 1);
        break;
    default:
        return fail("The keyword " + keywordName + " has no value.");
    }
    if (result == 0)
        return fail(keywordName + " = " + GetValueText() + ": " + lastModelError());
    return true;
}

// ---- Component selections ----------------------------------------------

std::string CParametricComponent::Read(CQVTextFile& file, long version, const ParametricHost& host)
{
    title = file.ReadQuotedString(true);
    const std::string kindWord = readWordField(file);
    file.SkipDelimiters();
    if (equalsNoCase(kindWord, "RULELIST")) {
        ruleListName = file.ReadQuotedString(true);
        kind = 0;
        return file.ReadIdentifier();
    }
    if (!equalsNoCase(kindWord, "BDLCOMKEY")) {
        showStop(FormatString("Unknown token %s read in Parametric Run file", kindWord.c_str()) + whereIn(file));
        throw ReadStop{};
    }
    kind = 1;
    // Taken before the name is read, so that the message for an unknown command points at the name
    // and not behind it.
    const int line = file.GetLineCount();
    const int column = static_cast<int>(file.GetColumn()) + 1;
    typeName = file.ReadToken(false, false);
    file.SkipDelimiters();
    BDLInfoQuery query;
    query.commandName = typeName.c_str();
    if (!GetBDLInfo(&query, 1) || query.commandIndex < 1) {
        // The entry is passed over with its keywords; the rest of the file is read.
        ReportTextFileError(
            CQVFileException(TextFileError::kInvalidCommandKeywordControl, file.GetFileName(), typeName, line, column),
            "File Exception");
        rejected = true;
        noteDropped(this);
        std::string word = skipToNextEntry(file);
        // Keywords of the rejected selection have nothing to belong to, so they are passed over as
        // well; the word that ends the loop begins the next component or run, or is the end word.
        while (equalsNoCase(word, kKeywordWord))
            word = skipToNextEntry(file);
        return word;
    }
    command = query.commandIndex;
    typeName = displayName(host, command);

    const std::vector<std::string> existing = ComponentNamesOf(command);
    const std::string selection = readWordField(file);
    file.SkipDelimiters();
    componentNames.clear();
    if (equalsNoCase(selection, "ALL")) {
        // The names are filled in for lookup and display, but the flag is what counts:
        // ApplyToModel then takes the components present in the model at that time, even ones
        // missing from this list.
        allComponents = 1;
        componentNames = existing;
    } else {
        allComponents = 0;
        const long count = readLongField(file);
        for (long i = 0; i < count; ++i) {
            const std::string name = file.ReadQuotedString(true);
            const auto found = std::find_if(existing.begin(), existing.end(),
                [&](const std::string& n) { return !n.empty() && equalsNoCase(n, name); });
            if (found != existing.end())
                componentNames.push_back(*found);
            else
                showStop(FormatString("Component %s of type %s is not part of the project, \nit will be ignored for "
                                      "parametric run modifications.",
                             name.c_str(), typeName.c_str()) +
                    whereIn(file));
        }
    }
    std::string word = file.ReadIdentifier();
    // Both branches leave the file just behind an entry word, so the delimiters are skipped at the
    // top of the loop whichever way the word was reached.
    while (equalsNoCase(word, kKeywordWord)) {
        file.SkipDelimiters();
        auto keyword = std::make_unique<CParametricKeyword>();
        keyword->Init(this);
        if (keyword->Read(file, version)) {
            keywords.push_back(std::move(keyword));
            word = file.ReadIdentifier();
        } else {
            // The rejected keyword's value is passed over.
            noteDropped(this);
            word = skipToNextEntry(file);
        }
    }
    return word;
}

void CParametricComponent::Write(CQVTextFile& file) const
{
    file.EndLine();
    file.WriteTab();
    file.WriteTab();
    writeWord(file, kComponentWord);
    writeQuoted(file, title);
    if (kind == 0) {
        writeWord(file, "RULELIST", 10);
        writeQuoted(file, ruleListName);
        return;
    }
    writeWord(file, "BDLCOMKEY", 11);
    // The keyword table's name, whole: the reader resolves it by name.
    std::string name = CommandNameOf(command);
    if (name.empty())
        name = typeName;
    writeWord(file, name, kTypeNameWidth);
    if (allComponents) {
        writeWord(file, "ALL", 5);
    } else {
        writeWord(file, "LIST", 6);
        file.WriteLong(static_cast<long>(componentNames.size()), 8, true);
        for (const std::string& n : componentNames)
            writeQuoted(file, n);
    }
    for (const auto& keyword : keywords)
        keyword->Write(file);
}

// A kind 1 selection without keywords counts as complete, because any_of is false for an empty
// list.
bool CParametricComponent::IsIncomplete() const
{
    if (typeName.empty())
        return true;
    if (kind == 0)
        return ruleListName.empty();
    if (kind == 1)
        return std::any_of(keywords.begin(), keywords.end(), [](const auto& k) { return k->IsIncomplete(); });
    return true;
}

bool CParametricComponent::ContainsName(const std::string& name) const { return allComponents || FindName(name) >= 0; }

int CParametricComponent::FindName(const std::string& name) const
{
    for (std::size_t i = 0; i < componentNames.size(); ++i)
        if (equalsNoCase(componentNames[i], name))
            return static_cast<int>(i);
    return -1;
}

void CParametricComponent::RemoveNameAt(int index)
{
    if (index >= 0 && index < static_cast<int>(componentNames.size()))
        componentNames.erase(componentNames.begin() + index);
    // An explicit list is what remains: with ALL over five components, removing one leaves a list
    // of the other four. The flag is cleared even when the index is out of range.
    allComponents = 0;
}

void CParametricComponent::ClearNames()
{
    componentNames.clear();
    allComponents = 0;
}

int CParametricComponent::FindKeyword(const std::string& name) const
{
    for (std::size_t i = 0; i < keywords.size(); ++i)
        if (equalsNoCase(keywords[i]->keywordName, name))
            return static_cast<int>(i);
    return -1;
}

// Returns how many keywords are left, whether or not one was removed.
int CParametricComponent::RemoveKeywordAt(int index)
{
    if (index >= 0 && index < KeywordCount())
        keywords.erase(keywords.begin() + index);
    return KeywordCount();
}

CParametricKeyword& CParametricComponent::AddKeyword()
{
    keywords.push_back(std::make_unique<CParametricKeyword>());
    keywords.back()->Init(this);
    // The reference stays valid while further keywords are added, because the vector holds
    // pointers and the object itself does not move.
    return *keywords.back();
}

void CParametricComponent::DeleteContents()
{
    keywordNameList.clear();
    componentNames.clear();
    keywords.clear();
}

// Applies the keywords to each chosen component. A failure does not stop the others; the result is
// false if any keyword failed, and why keeps the first reason only, provided the caller passes it
// in empty.
bool CParametricComponent::ApplyToModel(const ParametricHost& host, std::string* why) const
{
    if (kind == 0)
        return true;
    bool ok = true;
    const auto applyTo = [&](int reference, const std::string& name) {
        // The order matters: the record of changes is reset, all keywords of this component are
        // set, and only then are defaults filled and dependencies evaluated. The next component
        // thus starts from a model that already reflects this one.
        BDLExpResetModStruct();
        bool all = true;
        for (const auto& keyword : keywords) {
            std::string reason;
            if (!keyword->ApplyToComponent(reference, &reason)) {
                all = false;
                if (why && why->empty())
                    *why = "\"" + name + "\" (" + typeName + "): " + reason;
            }
        }
        BDLExpDefaultFillLinkedComponents();
        BDLExpEvalAllDependencies(0, 0, 0, 1);
        if (host.processModifications)
            host.processModifications();
        ok = ok && all;
    };
    if (IsParameter()) {
        // For parameters the row, counted from 1, serves directly as the reference.
        for (int row = 1; row <= TamselGetNumParameters(); ++row) {
            const std::string name = TamselGetParameterName(row);
            if (allComponents || (!name.empty() && FindName(name) >= 0))
                applyTo(row, name);
        }
        return ok;
    }
    const int first = BDLExpGetFirstCommandReference(command);
    const int count = BDLExpGetCommandNumOccurences(command);
    for (int i = 0; i < count; ++i) {
        const char* n = Modax_GetComponentName(command, i);
        const std::string name = n ? n : "";
        // A component without a name can be reached only through ALL. References run on from the
        // first one: with first 11, the third occurrence (i = 2) is 13.
        if (allComponents || (!name.empty() && FindName(name) >= 0))
            applyTo(first + i, name);
    }
    return ok;
}

// ---- Runs ----------------------------------------------------------------

void CParametricRun::Init(ParametricRunList* list)
{
    owner = list;
    name.clear();
    label.clear();
    note.clear();
    selected = true;
    baseRun = nullptr;
}

// Reads one run with its components and returns the entry word after them. A bad label or base run
// throws ReadStop, which ends the read of the file, while a rejected component is merely left out
// of the run.
std::string CParametricRun::Read(CQVTextFile& file, long version, const ParametricHost& host)
{
    name = file.ReadQuotedString(true);
    label = file.ReadQuotedString(true);
    if (const std::string problem = RunLabelProblem(label); !problem.empty()) {
        showStop("Parametric run " + name + ": " + problem + whereIn(file));
        throw ReadStop{};
    }
    note = file.ReadQuotedString(true);
    selected = equalsNoCase(readWordField(file), "TRUE");
    const std::string baseName = file.ReadQuotedString(true);
    if (!baseName.empty()) {
        // Only a run before this one: a run is never its own base.
        const int index = owner ? owner->FindParametricRun(baseName) : -1;
        // The run is already in the list while it reads, so its own index is the limit: the run at
        // index 2 may build on 0 or 1. Without an owner index is -1, and the first test keeps
        // owner from being dereferenced.
        if (index < 0 || index >= owner->IndexOf(this)) {
            showStop(FormatString("Parametric Run %s that %s is based on has not been loaded.\nA Parametric run can "
                                  "only be based on a previously defined parametric run.",
                         baseName.c_str(), name.c_str()) +
                whereIn(file));
            throw ReadStop{};
        }
        baseRun = &owner->Run(index);
    }
    std::string word = file.ReadIdentifier();
    while (equalsNoCase(word, kComponentWord)) {
        file.SkipDelimiters();
        auto component = std::make_unique<CParametricComponent>();
        component->Init(this);
        word = component->Read(file, version, host);
        if (!component->rejected)
            components.push_back(std::move(component));
    }
    return word;
}

void CParametricRun::Write(CQVTextFile& file) const
{
    file.EndLine();
    file.WriteTab();
    writeWord(file, kRunWord);
    writeQuoted(file, name);
    writeQuoted(file, label);
    writeQuoted(file, note);
    writeWord(file, selected ? "TRUE" : "FALSE");
    // The base is stored by its name, so it must stand earlier in the file than this run for the
    // file to be read back.
    writeQuoted(file, baseRun ? baseRun->name : std::string());
    for (const auto& component : components)
        component->Write(file);
}

bool CParametricRun::NameEquals(const std::string& text) const { return equalsNoCase(name, text); }

bool CParametricRun::SetSelected(bool flag)
{
    const bool previous = selected;
    selected = flag;
    return previous;
}

// Takes over the component, which must not be null, and returns the new count.
int CParametricRun::AddComponent(std::unique_ptr<CParametricComponent> component)
{
    component->owner = this;
    components.push_back(std::move(component));
    return ComponentCount();
}

CParametricComponent& CParametricRun::AddComponent()
{
    auto component = std::make_unique<CParametricComponent>();
    component->Init(this);
    components.push_back(std::move(component));
    return *components.back();
}

void CParametricRun::RemoveComponentAt(int index)
{
    if (index >= 0 && index < ComponentCount())
        components.erase(components.begin() + index);
}

bool CParametricRun::IsBasedOn(const CParametricRun* run) const
{
    // Follows the chain of bases: with run 3 based on 2 and 2 on 1, run 3 is based on both. A run
    // does not count as based on itself. The walk ends only because bases form no circle.
    for (const CParametricRun* base = baseRun; base; base = base->baseRun)
        if (base == run)
            return true;
    return false;
}

// Brings the model to the state of this run. previousIndex is the list index of the run whose
// changes the model now holds, or negative for none. On false the model can be left partly
// changed.
bool CParametricRun::ApplyToModel(const ParametricHost& host, int runNumber, int previousIndex, std::string* why)
{
    // The model can be used as it stands in two cases: it holds exactly this run's base, or it is
    // still the project before the first run. The savingsByDesign flag turns both shortcuts off.
    const bool fromPrevious =
        previousIndex >= 0 && baseRun && owner && owner->IndexOf(baseRun) == previousIndex && !host.savingsByDesign;
    const bool fromProject = previousIndex < 0 && runNumber <= 1 && !host.savingsByDesign;
    if (!fromPrevious && !fromProject) {
        if (baseRun) {
            // Rebuilds the chain from its root. For run number 3 based on run 2, which has no
            // base, run 2 re-opens the project and applies its components, then run 3 adds its
            // own. The -1 keeps the base from building on an earlier model.
            if (!baseRun->ApplyToModel(host, runNumber, -1, why))
                return false;
        } else {
            if (host.status)
                host.status(FormatUIString(10, 35));
            if (!host.reopenProject || !host.reopenProject()) {
                // A run applied to whatever model is left would not be this run.
                if (why)
                    *why = "Run \"" + label + " - " + name +
                        "\": the project could not be re-opened to start the run from its own model.";
                return false;
            }
        }
    }
    // Stops at the first component that fails. The run's label is put before the reason; a failure
    // inside a base run has returned above and carries the base's label instead.
    for (const auto& component : components)
        if (!component->ApplyToModel(host, why)) {
            if (why)
                *why = "Run \"" + label + " - " + name + "\": " + *why;
            return false;
        }
    BDLRecalcGeometry();
    return true;
}

// ---- The list ------------------------------------------------------------

void ParametricRunList::Free() { runs.clear(); }

// Returns the first run of that name, ignoring case, or -1; with duplicate names a later run
// cannot be found this way.
int ParametricRunList::FindParametricRun(const std::string& name) const
{
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (runs[i]->NameEquals(name))
            return static_cast<int>(i);
    return -1;
}

// Compares addresses, not names, so runs of the same name are told apart.
int ParametricRunList::IndexOf(const CParametricRun* run) const
{
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (runs[i].get() == run)
            return static_cast<int>(i);
    return -1;
}

int ParametricRunList::CountParametricKeywords() const
{
    int count = 0;
    for (const auto& run : runs)
        for (const auto& component : run->components)
            count += component->KeywordCount();
    return count;
}

CParametricRun& ParametricRunList::AddRun()
{
    auto run = std::make_unique<CParametricRun>();
    run->Init(this);
    runs.push_back(std::move(run));
    return *runs.back();
}

void ParametricRunList::RemoveRunAt(int index)
{
    if (index < 0 || index >= Count())
        return;
    CParametricRun* removed = runs[static_cast<std::size_t>(index)].get();
    // Runs based on the removed one move to its own base: with 3 based on 2 and 2 on 1, removing 2
    // leaves 3 based on 1. This must precede the erase, which destroys the run and would leave
    // their pointers dangling.
    for (auto& run : runs)
        if (run->baseRun == removed)
            run->baseRun = removed->baseRun;
    runs.erase(runs.begin() + index);
}

// Replaces the list by the file's runs. Returns 1 only when the end word was reached and nothing
// was dropped; a file that does not exist gives 0 with an empty list but does not count as an
// incomplete read.
int ParametricRunList::Read(const std::string& path, const ParametricHost& host)
{
    Free();
    results.RemoveAll();
    m_readIncomplete = false;
    m_dropped = false;
    std::error_code ec;
    if (!fs::exists(path, ec))
        return 0;
    CQVTextFile file;
    bool complete = false;
    try {
        if (!file.OpenFile(path, CQVTextFile::modeRead, &ec, ';'))
            throw CQVFileException(TextFileError::kFileStatusError, path, ec.message(), 0, 0);
        // The version number is read to step past it; its value is not used, and the runs are read
        // with kFileVersion.
        readLongField(file);
        std::string word = file.ReadIdentifier();
        while (!equalsNoCase(word, kEndWord)) {
            file.SkipDelimiters();
            if (!equalsNoCase(word, kRunWord)) {
                showStop("Unknown token read in Parametric Run file" + whereIn(file));
                throw ReadStop{};
            }
            auto run = std::make_unique<CParametricRun>();
            run->Init(this);
            CParametricRun* raw = run.get();
            // Added before it is read, because Read compares its base's index with its own index
            // in the list.
            runs.push_back(std::move(run));
            try {
                // Runs read before a failure stay in the list, so a damaged file still yields its
                // first part.
                word = raw->Read(file, kFileVersion, host);
            } catch (...) {
                // A run that did not read whole is not kept.
                runs.pop_back();
                throw;
            }
        }
        complete = true;
    } catch (const CQVFileException& e) {
        ReportTextFileError(e, "File Exception");
    } catch (const CQVEndOfFile&) {
        showStop("The parametric run file ends before its end marker " + std::string(kEndWord) + "." + whereIn(file));
    } catch (const ReadStop&) {
    } catch (const std::exception&) {
        showStop("Unexpected error Reading Parametric Run Data");
    }
    if (!complete || m_dropped) {
        m_readIncomplete = true;
        m_incompleteFile = path;
    }
    return complete && !m_dropped ? 1 : 0;
}

int ParametricRunList::Write(const std::string& projectPath)
{
    const std::string path = ParametricFilePath(projectPath);
    std::error_code ec;
    // With no runs and no file there is nothing to save, and no empty file is made. If the file
    // exists it is rewritten even for an empty list, so that deleted runs do not come back at the
    // next opening.
    if (!fs::exists(path, ec) && runs.empty())
        return kParametricWritten;
    if (m_readIncomplete && fs::exists(path, ec)) {
        const std::string question = "The parametric run file\n   " + path +
            "\nwas not read whole when the project was opened: only " + std::to_string(Count()) +
            " run(s) were read from it.  Saving replaces the file with these runs and loses the rest.\n\nReplace "
            "the file?";
        // Any answer but yes keeps the file, and the mark stays set, so the next save asks again.
        if (ShowMessageBox(question, {}, mbox::kYesNo | mbox::kIconQuestion) != reply::kYes)
            return kParametricFileKept;
    }
    CQVTextFile file;
    try {
        if (!file.OpenFile(path, CQVTextFile::modeWrite, &ec, ';'))
            throw CQVFileException(TextFileError::kFileStatusError, path, ec.message(), 0, 0);
        file.WriteLong(kFileVersion, 8, true);
        for (const auto& run : runs)
            run->Write(file);
        file.EndLine();
        writeWord(file, kEndWord);
        // Closed within the try block, so an error raised while closing is reported as a failed
        // write too.
        file.CloseFile();
    } catch (const CQVFileException& e) {
        file.AbandonFile();
        ReportTextFileError(e, "File Exception");
        return kParametricWriteFailed;
    } catch (const std::exception&) {
        file.AbandonFile();
        showStop("Unexpected error Saving Parametric Run Data");
        return kParametricWriteFailed;
    }
    // Cleared only after a successful write, since the file now matches the list; after a failure
    // the question is still asked next time.
    m_readIncomplete = false;
    return kParametricWritten;
}
