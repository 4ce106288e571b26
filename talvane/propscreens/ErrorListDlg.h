// "Rules Evaluation Error List": the errors of a rule evaluation, one row
// each, with a button that opens the property screen of the item the
// selected error concerns.
#pragma once

#include "propscreens/ErrorListModel.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTreeWidget;

class CErrorListDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 379;
    static constexpr int kListId = 1029;
    static constexpr int kNavigateId = 1093;

    // Shows the property screen of the item over the parent; false when the
    // item has no property screen.
    using PropertyScreenHook = std::function<bool(const talvane::propscreens::ErrorTarget&, QWidget* parent)>;

    // Null columns: "Error Code" and "Message".
    explicit CErrorListDlg(
        talvane::propscreens::ErrorTable errors, const CHeaderInfo* columns = nullptr, QWidget* parent = nullptr);

    // Without a hook no item has a property screen: navigating names the item
    // in a message box instead.
    void SetPropertyScreenHook(PropertyScreenHook hook) { m_propertyScreen = std::move(hook); }

    const talvane::propscreens::ErrorListModel& Model() const { return m_model; }
    QTreeWidget* List() const { return m_list; }
    QPushButton* NavigateButton() const { return m_navigate; }
    // -1 when no row was selected.
    int SelectedRow() const { return m_selectedRow; }

signals:
    // Emitted before the property screen is looked for.
    void navigateRequested(long databaseID, long reference);

public slots:
    void OnNavigate();

private:
    void OnItemChanged();
    void fillList();

    talvane::propscreens::ErrorListModel m_model;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_navigate = nullptr;
    PropertyScreenHook m_propertyScreen;
    int m_selectedRow = -1;
};
