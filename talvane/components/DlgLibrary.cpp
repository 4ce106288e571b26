/*
 * Lets the user pick one library entry for a command and keeps the choice for the caller to read.
 * The constructor fills the category list and then starts a chain by hand: OnCategoryChanged
 * reloads m_items and the entry list, and OnEntryChanged draws the labels for the entry shown.
 * m_items and the entry list are filled in the same order, so an index in one is valid in the
 * other. The result members stay at -1, or empty, until accept copies the chosen item into them.
 */
#include "talvane/components/DlgLibrary.h"

#include "talvane/components/ComponentText.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/OpenProject.h"
#include "talvane/services/ProjectFiles.h"

#include "common/ProgramSettings.h"
#include "platform/tamsel32/Tamsel32.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace talvane::components;

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

int userLibraryIndex()
{
    // With no open project, index 0 is handed to LibraryEntries.
    const talvane::shell::OpenProject* document = talvane::shell::CurrentProject();
    return document ? document->UserLibraryIndex() : 0;
}

} // namespace

CDlgLibrary::CDlgLibrary(int command, int, QWidget* parent, int parentReference)
    : CQVDialog(false, kDialogId, kDialogId, parent), m_command(command), m_parentReference(parentReference)
{
    // The name may be null, and building a std::string from a null pointer is undefined, hence the
    // test on the next line.
    const char* type = GetComponentTypeName(command);
    setWindowTitle(qs(std::string(type ? type : "") + UIText(17, 0)));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    m_categoryCombo = new QComboBox(this);
    m_categoryCombo->setObjectName("31625");
    m_entryCombo = new QComboBox(this);
    m_entryCombo->setObjectName("31626");
    m_libraryName = new QLabel(this);
    m_libraryPath = new QLabel(this);
    m_description1 = new QLabel(this);
    m_description2 = new QLabel(this);
    grid->addWidget(new QLabel(qs(UIText(17, 1)), this), 0, 0);
    grid->addWidget(m_categoryCombo, 1, 0);
    grid->addWidget(new QLabel(qs(UIText(17, 2)), this), 2, 0);
    grid->addWidget(m_entryCombo, 3, 0);
    grid->addWidget(new QLabel(qs(UIText(17, 4)), this), 0, 1);
    grid->addWidget(m_libraryName, 0, 2);
    grid->addWidget(new QLabel(qs(UIText(17, 5)), this), 1, 1);
    grid->addWidget(m_libraryPath, 1, 2);
    grid->addWidget(new QLabel(qs(UIText(17, 6)), this), 2, 1);
    grid->addWidget(m_description1, 2, 2);
    grid->addWidget(m_description2, 3, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgLibrary::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgLibrary::reject);
    outer->addWidget(buttons);

    for (const auto& item : LibraryCategories(command))
        m_categoryCombo->addItem(qs(item.name), item.category);
    // The first category is set before the signals are connected, so the lists are filled once, by
    // the direct call to OnCategoryChanged below, and not a second time by a signal.
    m_categoryCombo->setCurrentIndex(InitialCategoryItem(m_categoryCombo->count()));
    connect(m_categoryCombo, &QComboBox::currentIndexChanged, this, &CDlgLibrary::OnCategoryChanged);
    connect(m_entryCombo, &QComboBox::currentIndexChanged, this, &CDlgLibrary::OnEntryChanged);
    OnCategoryChanged(m_categoryCombo->currentIndex());
    setMinimumWidth(575);
}

void CDlgLibrary::OnCategoryChanged(int index)
{
    // Clearing, adding the first item and setting the index would each emit currentIndexChanged
    // while m_items and the list are out of step. The handler is called once at the end instead.
    const QSignalBlocker block(m_entryCombo);
    m_entryCombo->clear();
    m_items.clear();
    if (index >= 0)
        m_items = LibraryEntries(m_command, m_categoryCombo->itemData(index).toInt(), userLibraryIndex());
    for (const auto& item : m_items)
        m_entryCombo->addItem(qs(item.name), item.entry);
    if (!m_items.empty())
        m_entryCombo->setCurrentIndex(0);
    // An empty list has index -1, which OnEntryChanged ignores, leaving the labels as they are.
    OnEntryChanged(m_entryCombo->currentIndex());
}

void CDlgLibrary::OnEntryChanged(int index)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    const auto& item = m_items[static_cast<std::size_t>(index)];
    // Name and path are redrawn only when the library differs from the last one drawn. Entries
    // from libraries 1, 1 and 2 viewed in turn add two redraws, not three.
    if (item.library != m_drawnLibrary) {
        m_libraryName->setText(qs(LibraryName(item.library)));
        const std::string folder = talvane::shell::EngineFolder();
        m_libraryPath->setText(qs(LibraryPathText(item.library, folder, kPathChars)));
        ++m_libraryRedraws;
    }
    m_description1->setText(qs(item.description1));
    m_description2->setText(qs(item.description2));
    m_drawnLibrary = item.library;
}

void CDlgLibrary::accept()
{
    const int category = m_categoryCombo->currentIndex();
    const int index = m_entryCombo->currentIndex();
    // Without a category and an entry the dialog stays open and the results are untouched.
    if (category < 0 || index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    const auto& item = m_items[static_cast<std::size_t>(index)];
    m_library = item.library;
    m_entryKey = item.position;
    m_entry = item.entry;
    m_category = m_categoryCombo->itemData(category).toInt();
    m_entryName = item.name;
    // Trailing blanks go before the duplicate check, so "PUMP  " is checked and returned as
    // "PUMP".
    while (!m_entryName.empty() && m_entryName.back() == ' ')
        m_entryName.pop_back();
    // The check's result is only stored; the dialog closes whatever it is, and the caller reads it
    // through NameCheck.
    m_nameCheck = BDLExpIsDuplicateUName(m_entryName.c_str(), -1);
    CQVDialog::accept();
}
