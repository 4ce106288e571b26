/*
 * Reads the headers, charts, chart groups and pages of a definition file and turns their stored
 * specifications into text for display. CReportPage::Read drives the page part: it builds charts
 * itself, leaves tables to the reader passed in, and returns the word that ended the page to its
 * caller. Reading stores the raw specification, and Update evaluates it later, so it can run again
 * whenever the page or run changes. A chart that breaks the format throws ReportReadAbort, which
 * ends the read of the whole report.
 */
#include "talvane/results/ReportObjects.h"

#include "common/MessageBox.h"
#include "common/QVTextFile.h"
#include "common/StringFormat.h"
#include "common/TextFunctions.h"
#include "tallex/Tallex.h"
#include "talvane/results/DefinitionWords.h"
#include "talvane/results/ReportContext.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

using talvane::results::IsKeyword;
using talvane::results::ReadDefinitionText;
using talvane::results::ReadDefinitionWord;

namespace {

// The style is a single number, 1 for italic and 2 for underline, so a font read here has at most
// one of them; other values give neither.
ReportFont readFont(CQVTextFile& file, bool withFace = true)
{
    ReportFont font;
    if (withFace)
        font.face = ReadDefinitionText(file);
    font.height = file.ReadLong();
    const int style = file.ReadLong();
    font.italic = style == 1;
    font.underline = style == 2;
    font.weight = file.ReadLong();
    return font;
}

// A time of 0 gives an empty text, as it stands for no run selected. Other times are shown in the
// local time zone.
std::string formatRunTime(std::time_t t)
{
    if (t == 0)
        return {};
    std::tm tm{};
    localtime_r(&t, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%m/%d/%y @ %H:%M", &tm);
    return buffer;
}

} // namespace

// ---- Headers and footers -----------------------------------------------------

CReportHeaderFooter::CReportHeaderFooter(ReportContext* report)
    : CReportObject(kReportObjectHeaderFooter), m_report(report)
{
}

// The file gives just the top line, so the other edges are set to 0. The three texts are
// placeholders until Update replaces them.
void CReportHeaderFooter::Read(CQVTextFile& file)
{
    m_top = file.ReadLong();
    m_bottom = m_left = m_right = 0;
    m_font = readFont(file);
    m_spec = ReadDefinitionText(file);
    m_leftText = "LeftString data not evaluated.";
    m_centreText = "CenterString data not evaluated.";
    m_rightText = "RightString data not evaluated.";
}

// Cuts at the first two semicolons: "A;B;C;D" gives A, B and "C;D", and "A;B" leaves the right
// part empty. A specification with no semicolon gives three empty parts.
void CReportHeaderFooter::SplitSpecification(
    const std::string& spec, std::string& left, std::string& centre, std::string& right)
{
    left.clear();
    centre.clear();
    right.clear();
    const std::size_t first = spec.find(';');
    if (first == std::string::npos)
        return;
    left = spec.substr(0, first);
    const std::string rest = spec.substr(first + 1);
    const std::size_t second = rest.find(';');
    if (second == std::string::npos) {
        centre = rest;
        return;
    }
    centre = rest.substr(0, second);
    right = rest.substr(second + 1);
}

// Replaces each percent code in one pass from left to right. Text put in is not scanned again, so
// a percent sign in a project name stays as it is. A null m_report gives page 1 and empty values.
std::string CReportHeaderFooter::Expand(const std::string& text) const
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t percent = text.find('%', i);
        // A percent sign at the very end has no code after it and is copied as it stands.
        if (percent == std::string::npos || percent + 1 >= text.size()) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, percent - i);
        // Codes work in either case. The cast is needed because tolower is undefined for negative
        // char values.
        const char code = static_cast<char>(std::tolower(static_cast<unsigned char>(text[percent + 1])));
        char buffer[64];
        switch (code) {
        case '#':
            std::snprintf(buffer, sizeof buffer, "Page %d", m_report ? m_report->CurrentPageNumber() + 1 : 1);
            out += buffer;
            break;
        case 'd':
            out += "Run Date/Time:  " + formatRunTime(m_report ? m_report->RunTime() : 0);
            break;
        case 'n':
            out += "Project:  " + (m_report ? m_report->ProjectName() : std::string());
            break;
        case 'p':
            out += "Project/Run:  " + (m_report ? m_report->ResultBaseName() : std::string());
            break;
        case 'r':
            out += m_report ? m_report->ReportName() : std::string();
            break;
        case 'v':
            out += m_report ? m_report->ProgramVersionText() : std::string();
            break;
        default:
            // An unknown code is kept together with its percent sign, so "%x" comes out as "%x".
            out += text.substr(percent, 2);
        }
        i = percent + 2;
    }
    return out;
}

// Starts from m_spec, which stays unchanged, so the texts can be evaluated anew. It must run after
// each page change for the page code to be right.
bool CReportHeaderFooter::Update()
{
    std::string left, centre, right;
    SplitSpecification(m_spec, left, centre, right);
    m_leftText = Expand(left);
    m_centreText = Expand(centre);
    m_rightText = Expand(right);
    return true;
}

// ---- Charts --------------------------------------------------------------------

void CReportChart::Read(CQVTextFile& file, int version, int pageNumber)
{
    // Numbers count from 0, and the messages below add 1. In a version 2 file, chart 2 on page 0
    // gets the ID 2 + (0 + 1) * 1000 = 1002.
    chartNumber = file.ReadLong();
    // Older files number a chart on its page: the ID is page * 1000 + number,
    // held to int's range for numbers no real file gives.
    chartId = version >= 3 ? file.ReadLong()
                           : static_cast<int>(std::clamp(chartNumber + (pageNumber + 1) * 1000LL,
                                 static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
    formatFile = ReadDefinitionText(file);
    m_top = file.ReadLong();
    m_bottom = file.ReadLong();
    m_left = file.ReadLong();
    m_right = file.ReadLong();
    lineCount = file.ReadLong();
    if (version >= 2) {
        headerText = ReadDefinitionText(file);
        footerText = ReadDefinitionText(file);
    }
    // Stays 0 for files below version 3, which then have no series read here.
    int seriesCount = 0;
    if (version >= 3) {
        flag = IsKeyword(ReadDefinitionWord(file), "TRUE");
        const std::string axis = ReadDefinitionWord(file);
        // Any word other than the three named gives 3 and is not treated as an error.
        axisChoice = IsKeyword(axis, "NO_AXIS") ? 0 : IsKeyword(axis, "X_AXIS") ? 1 : IsKeyword(axis, "Y_AXIS") ? 2 : 3;
        noteText = ReadDefinitionText(file);
        valueLabel = ReadDefinitionText(file);
        sumMode = IsKeyword(ReadDefinitionWord(file), "SUM");
        seriesCount = file.ReadLong();
    }
    if (version >= 6) {
        labelDataId = file.ReadLong();
        labelEntryNumber = file.ReadLong();
    }
    fileVersion = version;
    // A negative count reads no series: the count then becomes the number read.
    for (int i = 0; i < seriesCount; ++i) {
        const std::string word = ReadDefinitionWord(file);
        if (!IsKeyword(word, "RPT_CHARTDATA")) {
            const std::string text = talvane::common::FormatString(
                "Unknown token %s read in Report Data file for\n chart number %d on page number %d", word.c_str(),
                chartNumber + 1, pageNumber + 1);
            // The box is shown here because the reader of the report catches the abort and puts
            // just a general text in loadError.
            ShowMessageBox(text);
            throw ReportReadAbort(text);
        }
        ReportChartData data;
        data.dataId = file.ReadLong();
        data.entryNumber = file.ReadLong();
        data.label = ReadDefinitionText(file);
        data.start = file.ReadLong();
        data.count = file.ReadLong();
        data.key = ReadDefinitionText(file);
        // One past the last word: start 1 and count 12 give 13.
        data.end = data.start + data.count;
        // A negative range means that no series has set it yet. The first series fixes the length
        // and sizes the sums, and every later one must have the same count.
        if (range < 0) {
            range = data.count;
            // The limit at 0 keeps a negative count from turning into a huge unsigned size.
            sums.assign(std::size_t(std::max(range, 0)), 0.0f);
        } else if (data.count != range) {
            const std::string text = talvane::common::FormatString(
                "Data Range between chart data objects does not match for\n chart number %d on page number %d.",
                chartNumber + 1, pageNumber + 1);
            ShowMessageBox(text);
            throw ReportReadAbort(text);
        }
        data.InitValues();
        series.push_back(std::move(data));
    }
    if (version >= 3 && int(series.size()) != seriesCount)
        ShowMessageBox(talvane::common::FormatString(
            "Number of data groups being read for chart number %d on page number %d\n do not match the number of "
            "groups value entered.  Number of groups being set to the number of data entries found.",
            chartNumber + 1, pageNumber + 1));
}

// The number of ids comes first; 0 or less adds none.
void CReportChartGroup::Read(CQVTextFile& file)
{
    const int n = file.ReadLong();
    for (int i = 0; i < n; ++i)
        chartIds.push_back(file.ReadLong());
}

bool CReportChartGroup::HasChart(int chartId) const
{
    return std::find(chartIds.begin(), chartIds.end(), chartId) != chartIds.end();
}

// ---- Pages -----------------------------------------------------------------------

CReportPage::~CReportPage() = default;

// Objects should come in through here or InsertObject and leave through RemoveObject, since these
// keep numCharts and numTables in step with the list. The type is read before the move, after
// which the pointer is null.
void CReportPage::AddObject(std::unique_ptr<CReportObject> object)
{
    if (object->GetObjectType() == kReportObjectChart)
        ++numCharts;
    else if (object->GetObjectType() == kReportObjectTable)
        ++numTables;
    m_objects.push_back(std::move(object));
}

// The new object takes position at and those behind it move up; a position past the end appends.
void CReportPage::InsertObject(std::size_t at, std::unique_ptr<CReportObject> object)
{
    if (object->GetObjectType() == kReportObjectChart)
        ++numCharts;
    else if (object->GetObjectType() == kReportObjectTable)
        ++numTables;
    m_objects.insert(m_objects.begin() + std::ptrdiff_t(std::min(at, m_objects.size())), std::move(object));
}

// The plain copy still points to the original's page, so the page is set anew. definedPlace is
// kept, which lets LayOutFuelCharts put the copied chart back where the definition has it.
std::unique_ptr<CReportObject> CReportChart::CopyOnto(CReportPage* page) const
{
    auto copy = std::make_unique<CReportChart>(*this);
    copy->setPage(page);
    copy->viewFill.reset();
    return copy;
}

// The object counts are not copied because AddObject counts up again. componentIndex and
// componentName are left for SetCurrentPageNumber and Update to fill.
std::unique_ptr<CReportPage> CReportPage::CopyForMoreFuels() const
{
    auto copy = std::make_unique<CReportPage>(m_report);
    copy->chartFontFactor = chartFontFactor;
    copy->tableFontFactor = tableFontFactor;
    copy->fontReferenceCount = fontReferenceCount;
    copy->pageNumber = pageNumber;
    copy->pageWidth = pageWidth;
    copy->pageHeight = pageHeight;
    copy->componentKeyType = componentKeyType;
    // The mark by which FuelPages finds and removes the page on its next call.
    copy->addedByView = true;
    for (const auto& object : m_objects)
        copy->AddObject(object->CopyOnto(copy.get()));
    return copy;
}

// Finds the object by address and does nothing when it is not on the page. Erasing destroys the
// object, so the counts are adjusted first and the caller's pointer is dead afterwards.
void CReportPage::RemoveObject(const CReportObject* object)
{
    const auto at =
        std::find_if(m_objects.begin(), m_objects.end(), [object](const auto& o) { return o.get() == object; });
    if (at == m_objects.end())
        return;
    if ((*at)->GetObjectType() == kReportObjectChart)
        --numCharts;
    else if ((*at)->GetObjectType() == kReportObjectTable)
        --numTables;
    m_objects.erase(at);
}

std::string CReportPage::Read(CQVTextFile& file, int version, const ReportTableReader& readTable)
{
    // -1 means the definition stands for a single page. It remains so for files below version 3,
    // which have no key type.
    componentKeyType = -1;
    componentIndex = -1;
    componentName.clear();
    pageNumber = file.ReadLong();
    fontReferenceCount = file.ReadLong();
    if (version >= 3)
        componentKeyType = file.ReadLong();
    std::string word = ReadDefinitionWord(file);
    while (IsKeyword(word, "RPT_CHART") || IsKeyword(word, "RPT_TABLE")) {
        if (IsKeyword(word, "RPT_CHART")) {
            auto chart = std::make_unique<CReportChart>(this);
            chart->Read(file, version, pageNumber);
            AddObject(std::move(chart));
            word = ReadDefinitionWord(file);
            continue;
        }
        // No word is read here after a table, so the reader must leave the next keyword in word,
        // also when it returns no table. Otherwise the loop would meet the same RPT_TABLE again.
        if (auto table = readTable(*this, file, version, word))
            AddObject(std::move(table));
    }
    ComputeExtent();
    return word;
}

// Takes the box around all objects: tops of 9000 and 4800 with bottoms of 5000 and 1000 give a
// height of 8000.
void CReportPage::ComputeExtent()
{
    if (m_objects.empty()) {
        pageWidth = pageHeight = 0;
        return;
    }
    // Each limit starts at the opposite extreme so that the first object replaces it.
    int maxTop = INT_MIN, minBottom = INT_MAX, maxRight = INT_MIN, minLeft = INT_MAX;
    for (const auto& o : m_objects) {
        maxTop = std::max(maxTop, o->m_top);
        minBottom = std::min(minBottom, o->m_bottom);
        maxRight = std::max(maxRight, o->m_right);
        minLeft = std::min(minLeft, o->m_left);
    }
    pageHeight = std::abs(maxTop - minBottom);
    pageWidth = std::abs(maxRight - minLeft);
}

bool CReportPage::Update()
{
    componentName.clear();
    // A page with a key but no valid component keeps an empty name. A failed lookup does the same
    // and does not affect the result.
    if (componentKeyType != -1 && componentIndex >= 0) {
        char buffer[40] = {};
        if (TLX_GetComponentName(componentKeyType, -1, componentIndex, buffer, 33) >= 0)
            componentName = buffer;
    }
    bool ok = true;
    // Update stands before ok so that one failing object does not keep the rest from being
    // updated.
    for (const auto& o : m_objects)
        ok = o->Update() && ok;
    return ok;
}
