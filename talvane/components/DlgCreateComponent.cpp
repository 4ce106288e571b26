/*
 * Collects what is needed to create components and checks it at OK; the creating itself is left to
 * whoever reads the result. CDlgCreateComponent builds only the rows its command can use, so
 * several widget pointers may be null and are tested before use. Mode, source and library choice
 * are shared state: a handler that changes one calls showModeRows to bring the rows into line. Its
 * accept settles the values that Choice copies out, so Choice belongs after OK. CDlgMultCreateName
 * edits the names of many new components in a copy of the records and hands them back only when
 * all of them pass.
 */
#include "talvane/components/DlgCreateComponent.h"

#include "talvane/components/ComponentText.h"
#include "talvane/components/DlgLibrary.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/ParentComboBox.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/sheets/QVCtrlSpread.h"

#include "common/MessageBox.h"
#include "kitbin/Kitbin32.h"
#include "modax/Modax32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/propscreens/BoundValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace talvane::components;

namespace {

// Size of the parent arrays. The loops over them are bounded by it too, in case the count returned
// is larger than the array.
constexpr int kMaxParentCommands = 10;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A null name becomes an empty string, since building a std::string from a null pointer is
// undefined.
std::string typeName(int command)
{
    const char* name = GetComponentTypeName(command);
    return name ? name : "";
}

// Takes the command of the child, not of the parent, and gives the name of the parent type that
// goes with it.
std::string parentTypeName(int command)
{
    const char* name = GetParentTypeName(command);
    return name ? name : "";
}

} // namespace

// Rows are created in the order they appear. Problems found here, a missing parent or a reached
// limit, are only noted in m_messageState, because the dialog is not on screen yet; showEvent has
// them reported.
CDlgCreateComponent::CDlgCreateComponent(int command, int initialMode, QWidget* parent, int parentRef)
    : CQVDialog(false, kDialogId, kDialogId, parent), m_command(command), m_mode(initialMode), m_parentRef(parentRef)
{
    setWindowTitle(qs(UIText(19, 0) + typeName(command)));
    auto* outer = new QVBoxLayout(this);
    m_libraryButton = new QPushButton(qs(UIText(19, 7)), this);
    m_libraryButton->setObjectName("31608");
    m_libraryButton->setEnabled(Kitbin_GetNumLibCategories(command) >= 1);
    connect(m_libraryButton, &QPushButton::clicked, this, &CDlgCreateComponent::OnLibrary);
    outer->addWidget(m_libraryButton, 0, Qt::AlignRight);
    m_form = new QFormLayout;
    outer->addLayout(m_form);

    // The name, with the next free default name.
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName("31606");
    // With 4 components the number asked for is 5. The name is kept in m_defaultName so that
    // TakeLibraryChoice can put it back when a library choice is dropped.
    MakeDefaultComponentName(m_defaultName, command, BDLExpGetCommandNumOccurences(command) + 1);
    m_nameEdit->setText(qs(m_defaultName));
    addRow(qs(typeName(command) + UIText(19, 1)), m_nameEdit);

    // The parent, when the caller did not give one.
    int parents[kMaxParentCommands] = {};
    const int parentCount = RDKEY_LoadParentComponentTypes(command, parents, kMaxParentCommands);
    // Kept for accept, which insists on a parent whenever the command has parent types and none
    // was given.
    m_hasParentTypes = parentCount > 0;
    if (m_parentRef <= 0 && m_hasParentTypes) {
        // One existing component of one possible parent type is enough to offer the list. With
        // none at all there is nothing to choose, and the dialog will close after its message.
        bool anyParent = false;
        for (int i = 0; i < parentCount && i < kMaxParentCommands; ++i)
            anyParent = anyParent || BDLExpGetCommandNumOccurences(parents[i]) > 0;
        if (anyParent) {
            m_parentCombo = new QComboBox(this);
            m_parentCombo->setObjectName("31607");
            FillParentComponentCombo(m_parentCombo, command);
            addRow(qs(UIText(19, 2) + parentTypeName(command) + ":"), m_parentCombo);
        } else {
            m_messageState = kMissingParent;
        }
    }

    // How it is made: only a command with components offers a link or a copy.
    const bool hasComponents = BDLExpGetCommandNumOccurences(command) > 0;
    if (hasComponents) {
        m_modeCombo = new QComboBox(this);
        m_modeCombo->setObjectName("31611");
        // The index in the list is the mode itself, since OnModeChanged stores it unchanged. The
        // texts 18, 19 and 20 must therefore stay in the order of the mode values.
        for (int i = 0; i < 3; ++i)
            m_modeCombo->addItem(qs(UIText(19, 18 + i)), i);
        m_modeCombo->setCurrentIndex(std::clamp(m_mode, 0, 2));
        addRow(qs(UIText(19, 6)), m_modeCombo, &m_modeLabel);
    } else {
        m_mode = kCreateNew;
    }

    // The TYPE, when the command has one.
    m_typeKeyword = BDLExpGetTypeCommandKeywordIdx(command);
    if (m_typeKeyword > 0) {
        m_typeCombo = new QComboBox(this);
        m_typeCombo->setObjectName("31609");
        talvane::propscreens::BoundComboModel model;
        model.databaseId = Modax_ComKeyArrToDBID(command, m_typeKeyword, 0);
        model.Classify();
        model.Load();
        // Entries without text, starting with an asterisk or with a value of 0 or less are left
        // out. accept reads a TYPE of 0 as none chosen, so such an entry could not be told from a
        // missing choice.
        for (const auto& item : model.items)
            if (!item.text.empty() && item.text[0] != '*' && item.data > 0)
                m_typeCombo->addItem(qs(item.text), static_cast<qlonglong>(item.data));
        addRow(qs(typeName(command) + UIText(19, 3)), m_typeCombo, &m_typeLabel);
    }

    // The component to link to or copy from.
    if (hasComponents) {
        m_sourceCombo = new QComboBox(this);
        m_sourceCombo->setObjectName("31610");
        // Each entry carries its absolute reference, because nameless components are skipped and
        // the list index may fall behind the position: with a first reference of 20, position 3 is
        // stored as 23 wherever it lands in the list.
        const int first = BDLExpGetFirstCommandReference(command);
        const int active = GetActiveBDLReference(command);
        for (int i = 0; i < BDLExpGetCommandNumOccurences(command); ++i) {
            const char* name = Modax_GetComponentName(command, i);
            if (!name || !*name)
                continue;
            m_sourceCombo->addItem(name, first + i);
            // The active component is offered first as the source; if it is not in the list, the
            // first entry stays selected.
            if (first + i == active)
                m_sourceCombo->setCurrentIndex(m_sourceCombo->count() - 1);
        }
        // An empty list yields 0 here, which countSourceFamily and accept both take as no source.
        m_source = m_sourceCombo->currentData().toInt();
        addRow(qs(m_mode == kCreateLinked ? UIText(19, 4) : UIText(19, 5)), m_sourceCombo, &m_sourceLabel);
        countSourceFamily();
        // Connected only after filling. Had the handler run during it, showModeRows would have
        // used the two check boxes before they were created.
        connect(m_sourceCombo, &QComboBox::currentIndexChanged, this, &CDlgCreateComponent::OnSourceChanged);
    }
    m_childrenBox = new QCheckBox(this);
    m_childrenBox->setObjectName("31612");
    m_assignmentsBox = new QCheckBox(this);
    m_assignmentsBox->setObjectName("31616");
    m_form->addRow(QString(), m_childrenBox);
    m_form->addRow(QString(), m_assignmentsBox);
    if (m_modeCombo)
        connect(m_modeCombo, &QComboBox::currentIndexChanged, this, &CDlgCreateComponent::OnModeChanged);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgCreateComponent::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgCreateComponent::reject);
    outer->addWidget(buttons);
    // Everything was added visible; this hides what the starting mode does not use, and needs the
    // check boxes and the source counts to be ready.
    showModeRows();

    // A missing parent takes precedence over the limit, as only one message can be pending.
    if (m_messageState == kNoMessage) {
        const int another = BDLExpCanCreateAnother(command);
        if (another < 0) {
            // A negative answer carries the limit: -50 is stored as 50 for the message.
            m_limit = -another;
            m_messageState = kLimitReached;
        }
    }
    setMinimumWidth(455);
}

// The label is made by hand so that labelOut can pass it on; showModeRows needs it to hide the
// label along with its field.
void CDlgCreateComponent::addRow(const QString& label, QWidget* field, QLabel** labelOut)
{
    auto* text = new QLabel(label, this);
    m_form->addRow(text, field);
    if (labelOut)
        *labelOut = text;
}

// Asks with both flags set, so the counts cover all children and assignments of the source. They
// only decide whether the two check boxes are shown; accept counts again by what was ticked.
void CDlgCreateComponent::countSourceFamily()
{
    // Cleared first, so that without a source no check box is offered on the counts of the
    // previous one.
    m_sourceChildren = m_sourceAssignments = 0;
    if (m_source > 0)
        BDLLoadChildAndOrAssignmentRecreationInfo(m_command, m_source - BDLExpGetFirstCommandReference(m_command), 1, 1,
            &m_sourceChildren, &m_sourceAssignments);
}

// Shows the rows of the current mode (none of them after a library choice).
void CDlgCreateComponent::showModeRows()
{
    // Both must be set, as -1 in either means no library entry has been taken.
    const bool library = m_library >= 0 && m_entryKey >= 0;
    const bool family = !library && m_mode != kCreateNew;
    // Hidden widgets are disabled as well. accept relies on this: a box ticked earlier and hidden
    // since is not enabled and so does not count.
    auto show = [](QWidget* w, bool on) {
        if (w) {
            w->setVisible(on);
            w->setEnabled(on);
        }
    };
    show(m_modeCombo, !library);
    show(m_modeLabel, !library && m_modeCombo);
    show(m_typeCombo, !library && m_mode == kCreateNew);
    show(m_typeLabel, !library && m_mode == kCreateNew && m_typeCombo);
    show(m_sourceCombo, family);
    show(m_sourceLabel, family && m_sourceCombo);
    if (m_sourceLabel)
        m_sourceLabel->setText(qs(m_mode == kCreateLinked ? UIText(19, 4) : UIText(19, 5)));
    m_childrenBox->setText(qs(m_mode == kCreateLinked ? UIText(19, 21) : UIText(19, 22)));
    m_assignmentsBox->setText(qs(m_mode == kCreateLinked ? UIText(19, 23) : UIText(19, 24)));
    show(m_childrenBox, family && m_sourceChildren > 0);
    show(m_assignmentsBox, family && m_sourceAssignments > 0);
}

// The index is -1 when the list has no current entry, which must not become a mode.
void CDlgCreateComponent::OnModeChanged(int index)
{
    if (index == m_mode || index < 0)
        return;
    m_mode = index;
    showModeRows();
    update();
}

void CDlgCreateComponent::OnSourceChanged(int index)
{
    if (!m_sourceCombo || index < 0)
        return;
    m_source = m_sourceCombo->itemData(index).toInt();
    // Counted before the rows are shown, because showModeRows decides on the check boxes by these
    // counts.
    countSourceFamily();
    showModeRows();
}

// The outcome is passed on after a cancel too, since cancelling the library also drops an entry
// taken earlier.
void CDlgCreateComponent::OnLibrary()
{
    CDlgLibrary library(m_command, 0, this, 0);
    const bool accepted = library.exec() == QDialog::Accepted;
    TakeLibraryChoice(accepted, library.LibraryIndex(), library.EntryKey(), library.EntryIndex(),
        library.CategoryIndex(), library.EntryName());
}

void CDlgCreateComponent::TakeLibraryChoice(
    bool accepted, int library, int entryKey, int entry, int category, const std::string& name)
{
    if (accepted) {
        m_library = library;
        m_entryKey = entryKey;
        m_entry = entry;
        m_category = category;
        m_entryName = name;
        m_nameEdit->setText(qs(name));
    } else {
        // Has to be worked out before the fields are reset. Only if an entry was really dropped
        // does the default name return; otherwise a name the person typed is kept.
        const bool hadChoice = m_library >= 0 && m_entryKey >= 0;
        m_library = m_entryKey = m_entry = m_category = -1;
        m_entryName.clear();
        if (hadChoice) {
            m_nameCheck = 0;
            m_nameEdit->setText(qs(m_defaultName));
        }
    }
    showModeRows();
    update();
}

void CDlgCreateComponent::showEvent(QShowEvent* event)
{
    CQVDialog::showEvent(event);
    if (m_firstShow) {
        m_firstShow = false;
        // The zero timer runs the message from the event loop, once this show event has been dealt
        // with, because the message ends by closing the dialog.
        if (m_messageState != kNoMessage)
            QTimer::singleShot(0, this, &CDlgCreateComponent::ShowPendingMessage);
    }
}

void CDlgCreateComponent::ShowPendingMessage()
{
    // Cleared before the message box opens, so that the same message cannot come up twice.
    const int state = m_messageState;
    m_messageState = kNoMessage;
    std::string text;
    if (state == kMissingParent) {
        int parents[kMaxParentCommands] = {};
        // Names five parent types at most, however many the command has.
        const int n = std::min(RDKEY_LoadParentComponentTypes(m_command, parents, kMaxParentCommands), 5);
        text = UIText(19, 32);
        for (int i = 0; i < n; ++i) {
            // The last name is joined by string 40, the others by commas: three types give the
            // first, a comma, the second, string 40 and the third. A single type gets neither.
            if (i > 0)
                text += i == n - 1 ? UIText(19, 40) : ", ";
            text += typeName(parents[i]);
        }
        text += ".";
    } else if (state == kLimitReached) {
        text = FormatUIText(19, 33, m_limit) + UIText(19, 34);
    } else {
        return;
    }
    ShowMessageBox(text, UIText(19, 31), mbox::kOk | mbox::kIconWarning);
    // Neither problem can be solved inside this dialog, so it closes after the message.
    QDialog::reject();
}

// Leaves the dialog open for a correction. The focus may be null, as it is when no parent list was
// built.
void CDlgCreateComponent::refuse(const std::string& text, QWidget* focus)
{
    ShowMessageBox(text, kProgramCaption, mbox::kOk);
    if (focus)
        focus->setFocus();
}

// The checks run in a fixed order: name, parent, TYPE, then whether the model allows the
// component. Each failure returns before CQVDialog::accept, so the dialog ends as accepted only
// with all of them passed.
void CDlgCreateComponent::accept()
{
    const std::string name = m_nameEdit->text().toStdString();
    // Kept beyond the name check: with a library entry a negative result leads to a predefined
    // symbol below, and Choice passes the value on.
    m_nameCheck = BDLExpIsDuplicateUName(name.c_str(), -1);
    if (const NameRefusal refusal = CheckNewComponentName(name)) {
        refuse(refusal.text, m_nameEdit);
        return;
    }
    if (m_hasParentTypes && m_parentRef <= 0) {
        const int chosen = m_parentCombo ? m_parentCombo->currentData().toInt() : 0;
        if (chosen <= 0) {
            refuse(UIText(19, 28), m_parentCombo);
            return;
        }
        m_parentRef = chosen;
    }
    const bool library = m_library >= 0 && m_entryKey >= 0 && m_entry >= 0 && m_category >= 0;
    m_typeValue = 0;
    if (m_library >= 0 && m_entryKey >= 0) {
        // The mode and source rows are hidden behind a library entry but still hold their old
        // values, which would otherwise be reported as a link or copy.
        m_mode = kCreateNew;
        m_source = 0;
    } else if (m_mode != kCreateNew && m_typeKeyword > 0 && m_source > 0) {
        // A link or a copy takes the TYPE of its source.
        int value = 0;
        // Taken only if the call succeeds and the value is not 0; otherwise m_typeValue stays 0
        // and the test below refuses.
        if (BDLRetrieveData(m_command, m_typeKeyword, &value, m_source, -1, 0, -1, -1, -1, 0, 2) != 0 && value != 0)
            m_typeValue = value;
    } else if (m_typeCombo && m_typeCombo->currentIndex() >= 0) {
        m_typeValue = m_typeCombo->currentData().toInt();
    }
    // A command without a TYPE has no list and passes; a library choice is exempt.
    if (m_typeCombo && !library && m_typeValue == 0) {
        refuse(UIText(19, 29), m_typeCombo);
        return;
    }
    m_resultingRef = 0;
    if (library && m_nameCheck < 0) {
        // The entry names a predefined symbol: that symbol's component is taken.
        ActivatePredefinedSymbol(m_nameCheck);
        m_resultingRef = BDLExpGetRefFromComAndSym(m_command, BDLExpNegatePreDefinedSymbolTableIndex(m_nameCheck));
        if (m_resultingRef <= 0)
            return;
    } else {
        // 0 allows the creation. Otherwise the sign picks the message: 12 names the type of
        // command 12 as needed, while -12 names the parent type of command 12.
        const int needed = Modax_OKToCreateComponent(m_command, m_typeValue);
        if (needed != 0) {
            std::string text;
            if (needed > 0)
                text = UIText(19, 36) + typeName(needed) + UIText(19, 37) + typeName(m_command) + ".";
            else
                text = UIText(19, 38) + parentTypeName(-needed) + UIText(19, 39) + parentTypeName(m_command) + ".";
            ShowMessageBox(text, kProgramCaption, mbox::kOk | mbox::kIconWarning);
            QDialog::reject();
            return;
        }
    }
    // Reset first, so that a new component or a library entry reports no children or assignments
    // to recreate.
    m_children = m_assignments = 0;
    if (!library && m_mode != kCreateNew && m_source > 0) {
        const bool children = m_childrenBox->isEnabled() && m_childrenBox->isChecked();
        const bool assignments = m_assignmentsBox->isEnabled() && m_assignmentsBox->isChecked();
        // The same call as in countSourceFamily, but with the ticked boxes as flags, so the counts
        // now cover only what is to be recreated.
        BDLLoadChildAndOrAssignmentRecreationInfo(m_command, m_source - BDLExpGetFirstCommandReference(m_command),
            children, assignments, &m_children, &m_assignments);
    }
    CQVDialog::accept();
}

// The name is read from the edit field at the time of the call, while the TYPE, the resulting
// reference and the counts are those the last accept left behind.
CreateChoice CDlgCreateComponent::Choice() const
{
    CreateChoice c;
    c.command = m_command;
    c.name = m_nameEdit->text().toStdString();
    c.parentReference = m_parentRef;
    c.mode = m_mode;
    c.sourceReference = m_source;
    c.typeKeyword = m_typeKeyword;
    c.typeValue = m_typeValue;
    c.resultingReference = m_resultingRef;
    c.nameCheck = m_nameCheck;
    c.library = m_library;
    c.entryKey = m_entryKey;
    c.entry = m_entry;
    c.category = m_category;
    c.entryName = m_entryName;
    c.children = m_children;
    c.assignments = m_assignments;
    return c;
}

CDlgMultCreateName::CDlgMultCreateName(int newCount, std::vector<ComponentCreationRecord>& records, QWidget* parent)
    : CQVDialog(false, kDialogId, kDialogId, parent), m_records(records)
{
    setWindowTitle(qs(UIText(19, 42)));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(qs(FormatUIText(19, 43, newCount)), this));
    m_sheetRecords.reserve(records.size());
    // Copied one to one and in order, so that an index means the same record in both lists; accept
    // depends on this when it writes the names back.
    for (const ComponentCreationRecord& r : records) {
        BDLCreateRecord s;
        s.childFlag = r.isChild;
        s.command = r.from.command;
        s.sourceReference = r.from.reference;
        s.keyword = r.from.keyword;
        s.element = r.from.element;
        s.parentReference = r.from.owner;
        s.parentRecord = r.parentRecord;
        s.duplicateOf = r.duplicateOf;
        s.sequence = r.sequence;
        s.depth = r.depth;
        s.name = r.name;
        m_sheetRecords.push_back(std::move(s));
    }
    m_sheet = new CQVCtrlSpread(this);
    // The sheet gets the address of the list, not a copy for this dialog to fetch: accept finds
    // the edited names in m_sheetRecords.
    m_sheet->SetNameRecords(&m_sheetRecords);
    // Four columns of 30, 140, 170 and 170 dialog units; up to 12 rows in view.
    const QFontMetrics metrics(font());
    const int rowHeight = metrics.height() + 6;
    const int rows = std::min(newCount, 12);
    // A horizontal dialog unit is a quarter of the average character width, so 7 pixels a
    // character give 7 * 520 / 4 = 910. This is only a starting size, replaced by the fixed one
    // below.
    m_sheet->Create(QRect(0, 0, metrics.averageCharWidth() * 520 / 4, rowHeight * (rows + 2)), this,
        talvane::sheets::kNameSheetId, 0, 0, kAppFontNormal, rowHeight);
    // As wide as its columns, as high as its rows (up to 12, then it scrolls).
    int width = 2 * m_sheet->frameWidth() + m_sheet->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; c <= m_sheet->GetMaxCols(); ++c)
        width += m_sheet->GetColWidth(c);
    int height = 2 * m_sheet->frameWidth() + m_sheet->GetRowHeightPx(0);
    for (int r = 1; r <= rows; ++r)
        height += m_sheet->GetRowHeightPx(r);
    m_sheet->setFixedSize(width, height);
    outer->addWidget(m_sheet, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgMultCreateName::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgMultCreateName::reject);
    outer->addWidget(buttons);
}

// Checks all rows before a single name is written back, so a refusal leaves m_records as it was.
void CDlgMultCreateName::accept()
{
    // A name still being typed is taken (and checked) first.
    m_sheet->EndEditing();
    // Every name must be usable and differ from the others.
    for (int row = 1; row <= m_sheet->GetMaxRows(); ++row) {
        // A negative index means the row stands for no record and has no name to check.
        const int i = m_sheet->NameRecordOfRow(row);
        if (i < 0)
            continue;
        const std::string& name = m_sheetRecords[std::size_t(i)].name;
        NameRefusal refusal = CheckNewComponentName(name);
        // Comparing with the rows above is enough to meet each pair once: row 3 is held against
        // rows 1 and 2. Case is ignored, so "Pump" and "PUMP" clash, and the lower row is the one
        // refused.
        for (int other = 1; other < row && !refusal; ++other) {
            const int j = m_sheet->NameRecordOfRow(other);
            if (j >= 0 &&
                QString::fromStdString(m_sheetRecords[std::size_t(j)].name)
                        .compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
                refusal = NameRefusal{19, 27, UIText(19, 27)};
        }
        if (refusal) {
            ShowMessageBox(refusal.text, kProgramCaption, mbox::kOk);
            // Puts the person on the row that was refused, with the sheet ready for typing.
            m_sheet->SetActiveCell(3, row);
            m_sheet->setFocus();
            return;
        }
    }
    // Records that duplicate another keep the name they came with; only those with a negative
    // duplicateOf take the name from the sheet.
    for (std::size_t i = 0; i < m_records.size() && i < m_sheetRecords.size(); ++i)
        if (m_records[i].duplicateOf < 0)
            m_records[i].name = m_sheetRecords[i].name;
    CQVDialog::accept();
}
