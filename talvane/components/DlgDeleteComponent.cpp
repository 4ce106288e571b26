/*
 * Lets the user pick a component, shows what its deletion would touch and carries the deletion
 * out. analyse() fills m_analysis for the combo's component and builds the radio rows from it,
 * choice() turns the checked rows into a DeletionChoice, and accept() gives both to
 * PerformDeletion with callbacks that open further dialogs. The rows and m_analysis must describe
 * the same component, so analyse() runs at construction, when the combo changes and after a
 * failure that was restored.
 */
#include "talvane/components/DlgDeleteComponent.h"

#include "talvane/components/ComponentText.h"
#include "talvane/components/DlgRenameLink.h"
#include "talvane/components/Funnel.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/uikit/DiscardChildren.h"

#include "common/MessageBox.h"
#include "modax/Modax32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace talvane::components;

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Modax counts components from 0 within their command, while a reference counts from the command's
// first one: with a first reference of 12, reference 14 is component 2. A null name becomes an
// empty text.
std::string nameOf(int command, int reference)
{
    const char* name = Modax_GetComponentName(command, reference - BDLExpGetFirstCommandReference(command));
    return name ? name : "";
}

} // namespace

CDlgDeleteComponent::CDlgDeleteComponent(int command, int reference, QWidget* parent)
    : CQVDialog(false, kDialogId, kDialogId, parent), m_command(command)
{
    const char* type = GetComponentTypeName(command);
    setWindowTitle(qs(UIText(25, 3)));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    m_componentCombo = new QComboBox(this);
    m_componentCombo->setObjectName("31948");
    const int first = BDLExpGetFirstCommandReference(command);
    for (int i = 0; i < BDLExpGetCommandNumOccurences(command); ++i) {
        const char* name = Modax_GetComponentName(command, i);
        if (!name || !*name)
            continue;
        // The reference goes into the item data because nameless components are skipped, so a
        // combo position need not equal i. With a first reference of 12 and component 1 nameless,
        // component 2 sits at position 1 and carries 14.
        m_componentCombo->addItem(name, first + i);
        if (first + i == reference)
            m_componentCombo->setCurrentIndex(m_componentCombo->count() - 1);
    }
    form->addRow(qs(std::string(type ? type : "") + UIText(25, 0)), m_componentCombo);
    m_report = new QLabel(this);
    m_report->setWordWrap(true);
    outer->addWidget(m_report);
    // Radio buttons exclude each other within one parent, so the two boxes keep the link choice
    // and the value choice independent.
    m_linkBox = new QWidget(this);
    new QVBoxLayout(m_linkBox);
    outer->addWidget(m_linkBox);
    m_assignBox = new QWidget(this);
    new QVBoxLayout(m_assignBox);
    outer->addWidget(m_assignBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgDeleteComponent::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgDeleteComponent::reject);
    outer->addWidget(buttons);
    // Connected only after the combo is filled, so that filling it neither changes the active
    // reference nor starts an analysis; the first one is made by the direct call below.
    connect(m_componentCombo, &QComboBox::currentIndexChanged, this, &CDlgDeleteComponent::OnComponentChanged);
    analyse();
    setMinimumWidth(470);
}

void CDlgDeleteComponent::OnComponentChanged(int index)
{
    if (index >= 0)
        SetActiveBDLReference(m_componentCombo->itemData(index).toInt(), 0);
    analyse();
}

// Analyses the selected component and lays out the rows its links and
// values call for.
void CDlgDeleteComponent::analyse()
{
    // An empty combo gives reference 0.
    const int reference = m_componentCombo->currentIndex() >= 0 ? m_componentCombo->currentData().toInt() : 0;
    m_analysis = AnalyseDeletion(m_command, reference);
    const auto& a = m_analysis;
    m_report->setText(
        qs(FormatUIText(25, 64, a.children) + "\n" + FormatUIText(25, 62, static_cast<int>(a.linked.size())) + "\n" +
            FormatUIText(25, 63, static_cast<int>(a.assignments.size()))));

    for (QWidget* box : {m_linkBox, m_assignBox})
        talvane::DiscardChildWidgets(box);
    // The rows and lists belonged to the boxes just emptied. The pointers are cleared because
    // choice() reads a null as "not offered".
    std::fill(std::begin(m_linkRows), std::end(m_linkRows), nullptr);
    std::fill(std::begin(m_assignRows), std::end(m_assignRows), nullptr);
    m_linkList = m_replaceList = nullptr;

    auto addRow = [](QWidget* box, const std::string& text, const char* id) {
        auto* row = new QRadioButton(qs(text), box);
        row->setObjectName(id);
        box->layout()->addWidget(row);
        return row;
    };
    const bool single = a.linked.size() == 1;
    if (!a.linked.empty()) {
        // Linking the others to this one's source needs a source, and is
        // offered for two or more.
        if (!single && a.ownLink > 0)
            m_linkRows[kLinkToOwnSource] = addRow(m_linkBox, UIText(25, 51), "31950");
        if (!single)
            m_linkRows[kLinkToNone] = addRow(m_linkBox, UIText(25, 52), "31951");
        // Asking for each component is the one row offered whenever something is linked. Two
        // linked components, an own source of 7 and the candidates 7 and 9 give all four rows,
        // with the list set to 7; one linked component gets only this row and the next.
        m_linkRows[kLinkAskEach] = addRow(m_linkBox, UIText(25, single ? 54 : 53), "31952");
        if (!a.linkCandidates.empty()) {
            m_linkRows[kLinkToChosen] = addRow(m_linkBox, UIText(25, single ? 56 : 55), "31953");
            m_linkList = new QComboBox(m_linkBox);
            m_linkList->setObjectName("31954");
            for (const int candidate : a.linkCandidates)
                m_linkList->addItem(qs(nameOf(m_command, candidate)), candidate);
            const int at = m_linkList->findData(a.ownLink);
            m_linkList->setCurrentIndex(at >= 0 ? at : 0);
            m_linkBox->layout()->addWidget(m_linkList);
            // Picking a target also checks its row. The connection is made after the list has its
            // first entry set, so that building it doesn't select this row.
            connect(m_linkList, &QComboBox::currentIndexChanged, this,
                [this] { m_linkRows[kLinkToChosen]->setChecked(true); });
        }
        // The first row offered, in index order, becomes the default.
        for (QRadioButton* row : m_linkRows)
            if (row) {
                row->setChecked(true);
                break;
            }
    }
    const bool anyRequired = std::any_of(
        a.assignments.begin(), a.assignments.end(), [](const ModaxKeywordAssignment& r) { return r.required != 0; });
    // Value rows appear only if no required value lacks an alternative and there is something to
    // replace with. Otherwise choice() falls back to kAssignDefault with a replacement of -1.
    if (!a.assignments.empty() && a.requiredWithoutAlternative == 0 && !a.replacements.empty()) {
        const bool one = a.assignments.size() == 1;
        if (!one)
            m_assignRows[kAssignAskEach] = addRow(m_assignBox, UIText(25, 57), "31960");
        // A single required value among the assignments is enough to withdraw the default for all
        // of them.
        if (!anyRequired)
            m_assignRows[kAssignDefault] = addRow(m_assignBox, UIText(25, one ? 59 : 58), "31961");
        m_assignRows[kAssignReplace] = addRow(m_assignBox, UIText(25, one ? 61 : 60), "31962");
        m_replaceList = new QComboBox(m_assignBox);
        m_replaceList->setObjectName("31963");
        for (const int symbol : a.replacements)
            m_replaceList->addItem(BDLExpSymbolIndexToName(symbol), symbol);
        m_assignBox->layout()->addWidget(m_replaceList);
        connect(m_replaceList, &QComboBox::currentIndexChanged, this,
            [this] { m_assignRows[kAssignReplace]->setChecked(true); });
        for (QRadioButton* row : m_assignRows)
            if (row) {
                row->setChecked(true);
                break;
            }
    }
}

DeletionChoice CDlgDeleteComponent::choice() const
{
    DeletionChoice c;
    // The row's index is the choice's value, so the order of m_linkRows must follow the kLink
    // constants. With no row offered, linkChoice keeps the value DeletionChoice starts with.
    for (int i = 0; i < 4; ++i)
        if (m_linkRows[i] && m_linkRows[i]->isChecked())
            c.linkChoice = i;
    c.linkTarget = m_linkList ? m_linkList->currentData().toInt() : 0;
    c.assignChoice = kAssignDefault;
    for (int i = 0; i < 3; ++i)
        if (m_assignRows[i] && m_assignRows[i]->isChecked())
            c.assignChoice = i;
    c.replacement = m_replaceList && m_replaceList->currentIndex() >= 0 ? m_replaceList->currentData().toInt() : -1;
    return c;
}

void CDlgDeleteComponent::accept()
{
    DeletionUi ui;
    // These callbacks let PerformDeletion ask during its work. They capture this as the parent of
    // the dialogs they open, and ui lives only until accept() returns.
    ui.chooseLink = [this](int command, int) {
        CDlgRenameLink dialog(2, command, this, nullptr);
        dialog.exec();
    };
    ui.chooseValue = [this](const ModaxKeywordAssignment& r) {
        CDlgRenameLink dialog(3, r.command, r.keyword, r.element, r.reference, this);
        dialog.exec();
    };
    ui.requiredData = [this](int, int reference) { promptRequired(this, reference, false); };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DeletionResult result = PerformDeletion(m_analysis, choice(), ui);
    QApplication::restoreOverrideCursor();
    if (!result.deleted) {
        ShowMessageBox(result.message, UIText(25, 3), mbox::kOk | mbox::kIconWarning);
        m_componentCombo->setFocus();
        // After a restore the component is still there, so the analysis and the rows are made
        // afresh for another try.
        if (result.restored)
            analyse();
        return;
    }
    // Kept for the caller, who can read it through GeometryChanged() once the dialog has closed.
    m_geometryChanged = result.geometryChanged;
    processModifications(this, false);
    CQVDialog::accept();
}
