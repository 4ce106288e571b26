/*
 * Runs two dialogs that take the user from an error to the property screen of the item it
 * concerns: a flat table of rule evaluation errors, and a tree of the BDL processor's stored
 * errors. The tree's nodes carry indexes into a shared error list; clicking a node shows that
 * error's details, and editing reopens its component. After an accepted edit, the errors of that
 * component's command are removed, the components are checked again through a temporary error
 * callback, and the tree is rebuilt from the list. That callback writes to whichever list was set
 * as the target, so the target must be set before the checks run.
 */
#include "talvane/propscreens/ErrorListDlg.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "formbook/Formbook.h"
#include "modax/BdlWriter.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/propscreens/PropertyDialogs.h"
#include "talvane/propscreens/QVTabDialog.h"
#include "talvane/services/BDLModel.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/OpenProject.h"
#include "talvane/uikit/BitmapResources.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/workspace/TreeBitmaps.h"
#include "talvane/workspace/TreeData.h"
#include "talvane/workspace/TreeViewProject.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

using talvane::propscreens::ErrorListModel;
using talvane::propscreens::ErrorTable;

// Takes over the error table and builds the widgets, then fills the list, then connects the
// signals. Filling needs the list widget and the Navigate button to exist already.
CErrorListDlg::CErrorListDlg(ErrorTable errors, const CHeaderInfo* columns, QWidget* parent)
    : QDialog(parent), m_model(std::move(errors), columns)
{
    setWindowTitle("Rules Evaluation Error List");

    m_list = new QTreeWidget(this);
    m_list->setObjectName("errorList");
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->header()->setStretchLastSection(false);

    m_navigate = new QPushButton("&Navigate to Selected Error", this);
    m_navigate->setObjectName("navigateButton");
    // Without this, Qt would make Navigate the default button while it has the focus, and Enter
    // would navigate instead of pressing Done.
    m_navigate->setAutoDefault(false);
    auto* done = new QPushButton("Done", this);
    done->setObjectName("doneButton");
    done->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_navigate);
    buttons->addStretch(1);
    buttons->addWidget(done);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    // Filled before the selection signals are connected, so clearing the current item at the end
    // of fillList does not call OnItemChanged during construction.
    fillList();

    connect(m_navigate, &QPushButton::clicked, this, &CErrorListDlg::OnNavigate);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &CErrorListDlg::OnItemChanged);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CErrorListDlg::OnItemChanged);
}

// Copies titles and cells from the model into the tree widget. Items are added in row order and
// the list is not sorted here, so a top-level index in the widget is also a row number in the
// model; OnItemChanged relies on that.
void CErrorListDlg::fillList()
{
    const int columns = m_model.ColumnCount();
    QStringList titles;
    for (int c = 0; c < columns; ++c)
        titles << QString::fromStdString(m_model.ColumnTitle(c));
    m_list->setColumnCount(columns);
    m_list->setHeaderLabels(titles);
    for (int c = 0; c < columns; ++c)
        m_list->setColumnWidth(c, m_model.ColumnWidth(c));

    QList<QTreeWidgetItem*> items;
    for (int row = 0; row < m_model.RowCount(); ++row) {
        auto* item = new QTreeWidgetItem;
        for (int c = 0; c < columns; ++c)
            item->setText(c, QString::fromStdString(m_model.CellText(row, c)));
        items << item;
    }
    m_list->addTopLevelItems(items);

    // Every column as wide as its widest text (title or cell) in the list's
    // font, plus the frame on both sides and a margin.
    const QFontMetrics metrics(m_list->font());
    // The frame counts twice, for left and right. With a frame width of 1 this gives 22, so a
    // column whose widest text measures 100 pixels becomes 122 wide.
    const int extra = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 20;
    for (int c = 0; c < columns; ++c) {
        int widest = metrics.horizontalAdvance(titles[c]);
        for (const QTreeWidgetItem* item : std::as_const(items))
            widest = std::max(widest, metrics.horizontalAdvance(item->text(c)));
        m_list->setColumnWidth(c, widest + extra);
    }

    // Nothing is selected yet; an empty list never navigates.
    m_navigate->setEnabled(false);
    m_selectedRow = -1;
    m_list->setCurrentItem(nullptr);
    m_list->clearSelection();
}

// Serves both the current-item and the selection signal, working out the row afresh from the
// widget. A selected item wins; the current item is used when nothing is selected, and -1 means
// neither exists.
void CErrorListDlg::OnItemChanged()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    QTreeWidgetItem* item = selected.isEmpty() ? m_list->currentItem() : selected.front();
    m_selectedRow = item ? m_list->indexOfTopLevelItem(item) : -1;
    m_navigate->setEnabled(m_model.CanNavigate(m_selectedRow));
}

// The signal goes out first, whether or not a screen can be opened. The hook then gets this dialog
// as parent, so the screen opens over the list. With no hook, or when the hook returns false, a
// message box names the item instead.
void CErrorListDlg::OnNavigate()
{
    const auto target = m_model.Target(m_selectedRow);
    if (!target)
        return;
    emit navigateRequested(target->databaseID, target->reference);
    if (m_propertyScreen && m_propertyScreen(*target, this))
        return;
    ShowMessageBox(NoScreenMessage(LookUpItemNames(*target)), {}, mbox::kOk);
}

// ---- The BDL processor's errors --------------------------------------------

namespace {

constexpr int kErrorsGroup = 48;
constexpr int kHourlyReportCommandA = 21;
constexpr int kHourlyReportCommandB = 22;
// Both the size of the child array in addErrorsOf and the bound of the loop that reads it.
constexpr int kMaxChildTypes = 10;
// Error line values from 2000000 to 2999999, both ends included, make OnEditComponent write the
// standard file again after its checks.
constexpr int kStdFileErrorFirst = 2000000;
constexpr int kStdFileErrorLast = 2999999;

// Turns a missing string into an empty one, because building a std::string from a null pointer is
// undefined.
std::string errorsText(int index)
{
    const char* text = GetUIString(kErrorsGroup, index);
    return text ? text : "";
}

// Returns a reference to the pointer itself, so SetBDLErrorStoreTarget can assign through it.
// There is one target for the whole program, and it starts as null, in which case StoreBDLError
// keeps nothing.
std::vector<talvane::shell::BDLErrorStore>*& storeTarget()
{
    static std::vector<talvane::shell::BDLErrorStore>* target = nullptr;
    return target;
}

CDlgBDLErrors::EditHook& editHook()
{
    static CDlgBDLErrors::EditHook hook;
    return hook;
}

// Opens the component's property screen: true when closed with OK.
bool openPropertyScreen(int command, int reference, QWidget* parent)
{
    // The hourly reports have a dialog of their own; every other screen
    // shows the component the error list made active.
    if (command == kHourlyReportCommandA || command == kHourlyReportCommandB)
        return talvane::propscreens::OpenHourlyReportDialog(parent, command, reference);
    int tab = 0;
    const int dialogId = Formbook_GetPropertiesDialogID(&tab, command);
    // A negative tab together with a real dialog ID means there is no page to open: the user is
    // told, and false makes the caller leave the error list as it was.
    if (dialogId != 0 && tab < 0) {
        ShowMessageBox(errorsText(2));
        return false;
    }
    // In wizard data edit the screen is opened for detailed edits.
    const int enforce = GetEnforceInterfaceMode();
    // Remembers whether the mode was really changed, so that it is put back after the dialog
    // closes only in that case. The old mode is read before this point, since the call below
    // overwrites it.
    const bool switched = dialogId != 0 && !DetailedEditsAllowed();
    if (switched)
        SetEnforceInterfaceMode(0);
    CQVTabDialog dialog(dialogId, std::max(tab, 0), parent, command, 0, 1);
    const bool changed = dialog.exec() == QDialog::Accepted;
    if (switched)
        SetEnforceInterfaceMode(enforce);
    return changed;
}

} // namespace

void SetBDLErrorStoreTarget(std::vector<talvane::shell::BDLErrorStore>* store) { storeTarget() = store; }

// Called by the processor while it is installed as the error callback. It takes a copy of the
// processor's current error record, so the stored entry does not depend on that record afterwards.
// Severity 2, a missing record or an unset target adds nothing, and the result is 0 in either
// case.
int StoreBDLError(int severity)
{
    const BDLExpErrorStruct* record = BDLExpGetErrorStruct();
    if (!record || severity == 2 || !storeTarget())
        return 0;
    storeTarget()->push_back(talvane::shell::ErrorStoreFrom(*record));
    return 0;
}

// The swap leaves the previous hook in the parameter, which is returned so that a caller can put
// it back later.
CDlgBDLErrors::EditHook CDlgBDLErrors::SetEditHook(EditHook hook)
{
    std::swap(editHook(), hook);
    return hook;
}

// Without a given store the dialog works directly on the current project's own error list, not on
// a copy, so edits made here change the project's list. The list must outlive the dialog. With
// neither a store nor an open project the pointer stays null, which the other methods check for.
CDlgBDLErrors::CDlgBDLErrors(QWidget* parent, const char* title, std::vector<talvane::shell::BDLErrorStore>* store)
    : QDialog(parent), m_store(store)
{
    if (!m_store)
        if (talvane::shell::OpenProject* doc = talvane::shell::CurrentProject())
            m_store = &doc->BDLErrors();
    setWindowTitle("BDL Error Manager");
    const QFont bold = talvane::GetAppFont(talvane::kFontStyleBold);
    const QFont normal = talvane::GetAppFont(talvane::kFontStyleNormal);
    QFont fixed("Courier New");
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    // Scales with the screen's text height but does not go below 8 pixels: a height of 16 gives
    // 14, while a height of 8 would give 7 and is raised to 8.
    fixed.setPixelSize(std::max(8, talvane::GetScreenTextMetrics().textHeight * 14 / 16));

    m_title = new QLabel(QString::fromUtf8(title ? title : ""), this);
    m_title->setFont(bold);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setFont(normal);
    m_tree->setMinimumHeight(talvane::GetScreenTextMetrics().textHeight * 14);
    talvane::SetControlId(m_tree, kTreeId);
    m_inputLabel = new QLabel("BDL Input/Underline:", this);
    m_inputLabel->setFont(bold);
    m_collapse = new QPushButton(QString::fromStdString(errorsText(9)), this);
    m_collapse->setFont(normal);
    m_input = new QLabel(this);
    m_input->setFont(fixed);
    // Plain text keeps Qt from reading characters such as < in the input as markup and keeps the
    // line break between the input and its underline.
    m_input->setTextFormat(Qt::PlainText);
    m_errorLabel = new QLabel("BDL Error:", this);
    m_errorLabel->setFont(bold);
    m_message = new QLabel(this);
    m_message->setFont(normal);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_edit = new QPushButton(QString::fromStdString(errorsText(6)), this);
    m_close = new QPushButton(QString::fromStdString(errorsText(5)), this);
    for (QPushButton* b : {m_edit, m_close})
        b->setFont(normal);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_tree, 1);
    auto* inputRow = new QHBoxLayout;
    inputRow->addWidget(m_inputLabel);
    inputRow->addStretch();
    inputRow->addWidget(m_collapse);
    layout->addLayout(inputRow);
    layout->addWidget(m_input);
    layout->addWidget(m_errorLabel);
    layout->addWidget(m_message);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_edit);
    bottom->addStretch();
    bottom->addWidget(m_close);
    layout->addLayout(bottom);
    const talvane::ScreenTextMetrics m = talvane::GetScreenTextMetrics();
    // Ninety average characters plus a margin wide, and thirty text lines high. With a character
    // width of 7 and a text height of 16 this is 630 + 30 = 660 by 480 pixels.
    resize(m.averageCharWidth * 630 / 7 + 2 * m.averageCharWidth * 15 / 7, m.textHeight * 30);

    m_edit->hide();
    m_inputLabel->hide();
    m_errorLabel->hide();
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_edit, &QPushButton::clicked, this, &CDlgBDLErrors::OnEditComponent);
    connect(m_collapse, &QPushButton::clicked, this, &CDlgBDLErrors::OnCollapseAll);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnClickNode(item); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Type and component nodes carry -1, so a double click on them does not open an editor.
        // For an error node the click handler runs first, because OnEditComponent works from the
        // index it records.
        if (item && item->data(0, Qt::UserRole).toInt() >= 0) {
            OnClickNode(item);
            OnEditComponent();
        }
    });
    // Comes last because it may select and click the first error, which touches the labels and
    // buttons set up above and shows those just hidden.
    RebuildErrorTree();
}

CDlgBDLErrors::~CDlgBDLErrors() = default;

// Builds the tree anew from the store. It must run after the store changes, because error nodes
// hold positions in the store and would otherwise point at the wrong entries.
void CDlgBDLErrors::RebuildErrorTree()
{
    RegisterErrorTreeBitmaps();
    // These lists and m_selectFirst hold bare pointers to items that the tree deletes in clear(),
    // so they are emptied along with it.
    m_typeNodes.clear();
    m_componentNodes.clear();
    m_errorNodes.clear();
    m_selectFirst = nullptr;
    m_tree->clear();
    // The commands in the order of the BDL file's sections, each followed by
    // its child component types.
    std::vector<unsigned short> order;
    PopulateBDLCommandArray(order);
    // With no section order available, the commands are taken by number, from 1 up to and
    // including the command count.
    if (order.empty())
        for (int c = 1; c <= RDKEYGetNumCommands(); ++c)
            order.push_back(static_cast<unsigned short>(c));
    // Shared by the calls below, so a command already listed as a child of another is not listed a
    // second time.
    std::vector<int> done;
    for (unsigned short command : order)
        addErrorsOf(command, done);
    // Errors of commands the order does not name are listed too.
    if (m_store)
        for (const auto& e : *m_store)
            addErrorsOf(e.value1, done);
    if (m_tree->topLevelItemCount() > 0) {
        applyExpandState();
        return;
    }
    m_edit->hide();
    m_inputLabel->hide();
    m_errorLabel->hide();
    m_input->clear();
    m_message->clear();
    // Also reached from the constructor when there is nothing to show. The dialog is not visible
    // then, so the closing step below is skipped and the empty window can still be opened.
    ShowMessageBox(errorsText(7));
    // Nothing is left to list: the manager closes rather than stand empty.
    if (isVisible())
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
}

namespace {

// An error node's picture: a red disc with a white exclamation mark; the
// selected one sits on a yellow square so the selection shows through.
QImage drawErrorNodeImage(bool selected)
{
    // A new QImage of this size holds undefined pixels, so it is filled before painting. The white
    // left around the disc is what nodeIcon's pictures treat as clear.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    if (selected)
        p.fillRect(1, 1, 14, 14, QColor(255, 240, 96));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(128, 0, 0), 1));
    p.setBrush(QColor(208, 32, 32));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 4, 2, 5.5));
    p.drawRect(QRectF(7, 10.5, 2, 2));
    return image;
}

// A node's icon from its normal and selected pictures, white being clear.
QIcon nodeIcon(int normal, int selected)
{
    const QImage a = talvane::LoadTransparentBitmapResource(normal);
    const QImage b = talvane::LoadTransparentBitmapResource(selected);
    QIcon icon;
    // A picture that could not be loaded is left out. If just the selected one is missing, Qt
    // derives it from the normal one.
    if (!a.isNull())
        icon.addPixmap(QPixmap::fromImage(a), QIcon::Normal);
    if (!b.isNull())
        icon.addPixmap(QPixmap::fromImage(b), QIcon::Selected);
    return icon;
}

} // namespace

// Must run before nodes are created, as their icons are loaded by these IDs. Pictures already
// registered under the error node IDs are kept, so repeated calls from RebuildErrorTree do not
// draw them again.
void RegisterErrorTreeBitmaps()
{
    // The component pictures of the project tree, among them the
    // component-type node's (188 and 189).
    talvane::workspace::RegisterTreeBitmaps();
    if (talvane::LoadBitmapResource(kErrorNodeBitmap).isNull())
        talvane::RegisterBitmapResource(kErrorNodeBitmap, drawErrorNodeImage(false));
    if (talvane::LoadBitmapResource(kErrorNodeSelectedBitmap).isNull())
        talvane::RegisterBitmapResource(kErrorNodeSelectedBitmap, drawErrorNodeImage(true));
}

// Adds the stored errors of one command, then calls itself for the command's child component
// types, so children follow their parent in the tree. The list of finished commands prevents
// repeats and also ends the recursion if component types refer back to each other.
void CDlgBDLErrors::addErrorsOf(int command, std::vector<int>& done)
{
    if (command <= 0 || !m_store || std::find(done.begin(), done.end(), command) != done.end())
        return;
    done.push_back(command);
    for (std::size_t i = 0; i < m_store->size(); ++i) {
        const auto& e = (*m_store)[i];
        if (e.value1 != command)
            continue;
        // An error without a symbol index, or whose symbol has no name, goes under a substitute
        // name.
        std::string name = e.value2 > 0 ? BDLExpSymbolIndexToName(e.value2) : errorsText(8);
        if (name.empty())
            name = errorsText(8);
        std::string text = e.message;
        // A message of 60 characters appears as its first 50 followed by three dots; one of
        // exactly 50 is shown whole. OnClickNode shows the full message from the store.
        if (text.size() > kTreeTextLength)
            text = text.substr(0, kTreeTextLength) + "...";

        // Nodes are created when the first error needs them, so a command without errors leaves no
        // empty heading.
        QTreeWidgetItem* typeNode = nullptr;
        for (auto& [item, c] : m_typeNodes)
            if (c == command)
                typeNode = item;
        if (!typeNode) {
            typeNode = new QTreeWidgetItem(
                m_tree, QStringList(QString::fromStdString(talvane::shell::bdlmodel::componentTypeName(command))));
            typeNode->setData(0, Qt::UserRole, -1);
            typeNode->setIcon(0, nodeIcon(kTypeNodeBitmap, kTypeNodeSelectedBitmap));
            m_typeNodes.emplace_back(typeNode, command);
            // Remembers the first heading of the new tree, from which applyExpandState finds the
            // first error to show.
            if (!m_selectFirst && m_typeNodes.size() == 1)
                m_selectFirst = typeNode;
        }
        QTreeWidgetItem* componentNode = nullptr;
        for (auto& [item, n] : m_componentNodes)
            if (n == name)
                componentNode = item;
        if (!componentNode) {
            componentNode = new QTreeWidgetItem(typeNode, QStringList(QString::fromStdString(name)));
            componentNode->setData(0, Qt::UserRole, -1);
            // The picture the project tree shows for the command, and the
            // next one when selected.
            const int image = talvane::workspace::GetComponentTreeImage(command, kTreeNodeBDL, 0);
            componentNode->setIcon(0,
                nodeIcon(talvane::workspace::kFirstTreeBitmapID + image,
                    talvane::workspace::kFirstTreeBitmapID + image + 1));
            m_componentNodes.emplace_back(componentNode, name);
        } else if (std::any_of(m_errorNodes.begin(), m_errorNodes.end(),
                       [&](const auto& node) { return node.second == text; })) {
            continue;
        }
        auto* errorNode = new QTreeWidgetItem(componentNode, QStringList(QString::fromStdString(text)));
        // The position in the store, not the row in the tree, links this node to its error.
        // OnClickNode reads it back.
        errorNode->setData(0, Qt::UserRole, static_cast<int>(i));
        errorNode->setIcon(0, nodeIcon(kErrorNodeBitmap, kErrorNodeSelectedBitmap));
        m_errorNodes.emplace_back(errorNode, text);
    }
    int children[kMaxChildTypes] = {};
    const int n = RDKEY_LoadChildComponentTypes(command, children, kMaxChildTypes);
    // The second bound keeps the loop inside the array even if the reported count were larger than
    // its size.
    for (int k = 0; k < n && k < kMaxChildTypes; ++k)
        addErrorsOf(children[k], done);
}

// State 2 is expanded and 1 is collapsed. Collapsing also hides the details of the error shown
// before, since its node is no longer in view.
void CDlgBDLErrors::applyExpandState()
{
    if (m_expandState == 2) {
        m_collapse->setText(QString::fromStdString(errorsText(9)));
        m_tree->expandAll();
    } else {
        m_collapse->setText(QString::fromStdString(errorsText(10)));
        m_message->setText(QString::fromStdString(errorsText(11)));
        m_input->clear();
        m_edit->hide();
        m_inputLabel->hide();
        m_errorLabel->hide();
        m_tree->collapseAll();
    }
    if (m_expandState == 2 && m_selectFirst) {
        QTreeWidgetItem* item = m_selectFirst;
        m_tree->scrollToItem(item);
        // Goes from the type heading to its first component and on to that component's first
        // error, so the dialog opens with an error's details showing.
        if (item->childCount() > 0 && item->child(0)->childCount() > 0)
            item = item->child(0)->child(0);
        m_tree->setCurrentItem(item);
        OnClickNode(item);
        // Used once per rebuild: expanding again later does not move the selection. If the tree is
        // rebuilt while collapsed, the pointer waits for the next expansion.
        m_selectFirst = nullptr;
    }
    m_tree->setFocus();
}

void CDlgBDLErrors::OnCollapseAll()
{
    m_expandState = m_expandState == 2 ? 1 : 2;
    applyExpandState();
}

void CDlgBDLErrors::showNoError(int textIndex)
{
    m_message->setText(QString::fromStdString(errorsText(textIndex)));
    m_input->clear();
    m_edit->hide();
    m_inputLabel->hide();
    m_errorLabel->hide();
}

// Shows the details of an error node and makes it the one OnEditComponent will open. Headings
// (index -1), a null item and an index outside the store lead to the neutral text instead.
void CDlgBDLErrors::OnClickNode(QTreeWidgetItem* item)
{
    const int index = item ? item->data(0, Qt::UserRole).toInt() : -1;
    if (!m_store || index < 0 || index >= static_cast<int>(m_store->size())) {
        showNoError(4);
        return;
    }
    const auto& e = (*m_store)[index];
    // Both the command and the symbol index are needed to find the component to edit.
    if (e.value1 <= 0 || e.value2 <= 0) {
        showNoError(4);
        return;
    }
    m_message->setText(QString::fromStdString(e.message));
    // An error found after the input (while the simulation data was built)
    // has no input line: the box says so instead of showing a line number.
    if (e.text1.empty()) {
        const std::string place = talvane::shell::ErrorPlace(e.line);
        m_input->setText(QString::fromStdString("(" + (place.empty() ? std::string("no input line") : place) + ")"));
    } else {
        // The second text goes directly below the first; the fixed-width font keeps the underline
        // beneath the characters it marks.
        m_input->setText(QString::fromStdString(e.text1 + "\n" + e.text2));
    }
    m_edit->setText(QString::fromStdString(errorsText(3)));
    m_edit->show();
    m_inputLabel->show();
    m_errorLabel->show();
    m_selected = index;
}

// Opens the selected error's component and, if it was changed, replaces the stored errors of its
// command with what fresh checks report. Cancelling leaves the store and the tree untouched.
void CDlgBDLErrors::OnEditComponent()
{
    if (!m_store || m_selected < 0 || m_selected >= static_cast<int>(m_store->size()))
        return;
    // A copy, because the entry itself is erased from the store below while its command, line and
    // origin are still needed.
    const talvane::shell::BDLErrorStore error = (*m_store)[m_selected];
    const int command = error.value1;
    const int reference = command > 0 ? BDLExpGetRefFromComAndSym(command, error.value2) : 0;
    if (command <= 0 || reference <= 0) {
        ShowMessageBox(errorsText(1));
        return;
    }
    // Has to come before the editor opens, since the property screen shows whichever component is
    // active.
    SetActiveBDLReference(reference, 0);
    const bool changed =
        editHook() ? editHook()(command, reference, this) : openPropertyScreen(command, reference, this);
    if (!changed)
        return;
    // The command's errors are what the checks find now: every component of
    // the command that had errors listed is checked again (the edit may
    // have mended or made them), so none is dropped unchecked.
    std::vector<int> references{reference};
    for (const auto& e : *m_store)
        if (e.value1 == command && e.value2 > 0)
            if (const int r = BDLExpGetRefFromComAndSym(command, e.value2);
                r > 0 && std::find(references.begin(), references.end(), r) == references.end())
                references.push_back(r);
    std::erase_if(*m_store, [&](const talvane::shell::BDLErrorStore& e) { return e.value1 == command; });
    // The checks report into this list only while they run: the callback in
    // force before is put back, so that nothing writes into the list once the
    // project that owns it has closed.
    int maxStatus = 2;
    // Fetches the callback in force together with its severity limit, as both are handed back
    // after the checks.
    const TamselErrorCallback before = BDLExpGetErrorStructInfo(&maxStatus);
    SetBDLErrorStoreTarget(m_store);
    BDLExpSetErrorStructInfo(&StoreBDLError, GetINIInt("preferences", "MaxBDLErrorStatus", 2));
    for (const int r : references) {
        BDLExpEvaluateEntireCommand(command, r, 1, 1, 1, 0);
        BDLRangeCheckComponent(command, r);
    }
    // Done while the temporary callback is still installed, so errors raised through it during the
    // writing also reach the store.
    if (error.fromCheck || (error.line >= kStdFileErrorFirst && error.line <= kStdFileErrorLast))
        WriteBDLStdFile();
    BDLExpSetErrorStructInfo(before, maxStatus);
    SetBDLErrorStoreTarget(nullptr);
    // The old index no longer fits the changed store. It is reset before the rebuild, which may
    // select a new first error and set it again.
    m_selected = -1;
    RebuildErrorTree();
}
