// The rename and relink dialog, one question about one BDL component:
// mode 1 the name of its command's active component and, when it can be
// linked, the component it is linked (LIKE) to,
// mode 2 the same for a component whose link source is being deleted,
// mode 3 a new value for a keyword that names a component being deleted,
// mode 4 a new name for a component made from a library entry whose name is
// in use (returned, not stored).
#pragma once

#include "talvane/propscreens/QVDialog.h"

#include <string>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

class CDlgRenameLink : public CQVDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 32002;

    CDlgRenameLink(int mode, int command, QWidget* parent, const char* proposedName);
    CDlgRenameLink(int mode, int command, int keyword, int element, int reference, QWidget* parent);

    const std::string& ResultName() const { return m_resultName; }
    QLineEdit* NameEdit() const { return m_nameEdit; }
    QComboBox* LinkList() const { return m_list; }
    int CurrentLink() const { return m_currentLink; }

public slots:
    void accept() override;

private:
    void build();
    // The link (LIKE) question of modes 1 and 2.
    void buildLinkList(QVBoxLayout* outer, int active);
    // Mode 1: gives the active component the name typed, when it changed;
    // false (the person told why) when the name is refused.
    bool renameActive();

    int m_mode = 0;
    int m_command = 0;
    int m_keyword = 0;
    int m_element = 0;
    int m_reference = 0;
    int m_currentLink = 0;
    std::string m_proposedName;
    std::string m_currentName;
    std::string m_resultName;
    QLineEdit* m_nameEdit = nullptr;
    QComboBox* m_list = nullptr;
};
