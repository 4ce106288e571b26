#pragma once
// The program's grid: the control kit's grid with a context menu that
// copies the table or the selection (a dash shown for zero is copied as 0),
// a read-only mode in which clicks only move the focus cell, and a vertex
// mode in which the rows are the vertices of a polygon being edited: every
// cell must hold a number, and an edited row moves a vertex or, in the first
// empty row, adds one.

#include "talvane/uikit/GridCtrl.h"

#include <vector>

namespace talvane {

// The polygon a vertex-mode grid edits.
class GridVertexOwner
{
public:
    virtual ~GridVertexOwner() = default;
    virtual int GridVertexCount() const = 0;
    virtual double GridVertexX(int i) const = 0;
    virtual double GridVertexY(int i) const = 0;
    virtual int GridSelectedVertex() const = 0;
    // Places (x, y) as vertex `index` (0-based): a move of an existing one,
    // or with append a new one after the last.
    virtual void GridPlaceVertex(int index, double x, double y, bool append) = 0;
    virtual void GridOwnerInvalidate() = 0;
};

// The grid's menu commands.
inline constexpr int kGridCopyTable = 32888;
inline constexpr int kGridCopySelection = 32889;

class CQVGridCtrl : public CGridCtrl
{
    Q_OBJECT
public:
    explicit CQVGridCtrl(QWidget* parent = nullptr);

    void SetVertexOwner(GridVertexOwner* owner) { m_vertexOwner = owner; }
    GridVertexOwner* VertexOwner() const { return m_vertexOwner; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool ReadOnly() const { return m_readOnly; }

    void OnEditCell(int row, int col, QPoint point, unsigned ch) override;
    void OnEndEditCell(int row, int col, const QString& text) override;
    void OnLButtonDown(Qt::KeyboardModifiers mods, QPoint point) override;

    // The menu commands: Copy Selection copies the selected cells, Copy
    // Table every cell (and leaves nothing selected); each cell shows its own
    // text again afterwards.
    void CopySelection();
    void CopyTable();
    // The context menu's items: "Copy Table", and "Copy Selection" when
    // cells are selected.
    std::vector<int> ContextMenuCommands() const;

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    void copySelected();

    GridVertexOwner* m_vertexOwner = nullptr;
    bool m_readOnly = false;
};

}
