/*
 * Adds vertex editing, a read-only mode and clipboard copying to the base grid. In vertex mode an
 * ended edit is checked, stored as cell text, and passed to the owner once both coordinates of the
 * row are numbers. Grid row r stands for vertex r - 1, row 0 being the heading, and columns 1 and
 * 2 hold x and y. The owner keeps the polygon; the grid holds only text and asks the owner for the
 * count, the coordinates and the selected vertex.
 */
#include "talvane/uikit/QVGridCtrl.h"

#include "talvane/uikit/GridLogic.h"

#include "common/MessageBox.h"
#include "common/TextFunctions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>

#include <cmath>
#include <utility>

namespace talvane {

namespace gl = gridlogic;

namespace {

// Limits appending only; moves of existing vertices are not checked against it.
constexpr int kMaxVertices = 120;
constexpr double kMaxVertexCoordinate = 1000000.0;

} // namespace

CQVGridCtrl::CQVGridCtrl(QWidget* parent) : CGridCtrl(0, 0, 0, 0, parent) { }

void CQVGridCtrl::OnEditCell(int row, int col, QPoint point, unsigned ch)
{
    if (m_readOnly)
        return;
    CGridCtrl::OnEditCell(row, col, point, ch);
}

// Without an owner the edit goes straight to the base. With one, a refused entry shows a message
// and the old text is handed to the base instead, so the edit still ends normally.
void CQVGridCtrl::OnEndEditCell(int row, int col, const QString& text)
{
    if (!m_vertexOwner) {
        CGridCtrl::OnEndEditCell(row, col, text);
        return;
    }
    const QString old = GetItemText(row, col);
    double value = 0;
    const QByteArray bytes = text.trimmed().toUtf8();
    if (bytes.isEmpty()) {
        ShowMessageBox("You are not allowed to clear an entry via the grid.\nPlease use the delete key.");
        CGridCtrl::OnEndEditCell(row, col, old);
        return;
    }
    // The finite test is needed because NaN compares false with everything and would slip through
    // the range check below.
    if (!StringToDouble(bytes.constData(), &value) || !std::isfinite(value)) {
        ShowMessageBox("Invalid numeric entry.");
        CGridCtrl::OnEndEditCell(row, col, old);
        return;
    }
    if (std::abs(value) > kMaxVertexCoordinate) {
        ShowMessageBox("A coordinate must lie within 1,000,000 ft of the origin.");
        CGridCtrl::OnEndEditCell(row, col, old);
        return;
    }
    // The text is stored before the owner is asked, so a lone first coordinate of a new row stays
    // visible until the second is typed.
    CGridCtrl::OnEndEditCell(row, col, text);
    if (row <= 0 || (col != 1 && col != 2))
        return;
    const int count = m_vertexOwner->GridVertexCount();
    // With 4 vertices, row 4 moves index 3, while row 5 is new and is appended at index 4.
    const bool isNew = row > count;
    if (isNew)
        SetItemText(row, 0, QStringLiteral("Vert. %1").arg(row));
    const int other = col == 1 ? 2 : 1;
    const QByteArray otherText = GetItemText(row, other).trimmed().toUtf8();
    double otherValue = 0;
    if (otherText.isEmpty() || !StringToDouble(otherText.constData(), &otherValue))
        return;
    const double x = col == 1 ? value : otherValue;
    const double y = col == 2 ? value : otherValue;
    // Compares numbers, not text, so retyping 5 as 5.0 causes no move and no redraw.
    if (!isNew && x == m_vertexOwner->GridVertexX(row - 1) && y == m_vertexOwner->GridVertexY(row - 1))
        return;
    if (isNew && count >= kMaxVertices)
        return;
    m_vertexOwner->GridPlaceVertex(isNew ? count : row - 1, x, y, isNew);
    // Count is still the number before the append. At 118 the new total is 119 and the next row
    // opens for typing; at 119 the total reaches 120 and no further row is opened. Only the
    // read-only bit is cleared, other state bits stay.
    if (isNew && count + 1 < kMaxVertices && row + 1 < GetRowCount())
        for (int c = 1; c <= 2; ++c)
            SetItemState(row + 1, c, GetItemState(row + 1, c) & ~GVIS_READONLY);
    m_vertexOwner->GridOwnerInvalidate();
    Refresh();
}

void CQVGridCtrl::OnLButtonDown(Qt::KeyboardModifiers mods, QPoint point)
{
    // Selection is off only while the base handles the click, and is cleared before and after, so
    // a read-only click leaves no range selected.
    if (m_readOnly) {
        ResetSelectedRange();
        EnableSelection(false);
    }
    CGridCtrl::OnLButtonDown(mods, point);
    if (m_vertexOwner) {
        const CCellID focus = GetFocusCell();
        const int selected = m_vertexOwner->GridSelectedVertex();
        // The focus follows the owner's selected vertex, keeping its column, or taking column 1
        // when no cell had the focus.
        if (selected >= 0 && focus.row != selected + 1)
            SetFocusCell(selected + 1, focus.col >= 0 ? focus.col : 1);
        m_vertexOwner->GridOwnerInvalidate();
    }
    if (m_readOnly) {
        EnableSelection(true);
        ResetSelectedRange();
    }
}

void CQVGridCtrl::copySelected()
{
    // Cells showing a dash for zero are copied as 0 and show their own text
    // again afterwards; a real 0 stays a 0.
    std::vector<std::pair<int, int>> dashes;
    // The match needs the dash with its trailing space. The cells are changed in place because
    // OnEditCopy reads the grid itself, and the list records which ones to put back.
    for (int row = 0; row < GetRowCount(); ++row)
        for (int col = 0; col < GetColumnCount(); ++col)
            if (IsCellSelected(row, col) &&
                GetItemText(row, col).compare(QStringLiteral("- "), Qt::CaseInsensitive) == 0) {
                dashes.emplace_back(row, col);
                SetItemText(row, col, QStringLiteral("0"));
            }
    OnEditCopy();
    for (const auto& [row, col] : dashes)
        SetItemText(row, col, QStringLiteral("- "));
}

void CQVGridCtrl::CopySelection()
{
    copySelected();
    Refresh();
    ShowMessageBox("Grid selection copied to Clipboard.");
}

void CQVGridCtrl::CopyTable()
{
    ResetSelectedRange();
    // Every cell, the fixed ones too, each with its own text (a dash for
    // zero as 0).
    gl::ClipboardSource source;
    source.rowShown = [this](int row) { return GetRowHeight(row) != 0; };
    source.colShown = [this](int col) { return GetColumnWidth(col) != 0; };
    // Treats each cell as selected, so the copy doesn't depend on the selection. The dash is
    // replaced in the text callback, leaving the cells untouched.
    source.selected = [](int, int) { return true; };
    source.text = [this](int row, int col) {
        const QString cell = GetItemText(row, col);
        return cell.compare(QStringLiteral("- "), Qt::CaseInsensitive) == 0 ? std::string("0") : cell.toStdString();
    };
    // An empty grid would give a range ending at -1, so it yields empty text instead.
    const std::string text = GetRowCount() > 0 && GetColumnCount() > 0
        ? gl::BuildClipboardText(CGridCellRange(0, 0, GetRowCount() - 1, GetColumnCount() - 1), source)
        : std::string();
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromStdString(text));
    ResetSelectedRange();
    Refresh();
    ShowMessageBox("Grid copied to Clipboard.");
}

std::vector<int> CQVGridCtrl::ContextMenuCommands() const
{
    std::vector<int> ids{kGridCopyTable};
    if (GetSelectedCount() > 0)
        ids.push_back(kGridCopySelection);
    return ids;
}

void CQVGridCtrl::mousePressEvent(QMouseEvent* e)
{
    // A right click is not passed to the base, so the selection is still there for Copy Selection
    // to use.
    if (e->button() != Qt::RightButton) {
        CGridCtrl::mousePressEvent(e);
        return;
    }
    e->accept();
    QMenu menu(this);
    menu.addSeparator();
    for (int id : ContextMenuCommands()) {
        QAction* a = menu.addAction(id == kGridCopyTable ? tr("Copy Table") : tr("Copy Selection"));
        a->setData(id);
    }
    // A menu closed without a choice returns null and nothing is copied.
    if (QAction* chosen = menu.exec(e->globalPosition().toPoint())) {
        if (chosen->data().toInt() == kGridCopyTable)
            CopyTable();
        else
            CopySelection();
    }
}

}
