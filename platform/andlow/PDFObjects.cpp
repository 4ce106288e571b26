/*
 * Lays report objects out down the page by passing one position along: each WritePDF records where
 * it stands, draws a line of text and moves the position down by the height it takes.
 * ResetMaxHeight belongs before this, since its cap enters both the moves and the page-break
 * checks. Those checks measure from the position stored in the object and leave the break to the
 * caller, while a table also starts pages itself between rows.
 */
#include "PDFObjects.h"

#include <algorithm>
#include <cstdio>

void CPDFFile::NewPage(PDFPosition& pos)
{
    ++m_pages;
    // Only y is reset, so the caller's x carries over. The first page gets no such line, since
    // counting starts at 1.
    pos.y = topMargin;
    Draw("page " + std::to_string(m_pages));
}

void CPDFData::SetNumericData(double value)
{
    m_dataType = PDFDataNumeric;
    m_numericData = value;
    m_textData.clear();
}

void CPDFData::SetTextData(const std::string& text)
{
    m_dataType = PDFDataText;
    m_textData = text;
    m_numericData = 0;
}

void CPDFObject::ResetMaxHeight(int maxHeight, int pageHeight)
{
    // Never taller than a page, so that a page break always makes room.
    m_maxHeight = pageHeight > 0 ? std::min(maxHeight, pageHeight) : maxHeight;
}

// An object that ends exactly on the limit still fits.
int CPDFObject::CheckForPageBreak(int bottomLimit) { return GetBottom() > static_cast<float>(bottomLimit) ? 1 : 0; }

void CPDFObject::PerformPageBreak(CPDFFile* file, PDFPosition& pos)
{
    // Without a file no page is started, and the object just takes the y it was given.
    if (file)
        file->NewPage(pos);
    m_pos.y = pos.y;
}

float CPDFObject::GetHeight()
{
    // A cap of 0 means no cap, and an inverted rectangle counts as height 0. An object of 50
    // capped at 30 takes 30.
    const int h = m_maxHeight > 0 ? std::min(m_rect.Height(), m_maxHeight) : m_rect.Height();
    return static_cast<float>(std::max(h, 0));
}

float CPDFObject::GetBottom() { return m_pos.y + GetHeight(); }

float CPDFObject::GetRight(PDF*) { return m_pos.x + static_cast<float>(std::max(m_rect.Width(), 0)); }

void CPDFObject::draw(CPDFFile* file, const PDFPosition& pos, const std::string& detail)
{
    if (!file)
        return;
    char place[96];
    // The rectangle's own size is printed, so a height cap changes the layout but not this text.
    std::snprintf(place, sizeof place, " %g %g %d %d", pos.x, pos.y, m_rect.Width(), m_rect.Height());
    file->Draw(kindName() + std::string(place) + (detail.empty() ? "" : " " + detail));
}

void CPDFObject::WritePDF(CPDFFile* file, PDFPosition& pos, int)
{
    m_pos = pos;
    draw(file, pos);
    pos.y += GetHeight();
}

CPDFSection::CPDFSection(CPDFFile* file) { m_file = file; }

void CPDFSection::WritePDF(CPDFFile* file, PDFPosition& pos, int flags)
{
    // The file given at construction serves when the caller passes none.
    CPDFObject::WritePDF(file ? file : m_file, pos, flags);
}

void CPDFLine::WritePDF(CPDFFile* file, PDFPosition& pos, int)
{
    m_pos = pos;
    draw(file, pos, "kind " + std::to_string(m_kindValue));
    pos.y += GetHeight();
}

void CPDFEditBox::WritePDF(CPDFFile* file, PDFPosition& pos, int)
{
    m_pos = pos;
    draw(file, pos, std::to_string(m_boxValue));
    pos.y += GetHeight();
}

void CPDFCheckBox::WritePDF(CPDFFile* file, PDFPosition& pos, int)
{
    m_pos = pos;
    draw(file, pos, m_value1 ? "checked" : "unchecked");
    pos.y += GetHeight();
}

bool CPDFTable::AddObject(CPDFObject* object)
{
    if (!object)
        return false;
    m_objects.push_back(object);
    return true;
}

void CPDFTable::ResetMaxHeight(int maxHeight, int pageHeight)
{
    CPDFObject::ResetMaxHeight(maxHeight, pageHeight);
    for (CPDFObject* o : m_objects)
        o->ResetMaxHeight(maxHeight, pageHeight);
}

int CPDFTable::CheckForPageBreak(int bottomLimit)
{
    // A table breaks between rows: only its first row has to fit.
    const float firstRow = m_objects.empty() ? GetHeight() : m_objects.front()->GetHeight();
    return m_pos.y + firstRow > static_cast<float>(bottomLimit) ? 1 : 0;
}

float CPDFTable::GetBottom()
{
    float bottom = CPDFObject::GetBottom();
    for (CPDFObject* o : m_objects)
        bottom = std::max(bottom, o->GetBottom());
    return bottom;
}

float CPDFTable::GetRight(PDF* pdf)
{
    int width = 0;
    for (int w : m_columnWidths)
        width += std::max(w, 0);
    return std::max(CPDFObject::GetRight(pdf), m_pos.x + static_cast<float>(width));
}

void CPDFTable::WritePDF(CPDFFile* file, PDFPosition& pos, int flags)
{
    m_pos = pos;
    draw(file, pos, std::to_string(m_objects.size()) + " cells");
    // One cell per column, rows top to bottom; a row that would end below
    // the page starts a new page.
    const std::size_t columns = std::max<std::size_t>(m_columnWidths.size(), 1);
    m_rowsWritten = 0;
    // Five cells in two columns make three rows, the last with one cell. Without columns each cell
    // is a row.
    for (std::size_t first = 0; first < m_objects.size(); first += columns) {
        float rowHeight = 0;
        for (std::size_t i = first; i < std::min(first + columns, m_objects.size()); ++i)
            rowHeight = std::max(rowHeight, m_objects[i]->GetHeight());
        // The first row does not break here, since CheckForPageBreak covers it. With the default
        // limit of 756, a later row of 20 at y 740 would end at 760 and moves to a new page.
        if (file && pos.y + rowHeight > file->BottomLimit() && m_rowsWritten > 0)
            file->NewPage(pos);
        PDFPosition cell = pos;
        for (std::size_t i = first; i < std::min(first + columns, m_objects.size()); ++i) {
            // Each cell moves its own copy, so the cells of a row share one top while pos drops by
            // the tallest.
            PDFPosition at = cell;
            m_objects[i]->WritePDF(file, at, flags);
            cell.x += static_cast<float>(i - first < m_columnWidths.size() ? m_columnWidths[i - first] : 0);
        }
        pos.y += rowHeight;
        ++m_rowsWritten;
    }
    // With cells, the rows alone decide how far pos moves; the table's own height counts only
    // here.
    if (m_objects.empty())
        pos.y += GetHeight();
}

void CPDFImage::WritePDF(CPDFFile* file, PDFPosition& pos, int)
{
    m_pos = pos;
    char scale[32];
    // The scale is only printed; the height still comes from the rectangle and its cap.
    std::snprintf(scale, sizeof scale, "%g", m_scale);
    draw(file, pos, m_imageFile + " " + scale);
    pos.y += GetHeight();
}

int CPDFGroup::CheckForPageBreak(int bottomLimit)
{
    // A group stays together on one page.
    return GetBottom() > static_cast<float>(bottomLimit) ? 1 : 0;
}

float CPDFGroup::GetBottom() { return m_pos.y + GetHeight(); }

void CPDFGroup::WritePDF(CPDFFile* file, PDFPosition& pos, int)
{
    m_pos = pos;
    // An empty title leaves no trailing space, because draw adds the separator only before a
    // detail.
    draw(file, pos, m_title);
    pos.y += GetHeight();
}
