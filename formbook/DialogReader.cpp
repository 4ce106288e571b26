/*
 * Reads the records of the definition texts item by item, in the fixed order of the format, and
 * resolves the names in them to indexes. The word readers turn a word into a number through small
 * tables, the binding readers ask the BDL lookup for a command and keyword, and the record readers
 * combine both into labels, lines, cases, controls and spreadsheets. Faults are thrown with the
 * file position, so a returned record is complete. CaseStack keeps the CASE groups that are open
 * in the current window: OpenRoot comes first, each item goes to the innermost group, and
 * EndWindow checks the balance. ReadCommonItem ties the two halves together for labels, lines and
 * cases.
 */
#include "formbook/DialogReader.h"

#include "common/QVTextFile.h"
#include "modax/Modax32.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace {

// One entry of a word table. The view does not own its text, so entries are made from string
// literals, which live as long as the program.
struct WordValue
{
    std::string_view word;
    int value;
};

// The value of a word of the table, compared exactly (letter case too).
int FindWord(const std::string& word, std::initializer_list<WordValue> table, int missing)
{
    for (const WordValue& entry : table)
        if (entry.word == word)
            return entry.value;
    return missing;
}

// Reads one word and throws errorCode if the table lacks it. Since -1 marks a missing word, the
// values of a table must not be negative.
int ReadTableWord(CQVTextFile& file, std::initializer_list<WordValue> table, int errorCode)
{
    const std::string word = file.ReadToken();
    const int value = FindWord(word, table, -1);
    if (value < 0)
        file.ThrowError(errorCode, word);
    return value;
}

int ReadInt(const DefinitionReadContext& ctx) { return ctx.file.ReadLong(); }

// Version 1 texts carry no display condition, so nothing is read for them and the item counts as
// always displayed.
int ReadDisplayCondition(const DefinitionReadContext& ctx) { return ctx.version > 1 ? ReadInt(ctx) : kDisplayAlways; }

std::string ReadQuoted(const DefinitionReadContext& ctx) { return ctx.file.ReadQuotedString(true); }

// Identifier characters of a reference part.
bool IsReferenceChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-'; }

// Reads an identifier and an optional bracketed index into text.
void ReadReferencePart(CQVTextFile& file, std::string& text)
{
    // A part must begin with a letter or an underscore; digits and hyphens are allowed from the
    // second character on.
    const char first = file.GetChar();
    if (!(std::isalpha(static_cast<unsigned char>(first)) != 0 || first == '_'))
        file.ThrowError(TextFileError::kExpectingCharacter, text + first);
    text += first;
    while (file.GetColumn() < file.GetLine().size()) {
        const char c = file.GetChar();
        if (!IsReferenceChar(c)) {
            // The character that ends the identifier is put back, because it may be the bracket
            // tested below or the colon or comma the caller looks for.
            file.UngetChar();
            break;
        }
        text += c;
    }
    // The index is copied as it stands, brackets and blanks included, so "RATE[ 2 ]" stays "RATE[
    // 2 ]". It has to close on the same line; otherwise the loop below throws.
    if (file.GetColumn() < file.GetLine().size() && file.GetLine()[file.GetColumn()] == '[') {
        for (;;) {
            if (file.GetColumn() >= file.GetLine().size())
                file.ThrowError(TextFileError::kInvalidConditionType, text);
            const char c = file.GetChar();
            if (c == '\n' || c == '\r')
                file.ThrowError(TextFileError::kInvalidConditionType, text);
            text += c;
            if (c == ']')
                break;
        }
    }
}

bool AtLineEnd(const CQVTextFile& file) { return file.GetColumn() >= file.GetLine().size(); }

// The next character of the current line, '\0' at its end.
char PeekInLine(const CQVTextFile& file) { return AtLineEnd(file) ? '\0' : file.GetLine()[file.GetColumn()]; }

// Stays within the line: at its end PeekInLine gives '\0', which stops the loop before another
// character is fetched.
void SkipBlanksInLine(CQVTextFile& file)
{
    while (PeekInLine(file) == ' ' || PeekInLine(file) == '\t')
        file.GetChar();
}

// The kinds whose data parameters are read by ReadDataControlParams.
bool HasDataParams(int kind)
{
    // The ranges are inclusive: 16 and 20 are data kinds, while 17 and 19 are not.
    return (kind >= 14 && kind <= 16) || (kind >= 20 && kind <= 27) || kind == 29 || kind == 39;
}
// Decides on the font word and, further on, on the label text with its justification. SK_STATIC is
// left out because it reads its font in an order of its own.
bool HasFont(int kind)
{
    return kind == SK_EDIT || kind == SK_NAVEDIT || kind == SK_COMBO || kind == SK_CHECKBOX || kind == SK_RADIOFIRST ||
        kind == SK_RADIONEXT || kind == SK_SPREAD || kind == 29;
}
// Each kind listed here is also in HasFont, so a control with decimals has a font and a label as
// well.
bool HasDecimals(int kind)
{
    return kind == SK_EDIT || kind == SK_NAVEDIT || kind == SK_COMBO || kind == SK_SPREAD || kind == 29;
}

// The size itself is a good index: with arraySize 3, index 3 passes and 4 fails. Negative indexes
// pass too; DefinitionDatabaseId takes them as the whole keyword. Keyword index 9994 is not
// checked at all.
void CheckArrayIndex(
    const DefinitionReadContext& ctx, int keywordIndex, int arrayIndex, int arraySize, const std::string& id)
{
    if (keywordIndex != 9994 && arrayIndex > arraySize)
        ctx.Fail(TextFileError::kArrayIndexExceedsSize, id);
}

// Reads the items of edit-like, static, spreadsheet and picture controls. Each condition on the
// kind mirrors the layout of the text, so a group read too many or too few shifts everything after
// it. Several fields of CSKControl carry different things for different kinds.
void ReadDataControlParams(const DefinitionReadContext& ctx, CSKControl& c)
{
    const int kind = c.kind;
    if (kind == SK_NAVEDIT || kind == SK_SPREAD || kind == SK_RADIOFIRST || kind == SK_RADIONEXT)
        c.controlValue = ReadInt(ctx);

    const std::string command = ReadWord(ctx.file);
    const int keywordSet = ReadInt(ctx);
    const std::string keyword = ReadWord(ctx.file);
    c.arrayIndex = ReadInt(ctx);
    // With these two command words the keyword is the name of a spreadsheet or picture definition,
    // not a BDL keyword, and ResolveBinding is not asked.
    const bool byName = (kind == SK_SPREAD || kind == SK_PICTURE) && (command == "Quovela" || command == "AirSystem");
    if (byName) {
        // A command index of 0 keeps ReadControlRecord from building a database ID for a control
        // bound by name.
        c.commandIndex = 0;
        c.unitsIndex = 0;
        if (command == "Quovela") {
            c.keywordIndex = LookupDefinitionKeyByName(ctx, kind, keyword);
        } else {
            // 9999 means that no definition was found. It also stays for pictures, since diagram
            // definitions are searched for spreadsheets alone.
            c.keywordIndex = 9999;
            if (kind == SK_SPREAD && ctx.diagramSpreads)
                for (const CSKQVSpread& spread : *ctx.diagramSpreads)
                    if (spread.name == keyword) {
                        c.keywordIndex = spread.key;
                        break;
                    }
        }
        // The type is the last decimal digit of the key: key 123 gives 3, and a name not found
        // (9999) gives 9.
        c.keywordType = c.keywordIndex % 10;
    } else {
        const BDLBinding b = ResolveBinding(ctx, command, keywordSet, keyword);
        c.commandIndex = b.commandIndex;
        c.keywordIndex = b.keywordIndex;
        c.keywordType = b.keywordType;
        c.unitsIndex = b.unitsIndex;
        c.arraySize = b.arraySize;
        c.symbolType = b.symbolType;
        c.allKeywordSets = b.allKeywordSets;
    }

    if (kind == SK_NAVEDIT) {
        const std::string command2 = ReadWord(ctx.file);
        const int set2 = ReadInt(ctx);
        const std::string keyword2 = ReadWord(ctx.file);
        c.arrayIndex2 = ReadInt(ctx);
        const BDLBinding b = ResolveBinding(ctx, command2, set2, keyword2);
        // A second binding that binds nothing is stored as zeros, so that no second database ID is
        // built for it. The type then repeats that of the first binding.
        if (b.commandIndex == kRDKEYBindsNothing || b.keywordIndex == kRDKEYBindsNothing) {
            c.commandIndex2 = 0;
            c.keywordIndex2 = 0;
            c.keywordType2 = c.keywordType;
        } else {
            c.commandIndex2 = b.commandIndex;
            c.keywordIndex2 = b.keywordIndex;
            c.keywordType2 = b.keywordType;
            c.allKeywordSets2 = b.allKeywordSets;
            // There is a single set of units, size and symbol fields, and a second binding that
            // binds something takes it over from the first.
            c.unitsIndex = b.unitsIndex;
            c.arraySize = b.arraySize;
            c.symbolType = b.symbolType;
        }
    }

    if (kind == SK_STATIC) {
        // A nonzero flag announces a second binding, written without an array index. Its command
        // and keyword index are kept in the label offset fields, where -1 in both means there is
        // none.
        if (ReadInt(ctx) != 0) {
            const BDLBinding b = ReadBinding(ctx, false);
            c.labelOffsetX = b.commandIndex;
            c.labelOffsetY = b.keywordIndex;
            c.keywordType = b.keywordType;
            c.unitsIndex = b.unitsIndex;
            c.arraySize = b.arraySize;
            c.symbolType = b.symbolType;
        } else {
            c.labelOffsetX = -1;
            c.labelOffsetY = -1;
        }
    }

    // A control bound by name got no array size from a binding, so there is nothing to measure its
    // index against.
    if (!byName)
        CheckArrayIndex(ctx, c.keywordIndex, c.arrayIndex, c.arraySize, std::to_string(c.id));

    if (kind == SK_RADIOFIRST || kind == SK_RADIONEXT)
        c.buttonValue = ReadInt(ctx);
    if (HasFont(kind))
        c.fontStyle = ReadFontType(ctx.file);

    // Static text has its own order: decimals come before the position, there is no height, and
    // the font follows the width. It returns early so that the common layout below is not applied
    // to it.
    if (kind == SK_STATIC) {
        c.decimals = ReadInt(ctx);
        c.x = ReadInt(ctx);
        c.y = ReadInt(ctx);
        c.width = ReadInt(ctx);
        c.fontStyle = ReadFontType(ctx.file);
        c.labelAlignment = ReadJustification(ctx.file);
        c.labelText = ReadQuoted(ctx);
        c.suffixText = ReadQuoted(ctx);
        c.unitsFlag = ReadInt(ctx);
        c.displayCondition = ReadDisplayCondition(ctx);
        return;
    }

    c.x = ReadInt(ctx);
    c.y = ReadInt(ctx);
    c.height = ReadInt(ctx);
    c.width = ReadInt(ctx);
    if (HasDecimals(kind))
        c.decimals = ReadInt(ctx);
    c.displayCondition = ReadDisplayCondition(ctx);
    if (HasFont(kind)) {
        c.labelText = ReadQuoted(ctx);
        c.labelAlignment = ReadJustification(ctx.file);
    }
    if (HasDecimals(kind)) {
        c.labelOffsetX = ReadInt(ctx);
        c.labelOffsetY = ReadInt(ctx);
        c.unitsFlag = ReadInt(ctx);
        c.unitsAlignment = ReadJustification(ctx.file);
        c.unitsOffsetX = ReadInt(ctx);
        c.unitsOffsetY = ReadInt(ctx);
    }
    // For these kinds the units, label, value and decimals fields carry seven plain numbers. The
    // units index read here replaces the one from the binding.
    if (kind == SK_PICTURE || kind == 24 || kind == 25) {
        c.unitsIndex = ReadInt(ctx);
        c.unitsFlag = ReadInt(ctx);
        c.labelOffsetX = ReadInt(ctx);
        c.labelOffsetY = ReadInt(ctx);
        c.unitsOffsetX = ReadInt(ctx);
        c.controlValue = ReadInt(ctx);
        c.decimals = ReadInt(ctx);
    } else if (kind == 26) {
        c.graphNumber1 = ReadInt(ctx);
        c.graphNumber2 = ReadInt(ctx);
    } else {
        // The tool tip ends the record for the remaining kinds; pictures and kinds 24, 25 and 26
        // have none in the text.
        c.toolTipText = ReadQuoted(ctx);
    }
}

// Reads the items of the button kinds. An icon button has many more items than the others and
// borrows fields meant for bindings, so what a field holds depends on the kind.
void ReadButtonParams(const DefinitionReadContext& ctx, CSKControl& c)
{
    const int kind = c.kind;
    if (kind == SK_ICONBUTTON) {
        c.buttonValue = ReadInt(ctx);
        // For an icon button the array size field holds the database ID of its first reference; an
        // unknown reference fails in ResolveDatabaseKey.
        c.arraySize = static_cast<int>(ResolveDatabaseKey(ctx, ReadComKeyRef(ctx.file)));
        c.arrayIndex = ReadInt(ctx);
        // A word in place of the number is accepted here and stored as -1.
        c.decimals = ParseNumberOrMinusOne(ctx.file);
        const std::string second = ReadComKeyRef(ctx.file);
        // NOTIMP stands for no second reference and leaves iconDatabaseId2 at its initial value.
        if (second != "NOTIMP")
            c.iconDatabaseId2 = static_cast<int>(ResolveDatabaseKey(ctx, second));
        c.keywordType = ReadInt(ctx);
    } else {
        c.controlValue = ReadInt(ctx);
        // This number came with version 3; in an older text the font word follows at once.
        if (ctx.version > 2)
            c.buttonValue = ReadInt(ctx);
    }
    c.fontStyle = ReadFontType(ctx.file);
    c.x = ReadInt(ctx);
    c.y = ReadInt(ctx);
    c.height = ReadInt(ctx);
    c.width = ReadInt(ctx);
    if (kind == SK_ICONBUTTON) {
        // For an icon button commandIndex2 holds a placement code from 0 to 12, and keywordIndex2
        // further down holds a second one.
        c.commandIndex2 = ReadPlacement(ctx.file);
        c.commandIndex = ReadInt(ctx);
    }
    c.displayCondition = ReadDisplayCondition(ctx);
    c.labelText = ReadQuoted(ctx);
    if (kind == SK_ICONBUTTON) {
        // An icon button has seven texts in a row: the label, then suffixText, then iconText3 to
        // iconText7.
        c.suffixText = ReadQuoted(ctx);
        c.iconText3 = ReadQuoted(ctx);
        c.iconText4 = ReadQuoted(ctx);
        c.iconText5 = ReadQuoted(ctx);
        c.iconText6 = ReadQuoted(ctx);
        c.iconText7 = ReadQuoted(ctx);
        c.keywordIndex2 = ReadPlacement(ctx.file);
        c.arrayIndex2 = ReadInt(ctx);
        c.keywordType2 = ReadInt(ctx);
    } else if (kind == SK_BMPBUTTON) {
        c.iconText7 = ReadQuoted(ctx);
        c.decimals = ReadInt(ctx);
    }
    c.toolTipText = ReadQuoted(ctx);
}

} // namespace

// Throws with the position reached so far, which lies behind the item at fault because that item
// has already been read. Callers rely on it not returning and go on without an else branch.
void DefinitionReadContext::Fail(int code, const std::string& text) const
{
    ThrowTextFileError(code, fileName, text, file.GetLineCount(), static_cast<int>(file.GetColumn()));
}

// ---- Words -------------------------------------------------------------

int HeadingCode(const std::string& word)
{
    return FindWord(word,
        {{"END", SK_END}, {"DIAGWIN", SK_DIAGWIN}, {"MODDLG", SK_MODDLG}, {"NONMODDLG", SK_NONMODDLG},
            {"MODTABDLG", SK_MODTABDLG}, {"NONMODTABDLG", SK_NONMODTABDLG}, {"TABPAGE", SK_TABPAGE},
            {"SUBTABPAGE", SK_SUBTABPAGE}, {"LABEL", SK_LABEL}, {"EDIT", SK_EDIT}, {"COMBO", SK_COMBO},
            {"BUTTON", SK_BUTTON}, {"ICONBUTTON", SK_ICONBUTTON}, {"CHECKBOX", SK_CHECKBOX},
            {"RADIOFIRST", SK_RADIOFIRST}, {"RADIONEXT", SK_RADIONEXT}, {"STATIC", SK_STATIC}, {"SPREAD", SK_SPREAD},
            {"SPREADHEADER", SK_SPREADHEADER}, {"LINE", SK_LINE}, {"RECT", SK_RECT}, {"ICONINSTALL", SK_ICONINSTALL},
            {"CASE", SK_CASE}, {"ENDCASE", SK_ENDCASE}, {"ICONCASE", SK_ICONCASE}, {"PICTURE", SK_PICTURE},
            {"MAINSPREAD", SK_MAINSPREAD}, {"FILE_STRUCT_VERSION", SK_FILE_STRUCT_VERSION}},
        -1);
}

// Hands back the word along with its code, so that a caller who refuses the heading later can
// still quote it in the message.
int ReadRecordHeading(CQVTextFile& file, std::string& word)
{
    word = file.ReadToken();
    const int code = HeadingCode(word);
    if (code < 0)
        file.ThrowError(TextFileError::kInvalidControlHeading, word);
    return code;
}

int ReadRecordHeading(CQVTextFile& file)
{
    std::string word;
    return ReadRecordHeading(file, word);
}

int ReadJustification(CQVTextFile& file)
{
    return ReadTableWord(file, {{"LEFT", 0}, {"RIGHT", 2}, {"CENTER", 6}}, TextFileError::kInvalidJustification);
}

// The values are single bits, but one word is read per item, so a result has exactly one bit set.
// ITALIC_UND is a bit of its own, 4096, and not the sum 3072 of UNDERLINE and ITALIC.
int ReadFontType(CQVTextFile& file)
{
    return ReadTableWord(file,
        {{"STD", 1}, {"BOLD", 2}, {"SMALL", 4}, {"LARGE", 8}, {"MENU", 16}, {"SUBMENU", 32}, {"TOOL", 64},
            {"VSMALL", 128}, {"DATATYPE", 256}, {"VDATATYPE", 512}, {"UNDERLINE", 1024}, {"ITALIC", 2048},
            {"ITALIC_UND", 4096}},
        TextFileError::kInvalidFontType);
}

int ReadArrowType(CQVTextFile& file)
{
    return ReadTableWord(file, {{"NONE", 0}, {"THIN", 1}, {"THICK", 2}}, TextFileError::kInvalidArrowType);
}

// The codes run clockwise round the rectangle from TOPLEFT at 0 to LEFTTOP at 11, with the middle
// as 12.
int ReadPlacement(CQVTextFile& file)
{
    return ReadTableWord(file,
        {{"TOPLEFT", 0}, {"TOPCENTER", 1}, {"TOPRIGHT", 2}, {"RIGHTTOP", 3}, {"RIGHTCENTER", 4}, {"RIGHTBOTTOM", 5},
            {"BOTTOMRIGHT", 6}, {"BOTTOMCENTER", 7}, {"BOTTOMLEFT", 8}, {"LEFTBOTTOM", 9}, {"LEFTCENTER", 10},
            {"LEFTTOP", 11}, {"MIDDLECENTER", 12}},
        TextFileError::kInvalidPlacement);
}

int ReadSpreadMode(CQVTextFile& file)
{
    return ReadTableWord(file, {{"NORMAL", 0}, {"TRANSPOSE", 1}}, TextFileError::kInvalidSpreadsheetMode);
}

int ReadHeaderType(CQVTextFile& file)
{
    return ReadTableWord(file,
        {{"NONE", 0}, {"NUMBERS", 1}, {"MONTHLONG", 2}, {"MONTHSHORT", 3}, {"WEEKDAYLONG", 4}, {"WEEKDAYSHORT", 5},
            {"HOURLY", 6}, {"XYZ", 7}, {"ANGLE", 8}, {"BLOCKS", 9}, {"STEPS", 10}, {"SERVICE", 11}, {"YEAR", 12}},
        TextFileError::kInvalidSpreadsheetHeaderType);
}

int ReadKeyType(CQVTextFile& file)
{
    return ReadTableWord(file, {{"NONE", 0}, {"SINGLE_FILL", 1}, {"SINGLE_NO_FILL", 2}, {"PAIR", 3}, {"TRIPLET", 4}},
        TextFileError::kInvalidSpreadsheetKeyType);
}

int ReadActiveAll(CQVTextFile& file)
{
    return ReadTableWord(file, {{"ACTIVE", 0}, {"ALL", 1}}, TextFileError::kInvalidSpreadsheetDisplay);
}

// Some of these words are upper case and some lower case, and they are matched exactly: "required"
// gives 3, while "REQUIRED" throws.
int ReadValueSource(CQVTextFile& file)
{
    return ReadTableWord(file,
        {{"VALUE", 0}, {"DEFAULT", 1}, {"SYMIDX", 2}, {"required", 3}, {"unused", 4}, {"no_default", 5},
            {"unfilled", 6}},
        TextFileError::kInvalidConditionType);
}

int ReadOperator(CQVTextFile& file) { return file.ReadOperator(); }

// An unknown style gives -1 instead of an error, unlike the Read functions above.
int ParseLineStyle(const std::string& word)
{
    return FindWord(word, {{"SOLID", 0}, {"DASH", 1}, {"DOT", 2}, {"DASHDOT", 3}, {"DASHDOTDOT", 4}}, -1);
}

int ParseNumberOrMinusOne(CQVTextFile& file)
{
    const std::string word = file.ReadToken(true);
    // The word is used up either way. Digits are read up to the first other character: "12" gives
    // 12, "12ab" gives 12 as well, and "AUTO" or an empty word gives -1. A written -1 looks the
    // same as a missing number.
    if (!word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) != 0 || word[0] == '-'))
        return static_cast<int>(std::strtol(word.c_str(), nullptr, 10));
    return -1;
}

std::string ReadWord(CQVTextFile& file) { return file.ReadToken(); }

// Reads a reference of parts joined by colons and drops the blanks round the colons: "WELL :
// RATE[2]," gives "WELL:RATE[2]". The whole reference has to stand on one line, as a colon on the
// next line is not looked for.
std::string ReadComKeyRef(CQVTextFile& file, bool* isDefault)
{
    if (isDefault)
        *isDefault = false;
    file.SkipBlanksAndComments();
    std::string text;
    ReadReferencePart(file, text);
    // The upper-case copy serves the test for DEFAULT alone, which therefore ignores letter case;
    // the text is returned as written. A DEFAULT takes no further parts.
    std::string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (upper == "DEFAULT") {
        if (isDefault)
            *isDefault = true;
    } else {
        for (;;) {
            SkipBlanksInLine(file);
            if (PeekInLine(file) != ':')
                break;
            text += file.GetChar();
            SkipBlanksInLine(file);
            ReadReferencePart(file, text);
        }
    }
    // The reference is read character by character, so the comma behind it has to be taken here
    // for the next read to start at the next item.
    SkipBlanksInLine(file);
    if (PeekInLine(file) == ',')
        file.GetChar();
    return text;
}

// ---- BDL names ---------------------------------------------------------

long DefinitionDatabaseId(int command, int keyword, int element)
{
    // A keyword index within this range is counted over all commands and is made relative to the
    // first keyword of its command, starting at 1: with first index 12, index 45 becomes 45 + 1 -
    // 12 = 34. Indexes outside the range are used as they are.
    if (keyword >= 1 && keyword <= kModaxLastKeywordOffset)
        keyword = keyword + 1 - RDKEYGetFirstKeywordIdx(command - 1, 1);
    if (element < 0)
        element = kModaxWholeKeyword;
    return long{command} * 10000000L + long{keyword} * 1000L + element;
}

BDLBinding ResolveBinding(
    const DefinitionReadContext& ctx, const std::string& command, int keywordSet, const std::string& keyword)
{
    // The query points into the caller's strings, so it must not be kept beyond this call.
    BDLInfoQuery query;
    query.commandName = command.c_str();
    query.keywordName = keyword.c_str();
    if (!GetBDLInfo(&query, keywordSet))
        ctx.Fail(TextFileError::kInvalidCommandKeyword, command + " / " + keyword);
    BDLBinding b;
    b.commandName = command;
    b.keywordName = keyword;
    b.commandIndex = query.commandIndex;
    b.keywordIndex = query.keywordIndex;
    b.keywordType = query.keywordType;
    b.unitsIndex = query.unitsIndex;
    b.arraySize = query.arraySize;
    b.symbolType = query.symbolType;
    // Set 0 stands for all keyword sets, and this matters only if the command has several: set 0
    // of a command with three sets gives 1, while set 2, or set 0 of a command with one set, gives
    // 0.
    b.allKeywordSets = keywordSet == 0 && GetBDLNumKeywordSets(query.commandIndex) > 1 ? 1 : 0;
    return b;
}

// Reads the words of a binding and resolves them. The array index is read before the lookup, and
// it is not checked against the size here; without one in the text it is 0.
BDLBinding ReadBinding(const DefinitionReadContext& ctx, bool withArrayIndex)
{
    const std::string command = ReadWord(ctx.file);
    const int keywordSet = ReadInt(ctx);
    const std::string keyword = ReadWord(ctx.file);
    const int arrayIndex = withArrayIndex ? ReadInt(ctx) : 0;
    BDLBinding b = ResolveBinding(ctx, command, keywordSet, keyword);
    b.arrayIndex = arrayIndex;
    return b;
}

// Looks up a command alone: the query's keyword name stays unset and set 1 is asked for.
int ResolveCommand(const DefinitionReadContext& ctx, const std::string& command)
{
    BDLInfoQuery query;
    query.commandName = command.c_str();
    if (!GetBDLInfo(&query, 1))
        ctx.Fail(TextFileError::kInvalidCommandKeywordControl, command);
    return query.commandIndex;
}

long ResolveDatabaseKey(const DefinitionReadContext& ctx, const std::string& reference)
{
    const long id = BDX_GetDatabaseID(reference.c_str(), 0, 0, 0);
    // Zero and negative results count as an unknown reference.
    if (id <= 0)
        ctx.Fail(TextFileError::kInvalidKey, reference);
    return id;
}

// ---- Records -----------------------------------------------------------

CSKLabel ReadLabelRecord(const DefinitionReadContext& ctx)
{
    CSKLabel l;
    l.text = ReadQuoted(ctx);
    l.fontStyle = ReadFontType(ctx.file);
    l.alignment = ReadJustification(ctx.file);
    l.x = ReadInt(ctx);
    l.y = ReadInt(ctx);
    l.labelData1 = ReadInt(ctx);
    l.labelData2 = ReadInt(ctx);
    l.labelData3 = ReadInt(ctx);
    l.lineEndX = ReadInt(ctx);
    l.controlId = ReadInt(ctx);
    l.displayCondition = ReadDisplayCondition(ctx);
    return l;
}

CSKLine ReadLineRecord(const DefinitionReadContext& ctx)
{
    CSKLine l;
    l.startX = ReadInt(ctx);
    l.startY = ReadInt(ctx);
    l.endX = ReadInt(ctx);
    l.endY = ReadInt(ctx);
    l.penWidth = ReadInt(ctx);
    l.lineStyle = ParseLineStyle(ReadWord(ctx.file));
    l.colorRed = ReadInt(ctx);
    l.colorGreen = ReadInt(ctx);
    l.colorBlue = ReadInt(ctx);
    l.arrowType = ReadArrowType(ctx.file);
    l.scaleFlag = ReadInt(ctx);
    l.zoomFlag1 = ReadInt(ctx);
    l.zoomFlag2 = ReadInt(ctx);
    l.displayCondition = ReadDisplayCondition(ctx);
    return l;
}

CSKRect ReadRectRecord(const DefinitionReadContext& ctx)
{
    CSKRect r;
    // The order of this list is the order of the items in the text, so moving a field changes
    // which number it receives.
    for (int* field : {&r.topEdge, &r.bottomEdge, &r.leftEdge, &r.rightEdge, &r.fillRed, &r.fillGreen, &r.fillBlue,
             &r.borderWidth, &r.borderRed, &r.borderGreen, &r.borderBlue, &r.cornerWidth, &r.cornerHeight, &r.scaleFlag,
             &r.zoomFlag1, &r.zoomFlag2})
        *field = ReadInt(ctx);
    return r;
}

CSKCase ReadCaseRecord(const DefinitionReadContext& ctx)
{
    CSKCase c;
    const std::string word = ReadWord(ctx.file);
    // ELSE stands alone, with no binding, operator or values after it.
    if (word == "ELSE") {
        c.expression.isElse = 1;
        return c;
    }
    const int keywordSet = ReadInt(ctx);
    const std::string keyword = ReadWord(ctx.file);
    const int arrayIndex = ReadInt(ctx);
    const BDLBinding b = ResolveBinding(ctx, word, keywordSet, keyword);
    // Here there is no exemption for keyword index 9994, unlike in CheckArrayIndex.
    if (arrayIndex > b.arraySize)
        ctx.Fail(TextFileError::kArrayIndexExceedsSize, "CASE Statement");
    CSKExpression& e = c.expression;
    e.commandIndex = b.commandIndex;
    e.keywordIndex = b.keywordIndex;
    e.keywordType = b.keywordType;
    e.arrayIndex = arrayIndex;
    e.arraySize = b.arraySize;
    e.allKeywordSets = b.allKeywordSets;
    e.op = ReadOperator(ctx.file);
    const int count = ReadInt(ctx);
    // A count of zero or less leaves the list of values empty.
    for (int i = 0; i < count; ++i)
        e.values.push_back(ctx.file.ReadFloat());
    return c;
}

CSKControl ReadControlRecord(const DefinitionReadContext& ctx, int kind)
{
    CSKControl c;
    // Taken before the first item is read, so that it tells where the control begins and not where
    // it ends.
    c.lineNumber = ctx.file.GetLineCount();
    c.kind = kind;
    // Static text has neither an ID nor help IDs; its record starts with the number read next.
    if (kind != SK_STATIC) {
        c.id = ReadInt(ctx);
        if (ctx.uniqueIds && ctx.isIdUnique && !ctx.isIdUnique(c.id))
            ctx.Fail(TextFileError::kNonUniqueControlID, std::to_string(c.id));
        c.helpId = ReadInt(ctx);
        c.topicHelpId = ReadInt(ctx);
    }
    c.auxNumber = ReadInt(ctx);
    // The data kinds are tested first, and the button range takes what is left. A kind that fits
    // neither gets no more than the numbers read above.
    if (HasDataParams(kind))
        ReadDataControlParams(ctx, c);
    else if (kind >= SK_BUTTON && kind <= SK_ICONBUTTON)
        ReadButtonParams(ctx, c);
    // A command index of 0 or less means there is no binding to build a database ID from.
    if (c.commandIndex > 0)
        c.databaseId = static_cast<int>(DefinitionDatabaseId(c.commandIndex, c.keywordIndex, c.arrayIndex));
    if (c.commandIndex2 > 0)
        c.databaseId2 = static_cast<int>(DefinitionDatabaseId(c.commandIndex2, c.keywordIndex2, c.arrayIndex2));
    return c;
}

// Reads a spreadsheet with its configurations and their columns, each list preceded by its count;
// a count of zero or less gives an empty list. The text has a cell type behind each column only
// for callers that pass withCellType, and a wrong choice shifts every item after the first column.
CSKQVSpread ReadSpreadRecord(const DefinitionReadContext& ctx, bool withCellType)
{
    CSKQVSpread s;
    s.name = ReadWord(ctx.file);
    s.key = ReadInt(ctx);
    s.keyCopy = s.key;
    s.listMode = ReadActiveAll(ctx.file);
    s.keyType = ReadKeyType(ctx.file);
    const int configs = ReadInt(ctx);
    for (int i = 0; i < configs; ++i) {
        CSKQVSpreadConfig config;
        const std::string command = ReadWord(ctx.file);
        // The command word is kept beside its index, because the columns' keywords are resolved
        // against it below.
        config.commandIndex = ResolveCommand(ctx, command);
        config.typeFilter = ReadInt(ctx);
        config.orientation = ReadSpreadMode(ctx.file);
        config.headerType = ReadHeaderType(ctx.file);
        config.fontStyle = ReadFontType(ctx.file);
        config.headerWidth = ReadInt(ctx);
        config.headerHeight = ReadInt(ctx);
        config.frozenCount = ReadInt(ctx);
        const int columns = ReadInt(ctx);
        for (int k = 0; k < columns; ++k) {
            CSKQVSpreadCol col;
            ctx.file.SkipBlanksAndComments(); // the line of the column's title
            col.lineNumber = ctx.file.GetLineCount();
            col.title = ReadQuoted(ctx);
            col.width = ReadInt(ctx);
            col.decimals = ReadInt(ctx);
            col.unitsFlag = ReadInt(ctx);
            col.editable = ReadInt(ctx);
            const int keywordSet = ReadInt(ctx);
            const std::string keyword = ReadWord(ctx.file);
            if (keyword == "NAME") {
                // The component's own name.
                col.keywordIndex = 0;
                col.arraySize = 1;
            } else {
                const BDLBinding b = ResolveBinding(ctx, command, keywordSet, keyword);
                col.keywordIndex = b.keywordIndex;
                col.keywordType = b.keywordType;
                col.arraySize = b.arraySize;
                col.symbolType = b.symbolType;
                col.unitsIndex = b.unitsIndex;
            }
            col.arrayIndex = ReadInt(ctx);
            col.helpId = ReadInt(ctx);
            col.topicHelpId = ReadInt(ctx);
            // A nonzero flag announces a second binding. Its type, size, symbol and units replace
            // those of the first, while the first keeps its keyword and array index.
            if (ReadInt(ctx) != 0) {
                const BDLBinding b2 = ReadBinding(ctx, true);
                col.commandIndex2 = b2.commandIndex;
                col.keywordIndex2 = b2.keywordIndex;
                col.arrayIndex2 = b2.arrayIndex;
                col.keywordType = b2.keywordType;
                col.arraySize = b2.arraySize;
                col.symbolType = b2.symbolType;
                col.unitsIndex = b2.unitsIndex;
            }
            col.quickText = ReadQuoted(ctx);
            if (withCellType)
                col.cellType = ReadWord(ctx.file);
            config.columns.Add(std::move(col));
        }
        s.configs.Add(std::move(config));
    }
    return s;
}

CSKQVSpreadHeader ReadSpreadHeaderRecord(const DefinitionReadContext& ctx)
{
    CSKQVSpreadHeader h;
    h.headerType = ReadHeaderType(ctx.file);
    const int count = ReadInt(ctx);
    for (int i = 0; i < count; ++i)
        h.texts.push_back(ReadQuoted(ctx));
    return h;
}

void ReadMainSpreadRecord(const DefinitionReadContext& ctx, std::vector<CSKQVMainSpreadArray>& mainSpreads)
{
    const std::string command = ctx.file.ReadIdentifier();
    SkipBlanksInLine(ctx.file);
    if (PeekInLine(ctx.file) == ',')
        ctx.file.GetChar();
    const int index = RDKEYGetBDLCommandIndex(command.c_str(), 0);
    // The command index counts from 1 and the vector from 0: index 1 goes to element 0, and with
    // five elements index 6 fails. The vector must already have its full size, as this function
    // adds no element to it.
    if (index == kRDKEYNotFound || index < 1 || index > static_cast<int>(mainSpreads.size()))
        ctx.Fail(TextFileError::kInvalidCommandKeyword, command);
    const int entry = ReadInt(ctx);
    std::string label = ReadQuoted(ctx);
    const int value = ReadInt(ctx);
    mainSpreads[static_cast<std::size_t>(index - 1)].AddPair(entry, std::move(label), value);
}

// Finds the key of a definition by its name. NOTIMP gives 10000 and an unknown name 9999. Kind -1
// searches spreadsheets and then pictures, so a spreadsheet wins over a picture of the same name;
// among equal names in one list the first wins.
int LookupDefinitionKeyByName(const DefinitionReadContext& ctx, int kind, const std::string& name)
{
    if (name == "NOTIMP")
        return 10000;
    int key = 9999;
    if ((kind == SK_SPREAD || kind == -1) && ctx.dialogSpreads)
        for (const CSKQVSpread& spread : *ctx.dialogSpreads)
            if (spread.name == name) {
                key = spread.key;
                break;
            }
    if (key == 9999 && (kind == SK_PICTURE || kind == -1) && ctx.dialogPictures)
        for (const CSKQVPicture& picture : *ctx.dialogPictures)
            if (picture.name == name) {
                key = picture.key;
                break;
            }
    return key;
}

// ---- Open CASE groups --------------------------------------------------

void CaseStack::Reset()
{
    m_root = nullptr;
    m_open = {};
    m_depth = 0;
}

// Starts a window with its root case as the one open group, which is depth 1. The stack keeps a
// pointer to the case without owning it, so the case must stay in place until EndWindow.
void CaseStack::OpenRoot(CSKCase& root)
{
    Reset();
    root.isRootCase = 1;
    m_root = &root;
    m_depth = 1;
}

void CaseStack::OpenCase(const DefinitionReadContext& ctx)
{
    // The first CASE of a window goes into m_open[1] and raises the depth to 2. Checking the depth
    // first keeps the index inside the array.
    if (m_depth > kSlots - 1)
        ctx.Fail(TextFileError::kCaseNestingTooDeep, "");
    if (m_depth < 1)
        ctx.Fail(TextFileError::kEndcaseWithoutCase, "");
    // Read before the stack is touched, so a fault in the record leaves the depth as it was.
    CSKCase c = ReadCaseRecord(ctx);
    m_open[static_cast<std::size_t>(m_depth)] = std::move(c);
    ++m_depth;
}

void CaseStack::CloseCase(const DefinitionReadContext& ctx)
{
    if (m_depth < 1)
        ctx.Fail(TextFileError::kEndcaseWithoutCase, "");
    --m_depth;
    // The closed group moves into its parent and leaves an empty case in the slot for the next
    // CASE. An ENDCASE without a CASE closes the root, taking the depth from 1 to 0; the next item
    // or EndWindow then reports it.
    if (m_depth >= 1) {
        CSKCase& parent = slot(m_depth - 1);
        parent.hasNestedCases = 1;
        parent.nestedCases.Add(std::exchange(m_open[static_cast<std::size_t>(m_depth)], CSKCase{}));
    }
}

// The reference is good until the next CASE or ENDCASE, so it is fetched anew for each item.
CSKCase& CaseStack::Innermost(const DefinitionReadContext& ctx)
{
    if (m_depth < 1 || !m_root)
        ctx.Fail(TextFileError::kEndcaseWithoutCase, "");
    return slot(m_depth - 1);
}

void CaseStack::EndWindow(const DefinitionReadContext& ctx)
{
    // The depth is saved and the stack cleared before the check, so the stack is empty even when
    // Fail throws. A balanced window ends at depth 1, with just the root open.
    const int depth = m_depth;
    Reset();
    if (depth != 1)
        ctx.Fail(TextFileError::kEndcaseWithoutCase, "");
}

// Returns false without reading anything when the heading is not one of these, so that the caller
// can still read the record as its own kind.
bool ReadCommonItem(const DefinitionReadContext& ctx, CaseStack& cases, int heading)
{
    switch (heading) {
    case SK_LABEL: {
        // The group is fetched before the record is read, so an item without an open group is
        // reported ahead of any fault inside it.
        CSKCase& target = cases.Innermost(ctx);
        target.labels.Add(ReadLabelRecord(ctx));
        return true;
    }
    case SK_LINE: {
        CSKCase& target = cases.Innermost(ctx);
        target.lines.Add(ReadLineRecord(ctx));
        return true;
    }
    case SK_CASE:
        cases.OpenCase(ctx);
        return true;
    case SK_ENDCASE:
        cases.CloseCase(ctx);
        return true;
    default:
        return false;
    }
}
