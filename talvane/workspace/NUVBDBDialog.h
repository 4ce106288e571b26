// The building-database dialog: the properties of one building-database
// object (or, given a list, only those properties) with their values and
// data statuses, edited in place. OK checks every edited value first and
// stores them all as user-defined values only when every one passed; Cancel
// stores nothing.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QTableWidget;

class CNUVBDBDialog : public QDialog
{
    Q_OBJECT
public:
    // component: the building-database component; objectIndex: its object
    // (-1 the active one); numTabs: the pages the screen may use (this
    // dialog shows one list); screenName: the screen's name (kept for the
    // wizard screens); propertyIDs: the properties to list (empty: all).
    CNUVBDBDialog(int component, int objectIndex, QWidget* parent, int numTabs, const std::string& screenName,
        const std::vector<long>& propertyIDs = {});

    QTableWidget* Table() const { return m_table; }
    // The database ID of a row.
    long RowID(int row) const { return m_ids.at(static_cast<std::size_t>(row)); }
    int NumTabs() const { return m_numTabs; }
    const std::string& ScreenName() const { return m_screenName; }

    // Checks and stores the edited values; false (with a message naming the
    // property) when one is refused, and then nothing was stored.
    bool StoreValues();

protected:
    void accept() override;

private:
    void Fill(const std::vector<long>& propertyIDs);
    void ShowRow(int row);

    int m_component;
    int m_objectIndex;
    int m_numTabs;
    std::string m_screenName;
    QTableWidget* m_table = nullptr;
    std::vector<long> m_ids;
    std::vector<std::string> m_shown; // the value texts as shown, to tell edits
    bool m_filling = false;
};
