/*
 * Renames a component, links it to another, picks a replacement for a component that a keyword
 * names, or asks for a new library component name, depending on m_mode. Both constructors store
 * their arguments and call build, which makes only the controls its mode needs; accept branches on
 * the same mode, so the two must agree on which of m_nameEdit and m_list exist. Modes 1 to 3 write
 * to the model and then call processModifications, while mode 4 only leaves the name in
 * m_resultName. A refused name keeps the dialog open.
 */
#include "talvane/components/DlgRenameLink.h"

#include "talvane/components/ComponentCreation.h"
#include "talvane/components/ComponentLinks.h"
#include "talvane/components/ComponentText.h"
#include "talvane/components/Funnel.h"
#include "talvane/services/GlobalIDs.h"

#include "common/MessageBox.h"
#include "modax/Modax32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/propscreens/BoundValues.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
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

// A typed name without the blanks around it.
std::string trimmedName(std::string text)
{
    const auto first = text.find_first_not_of(" \t");
    // A text of blanks only must end here, because substr with a start of npos throws.
    if (first == std::string::npos)
        return {};
    // For "  AB " the first letter is at 2 and the last at 3, which gives a length of 2.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Gives an empty string when the command has no active component, without asking Modax for a name.
std::string activeName(int command)
{
    const int ref = GetActiveBDLReference(command);
    const char* name = ref > 0 ? Modax_GetComponentName(command, ref - BDLExpGetFirstCommandReference(command)) : "";
    return name ? name : "";
}

} // namespace

// Serves the modes that need no keyword: 1, 2 and 4. A null proposed name becomes an empty one.
CDlgRenameLink::CDlgRenameLink(int mode, int command, QWidget* parent, const char* proposedName)
    : CQVDialog(false, kDialogId, kDialogId, parent), m_mode(mode), m_command(command),
      m_proposedName(proposedName ? proposedName : "")
{
    build();
}

// Serves mode 3, where the reference is the component holding the keyword and the element is the
// place within that keyword's values.
CDlgRenameLink::CDlgRenameLink(int mode, int command, int keyword, int element, int reference, QWidget* parent)
    : CQVDialog(false, kDialogId, kDialogId, parent), m_mode(mode), m_command(command), m_keyword(keyword),
      m_element(element), m_reference(reference)
{
    build();
}

void CDlgRenameLink::build()
{
    auto* outer = new QVBoxLayout(this);
    if (m_mode == 4) {
        setWindowTitle(qs(UIText(18, 0)));
        outer->addWidget(new QLabel(qs(UIText(18, 9)), this));
        outer->addWidget(new QLabel(qs("'" + m_proposedName + UIText(18, 10)), this));
        outer->addWidget(new QLabel(qs(UIText(18, 11)), this));
        outer->addWidget(new QLabel(qs(UIText(18, 12) + typeName(m_command) + "):"), this));
        m_nameEdit = new QLineEdit(qs(m_proposedName), this);
        m_nameEdit->setObjectName("31931");
        outer->addWidget(m_nameEdit);
    } else if (m_mode == 3) {
        setWindowTitle(qs(UIText(18, 3)));
        const char* parentType = GetParentTypeName(m_command);
        const int position = m_reference - BDLExpGetFirstCommandReference(m_command);
        const char* holder = Modax_GetComponentName(m_command, position);
        outer->addWidget(
            new QLabel(qs(std::string(parentType ? parentType : "") + ":  " + (holder ? holder : "")), this));
        // Zeroed, so the label is still a valid string if the call writes nothing.
        char keywordName[64] = {};
        RDKEYGetKeywordName(m_keyword, keywordName, 0);
        outer->addWidget(new QLabel(qs(std::string(keywordName) + ":"), this));
        SetActiveBDLReference(m_reference, 0);
        // The choices are the components the keyword may name, without the
        // one it names now (the component being deleted).
        m_list = new QComboBox(this);
        m_list->setObjectName("31932");
        long current = 0;
        BDLRetrieveData(m_command, m_keyword, &current, m_reference, m_element, 0, -1, -1, -1, 0, 2);
        talvane::propscreens::BoundComboModel model;
        model.databaseId = Modax_ComKeyArrToDBID(m_command, m_keyword, m_element);
        model.reference = m_reference;
        model.Classify();
        model.Load();
        // Items with no text or with a text starting with '*' are left out as well. Each item
        // carries its model value as data, which accept writes back, so the filtering can't upset
        // the match between row and value.
        for (const auto& item : model.items)
            if (item.data != current && !item.text.empty() && item.text[0] != '*')
                m_list->addItem(qs(item.text), static_cast<qlonglong>(item.data));
        // Nothing is chosen beforehand, and accept writes nothing unless the user picks an item.
        m_list->setCurrentIndex(-1);
        outer->addWidget(new QLabel(qs(UIText(18, 15)), this));
        outer->addWidget(m_list);
    } else {
        setWindowTitle(qs(UIText(18, m_mode == 1 ? 4 : 2)));
        const int active = GetActiveBDLReference(m_command);
        if (m_mode == 1) {
            // The name first: the component keeps its references under a
            // new one.
            m_currentName = activeName(m_command);
            outer->addWidget(new QLabel(qs(typeName(m_command) + UIText(19, 1)), this));
            m_nameEdit = new QLineEdit(qs(m_currentName), this);
            m_nameEdit->setObjectName("31931");
            m_nameEdit->selectAll();
            outer->addWidget(m_nameEdit);
        }
        // A component that cannot be linked is only renamed.
        const bool linkable = m_mode != 1 || Modax_IsComponentLinkable(m_command, -1) != 0;
        // For a component that can't be linked m_list stays null, and accept relies on that to
        // close after the rename.
        if (linkable)
            buildLinkList(outer, active);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgRenameLink::accept);
    outer->addWidget(buttons);
    setMinimumWidth(350);
}

// Fills the list of components the active one may be linked to. The first item carries 0, the
// value m_currentLink also has when no component is active; the others carry their reference as
// data.
void CDlgRenameLink::buildLinkList(QVBoxLayout* outer, int active)
{
    outer->addWidget(new QLabel(qs(UIText(18, 6) + typeName(m_command) + UIText(18, 7)), this));
    outer->addWidget(new QLabel(qs(activeName(m_command) + UIText(18, 8)), this));
    m_currentLink = active > 0 ? LinkSource(m_command, active) : 0;
    m_list = new QComboBox(this);
    m_list->setObjectName("31932");
    m_list->addItem(qs(UIText(15, 0)), 0);
    for (const int candidate : active > 0 ? LinkCandidates(m_command, active) : std::vector<int>{}) {
        // Mode 2 drops the present link source from the choices. Mode 1 keeps it, since it is to
        // be preselected below.
        if (m_mode == 2 && candidate == m_currentLink)
            continue;
        const char* name = Modax_GetComponentName(m_command, candidate - BDLExpGetFirstCommandReference(m_command));
        if (name && *name)
            m_list->addItem(name, candidate);
    }
    if (m_mode == 1) {
        // Showing the present link lets the user press OK for a rename alone: accept then finds
        // the link unchanged and doesn't set it.
        const int at = m_list->findData(m_currentLink);
        m_list->setCurrentIndex(at >= 0 ? at : 0);
    } else {
        m_list->setCurrentIndex(-1);
    }
    outer->addWidget(m_list);
}

void CDlgRenameLink::accept()
{
    if (m_mode == 4) {
        const std::string name = m_nameEdit->text().toStdString();
        // The name is checked as typed, blanks included, and stored only once it passes.
        if (const NameRefusal refusal = CheckLibraryComponentName(name)) {
            ShowMessageBox(refusal.text, kProgramCaption, mbox::kOk);
            m_nameEdit->setFocus();
            return;
        }
        m_resultName = name;
    } else if (m_mode == 3) {
        if (m_list->currentIndex() >= 0) {
            const int value = m_list->currentData().toInt();
            // A non-zero return counts as success, and only then are the modifications processed.
            if (BDLSetData(m_command, m_keyword, &value, m_reference, 0, 0, m_element, 5, 0, 0, 0, 0, 1, 1, 1) != 0)
                processModifications(this, false);
        }
    } else {
        // The rename runs before any link is set, so a refused name leaves the link untouched and
        // the dialog open.
        if (m_mode == 1 && !renameActive())
            return;
        // Reached with no list for a component that can't be linked, or with no choice made in
        // mode 2; either way there is no link to set.
        if (!m_list || m_list->currentIndex() < 0) {
            CQVDialog::accept();
            return;
        }
        // The active component is asked for again, while m_currentLink and m_currentName date from
        // build. The active reference must therefore not move to another component while the
        // dialog is open.
        const int active = GetActiveBDLReference(m_command);
        const int link = m_list->currentData().toInt();
        if (active > 0 && link != m_currentLink) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // The callback prompts for required values of the reference that SetComponentLink
            // hands it, so prompts can appear while the link is still being made.
            const bool set =
                SetComponentLink(m_command, active, link, [this](int, int ref) { promptRequired(this, ref, false); });
            // Qt stacks override cursors, so each one set needs its own restore; this one comes
            // before the modifications are processed.
            QApplication::restoreOverrideCursor();
            if (set)
                processModifications(this, false);
        }
    }
    CQVDialog::accept();
}

// Returns true when accept may go on, which includes having nothing to rename, and false only for
// a refused name. Names are compared after trimming, so adding blanks around the old name is no
// change.
bool CDlgRenameLink::renameActive()
{
    const std::string name = trimmedName(m_nameEdit->text().toStdString());
    if (name == m_currentName)
        return true;
    const int active = GetActiveBDLReference(m_command);
    if (active <= 0)
        return true;
    // A name can be refused by this check or by the model itself. The model is tried only if the
    // check passes, and its error text goes into the same refusal, so one message serves both
    // cases.
    NameRefusal refusal = CheckLibraryComponentName(name);
    if (!refusal &&
        BDLSetData(m_command, kTamselNameKeyword, name.c_str(), active, 0, 0, 0, 5, 0, 0, 0, 0, 1, 1, 1) == 0)
        refusal = {18, 21, talvane::propscreens::LatestBDLErrorText()};
    if (refusal) {
        ShowMessageBox(refusal.text, kProgramCaption, mbox::kOk | mbox::kIconError);
        m_nameEdit->setFocus();
        // The refused name is selected so that typing replaces it.
        m_nameEdit->selectAll();
        return false;
    }
    processModifications(this, false);
    m_currentName = name;
    return true;
}
