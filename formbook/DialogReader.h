// The record readers of the screen-definition texts, shared by the dialog
// definitions and the air-system diagram definitions: the heading word of a
// record, the value words, BDL and building-database references, the item
// records of a window (controls, labels, lines, rectangles, CASE groups), the
// spreadsheet records, and the stack of open CASE groups.
//
// Every reader is called after its heading was read and reads the record's
// items in order from the text reader. A fault in the text is thrown as
// CQVFileException with its code, the file name, the offending text and the
// line and column where the reader stood. Readers never keep pointers into
// the records they return; callers append the records where they belong.
#pragma once

#include "formbook/Records.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class CQVTextFile;

// Where the readers of one parse report to, and what they look names up in.
struct DefinitionReadContext
{
    explicit DefinitionReadContext(CQVTextFile& reader, std::string fileNameForMessages, int structureVersion = 1)
        : file(reader), fileName(std::move(fileNameForMessages)), version(structureVersion)
    {
    }

    CQVTextFile& file;
    std::string fileName; // without directory, for the record readers' errors
    int version = 1; // the file's structure version
    // With the unique-ID flag set, every ID a record defines is checked here
    // (null: every ID is unique).
    int uniqueIds = 0;
    std::function<bool(int id)> isIdUnique;
    // Definitions that SPREAD and PICTURE controls may name: "Quovela" names
    // search the dialog definitions' spreadsheets and pictures, "AirSystem"
    // names the air-system diagrams' spreadsheets. Null: nothing to find.
    const CSKQVSpreadArray* dialogSpreads = nullptr;
    const CSKQVPictureArray* dialogPictures = nullptr;
    const CSKQVSpreadArray* diagramSpreads = nullptr;

    // Throws CQVFileException with the file name for messages, the text and
    // the reader's current line and column.
    [[noreturn]] void Fail(int code, const std::string& text) const;
};

// ---- Words -------------------------------------------------------------

// The record heading (SKControlType); any other word is error 0 naming it.
int ReadRecordHeading(CQVTextFile& file);
// The same, also giving the heading word as read.
int ReadRecordHeading(CQVTextFile& file, std::string& word);
// The code of a heading word, -1 for a word that is none.
int HeadingCode(const std::string& word);

int ReadJustification(CQVTextFile& file); // error 15
int ReadFontType(CQVTextFile& file); // error 16
int ReadArrowType(CQVTextFile& file); // error 17
int ReadPlacement(CQVTextFile& file); // error 18
int ReadSpreadMode(CQVTextFile& file); // error 20
int ReadHeaderType(CQVTextFile& file); // error 21
int ReadKeyType(CQVTextFile& file); // error 22
int ReadActiveAll(CQVTextFile& file); // error 30
int ReadValueSource(CQVTextFile& file); // error 40
int ReadOperator(CQVTextFile& file); // any other word: 0
int ParseLineStyle(const std::string& word); // any other word: -1
// A word: an integer when it starts with a digit or '-', else -1.
int ParseNumberOrMinusOne(CQVTextFile& file);
// A word that may not start with a digit or '-' (error 14).
std::string ReadWord(CQVTextFile& file);

// A reference: identifiers joined by ':', each with an optional bracketed
// index ("Component:Property[2]"). The identifier DEFAULT in any letter case
// stands alone and sets *isDefault. Blanks and one comma after the reference
// are skipped; a following '=', '<', '>' or '!' is left for the next item.
// Errors: 14 for a part that is no identifier, 40 for a bracket not closed on
// its line.
std::string ReadComKeyRef(CQVTextFile& file, bool* isDefault = nullptr);

// ---- BDL names ---------------------------------------------------------

// What a BDL binding resolves to.
struct BDLBinding
{
    std::string commandName;
    std::string keywordName;
    int commandIndex = 0;
    int keywordIndex = 0;
    int keywordType = 0;
    int unitsIndex = 0;
    int arraySize = 0;
    int symbolType = 0;
    int allKeywordSets = 0;
    int arrayIndex = 0;
};

// The database ID of a command's keyword element as the component model
// numbers it (the keyword counted from 1 within its command), worked out from
// the keyword tables the definitions are read with: the IDs a cache keeps do
// not depend on whether a model is loaded while the definitions are read.
long DefinitionDatabaseId(int command, int keyword, int element);

// Resolves a command and keyword of a keyword set: error 28 "cmd / kw".
BDLBinding ResolveBinding(
    const DefinitionReadContext& ctx, const std::string& command, int keywordSet, const std::string& keyword);
// Reads and resolves command name, keyword set, keyword name (and array
// index when withArrayIndex).
BDLBinding ReadBinding(const DefinitionReadContext& ctx, bool withArrayIndex = true);
// A command name alone: its command index, error 27 naming the command.
int ResolveCommand(const DefinitionReadContext& ctx, const std::string& command);
// The building-database ID of a "Component:Property" reference, error 42.
long ResolveDatabaseKey(const DefinitionReadContext& ctx, const std::string& reference);

// ---- Records -----------------------------------------------------------

CSKLabel ReadLabelRecord(const DefinitionReadContext& ctx);
CSKLine ReadLineRecord(const DefinitionReadContext& ctx);
// Sixteen integers; the display condition stays "always".
CSKRect ReadRectRecord(const DefinitionReadContext& ctx);
// The condition of a CASE group (or ELSE); the new case has no items yet.
CSKCase ReadCaseRecord(const DefinitionReadContext& ctx);
// A control of the kind (SKControlType) whose heading was read.
CSKControl ReadControlRecord(const DefinitionReadContext& ctx, int kind);
// A spreadsheet definition; withCellType reads each column's cell-type word.
CSKQVSpread ReadSpreadRecord(const DefinitionReadContext& ctx, bool withCellType);
CSKQVSpreadHeader ReadSpreadHeaderRecord(const DefinitionReadContext& ctx);
// A MAINSPREAD pair, added to the main-spreadsheet list of its command.
void ReadMainSpreadRecord(const DefinitionReadContext& ctx, std::vector<CSKQVMainSpreadArray>& mainSpreads);

// The key of a spreadsheet definition or screen picture named by a control:
// "NOTIMP" 10000, else the first match of the kind (SPREAD, PICTURE, or -1
// for both) in the dialog definitions, else 9999.
int LookupDefinitionKeyByName(const DefinitionReadContext& ctx, int kind, const std::string& name);

// ---- Open CASE groups --------------------------------------------------

// The CASE groups open while a window's items are read: slot 0 is the
// window's root case, deeper slots hold CASE groups until their ENDCASE
// appends them to the nested cases of the group that encloses them.
class CaseStack
{
public:
    static constexpr int kSlots = 6; // the root case and five nested levels

    int Depth() const { return m_depth; }
    void Reset();
    // Opens a window's root case (isRootCase 1); depth 1.
    void OpenRoot(CSKCase& root);
    // A CASE record: error 25 when five groups are open inside the root case,
    // error 24 when the root case was closed already; else the record is
    // read and opened.
    void OpenCase(const DefinitionReadContext& ctx);
    // An ENDCASE record: error 24 below depth 0.
    void CloseCase(const DefinitionReadContext& ctx);
    // The innermost open case, for an item record; error 24 when none is open
    // (the root case was closed by an ENDCASE).
    CSKCase& Innermost(const DefinitionReadContext& ctx);
    // The end of a window's items: only the root case may be open (error 24);
    // the depth returns to 0.
    void EndWindow(const DefinitionReadContext& ctx);

private:
    CSKCase* m_root = nullptr;
    std::array<CSKCase, kSlots> m_open{}; // slots 1 to 5
    int m_depth = 0;

    CSKCase& slot(int i) { return i == 0 ? *m_root : m_open[static_cast<std::size_t>(i)]; }
};

// One step of a window's items shared by both parsers: LABEL, LINE, CASE and
// ENDCASE go where they belong and return true; other headings return false
// (the caller reads its controls and ends the window).
bool ReadCommonItem(const DefinitionReadContext& ctx, CaseStack& cases, int heading);
