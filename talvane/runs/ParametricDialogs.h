// The parametric runs dialog (the runs and their component selections,
// edited in place on the project's run list) and its grid dialog (every
// run's keyword values side by side).
#pragma once

#include "talvane/runs/ParametricEditor.h"
#include "talvane/uikit/ResizableDialog.h"
#include "talvane/uikit/WindowMessage.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace talvane {
class CQVGridCtrl;
}

// Where the grid dialog keeps its placement in the program's INI file.
inline constexpr const char* kParamGridPlacementSection = "Parametric Runs Grid Dialog";
inline constexpr const char* kParamGridPlacementEntry = "Window Size";

class CDlgParamRunsSpread : public CResizableDialog
{
    Q_OBJECT
public:
    CDlgParamRunsSpread(ParametricRunList& list, QWidget* parent = nullptr,
        talvane::runs::ProjectValueReader projectValue = talvane::runs::ModelValueReader());

    // After the dialog: the run, component and keyword double-clicked (-1 none).
    const talvane::runs::GridChoice& Choice() const { return m_choice; }
    talvane::CQVGridCtrl* Grid() const { return m_grid; }
    // Chooses as a double-click on the cell does.
    void DoubleClickCell(int row, int column);

protected:
    bool OnInitDialog() override;
    bool event(QEvent* event) override;

private:
    void FillGrid();

    ParametricRunList& m_list;
    talvane::runs::ProjectValueReader m_projectValue;
    talvane::runs::GridChoice m_choice;
    talvane::CQVGridCtrl* m_grid = nullptr;
    QPushButton* m_ok = nullptr;
    talvane::MessageMap m_messages;
};

class CDlgParametricRuns : public QDialog
{
    Q_OBJECT
public:
    CDlgParametricRuns(ParametricRunList& list, QWidget* parent = nullptr);

    int SelectedRun() const { return m_run; }
    int SelectedComponent() const { return m_component; }
    // Selects a run (component -1: the run itself); false when refused
    // because the current item is incomplete.
    bool Select(int run, int component);
    // The commands of the dialog's buttons.
    void OnAddRun();
    void OnAddComponent();
    void OnDelete();
    void OnGridView();
    // The edits of the panel, as when the edit loses the focus.
    bool ApplyNameEdit(const QString& text);
    bool ApplyLabelEdit(const QString& text);
    void ChooseBaseRun(int baseIndex);
    void ChooseComponentType(int command);
    void SetComponentChecked(const QString& name, bool checked);
    // The keyword grid: choose a keyword on a row (the empty last row adds
    // one), an element and a value.
    void ChooseKeyword(int row, const QString& name);
    void SetElementText(int row, const QString& text);
    void SetValueText(int row, const QString& text);

    QTreeWidget* Tree() const { return m_tree; }
    talvane::CQVGridCtrl* KeywordGrid() const { return m_keywordGrid; }

protected:
    bool event(QEvent* event) override;

private:
    CParametricRun* currentRun() const;
    CParametricComponent* currentComponent() const;
    bool currentIncomplete() const;
    bool commitEdits();
    void fillTree();
    void buildPanel();
    void fillKeywordGrid();
    void updateButtons();
    void refuse(const std::string& message);

    ParametricRunList& m_list;
    int m_run = -1;
    int m_component = -1;
    bool m_filling = false;

    QTreeWidget* m_tree = nullptr;
    QPushButton* m_addRun = nullptr;
    QPushButton* m_addComponent = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_gridView = nullptr;
    QWidget* m_panel = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_labelEdit = nullptr;
    QComboBox* m_baseList = nullptr;
    QComboBox* m_typeList = nullptr;
    QListWidget* m_components = nullptr;
    talvane::CQVGridCtrl* m_keywordGrid = nullptr;
    talvane::MessageMap m_messages;
};
