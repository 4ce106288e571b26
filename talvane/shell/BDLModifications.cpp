// The one road every edit of the BDL model takes: the processing right
// after an edit (errors, confirmation, required values, the project marked
// modified), the refresh after a batch of edits (tree, geometry, views and
// open dialogs), and the prompting for required values.
#include "talvane/shell/MainFrame.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "modax/Modax32.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/BDLModel.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/EditState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/KeywordTypeTests.h"
#include "talvane/services/RequiredData.h"
#include "talvane/shell/QV2Doc.h"
#include "talvane/uikit/EditFunnel.h"
#include "talvane/workspace/TreeViewProject.h"

#include <QApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

using talvane::EditFunnel;
using talvane::EditSnapshot;
using talvane::EvaluateOnEdit;
using talvane::PromptingRequiredData;
using namespace talvane::shell;

namespace {

// UI strings of the edits (group 10).
constexpr int kGroup = 10;
constexpr int kErrorsIntro = 10;
constexpr int kErrorsCount = 11;
constexpr int kConfirmText1 = 12;
constexpr int kConfirmText2 = 13;
constexpr int kLinkedTypeText = 16;
constexpr int kLinkedTypeCaption = 17;
constexpr int kConfirmEditCaption = 18;
constexpr int kConfirmCaption = 55;
constexpr int kTooManyMods = 56;
constexpr int kErrorsQuestion = 100;
constexpr int kConfirmEditFirst = 103;
constexpr int kRequiredNotAvailable = 299;

// Queue records: a count, then seven words each.
constexpr int kModWords = 7;
constexpr int kModCommand = 1;
constexpr int kModKeyword = 2;
constexpr int kModElement = 3;
constexpr int kModReference = 4;
// A queue longer than this is reported before the refresh.
constexpr int kMaxQuietMods = 4999;
// The water-side module.
constexpr int kWaterSideModule = 3;
// The predefined-symbol holder command.
constexpr int kPredefinedHolderCommand = 4;
// The data status the building database records DetailedModelEdits with.
constexpr int kUserStatus = 7;

std::string ui(int index) { return bdlmodel::uiText(kGroup, index); }

const int* record(const int* mods, int i) { return mods + 1 + i * kModWords; }

// The commands whose predefined symbol lists wait to be evaluated again.
std::vector<long>& pendingPredefinedCommands()
{
    static std::vector<long> list;
    return list;
}

// The component's TYPE symbol: 0 without a TYPE or when it cannot be read.
// A command without a TYPE keyword counts as having its TYPE defined.
int readType(int command, int reference, bool& defined)
{
    const int typeKeyword = BDLExpGetTypeCommandKeywordIdx(command);
    defined = typeKeyword <= 0;
    if (typeKeyword <= 0)
        return 0;
    std::int32_t value = 0;
    if (BDLRetrieveData(command, typeKeyword, &value, reference, -1, 0, -1, -1, -1, 0, 2) == 0)
        return 0;
    float asFloat = 0;
    std::memcpy(&asFloat, &value, sizeof asFloat);
    if (IsBDLReservedValue(asFloat) != 0)
        return 0;
    defined = value > 0;
    return defined ? value : 0;
}

bool isOneOf(const QObject* o, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (o->inherits(n))
            return true;
    return false;
}

// The record a call adds when the processor reported errors: their count.
// When the errors came one by one (with their component) it says no more.
bool isErrorCountRecord(const int* record)
{
    const char* text = reinterpret_cast<const char*>(record + 3);
    return record[0] == 0 && record[1] == 0 && record[2] == 0 &&
        std::string_view(text, strnlen(text, 128)).find(": the processor found ") != std::string_view::npos;
}

// The processor's error records of the latest call, as the document keeps
// errors and as the error box lists them; the count records are passed over
// when skipCounts is set. Returns the number taken.
int processorErrors(std::vector<talvane::shell::BDLErrorStore>& out, std::string& list, bool skipCounts)
{
    int taken = 0;
    const int count = BDLExpGetNumBDLErrors();
    for (int i = 0; i < count; ++i) {
        const int* record = BDLExpGetBDLErrorStruct(i);
        if (!record || (skipCounts && isErrorCountRecord(record)))
            continue;
        talvane::shell::BDLErrorStore e;
        e.type = 4;
        e.value1 = record[0];
        e.value2 = record[2];
        const char* text = reinterpret_cast<const char*>(record + 3);
        e.message.assign(text, strnlen(text, 128));
        while (!e.message.empty() && e.message.back() == ' ')
            e.message.pop_back();
        out.push_back(std::move(e));
        ++taken;
    }
    // The box's lines, in the words of the value operations: one a record.
    std::string all;
    AppendBDLErrorMessages(all);
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < all.size();) {
        const std::size_t end = all.find('\n', from);
        lines.push_back(all.substr(from, end == std::string::npos ? std::string::npos : end + 1 - from));
        from = end == std::string::npos ? all.size() : end + 1;
    }
    if (static_cast<int>(lines.size()) != count) {
        list += all; // a message of several lines: every record's, as they stand
        return taken;
    }
    for (int i = 0; i < count; ++i) {
        const int* record = BDLExpGetBDLErrorStruct(i);
        if (record && !(skipCounts && isErrorCountRecord(record)))
            list += lines[static_cast<std::size_t>(i)];
    }
    return taken;
}

// The errors the person chose to go on with are kept with the project's
// other errors, so that Check Building Description lists them until they are
// fixed; an error listed already is not added again.
void keepErrors(talvane::shell::ProjectDocument* project, const std::vector<talvane::shell::BDLErrorStore>& errors)
{
    auto* document = dynamic_cast<CQV2Doc*>(project);
    if (!document)
        return;
    auto& store = document->BDLErrors();
    for (const auto& e : errors) {
        const bool listed = std::any_of(store.begin(), store.end(), [&](const talvane::shell::BDLErrorStore& k) {
            return k.value1 == e.value1 && k.value2 == e.value2 && k.message == e.message;
        });
        if (!listed)
            store.push_back(e);
    }
}

// The errors the processor reports one by one while an edit is evaluated
// (a window past its wall's edge, ...), with their component; warnings are
// not kept.
std::vector<talvane::shell::BDLErrorStore>* g_reported = nullptr;

int collectReportedError(int severity)
{
    const BDLExpErrorStruct* record = BDLExpGetErrorStruct();
    if (!record || severity == 2 || !g_reported)
        return 0;
    g_reported->push_back(talvane::shell::ErrorStoreFrom(*record));
    return 0;
}

// Evaluates what the queued changes reach. The processor checks every
// component whose values changed as it does when input is read; what it
// reports is gathered, the error callback in force put back after.
std::vector<talvane::shell::BDLErrorStore> evaluateEdit()
{
    std::vector<talvane::shell::BDLErrorStore> reported;
    int maxStatus = 2;
    const TamselErrorCallback before = BDLExpGetErrorStructInfo(&maxStatus);
    BDLExpSetErrorStructInfo(&collectReportedError, maxStatus);
    g_reported = &reported;
    BDLExpEvalAllDependencies(0, 0, 0, 0);
    g_reported = nullptr;
    BDLExpSetErrorStructInfo(before, maxStatus);
    return reported;
}

// A reported error as the processor-error box lists it.
std::string reportedErrorText(const talvane::shell::BDLErrorStore& e)
{
    std::string text;
    if (e.value1 > 0) {
        text += bdlmodel::componentTypeName(e.value1);
        text += " '";
        text += e.value2 > 0 ? BDLExpSymbolIndexToName(e.value2) : std::string();
        text += "':  ";
    }
    return text + e.message + "\n";
}

} // namespace

// ---- Processing ----------------------------------------------------------------

bool CMainFrame::ProcessBDLModifications(QWidget* window, bool confirm)
{
    EditSnapshot::Attach();
    bool result = true;
    // Values are stored when they are set: what the queued changes reach is
    // evaluated now, so that its errors are shown with the edit's.
    std::vector<BDLErrorStore> reported;
    if (EvaluateOnEdit() && !PromptingRequiredData() && BDLExpGetNumBDLMods() > 0)
        reported = evaluateEdit();
    // The errors of the edit, kept when the person goes on with it.
    std::vector<BDLErrorStore> kept;
    std::string list;
    int errors = processorErrors(kept, list, !reported.empty());
    for (const BDLErrorStore& e : reported) {
        list += reportedErrorText(e);
        kept.push_back(e);
        ++errors;
    }
    if (errors > 0) {
        const std::string text =
            ui(kErrorsIntro) + std::to_string(errors) + ui(kErrorsCount) + list + ui(kErrorsQuestion);
        result = ShowMessageBox(text, {}, mbox::kOkCancel | mbox::kIconError) == reply::kCancel;
        if (result)
            keepErrors(GetActiveDocument(), kept);
    }
    const int* mods = BDLExpGetBDLMods();
    if (PromptingRequiredData()) {
        // Inside the prompting of required values the component is
        // evaluated and its edits installed when its dialog ends; an edit
        // the person gave back is given back now.
        if (!result)
            EditSnapshot::Restore();
        return result;
    }
    if (mods && result) {
        QWidget* prompting = window ? window : CurrentView() ? CurrentView() : this;
        if (mods[0] > 1 && GetINIInt("preferences", "ConfirmBDLMods", 0) != 0 && EvaluateOnEdit() && confirm)
            result = ShowMessageBox(ui(kConfirmText1) + ui(kConfirmText2), ui(kConfirmCaption),
                         mbox::kOkCancel | mbox::kIconQuestion) == reply::kOk;
        if (result) {
            PromptForRequiredData(prompting, -1, true);
            if ((mods = BDLExpGetBDLMods()) != nullptr)
                RefreshPredefinedSymbolLists(mods);
        }
    }
    if (result) {
        InstallBDLModifications(BDLExpGetBDLMods());
        SetModifiedFlag(true);
    } else {
        // What the person decided is what the model holds: the refused edit
        // is given back, and the project stays as modified as it was.
        EditSnapshot::Restore();
    }
    return result;
}

void CMainFrame::RefreshPredefinedSymbolLists(const int* mods)
{
    auto& pending = pendingPredefinedCommands();
    pending.clear();
    for (int i = 0; mods && i < mods[0]; ++i) {
        const int* r = record(mods, i);
        BDLInfoQuery info;
        if (GetBDLInfoFromKeyIdx(r[kModKeyword], &info) == 0 || !IsSymbolKeywordType(info.keywordType, true) ||
            info.symbolType < 1 || info.symbolType > 99)
            continue;
        std::int32_t value = 0;
        if (BDLRetrieveData(
                r[kModCommand], r[kModKeyword], &value, r[kModReference], r[kModElement], 0, -1, -1, -1, 0, 2) == 0)
            continue;
        float asFloat = 0;
        std::memcpy(&asFloat, &value, sizeof asFloat);
        if (IsBDLReservedValue(asFloat) != 0 || value <= 0)
            continue;
        const int predefined = BDLExpIsDuplicateUName(BDLExpSymbolIndexToName(value), info.symbolType);
        if (predefined >= 0)
            continue;
        ActivatePredefinedSymbol(predefined);
        const long command = BDLExpGetCommandFromSymbolType(info.symbolType);
        if (std::find(pending.begin(), pending.end(), command) == pending.end())
            pending.push_back(command);
    }
    if (!pending.empty()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        BDLExpEvaluateEntireCommand(
            kPredefinedHolderCommand, GetActiveBDLReference(kPredefinedHolderCommand), 0, 0, 1, 0);
        QGuiApplication::restoreOverrideCursor();
    }
}

// ---- Refresh -------------------------------------------------------------------

void CMainFrame::RefreshAfterBDLModifications(bool forceGeometry, bool forceTree)
{
    const int* mods = BDLExpGetBDLMods();
    const int count = mods ? mods[0] : 0;
    if (count == 0 && !forceGeometry)
        return;
    if (count > kMaxQuietMods)
        ShowMessageBox(ui(kTooManyMods), {}, mbox::kOk | mbox::kIconError);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    // The project tree.
    CTreeViewProject* tree = ProjectTree();
    if (forceTree || (tree && mods && tree->TreeShowsChangedData(mods))) {
        if (tree)
            tree->LoadModuleTree(ActiveModule(), 0, 0, true);
        if (ActiveModule() == kWaterSideModule)
            if (auto* doc = dynamic_cast<CQV2Doc*>(GetActiveDocument())) {
                doc->SetWaterSideDiagramRebuild(true);
                doc->UpdateAllViews(1);
            }
    } else if (tree) {
        for (int i = 0; i < count; ++i) {
            const int* r = record(mods, i);
            if (r[kModCommand] > 0 && r[kModKeyword] == 0 && r[kModReference] > 0)
                tree->UpdateComponentItem(r[kModCommand], r[kModReference]);
        }
    }

    // The geometry: the first of the tests that holds.
    bool geometry = false;
    if (forceGeometry || (mods && Modax_BDLModRequiresGeometryRecalc(mods))) {
        BDLRecalcGeometry();
        geometry = true;
    } else if (mods && Modax_BDLModRequiresGeometryRefresh(mods)) {
        geometry = true;
    } else if (mods && Modax_BDLModRequiresDaylightGeometryRefresh(mods)) {
        BDLRecalcGeometry();
        geometry = true;
    }
    if (geometry)
        ResetDocumentGeometry(false, true);

    // The building database records that the detailed model was edited.
    int one = 1;
    if (const long id = GlobalIDs().corvane.Project_DetailedModelEdits; id > 0)
        BDX_SetBDData(id, 0, &one, 0, -1, kUserStatus, 0, 1, nullptr);

    QGuiApplication::restoreOverrideCursor();
    pendingPredefinedCommands().clear();
    BroadcastDataChanged();
    if (geometry)
        OnRedrawGeometryViews();
    SendToMainView(talvane::msg::kRefreshAfterDataChange);
    // Everyone has seen the queue: the next edit starts a new one.
    BDLExpResetModStruct();
    EditSnapshot::Forget();
}

void CMainFrame::BroadcastDataChanged()
{
    QWidget* view = CurrentView();
    if (!view)
        return;
    if (isOneOf(view, {"CDataFormView", "CViewSummary"}))
        talvane::PostMessage(view, talvane::msg::kBDLDataChanged);
    // Every open property dialog hears of it, wherever it is.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (isOneOf(w, {"CQVDialog", "CQVTabDialog"}))
            talvane::PostMessage(w, talvane::msg::kBDLDataChanged);
}

int CMainFrame::ResetDocumentGeometry(bool built, bool rebuild2D)
{
    if (auto* doc = dynamic_cast<CQV2Doc*>(GetActiveDocument()))
        doc->ResetGeometry(built, rebuild2D);
    return 0;
}

qintptr CMainFrame::OnRedrawGeometryViews()
{
    QWidget* view = CurrentView();
    if (!view || !isOneOf(view, {"CViewMainTab", "CView2DGeometry", "CViewGeometry"}))
        return 0;
    return talvane::PostMessage(view, talvane::msg::kRedrawGeometry) ? 1 : 0;
}

void CMainFrame::InstallEditFunnel()
{
    EditFunnel().install([this](QWidget* window, bool confirm) { return ProcessBDLModifications(window, confirm); },
        [this](bool forceGeometry, bool forceTree) { RefreshAfterBDLModifications(forceGeometry, forceTree); },
        [this](QWidget* parent, int reference, bool refreshTree) {
            return PromptForRequiredData(parent, reference, refreshTree);
        });
}

// ---- Required values -------------------------------------------------------------

bool CMainFrame::ShowRequiredDataDialog(
    int command, int type, QWidget* parent, bool readTypeFirst, int reference, bool byValue, bool typeOnly)
{
    int count = 0;
    if (typeOnly) {
        count = 1;
    } else if (readTypeFirst || byValue) {
        bool defined = false;
        if (const int t = readType(command, reference, defined); defined)
            type = t;
        int keyword = 0, element = 0;
        const int absolute = reference > 0 ? reference : GetActiveBDLReference(command);
        count = byValue
            ? Modax_GetRequiredValueData(command, bdlmodel::positionOf(command, absolute), 1, 0, keyword, element)
            : Modax_GetNumRequiredKeywords(command, type);
    } else {
        count = Modax_GetNumRequiredKeywords(command, type);
    }

    ++RequiredDialogDepth();
    const int savedEvaluate = EvaluateOnEdit();
    EvaluateOnEdit() = 0;
    bool shown = false;
    if (count > 0 && (reference <= 0 || !IsRefCurrentlyGatheringReqKeyValues(reference))) {
        shown = true;
        if ((typeOnly || byValue || reference > 0) && reference > 0)
            SetActiveBDLReference(reference, 0);
        const auto& run = GetRequiredDataDialogRunner();
        if (run) {
            // In wizard data edit the dialog's values are detailed edits:
            // allowed for the dialog's duration, without asking.
            const int enforce = GetEnforceInterfaceMode();
            const bool wizard = !DetailedEditsAllowed();
            if (wizard)
                SetEnforceInterfaceMode(0);
            run(RequiredDataRequest{command, reference, type, byValue, count, parent, typeOnly});
            if (wizard)
                SetEnforceInterfaceMode(enforce);
        } else {
            ShowMessageBox(ui(kRequiredNotAvailable), {}, mbox::kOk | mbox::kIconInformation);
            shown = false;
        }
    }
    --RequiredDialogDepth();
    EvaluateOnEdit() = savedEvaluate;
    return shown;
}

bool CMainFrame::PromptForRequiredData(QWidget* parent, int reference, bool refreshTree)
{
    std::vector<long> pending;
    if (reference == -1)
        CollectUndefinedModifiedRefs(pending);
    else if (reference > 0)
        pending.push_back(reference);
    if (pending.empty())
        return false;

    const int savedEvaluate = EvaluateOnEdit();
    EvaluateOnEdit() = 0;
    bool treeChanged = false;
    CTreeViewProject* tree = ProjectTree();
    ClearSkipRequiredKeywordProcessingList();
    bool result = false;

    while (!pending.empty()) {
        const int ref = static_cast<int>(pending.front());
        const int command = BDLExpGetCommandFromReference(ref);
        const int active = GetActiveBDLReference(command);
        SetActiveBDLReference(ref, 0);
        PromptingRequiredData() = 1;
        const int symbol = BDLComRefToSymbolIndex(command, ref, 0, -1, -1, -1);
        bool defined = false;
        readType(command, ref, defined);
        bool gone = false;
        for (int pass = defined ? 1 : 0; pass <= 1 && !gone; ++pass) {
            if (!ShowRequiredDataDialog(command, 0, parent, false, ref, pass == 1, pass == 0))
                continue;
            result = true;
            if (symbol > 0 && BDLExpSymbolIndexToValue(symbol) <= 0) {
                gone = true;
                break;
            }
            if (const int* mods = BDLExpGetBDLMods()) {
                if (refreshTree && savedEvaluate == 1 && tree && tree->TreeShowsChangedData(mods))
                    treeChanged = true;
                RefreshPredefinedSymbolLists(mods);
                InstallBDLModifications(mods);
                BDLExpResetModStruct();
            }
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            BDLExpEvaluateEntireCommand(command, ref, EvaluateOnEdit(), EvaluateOnEdit(), 1, 0);
            Modax_RecalcGeometryObject(command, ref, 0);
            QGuiApplication::restoreOverrideCursor();
        }
        PromptingRequiredData() = 0;
        if (gone) {
            if (active != ref)
                SetActiveBDLReference(ref < active ? active - 1 : active, 0);
        } else if (active > 0) {
            SetActiveBDLReference(active, 0);
        }

        pending.erase(pending.begin());
        if (reference == -1 || result) {
            std::vector<long> again;
            CollectUndefinedModifiedRefs(again);
            for (long r : again)
                if (std::find(pending.begin(), pending.end(), r) == pending.end() && r != ref)
                    pending.push_back(r);
        }
        RemoveSkippedRefs(pending);
    }

    if (result && refreshTree && savedEvaluate == 1 && tree) {
        const int* mods = BDLExpGetBDLMods();
        if (treeChanged || (mods && tree->TreeShowsChangedData(mods))) {
            tree->LoadModuleTree(ActiveModule(), 0, 0, true);
            if (ActiveModule() == kWaterSideModule)
                if (auto* doc = dynamic_cast<CQV2Doc*>(GetActiveDocument())) {
                    doc->SetWaterSideDiagramRebuild(true);
                    doc->UpdateAllViews(1);
                }
        }
    }
    EvaluateOnEdit() = savedEvaluate;
    return result;
}

int CMainFrame::PromptForFlaggedReferences(QWidget* parent, int command, bool refreshTree)
{
    const int first = BDLExpGetFirstCommandReference(command);
    const int count = BDLExpGetCommandNumOccurences(command);
    if (first < 1 || count < 1)
        return 0;
    int handled = 0;
    // Only the command's own references: the newest first, while they carry
    // the mark of undefined required data.
    for (int ref = first + count - 1; ref >= first; --ref) {
        const int flag = GetBDLRefErrorFlag(ref);
        if (flag != 2 && flag != 3)
            break;
        BDLRefErrorFlagReset(ref, flag - 2);
        if (PromptForRequiredData(parent, ref, refreshTree))
            InstallBDLModifications(BDLExpGetBDLMods());
        ++handled;
    }
    return handled;
}

void CMainFrame::PromptForFlaggedComponents(
    QWidget* parent, int command, const std::vector<long>* commands, bool refreshTree)
{
    if (command > 0)
        PromptForFlaggedReferences(parent, command, refreshTree);
    if (commands)
        for (long c : *commands)
            PromptForFlaggedReferences(parent, static_cast<int>(c), refreshTree);
    // Any other flagged component: every command with components of a kind.
    const auto anyFlagged = [] {
        for (int c = 1; c <= RDKEYGetNumCommands(); ++c) {
            const int first = BDLExpGetFirstCommandReference(c);
            for (int i = 0; first > 0 && i < BDLExpGetCommandNumOccurences(c); ++i)
                if (const int f = GetBDLRefErrorFlag(first + i); f == 2 || f == 3)
                    return true;
        }
        return false;
    };
    for (int c = 1; c <= RDKEYGetNumCommands() && anyFlagged(); ++c)
        if (BDLExpGetSymbolTypeOfCommand(c) > 0)
            PromptForFlaggedReferences(parent, c, refreshTree);
}

int CMainFrame::ConfirmComponentEdit(QWidget* parent, int command)
{
    (void)parent;
    if (std::find(m_confirmedEdits.begin(), m_confirmedEdits.end(), command) != m_confirmedEdits.end())
        return 1;
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += ui(kConfirmEditFirst + i);
    if (ShowMessageBox(text, ui(kConfirmEditCaption), mbox::kOkCancel | mbox::kIconError) != reply::kOk)
        return 0;
    m_confirmedEdits.push_back(command);
    return 1;
}

void CMainFrame::EndComponentEdit(int command)
{
    const auto it = std::find(m_confirmedEdits.begin(), m_confirmedEdits.end(), command);
    if (it != m_confirmedEdits.end())
        m_confirmedEdits.erase(it);
}

bool CMainFrame::CheckComponentTypeChange(int command, int newType, QWidget* parent, int reference)
{
    if (!parent)
        parent = this;
    const int absolute = reference > 0 ? reference : GetActiveBDLReference(command);
    const int position = bdlmodel::positionOf(command, absolute);
    if (Modax_ObjectIsLinked(command, position, 0)) {
        ShowMessageBox(ui(kLinkedTypeText), ui(kLinkedTypeCaption), mbox::kOkCancel | mbox::kIconError);
        return false;
    }
    if (Modax_AreAnyRequiredDataUndefined(command, newType, position)) {
        const int symbol = BDLComRefToSymbolIndex(command, absolute, 0, -1, -1, -1);
        ShowRequiredDataDialog(command, newType, parent, false, reference, false, false);
        if (symbol > 0 && BDLExpSymbolIndexToValue(symbol) <= 0)
            return false;
    }
    return true;
}
