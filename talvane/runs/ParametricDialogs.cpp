/*
 * Lets the user edit parametric runs, whose components give keywords other values, and shows those
 * values side by side in a grid. The runs dialog keeps its selection as two indexes, m_run and
 * m_component, and redraws the tree, panel and buttons from them and the shared run list. Edits go
 * straight into the caller's list, so closing the dialog does not undo them. Moving the selection,
 * adding an entry and opening the grid first store pending name and label text, then require the
 * current entry to be complete. A cell double-clicked in the grid dialog comes back as a run and
 * component to select.
 */
#include "talvane/runs/ParametricDialogs.h"

#include "talvane/runs/RunFiles.h"
#include "talvane/uikit/DiscardChildren.h"
#include "talvane/uikit/GridTypes.h"
#include "talvane/uikit/InPlaceList.h"
#include "talvane/uikit/QVGridCtrl.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "modax/Modax32.h"
#include "modax/Symbols.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace talvane;
using namespace talvane::runs;

namespace {

constexpr int kGridId = 555;
constexpr int kKeywordGridId = 553;
// The columns before the first run: type, description, keyword, element and project value. Run k
// is shown in column kFixedColumns + k, so run 2 is in column 7; FillGrid relies on this for both
// headings and cells.
constexpr int kFixedColumns = 5;

QString ui(int group, int index) { return QString::fromStdString(FormatUIString(group, index)); }

RgbColor refOf(unsigned rgb) { return static_cast<RgbColor>(rgb); }

// Takes a keyword number counted from 1, while the call it makes counts from 0. The buffer starts
// zeroed, so the result is an empty string when nothing is written into it, and keywordChoices
// uses that to skip the entry.
std::string keywordNameAt(int keyword)
{
    char text[kRDKEYNameBufferSize + 64] = {};
    RDKEYGetKeywordName(keyword - 1, text, 1);
    return text;
}

// The keywords a component type offers: "- none -" and every keyword of
// the command.
QStringList keywordChoices(int command)
{
    QStringList names{ui(39, 26)};
    const int first = RDKEYGetFirstKeywordIdx(command - 1, 1);
    const int count = RDKEYGetNumKeywords(command - 1, 0);
    // A first index of 0 or less adds nothing, which leaves only the "- none -" entry. With first
    // 120 and count 3 the names of keywords 120, 121 and 122 are asked for.
    for (int i = 0; first > 0 && i < count; ++i)
        if (const std::string name = keywordNameAt(first + i); !name.empty())
            names << QString::fromStdString(name);
    return names;
}

// The names offered in the drop-down of a symbolic value, in the order the symbol list is loaded.
// The command is counted from 1 here and from 0 when asking for the symbol type, but the loading
// call takes it unchanged.
QStringList symbolChoices(int command, int keyword)
{
    QStringList names;
    CBDLSymTypeArray list;
    BDLLoadSymbolList(&list, GetBDLSymbolType(command - 1, keyword), true, keyword, command, -1, 0, 0, true, false);
    for (int i = 0; i < list.GetSize(); ++i)
        if (const CBDLSymbol* s = list.GetAt(i))
            names << QString::fromStdString(s->GetName());
    return names;
}

// Decides which keyword types setUpKeyword stores as value kind 3. Type 10 is among them, yet
// fillKeywordGrid gives it a plain text cell instead of a drop-down, so a change to this list has
// to be checked against that test too.
bool isSymbolic(int type)
{
    return type == 2 || type == 3 || type == 8 || type == 10 || type == 12 || type == 13 || type == 18 || type == 20;
}

// The value kind and element of a keyword newly named on the grid.
void setUpKeyword(CParametricKeyword& keyword, int command)
{
    // The index is looked up by name, so the caller must have stored the new keywordName before
    // calling. The database id, type and array size below are all derived from this index.
    const int index = RDKEYGetBDLKeywordIndex(keyword.keywordName.c_str(), command, -1);
    keyword.databaseID = Modax_ComKeyArrToDBID(command, index, 0);
    // The earlier value is cleared in all its forms, so that a row switched to another keyword
    // does not carry over a value entered for the old one.
    keyword.element = -1;
    keyword.stringValue.clear();
    keyword.symbolText.clear();
    keyword.numericValue = kUnsetValue;
    BDLInfoQuery info;
    GetBDLInfoFromKeyIdx(index, &info);
    const int type = BDLExpGetKeywordType(index);
    if (isSymbolic(type)) {
        keyword.valueKind = 3;
    } else if (type == 4 || type == 14) {
        keyword.valueKind = 1;
    } else {
        keyword.valueKind = 2;
        // Elements are counted from 1 in the keyword and from 0 in the database id. Element 1
        // therefore agrees with the offset 0 used for databaseID above. Keywords that are not
        // arrays keep -1, which the grid shows as "N/A".
        if (info.arraySize >= 2)
            keyword.element = 1;
    }
}

} // namespace

// ---- The grid dialog -----------------------------------------------------

CDlgParamRunsSpread::CDlgParamRunsSpread(ParametricRunList& list, QWidget* parent, ProjectValueReader projectValue)
    : CResizableDialog(parent), m_list(list), m_projectValue(std::move(projectValue))
{
    setObjectName("CDlgParamRunsSpread");
    setWindowTitle(ui(40, 0));
    m_grid = new CQVGridCtrl(this);
    m_grid->SetDlgCtrlID(kGridId);
    // The dialog is made the grid's owner because the double-click is handled below as a
    // notification message arriving at this dialog.
    m_grid->SetOwner(this);
    m_grid->SetEditable(false);
    m_ok = new QPushButton(ui(14, 0), this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_messages.on(msg::kWmNotify, [this](quintptr, qintptr l) -> qintptr {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(l);
        if (nm->hdr.code == NM_DBLCLK)
            DoubleClickCell(nm->iRow, nm->iColumn);
        return 0;
    });
}

// Sets the default layout from the desktop size and only then restores a stored placement, so that
// a remembered size and position win over the default. On a 1920 by 1080 desktop the default is
// 1900 by 1040, with a grid of 1855 by 929.
bool CDlgParamRunsSpread::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    const QRect desktop = DesktopRect();
    resize(desktop.width() - 20, desktop.height() - 40);
    move(desktop.center().x() - width() / 2, desktop.center().y() - height() / 2 + 20);
    m_grid->setGeometry(15, 32, width() - 45, height() - 32 - 79);
    m_ok->setGeometry(width() - 30 - 100, height() - 50, 100, 28);
    // The anchors are added after both controls have their geometry, since they keep the distances
    // to the dialog's edges that hold at this moment. The grid then grows with the dialog and the
    // button stays in the lower right corner.
    AddAnchor(m_grid, kAnchorTopLeft, kAnchorBottomRight);
    AddAnchor(m_ok, kAnchorBottomRight);
    FillGrid();
    SetMaxTrackSize(QSize(desktop.width() - 15, desktop.height() - 15));
    EnablePlacementSaving(kParamGridPlacementSection, kParamGridPlacementEntry);
    RestorePlacement(kParamGridPlacementSection, kParamGridPlacementEntry);
    return true;
}

// Draws row 0 as headings and one row for each entry of BuildParametricGrid. The grid is sized
// from CountParametricKeywords while the loop runs over the built rows, so the two must agree on
// the number of keywords.
void CDlgParamRunsSpread::FillGrid()
{
    const std::vector<ParamGridRow> rows = BuildParametricGrid(m_list, m_projectValue);
    const int runs = m_list.Count();
    m_grid->SetColumnCount(kFixedColumns + runs);
    m_grid->SetRowCount(m_list.CountParametricKeywords() + 1);
    m_grid->SetFixedRowCount(1);
    for (int c = 0; c < kFixedColumns; ++c)
        m_grid->SetItemText(0, c, ui(40, 2 + c));
    for (int k = 0; k < runs; ++k)
        m_grid->SetItemText(0, kFixedColumns + k, QString::fromStdString(m_list.Run(k).name));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ParamGridRow& row = rows[static_cast<std::size_t>(r)];
        const int at = r + 1;
        m_grid->SetItemText(at, 0, QString::fromStdString(row.typeName));
        m_grid->SetItemText(at, 1, QString::fromStdString(row.description));
        m_grid->SetItemText(at, 2, QString::fromStdString(row.keywordName));
        m_grid->SetItemText(at, 3, QString::fromStdString(row.elementText));
        m_grid->SetItemText(at, 4, QString::fromStdString(row.projectValue));
        if (row.numeric)
            m_grid->SetItemFormat(at, 4, DT_RIGHT);
        for (int k = 0; k < runs; ++k) {
            // Cells are taken by run index without a check, so each built row must hold at least
            // one cell for every run, in the order of the run list.
            const ParamGridCell& cell = row.runs[static_cast<std::size_t>(k)];
            const int col = kFixedColumns + k;
            m_grid->SetItemText(at, col, QString::fromStdString(cell.text));
            // The colour tells where a value comes from: set in the run itself, inherited, or, for
            // any other kind, the project's own value.
            const unsigned colour = cell.kind == GridValueKind::Own ? kOwnValueColour
                : cell.kind == GridValueKind::Inherited             ? kInheritedValueColour
                                                                    : kProjectValueColour;
            m_grid->SetItemFgColour(at, col, refOf(colour));
            if (row.numeric)
                m_grid->SetItemFormat(at, col, DT_RIGHT);
        }
    }
    // Done last because the column widths depend on the texts and headings already being in the
    // cells.
    m_grid->AutoSize();
}

// A negative run in the choice means the cell stands for nothing selectable, and the dialog stays
// open. Otherwise it closes, and the caller reads the choice afterwards to move its own selection.
void CDlgParamRunsSpread::DoubleClickCell(int row, int column)
{
    m_choice = ChooseFromGrid(m_list, row, column);
    if (m_choice.run >= 0)
        accept();
}

// Messages with a registered handler are consumed here; whatever the message map does not take
// goes on to the base class. Without this override the grid's notifications would not reach the
// handler set in the constructor.
bool CDlgParamRunsSpread::event(QEvent* event) { return m_messages.dispatch(event) || CResizableDialog::event(event); }

// ---- The runs dialog -------------------------------------------------------

CDlgParametricRuns::CDlgParametricRuns(ParametricRunList& list, QWidget* parent) : QDialog(parent), m_list(list)
{
    setObjectName("CDlgParametricRuns");
    setWindowTitle(ui(39, 0));
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(ui(39, 1), this));
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(300);
    left->addWidget(m_tree, 1);
    m_addRun = new QPushButton(ui(39, 2), this);
    m_addComponent = new QPushButton(ui(39, 3), this);
    m_delete = new QPushButton(ui(39, 4), this);
    for (QPushButton* b : {m_addRun, m_addComponent, m_delete})
        left->addWidget(b);
    outer->addLayout(left);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);
    auto* right = new QVBoxLayout;
    m_panel = new QWidget(this);
    right->addWidget(m_panel, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_gridView = new QPushButton(ui(39, 32), this);
    auto* ok = new QPushButton(ui(14, 0), this);
    ok->setDefault(true);
    bottom->addWidget(m_gridView);
    bottom->addWidget(ok);
    right->addLayout(bottom);
    outer->addLayout(right, 1);
    resize(1000, 680);

    connect(m_addRun, &QPushButton::clicked, this, &CDlgParametricRuns::OnAddRun);
    connect(m_addComponent, &QPushButton::clicked, this, &CDlgParametricRuns::OnAddComponent);
    connect(m_delete, &QPushButton::clicked, this, &CDlgParametricRuns::OnDelete);
    connect(m_gridView, &QPushButton::clicked, this, &CDlgParametricRuns::OnGridView);
    connect(ok, &QPushButton::clicked, this, [this] {
        commitEdits();
        accept();
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem* previous) {
        // fillTree and the resetting of the current item also raise this signal. The flag keeps
        // those changes from being taken for a click by the user.
        if (m_filling || !item)
            return;
        // The item's number holds both indexes: the run in the last three digits and the component
        // plus one in the thousands. 2 is run 2 itself (component -1), while 3002 is component 2
        // of run 2. This works for fewer than 1000 runs and must match the numbers fillTree
        // stores.
        const int key = item->data(0, Qt::UserRole).toInt();
        if (!Select(key % 1000, key / 1000 - 1)) {
            m_filling = true;
            m_tree->setCurrentItem(previous);
            m_filling = false;
        }
    });
    m_messages.on(msg::kWmNotify, [this](quintptr, qintptr l) -> qintptr {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(l);
        if (nm->hdr.code != GVN_ENDLABELEDIT || !m_keywordGrid)
            return 0;
        // Row, column and text are copied now, because the notification structure need not outlive
        // this handler while the work below runs later from the event loop.
        const int row = nm->iRow;
        const int col = nm->iColumn;
        const QString text = m_keywordGrid->GetItemText(row, col);
        // The grid is rebuilt once the edit is over.
        QTimer::singleShot(0, this, [this, row, col, text] {
            if (col == 0)
                ChooseKeyword(row, text);
            else if (col == 1)
                SetElementText(row, text);
            else
                SetValueText(row, text);
        });
        return 0;
    });
    // The first run is selected before the tree, panel and buttons are drawn, since all three take
    // their state from m_run and m_component.
    if (m_list.Count() > 0)
        m_run = 0;
    fillTree();
    buildPanel();
    updateButtons();
}

bool CDlgParametricRuns::event(QEvent* event) { return m_messages.dispatch(event) || QDialog::event(event); }

// Null when there is no run to work on, which is the case with m_run at -1 after the last run is
// deleted. Callers test for null instead of checking the index themselves.
CParametricRun* CDlgParametricRuns::currentRun() const
{
    return m_run >= 0 && m_run < m_list.Count() ? &m_list.Run(m_run) : nullptr;
}

// Null also when a run itself is selected, as m_component is then -1. The object belongs to the
// run's component list, so the pointer must not be kept across a removal.
CParametricComponent* CDlgParametricRuns::currentComponent() const
{
    CParametricRun* run = currentRun();
    if (!run || m_component < 0 || m_component >= run->ComponentCount())
        return nullptr;
    return run->components[static_cast<std::size_t>(m_component)].get();
}

// Tests the selected component if there is one and otherwise the run. With nothing selected the
// answer is false, so that the first run can be added to an empty list.
bool CDlgParametricRuns::currentIncomplete() const
{
    if (CParametricComponent* c = currentComponent())
        return c->IsIncomplete();
    if (CParametricRun* r = currentRun())
        return r->IsIncomplete();
    return false;
}

void CDlgParametricRuns::refuse(const std::string& message)
{
    ShowMessageBox(message, {}, mbox::kOk | mbox::kIconWarning);
}

// Stores name or label text that has been typed but not yet applied; false means a text was
// refused and the action in progress must stop. The name goes first because applying a label can
// change m_run. Both apply functions clear the modified flag, so a text already handled is not
// applied twice.
bool CDlgParametricRuns::commitEdits()
{
    if (m_nameEdit && m_nameEdit->isModified() && !ApplyNameEdit(m_nameEdit->text()))
        return false;
    if (m_labelEdit && m_labelEdit->isModified() && !ApplyLabelEdit(m_labelEdit->text()))
        return false;
    return true;
}

// Moves the selection to a run, or to one of its components when component is 0 or more. Returns
// false if a pending edit is refused or the entry being left is incomplete. The edits are stored
// before the completeness test because they may supply what was missing.
bool CDlgParametricRuns::Select(int run, int component)
{
    if (run == m_run && component == m_component)
        return true;
    if (!commitEdits())
        return false;
    if (currentIncomplete()) {
        refuse(FormatUIString(39, 22));
        return false;
    }
    m_run = run;
    m_component = component;
    fillTree();
    buildPanel();
    updateButtons();
    return true;
}

// Rebuilds the whole tree from the list and marks the item matching m_run and m_component. The
// indexes must therefore be up to date before the call. m_filling stays set throughout, so that
// clearing and reselecting do not start another Select.
void CDlgParametricRuns::fillTree()
{
    m_filling = true;
    m_tree->clear();
    QTreeWidgetItem* selected = nullptr;
    for (int i = 0; i < m_list.Count(); ++i) {
        const CParametricRun& run = m_list.Run(i);
        auto* item = new QTreeWidgetItem(m_tree, {QString::fromStdString(run.label + " - " + run.name)});
        item->setData(0, Qt::UserRole, i);
        if (i == m_run && m_component < 0)
            selected = item;
        for (int c = 0; c < run.ComponentCount(); ++c) {
            auto* child =
                new QTreeWidgetItem(item, {QString::fromStdString(run.components[static_cast<std::size_t>(c)]->title)});
            child->setData(0, Qt::UserRole, i + (c + 1) * 1000);
            if (i == m_run && c == m_component)
                selected = child;
        }
        item->setExpanded(true);
    }
    if (selected)
        m_tree->setCurrentItem(selected);
    m_filling = false;
}

// Without runs only adding one makes sense, so the other controls are disabled and the focus goes
// to the Add Run button.
void CDlgParametricRuns::updateButtons()
{
    const bool runs = m_list.Count() > 0;
    m_addComponent->setEnabled(runs);
    m_delete->setEnabled(runs);
    m_gridView->setEnabled(runs);
    m_tree->setEnabled(runs);
    if (!runs)
        m_addRun->setFocus();
}

// Replaces the right-hand panel with the controls for the selected run or component. The member
// pointers are cleared first because the handlers test them: a late signal from a discarded field
// then finds null or the new, unmodified field and does nothing.
void CDlgParametricRuns::buildPanel()
{
    m_nameEdit = nullptr;
    m_labelEdit = nullptr;
    m_baseList = nullptr;
    m_typeList = nullptr;
    m_components = nullptr;
    m_keywordGrid = nullptr;
    // The panel is rebuilt from its own controls' signals (a type chosen,
    // Check All, Clear All): the old controls go once the signal is over.
    delete m_panel->layout();
    // Deleting a layout does not delete the widgets it arranged, so they are discarded separately.
    // The layout itself has to go as well, because Qt does not install a second one on a widget
    // that already has one.
    DiscardChildWidgets(m_panel);
    CParametricRun* run = currentRun();
    if (!run)
        return;
    // The new controls show at once, also while the dialog is up.
    struct ShowAll
    {
        QWidget* panel;
        // Being a destructor, this also covers the early returns for a run and for a rule list. Qt
        // leaves widgets hidden when they are added to a parent that is already visible, so they
        // need an explicit show.
        ~ShowAll()
        {
            for (QWidget* child : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                child->show();
        }
    } showAll{m_panel};
    auto* layout = new QVBoxLayout(m_panel);
    const auto labelled = [&](const QString& caption, QWidget* field) {
        layout->addWidget(new QLabel(caption, m_panel));
        layout->addWidget(field);
    };
    CParametricComponent* component = currentComponent();
    m_nameEdit = new QLineEdit(QString::fromStdString(component ? component->title : run->name), m_panel);
    connect(m_nameEdit, &QLineEdit::editingFinished, this, [this] {
        if (m_nameEdit && m_nameEdit->isModified())
            ApplyNameEdit(m_nameEdit->text());
    });
    if (!component) {
        labelled(ui(39, 6), m_nameEdit);
        m_labelEdit = new QLineEdit(QString::fromStdString(run->label), m_panel);
        m_labelEdit->setMaxLength(4);
        connect(m_labelEdit, &QLineEdit::editingFinished, this, [this] {
            if (m_labelEdit && m_labelEdit->isModified())
                ApplyLabelEdit(m_labelEdit->text());
        });
        labelled(ui(39, 7), m_labelEdit);
        m_baseList = new QComboBox(m_panel);
        m_baseList->addItem(ui(39, 20), -1);
        // Only runs before the current one are offered as a base, which is the same limit
        // ChooseBaseRun applies.
        for (int i = 0; i < m_run; ++i)
            m_baseList->addItem(QString::fromStdString(m_list.Run(i).name), i);
        // Entry 0 is the choice without a base run, so the base at list index 2 is entry 3. A base
        // missing from the list, if IndexOf gives -1 for it, falls back to entry 0.
        m_baseList->setCurrentIndex(run->baseRun ? m_list.IndexOf(run->baseRun) + 1 : 0);
        connect(m_baseList, &QComboBox::activated, this,
            [this](int index) { ChooseBaseRun(m_baseList->itemData(index).toInt()); });
        labelled(ui(39, 9), m_baseList);
        layout->addStretch(1);
        return;
    }
    labelled(ui(39, 10), m_nameEdit);
    auto* kind = new QComboBox(m_panel);
    kind->addItem(ui(39, 17), 1);
    labelled(ui(39, 23), kind);
    if (component->kind == 0) {
        // A rule-list selection (read from the file): its rule list, which
        // applying a run leaves alone.
        auto* rules = new QComboBox(m_panel);
        rules->addItem(QString::fromStdString(component->ruleListName));
        labelled(ui(39, 25), rules);
        layout->addStretch(1);
        return;
    }
    m_typeList = new QComboBox(m_panel);
    m_typeList->addItem(QString(), -1);
    // Offers the component types the model has at least one of. Parameters are counted through
    // their own call and need no symbol type; every other command must have one, since its
    // components are picked by name.
    for (int command = 1; command <= RDKEYGetNumCommands(); ++command) {
        const bool has =
            command == kParameterCommand ? TamselGetNumParameters() > 0 : BDLExpGetCommandNumOccurences(command) > 0;
        if (has && (command == kParameterCommand || BDLExpGetSymbolTypeOfCommand(command) > 0))
            m_typeList->addItem(QString::fromStdString(CommandNameOf(command)), command);
    }
    // findData gives -1 for a component whose type is not yet chosen or not on offer, and the
    // lower limit of 0 then selects the blank entry.
    m_typeList->setCurrentIndex(std::max(0, m_typeList->findData(component->command)));
    connect(m_typeList, &QComboBox::activated, this,
        [this](int index) { ChooseComponentType(m_typeList->itemData(index).toInt()); });
    labelled(ui(39, 12), m_typeList);
    m_components = new QListWidget(m_panel);
    // A component meant for all components gets its names afresh each time the panel is built, so
    // the checks follow what the model holds now rather than the names stored earlier.
    if (component->allComponents)
        component->componentNames = ComponentNamesOf(component->command);
    for (const std::string& name : ComponentNamesOf(component->command)) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), m_components);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(component->ContainsName(name) ? Qt::Checked : Qt::Unchecked);
    }
    // Connected after the list is filled, because setting the check states above would otherwise
    // call SetComponentChecked for the items as they are created.
    connect(m_components, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            SetComponentChecked(item->text(), item->checkState() == Qt::Checked);
    });
    labelled(ui(39, 11), m_components);
    auto* checks = new QHBoxLayout;
    auto* all = new QPushButton(ui(39, 18), m_panel);
    auto* none = new QPushButton(ui(39, 19), m_panel);
    checks->addWidget(all);
    checks->addWidget(none);
    checks->addStretch(1);
    layout->addLayout(checks);
    connect(all, &QPushButton::clicked, this, [this] {
        if (CParametricComponent* c = currentComponent()) {
            c->componentNames = ComponentNamesOf(c->command);
            // The flag is set along with the names so that a later rebuild of the panel, or a
            // change of type, takes all names again.
            c->allComponents = 1;
            buildPanel();
        }
    });
    connect(none, &QPushButton::clicked, this, [this] {
        if (CParametricComponent* c = currentComponent()) {
            c->ClearNames();
            buildPanel();
        }
    });
    layout->addWidget(new QLabel(ui(39, 24), m_panel));
    m_keywordGrid = new CQVGridCtrl(m_panel);
    m_keywordGrid->SetDlgCtrlID(kKeywordGridId);
    m_keywordGrid->SetOwner(this);
    m_keywordGrid->setMinimumHeight(160);
    layout->addWidget(m_keywordGrid, 1);
    fillKeywordGrid();
}

void CDlgParametricRuns::fillKeywordGrid()
{
    CParametricComponent* component = currentComponent();
    if (!component || !m_keywordGrid)
        return;
    CQVGridCtrl& grid = *m_keywordGrid;
    const int width = std::max(300, m_panel->width() - 40);
    // A parameter has exactly one data row and no element column. The keyword is created here if
    // it is missing, because front() below needs one. Its name cell is read-only, as the name is
    // set by the program from the kind of parameter.
    if (component->IsParameter()) {
        if (component->keywords.empty())
            component->AddKeyword();
        grid.SetColumnCount(2);
        grid.SetRowCount(2);
        grid.SetFixedRowCount(1);
        grid.SetItemText(0, 0, ui(39, 13));
        grid.SetItemText(0, 1, ui(39, 15));
        const CParametricKeyword& keyword = *component->keywords.front();
        grid.SetItemText(1, 0, QString::fromStdString(keyword.keywordName));
        grid.SetItemState(1, 0, grid.GetItemState(1, 0) | GVIS_READONLY);
        grid.SetItemText(1, 1, QString::fromStdString(keyword.GetValueText()));
        grid.SetColumnWidth(0, width / 2);
        grid.SetColumnWidth(1, width / 2);
        return;
    }
    const QStringList names = keywordChoices(component->command);
    // The two extra rows are the heading and a "- none -" row at the end for adding a keyword.
    // Three keywords make five rows: keyword k is in row k + 1 and the adding row is row 4.
    // ChooseKeyword relies on this numbering.
    const int rows = component->KeywordCount() + 2;
    grid.SetColumnCount(3);
    grid.SetRowCount(rows);
    grid.SetFixedRowCount(1);
    grid.SetItemText(0, 0, ui(39, 13));
    grid.SetItemText(0, 1, ui(39, 14));
    grid.SetItemText(0, 2, ui(39, 15));
    const auto comboCell = [&](int row, int col, const QStringList& options, const QString& text) {
        // The cell type is changed first, since the options and the drop-down style belong to the
        // combo cell this creates. The text is set outside the test, so it is written even if the
        // cell is of another type.
        grid.SetCellType(row, col, TALVANE_RUNTIME_CLASS(CGridCellCombo));
        if (auto* combo = dynamic_cast<CGridCellCombo*>(grid.GetCell(row, col))) {
            combo->SetOptions(options);
            combo->SetStyle(CBS_DROPDOWNLIST);
        }
        grid.SetItemText(row, col, text);
    };
    for (int k = 0; k < component->KeywordCount(); ++k) {
        const int row = k + 1;
        const CParametricKeyword& keyword = *component->keywords[static_cast<std::size_t>(k)];
        comboCell(row, 0, names, QString::fromStdString(keyword.keywordName));
        grid.SetItemText(row, 1, keyword.element < 0 ? QStringLiteral("N/A") : QString::number(keyword.element));
        const int index = Modax_DBIDToKeyword(keyword.databaseID);
        // Symbolic values get a list of the symbols allowed for this keyword and command. Type 10
        // is the exception and is typed in as text.
        if (keyword.valueKind == 3 && BDLExpGetKeywordType(index) != 10)
            comboCell(row, 2, symbolChoices(component->command, index), QString::fromStdString(keyword.GetValueText()));
        else
            grid.SetItemText(row, 2, QString::fromStdString(keyword.GetValueText()));
    }
    comboCell(rows - 1, 0, names, ui(39, 26));
    // The adding row has no keyword behind it yet, so there is nowhere to store an element or a
    // value until one is chosen in its first cell.
    grid.SetItemState(rows - 1, 1, grid.GetItemState(rows - 1, 1) | GVIS_READONLY);
    grid.SetItemState(rows - 1, 2, grid.GetItemState(rows - 1, 2) | GVIS_READONLY);
    grid.SetColumnWidth(0, width * 2 / 5);
    grid.SetColumnWidth(1, width / 5);
    grid.SetColumnWidth(2, width * 2 / 5);
}

void CDlgParametricRuns::OnAddRun()
{
    if (!commitEdits())
        return;
    if (currentIncomplete()) {
        refuse(FormatUIString(39, 22));
        return;
    }
    // The new run becomes the selection itself, with no component chosen. Any pending text has
    // been stored by now, so it went to the run it was typed for.
    m_run = AddParametricRun(m_list);
    m_component = -1;
    fillTree();
    buildPanel();
    updateButtons();
    if (m_nameEdit)
        m_nameEdit->setFocus();
}

void CDlgParametricRuns::OnAddComponent()
{
    CParametricRun* run = currentRun();
    if (!run) {
        refuse(FormatUIString(39, 21));
        return;
    }
    if (!commitEdits())
        return;
    if (currentIncomplete()) {
        refuse(FormatUIString(39, 22));
        return;
    }
    m_component = AddParametricComponent(*run);
    fillTree();
    buildPanel();
}

// Removes the selected component at once, or the selected run after a question. Unlike adding or
// moving, this does not ask for a complete entry, so an unfinished one can still be got rid of.
void CDlgParametricRuns::OnDelete()
{
    CParametricRun* run = currentRun();
    if (!run)
        return;
    if (m_component >= 0) {
        run->RemoveComponentAt(m_component);
        m_component = -1;
    } else {
        if (ShowMessageBox(FormatUIString(39, 33), {}, mbox::kYesNo | mbox::kIconQuestion) != reply::kYes)
            return;
        m_list.RemoveRunAt(m_run);
        // Keeps the same position, which now holds the following run, or steps back if the last
        // one went. Deleting run 2 of three selects run 1, deleting run 0 leaves 0, and an empty
        // list gives -1.
        m_run = m_list.Count() > 0 ? std::min(m_run, m_list.Count() - 1) : -1;
    }
    fillTree();
    buildPanel();
    updateButtons();
}

void CDlgParametricRuns::OnGridView()
{
    if (!commitEdits())
        return;
    if (currentIncomplete()) {
        refuse(FormatUIString(39, 22));
        return;
    }
    CDlgParamRunsSpread grid(m_list, this);
    grid.DoModal();
    // Goes through Select like a click in the tree, so that the tree, panel and buttons follow the
    // choice. Leaving the grid without a choice keeps the selection as it was.
    if (grid.Choice().run >= 0)
        Select(grid.Choice().run, grid.Choice().component);
}

// Applies the text as the component's title or the run's name, depending on m_component. True also
// covers the case that there is nothing to apply; false means the text was refused and the field
// shows the stored name again.
bool CDlgParametricRuns::ApplyNameEdit(const QString& text)
{
    CParametricRun* run = currentRun();
    if (!run || !m_nameEdit)
        return true;
    std::string message;
    const bool ok = m_component >= 0 ? ApplyComponentTitleEdit(*run, m_component, text.toStdString(), message)
                                     : ApplyRunNameEdit(m_list, m_run, text.toStdString(), message);
    // Cleared before a message box can appear. The box takes the focus from the field, which
    // raises editingFinished again, and a field still marked as modified would be refused a second
    // time.
    m_nameEdit->setModified(false);
    if (!ok) {
        refuse(message);
        m_nameEdit->setText(QString::fromStdString(m_component >= 0 ? currentComponent()->title : run->name));
        m_nameEdit->setFocus();
        return false;
    }
    fillTree();
    return true;
}

bool CDlgParametricRuns::ApplyLabelEdit(const QString& text)
{
    CParametricRun* run = currentRun();
    if (!run || !m_labelEdit)
        return true;
    std::string message;
    const int index = ApplyRunLabelEdit(m_list, m_run, text.toStdString(), message);
    m_labelEdit->setModified(false);
    if (index < 0) {
        refuse(message);
        m_labelEdit->setText(QString::fromStdString(run->label));
        m_labelEdit->setFocus();
        return false;
    }
    // The run can have another place in the list after its label changes, and the selection has to
    // follow it to the index returned.
    m_run = index;
    fillTree();
    // Runs after the label field's own signal is over. The panel needs rebuilding because the base
    // runs on offer are those before m_run, which may just have changed.
    QTimer::singleShot(0, this, [this] { buildPanel(); });
    return true;
}

void CDlgParametricRuns::ChooseBaseRun(int baseIndex)
{
    CParametricRun* run = currentRun();
    if (!run)
        return;
    // The base is kept as a pointer to a run in the list, not as an index. Only an earlier run is
    // accepted, so a run cannot be based on itself: with m_run 3 the indexes 0 to 2 count, and
    // anything else, including the -1 of the first entry, clears the base.
    run->baseRun = baseIndex >= 0 && baseIndex < m_run ? &m_list.Run(baseIndex) : nullptr;
}

void CDlgParametricRuns::ChooseComponentType(int command)
{
    CParametricComponent* component = currentComponent();
    // The blank entry carries -1 and is ignored here, which leaves the component's type as it was.
    if (!component || command <= 0)
        return;
    SetParametricComponentType(*component, command, CommandNameOf(command));
    // Names belong to a type, so a component covering all of them needs the list of the new type
    // in place of the old one.
    if (component->allComponents)
        component->componentNames = ComponentNamesOf(command);
    buildPanel();
}

void CDlgParametricRuns::SetComponentChecked(const QString& name, bool checked)
{
    CParametricComponent* component = currentComponent();
    if (!component)
        return;
    const std::string text = name.toStdString();
    if (checked) {
        if (component->FindName(text) < 0)
            component->AddName(text);
        // The single keyword of a parameter component takes its value from the model. The loop
        // goes through the parameters in list order and stops at the first checked one: with B and
        // C checked out of A, B and C, the value shown is B's.
        if (component->IsParameter()) {
            if (component->keywords.empty())
                component->AddKeyword();
            CParametricKeyword& keyword = *component->keywords.front();
            const std::vector<std::string> names = ComponentNamesOf(kParameterCommand);
            for (int row = 1; row <= static_cast<int>(names.size()); ++row)
                if (component->FindName(names[static_cast<std::size_t>(row - 1)]) >= 0) {
                    std::string value;
                    int status = 0;
                    int reserved = 0;
                    const long id = Modax_ComKeyArrToDBID(kParameterCommand, kParameterValueKeyword, 0);
                    Modax_RetrieveStringAndStatus(
                        id, value, status, reserved, kParameterTypeKeyword, false, 4, -1, row - 1, true, "");
                    char* end = nullptr;
                    std::strtod(value.c_str(), &end);
                    // Numeric only if the conversion uses up the whole text: "12.5" passes, while
                    // "12.5 ft" stops early and counts as symbolic. The test for empty text is
                    // needed because there the end pointer also stands on the terminator.
                    const bool numeric = !value.empty() && end && *end == '\0';
                    // The parameter type as the grid shows it ("Numeric" or "Symbolic").
                    keyword.keywordName = FormatUIString(15, numeric ? 40 : 41);
                    keyword.valueKind = numeric ? 2 : 3;
                    keyword.databaseID = id;
                    keyword.SetValueText(value);
                    break;
                }
        }
    } else if (const int at = component->FindName(text); at >= 0) {
        component->RemoveNameAt(at);
    } else {
        component->allComponents = 0;
    }
    fillKeywordGrid();
}

// A name picked in the last row adds a keyword; in an earlier row it replaces that keyword, or
// removes it for "- none -". With two keywords, rows 1 and 2 replace and row 3 adds.
void CDlgParametricRuns::ChooseKeyword(int row, const QString& name)
{
    CParametricComponent* component = currentComponent();
    if (!component || component->IsParameter())
        return;
    const std::string text = name.toStdString();
    const bool none = name == ui(39, 26);
    if (row == component->KeywordCount() + 1) {
        // A keyword may appear only once in a component. A duplicate is dropped without a message,
        // and the refill at the end puts the row back as it was.
        if (!none && component->FindKeyword(text) < 0) {
            CParametricKeyword& keyword = component->AddKeyword();
            keyword.keywordName = text;
            setUpKeyword(keyword, component->command);
        }
    } else if (row >= 1 && row <= component->KeywordCount()) {
        CParametricKeyword& keyword = *component->keywords[static_cast<std::size_t>(row - 1)];
        if (none)
            component->RemoveKeywordAt(row - 1);
        else if (component->FindKeyword(text) < 0) {
            // Reached only for a name not yet in the component. Picking the row's present name
            // again therefore does not run setUpKeyword and keeps the value already entered.
            keyword.keywordName = text;
            setUpKeyword(keyword, component->command);
        }
    }
    fillKeywordGrid();
}

void CDlgParametricRuns::SetElementText(int row, const QString& text)
{
    CParametricComponent* component = currentComponent();
    if (!component || row < 1 || row > component->KeywordCount() || component->IsParameter())
        return;
    CParametricKeyword& keyword = *component->keywords[static_cast<std::size_t>(row - 1)];
    bool number = false;
    const int element = text.toInt(&number);
    const int index = RDKEYGetBDLKeywordIndex(keyword.keywordName.c_str(), component->command, -1);
    keyword.element = number ? element : -1;
    // The element is typed counting from 1, while the database id counts from 0: "3" stores
    // element 3 and uses offset 2. Text that is not a whole number, such as "N/A", stores -1 and
    // uses offset 0.
    keyword.databaseID = Modax_ComKeyArrToDBID(component->command, index, number ? element - 1 : 0);
    fillKeywordGrid();
}

// Stores a value for the keyword in a data row; the row check leaves out the heading and the
// adding row. Each way out after that refills the grid, so the cell shows what is stored, and a
// refused text gives way to the earlier value.
void CDlgParametricRuns::SetValueText(int row, const QString& text)
{
    CParametricComponent* component = currentComponent();
    if (!component || row < 1 || row > component->KeywordCount())
        return;
    CParametricKeyword& keyword = *component->keywords[static_cast<std::size_t>(row - 1)];
    if (component->IsParameter()) {
        const std::string value = text.toStdString();
        // The keyword's name holds the kind of parameter and decides the test. A symbolic value
        // must be a known symbol, with an index of at least 1. A numeric one must convert as a
        // whole, so "12.5" is taken and "12 kW" or empty text is refused.
        if (keyword.keywordName != kNumericParameter) {
            if (BDLExpSymbolNameToIndex(value.c_str(), -1, 0) < 1) {
                refuse(FormatUIString(39, 28, {value}));
                fillKeywordGrid();
                return;
            }
            keyword.valueKind = 3;
            keyword.keywordName = kSymbolicParameter;
        } else {
            bool number = false;
            text.toDouble(&number);
            if (!number) {
                refuse(FormatUIString(39, 29, {value}));
                fillKeywordGrid();
                return;
            }
            keyword.valueKind = 2;
        }
        keyword.databaseID = Modax_ComKeyArrToDBID(kParameterCommand, kParameterValueKeyword, 0);
        keyword.SetValueText(value);
        fillKeywordGrid();
        return;
    }
    // Other keywords take the text without a test here. The grid is then refilled from
    // GetValueText, so the cell shows the value as the keyword gives it back, which need not be
    // the exact text typed.
    keyword.SetValueText(text.toStdString());
    fillKeywordGrid();
}
