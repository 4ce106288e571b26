// The required-values dialog: one bound control for each value a component
// may not be left without (its TYPE alone, the values still holding the
// required marker, or every required keyword of its TYPE), laid out to its
// contents. The frame opens it through its required-data prompting; OK and
// Cancel refuse to close while a value is missing unless the person skips
// or deletes the component.
#pragma once

#include "talvane/propscreens/QVDialog.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

struct CSKControl;

// The dialog ID that marks the required-values dialog.
inline constexpr int kRequiredValuesDialogId = 32000;
// The first control ID of its rows.
inline constexpr int kRequiredFirstControlId = 12001;

// The layout of the rows, in dialog units, computed before any control is
// made: the value column, the dialog width and the rows with their labels.
struct RequiredDialogRow
{
    int keyword = 0; // 0 when an earlier row shows the keyword already
    int element = 0;
    int y = 0; // units
    int width = 0; // of the control, units
    int unitsIndex = 0;
    bool combo = false;
    std::string label; // as painted ("" for a repeated keyword)
};
struct RequiredDialogLayout
{
    int valueColumnX = 100;
    int rowsValueColumnX = 100; // as the rows alone would place it
    int checkListWidth = 200;
    int width = 0; // units
    int height = 0; // units, without the caption
    int gridY = -1; // the luminaire grid, -1 none
    int minimumWidth = 0;
    std::vector<RequiredDialogRow> rows;
};

class CDlgRequired : public CQVDialog
{
    Q_OBJECT
public:
    CDlgRequired(
        int command, int reference, int typeSymbolIndex, bool byValue, int count, QWidget* parent, bool typeOnly);
    ~CDlgRequired() override;

    int Reference() const { return m_reference; }
    const RequiredDialogLayout& Layout() const { return m_layout; }
    // The bound controls of the rows and of the luminaire grid.
    const std::vector<QWidget*>& RowControls() const { return m_rowControls; }
    const std::vector<QWidget*>& GridControls() const { return m_gridControls; }
    QString Caption() const { return windowTitle(); }

    // Whether the active compliance rule set offers a symbol list for a
    // numeric value (its database ID); none is installed by default.
    using SymbolListTest = std::function<bool(long databaseId)>;
    static SymbolListTest SetComplianceSymbolListTest(SymbolListTest test);

    // Builds the controls (once); showing the dialog does it too.
    void Build();

protected:
    int RequiredReference() const override;
    void OnClosing(bool skipped) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct RowSource
    {
        int keyword = 0;
        int element = 0;
    };
    std::vector<RowSource> rowSources() const;
    QWidget* makeControl(const RequiredDialogRow& row, long databaseId, int keywordType, int symbolType, int decimals,
        int id, int xUnits);

    int m_command = 0;
    int m_reference = -1;
    int m_typeSymbol = 0;
    int m_typeValue = 0;
    bool m_byValue = false;
    bool m_typeOnly = false;
    int m_count = 0;
    bool m_built = false;
    RequiredDialogLayout m_layout;
    std::deque<CSKControl> m_definitions;
    std::vector<QWidget*> m_rowControls;
    std::vector<QWidget*> m_gridControls;
    std::vector<std::pair<int, std::string>> m_gridLabels;
};

// Runs the dialog modally for the frame's required-data prompting.
int RunRequiredDataDialog(
    int command, int reference, int typeSymbol, bool byValue, int count, QWidget* parent, bool typeOnly);
