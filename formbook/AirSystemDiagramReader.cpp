// The text reader of the air-system diagram definitions.
//
// The file: an optional FILE_STRUCT_VERSION record, the top-level SPREAD,
// ICONINSTALL and ICONCASE records, then the DIAGWIN records, each followed by
// its items, and END. Headings, value words and the item records are those of
// the dialog definitions (DialogReader.h); DIAGWIN, RECT, ICONINSTALL and
// ICONCASE are this file's own.
#include "formbook/AirSystemDiagrams.h"

#include "common/IOException.h"
#include "common/MessageBox.h"
#include "common/QVTextFile.h"
#include "formbook/Definitions.h"
#include "formbook/DialogReader.h"
#include "platform/kevrin32/Kevrin32.h"

#include <exception>

namespace {

// A command and keyword resolved in a keyword set; error 27 naming the
// command when either name is unknown.
BDLInfoQuery ResolveNames(
    const DefinitionReadContext& ctx, const std::string& command, int keywordSet, const std::string& keyword)
{
    BDLInfoQuery query;
    query.commandName = command.c_str();
    query.keywordName = keyword.c_str();
    if (!GetBDLInfo(&query, keywordSet))
        ctx.Fail(TextFileError::kInvalidCommandKeywordControl, command);
    query.commandName = nullptr;
    query.keywordName = nullptr;
    return query;
}

CSKDiagWin ReadDiagWinRecord(const DefinitionReadContext& ctx)
{
    CSKDiagWin win;
    win.id = ctx.file.ReadLong();
    win.number2 = ctx.file.ReadLong();
    win.number3 = ctx.file.ReadLong();
    win.reserved = 0;
    win.diagramKey = ctx.file.ReadLong();
    return win;
}

CBtnInstallInfo ReadIconInstallRecord(const DefinitionReadContext& ctx)
{
    CQVTextFile& file = ctx.file;
    CBtnInstallInfo info;
    info.id = file.ReadLong();
    info.number2 = file.ReadLong();
    const std::string key = ReadComKeyRef(file);
    file.SkipDelimiters();
    // The key NONE has no database ID and no number after it.
    if (key != "NONE") {
        info.databaseKey = static_cast<int>(ResolveDatabaseKey(ctx, key));
        info.number3 = file.ReadLong();
    }
    info.number4 = file.ReadLong();
    info.number5 = file.ReadLong();
    const int count = file.ReadLong();
    info.allConditions = ReadWord(file) == "AND" ? 1 : 0;
    if (count < 1 || count > kMaxInstallConditions)
        ctx.Fail(TextFileError::kConditionCount, std::to_string(count));
    info.conditionCount = count;
    for (int i = 0; i < count; ++i) {
        InstallCondition& c = info.conditions[static_cast<std::size_t>(i)];
        const std::string command = ReadWord(file);
        c.keywordSet = file.ReadLong();
        const std::string keyword = ReadWord(file);
        c.arrayIndex = file.ReadLong();
        // The condition tests the keyword as the first keyword set numbers
        // it, whatever set the record names.
        const BDLInfoQuery names = ResolveNames(ctx, command, 1, keyword);
        c.commandIndex = names.commandIndex;
        c.keywordIndex = names.keywordIndex;
        c.op = ReadOperator(file);
        c.valueSource = ReadValueSource(file);
        switch (c.valueSource) {
        case kSourceValue:
            c.value = file.ReadFloat();
            break;
        case kSourceSymbolIndex: {
            const std::string symbol = file.ReadQuotedString(true);
            c.symbolIndex = GetBDLSymbolIndex(names.symbolType, symbol.c_str());
            break;
        }
        case kSourceRequired:
            c.value = kRequiredMarker;
            break;
        case kSourceUnused:
            c.value = kUnusedMarker;
            break;
        case kSourceNoDefault:
            c.value = kNoDefaultMarker;
            break;
        case kSourceUnfilled:
            c.value = kUnfilledMarker;
            break;
        default: // the default value: nothing to read
            break;
        }
    }
    return info;
}

// One ICONCASE record may define several lists.
void ReadIconCaseRecord(const DefinitionReadContext& ctx, CIconCaseArrayArray& lists)
{
    CQVTextFile& file = ctx.file;
    const int count = file.ReadLong();
    for (int n = 0; n < count; ++n) {
        CIconCaseArray list;
        list.id = file.ReadLong();
        const std::string command = ReadWord(file);
        list.keywordSet = file.ReadLong();
        const std::string keyword = ReadWord(file);
        list.arrayIndex = file.ReadLong();
        const BDLInfoQuery names = ResolveNames(ctx, command, list.keywordSet, keyword);
        list.commandIndex = names.commandIndex;
        list.keywordIndex = names.keywordIndex;
        const int cases = file.ReadLong();
        for (int m = 0; m < cases; ++m) {
            CIconCase iconCase;
            iconCase.value = file.ReadFloat();
            for (std::string& text : iconCase.texts)
                text = file.ReadQuotedString(true);
            list.Add(std::move(iconCase));
        }
        lists.Add(std::move(list));
    }
}

bool IsDiagramControl(int heading)
{
    switch (heading) {
    case SK_BUTTON:
    case SK_ICONBUTTON:
    case SK_STATIC:
    case SK_SPREAD:
    case SK_PICTURE:
        return true;
    default:
        return false;
    }
}

// The items of the window just read, up to the heading that ends them (a
// window heading or END), which is returned.
int ReadWindowItems(const DefinitionReadContext& ctx, CaseStack& cases, CSKCase& rootCase, std::string& word)
{
    cases.OpenRoot(rootCase);
    int heading = ReadRecordHeading(ctx.file, word);
    while (heading >= SK_LABEL) {
        if (!ReadCommonItem(ctx, cases, heading)) {
            if (heading == SK_RECT) {
                CSKCase& open = cases.Innermost(ctx);
                open.rects.Add(ReadRectRecord(ctx));
            } else if (IsDiagramControl(heading)) {
                CSKCase& open = cases.Innermost(ctx);
                open.controls.Add(ReadControlRecord(ctx, heading));
            } else {
                ctx.file.ThrowError(TextFileError::kInvalidControlHeading, word);
            }
        }
        heading = ReadRecordHeading(ctx.file, word);
    }
    cases.EndWindow(ctx);
    return heading;
}

// False when the file holds no record before END (after the message).
bool ParseRecords(DefinitionReadContext& ctx, CAirSystemDiagramData& root)
{
    CQVTextFile& file = ctx.file;
    CaseStack cases;
    std::string word; // of the last heading
    int heading = ReadRecordHeading(file, word);
    if (heading == SK_FILE_STRUCT_VERSION) {
        ctx.version = file.ReadLong();
        heading = ReadRecordHeading(file, word);
    }
    if (heading == SK_END) {
        ShowMessageBox("Unexpected 'END' in reading Screen Data", "Formbook", mbox::kOk | mbox::kIconError);
        return false;
    }

    while (heading != SK_END) {
        switch (heading) {
        case SK_SPREAD:
            root.spreads.Add(ReadSpreadRecord(ctx, true));
            heading = ReadRecordHeading(file, word);
            break;
        case SK_ICONINSTALL:
            root.installInfos.Add(ReadIconInstallRecord(ctx));
            heading = ReadRecordHeading(file, word);
            break;
        case SK_ICONCASE:
            ReadIconCaseRecord(ctx, root.iconCases);
            heading = ReadRecordHeading(file, word);
            break;
        case SK_DIAGWIN:
            root.diagWins.Add(ReadDiagWinRecord(ctx));
            heading = ReadWindowItems(ctx, cases, root.diagWins.items.back().rootCase, word);
            break;
        default:
            // An item, or a heading of the dialog definitions, with no
            // diagram window to belong to.
            file.ThrowError(TextFileError::kInvalidControlHeading, word);
        }
    }
    return true;
}

} // namespace

bool ParseAirSystemDiagramDefinitions(CAirSystemDiagramData& root, const std::string& textPath, int /*uniqueIds*/)
{
    CQVTextFile file;
    std::error_code error;
    if (!file.OpenFile(textPath, CQVTextFile::modeRead, &error, ';')) {
        ShowMessageBox(textPath + "\nThe file cannot be opened: " + error.message(), "File Exception",
            mbox::kOk | mbox::kIconError);
        return false;
    }
    DefinitionReadContext ctx(file, StripDirectory(textPath));
    // Windows name the spreadsheets of this file ("AirSystem") and those of
    // the dialog definitions in force ("Quovela").
    ctx.diagramSpreads = &root.spreads;
    const CScrnKeyData* dialogs = nullptr;
    Formbook_GetScrnkeyData(&dialogs);
    ctx.dialogSpreads = &dialogs->spreads;
    ctx.dialogPictures = &dialogs->pictures;
    try {
        return ParseRecords(ctx, root);
    } catch (const CQVFileException& e) {
        ReportTextFileError(e, "File Exception");
    } catch (const CQVEndOfFile&) {
        // Records may be missing at the end: say so rather than load them.
        ShowMessageBox(textPath + "\nUnexpected end of file: the definitions end without END.", "File Exception",
            mbox::kOk | mbox::kIconError);
    } catch (const CQVIOException& e) {
        ShowMessageBox(textPath + "\n" + e.what(), "File Exception", mbox::kOk | mbox::kIconError);
    } catch (const std::exception&) {
        ShowMessageBox("Unexpected error Reading Screen Data", "Formbook", mbox::kOk | mbox::kIconError);
    }
    return false;
}
