// The spreadsheet tab of the input modules: the BDL spreadsheet of the
// active component's type, with a choice box when several spreadsheets are
// defined for it. The sheet follows the active component and the data; Edit
// Copy and Edit Paste act on its selected cells.
#pragma once

#include "talvane/sheets/QVCtrlSpread.h"
#include "talvane/uikit/WindowMessage.h"
#include "talvane/workspace/ViewMainTab.h"

#include <QWidget>

class QComboBox;

namespace talvane::sheets {
// Control IDs of the tab's choice box and sheet, and the definition key of
// the workspace spreadsheets.
inline constexpr int kChoiceBoxId = 1124;
inline constexpr int kSheetId = kWorkspaceSheetId;
inline constexpr int kWorkspaceSpreadKey = 266;
// The frame's Edit Copy and Edit Paste, sent as kWmCommand with the command
// in wParam.
inline constexpr int kEditCopyCommand = 57634;
inline constexpr int kEditPasteCommand = 57637;

// Registers the spreadsheet tab for every input module.
void RegisterSpreadsheetTab();
} // namespace talvane::sheets

class CViewMainGrid : public QWidget, public talvane::workspace::MainTabPage
{
    Q_OBJECT
public:
    explicit CViewMainGrid(QWidget* parent = nullptr);

    // Makes the choice box and the sheet once BDL data exist; true when they exist.
    bool EnsureControls();
    CQVCtrlSpread* Sheet() const { return m_sheet; }
    QComboBox* ChoiceBox() const { return m_choice; }
    bool HasSheet() const { return m_hasSheet; }
    // The active component changed (wParam 1 when the tab is entered).
    qintptr OnActiveComponentChanged(quintptr wParam);
    void EnterTab() override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Place();
    bool FillForComponent(int command, int componentType);
    bool FillForFolder();

    QComboBox* m_choice = nullptr;
    CQVCtrlSpread* m_sheet = nullptr;
    bool m_creationPending = true;
    bool m_hasSheet = false;
    talvane::MessageMap m_messages;
};
