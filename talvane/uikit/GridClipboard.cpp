/*
 * Writes a block of grid cells as clipboard data and reads it back. Encode and Decode are mirror
 * images built on the same little-endian lengths, so a change to the order of fields in one needs
 * the same change in the other. Decode moves a single position through the payload and hands back
 * a block only when every check has passed. MakeMimeData and ReadMimeData wrap the two in Qt's
 * clipboard object.
 */
#include "talvane/uikit/GridClipboard.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

namespace talvane::gridclip {

namespace {

// Writes the lowest byte first by shifting, so the host's byte order does not matter: 258 becomes
// the bytes 2, 1, 0, 0.
void PutU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads a 32-bit little-endian value at `pos`; false when fewer than 4 bytes are left.
bool GetU32(std::string_view in, std::size_t& pos, std::uint32_t* v)
{
    // The position moves only past bytes already checked, so it never exceeds the size and the
    // subtraction cannot wrap.
    if (in.size() - pos < 4)
        return false;
    std::uint32_t r = 0;
    // Going through unsigned char keeps bytes of 128 and above from being sign-extended into the
    // higher bits.
    for (int i = 0; i < 4; ++i)
        r |= std::uint32_t(static_cast<unsigned char>(in[pos + std::size_t(i)])) << (8 * i);
    pos += 4;
    *v = r;
    return true;
}

// Compares the length with what is left instead of adding it to the position, so a huge length
// cannot overflow the test.
bool GetBytes(std::string_view in, std::size_t& pos, std::string* out)
{
    std::uint32_t length = 0;
    if (!GetU32(in, pos, &length) || in.size() - pos < length)
        return false;
    out->assign(in.substr(pos, length));
    pos += length;
    return true;
}

std::optional<CellBlock> Fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

}

std::string Encode(const CellBlock& block)
{
    // The empty result is itself refused by Decode, as an incomplete header.
    if (!block.IsConsistent())
        return {};
    std::string out;
    PutU32(out, static_cast<std::uint32_t>(block.cells.size()));
    PutU32(out, static_cast<std::uint32_t>(block.rows));
    PutU32(out, static_cast<std::uint32_t>(block.cols));
    for (const CellRecord& cell : block.cells) {
        PutU32(out, static_cast<std::uint32_t>(cell.text.size()));
        out += cell.text;
        PutU32(out, static_cast<std::uint32_t>(cell.data.size()));
        out += cell.data;
    }
    return out;
}

std::optional<CellBlock> Decode(std::string_view payload, std::string* error)
{
    std::size_t pos = 0;
    std::uint32_t count = 0, rows = 0, cols = 0;
    if (!GetU32(payload, pos, &count) || !GetU32(payload, pos, &rows) || !GetU32(payload, pos, &cols))
        return Fail(error, "the cell block's header is incomplete");
    if (count == 0 || rows == 0 || cols == 0)
        return Fail(error, "the cell block is empty");
    if (count > kMaxCells || rows > kMaxCells || cols > kMaxCells)
        return Fail(error, "the cell block holds too many cells");
    // The product is taken in 64 bits; in 32 bits, 131072 rows of 131072 cells would wrap to 0.
    if (std::uint64_t(rows) * std::uint64_t(cols) != count)
        return Fail(error, "the cell count is not the rows times the cells per row");
    // Every cell takes at least its two lengths: a count the payload cannot
    // hold is refused before anything is reserved.
    if ((payload.size() - pos) / 8 < count)
        return Fail(error, "the cell block is shorter than its cell count");
    CellBlock block;
    block.rows = static_cast<int>(rows);
    block.cols = static_cast<int>(cols);
    block.cells.resize(count);
    for (CellRecord& cell : block.cells) {
        if (!GetBytes(payload, pos, &cell.text) || !GetBytes(payload, pos, &cell.data))
            return Fail(error, "a cell record runs past the end of the cell block");
    }
    // The records must use up the payload exactly.
    if (pos != payload.size())
        return Fail(error, "bytes follow the last cell record");
    return block;
}

std::string PlainText(const CellBlock& block)
{
    if (!block.IsConsistent())
        return {};
    std::string out;
    for (int row = 0; row < block.rows; ++row) {
        for (int col = 0; col < block.cols; ++col) {
            if (col > 0)
                out.push_back('\t');
            // Bytes of a multi-byte UTF-8 character are all above 127, so testing single bytes
            // never breaks one. A carriage return with a line feed becomes two blanks.
            for (const char c : block.cells[std::size_t(row) * std::size_t(block.cols) + std::size_t(col)].text)
                out.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
        }
        out.push_back('\n');
    }
    return out;
}

QMimeData* MakeMimeData(const CellBlock& block)
{
    if (!block.IsConsistent())
        return nullptr;
    auto* data = new QMimeData;
    const std::string payload = Encode(block);
    data->setData(QString::fromLatin1(kCellRecordsMimeType), QByteArray(payload.data(), qsizetype(payload.size())));
    data->setText(QString::fromStdString(PlainText(block)));
    return data;
}

std::optional<CellBlock> ReadMimeData(const QMimeData* data, std::string* error)
{
    const QString type = QString::fromLatin1(kCellRecordsMimeType);
    if (!data || !data->hasFormat(type))
        return Fail(error, "the clipboard holds no cells");
    // The array is kept in a local because the view passed to Decode only points into it.
    const QByteArray bytes = data->data(type);
    return Decode(std::string_view(bytes.constData(), std::size_t(bytes.size())), error);
}

}
