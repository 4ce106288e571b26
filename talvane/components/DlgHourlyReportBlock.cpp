/*
 * Edits hourly reports and their report blocks in one window: a tree on the left, and on the right
 * the fields of the selected component. A selection becomes the active BDL reference, and
 * ShowActiveComponent() reads that back to refresh the fields or, when the kind changes, to build
 * the other set. m_kind holds the command on display (0 for none) and m_shown the reference the
 * fields were filled for. Edits go through the HourlyReports functions, changed() tells the frame,
 * and the lists and combos are refilled from the stored data, which also undoes a refused choice
 * on screen.
 */
#include "talvane/components/DlgHourlyReportBlock.h"

#include "talvane/components/ComponentCommands.h"
#include "talvane/components/ComponentCreation.h"
#include "talvane/components/ComponentText.h"
#include "talvane/components/Funnel.h"
#include "talvane/components/HourlyReports.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/DisplayState.h"

#include "common/MessageBox.h"
#include "formbook/Records.h"
#include "modax/Modax32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/propscreens/BoundControls.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

using namespace talvane::components;

namespace {

constexpr int kRefRole = Qt::UserRole;
constexpr int kCommandRole = Qt::UserRole + 1;
constexpr int kTextKeywordType = 4;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Ties the wait cursor to a scope. Qt stacks override cursors, so each set needs its restore, on
// early returns too.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The id a refresh message carries in its lParam when a component of this command has its name
// changed.
long nameId(int command) { return Modax_ComKeyArrToDBID(command, kModaxNameKeyword, 0); }

void fillCheckList(QListWidget* list, const std::vector<CheckItem>& items)
{
    // Adding items and setting their check states would emit itemChanged and run the check
    // handlers as if the user had clicked.
    const QSignalBlocker block(list);
    list->clear();
    for (const CheckItem& c : items) {
        auto* item = new QListWidgetItem(qs(c.text), list);
        item->setData(kRefRole, static_cast<qlonglong>(c.data));
        if (c.enabled) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(c.checked ? Qt::Checked : Qt::Unchecked);
        } else {
            // Without flags the item can be neither selected nor checked, and as no check state is
            // set it shows no box.
            item->setFlags(Qt::NoItemFlags);
        }
    }
}

void fillCombo(QComboBox* combo, const std::vector<ComboEntry>& entries, int selected)
{
    const QSignalBlocker block(combo);
    combo->clear();
    for (const ComboEntry& e : entries)
        combo->addItem(qs(e.text), static_cast<qlonglong>(e.data));
    // A selected value of -1 leaves the combo without a current entry.
    combo->setCurrentIndex(selected);
}

} // namespace

CDlgHourlyReportBlock::CDlgHourlyReportBlock(bool startWithReport, QWidget* parent, bool centre)
    : CQVDialog(false, kDialogId, kDialogId, parent), m_startWithReport(startWithReport), m_centre(centre)
{
    setWindowTitle(qs(UIText(26, 0)));
    const int width = metricX(635);
    const int height = metricY(470);
    // The size is set before the tree is filled, because filling it can reach createFields(),
    // which lays the fields out from width().
    resize(width, height);

    m_tree = new QTreeWidget(this);
    talvane::SetControlId(m_tree, kTreeId);
    m_tree->setObjectName("31902");
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setGeometry(metricX(15), metricY(32), metricX(240), metricY(368));
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { selectionChanged(); });

    // The buttons hang from the tree's lower edge, so the tree must have its geometry by now.
    const int top = m_tree->geometry().bottom() + metricY(5);
    const auto button = [&](int id, const std::string& text, int x0, int x1) {
        auto* b = new QPushButton(qs(text), this);
        talvane::SetControlId(b, id);
        b->setObjectName(QString::number(id));
        // Keeps Enter with the OK button, which is the default, even while one of these has the
        // focus.
        b->setAutoDefault(false);
        // The width is the difference of two scaled positions, not a scaled width, so rounding
        // can't shift the right edge away from x1.
        b->setGeometry(metricX(x0), top, metricX(x1) - metricX(x0), metricY(23));
        return b;
    };
    m_newReport = button(kNewReportId, UIText(26, 2), 15, 94);
    m_newBlock = button(kNewBlockId, UIText(26, 3), 100, 173);
    m_delete = button(kDeleteId, UIText(26, 4), 179, 255);
    connect(m_newReport, &QPushButton::clicked, this, [this] { OnNewComponent(kHourlyReportCommand); });
    connect(m_newBlock, &QPushButton::clicked, this, [this] { OnNewComponent(kReportBlockCommand); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDeleteComponent(); });

    auto* ok = new QPushButton(qs(UIText(14, 0).empty() ? "OK" : UIText(14, 0)), this);
    talvane::SetControlId(ok, 1);
    ok->setObjectName("1");
    ok->setDefault(true);
    ok->setGeometry(width - metricX(85), height - metricY(56), metricX(71), metricY(23));
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });

    // Comes last among the building steps: it uses the tree and the buttons, and selects the
    // component whose fields are then created.
    FillComponentTree(true);
    if (m_centre) {
        if (const QScreen* screen = QApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            move(area.center() - QPoint(width / 2, height / 2));
        }
    }
}

// The fields go while m_definitions is still alive. Left to Qt, they would be deleted by the base
// class, after the members of this class.
CDlgHourlyReportBlock::~CDlgHourlyReportBlock() { destroyFields(); }

int CDlgHourlyReportBlock::metricX(int units) const
{
    // The average character width, widened so that the buttons under the
    // tree hold their texts.
    const QFontMetrics metrics(font());
    // Works on the texts of the three buttons, the delete button having two of them. The narrowest
    // button is 73 units wide, a little over ten character widths, so a tenth of the widest text
    // plus one character is enough: with an average of 6 and a widest text of 94, c is 10 and that
    // button gets 247 - 142 = 105 pixels.
    int widest = 0;
    for (const int i : {2, 3, 4, 5})
        widest = std::max(widest, metrics.horizontalAdvance(qs(UIText(26, i))));
    const int c = std::max(metrics.averageCharWidth(), (widest + metrics.averageCharWidth()) * 7 / 70);
    return c * units / 7;
}

// A font height of 16 makes one unit one pixel; a height of 20 turns 30 units into 37 after
// integer division.
int CDlgHourlyReportBlock::metricY(int units) const { return QFontMetrics(font()).height() * units / 16; }

// Rebuilds the tree and selects a component again: the active one if useActive is set, else the
// one selected before. It ends in selectionChanged(), so the fields follow.
void CDlgHourlyReportBlock::FillComponentTree(bool useActive)
{
    int wanted = 0;
    int wantedParent = 0;
    if (useActive) {
        wanted = GetActiveBDLReference(m_startWithReport ? kHourlyReportCommand : kReportBlockCommand);
    } else if (QTreeWidgetItem* item = m_tree->currentItem()) {
        // Read before the tree is cleared, since the items go with it. A block can stand under
        // several reports, so its parent is remembered too.
        wanted = item->data(0, kRefRole).toInt();
        if (item->parent())
            wantedParent = item->parent()->data(0, kRefRole).toInt();
    }
    // Clearing and filling move the current item; the flag keeps selectionChanged() from making
    // each passing item the active component.
    m_filling = true;
    m_tree->clear();
    QTreeWidgetItem* select = nullptr;
    QTreeWidgetItem* anyMatch = nullptr;
    // Looks for the same reference under the same parent, and keeps the first match under any
    // parent as a fallback. If block 9 was selected under report 6 and also stands under report 5,
    // the one under 5 becomes anyMatch and the one under 6 becomes select.
    const auto take = [&](QTreeWidgetItem* item, int ref, int parentRef) {
        if (ref != wanted || wanted <= 0)
            return;
        if (!anyMatch)
            anyMatch = item;
        if (!select && parentRef == wantedParent)
            select = item;
    };
    for (const HourlyTreeItem& top : HourlyReportTree()) {
        auto* item = new QTreeWidgetItem(m_tree, QStringList(qs(top.text)));
        item->setData(0, kRefRole, top.reference);
        item->setData(0, kCommandRole, top.command);
        // Top items pass a parent of 0. With useActive wantedParent is 0 as well, so a top-level
        // item is preferred to one under a report.
        take(item, top.reference, 0);
        for (const HourlyTreeItem& child : top.children) {
            auto* sub = new QTreeWidgetItem(item, QStringList(qs(child.text)));
            sub->setData(0, kRefRole, child.reference);
            sub->setData(0, kCommandRole, child.command);
            take(sub, child.reference, top.reference);
        }
        item->setExpanded(true);
    }
    if (!select)
        select = anyMatch ? anyMatch : m_tree->topLevelItem(0);
    if (select)
        m_tree->setCurrentItem(select);
    m_filling = false;

    // The tree is empty. A kind of 0 makes ShowActiveComponent() and OnDeleteComponent() return at
    // once, and the new block button stays enabled as the way to begin.
    if (!select) {
        m_kind = 0;
        m_shown = 0;
        m_newReport->setEnabled(false);
        m_delete->setEnabled(false);
        destroyFields();
        update();
        m_tree->setFocus();
        return;
    }
    // A report can only be started once there is a block.
    m_newReport->setEnabled(BDLExpGetCommandNumOccurences(kReportBlockCommand) > 0);
    m_delete->setEnabled(true);
    // Called directly because the signal was ignored during filling.
    selectionChanged();
}

void CDlgHourlyReportBlock::selectionChanged()
{
    if (m_filling)
        return;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    const int command = item->data(0, kCommandRole).toInt();
    const int reference = item->data(0, kRefRole).toInt();
    if (command != kHourlyReportCommand && command != kReportBlockCommand)
        return;
    m_kind = command;
    // The active reference must be set before ShowActiveComponent(), which takes the component
    // from there and not from the tree.
    SetActiveBDLReference(reference, 0);
    SetActiveObject(kActiveObjectBDL, command, reference);
    ShowActiveComponent();
}

void CDlgHourlyReportBlock::ShowActiveComponent()
{
    if (m_kind == 0)
        return;
    const int active = GetActiveBDLReference(m_kind);
    // A block list exists only among a report's fields, so its presence tells which kind the
    // current fields were built for.
    const bool sameKind = !m_fields.empty() && (m_kind == kHourlyReportCommand) == (m_blockList != nullptr);
    // Nothing is reread for the same component and kind; a caller that changed its data has to
    // refresh the fields itself.
    if (active == m_shown && sameKind)
        return;
    if (!m_fields.empty() && !sameKind)
        destroyFields();
    m_shown = active;
    if (!m_fields.empty()) {
        refreshFields();
    } else {
        // The delete button's text names the kind, so it changes only when the fields are built
        // anew.
        m_delete->setText(qs(UIText(26, m_kind == kHourlyReportCommand ? 4 : 5)));
        createFields();
    }
    update();
}

void CDlgHourlyReportBlock::destroyFields()
{
    // The widgets are deleted before the definitions they were created from. All the pointers are
    // then cleared, because refreshFields(), paintEvent() and the fill methods use null to tell
    // which fields exist.
    for (QWidget* w : m_fields)
        delete w;
    m_fields.clear();
    m_definitions.clear();
    m_labels.clear();
    m_nameEdit = nullptr;
    m_schedule = nullptr;
    m_option = nullptr;
    m_blockList = nullptr;
    m_typeCombo = nullptr;
    m_componentCombo = nullptr;
    m_variableList = nullptr;
}

void CDlgHourlyReportBlock::createFields()
{
    const HourlyReportKeywords k = HourlyKeywords();
    const bool report = m_kind == kHourlyReportCommand;
    const int labelX = m_tree->geometry().right() + metricX(35);
    m_labels = report ? std::vector<std::string>{UIText(26, 6), UIText(26, 7), UIText(26, 8), UIText(26, 9)}
                      : std::vector<std::string>{UIText(26, 10), UIText(26, 11), UIText(26, 12), UIText(26, 13)};
    int labelWidth = 0;
    // Only the first three labels stand beside a field; the fourth has a line of its own above the
    // list.
    for (int i = 0; i < 3; ++i)
        labelWidth = std::max(labelWidth, QFontMetrics(font()).horizontalAdvance(qs(m_labels[i])));
    const int x = labelX + labelWidth + metricX(8);
    const int right = width() - metricX(15);
    const auto rowY = [&](int row) { return metricY(20) + row * metricY(30); };
    // Describes one bound control. The definitions are held by unique_ptr, so the raw pointers
    // given out stay valid when the vector grows.
    const auto definition = [&](int id, int command, int keyword) {
        auto d = std::make_unique<CSKControl>();
        d->id = id;
        d->commandIndex = command;
        d->keywordIndex = keyword;
        d->databaseId = static_cast<int>(Modax_ComKeyArrToDBID(command, keyword, 0));
        // The name is read and written as a text.
        d->keywordType = keyword > 0 ? BDLExpGetKeywordType(keyword) : kTextKeywordType;
        m_definitions.push_back(std::move(d));
        return m_definitions.back().get();
    };
    const auto place = [&](QWidget* w, int row) {
        w->setGeometry(x, rowY(row), right - x, w->sizeHint().height());
        // A child added to a window already on screen stays hidden until it is shown.
        w->show();
        m_fields.push_back(w);
    };
    const int command = m_kind;
    m_nameEdit = new CQVCtrlEdit(this);
    m_nameEdit->CreateFromDefinition(
        this, definition(report ? kReportNameId : kBlockNameId, command, 0), 0, 0, 0, false, true);
    place(m_nameEdit, 0);
    QListWidget* list = new QListWidget(this);
    if (report) {
        m_schedule = new CQVCtrlComboBox(this);
        m_schedule->CreateFromDefinition(
            this, definition(kScheduleId, command, k.reportSchedule), 0, 0, 0, false, true);
        place(m_schedule, 1);
        m_option = new CQVCtrlComboBox(this);
        m_option->CreateFromDefinition(this, definition(kOptionId, command, k.option), 0, 0, 0, false, true);
        place(m_option, 2);
        m_blockList = list;
        talvane::SetControlId(list, kBlockListId);
        list->setObjectName("31907");
        connect(list, &QListWidget::itemChanged, this, &CDlgHourlyReportBlock::OnBlockCheckChange);
    } else {
        m_typeCombo = new QComboBox(this);
        talvane::SetControlId(m_typeCombo, kVariableTypeId);
        m_typeCombo->setObjectName("31909");
        place(m_typeCombo, 1);
        // The activated signal comes from the user's choices only, so refilling the combo doesn't
        // run the handler.
        connect(m_typeCombo, &QComboBox::activated, this, &CDlgHourlyReportBlock::OnVariableTypeChosen);
        m_componentCombo = new QComboBox(this);
        talvane::SetControlId(m_componentCombo, kComponentId);
        m_componentCombo->setObjectName("31910");
        place(m_componentCombo, 2);
        connect(m_componentCombo, &QComboBox::activated, this, &CDlgHourlyReportBlock::OnComponentChosen);
        m_variableList = list;
        talvane::SetControlId(list, kVariableListId);
        list->setObjectName("31911");
        connect(list, &QListWidget::itemChanged, this, &CDlgHourlyReportBlock::OnHourlyVariableCheckChange);
    }
    // Ends level with the tree. At a font height of 16, rowY(3) is 20 + 90 = 110, the list starts
    // at 130 and is 400 - 110 - 20 = 270 high, so it ends at 400, as the tree does with 32 + 368.
    list->setGeometry(labelX, rowY(3) + metricY(20), right - labelX, metricY(400) - rowY(3) - metricY(20));
    list->show();
    m_fields.push_back(list);
    refreshFields();
}

// Rereads whichever fields exist, so it serves both kinds and does nothing after destroyFields().
void CDlgHourlyReportBlock::refreshFields()
{
    if (m_nameEdit)
        m_nameEdit->ReadValue();
    if (m_schedule)
        m_schedule->ReadValue();
    if (m_option)
        m_option->ReadValue();
    if (m_blockList)
        fillBlockList();
    if (m_typeCombo) {
        fillTypeCombo();
        fillComponentCombo();
    }
    if (m_variableList)
        fillVariableList();
}

void CDlgHourlyReportBlock::fillBlockList()
{
    if (m_blockList)
        fillCheckList(m_blockList, ReportBlockItems(m_shown));
}

void CDlgHourlyReportBlock::fillVariableList()
{
    if (m_variableList)
        fillCheckList(m_variableList, HourlyVariableItems(m_shown));
}

void CDlgHourlyReportBlock::fillTypeCombo()
{
    int selected = -1;
    const auto entries = VariableTypeEntries(m_shown, selected);
    fillCombo(m_typeCombo, entries, selected);
}

void CDlgHourlyReportBlock::fillComponentCombo()
{
    int selected = -1;
    bool shown = false;
    const auto entries = VariableComponentEntries(m_shown, selected, shown);
    fillCombo(m_componentCombo, entries, selected);
    m_componentCombo->setVisible(shown);
    // The labels are painted, not widgets: a repaint is needed for the label to come and go with
    // the combo.
    update();
}

void CDlgHourlyReportBlock::changed(long databaseId) { NotifyFrameAfterCommit(databaseId); }

void CDlgHourlyReportBlock::OnBlockCheckChange(QListWidgetItem* item)
{
    if (!item || item->checkState() == Qt::PartiallyChecked)
        return;
    // m_shown is the report being edited, and the item's data identifies the block to add or take
    // out.
    const long value = item->data(kRefRole).toLongLong();
    const ListChange result = CheckReportBlock(m_shown, value, item->checkState() == Qt::Checked);
    if (result == ListChange::Ignored)
        return;
    if (result == ListChange::Done)
        changed(Modax_ComKeyArrToDBID(kHourlyReportCommand, HourlyKeywords().reportBlocks, 0));
    else
        ShowMessageBox(UIText(10, 115), kProgramCaption, mbox::kOk | mbox::kIconWarning);
    // The list and the tree are rebuilt once the list's own signal is over.
    QTimer::singleShot(0, this, [this] {
        // The tree shows the blocks under each report, so it changes too. As the same report stays
        // selected, ShowActiveComponent() returns early and the list needs its own refill; after a
        // refusal that refill puts the check mark back.
        FillComponentTree(false);
        fillBlockList();
    });
}

void CDlgHourlyReportBlock::OnHourlyVariableCheckChange(QListWidgetItem* item)
{
    if (!item || item->checkState() == Qt::PartiallyChecked)
        return;
    const long number = item->data(kRefRole).toLongLong();
    const ListChange result = CheckHourlyVariable(m_shown, number, item->checkState() == Qt::Checked);
    if (result == ListChange::Ignored)
        return;
    // Only a change that was made is passed on to the frame. Taking out the last variable has a
    // message of its own.
    if (result == ListChange::Done)
        changed(Modax_ComKeyArrToDBID(kReportBlockCommand, HourlyKeywords().variableList, 0));
    else if (result == ListChange::LastVariable)
        ShowMessageBox(UIText(26, 14), kProgramCaption, mbox::kOk | mbox::kIconWarning);
    else
        ShowMessageBox(UIText(10, 115), kProgramCaption, mbox::kOk | mbox::kIconWarning);
    // Waits for the list's signal to end, because refilling deletes the item the signal is about.
    // With this as the context, the call is dropped if the dialog is gone by then.
    QTimer::singleShot(0, this, [this] { fillVariableList(); });
}

void CDlgHourlyReportBlock::OnVariableTypeChosen(int index)
{
    if (!m_typeCombo || index < 0)
        return;
    const long data = m_typeCombo->itemData(index).toLongLong();
    // The lambda limits the wait cursor to the choice itself, so it is gone before a message box
    // can open.
    const TypeChoice result = [&] {
        WaitCursor wait;
        return ChooseVariableType(m_shown, data);
    }();
    if (result == TypeChoice::Set) {
        changed(Modax_ComKeyArrToDBID(kReportBlockCommand, HourlyKeywords().variableType, 0));
        // A new type brings other components and variables: the component combo is refilled, then
        // the variable list is reset, and only then is it shown again.
        fillComponentCombo();
        ResetHourlyVariableList(m_shown);
        fillVariableList();
        return;
    }
    if (result == TypeChoice::NoComponent)
        ShowMessageBox(UIText(26, 16) + m_typeCombo->itemText(index).toStdString() + UIText(26, 17), kProgramCaption,
            mbox::kOk | mbox::kIconWarning);
    // The type wasn't set, so the combo goes back to the stored one.
    fillTypeCombo();
}

void CDlgHourlyReportBlock::OnComponentChosen(int index)
{
    if (!m_componentCombo || index < 0)
        return;
    const long data = m_componentCombo->itemData(index).toLongLong();
    // An entry with data 0 stands for no component and gets a message; a component that
    // ChooseVariableComponent refuses only has the combo put back. A successful choice is
    // announced under the variableType keyword, as a change of type is.
    if (data != 0 && ChooseVariableComponent(m_shown, data)) {
        changed(Modax_ComKeyArrToDBID(kReportBlockCommand, HourlyKeywords().variableType, 0));
        return;
    }
    if (data == 0)
        ShowMessageBox(UIText(26, 18), kProgramCaption, mbox::kOk | mbox::kIconWarning);
    fillComponentCombo();
}

void CDlgHourlyReportBlock::OnNewComponent(int command)
{
    if (!talvane::components::CreateComponent(command, this, false, 0, kCreateNew))
        return;
    m_kind = command;
    // Decides whose active reference FillComponentTree(true) looks up, so the tree goes to the
    // kind just created.
    m_startWithReport = command == kHourlyReportCommand;
    FillComponentTree(true);
}

void CDlgHourlyReportBlock::OnDeleteComponent()
{
    if (m_kind == 0 || !DeleteComponent(m_kind, GetActiveBDLReference(m_kind)))
        return;
    // With the last component of its kind gone, the dialog turns to the other kind if it has any.
    // If neither has, the empty tree sets m_kind to 0.
    if (BDLExpGetCommandNumOccurences(m_kind) == 0) {
        const int other = m_kind == kHourlyReportCommand ? kReportBlockCommand : kHourlyReportCommand;
        m_kind = BDLExpGetCommandNumOccurences(other) > 0 ? other : kHourlyReportCommand;
    }
    m_startWithReport = m_kind == kHourlyReportCommand;
    // The component shown is gone: the fields are made again.
    m_shown = 0;
    // Together with m_shown at 0 this keeps ShowActiveComponent() from returning early if the
    // component now active has the same reference number as the deleted one.
    destroyFields();
    FillComponentTree(true);
}

bool CDlgHourlyReportBlock::event(QEvent* event)
{
    if (auto* message = talvane::WindowMessage::from(event)) {
        switch (message->message()) {
        case talvane::msg::kRefreshChildren:
            // The tree is rebuilt only when a report's or block's name changed, since its texts
            // show them. The fields are reread for any refresh, because FillComponentTree() leaves
            // them alone while the selection stays the same.
            if (message->lParam() != 0 &&
                (message->lParam() == nameId(kHourlyReportCommand) ||
                    message->lParam() == nameId(kReportBlockCommand))) {
                WaitCursor wait;
                FillComponentTree(false);
            }
            refreshFields();
            return true;
        case talvane::msg::kActiveComponentChanged:
            ShowActiveComponent();
            return true;
        case talvane::msg::kRestoreDefault: {
            int source = 0, type = 0, index = 0;
            // Restores only while the active object is a BDL component. The message counts as
            // handled either way and isn't passed to the base class.
            if (GetActiveObject(source, type, index) && source == kActiveObjectBDL) {
                RestoreBDLDefault(static_cast<long>(message->lParam()), -1);
                processModifications(this, true);
                refreshFields();
            }
            return true;
        }
        default:
            break;
        }
    }
    return CQVDialog::event(event);
}

void CDlgHourlyReportBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int lineX = m_tree->geometry().right() + metricX(15);
    // A dark line with a light one beside it gives the divider an engraved look.
    const int top = metricY(15);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(lineX, top, lineX, height() - top);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(lineX + 1, top, lineX + 1, height() - top);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(metricX(15), top, qs(UIText(26, 1)));
    const int labelX = m_tree->geometry().right() + metricX(35);
    for (std::size_t k = 0; k < m_labels.size(); ++k) {
        // Finds the field beside label k for the kind on display: rows 1 and 2 hold the schedule
        // and option of a report, or the type and component of a block. The fourth label has no
        // field and is drawn whenever it exists.
        const QWidget* field = k < 3
            ? (k == 0 ? static_cast<QWidget*>(m_nameEdit)
                      : (k == 1 ? (m_schedule ? static_cast<QWidget*>(m_schedule) : m_typeCombo)
                                : (m_option ? static_cast<QWidget*>(m_option) : m_componentCombo)))
            : nullptr;
        // A hidden component combo takes its label with it.
        if (field && field->isHidden())
            continue;
        // Uses the 30-unit row step of createFields(), so both must change together. At a font
        // height of 16 the fourth label's baseline is 25 + 90 + 8 = 123, just above the list at
        // 130.
        painter.drawText(labelX, metricY(25) + static_cast<int>(k) * metricY(30) + metricY(8), qs(m_labels[k]));
    }
}
