// The PDF report page objects: what each kind starts with, the data of a
// cell and the layout down the pages.
#include "PDFObjects.h"

#include <gtest/gtest.h>

namespace {

const PDFRect kRect{10, 20, 110, 50}; // 100 wide, 30 high
// Only the size of the rectangle counts for the layout; the place comes from this position. The
// bottom is 100 + 30 = 130 and the right edge 36 + 100 = 136.
const PDFPosition kPos(36, 100);

// Without numeric data GetNumericData answers -1, which is also a value that can be stored, so
// only GetDataType tells the two apart. Text is not converted: "42.5" set as text still reads as
// -1.
TEST(PDFObjects, NumericDataOnlyFromNumericData)
{
    CPDFData data;
    EXPECT_EQ(data.GetDataType(), PDFDataNone);
    EXPECT_EQ(data.GetNumericData(), -1.0);
    data.SetNumericData(42.5);
    EXPECT_EQ(data.GetDataType(), PDFDataNumeric);
    EXPECT_EQ(data.GetNumericData(), 42.5);
    data.SetTextData("42.5");
    EXPECT_EQ(data.GetDataType(), PDFDataText);
    EXPECT_EQ(data.GetNumericData(), -1.0);
    data.SetNumericData(-1.0);
    EXPECT_EQ(data.GetNumericData(), -1.0) << "a stored -1 reads as itself";
}

TEST(PDFObjects, KindsStartWithTheirOwnValues)
{
    CPDFFile file;
    // A section hangs directly on its file and has no parent object, while the objects made below
    // name the section as their parent. File and section are declared first, so they outlive what
    // points to them.
    CPDFSection section(&file);
    EXPECT_EQ(section.GetFile(), &file);
    EXPECT_EQ(section.GetParent(), nullptr);
    EXPECT_EQ(section.GetSectionValue1(), 0);
    EXPECT_EQ(section.GetSectionValue2(), 0);

    CPDFString text(&section, kRect, kPos);
    EXPECT_EQ(text.GetParent(), &section);
    EXPECT_EQ(text.GetPosition(), kPos);
    EXPECT_EQ(text.GetRect().Width(), 100);

    CPDFLine line(&section, kRect, kPos, 3);
    EXPECT_EQ(line.GetKindValue(), 3);
    CPDFEditBox edit(&section, kRect, kPos, 4);
    EXPECT_EQ(edit.GetKindValue(), 4);
    EXPECT_EQ(edit.GetBoxValue(), 15);
    CPDFCheckBox check(&section, kRect, kPos, 5);
    EXPECT_EQ(check.GetKindValue(), 5);
    EXPECT_EQ(check.GetBoxValue1(), 1);
    EXPECT_EQ(check.GetBoxValue2(), 1);
    CPDFTable table(&section, kRect, kPos, 6);
    EXPECT_EQ(table.GetKindValue(), 6);
    EXPECT_TRUE(table.GetObjects().empty());
    EXPECT_TRUE(table.GetColumnWidths().empty());
    EXPECT_EQ(table.GetTableValue(), 1);
    CPDFImage image(&section, kRect, kPos, "logo.png", 0.5f);
    EXPECT_EQ(image.GetImageFile(), "logo.png");
    EXPECT_EQ(image.GetScale(), 0.5f);
    EXPECT_EQ(image.GetKindValue(), 0);
    // A group keeps its integer for itself, not as the kind value.
    CPDFGroup group(&section, kRect, kPos, 7);
    EXPECT_EQ(group.GetGroupValue(), 7);
    EXPECT_EQ(group.GetKindValue(), 0);

    // Copies take the base and the added fields.
    check.SetFillColors(1, 0.5f, 0);
    check.SetStrokeColors(0, 0, 1);
    const CPDFCheckBox copy = check;
    EXPECT_EQ(copy.GetFillColors(), (PDFColors{1, 0.5f, 0}));
    EXPECT_EQ(copy.GetStrokeColors(), (PDFColors{0, 0, 1}));
    EXPECT_EQ(copy.GetKindValue(), 5);
    EXPECT_EQ(copy.GetBoxValue2(), 1);
}

TEST(PDFObjects, ObjectsLayOutDownThePage)
{
    CPDFFile file;
    CPDFSection section(&file);
    CPDFString text(&section, kRect, kPos);
    EXPECT_EQ(text.GetHeight(), 30.0f);
    EXPECT_EQ(text.GetBottom(), 130.0f);
    EXPECT_EQ(text.GetRight(nullptr), 136.0f);
    // The limit is compared with the bottom edge at 130: a limit of 200 leaves room, one of 120
    // asks for a new page.
    EXPECT_EQ(text.CheckForPageBreak(200), 0);
    EXPECT_EQ(text.CheckForPageBreak(120), 1);

    // The group ends at 700 + 30 = 730, within the bottom limit of 756, and writing it moves pos
    // down to 730. An image placed there would end at 760, so it needs a new page.
    PDFPosition pos(36, 700);
    CPDFGroup group(&section, kRect, pos, 0);
    ASSERT_EQ(group.CheckForPageBreak(static_cast<int>(file.BottomLimit())), 0);
    group.WritePDF(&file, pos, 0);
    EXPECT_EQ(pos.y, 730.0f);
    CPDFImage image(&section, kRect, pos, "plan.png", 1);
    EXPECT_EQ(image.CheckForPageBreak(static_cast<int>(file.BottomLimit())), 1);
    // The break adds the page and sets pos back to the top margin, but the image takes its new
    // place only when WritePDF is called with that pos. Leaving out either step would write it at
    // the wrong height.
    image.PerformPageBreak(&file, pos);
    EXPECT_EQ(file.PageCount(), 2);
    EXPECT_EQ(pos.y, file.topMargin);
    image.WritePDF(&file, pos, 0);
    EXPECT_EQ(image.GetPosition().y, file.topMargin);
    // The entry lists x, y, width, height, image file and scale.
    EXPECT_EQ(file.Content().back(), "image 36 36 100 30 plan.png 1");
}

// A table lays out its cells in rows and breaks between rows only.
TEST(PDFObjects, TableRowsBreakAcrossPages)
{
    CPDFFile file;
    CPDFSection section(&file);
    PDFPosition pos(36, 690);
    CPDFTable table(&section, {0, 0, 200, 10}, pos, 0);
    table.AddColumn(120);
    table.AddColumn(80);
    // A null object is refused and takes up no cell, so the six cells added below fill exactly
    // three rows of two columns.
    EXPECT_FALSE(table.AddObject(nullptr));
    std::vector<CPDFString> cells;
    // The table is given the addresses of these cells, and writing it moves them. They must all
    // exist before the first address is taken, since a vector that grows would move its elements.
    cells.reserve(6);
    for (int i = 0; i < 6; ++i)
        cells.emplace_back(&table, PDFRect{0, 0, 100, 30}, pos);
    for (auto& c : cells)
        ASSERT_TRUE(table.AddObject(&c));
    EXPECT_EQ(table.GetRight(nullptr), 236.0f);
    EXPECT_EQ(table.CheckForPageBreak(static_cast<int>(file.BottomLimit())), 0) << "the first row fits";
    table.WritePDF(&file, pos, 0);
    // Rows at 690 and 720; the third would end at 780 > 756: a new page.
    EXPECT_EQ(file.PageCount(), 2);
    // Cells fill a row from left to right: cell 1 stands one column in, at 36 + 120 = 156. Cell 4
    // is the first of the third row and so opens the new page at 36, which leaves pos at 36 + 30 =
    // 66.
    EXPECT_EQ(cells[1].GetPosition(), PDFPosition(156, 690));
    EXPECT_EQ(cells[3].GetPosition(), PDFPosition(156, 720));
    EXPECT_EQ(cells[4].GetPosition(), PDFPosition(36, 36));
    EXPECT_EQ(pos.y, 66.0f);
}

} // namespace
