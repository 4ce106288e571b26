/*
 * Runs a two-way choice whose OK button is held back until the answer is complete. The radio
 * buttons carry the choice codes as their ids in the button group, so the group's checked id is
 * itself the answer. OK reaches the overridden accept, which closes the dialog only when Confirm
 * succeeds; Confirm also records the wizard row or writes the reason for refusing into the note.
 * DoModal hands the dialog to an installed handler instead of running its event loop.
 */
#include "talvane/shell/DlgFileNew.h"

#include "common/MessageBox.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
CDlgFileNew::ModalHandler& modalHandler()
{
    static CDlgFileNew::ModalHandler handler;
    return handler;
}
} // namespace

CDlgFileNew::CDlgFileNew(QWidget* parent, int preset) : QDialog(parent)
{
    setWindowTitle("New Project Options");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Create the new project from:", this));
    m_choices = new QButtonGroup(this);
    auto* wizard = new QRadioButton("Wizard Generated building description", this);
    auto* blank = new QRadioButton("Blank Slate building description", this);
    m_choices->addButton(wizard, kWizardGenerated);
    m_choices->addButton(blank, kBlankSlate);
    layout->addWidget(wizard);
    m_wizards = new QListWidget(this);
    m_wizards->setObjectName("wizardList");
    layout->addWidget(m_wizards);
    layout->addWidget(blank);
    m_note = new QLabel(this);
    m_note->setObjectName("note");
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    SetChoice(preset == kBlankSlate ? kBlankSlate : kWizardGenerated);
    // idClicked reports clicks by the user and not setChecked, so SetChoice has to enable or
    // disable the list itself.
    connect(
        m_choices, &QButtonGroup::idClicked, this, [this](int id) { m_wizards->setEnabled(id == kWizardGenerated); });
}

int CDlgFileNew::DoModal()
{
    if (const ModalHandler& handler = modalHandler())
        return handler(*this);
    return exec() == QDialog::Accepted ? reply::kOk : reply::kCancel;
}

int CDlgFileNew::Choice() const { return m_choices->checkedId(); }

void CDlgFileNew::SetChoice(int choice)
{
    if (QAbstractButton* button = m_choices->button(choice))
        button->setChecked(true);
    m_wizards->setEnabled(choice == kWizardGenerated);
}

int CDlgFileNew::WizardCount() const { return m_wizards->count(); }

CDlgFileNew::ModalHandler CDlgFileNew::SetModalHandler(ModalHandler handler)
{
    // After the swap the parameter holds the previous handler, which the caller can put back
    // later.
    std::swap(modalHandler(), handler);
    return handler;
}

bool CDlgFileNew::Confirm()
{
    if (Choice() == kBlankSlate) {
        m_wizardChoice = -1;
        return true;
    }
    if (m_wizards->count() == 0) {
        m_note->setText("No building wizards are available yet: choose the blank slate.");
        return false;
    }
    // currentRow is -1 while the list has no current row, so row 0 is already a valid wizard.
    if (m_wizards->currentRow() < 0) {
        m_note->setText("Choose a wizard from the list.");
        return false;
    }
    m_wizardChoice = m_wizards->currentRow();
    return true;
}

void CDlgFileNew::accept()
{
    if (Confirm())
        QDialog::accept();
}
