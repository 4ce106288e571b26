#pragma once
// The clipboard form of a block of grid cells: a private type carrying one
// record per cell (its shown text and the owner's own bytes for it) after a
// header of cell count, row count and cells per row, and a text/plain form
// with the cells of a row separated by TAB and each row ended by a line feed.
// Reading checks every count and length against the payload before it takes
// anything, and refuses a malformed payload whole.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;

namespace talvane::gridclip {

inline constexpr char kCellRecordsMimeType[] = "application/x-talvane-cell-records";
// The most cells one payload may hold.
inline constexpr std::uint32_t kMaxCells = 1u << 22;

struct CellRecord
{
    std::string text; // UTF-8
    std::string data; // the owner's record of the cell, opaque here
};

struct CellBlock
{
    int rows = 0;
    int cols = 0;
    std::vector<CellRecord> cells; // row by row, left to right

    bool IsConsistent() const
    {
        return rows > 0 && cols > 0 && std::uint64_t(rows) * std::uint64_t(cols) == cells.size() &&
            cells.size() <= kMaxCells;
    }
};

// The payload: three 32-bit little-endian values (cell count, rows, cells per
// row), then per cell the text and the data, each as a 32-bit little-endian
// length and its bytes. Empty for an inconsistent block.
std::string Encode(const CellBlock& block);

// The block of a payload, or nothing (with the reason in *error) when the
// header is short, a count is zero or too large, the cell count is not rows ×
// cells per row, a length runs past the end, or bytes follow the last cell.
std::optional<CellBlock> Decode(std::string_view payload, std::string* error = nullptr);

// The text form: TAB between the cells of a row, a line feed after each row;
// a TAB or line break inside a cell's text becomes a blank.
std::string PlainText(const CellBlock& block);

// Both forms in one clipboard object (owned by the caller); null for an
// inconsistent block.
QMimeData* MakeMimeData(const CellBlock& block);
// The block of a clipboard object holding the private type; nothing when it
// holds none or a malformed one (the reason in *error).
std::optional<CellBlock> ReadMimeData(const QMimeData* data, std::string* error = nullptr);

}
