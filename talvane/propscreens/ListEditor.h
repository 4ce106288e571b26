// The field of a list keyword on a property screen and the editor it opens.
// The field shows how many values the list holds and the first four; its
// button (or a double click, or Enter) opens CDlgListValues, which lists
// every value and changes, adds and removes them one at a time through the
// list's model (ListValues.h), each committed as a single value is.
#pragma once

#include "talvane/propscreens/BoundControls.h"
#include "talvane/propscreens/ListValues.h"

#include <QDialog>
#include <QWidget>

#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class CQVCtrlListValues : public QWidget
{
    Q_OBJECT
public:
    explicit CQVCtrlListValues(QWidget* parent = nullptr);
    ~CQVCtrlListValues() override;

    // Made from an EDIT or COMBO record bound to a list keyword as a whole.
    bool CreateFromDefinition(
        QWidget* parent, const CSKControl* definition, int originX, int originY, int defaultTopicHelpId);

    const CSKControl* Definition() const { return m_common.definition; }
    long DatabaseId() const;
    talvane::propscreens::ListValuesModel& Model() { return *m_model; }
    QString SummaryText() const;
    QToolButton* EditButton() const { return m_button; }

    void ReadValue();
    // Opens the list editor (modal); the field shows the list again after.
    void OpenEditor();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<talvane::propscreens::ListValuesModel> m_model;
    talvane::propscreens::BoundControlCommon m_common;
    QLineEdit* m_summary = nullptr;
    QToolButton* m_button = nullptr;
};

class CDlgListValues : public QDialog
{
    Q_OBJECT
public:
    // title: the field's label (the keyword's name in words).
    CDlgListValues(talvane::propscreens::ListValuesModel& model, const QString& title, QWidget* parent);

    QListWidget* List() const { return m_list; }
    QLineEdit* ValueEdit() const { return m_edit; }
    QComboBox* ValueCombo() const { return m_combo; }
    QPushButton* ChangeButton() const { return m_change; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }

    // The editor's value stored into the selected element: true when stored.
    bool ChangeSelected();
    // The editor's value added after the last: true when added.
    bool AddValue();
    // The selected element removed: true when removed.
    bool RemoveSelected();

private:
    void fill(int select);
    void showSelected();
    void updateButtons();
    // Commits the editor's value into an element.
    bool commitInto(int element);

    talvane::propscreens::ListValuesModel& m_model;
    QListWidget* m_list = nullptr;
    QLineEdit* m_edit = nullptr;
    QComboBox* m_combo = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_close = nullptr;
    // The combo box's items: positions in the element's bound list.
    std::vector<talvane::propscreens::ComboItem> m_items;
};
