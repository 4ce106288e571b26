// The objects of a report page: the common base of page objects, the page
// header and footer lines with their %-codes, charts with their series,
// chart groups that share one value scale, and the page itself.
//
// Page units are twips (1/1440 inch); x grows to the right and y upwards,
// so positions below a reference line are negative.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ReportContext;
class CQVTextFile;
class CReportPage;

enum ReportObjectType : int {
    kReportObjectBase = 0,
    kReportObjectHeaderFooter = 1,
    kReportObjectChart = 2,
    kReportObjectTable = 3,
};

// A rectangle in twips (y upwards: top above bottom).
struct ReportRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const ReportRect&) const = default;
};

// A font as the definition file gives it.
struct ReportFont
{
    std::string face;
    int height = 0; // points for headers, font units for tables
    bool italic = false;
    bool underline = false;
    int weight = 400;
    bool operator==(const ReportFont&) const = default;
};

class CReportObject
{
public:
    explicit CReportObject(int type, CReportPage* page = nullptr) : m_type(type), m_page(page) { }
    virtual ~CReportObject() = default;

    // Prepares the object for the current page and run.
    virtual bool Update() { return true; }

    int GetObjectType() const { return m_type; }
    CReportPage* GetPage() const { return m_page; }
    // A copy of the object on another page (the results view adds pages).
    virtual std::unique_ptr<CReportObject> CopyOnto(CReportPage* page) const
    {
        auto copy = std::make_unique<CReportObject>(*this);
        copy->m_page = page;
        return copy;
    }
    ReportRect rect() const { return {m_left, m_top, m_right, m_bottom}; }

    int m_top = 0;
    int m_bottom = 0;
    int m_left = 0;
    int m_right = 0;

protected:
    void setPage(CReportPage* page) { m_page = page; }

private:
    int m_type;
    CReportPage* m_page;
};

// One line of page header or footer text.
class CReportHeaderFooter : public CReportObject
{
public:
    explicit CReportHeaderFooter(ReportContext* report);

    void Read(CQVTextFile& file);
    // Evaluates the left, centre and right texts.
    bool Update() override;

    // Splits a specification at its first two ";" and expands the %-codes.
    static void SplitSpecification(const std::string& spec, std::string& left, std::string& centre, std::string& right);
    std::string Expand(const std::string& text) const;

    void SetSpecification(std::string spec) { m_spec = std::move(spec); }
    const std::string& GetSpecification() const { return m_spec; }
    const ReportFont& GetFont() const { return m_font; }
    const std::string& GetLeft() const { return m_leftText; }
    const std::string& GetCentre() const { return m_centreText; }
    const std::string& GetRight() const { return m_rightText; }

private:
    ReportContext* m_report;
    std::string m_spec;
    std::string m_leftText = "LeftString data not evaluated.";
    std::string m_centreText = "CenterString data not evaluated.";
    std::string m_rightText = "RightString data not evaluated.";
    ReportFont m_font;
};

// One series of a chart.
struct ReportChartData
{
    int dataId = -1;
    int entryNumber = 0; // 1-based
    std::string label;
    int start = -1;
    int end = -1; // start + count
    int count = 0;
    std::string key;
    std::vector<float> values;

    // count zeros.
    void InitValues() { values.assign(static_cast<std::size_t>(std::max(count, 0)), 0.0f); }
};

class CChart2D;

class CReportChart : public CReportObject
{
public:
    explicit CReportChart(CReportPage* page) : CReportObject(kReportObjectChart, page) { }
    std::unique_ptr<CReportObject> CopyOnto(CReportPage* page) const override;

    // Reads the chart record and its series. A series record of another kind
    // or of another length than the first shows its message and throws
    // ReportReadAbort.
    void Read(CQVTextFile& file, int version, int pageNumber);

    // Fills every series from the report's data and widens minimum and
    // maximum by their values (by the sums in sum mode).
    void ComputeRange(float& minimum, float& maximum);
    // Writes titles, axes, values and labels into the chart control; 0
    // without writing values for definitions before version 3.
    int FillChart(CChart2D& chart);
    // The header text with the page's %-codes and "%c" (component) expanded.
    std::string ExpandHeader(const std::string& text) const;

    int chartNumber = 0;
    int chartId = 0;
    std::string formatFile;
    int lineCount = 0;
    std::string headerText;
    std::string footerText;
    bool flag = false;
    int axisChoice = 3;
    std::string noteText;
    std::string valueLabel;
    bool sumMode = false;
    int labelDataId = -1;
    int labelEntryNumber = 0;
    int fileVersion = 1;
    int range = -1; // values per series
    std::vector<ReportChartData> series;
    std::vector<float> sums; // one per range position
    // What the results view wrote for definitions before version 3 (their
    // charts are filled by the view, not from data items).
    std::shared_ptr<CChart2D> viewFill;
    // A chart the view added to the page for a fuel the definition has no
    // place for (a copy of a defined one); and where the definition put a
    // chart the view has moved.
    bool addedByView = false;
    std::optional<ReportRect> definedPlace;
};

// Charts that share one value scale.
class CReportChartGroup
{
public:
    explicit CReportChartGroup(ReportContext* report = nullptr) : m_report(report) { }
    void Read(CQVTextFile& file);
    bool HasChart(int chartId) const;
    // The range over every chart of the group.
    void ComputeRange();
    // Divisor and suffix for the group's maximum; keeps the divisor.
    void ChooseScale(float& divisorOut, std::string& suffix, bool parentheses, bool percent);

    std::vector<int> chartIds;
    float divisor = 1.0f;
    float maximum = 0.0f;
    float minimum = 0.0f;

private:
    ReportContext* m_report;
};

// Reads one table record of a page (after its "RPT_TABLE"): the table, or
// null when it is left out; word gets the identifier that ended the record.
// The page is given its reader, so that it needs to know no kind of table.
using ReportTableReader =
    std::function<std::unique_ptr<CReportObject>(CReportPage& page, CQVTextFile& file, int version, std::string& word)>;

class CReportPage
{
public:
    explicit CReportPage(ReportContext* report) : m_report(report) { }
    ~CReportPage();

    // Reads the page's record and objects, its tables with readTable;
    // returns the identifier that ended the page.
    std::string Read(CQVTextFile& file, int version, const ReportTableReader& readTable);
    // Takes the current component's name and updates every object.
    bool Update();
    // Computes the page's extent from its objects.
    void ComputeExtent();

    ReportContext* GetReport() const { return m_report; }
    const std::vector<std::unique_ptr<CReportObject>>& GetObjects() const { return m_objects; }
    void AddObject(std::unique_ptr<CReportObject> object);
    // Puts an object at position at of the page's objects (at most their
    // number); takes one off the page (nothing when it is not on it).
    void InsertObject(std::size_t at, std::unique_ptr<CReportObject> object);
    void RemoveObject(const CReportObject* object);
    // A page the results view added for fuels the defined pages have no
    // room for: a copy of a defined page with a copy of each of its objects.
    std::unique_ptr<CReportPage> CopyForMoreFuels() const;
    bool addedByView = false;

    float chartFontFactor = 1.0f;
    float tableFontFactor = 1.0f;
    int fontReferenceCount = 0;
    int pageNumber = 0;
    int pageWidth = 0;
    int pageHeight = 0;
    int numCharts = 0;
    int numTables = 0;
    int componentKeyType = -1;
    int componentIndex = -1;
    std::string componentName;

private:
    ReportContext* m_report;
    std::vector<std::unique_ptr<CReportObject>> m_objects;
};
