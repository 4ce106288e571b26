/*
 * Asks what a save into a library should include, and then how one component is to be filed there.
 * The first dialog sets seven check boxes from the program settings, and Options turns them into a
 * LibrarySaveOptions. The second collects a category, a name and two description lines, and ends
 * with a code for save, skip or abort that Answer returns with the texts. Both getters read the
 * live widgets, so they must be called while the dialog still exists. Nothing is written to a
 * library or to the settings here.
 */
#include "talvane/components/DlgLibrarySave.h"

#include "talvane/components/ComponentText.h"
#include "talvane/components/LibraryChoices.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/GlobalIDs.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "kitbin/Kitbin32.h"
#include "modax/Modax32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace talvane::components;

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

std::string typeName(int command)
{
    const char* name = GetComponentTypeName(command);
    return name ? name : "";
}

// Replaces the first "%s" only and returns a text without one unchanged: "Save %s" with "PUMP"
// gives "Save PUMP". This is a plain replacement, not a format call, so other percent signs do no
// harm.
std::string withName(std::string text, const std::string& name)
{
    const auto at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return text;
}

} // namespace

CDlgLibrarySaveOptions::CDlgLibrarySaveOptions(QWidget* parent, int command, int reference) : QDialog(parent)
{
    setWindowTitle(qs(UIText(37, 0)));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(qs(withName(UIText(37, 1), typeName(command))), this));
    // Modax counts components from the first of their command, so the reference is turned into an
    // offset: with a first reference of 100, reference 103 is component 3.
    const char* name = Modax_GetComponentName(command, reference - BDLExpGetFirstCommandReference(command));
    outer->addWidget(new QLabel(QString("    ") + (name ? name : ""), this));
    // user data, user defaults, library data, linked data, compliance, children, referenced
    const struct
    {
        // Number of the label within text group 37. The row's place in the array, not this number,
        // ties it to m_boxes, and Options reads the boxes by the same places; reordering the rows
        // means changing Options, the i == 4 test and the i < 5 split too.
        int text;
        const char* key;
        int initial;
    } rows[7] = {{3, "LibSaveUserData", 1}, {4, "LibSaveUserDef", 1}, {5, "LibSaveLibrary", 1}, {6, "LibSaveLinked", 1},
        {10, "LibSaveCompliance", 1}, {8, "LibSaveChildren", 0}, {9, "LibSaveReference", 1}};
    auto* data = new QGroupBox(qs(UIText(37, 2)), this);
    auto* dataGrid = new QGridLayout(data);
    auto* others = new QGroupBox(qs(UIText(37, 7)), this);
    auto* othersGrid = new QGridLayout(others);
    const bool compliance = TestRulesetCondition(1) != 0;
    for (int i = 0; i < 7; ++i) {
        m_boxes[i] = new QCheckBox(qs(UIText(37, rows[i].text)), this);
        const bool on = GetINIInt("preferences", rows[i].key, rows[i].initial) > 0;
        // Box 4, compliance, needs both the ruleset condition and its setting; the other boxes
        // follow their settings alone.
        m_boxes[i]->setChecked(i == 4 ? compliance && on : on);
        // The first five boxes fill two rows column by column: box 3 lands in row 1, column 1, and
        // box 4 in row 0, column 2. Boxes 5 and 6 share one row of the second group.
        if (i < 5)
            dataGrid->addWidget(m_boxes[i], i % 2, i / 2);
        else
            othersGrid->addWidget(m_boxes[i], 0, i - 5);
    }
    // Without the condition the box is both unchecked and disabled, so Options reports compliance
    // as false.
    m_boxes[4]->setEnabled(compliance);
    outer->addWidget(data);
    outer->addWidget(others);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

LibrarySaveOptions CDlgLibrarySaveOptions::Options() const
{
    LibrarySaveOptions o;
    o.userData = m_boxes[0]->isChecked();
    o.userDefaults = m_boxes[1]->isChecked();
    o.libraryData = m_boxes[2]->isChecked();
    o.linkedData = m_boxes[3]->isChecked();
    o.compliance = m_boxes[4]->isChecked();
    o.children = m_boxes[5]->isChecked();
    o.referenced = m_boxes[6]->isChecked();
    return o;
}

CDlgLibrarySaveComponent::CDlgLibrarySaveComponent(
    QWidget* parent, int command, int reference, int libraryIndex, const char*)
    : QDialog(parent), m_command(command), m_library(libraryIndex)
{
    setWindowTitle(qs(withName(UIText(38, 0), typeName(command))));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    m_category = new QComboBox(this);
    // Editable, so a new category can be typed as well as chosen. It must come before the next
    // line, because a combo box has no line edit until it is editable.
    m_category->setEditable(true);
    m_category->lineEdit()->setMaxLength(16);
    CBDLComLibCatArray* categories = nullptr;
    // If the categories can't be read the list stays empty, and the user can still type one.
    if (Kitbin_GetLibCategoryArray(categories, command) && categories)
        for (int j = 0; j < categories->GetSize(); ++j)
            m_category->addItem(qs(categories->GetAt(j)->m_name), j);
    m_category->setCurrentIndex(InitialCategoryItem(m_category->count()));
    const char* name = Modax_GetComponentName(command, reference - BDLExpGetFirstCommandReference(command));
    m_name = new QLineEdit(name ? name : "", this);
    // The limit also cuts a text already in the field: a name of 40 characters is shown with its
    // first 32.
    m_name->setMaxLength(32);
    m_line1 = new QLineEdit(this);
    m_line1->setMaxLength(75);
    m_line2 = new QLineEdit(this);
    m_line2->setMaxLength(75);
    form->addRow(qs(UIText(38, 1)), m_category);
    form->addRow(qs(UIText(38, 2)), m_name);
    form->addRow(qs(UIText(38, 3) + " " + UIText(38, 4)), m_line1);
    form->addRow(qs(UIText(38, 5)), m_line2);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(qs(UIText(38, 6)), QDialogButtonBox::AcceptRole);
    QPushButton* skip = buttons->addButton(qs(UIText(38, 7)), QDialogButtonBox::RejectRole);
    QPushButton* abort = buttons->addButton(qs(UIText(38, 8)), QDialogButtonBox::DestructiveRole);
    save->setDefault(true);
    // The buttons are connected one by one because the box's accepted and rejected signals can't
    // tell three outcomes apart, and a destructive button triggers neither.
    connect(save, &QPushButton::clicked, this, &CDlgLibrarySaveComponent::accept);
    connect(skip, &QPushButton::clicked, this, [this] { done(kSkipEntry); });
    connect(abort, &QPushButton::clicked, this, [this] { done(kAbortSave); });
    outer->addWidget(buttons);
}

// Tests the name from the plainest fault to the mildest: an empty name and one already in the
// target library are refused, while one found in library 0 is only questioned. Whenever a test
// stops the save, the dialog stays open with the focus in the name field.
void CDlgLibrarySaveComponent::accept()
{
    const std::string name = m_name->text().toStdString();
    if (name.empty()) {
        ShowMessageBox(UIText(38, 9), kProgramCaption, mbox::kOk);
        m_name->setFocus();
        return;
    }
    if (LibraryHasEntryName(m_library, name)) {
        ShowMessageBox(UIText(38, 10), kProgramCaption, mbox::kOk);
        m_name->setFocus();
        return;
    }
    // Asked only when saving into a library other than 0, since the test above has covered library
    // 0 otherwise. The message appears only if the name is found, and any reply but Yes returns to
    // the field.
    if (m_library != 0 && LibraryHasEntryName(0, name, m_command) &&
        ShowMessageBox(UIText(38, 11), kProgramCaption, mbox::kYesNo | mbox::kIconQuestion) != reply::kYes) {
        m_name->setFocus();
        return;
    }
    // Closing through done rather than QDialog::accept makes result() hold kSaveEntry, which
    // Answer passes on.
    done(kSaveEntry);
}

// The texts are filled in for a skipped or aborted entry too, so the caller has to look at the
// result first. The category is taken as text, which covers a typed one that has no list item.
LibraryEntryAnswer CDlgLibrarySaveComponent::Answer() const
{
    LibraryEntryAnswer a;
    a.result = result();
    a.category = m_category->currentText().toStdString();
    a.name = m_name->text().toStdString();
    a.description1 = m_line1->text().toStdString();
    a.description2 = m_line2->text().toStdString();
    return a;
}
