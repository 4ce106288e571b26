// The dialogs of a save into the project's user library: what to save, and
// for each component saved its category, entry name and description.
#pragma once

#include "talvane/components/LibrarySave.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

class CDlgLibrarySaveOptions : public QDialog
{
    Q_OBJECT
public:
    CDlgLibrarySaveOptions(QWidget* parent, int command, int reference);
    talvane::components::LibrarySaveOptions Options() const;

private:
    QCheckBox* m_boxes[7] = {};
};

class CDlgLibrarySaveComponent : public QDialog
{
    Q_OBJECT
public:
    // Ends with kSaveEntry, kSkipEntry or kAbortSave.
    CDlgLibrarySaveComponent(QWidget* parent, int command, int reference, int libraryIndex, const char* libraryFile);
    talvane::components::LibraryEntryAnswer Answer() const;
    QLineEdit* NameEdit() const { return m_name; }

public slots:
    void accept() override;

private:
    int m_command = 0;
    int m_library = 0;
    QComboBox* m_category = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_line1 = nullptr;
    QLineEdit* m_line2 = nullptr;
};
