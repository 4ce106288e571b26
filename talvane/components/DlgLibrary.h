// The component library dialog: one entry of a command's libraries, chosen
// by category, with the entry's library, path and description shown beside.
#pragma once

#include "talvane/components/LibraryChoices.h"
#include "talvane/propscreens/QVDialog.h"

#include <string>
#include <vector>

class QComboBox;
class QLabel;

class CDlgLibrary : public CQVDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 32001;
    // The widest library path shown, in characters.
    static constexpr int kPathChars = 34;

    CDlgLibrary(int command, int mode, QWidget* parent, int parentReference);

    int LibraryIndex() const { return m_library; }
    int EntryKey() const { return m_entryKey; }
    int EntryIndex() const { return m_entry; }
    int CategoryIndex() const { return m_category; }
    const std::string& EntryName() const { return m_entryName; }
    int NameCheck() const { return m_nameCheck; }
    int ParentReference() const { return m_parentReference; }

    QComboBox* CategoryCombo() const { return m_categoryCombo; }
    QComboBox* EntryCombo() const { return m_entryCombo; }
    QLabel* LibraryNameLabel() const { return m_libraryName; }
    QLabel* LibraryPathLabel() const { return m_libraryPath; }
    // How often the library's name and path were drawn anew.
    int LibraryRedraws() const { return m_libraryRedraws; }

public slots:
    void accept() override;
    void OnCategoryChanged(int index);
    void OnEntryChanged(int index);

private:
    int m_command = 0;
    int m_parentReference = 0;
    int m_library = -1, m_entryKey = -1, m_entry = -1, m_category = -1;
    std::string m_entryName;
    int m_nameCheck = 0;
    int m_drawnLibrary = -1;
    int m_libraryRedraws = 0;
    std::vector<talvane::components::LibraryEntryItem> m_items;
    QComboBox* m_categoryCombo = nullptr;
    QComboBox* m_entryCombo = nullptr;
    QLabel* m_libraryName = nullptr;
    QLabel* m_libraryPath = nullptr;
    QLabel* m_description1 = nullptr;
    QLabel* m_description2 = nullptr;
};
