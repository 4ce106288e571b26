// The delete component dialog: the component to delete, what refers to it
// (children, components linked to it, values naming it) and what becomes of
// the linked components and of the values. The deletion is whole or nothing.
#pragma once

#include "talvane/components/ComponentLinks.h"
#include "talvane/propscreens/QVDialog.h"

#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;

class CDlgDeleteComponent : public CQVDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 31949;

    CDlgDeleteComponent(int command, int reference, QWidget* parent);

    const talvane::components::DeletionAnalysis& Analysis() const { return m_analysis; }
    bool GeometryChanged() const { return m_geometryChanged; }
    QComboBox* ComponentCombo() const { return m_componentCombo; }
    // The rows of the link choices 0-3 and of the value choices 0-2 (null
    // when not offered).
    QRadioButton* LinkRow(int choice) const { return m_linkRows[choice]; }
    QRadioButton* AssignRow(int choice) const { return m_assignRows[choice]; }
    QComboBox* LinkTargetList() const { return m_linkList; }
    QComboBox* ReplacementList() const { return m_replaceList; }
    QLabel* Report() const { return m_report; }

public slots:
    void accept() override;
    void OnComponentChanged(int index);

private:
    void analyse();
    talvane::components::DeletionChoice choice() const;

    int m_command = 0;
    talvane::components::DeletionAnalysis m_analysis;
    bool m_geometryChanged = false;
    QComboBox* m_componentCombo = nullptr;
    QLabel* m_report = nullptr;
    QWidget* m_linkBox = nullptr;
    QWidget* m_assignBox = nullptr;
    QRadioButton* m_linkRows[4] = {};
    QRadioButton* m_assignRows[3] = {};
    QComboBox* m_linkList = nullptr;
    QComboBox* m_replaceList = nullptr;
};
