// The BDL spreadsheet control: the sheet model (SheetModel) shown over the
// spreadsheet control (TSpread). The control shows what the model puts in
// its cells and forwards edits, focus, clicks and keys to it; the layout,
// the values, the commits, copy and paste and sorting are the model's.
#pragma once

#include "platform/spread/Spread.h"
#include "talvane/sheets/SheetModel.h"

#include <QString>

#include <memory>
#include <vector>

class CQVCtrlSpread : public talvane::TSpread
{
    Q_OBJECT
public:
    explicit CQVCtrlSpread(QWidget* parent = nullptr);
    ~CQVCtrlSpread() override;

    // Makes the sheet in rect of parent: control id, the id of the parent's
    // configuration combo (0: always configuration 0), the definition key, the
    // font style and the row height; then loads it.
    bool Create(const QRect& rect, QWidget* parent, int id, int comboId, int definitionKey, int fontStyle,
        int rowHeight, int helpId = 0, int topicHelpId = 0);

    // Rebuilds the whole sheet; reference is the component to make current
    // afterwards (-1: the active component of the command).
    void LoadSpread(QWidget* parent, int reference);
    // Selects the entry line of a component (absolute reference).
    void GoToComponent(int reference) { m_model.GoToComponent(reference); }
    // Applies the saved selection blocks.
    void RestoreSelBlocks(bool startTimer) { m_model.RestoreSelBlocks(startTimer); }
    // Edit Copy and Edit Paste.
    int CopyCells() { return m_model.CopyCells(); }
    int PasteCells() { return m_model.PasteCells(); }

    // The name sheet (control ID kNameSheetId): the records of the components
    // about to be created, whose new names it shows and takes. The records
    // are the owner's and must outlive the sheet; set them before Create.
    void SetNameRecords(std::vector<BDLCreateRecord>* records) { m_model.SetNameRecords(records); }
    // The record shown on a row of the name sheet (-1 none).
    int NameRecordOfRow(int row) const { return m_model.NameRecordOfRow(row); }

    // The host the commits ask (the program's by default; tests replace it).
    void SetEditHost(talvane::propscreens::PropertyEditHost* host) { m_model.SetEditHost(host); }
    talvane::propscreens::PropertyEditHost& EditHost() { return m_model.EditHost(); }

    // The sheet's logic.
    talvane::sheets::SheetModel& Model() { return m_model; }
    const talvane::sheets::SheetModel& Model() const { return m_model; }

    // Numbers shown as text (the SpreadNumsAsText preference, read at each load).
    bool NumsAsText() const { return m_model.NumsAsText(); }

    // What the last load showed.
    int Command() const { return m_model.Command(); }
    void ForgetCommand() { m_model.ForgetCommand(); }
    bool EditsAllowedAtLoad() const { return m_model.EditsAllowedAtLoad(); }
    int ConfigIndex() const { return m_model.ConfigIndex(); }
    int ElementCount() const { return m_model.ElementCount(); }
    int ComponentCount() const { return m_model.ComponentCount(); }
    int SortLine() const { return m_model.SortLine(); }
    bool BatchEditingActive() const { return m_model.BatchEditingActive(); }
    const talvane::sheets::SpreadCellInfo& CurrentCell() const { return m_model.CurrentCell(); }
    // The sheet position of a keyword line (0-based) and an entry line (1-based).
    int ColOf(int line, int entry) const { return m_model.ColOf(line, entry); }
    int RowOf(int line, int entry) const { return m_model.RowOf(line, entry); }
    int KeywordLineCount() const { return m_model.KeywordLineCount(); }
    // The list position held by an entry line's REFERENCE cell (-1 none).
    int ReferenceOfLine(int entry) const { return m_model.ReferenceOfLine(entry); }

    // The commit of one cell: status -1 stores a user value (5).
    void CommitCell(int col, int row, int status) { m_model.CommitCell(col, row, status); }
    // The sheet gained the focus / the active cell leaves the sheet.
    void BeginBatchEditing() { m_model.BeginBatchEditing(); }
    void EndBatchEditing() { m_model.EndBatchEditing(); }
    // A header click on a keyword line: sort by it.
    void SortByLine(int line) { m_model.SortByLine(line); }
    // Sends the quick menu of a cell (its rectangle in the viewport) to the
    // top-level window, which shows it.
    void ShowQuickMenu(const QRect& cell, int col, int row);

protected:
    void OnTextTipFetch(talvane::SpreadTextTip& tip) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LoadComponentSheet(QWidget* parent, int reference);
    void OnSheetEditEnded(int col, int row, bool changed);
    void OnSheetLeavingCell(int col, int row, int newCol, int newRow);

    // The cells the model fills and reads: this control's.
    class View;

    int m_comboId = 0;
    int m_fontStyle = 1;
    QWidget* m_owner = nullptr;
    std::unique_ptr<View> m_view;
    talvane::sheets::SheetModel m_model;
};
