/*
 * Parses a dialog-definition text into a CScrnKeyData, record by record: a heading word selects
 * the reader of the items that follow it. ParseDialogDefinitions wraps ReadDialogDefinitionText
 * and turns exceptions into message boxes; the latter opens the file and runs a DialogParser over
 * it. The parser's loop takes spreadsheet records itself and hands window records to readWindow,
 * which stores the window first and then gathers its items and CASE groups through a CaseStack.
 * readWindow returns the heading that ended the window, so the loop carries on with that one.
 * Spreadsheets have to come before the controls that name them, because names are looked up in the
 * root as filled so far.
 */
#include "formbook/DialogDefinitions.h"

#include "common/IOException.h"
#include "common/MessageBox.h"
#include "common/QVTextFile.h"
#include "formbook/Definitions.h"
#include "formbook/DialogReader.h"
#include "platform/kevrin32/Kevrin32.h"

#include <exception>
#include <system_error>

namespace {

constexpr const char* kFileExceptionCaption = "File Exception";

// The largest height and width one sort of window may have, with the error code for each breach.
// Windows marked scalable get codes of their own for the same limits.
struct WindowLimits
{
    int height;
    int width;
    int heightError;
    int widthError;
    int scalableHeightError;
    int scalableWidthError;
};

// The limits themselves are allowed: a dialog of height 580 passes and one of 581 fails.
constexpr WindowLimits kDialogLimits{580, 780, TextFileError::kWindowHeight580, TextFileError::kWindowWidth780,
    TextFileError::kScalableWindowHeight580, TextFileError::kScalableWindowWidth780};
constexpr WindowLimits kSheetLimits{510, 760, TextFileError::kWindowHeight510, TextFileError::kWindowWidth760,
    TextFileError::kScalableWindowHeight510, TextFileError::kScalableWindowWidth760};

// Null until a source is registered; the parser then works without diagram spreadsheets.
AirSystemSpreadSource g_airSystemSpreads = nullptr;

int ReadInt(const DefinitionReadContext& ctx) { return ctx.file.ReadLong(); }

int ReadDefinedId(const DefinitionReadContext& ctx)
{
    const int id = ReadInt(ctx);
    // The record being read is not in the root yet, so its ID cannot clash with itself. An unset
    // isIdUnique switches the test off, whatever uniqueIds says.
    if (ctx.uniqueIds && ctx.isIdUnique && !ctx.isIdUnique(id))
        ctx.Fail(TextFileError::kNonUniqueControlID, std::to_string(id));
    return id;
}

// A title binding. The command name NONE binds nothing: the binding keeps
// the command and keyword index 10000 and no further title items follow.
void ReadCaptionBinding(const DefinitionReadContext& ctx, CaptionBinding& binding, int recordId)
{
    // All four items stand in the text even when the command is NONE, so they are read before the
    // command is looked at.
    const std::string command = ReadWord(ctx.file);
    const int keywordSet = ReadInt(ctx);
    const std::string keyword = ReadWord(ctx.file);
    binding.arrayIndex = ReadInt(ctx);
    if (command == "NONE") {
        binding.commandIndex = kRDKEYBindsNothing;
        binding.keywordIndex = kRDKEYBindsNothing;
        return;
    }
    const BDLBinding b = ResolveBinding(ctx, command, keywordSet, keyword);
    binding.commandIndex = b.commandIndex;
    binding.keywordIndex = b.keywordIndex;
    binding.keywordType = b.keywordType;
    binding.arraySize = b.arraySize;
    binding.symbolType = b.symbolType;
    binding.unitsIndex = b.unitsIndex;
    // Keyword index 9994 is exempt from the size check. Otherwise the size itself is still a good
    // index: with arraySize 3, index 3 passes and 4 fails.
    if (b.keywordIndex != 9994 && binding.arrayIndex > b.arraySize)
        ctx.Fail(TextFileError::kArrayIndexExceedsSize, std::to_string(recordId));
}

void ReadCaptionTexts(const DefinitionReadContext& ctx, CaptionBinding& binding)
{
    binding.decimals = ReadInt(ctx);
    binding.unitsFlag = ReadInt(ctx);
    binding.text = ctx.file.ReadQuotedString(true);
}

// The items a dialog window and a tabbed sheet share.
template <class Window>
void ReadWindowItems(const DefinitionReadContext& ctx, Window& w, int& secondNumber, const WindowLimits& limits)
{
    w.id = ReadDefinedId(ctx);
    // The second number of the record lands in a different field for each caller: number2 of a
    // dialog window, topicHelpId of a sheet.
    secondNumber = ReadInt(ctx);
    w.number3 = ReadInt(ctx);
    w.x = ReadInt(ctx);
    w.y = ReadInt(ctx);
    w.height = ReadInt(ctx);
    w.width = ReadInt(ctx);
    w.scalable = ReadInt(ctx);
    const std::string id = std::to_string(w.id);
    // The scalable flag must have been read by now, because it picks the error code; the limit is
    // the same either way.
    if (w.height > limits.height)
        ctx.Fail(w.scalable ? limits.scalableHeightError : limits.heightError, id);
    if (w.width > limits.width)
        ctx.Fail(w.scalable ? limits.scalableWidthError : limits.widthError, id);
    w.commandIndex = ResolveCommand(ctx, ReadWord(ctx.file));
    w.caption = ctx.file.ReadQuotedString(true);
    ReadCaptionBinding(ctx, w.bindingA, w.id);
    // The first title's texts and the whole second title follow only when the first title binds
    // something. Reading them after NONE would take items that belong to the next record.
    if (w.bindingA.commandIndex != kRDKEYBindsNothing) {
        ReadCaptionTexts(ctx, w.bindingA);
        ReadCaptionBinding(ctx, w.bindingB, w.id);
        if (w.bindingB.commandIndex != kRDKEYBindsNothing)
            ReadCaptionTexts(ctx, w.bindingB);
    }
}

CSKDlgWin ReadDialogWindowRecord(const DefinitionReadContext& ctx, int heading)
{
    CSKDlgWin w;
    w.modal = heading == SK_MODDLG ? 1 : 0;
    ReadWindowItems(ctx, w, w.number2, kDialogLimits);
    return w;
}

CSKTabDlgSheet ReadTabSheetRecord(const DefinitionReadContext& ctx, int heading)
{
    CSKTabDlgSheet s;
    s.modal = heading == SK_MODTABDLG ? 1 : 0;
    ReadWindowItems(ctx, s, s.topicHelpId, kSheetLimits);
    return s;
}

CSKTabDlgPage ReadTabPageRecord(const DefinitionReadContext& ctx)
{
    CSKTabDlgPage p;
    p.id = ReadDefinedId(ctx);
    p.topicHelpId = ReadInt(ctx);
    p.number3 = ReadInt(ctx);
    // A version 1 text has no display condition here; reading one would take the command word that
    // comes next.
    if (ctx.version > 1)
        p.displayCondition = ReadInt(ctx);
    p.commandIndex = ResolveCommand(ctx, ReadWord(ctx.file));
    p.caption = ctx.file.ReadQuotedString(true);
    return p;
}

// Unlike a tab page, a sub-page has no command word between its numbers and its caption.
CSKSubTabDlgPage ReadSubTabPageRecord(const DefinitionReadContext& ctx)
{
    CSKSubTabDlgPage p;
    p.id = ReadDefinedId(ctx);
    p.topicHelpId = ReadInt(ctx);
    p.number3 = ReadInt(ctx);
    if (ctx.version > 1)
        p.displayCondition = ReadInt(ctx);
    p.caption = ctx.file.ReadQuotedString(true);
    return p;
}

// The control headings a window of this text may hold. ICONBUTTON is refused here, although
// ReadControlRecord has a branch for it.
bool IsDialogControl(int heading)
{
    switch (heading) {
    case SK_EDIT:
    case SK_COMBO:
    case SK_BUTTON:
    case SK_CHECKBOX:
    case SK_RADIOFIRST:
    case SK_RADIONEXT:
    case SK_STATIC:
    case SK_SPREAD:
    case SK_PICTURE:
        return true;
    default:
        return false;
    }
}

bool IsWindowHeading(int heading)
{
    return heading == SK_MODDLG || heading == SK_NONMODDLG || heading == SK_MODTABDLG || heading == SK_NONMODTABDLG ||
        heading == SK_TABPAGE || heading == SK_SUBTABPAGE;
}

// One parse of one file. It holds references to the root and the file, so both must outlive it,
// and the ID test captures this, so a parser must not be copied or moved.
class DialogParser
{
public:
    DialogParser(CScrnKeyData& root, CQVTextFile& file, const std::string& textPath, int uniqueIds)
        : m_root(root), m_file(file), m_ctx(file, StripDirectory(textPath))
    {
        m_ctx.uniqueIds = uniqueIds;
        m_ctx.isIdUnique = [this](int id) { return IsControlIDUnique(m_root, id); };
        // These point at the arrays being filled, so a lookup by name finds what has been read up
        // to that moment.
        m_ctx.dialogSpreads = &m_root.spreads;
        m_ctx.dialogPictures = &m_root.pictures;
        // The source is asked once per parse; one registered later has no effect on a parser
        // already built.
        m_ctx.diagramSpreads = g_airSystemSpreads ? g_airSystemSpreads() : nullptr;
    }

    // False after the message of an END where the first record belongs.
    bool Run()
    {
        int heading = nextHeading();
        // The version record is optional and is accepted as the first record alone. Without it the
        // context keeps its initial version.
        if (heading == SK_FILE_STRUCT_VERSION) {
            m_ctx.version = m_file.ReadLong();
            heading = nextHeading();
        }
        if (heading == SK_END) {
            ShowMessageBox("Unexpected 'END' in reading Screen Data", "Formbook", mbox::kOk | mbox::kIconError);
            return false;
        }
        while (heading != SK_END) {
            switch (heading) {
            case SK_SPREAD:
                // Outside a window SPREAD defines a spreadsheet; among a window's items the same
                // heading is a control that refers to one.
                m_root.spreads.Add(ReadSpreadRecord(m_ctx, false));
                heading = nextHeading();
                continue;
            case SK_SPREADHEADER:
                m_root.spreadHeaders.Add(ReadSpreadHeaderRecord(m_ctx));
                heading = nextHeading();
                continue;
            case SK_MAINSPREAD:
                ReadMainSpreadRecord(m_ctx, m_root.mainSpreads);
                heading = nextHeading();
                continue;
            default:
                break;
            }
            // Items, a DIAGWIN or a second FILE_STRUCT_VERSION have no
            // window to belong to here.
            if (!IsWindowHeading(heading))
                m_file.ThrowError(TextFileError::kInvalidControlHeading, m_word);
            heading = readWindow(heading);
        }
        // Runs after the closing END, when every sheet has its pages and controls; a fault thrown
        // earlier skips it.
        m_root.tabSheets.InitBottomCtrlY();
        return true;
    }

private:
    int nextHeading() { return ReadRecordHeading(m_file, m_word); }

    // Reads a window record and its items; returns the heading that ended
    // them (a window record or END).
    int readWindow(int heading)
    {
        CSKCase* rootCase = nullptr;
        switch (heading) {
        case SK_MODDLG:
        case SK_NONMODDLG: {
            // The window goes into the root before its items are read, and the items are written
            // to the stored copy. The pointer taken here stays good because nothing more is added
            // to this array until the window has ended.
            const int at = m_root.dlgWins.Add(ReadDialogWindowRecord(m_ctx, heading));
            rootCase = &m_root.dlgWins.ElementAt(at).rootCase;
            break;
        }
        case SK_MODTABDLG:
        case SK_NONMODTABDLG:
            m_sheet = m_root.tabSheets.Add(ReadTabSheetRecord(m_ctx, heading));
            // A new sheet starts without a page, so a SUBTABPAGE ahead of its first TABPAGE fails
            // instead of joining a page of the sheet before.
            m_page = -1;
            rootCase = &m_root.tabSheets.ElementAt(m_sheet).rootCase;
            break;
        case SK_TABPAGE: {
            // The record is read before the check for a sheet so that the message can name the
            // page's ID.
            CSKTabDlgPage page = ReadTabPageRecord(m_ctx);
            if (m_sheet < 0)
                m_ctx.Fail(TextFileError::kNoTabDialog, std::to_string(page.id));
            CSKTabDlgSheet& sheet = m_root.tabSheets.ElementAt(m_sheet);
            m_page = sheet.pages.Add(std::move(page));
            rootCase = &sheet.pages.ElementAt(m_page).rootCase;
            break;
        }
        case SK_SUBTABPAGE: {
            CSKSubTabDlgPage sub = ReadSubTabPageRecord(m_ctx);
            if (m_sheet < 0 || m_page < 0)
                m_ctx.Fail(TextFileError::kNoTabDialog, std::to_string(sub.id));
            CSKTabDlgPage& page = m_root.tabSheets.ElementAt(m_sheet).pages.ElementAt(m_page);
            const int at = page.subPages.Add(std::move(sub));
            rootCase = &page.subPages.ElementAt(at).rootCase;
            break;
        }
        default:
            m_file.ThrowError(TextFileError::kInvalidControlHeading, m_word);
        }

        m_cases.OpenRoot(*rootCase);
        heading = nextHeading();
        // Window headings and END have codes below SK_LABEL, so they end the loop and are left for
        // the caller.
        while (heading >= SK_LABEL) {
            if (!ReadCommonItem(m_ctx, m_cases, heading)) {
                if (!IsDialogControl(heading))
                    m_file.ThrowError(TextFileError::kInvalidControlHeading, m_word);
                // The control goes to the innermost open CASE, or to the window's root case when
                // none is open.
                CSKCase& target = m_cases.Innermost(m_ctx);
                target.controls.Add(ReadControlRecord(m_ctx, heading));
            }
            heading = nextHeading();
        }
        // Fails when a CASE is still open or there was one ENDCASE too many.
        m_cases.EndWindow(m_ctx);
        return heading;
    }

    CScrnKeyData& m_root;
    CQVTextFile& m_file;
    DefinitionReadContext m_ctx;
    CaseStack m_cases;
    std::string m_word; // the last heading word
    int m_sheet = -1; // the current tabbed sheet of this parse
    int m_page = -1; // its current page
};

} // namespace

void SetAirSystemSpreadSource(AirSystemSpreadSource source) { g_airSystemSpreads = source; }

// With window 100 in the root, a control numbered 100 fails the test. Two controls numbered 205
// both pass if no window, sheet or page has that number, since controls are not searched.
bool IsControlIDUnique(const CScrnKeyData& root, int id)
{
    for (const CSKDlgWin& w : root.dlgWins)
        if (w.id == id)
            return false;
    for (const CSKTabDlgSheet& s : root.tabSheets) {
        if (s.id == id)
            return false;
        for (const CSKTabDlgPage& p : s.pages)
            if (p.id == id)
                return false;
    }
    return true;
}

bool ReadDialogDefinitionText(CScrnKeyData& root, const std::string& textPath, int uniqueIds)
{
    CQVTextFile file;
    std::error_code error;
    if (!file.OpenFile(textPath, CQVTextFile::modeRead, &error, ';'))
        throw CQVIOException(CQVIOException::CauseFromErrno(error.value()), textPath, error.value(), error.message());
    DialogParser parser(root, file, textPath, uniqueIds);
    return parser.Run();
}

bool ParseDialogDefinitions(CScrnKeyData& root, const std::string& textPath, int uniqueIds)
{
    // Handlers are tried in order, so the general std::exception has to stay last or it would take
    // faults that have a message of their own.
    try {
        return ReadDialogDefinitionText(root, textPath, uniqueIds);
    } catch (const CQVFileException& e) {
        ReportTextFileError(e, kFileExceptionCaption);
    } catch (const CQVEndOfFile&) {
        ShowMessageBox(textPath + "\nUnexpected end of file: the definitions end without END.", kFileExceptionCaption,
            mbox::kOk | mbox::kIconError);
    } catch (const CQVIOException& e) {
        ShowMessageBox(textPath + "\n" + e.what(), kFileExceptionCaption, mbox::kOk | mbox::kIconError);
    } catch (const std::exception&) {
        ShowMessageBox("Unexpected error Reading Screen Data", "Formbook", mbox::kOk | mbox::kIconError);
    }
    // Reached after each of the messages above; the false for a leading END comes from the return
    // inside the try block.
    return false;
}
