/*
 * A tab page that shows the spreadsheet for whatever is active in the program. Window messages
 * reach it through event(), which hands them to handlers registered in the constructor, and each
 * change of the active object picks the spreadsheet definitions that fill the choice box. The
 * sheet reads its entry from that box, so the box has to be filled before LoadSpread. Both
 * controls are made late, by EnsureControls, once BDL data exist, so code that touches them calls
 * it first or tests for null. m_hasSheet is the shared state that decides between the sheet and
 * the painted notice.
 */
#include "talvane/sheets/ViewMainGrid.h"

#include "common/UIStringData.h"
#include "formbook/Formbook.h"
#include "modax/Modax32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/workspace/TreeViewProject.h"

#include <QComboBox>
#include <QPainter>
#include <QTreeWidgetItem>

using namespace talvane;
using namespace talvane::sheets;

namespace {

constexpr int kChoiceLabelGroup = 30;
constexpr int kChoiceLabelIndex = 0;
const char kNoSheetText[] = "No spreadsheet currently defined for the selected item.";

// Layout numbers are written for a text width of 7 and scaled as n * w() / 7. Multiplying first
// keeps the fraction: with w() at 9, 150 * 9 / 7 gives 192, while 9 / 7 first would leave 150.
int w() { return ScaleX(7); }
int h() { return ScaleY(16); }

// The spreadsheets defined for a command and component type; null for none.
const CSKQVMainSpreadEntryArray* sheetsOf(int command, int componentType)
{
    const CSKQVMainSpreadEntryArray* entry = nullptr;
    // The range test comes first, so a command below 1 never reaches the lookup. A definition
    // without labels counts as none, which lets callers use front() and select index 0.
    if (command < 1 || Formbook_GetMainSpreadArrays(command, componentType, &entry) == 0 || !entry ||
        entry->labels.empty())
        return nullptr;
    return entry;
}

} // namespace

namespace talvane::sheets {

void RegisterSpreadsheetTab()
{
    // The factory ignores its int argument, so the page is the same in whichever module it is
    // opened. The parent widget owns it.
    workspace::RegisterMainTab(
        workspace::MainTabKind::Spreadsheet, [](QWidget* parent, int) { return new CViewMainGrid(parent); });
}

} // namespace talvane::sheets

CViewMainGrid::CViewMainGrid(QWidget* parent) : QWidget(parent)
{
    // Only handlers are registered here. No control is made yet, because the page may be built
    // before BDL data exist.
    m_messages.on(
        kActiveObjectChangedMessage, [this](quintptr wParam, qintptr) { return OnActiveComponentChanged(wParam); });
    m_messages.on(msg::kRefreshChildren, [this](quintptr, qintptr) {
        // EnsureControls has to come first in this test, since m_sheet is null until it succeeds.
        if (EnsureControls() && m_hasSheet)
            m_sheet->LoadSpread(this, -1);
        return qintptr(1);
    });
    m_messages.on(msg::kRestoreDefault, [this](quintptr wParam, qintptr lParam) {
        int source = 0, type = 0, index = 0;
        if (!GetActiveObject(source, type, index) || source != kActiveObjectBDL)
            return qintptr(0);
        const int command = Modax_DBIDToCommand(long(lParam));
        // wParam counts components from 1, and 0 means none. With a first reference of 40, wParam
        // 3 gives 40 + 3 - 1 = 42; without a position or a valid command the reference is -1.
        const int reference = wParam != 0 && Modax_IsValidBDLCommand(command)
            ? BDLExpGetFirstCommandReference(command) + int(wParam) - 1
            : -1;
        RestoreBDLDefault(long(lParam), reference);
        // The restored default can touch further values, so the edit host processes the
        // modifications before the sheet is loaded again below.
        if (m_sheet && m_sheet->EditHost().ProcessBDLModifications() && propscreens::ImmediateBDLProcessing() == 1)
            m_sheet->EditHost().RefreshAfterBDLModifications();
        if (EnsureControls() && m_hasSheet)
            m_sheet->LoadSpread(this, -1);
        return qintptr(0);
    });
    m_messages.on(msg::kWmCommand, [this](quintptr wParam, qintptr) {
        if (!m_sheet)
            return qintptr(0);
        // The command is in the low 16 bits, so 0x1E122 still matches kEditCopyCommand, which is
        // 0xE122.
        if (int(wParam & 0xFFFF) == kEditCopyCommand)
            return qintptr(m_sheet->CopyCells());
        if (int(wParam & 0xFFFF) == kEditPasteCommand)
            return qintptr(m_sheet->PasteCells());
        return qintptr(0);
    });
}

bool CViewMainGrid::EnsureControls()
{
    if (!m_creationPending)
        return true;
    // The pending flag stays set on this way out, so each later call tries again until command 1
    // is valid.
    if (!Modax_IsValidBDLCommand(1))
        return false;
    m_choice = new QComboBox(this);
    SetControlId(m_choice, kChoiceBoxId);
    if (const QFont* font = ::GetAppFont(kAppFontNormal))
        m_choice->setFont(*font);
    m_choice->setGeometry(150 * w() / 7, 25 * w() / 7, 350 * w() / 7, m_choice->sizeHint().height());
    // Qt sends activated only for a choice made by the user, so filling the box from code does not
    // load the sheet. The null test covers the time before the sheet is made.
    connect(m_choice, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (m_sheet)
            m_sheet->LoadSpread(this, -1);
    });

    int source = 0, type = 0, index = 0;
    m_hasSheet = false;
    if (GetActiveObject(source, type, index) && source == kActiveObjectBDL)
        m_hasSheet = FillForComponent(type, GetActiveComponentType());
    m_sheet = new CQVCtrlSpread(this);
    // Cleared before Create, so a call that arrives while the sheet is being created returns at
    // once and makes no second pair of controls.
    m_creationPending = false;
    const QRect rect(20 * w() / 7, 65 * w() / 7, std::max(width() - 40 * w() / 7, 50),
        std::max(height() - 25 * w() / 7 - 65 * w() / 7, 50));
    m_sheet->Create(rect, this, kSheetId, kChoiceBoxId, kWorkspaceSpreadKey, kAppFontNormal, 19 * h() / 16);
    m_choice->setVisible(m_choice->count() >= 2);
    m_sheet->setVisible(m_hasSheet);
    return true;
}

bool CViewMainGrid::FillForComponent(int command, int componentType)
{
    const CSKQVMainSpreadEntryArray* sheets = sheetsOf(command, componentType);
    // The box is emptied even when no sheet is found, so no entry of the previous type remains.
    // Values are read at the index of their label and must be at least as many.
    m_choice->clear();
    if (!sheets)
        return false;
    for (std::size_t i = 0; i < sheets->labels.size(); ++i)
        m_choice->addItem(QString::fromStdString(sheets->labels[i]), sheets->values[i]);
    m_choice->setCurrentIndex(0);
    return true;
}

bool CViewMainGrid::FillForFolder()
{
    auto* tree = window()->findChild<CTreeViewProject*>();
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    // The root, an item without children and a missing tree give no folder to list.
    if (!item || item->childCount() == 0 || item->data(0, workspace::kItemKeyRole).toUInt() == workspace::kRootKey)
        return false;
    bool first = true;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        const std::uint32_t key = child->data(0, workspace::kItemKeyRole).toUInt();
        if (key / 10000000 != 1)
            continue;
        // The key is taken apart by decimal digits: 10120003 / 10000000 is 1, so the child is
        // used, and 10120003 / 10000 % 1000 gives command 12.
        const int command = int((key / 10000) % 1000);
        const int reference = child->data(0, workspace::kItemReferenceRole).toInt();
        const int position = reference - BDLExpGetFirstCommandReference(command);
        const CSKQVMainSpreadEntryArray* sheets = sheetsOf(command, TamselGetComponentType(command, position, 0, -1));
        if (!sheets)
            continue;
        // The old entries go only when the first child with a sheet turns up. Later children are
        // skipped if their first value is already listed, so ten children of one type add their
        // sheets once.
        if (first) {
            m_choice->clear();
            first = false;
        } else if (m_choice->findData(sheets->values.front()) >= 0) {
            continue;
        }
        const char* typeName = GetComponentTypeName(command);
        for (std::size_t s = 0; s < sheets->labels.size(); ++s) {
            QString label = QString::fromStdString(sheets->labels[s]);
            if (sheets->labels.size() >= 2)
                label = QString::fromUtf8(typeName ? typeName : "") + " - " + label;
            m_choice->addItem(label, sheets->values[s]);
        }
    }
    // first is still true when no child had a sheet.
    return !first && m_choice->count() > 0;
}

qintptr CViewMainGrid::OnActiveComponentChanged(quintptr wParam)
{
    if (!EnsureControls())
        return 1;
    int source = 0, type = 0, index = 0;
    const bool active = GetActiveObject(source, type, index);
    const int command = active && source == kActiveObjectBDL ? type : -1;
    // EnsureControls has succeeded by here, so m_sheet can be used without a test. A different
    // type, or no sheet so far, takes the next branch and refills the box.
    if (command > 0 && m_hasSheet && m_sheet->Command() == command && m_sheet->ComponentCount() >= 0) {
        // The same type: only the active line moves, unless what may be
        // edited changed or a property dialog closed meanwhile.
        if (m_sheet->EditsAllowedAtLoad() != DetailedEditsAllowed() || SpreadsheetReloadPending()) {
            SpreadsheetReloadPending() = false;
            m_sheet->LoadSpread(this, -1);
        }
        m_sheet->GoToComponent(index);
        m_sheet->RestoreSelBlocks(true);
    } else if (command > 0) {
        m_hasSheet = FillForComponent(command, GetActiveComponentType());
        m_choice->setVisible(m_choice->count() >= 2);
        if (m_hasSheet)
            m_sheet->LoadSpread(this, index);
    } else if (active && source == 0 && wParam == 1) {
        m_hasSheet = FillForFolder();
        m_choice->setVisible(m_choice->count() >= 2);
        if (m_hasSheet)
            m_sheet->LoadSpread(this, -1);
    } else {
        m_sheet->ForgetCommand();
        // With this false, the next component takes the refilling branch even if its type is the
        // one shown before.
        m_hasSheet = false;
    }
    if (!m_hasSheet)
        m_choice->clear();
    m_sheet->setVisible(m_hasSheet);
    update();
    return 1;
}

void CViewMainGrid::EnterTab()
{
    // Values may have changed in another tab meanwhile: the sheet shows the
    // model again.
    SpreadsheetReloadPending() = true;
    OnActiveComponentChanged(1);
}

bool CViewMainGrid::event(QEvent* event)
{
    // A message that a handler took does not go on to QWidget.
    if (m_messages.dispatch(event))
        return true;
    return QWidget::event(event);
}

void CViewMainGrid::paintEvent(QPaintEvent*)
{
    // Painting also serves as a retry: the first paint after BDL data exist makes the controls.
    if (!EnsureControls())
        return;
    QPainter painter(this);
    if (const QFont* font = ::GetAppFont(kAppFontNormal))
        painter.setFont(*font);
    if (m_choice->count() >= 2) {
        const char* label = GetUIString(kChoiceLabelGroup, kChoiceLabelIndex);
        // At a text width of 7 the label ends at 145, which leaves 5 before the choice box at 150.
        const QRect box(0, 25 * w() / 7, 150 * w() / 7 - 5 * w() / 7, m_choice->height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8(label ? label : ""));
    }
    if (!m_hasSheet)
        painter.drawText(QPoint(20 * w() / 7, 65 * w() / 7 + h()), QString::fromLatin1(kNoSheetText));
}

void CViewMainGrid::resizeEvent(QResizeEvent*) { Place(); }

void CViewMainGrid::Place()
{
    // Before the sheet exists there is nothing to move, and EnsureControls takes the size of that
    // moment. The minimum of 50 keeps the sheet from a zero or negative size in a small window.
    if (!m_sheet)
        return;
    m_sheet->setGeometry(20 * w() / 7, 65 * w() / 7, std::max(width() - 2 * (20 * w() / 7), 50),
        std::max(height() - 25 * w() / 7 - 65 * w() / 7, 50));
}
