#pragma once
// The in-place editors of grid cells: a one-line edit for text cells and a
// combo box for list cells. Each reports its end to the grid with a WM_NOTIFY
// (code -106, control id 8) carrying the grid's cell-data record, then closes
// and deletes itself.

#include "talvane/uikit/GridTypes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

namespace talvane {

class CGridCtrl;

class CInPlaceEdit : public QLineEdit
{
    Q_OBJECT
public:
    CInPlaceEdit(CGridCtrl* grid, QRect rect, Qt::Alignment align, unsigned id, int row, int col,
        const QString& initText, unsigned firstChar);
    ~CInPlaceEdit() override;

    // Ends the edit: notifies the grid and closes the editor (once).
    void EndEdit();
    // Types one character into the editor as the keyboard would.
    void TypeChar(unsigned ch);
    unsigned LastKey() const { return m_nLastChar; }
    int Row() const { return m_nRow; }
    int Column() const { return m_nColumn; }

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void LeaveWithKey(unsigned key);
    void Grow();

    CGridCtrl* m_pGrid;
    int m_nRow, m_nColumn;
    unsigned m_nID;
    QString m_sInitText;
    unsigned m_nLastChar = 0;
    bool m_bExitOnArrows;
    bool m_bEnded = false;
};

// Sends the end-edit (or selection-change) notification of an editor to the grid.
void SendEditNotification(
    QObject* sender, CGridCtrl* grid, unsigned id, int code, int row, int col, unsigned lastKey, const QString* text);

// Opens the text of an editor by the key or character that started the edit:
// a mouse start or Return puts the caret at the end, Backspace deletes the
// last character, Tab and the navigation keys (and the space, unless it is
// typed) select everything, any other character replaces the text.
void ApplyFirstChar(QLineEdit* edit, unsigned firstChar, bool spaceIsTyped);

// The key event of a Tab or Shift+Tab press, which editors and the grid take
// themselves instead of moving the focus; null for other events.
QKeyEvent* TabKeyPress(QEvent* e);

// Maps a key of the keyboard to the window key code the grid works with (0 for none).
unsigned VirtualKeyOf(int qtKey);

}
