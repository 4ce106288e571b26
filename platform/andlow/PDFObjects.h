// The page objects of the engine family's PDF reports: sections, texts,
// lines, edit and check boxes, tables, images and groups laid out top to
// bottom on the pages of a CPDFFile, and the data a report cell holds.
#pragma once

#include "common/RuntimeClass.h"

#include <array>
#include <string>
#include <vector>

// The PDF writer's own handle; the page objects only pass it on.
struct PDF;

// A rectangle in page units (left, top, right, bottom).
struct PDFRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct PDFPosition
{
    float x = 0;
    float y = 0;

    PDFPosition() = default;
    PDFPosition(float px, float py) : x(px), y(py) { }
    bool operator==(const PDFPosition&) const = default;
};

using PDFColors = std::array<float, 3>; // red, green, blue

// The pages a report is laid out on: positions grow downwards from the top
// margin; what the objects draw is kept as one line of text per operation.
class CPDFFile
{
public:
    float pageHeight = 792;
    float topMargin = 36;
    float bottomMargin = 36;

    int PageCount() const { return m_pages; }
    float BottomLimit() const { return pageHeight - bottomMargin; }
    // Starts a new page; the position moves to its top margin.
    void NewPage(PDFPosition& pos);
    void Draw(std::string operation) { m_content.push_back(std::move(operation)); }
    const std::vector<std::string>& Content() const { return m_content; }

private:
    int m_pages = 1;
    std::vector<std::string> m_content;
};

enum PDFDataType : int {
    PDFDataNone = 0,
    PDFDataText = 1,
    PDFDataNumeric = 2,
};

// A value of a report cell with its stroke colours.
class CPDFData : public CObject
{
public:
    void SetStrokeColors(float r, float g, float b) { m_strokeColors = {r, g, b}; }
    const PDFColors& GetStrokeColors() const { return m_strokeColors; }
    PDFDataType GetDataType() const { return m_dataType; }
    // The number held, or -1.0 when the data is not numeric.
    double GetNumericData() const { return m_dataType == PDFDataNumeric ? m_numericData : -1.0; }
    void SetNumericData(double value);
    void SetTextData(const std::string& text);
    const std::string& GetTextData() const { return m_textData; }

private:
    PDFColors m_strokeColors{};
    PDFDataType m_dataType = PDFDataNone;
    double m_numericData = 0;
    std::string m_textData;
};

class CPDFObject : public CObject
{
public:
    CPDFObject() = default;
    CPDFObject(CPDFObject* parent, const PDFRect& rect, const PDFPosition& pos, int kindValue = 0)
        : m_parent(parent), m_rect(rect), m_pos(pos), m_kindValue(kindValue)
    {
    }
    CPDFObject(const CPDFObject&) = default;
    CPDFObject& operator=(const CPDFObject&) = default;
    ~CPDFObject() override = default;

    void SetFillColors(float r, float g, float b) { m_fillColors = {r, g, b}; }
    void SetStrokeColors(float r, float g, float b) { m_strokeColors = {r, g, b}; }
    const PDFColors& GetFillColors() const { return m_fillColors; }
    const PDFColors& GetStrokeColors() const { return m_strokeColors; }
    CPDFObject* GetParent() const { return m_parent; }
    CPDFFile* GetFile() const { return m_file; }
    const PDFRect& GetRect() const { return m_rect; }
    const PDFPosition& GetPosition() const { return m_pos; }
    int GetKindValue() const { return m_kindValue; }

    // The tallest height the object may take (0: its own height), given with
    // the page's usable height.
    virtual void ResetMaxHeight(int maxHeight, int pageHeight);
    // 1 when the object, placed now, would end below the limit.
    virtual int CheckForPageBreak(int bottomLimit);
    // Moves the object to the top of a new page.
    virtual void PerformPageBreak(CPDFFile* file, PDFPosition& pos);
    virtual float GetBottom();
    virtual float GetHeight();
    virtual float GetRight(PDF* pdf);
    // Draws the object at pos and moves pos below it.
    virtual void WritePDF(CPDFFile* file, PDFPosition& pos, int flags);

protected:
    // The name each kind draws itself under.
    virtual const char* kindName() const { return "object"; }
    void draw(CPDFFile* file, const PDFPosition& pos, const std::string& detail = {});

    CPDFObject* m_parent = nullptr;
    CPDFFile* m_file = nullptr;
    PDFRect m_rect;
    PDFPosition m_pos;
    int m_kindValue = 0;
    PDFColors m_fillColors{};
    PDFColors m_strokeColors{};
    int m_maxHeight = 0;
};

class CPDFSection : public CPDFObject
{
public:
    explicit CPDFSection(CPDFFile* file);
    int GetSectionValue1() const { return m_value1; }
    int GetSectionValue2() const { return m_value2; }
    void WritePDF(CPDFFile* file, PDFPosition& pos, int flags) override;

protected:
    const char* kindName() const override { return "section"; }

private:
    int m_value1 = 0;
    int m_value2 = 0;
};

class CPDFString : public CPDFObject
{
public:
    CPDFString(CPDFObject* parent, const PDFRect& rect, const PDFPosition& pos) : CPDFObject(parent, rect, pos) { }

protected:
    const char* kindName() const override { return "string"; }
};

class CPDFLine : public CPDFObject
{
public:
    CPDFLine(CPDFObject* parent, const PDFRect& rect, const PDFPosition& pos, int kind)
        : CPDFObject(parent, rect, pos, kind)
    {
    }
    void WritePDF(CPDFFile* file, PDFPosition& pos, int flags) override;

protected:
    const char* kindName() const override { return "line"; }
};

class CPDFEditBox : public CPDFObject
{
public:
    static constexpr int kDefaultBoxValue = 15;
    CPDFEditBox(CPDFObject* parent, const PDFRect& rect, const PDFPosition& pos, int kind)
        : CPDFObject(parent, rect, pos, kind)
    {
    }
    int GetBoxValue() const { return m_boxValue; }
    void WritePDF(CPDFFile* file, PDFPosition& pos, int flags) override;

protected:
    const char* kindName() const override { return "editbox"; }

private:
    int m_boxValue = kDefaultBoxValue;
};

class CPDFCheckBox : public CPDFObject
{
public:
    CPDFCheckBox(CPDFObject* parent, const PDFRect& rect, const PDFPosition& pos, int kind)
        : CPDFObject(parent, rect, pos, kind)
    {
    }
    int GetBoxValue1() const { return m_value1; }
    int GetBoxValue2() const { return m_value2; }
    void WritePDF(CPDFFile* file, PDFPosition& pos, int flags) override;

protected:
    const char* kindName() const override { return "checkbox"; }

private:
    int m_value1 = 1;
    int m_value2 = 1;
};

// Rows of objects (not owned) in columns.
class CPDFTable : public CPDFObject
{
public:
    CPDFTable(CPDFObject* parent, const PDFRect& rect, const PDFPosition& pos, int kind)
        : CPDFObject(parent, rect, pos, kind)
    {
    }
    void AddColumn(int width) { m_columnWidths.push_back(width); }
    // Appends a cell; null is refused (false).
    bool AddObject(CPDFObject* object);
    const std::vector<int>& GetColumnWidths() const { return m_columnWidths; }
    const std::vector<CPDFObject*>& GetObjects() const { return m_objects; }
    int GetTableValue() const { return m_tableValue; }

    void ResetMaxHeight(int maxHeight, int pageHeight) override;
    int CheckForPageBreak(int bottomLimit) override;
    float GetBottom() override;
    float GetRight(PDF* pdf) override;
    void WritePDF(CPDFFile* file, PDFPosition& pos, int flags) override;

protected:
    const char* kindName() const override { return "table"; }

private:
    std::vector<int> m_columnWidths;
    std::vector<CPDFObject*> m_objects;
    int m_rowsWritten = 0;
    int m_tableValue = 1;
};

class CPDFImage : public CPDFObject
{
public:
    CPDFImage(
        CPDFObject* parent, const PDFRect& rect, const PDFPosition& pos, const std::string& imageFile, float scale)
        : CPDFObject(parent, rect, pos), m_imageFile(imageFile), m_scale(scale)
    {
    }
    const std::string& GetImageFile() const { return m_imageFile; }
    float GetScale() const { return m_scale; }
    void WritePDF(CPDFFile* file, PDFPosition& pos, int flags) override;

protected:
    const char* kindName() const override { return "image"; }

private:
    std::string m_imageFile;
    float m_scale = 1;
};

class CPDFGroup : public CPDFObject
{
public:
    CPDFGroup(CPDFObject* parent, const PDFRect& rect, const PDFPosition& pos, int groupValue)
        : CPDFObject(parent, rect, pos), m_groupValue(groupValue)
    {
    }
    int GetGroupValue() const { return m_groupValue; }
    const std::string& GetTitle() const { return m_title; }
    void SetTitle(const std::string& title) { m_title = title; }

    int CheckForPageBreak(int bottomLimit) override;
    float GetBottom() override;
    void WritePDF(CPDFFile* file, PDFPosition& pos, int flags) override;

protected:
    const char* kindName() const override { return "group"; }

private:
    int m_groupValue = 0;
    std::string m_title;
    std::string m_subtitle;
    std::vector<int> m_values1;
    std::vector<int> m_values2;
};
