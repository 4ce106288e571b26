#pragma once
// Plain types of the grid control: cell positions and ranges, state bits,
// colours, notification codes and the records sent to the grid's owner. No Qt.

#include <cstdint>

namespace talvane {

// A colour as 0x00BBGGRR; kDefaultColor (0xFF000000) means "unset, use the default".
using RgbColor = std::uint32_t;
inline constexpr RgbColor kDefaultColor = 0xFF000000u;
constexpr RgbColor MakeRgb(int r, int g, int b)
{
    return RgbColor(r & 0xFF) | (RgbColor(g & 0xFF) << 8) | (RgbColor(b & 0xFF) << 16);
}
constexpr int RedOf(RgbColor c) { return int(c & 0xFF); }
constexpr int GreenOf(RgbColor c) { return int((c >> 8) & 0xFF); }
constexpr int BlueOf(RgbColor c) { return int((c >> 16) & 0xFF); }

// Cell state bits.
inline constexpr unsigned GVIS_FOCUSED = 0x01;
inline constexpr unsigned GVIS_SELECTED = 0x02;
inline constexpr unsigned GVIS_DROPHILITED = 0x04;
inline constexpr unsigned GVIS_READONLY = 0x08;
inline constexpr unsigned GVIS_FIXED = 0x10;
inline constexpr unsigned GVIS_FIXEDROW = 0x20;
inline constexpr unsigned GVIS_FIXEDCOL = 0x40;
inline constexpr unsigned GVIS_MODIFIED = 0x80;

// Text format flags of cells (the drawing flags of the text renderer).
inline constexpr unsigned DT_LEFT = 0x0000;
inline constexpr unsigned DT_CENTER = 0x0001;
inline constexpr unsigned DT_RIGHT = 0x0002;
inline constexpr unsigned DT_VCENTER = 0x0004;
inline constexpr unsigned DT_BOTTOM = 0x0008;
inline constexpr unsigned DT_WORDBREAK = 0x0010;
inline constexpr unsigned DT_SINGLELINE = 0x0020;
inline constexpr unsigned DT_NOPREFIX = 0x0800;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;

// Grid lines setting.
inline constexpr int GVL_NONE = 0;
inline constexpr int GVL_HORZ = 1;
inline constexpr int GVL_VERT = 2;
inline constexpr int GVL_BOTH = 3;

// Auto-size style bits.
inline constexpr int GVS_HEADER = 1; // measure the fixed rows
inline constexpr int GVS_DATA = 2; // measure the non-fixed rows
inline constexpr int GVS_BOTH = 3;

// Notification codes the grid sends its owner, and the ones its editors send the grid.
inline constexpr int NM_CLICK = -2;
inline constexpr int NM_DBLCLK = -3;
inline constexpr int NM_RCLICK = -5;
inline constexpr int GVN_SELCHANGING = -100;
inline constexpr int GVN_SELCHANGED = -101;
inline constexpr int GVN_BEGINLABELEDIT = -105;
inline constexpr int GVN_ENDLABELEDIT = -106;
inline constexpr int GVN_ODCACHEHINT = -113;
inline constexpr int GVN_BUTTONCLICKED = -120; // the button of a button cell was pressed
inline constexpr int GVN_GETDISPINFO = -150;
inline constexpr int CBN_SELCHANGE_CODE = 1; // an in-place list's selection changed

// The control id every in-place editor gets.
inline constexpr int IDC_INPLACE_CONTROL = 8;
// The edit part of an in-place list.
inline constexpr int IDC_COMBOEDIT = 1001;

// Key codes used by the grid and its editors.
inline constexpr unsigned VK_LBUTTON = 0x01;
inline constexpr unsigned VK_BACK = 0x08;
inline constexpr unsigned VK_TAB = 0x09;
inline constexpr unsigned VK_RETURN = 0x0D;
inline constexpr unsigned VK_ESCAPE = 0x1B;
inline constexpr unsigned VK_SPACE = 0x20;
inline constexpr unsigned VK_PRIOR = 0x21;
inline constexpr unsigned VK_NEXT = 0x22;
inline constexpr unsigned VK_END = 0x23;
inline constexpr unsigned VK_HOME = 0x24;
inline constexpr unsigned VK_LEFT = 0x25;
inline constexpr unsigned VK_UP = 0x26;
inline constexpr unsigned VK_RIGHT = 0x27;
inline constexpr unsigned VK_DOWN = 0x28;
inline constexpr unsigned VK_INSERT = 0x2D;
inline constexpr unsigned VK_DELETE = 0x2E;
inline constexpr unsigned VK_F2 = 0x71;

// Scroll codes of the scroll messages.
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINELEFT = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_LINERIGHT = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGELEFT = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_PAGERIGHT = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_LEFT = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_RIGHT = 7;
inline constexpr int SB_ENDSCROLL = 8;
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_BOTH = 3;

// Edit commands.
inline constexpr unsigned ID_EDIT_COPY = 57634;
inline constexpr unsigned ID_EDIT_CUT = 57635;
inline constexpr unsigned ID_EDIT_PASTE = 57637;
inline constexpr unsigned ID_EDIT_SELECT_ALL = 57642;

// A cell position; -1 in either part means no cell.
struct CCellID
{
    int row = -1;
    int col = -1;

    constexpr CCellID() = default;
    constexpr CCellID(int r, int c) : row(r), col(c) { }
    constexpr bool IsValid() const { return row >= 0 && col >= 0; }
    constexpr bool operator==(const CCellID& o) const { return row == o.row && col == o.col; }
    constexpr bool operator!=(const CCellID& o) const { return !(*this == o); }
};

// A rectangle of cells, both ends included.
struct CGridCellRange
{
    int minRow = -1;
    int minCol = -1;
    int maxRow = -1;
    int maxCol = -1;

    constexpr CGridCellRange() = default;
    constexpr CGridCellRange(int r1, int c1, int r2, int c2) : minRow(r1), minCol(c1), maxRow(r2), maxCol(c2) { }
    constexpr bool IsValid() const { return minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0; }
    constexpr bool InRange(int r, int c) const { return r >= minRow && r <= maxRow && c >= minCol && c <= maxCol; }
    constexpr bool InRange(const CCellID& id) const { return InRange(id.row, id.col); }
    constexpr bool operator==(const CGridCellRange& o) const
    {
        return minRow == o.minRow && minCol == o.minCol && maxRow == o.maxRow && maxCol == o.maxCol;
    }
};

// Key of a cell in the selection maps. The row sits in the low half and the
// column in the high half; each half is 32 bits wide so grids of more than
// 65,535 rows or columns keep one key per cell.
inline constexpr std::uint64_t SelectionKey(int row, int col)
{
    return std::uint64_t(std::uint32_t(row)) | (std::uint64_t(std::uint32_t(col)) << 32);
}

}
