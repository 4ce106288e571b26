// The one road every edit takes, on the office building with a main frame:
// the processing right after an edit (errors, confirmation, required
// values, a refused edit given back, the modified flag) and the refresh
// after it (views, open dialogs, geometry, the building database).
#include "talvane/tests/OfficeScreens.h"

#include "platform/corvane32/Corvane32.h"
#include "talvane/propscreens/BoundControls.h"
#include "talvane/propscreens/DlgRequired.h"
#include "talvane/propscreens/ErrorListDlg.h"
#include "talvane/propscreens/QVDialog.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/EditState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/RequiredData.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/shell/QV2App.h"
#include "talvane/shell/QV2Doc.h"
#include "talvane/uikit/EditFunnel.h"

#include "talvane/services/BDLValueOps.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <cstring>
#include <map>
#include <memory>

using namespace propscreens_test;
using talvane::EvaluateOnEdit;
using talvane::PromptingRequiredData;

namespace {

// Counts the window messages an object receives, by number.
class MessageCounter : public QObject
{
public:
    explicit MessageCounter(QObject* watched) { watched->installEventFilter(this); }
    std::map<unsigned, int> counts;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (const auto* m = talvane::WindowMessage::from(event))
            ++counts[m->message()];
        return false;
    }
};

float valueOf(const char* keyword)
{
    float v = 0;
    int reserved = 0;
    Modax_RetrieveFloat(dbid(kSpace, keyword), v, reserved, -1, 1);
    return v;
}

int statusOf(const char* keyword) { return Modax_GetDataStatus(dbid(kSpace, keyword), -1); }

bool setValue(const char* keyword, float value)
{
    const int ref = GetActiveBDLReference(kSpace);
    return BDLSetData(kSpace, keywordNamed(kSpace, keyword), &value, ref, 0, 1, 0, 5, 0, 1, 0, 0, 1, 1, 1) != 0;
}

int commandNamed(const char* name) { return RDKEYGetBDLCommandIndex(name, 0); }

// A new construction: its TYPE is required, and the type U-VALUE requires
// the U-VALUE.
int newConstruction(const char* name) { return TamselCreateObject(commandNamed("CONSTRUCTION"), 0, name); }

bool setWord(int command, const char* keyword, int reference, std::int32_t word, int numeric)
{
    return BDLSetData(
               command, keywordNamed(command, keyword), &word, reference, 0, 0, 0, 5, 0, numeric, 0, 0, 1, 1, 1) != 0;
}

} // namespace

class BDLModificationsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void processingDecidesWhatTheModelHolds();
    void refreshTellsEveryoneOnlyWhenThereIsSomethingToTell();
    void aWaterSideChangeTheTreeShowsReloadsIt();
    void propertyScreenCommitsGoThroughTheFrame();
    void requiredValuesAreAskedForInTurn();
    void skippedComponentsAreNotAskedAgain();
    void flaggedReferencesStayWithinTheirCommand();
    void confirmedEditsAreAskedOnce();
    void requiredDialogAsksForWhatIsMissing();
    void errorManagerListsEachComponentsErrors();
    void aWindowWiderThanItsWallIsListedAndFixed();
    void anErrorOfAnEditNamesTheComponentEdited();

private:
    std::unique_ptr<OfficeScreens> m_office;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CQV2Doc> m_document;
};

void BDLModificationsTest::initTestCase()
{
    QVERIFY(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0));
    std::string misses;
    LoadCorvaneIDs(misses);
    QVERIFY(talvane::shell::GlobalIDs().corvane.Project > 0);
    QVERIFY(BDX_CreateObject(talvane::shell::GlobalIDs().corvane.Project, "Project 1", nullptr, 0, 0, 0, 0, 0, 0));
}

void BDLModificationsTest::init()
{
    cleanup();
    m_office = std::make_unique<OfficeScreens>();
    QVERIFY(m_office->load());
    QVERIFY(m_office->activate(kSpace, "Office 1"));
    EvaluateOnEdit() = 1;
    PromptingRequiredData() = 0;
    WriteINIInt("preferences", "ConfirmBDLMods", 0);
    m_frame = std::make_unique<CMainFrame>();
    m_document = std::make_unique<CQV2Doc>();
    m_frame->SetDocument(m_document.get());
    m_document->SetModifiedFlag(false);
}

void BDLModificationsTest::cleanup()
{
    m_frame.reset();
    m_document.reset();
    m_office.reset();
    talvane::shell::SetRequiredDataDialogRunner({});
}

void BDLModificationsTest::processingDecidesWhatTheModelHolds()
{
    struct Row
    {
        const char* name;
        int values; // HEIGHT, then WIDTH and DEPTH
        int confirmPreference;
        int evaluateOnEdit;
        bool confirm;
        bool processorErrors;
        int answer;
        int prompting;
        bool result;
        int boxes;
        bool modified;
    };
    const Row rows[] = {
        {"one value, no errors", 1, 0, 1, true, false, reply::kOk, 0, true, 0, true},
        {"three values confirmed", 3, 1, 1, true, false, reply::kOk, 0, true, 1, true},
        {"three values cancelled", 3, 1, 1, true, false, reply::kCancel, 0, false, 1, false},
        {"three values, evaluation off", 3, 1, 0, true, false, reply::kCancel, 0, true, 0, true},
        {"three values, no confirmation asked", 3, 1, 1, false, false, reply::kCancel, 0, true, 0, true},
        {"errors given back with OK", 1, 0, 0, true, true, reply::kOk, 0, false, 1, false},
        {"errors kept with Cancel", 1, 0, 0, true, true, reply::kCancel, 0, true, 1, true},
        {"inside prompting, errors given back", 1, 0, 0, true, true, reply::kOk, 1, false, 1, false},
        {"inside prompting, errors kept", 1, 0, 0, true, true, reply::kCancel, 1, true, 1, false},
    };
    const char* keywords[] = {"HEIGHT", "WIDTH", "DEPTH"};
    const float edited[] = {12.5f, 44.0f, 33.0f};
    for (const Row& row : rows) {
        init();
        float before[3];
        int statusBefore[3];
        for (int i = 0; i < 3; ++i) {
            before[i] = valueOf(keywords[i]);
            statusBefore[i] = statusOf(keywords[i]);
        }
        WriteINIInt("preferences", "ConfirmBDLMods", row.confirmPreference);
        EvaluateOnEdit() = row.evaluateOnEdit;
        PromptingRequiredData() = row.prompting;
        for (int i = 0; i < row.values; ++i)
            QVERIFY2(setValue(keywords[i], edited[i]), row.name);
        if (row.processorErrors) // a value the processor refuses leaves its errors
            QVERIFY2(!setValue("HEIGHT", -50.0f), row.name);
        m_office->answer = row.answer;
        m_office->boxes.clear();

        const bool result = m_frame->ProcessBDLModifications(nullptr, row.confirm);
        PromptingRequiredData() = 0;
        EvaluateOnEdit() = 1;

        QVERIFY2(result == row.result, row.name);
        QVERIFY2(int(m_office->boxes.size()) == row.boxes, row.name);
        QVERIFY2(m_document->IsModified() == row.modified, row.name);
        for (int i = 0; i < row.values; ++i) {
            QVERIFY2(valueOf(keywords[i]) == (row.result ? edited[i] : before[i]), row.name);
            if (!row.result)
                QVERIFY2(statusOf(keywords[i]) == statusBefore[i], row.name);
        }
        if (!row.result)
            QVERIFY2(BDLExpGetNumBDLMods() == 0, row.name);
        // Errors the person goes on with are listed by the error manager.
        QVERIFY2(m_document->BDLErrors().empty() == !(row.processorErrors && row.result), row.name);
        cleanup();
    }
}

void BDLModificationsTest::refreshTellsEveryoneOnlyWhenThereIsSomethingToTell()
{
    CQVDialog dialog(false, 0, 0, nullptr);
    MessageCounter toDialog(&dialog);
    MessageCounter toView(m_frame->CurrentView());
    QSignalSpy geometry(m_document.get(), &CQV2Doc::geometryReset);
    const long editsId = talvane::shell::GlobalIDs().corvane.Project_DetailedModelEdits;
    int zero = 0;
    BDX_SetBDData(editsId, 0, &zero, 0, -1, 7, 0, 1, nullptr);

    // Nothing queued, nothing forced: nothing at all.
    BDLExpResetModStruct();
    m_frame->RefreshAfterBDLModifications(false, false);
    QCoreApplication::sendPostedEvents();
    QVERIFY(toView.counts.empty());
    QVERIFY(toDialog.counts.empty());
    QCOMPARE(geometry.count(), 0);

    // Nothing queued, geometry forced: the geometry is built again, the
    // database records the detailed edit, views and dialogs are told.
    m_frame->RefreshAfterBDLModifications(true, false);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(geometry.count(), 1);
    QCOMPARE(geometry.at(0).at(0).toBool(), true);
    QCOMPARE(toView.counts[talvane::msg::kRefreshAfterDataChange], 1);
    QCOMPARE(toDialog.counts[talvane::msg::kBDLDataChanged], 1);
    int edits = 0;
    QVERIFY(BDX_SetDataInteger(editsId, &edits, 0, 0, -1, nullptr, 0));
    QCOMPARE(edits, 1);

    // A committed value: told once, and the queue is empty afterwards.
    toDialog.counts.clear();
    QVERIFY(setValue("TEMPERATURE", 70.0f));
    m_frame->RefreshAfterBDLModifications(false, false);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(toDialog.counts[talvane::msg::kBDLDataChanged], 1);
    QCOMPARE(BDLExpGetNumBDLMods(), 0);
}

void BDLModificationsTest::aWaterSideChangeTheTreeShowsReloadsIt()
{
    QCOMPARE(m_frame->OnCreate(), 0);
    m_frame->SetDocument(m_document.get());
    m_frame->SetActiveModule(3, true);
    QSignalSpy views(m_document.get(), &CQV2Doc::viewsUpdated);
    QVERIFY(setValue("TEMPERATURE", 70.0f));
    m_frame->RefreshAfterBDLModifications(false, true);
    QVERIFY(m_document->WaterSideDiagramRebuild());
    QCOMPARE(views.count(), 1);
    QCOMPARE(views.at(0).at(0).toInt(), 1);
}

void BDLModificationsTest::propertyScreenCommitsGoThroughTheFrame()
{
    // A property screen's commit reaches the frame: the project is marked
    // modified and the open dialogs hear of it.
    CQVDialog dialog(false, 0, 0, nullptr);
    MessageCounter toDialog(&dialog);
    talvane::propscreens::BoundEditModel height;
    height.databaseId = dbid(kSpace, "HEIGHT");
    height.keywordType = BDLExpGetKeywordType(keywordNamed(kSpace, "HEIGHT"));
    height.decimals = 2;
    height.Read(dialog);
    height.SetTyped("11");
    QCOMPARE(height.Commit(dialog), 1);
    QCoreApplication::sendPostedEvents();
    QVERIFY(m_document->IsModified());
    QCOMPARE(valueOf("HEIGHT"), 11.0f);
    QVERIFY(toDialog.counts[talvane::msg::kBDLDataChanged] >= 1);
    QCOMPARE(BDLExpGetNumBDLMods(), 0);
}

void BDLModificationsTest::requiredValuesAreAskedForInTurn()
{
    const int construction = commandNamed("CONSTRUCTION");
    std::vector<talvane::shell::RequiredDataRequest> asked;
    talvane::shell::SetRequiredDataDialogRunner([&](const talvane::shell::RequiredDataRequest& r) {
        asked.push_back(r);
        if (r.typeOnly) {
            const int uValue = BDLExpSymbolNameToIndex("U-VALUE", -1, 0);
            setWord(r.command, "TYPE", r.reference, uValue, 0);
        } else {
            float u = 0.5f;
            std::int32_t w = 0;
            std::memcpy(&w, &u, sizeof w);
            setWord(r.command, "U-VALUE", r.reference, w, 1);
        }
        return reply::kOk;
    });

    // Nothing to ask for: no dialog.
    QVERIFY(!m_frame->PromptForRequiredData(nullptr, 0, false));
    QVERIFY(asked.empty());

    // An undefined TYPE: the TYPE alone, then the values of that TYPE.
    const int ref = newConstruction("Asked Construction");
    QVERIFY(ref > 0);
    QVERIFY(m_frame->PromptForRequiredData(nullptr, ref, false));
    QCOMPARE(asked.size(), std::size_t(2));
    QVERIFY(asked[0].typeOnly);
    QCOMPARE(asked[0].count, 1);
    QVERIFY(!asked[1].typeOnly && asked[1].byValue);
    QCOMPARE(asked[1].count, 1);
    QVERIFY(!IsRefCurrentlyGatheringReqKeyValues(ref));
    QCOMPARE(EvaluateOnEdit(), 1);
    QCOMPARE(PromptingRequiredData(), 0);

    // With the TYPE defined only the values are asked for.
    asked.clear();
    const int second = newConstruction("Typed Construction");
    QVERIFY(setWord(construction, "TYPE", second, BDLExpSymbolNameToIndex("U-VALUE", -1, 0), 0));
    QVERIFY(m_frame->PromptForRequiredData(nullptr, second, false));
    QCOMPARE(asked.size(), std::size_t(1));
    QVERIFY(asked[0].byValue && !asked[0].typeOnly);
}

void BDLModificationsTest::skippedComponentsAreNotAskedAgain()
{
    // Two new components whose TYPE the queue names undefined: both are
    // pending; the first one's dialog puts the second on the skip list,
    // which drops it from the prompting.
    const int construction = commandNamed("CONSTRUCTION");
    const int uValueKeyword = keywordNamed(construction, "U-VALUE");
    const int a = newConstruction("Pending A");
    const int b = newConstruction("Pending B");
    QVERIFY(a > 0 && b > 0);
    for (int r : {a, b}) {
        QVERIFY(setWord(construction, "TYPE", r, BDLExpSymbolNameToIndex("U-VALUE", -1, 0), 0));
        BDLExpEvaluateEntireCommand(construction, r, 0, 0, 1, 0);
    }
    BDLExpResetModStruct();
    BDLExpAddBDLMod(a, uValueKeyword, construction, 0, 0, 0, 1);
    BDLExpAddBDLMod(b, uValueKeyword, construction, 0, 0, 0, 1);
    std::vector<long> pending;
    CollectUndefinedModifiedRefs(pending);
    QCOMPARE(pending, (std::vector<long>{a, b}));

    std::vector<int> asked;
    talvane::shell::SetRequiredDataDialogRunner([&](const talvane::shell::RequiredDataRequest& r) {
        asked.push_back(r.reference);
        if (r.reference == a)
            AddRefToSkipRequiredKeywordProcessingList(b, nullptr);
        return reply::kCancel;
    });
    QVERIFY(m_frame->PromptForRequiredData(nullptr, -1, false));
    QVERIFY(!asked.empty());
    QVERIFY(std::all_of(asked.begin(), asked.end(), [&](int r) { return r == a; }));

    // An empty skip list removes nothing.
    ClearSkipRequiredKeywordProcessingList();
    std::vector<long> refs{a, b};
    QCOMPARE(RemoveSkippedRefs(refs), 0);
    QCOMPARE(refs.size(), std::size_t(2));
}

void BDLModificationsTest::flaggedReferencesStayWithinTheirCommand()
{
    talvane::shell::SetRequiredDataDialogRunner([](const talvane::shell::RequiredDataRequest&) { return reply::kOk; });
    const int first = BDLExpGetFirstCommandReference(kSpace);
    const int count = BDLExpGetCommandNumOccurences(kSpace);
    QVERIFY(count >= 3);
    const int newest = first + count - 1;
    struct Case
    {
        int flags[3]; // the three newest, oldest first
        int handled;
        int after[3];
    };
    const Case cases[] = {
        {{0, 0, 1}, 0, {0, 0, 1}},
        {{0, 2, 3}, 2, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            BDLRefErrorFlagReset(newest - 2 + i, c.flags[i]);
        QCOMPARE(m_frame->PromptForFlaggedReferences(nullptr, kSpace, false), c.handled);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(GetBDLRefErrorFlag(newest - 2 + i), c.after[i]);
    }
    // Every space flagged, and the component before the first space too:
    // the walk ends with the command's own references.
    for (int r = first; r <= newest; ++r)
        BDLRefErrorFlagReset(r, 2);
    BDLRefErrorFlagReset(first - 1, 2);
    QCOMPARE(m_frame->PromptForFlaggedReferences(nullptr, kSpace, false), count);
    QCOMPARE(GetBDLRefErrorFlag(first - 1), 2);
    BDLRefErrorFlagReset(first - 1, 0);
}

void BDLModificationsTest::confirmedEditsAreAskedOnce()
{
    m_office->answer = reply::kOk;
    QCOMPARE(m_frame->ConfirmComponentEdit(nullptr, kSpace), 1);
    QCOMPARE(m_frame->ConfirmComponentEdit(nullptr, kSpace), 1);
    QCOMPARE(m_office->boxes.size(), std::size_t(1));
    m_frame->EndComponentEdit(kSpace);
    m_office->answer = reply::kCancel;
    QCOMPARE(m_frame->ConfirmComponentEdit(nullptr, kSpace), 0);
    QCOMPARE(m_office->boxes.size(), std::size_t(2));
}

void BDLModificationsTest::requiredDialogAsksForWhatIsMissing()
{
    const int construction = commandNamed("CONSTRUCTION");
    // A long name makes the caption wider than the rows: the dialog widens
    // and the value column moves right by half of the extra width.
    const int ref = newConstruction("A Construction With A Long Name");
    QVERIFY(ref > 0);
    QVERIFY(setWord(construction, "TYPE", ref, BDLExpSymbolNameToIndex("U-VALUE", -1, 0), 0));
    BDLExpEvaluateEntireCommand(construction, ref, 0, 0, 1, 0);
    BDLExpResetModStruct();
    const std::string cache = (m_office->dir.path() / "BDLDefaults.bin").string();
    QCOMPARE(Formbook_ReadDefaultsFile(
                 nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN", TALVANE_BDL_DEFAULTS_FILE, cache.c_str(), 0),
        1);
    EvaluateOnEdit() = 0;
    {
        CDlgRequired dialog(construction, ref, BDLExpSymbolNameToIndex("U-VALUE", -1, 0), true, 1, nullptr, false);
        QVERIFY(IsRefCurrentlyGatheringReqKeyValues(ref));
        dialog.Build();
        const RequiredDialogLayout& layout = dialog.Layout();
        QVERIFY(dialog.Caption().contains("A Construction With A Long Name"));
        QCOMPARE(layout.rows.size(), std::size_t(1));
        QCOMPARE(layout.width, layout.minimumWidth);
        const int rowsWidth = layout.rowsValueColumnX + 25 + 200;
        QVERIFY(layout.minimumWidth > rowsWidth);
        QCOMPARE(layout.valueColumnX, layout.rowsValueColumnX + (layout.minimumWidth - rowsWidth) / 2);
        QVERIFY(QString::fromStdString(layout.rows[0].label).endsWith(":"));

        // OK with the value missing: the box, and the dialog stays.
        m_office->boxes.clear();
        dialog.show();
        dialog.accept();
        QCOMPARE(m_office->boxes.size(), std::size_t(1));
        QCOMPARE(m_office->boxes[0], std::string(GetUIString(16, 5)));
        QVERIFY(dialog.isVisible());

        // Given, OK closes it and the component is no longer being gathered.
        auto* edit = qobject_cast<CQVCtrlEdit*>(dialog.RowControls().at(0));
        QVERIFY(edit);
        edit->Model().SetTyped("0.4");
        edit->setText("0.4");
        dialog.accept();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!IsRefCurrentlyGatheringReqKeyValues(ref));
    }
    // With the compliance rule set offering a symbol list for the number,
    // the value is chosen from a combo box.
    talvane::shell::editState().ruleSet.active = true;
    const auto previous = CDlgRequired::SetComplianceSymbolListTest([](long) { return true; });
    BDLExpEvaluateEntireCommand(construction, ref, 0, 0, 1, 0);
    {
        const int other = newConstruction("Listed Construction");
        QVERIFY(setWord(construction, "TYPE", other, BDLExpSymbolNameToIndex("U-VALUE", -1, 0), 0));
        BDLExpEvaluateEntireCommand(construction, other, 0, 0, 1, 0);
        CDlgRequired dialog(construction, other, BDLExpSymbolNameToIndex("U-VALUE", -1, 0), true, 1, nullptr, false);
        dialog.Build();
        QCOMPARE(dialog.RowControls().size(), std::size_t(1));
        QVERIFY(qobject_cast<CQVCtrlComboBox*>(dialog.RowControls().at(0)));
    }
    CDlgRequired::SetComplianceSymbolListTest(previous);
    talvane::shell::editState().ruleSet.active = false;
    EvaluateOnEdit() = 1;
    float u = 0;
    QVERIFY(TamselRetrieveData(construction, keywordNamed(construction, "U-VALUE"), &u, ref, 0, 0, 0, 0, 0, 0, 0));
    QCOMPARE(u, 0.4f);
}

void BDLModificationsTest::errorManagerListsEachComponentsErrors()
{
    using talvane::shell::BDLErrorStore;
    const auto symbolOf = [](const char* name) {
        const int position = positionNamed(kSpace, name);
        return BDLComRefToSymbolIndex(kSpace, Modax_GetReferenceIndex(kSpace, position), 0, -1, -1, -1);
    };
    const std::string longText(70, 'x');
    const auto error = [](int symbol, std::string text) {
        BDLErrorStore e;
        e.type = 4;
        e.line = 60;
        e.value1 = kSpace;
        e.value2 = symbol;
        e.message = std::move(text);
        e.text1 = "   HEIGHT = -5";
        e.text2 = "            ^";
        return e;
    };
    std::vector<BDLErrorStore> store{
        error(symbolOf("Office 1"), "Same text"),
        error(symbolOf("Lobby"), "Same text"),
        error(symbolOf("Lobby"), "Same text"),
        error(symbolOf("Lobby"), longText),
    };
    std::vector<std::pair<int, int>> edits;
    bool changeIt = false;
    CDlgBDLErrors::SetEditHook([&](int command, int reference, QWidget*) {
        edits.emplace_back(command, reference);
        return changeIt;
    });
    CDlgBDLErrors dialog(nullptr, "BDL Input Errors", &store);
    QTreeWidget* tree = dialog.Tree();
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* spaces = tree->topLevelItem(0);
    QCOMPARE(spaces->childCount(), 2);
    // The second component's first error is listed although its text is
    // listed already; its later identical one is not.
    QCOMPARE(spaces->child(0)->text(0), QString("Office 1"));
    QCOMPARE(spaces->child(0)->childCount(), 1);
    QCOMPARE(spaces->child(1)->text(0), QString("Lobby"));
    QCOMPARE(spaces->child(1)->childCount(), 2);
    QCOMPARE(spaces->child(1)->child(0)->text(0), QString("Same text"));
    // A long message: 50 characters and "..." in the tree, whole below it.
    QTreeWidgetItem* longNode = spaces->child(1)->child(1);
    QCOMPARE(longNode->text(0), QString::fromStdString(longText.substr(0, 50) + "..."));
    dialog.OnClickNode(longNode);
    QCOMPARE(dialog.MessageText()->text(), QString::fromStdString(longText));
    QVERIFY(dialog.InputText()->text().contains("HEIGHT = -5\n            ^"));
    QCOMPARE(dialog.SelectedError(), 3);
    // Error nodes carry their own pictures, normal and selected, drawn with
    // a clear background.
    const QIcon icon = longNode->icon(0);
    QVERIFY(!icon.isNull());
    const QImage normal = icon.pixmap(16, 16, QIcon::Normal).toImage();
    const QImage selected = icon.pixmap(16, 16, QIcon::Selected).toImage();
    QCOMPARE(normal.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(normal.pixelColor(8, 8).red() > 150 && normal.pixelColor(8, 8).green() < 100, false); // the mark
    QVERIFY(normal.pixelColor(4, 8).red() > 150 && normal.pixelColor(4, 8).green() < 100); // the disc
    QVERIFY(selected != normal);
    // Component-type and component nodes carry the project tree's pictures.
    for (QTreeWidgetItem* node : {spaces, spaces->child(0), spaces->child(1)}) {
        const QIcon picture = node->icon(0);
        QVERIFY2(!picture.isNull(), qPrintable(node->text(0)));
        QVERIFY(picture.pixmap(16, 16, QIcon::Selected).toImage() != picture.pixmap(16, 16).toImage());
    }
    QVERIFY(spaces->icon(0).pixmap(16, 16).toImage() != spaces->child(0)->icon(0).pixmap(16, 16).toImage());

    // Cancelling the property dialog leaves the errors as they were.
    dialog.OnEditComponent();
    QCOMPARE(edits.size(), std::size_t(1));
    QCOMPARE(edits[0].first, kSpace);
    QCOMPARE(BDLExpGetCommandFromReference(edits[0].second), kSpace);
    QCOMPARE(store.size(), std::size_t(4));

    // A change: the command's errors are dropped and the component checked
    // again; the office's spaces have none.
    changeIt = true;
    dialog.OnClickNode(spaces->child(0)->child(0));
    dialog.OnEditComponent();
    QVERIFY(std::none_of(store.begin(), store.end(), [](const BDLErrorStore& e) { return e.value1 == kSpace; }));
    CDlgBDLErrors::SetEditHook({});
}

QTEST_MAIN(BDLModificationsTest)

// As a person does it: a window of the office made wider than its wall is
// refused by the processor's check with a message naming the window; going
// on with it keeps the error for Check Building Description, whose manager
// opens the window, where the width is put right, and the error goes.
void BDLModificationsTest::aWindowWiderThanItsWallIsListedAndFixed()
{
    const int window = commandNamed("WINDOW");
    const int position = positionNamed(window, "Office 1 S Win");
    QVERIFY(position >= 0);
    const int ref = Modax_GetReferenceIndex(window, position);
    const int width = keywordNamed(window, "WIDTH");
    const auto setWidth = [&](float w) {
        return BDLSetData(window, width, &w, ref, 0, 1, 0, 5, 0, 1, 0, 0, 1, 1, 1) != 0;
    };
    float stored = 0;
    const auto widthNow = [&] {
        BDLRetrieveData(window, width, &stored, ref, 0, 0, -1, -1, -1, 0, 2);
        return stored;
    };

    // OK gives the edit back.
    m_office->boxes.clear();
    m_office->answer = reply::kOk;
    QVERIFY(setWidth(50));
    QVERIFY(!m_frame->ProcessBDLModifications(nullptr, true));
    QCOMPARE(m_office->boxes.size(), std::size_t(1));
    const std::string& box = m_office->boxes.front();
    QVERIFY2(box.find("Office 1 S Win") != std::string::npos, box.c_str());
    QVERIFY2(box.find("WINDOW is too wide") != std::string::npos, box.c_str());
    QCOMPARE(widthNow(), 30.f);
    QVERIFY(m_document->BDLErrors().empty());
    BDLExpResetModStruct();

    // Cancel goes on with it: the error is kept for the error manager. A
    // second window made too wide is kept too.
    m_office->boxes.clear();
    m_office->answer = reply::kCancel;
    QVERIFY(setWidth(50));
    QVERIFY(m_frame->ProcessBDLModifications(nullptr, true));
    QCOMPARE(widthNow(), 50.f);
    BDLExpResetModStruct();
    const int other = Modax_GetReferenceIndex(window, positionNamed(window, "Office 1 N Win"));
    float wide = 60;
    QVERIFY(BDLSetData(window, width, &wide, other, 0, 1, 0, 5, 0, 1, 0, 0, 1, 1, 1) != 0);
    QVERIFY(m_frame->ProcessBDLModifications(nullptr, true));
    BDLExpResetModStruct();
    auto& store = m_document->BDLErrors();
    // Office 2 S Win, LIKE the window widened, takes its width and its error.
    QCOMPARE(store.size(), std::size_t(3));
    QCOMPARE(store[0].value1, window);
    QCOMPARE(BDLExpGetRefFromComAndSym(window, store[0].value2), ref);
    QCOMPARE(BDLExpGetRefFromComAndSym(window, store[1].value2),
        Modax_GetReferenceIndex(window, positionNamed(window, "Office 2 S Win")));

    CDlgBDLErrors::SetEditHook(
        [&](int command, int reference, QWidget*) { return command == window && reference == ref && setWidth(30); });
    {
        CDlgBDLErrors dialog(nullptr, "BDL Input Errors", &store);
        QTreeWidgetItem* windows = dialog.Tree()->topLevelItem(0);
        QVERIFY(windows);
        QCOMPARE(windows->child(0)->text(0), QString("Office 1 S Win"));
        dialog.OnClickNode(windows->child(0)->child(0));
        dialog.OnEditComponent();
    }
    CDlgBDLErrors::SetEditHook({});
    BDLExpResetModStruct();
    QCOMPARE(widthNow(), 30.f);
    // The mended window's error is gone; the other window, checked again,
    // keeps its own.
    QCOMPARE(store.size(), std::size_t(1));
    QCOMPARE(BDLExpGetRefFromComAndSym(window, store[0].value2), other);
}

#include "BDLModificationsTest.moc"

void BDLModificationsTest::anErrorOfAnEditNamesTheComponentEdited()
{
    // The reference office, whose spaces are sized by WIDTH and DEPTH: an
    // AREA typed into Office 1 contradicts them. The space's check makes its
    // weighting-factor component first; the error is still the space's.
    for (const char* f : {"reference.inp", "office-materials.inc"})
        std::filesystem::copy_file(std::filesystem::path(OFFICE_DATA "/../reference") / f, m_office->dir.path() / f,
            std::filesystem::copy_options::overwrite_existing);
    QVERIFY(m_office->read("reference.inp"));
    QVERIFY(m_office->activate(kSpace, "Office 1"));
    CQVDialog dialog(false, 0, 0, nullptr);
    talvane::propscreens::BoundEditModel area;
    area.databaseId = dbid(kSpace, "AREA");
    area.keywordType = BDLExpGetKeywordType(keywordNamed(kSpace, "AREA"));
    area.decimals = 2;
    area.Read(dialog);
    m_office->boxes.clear();
    area.SetTyped("1500");
    area.Commit(dialog);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_office->boxes.size(), std::size_t(1));
    const std::string& box = m_office->boxes.front();
    QVERIFY2(box.find("SPACE 'Office 1':  IF AREA IS INPUT, WIDTH AND DEPTH CANNOT BE USED") != std::string::npos,
        box.c_str());
    QVERIFY2(box.find("WEIGHTING-FACTOR") == std::string::npos, box.c_str());
}
