// The BDL default definitions: for every keyword of every BDL command and
// keyword set, the label, help ID, topic help ID, decimals and tool tip that
// the property screens show beside a bound value when the screen definition
// gives none.
//
// The tree (commands, then keyword sets, then one record per keyword) is
// built from the keyword tables of Kevrin32 (SizeArrays); the defaults text
// file then fills the records it names. A keyword the file does not name
// keeps its full name as label ("CMD:KEYWORD", or "CMD(type=n):KEYWORD" in
// keyword set n of a command with keyword sets), help IDs 0, decimals 0 and
// an empty tool tip.
//
// Text format, one keyword a line, items separated by blanks or commas:
//   command  keyword-set  keyword  "label"  help-ID  topic-help-ID  spare  decimals  "tool tip"
// ended by END (exact, upper case; nothing after it is read); ';' starts a
// comment. Keyword set 0 and 1 both address the first set. A keyword named
// twice takes the values of its last line.
//
// Every record is a value type held by value in its list, so the root owns
// the whole tree. Record pointers handed out stay valid until the defaults
// are read again.
#pragma once

#include <string>
#include <vector>

class CQVArchive;

// The defaults of one keyword.
class CBDLDefaultData
{
public:
    CBDLDefaultData() = default;
    // A null label gives the empty text.
    CBDLDefaultData(int keywordIndex, const char* labelText);

    void Serialize(CQVArchive& archive, int structureVersion);
    bool operator==(const CBDLDefaultData&) const = default;

    int keywordIndex = 0; // index in the keyword table (1-based)
    std::string labelText;
    int helpId = 0;
    int topicHelpId = 0;
    int spareNumber = 0; // read and cached, used by no caller
    int decimals = 0;
    std::string toolTipText;
};

// The defaults of one keyword set of a command. The record of keyword index k
// is element k - firstKeywordIndex.
class CBDLDefaultCommandType
{
public:
    CBDLDefaultCommandType() = default;
    CBDLDefaultCommandType(int keywordSet, int firstKeywordIndex);

    int Add(CBDLDefaultData record); // returns the new element's position
    int GetSize() const { return static_cast<int>(data.size()); }
    const CBDLDefaultData& GetAt(int position) const { return data.at(static_cast<std::size_t>(position)); }
    CBDLDefaultData& ElementAt(int position) { return data.at(static_cast<std::size_t>(position)); }
    void DeleteContents() { data.clear(); }

    void Serialize(CQVArchive& archive, int structureVersion);
    bool operator==(const CBDLDefaultCommandType&) const = default;

    int keywordSet = 0; // 0 for a command with one keyword set, else 1 to n
    int firstKeywordIndex = 0;
    std::vector<CBDLDefaultData> data;
};

// The defaults of one BDL command: set 0 alone, or sets 1 to n in order.
class CBDLDefaultCommand
{
public:
    CBDLDefaultCommand() = default;
    explicit CBDLDefaultCommand(int commandIndex);

    int Add(CBDLDefaultCommandType set);
    int GetSize() const { return static_cast<int>(keywordSets.size()); }
    const CBDLDefaultCommandType& GetAt(int position) const
    {
        return keywordSets.at(static_cast<std::size_t>(position));
    }
    CBDLDefaultCommandType& ElementAt(int position) { return keywordSets.at(static_cast<std::size_t>(position)); }
    void DeleteContents() { keywordSets.clear(); }

    void Serialize(CQVArchive& archive, int structureVersion);
    bool operator==(const CBDLDefaultCommand&) const = default;

    int commandIndex = 0; // from 1
    std::vector<CBDLDefaultCommandType> keywordSets;
};

// The root: one entry per command of the keyword table in command order, so
// that command index c is element c - 1.
class CBDLDefaultCommandArray
{
public:
    int Add(CBDLDefaultCommand command);
    int GetSize() const { return static_cast<int>(commands.size()); }
    const CBDLDefaultCommand& GetAt(int position) const { return commands.at(static_cast<std::size_t>(position)); }
    CBDLDefaultCommand& ElementAt(int position) { return commands.at(static_cast<std::size_t>(position)); }
    void DeleteContents() { commands.clear(); }

    // Rebuilds the tree from the loaded keyword tables (Kevrin32).
    void SizeArrays();

    // The cache body: counts and numbers as int32, strings length-prefixed.
    // Loading replaces the tree; a negative count, or one the rest of the
    // stream cannot hold, throws CQVArchiveException before allocating.
    void SerializeBody(CQVArchive& archive, int structureVersion);
    void Serialize(CQVArchive& archive, int structureVersion) { SerializeBody(archive, structureVersion); }

    // The record of keyword index k in keyword set s of command c, or null.
    // Set 0 is the first set, and a command with one keyword set accepts any
    // set number.
    const CBDLDefaultData* Find(int commandIndex, int keywordSet, int keywordIndex) const;

    bool operator==(const CBDLDefaultCommandArray&) const = default;

    std::vector<CBDLDefaultCommand> commands;
};

namespace formbook {

// Reads the defaults text file into root, which is first rebuilt from the
// keyword tables (SizeArrays). Throws CQVFileException with file, line and
// column for a bad line: the reader's errors 10, 11, 12, 14 and error 28 for
// a command/keyword pair that names no record; CQVEndOfFile when the file
// ends before END; CQVIOException when it cannot be opened. The file name in
// messages is the path without its directory.
void ParseDefaultsText(const std::string& textPath, CBDLDefaultCommandArray& root);

// ParseDefaultsText with its failures reported: a parse error in a "File
// Exception" box naming file, line and column; a file that ends before END
// or cannot be read in a box naming the file; anything else as "Unexpected
// error Reading Default Data". Returns 1 on success, 0 on failure.
int ParseDefaultDefinitions(const std::string& textPath, CBDLDefaultCommandArray& root);
// The same as the text parser of the definition kind (the unique-ID flag is
// not used).
bool ParseDefaultDefinitionsKind(CBDLDefaultCommandArray& root, const std::string& textPath, int uniqueIds);

// The defaults in force (read by Formbook_ReadDefaultsFile), or null.
const CBDLDefaultCommandArray* GetBDLDefaults();

} // namespace formbook

// The record of (command index, keyword set, keyword index) of the defaults
// in force: *out is set to null first, then to the record when there is one;
// nonzero when found. Callers pass as keyword set the component type of the
// component whose keyword is shown, or 0 for a command without types.
extern "C" __attribute__((visibility("default"))) int Formbook_GetDefaultData(
    CBDLDefaultData** out, int commandIndex, int keywordSet, int keywordIndex);
