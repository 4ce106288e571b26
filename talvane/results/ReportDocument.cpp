/*
 * Reads a definition file into objects the report owns, then maps running page numbers onto those
 * objects and prepares them for display. ReadDefinitions drops the old objects first, and a failed
 * parse ends with no pages, groups, headers or footers. After a read, SetCurrentPageNumber picks a
 * page definition and its component, and PreparePage evaluates the texts of that choice, so it has
 * to run after the choice is made. LoadData fills the data groups run by run, with ResetData
 * before a new set of runs. The Find methods hand out plain pointers that last only until the
 * owning list is cleared or changed.
 */
#include "talvane/results/ReportDocument.h"

#include "common/FileFunctions.h"
#include "common/IOException.h"
#include "common/MessageBox.h"
#include "common/QVTextFile.h"
#include "common/TextFunctions.h"
#include "common/image/ImageImpl.h"
#include "tallex/Tallex.h"
#include "talvane/results/DefinitionWords.h"

#include <algorithm>
#include <filesystem>

using talvane::results::IsKeyword;
using talvane::results::ReadDefinitionWord;

namespace {

// The order has to match ReportLogoCorner: PreparePage uses one number to pick the pattern, the
// logo slot and the place.
const char* const kLogoPatterns[4] = {"Logo_TL-*.jpg", "Logo_TR-*.jpg", "Logo_BL-*.jpg", "Logo_BR-*.jpg"};

} // namespace

CQV2Report::CQV2Report(int printMargin) : horizontalMargin(printMargin), verticalMargin(printMargin) { }

CQV2Report::~CQV2Report() = default;

// The pointer goes into the colors vector, so it must not be kept across ReadDefinitions, which
// clears and refills that vector.
const ReportColor* CQV2Report::GetColor(int index) const
{
    if (index < 0 || std::size_t(index) >= colors.size())
        return nullptr;
    return &colors[std::size_t(index)];
}

// The text is recorded as well as shown. It stays in the list, which PreparePage also adds to,
// until the next ReadDefinitions empties it.
void CQV2Report::Warn(const CQVTextFile& file, const std::string& object, const std::string& what)
{
    std::string text = file.GetFileName() + ": " + object + ": " + what + "; it is left out of the report.";
    m_warnings.push_back(text);
    ShowMessageBox(text, {}, mbox::kOk | mbox::kIconWarning);
}

// The fields of the file have no names and are known by position alone, so each read below must
// keep its place and its version test. Every exception type caught below ends in a return of 0,
// with loadError filled.
int CQV2Report::ReadDefinitions(const std::string& path)
{
    loadError.clear();
    m_warnings.clear();
    loaded = 0;
    // Comes before the parse, because data items are checked against the catalogue while they are
    // being read.
    if (!m_catalogueFolder.empty())
        TLX_LoadNHRList(m_catalogueFolder.c_str());
    // Objects of an earlier read are dropped: what is in use is either a
    // whole report or none.
    headers.clear();
    footers.clear();
    chartGroups.clear();
    dataGroups.clear();
    pages.clear();
    colors.clear();

    CQVTextFile file;
    // A failed open returns with the lists already emptied and loaded still 0, so the earlier
    // report is gone in this case too.
    if (!file.OpenFile(path, CQVTextFile::modeRead, nullptr, ';')) {
        loadError = "Unable to open report definitions file:\n   " + path;
        return 0;
    }
    const std::string unknownError = "Unknown error reading Report Data file:\n   " + path;
    int result = 0;
    try {
        fileVersion = file.ReadLong();
        reportName = file.ReadQuotedString(false);
        file.SkipDelimiters();
        horizontalMargin = file.ReadLong();
        verticalMargin = fileVersion >= 4 ? file.ReadLong() : horizontalMargin;
        // Three numbers are read and dropped. Without these reads the words after them would be
        // taken from the wrong place.
        for (int i = 0; i < 3; ++i)
            file.ReadLong();
        // Set afresh for each read, since files of lower versions do not carry these fields and
        // the object may hold values of an earlier file.
        portrait = true;
        multiRun = 0;
        runLabelChartIndex = -1;
        if (fileVersion >= 3)
            portrait = !IsKeyword(ReadDefinitionWord(file), "LANDSCAPE");
        if (fileVersion >= 5) {
            // Any word other than SINGLE means several runs, and then a chart index must follow in
            // the file.
            multiRun = IsKeyword(ReadDefinitionWord(file), "SINGLE") ? 0 : 1;
            if (multiRun)
                runLabelChartIndex = file.ReadLong();
        }

        std::string token = ReadDefinitionWord(file);
        // Goes up at the first header, footer, page or group and is not lowered again, which is
        // how a colour after any of them is refused.
        bool otherRead = false;
        // Each branch must leave token holding the next keyword not yet handled. REPORT_END is the
        // one regular way out; an unknown word throws, so result stays 0.
        while (!IsKeyword(token, "REPORT_END")) {
            if (IsKeyword(token, "RPT_COLOR")) {
                if (otherRead) {
                    loadError = "All colors must be defined before any other report entry is made in file:\n   " + path;
                    throw ReportReadAbort(loadError);
                }
                ReportColor colour;
                colour.name = file.ReadQuotedString(false);
                file.SkipDelimiters();
                // The cast keeps the low eight bits, so a file value of 255 stays 255 while 256
                // becomes 0.
                colour.rgb.red = static_cast<std::uint8_t>(file.ReadLong());
                colour.rgb.green = static_cast<std::uint8_t>(file.ReadLong());
                colour.rgb.blue = static_cast<std::uint8_t>(file.ReadLong());
                colors.push_back(std::move(colour));
                token = ReadDefinitionWord(file);
            } else if (IsKeyword(token, "RPT_HEADER") || IsKeyword(token, "RPT_FOOTER")) {
                otherRead = true;
                auto line = std::make_unique<CReportHeaderFooter>(this);
                line->Read(file);
                (IsKeyword(token, "RPT_HEADER") ? headers : footers).push_back(std::move(line));
                // Read only now, because token still had to tell a header from a footer when the
                // line was stored.
                token = ReadDefinitionWord(file);
            } else if (IsKeyword(token, "RPT_PAGE")) {
                otherRead = true;
                auto page = std::make_unique<CReportPage>(this);
                // The page reads on until it meets a word that is not its own and returns that
                // word, so no further word is read here.
                token = page->Read(file, fileVersion, ReadPageTable);
                pages.push_back(std::move(page));
            } else if (fileVersion >= 3 && IsKeyword(token, "RPT_CHART_GROUP")) {
                // In files below version 3 the chart group and data keywords are not accepted and
                // end in the unknown token branch.
                otherRead = true;
                auto group = std::make_unique<CReportChartGroup>(this);
                group->Read(file);
                chartGroups.push_back(std::move(group));
                token = ReadDefinitionWord(file);
            } else if (fileVersion >= 3 && IsKeyword(token, "RPT_DATA")) {
                otherRead = true;
                auto group = std::make_unique<CReportData>(this);
                group->Read(file, fileVersion);
                dataGroups.push_back(std::move(group));
                token = ReadDefinitionWord(file);
            } else {
                loadError = "Unknown token read in Report Data file:\n   " + path;
                throw ReportReadAbort(loadError);
            }
        }
        result = 1;
    } catch (const CQVFileException& e) {
        if (loadError.empty())
            loadError = unknownError;
        // Closed before the error is reported; the IsOpen test further down then serves the other
        // ways out.
        file.CloseFile();
        ReportTextFileError(e);
    } catch (const ReportReadAbort&) {
        // Texts set in the loop above are kept. An abort thrown inside a chart's Read has set none
        // here, so it gets the general one.
        if (loadError.empty())
            loadError = unknownError;
    } catch (const CQVIOException&) {
        if (loadError.empty())
            loadError = unknownError;
    }
    if (file.IsOpen())
        file.CloseFile();
    loaded = result;
    if (!result) {
        // A report that did not read whole is not used: nothing half-built
        // stays behind.
        headers.clear();
        footers.clear();
        chartGroups.clear();
        dataGroups.clear();
        pages.clear();
    }
    // Page numbers count from 0. The page's componentIndex is not set here: it stays -1 from the
    // read until SetCurrentPageNumber is called.
    currentPageNumber = 0;
    currentPageIndex = 0;
    return result;
}

int CQV2Report::UpdateHeadersAndFooters()
{
    for (const auto& h : headers)
        h->Update();
    for (const auto& f : footers)
        f->Update();
    return 1;
}

// Works out both positions from the frame and the logo's scaled size, so the frame must be filled
// and width and height set before the call. PreparePage calls it once for a logo, when it is
// loaded.
void CQV2Report::placeLogo(int corner)
{
    ReportLogo& logo = logos[corner];
    const int w = logo.width;
    const int h = logo.height;
    const ReportFrame& f = frame;
    switch (corner) {
    case kLogoTopLeft:
        logo.screenX = 0;
        logo.screenY = 0;
        logo.printX = f.left;
        logo.printY = f.printTop;
        break;
    case kLogoTopRight:
        // The right edge less the width gives the left edge: with right 12000, width 2400 and x0
        // 300, printX is 9600 and screenX 9900.
        logo.screenX = f.x0 + f.right - w;
        logo.screenY = 0;
        logo.printX = f.right - w;
        logo.printY = f.printTop;
        break;
    case kLogoBottomLeft:
        logo.screenX = 0;
        // y grows upwards and names the logo's upper edge, so the height is added to the bottom
        // line, with 90 twips left below the picture. Bottom 700 and height 1200 give printY 1990.
        logo.screenY = f.y0 + f.bottom + h + 90;
        logo.printX = f.left;
        logo.printY = f.bottom + h + 90;
        break;
    default:
        logo.screenX = f.x0 + f.right - w;
        logo.screenY = f.y0 + f.bottom + h + 90;
        logo.printX = f.right - w;
        logo.printY = f.bottom + h + 90;
        break;
    }
}

// The result covers the header, footer and page updates. A logo that is absent or cannot be read
// does not lower it.
int CQV2Report::PreparePage(bool /*printing*/, const std::string& logoFolder)
{
    bool ok = UpdateHeadersAndFooters() != 0;
    // Update stands before ok in the test so that the page is prepared even when an earlier step
    // failed.
    if (CReportPage* page = GetCurrentPage())
        ok = page->Update() && ok;
    for (int corner = 0; corner < 4; ++corner) {
        ReportLogo& logo = logos[corner];
        // A loaded logo keeps its picture and place on later calls. One not found or not readable
        // is looked for again each time, hence the check for a repeated warning below.
        if (logo.loaded || logoFolder.empty())
            continue;
        std::string pattern = (std::filesystem::path(logoFolder) / kLogoPatterns[corner]).string();
        int h = -1;
        // From here on pattern is used as the path of the file found and h as the logo's nominal
        // height in twips. Without a height above 0 the corner stays empty.
        if (!FindNumberedFile(pattern, h) || h <= 0)
            continue;
        auto image = talvane::image::MakeImageImpl(talvane::image::kTypeJpeg, pattern);
        if (!image || !image->Read(pattern) || image->GetWidth() <= 0 || image->GetHeight() <= 0) {
            // A picture that does not decode is left out, once.
            const std::string text = pattern + ": the logo picture cannot be read" +
                (image && !image->GetLastError().empty() ? " (" + image->GetLastError() + ")" : std::string()) +
                "; it is left out of the report.";
            if (std::find(m_warnings.begin(), m_warnings.end(), text) == m_warnings.end()) {
                m_warnings.push_back(text);
                ShowMessageBox(text, {}, mbox::kOk | mbox::kIconWarning);
            }
            continue;
        }
        logo.loaded = true;
        logo.path = pattern;
        logo.pixelWidth = image->GetWidth();
        logo.pixelHeight = image->GetHeight();
        logo.height = h;
        // The height is fixed and the width follows the picture's proportions: a 300 by 150
        // picture at height 1200 has scale 8 and width 2400. The test for a positive pixel height
        // above keeps this division valid.
        logo.scale = float(h) / float(logo.pixelHeight);
        logo.width = static_cast<int>(float(logo.pixelWidth) * logo.scale);
        placeLogo(corner);
    }
    return ok ? 1 : 0;
}

std::pair<int, int> CQV2Report::LogoIndents(bool bottomPair) const
{
    const ReportLogo& left = logos[bottomPair ? kLogoBottomLeft : kLogoTopLeft];
    const ReportLogo& right = logos[bottomPair ? kLogoBottomRight : kLogoTopRight];
    return {
        left.loaded && left.width > 0 ? left.width + 180 : 0, right.loaded && right.width > 0 ? right.width + 180 : 0};
}

// A page definition without a component key is one page; one with a key stands for a page per
// component. A plain page, a keyed one with 3 components and another plain one make 5.
int CQV2Report::GetPageCount() const
{
    int count = 0;
    for (const auto& page : pages) {
        if (page->componentKeyType == -1) {
            ++count;
            continue;
        }
        const int n = TLX_GetNumComponents(page->componentKeyType, -1);
        // A negative result counts as no pages, so a failed lookup cannot lower the total.
        count += n > 0 ? n : 0;
    }
    return count;
}

// Walks the definitions with a running count of pages before each. In the example of 5 pages,
// number 3 falls in the range 1 to 3 and gives index 1, and number 4 gives index 2. A number
// outside the report gives 0. The counting rule must stay the same as in GetPageCount and
// GetComponentIndex.
int CQV2Report::GetPageIndex(int pageNumber) const
{
    int before = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        int n = 1;
        if (pages[i]->componentKeyType != -1) {
            n = TLX_GetNumComponents(pages[i]->componentKeyType, -1);
            n = n > 0 ? n : 0;
        }
        if (pageNumber >= before && pageNumber < before + n)
            return int(i);
        before += n;
    }
    return 0;
}

// Same walk, but gives the place within the keyed definition: number 3 in the example is component
// 3 - 1 = 2. -1 stands both for a plain page and for a number outside the report.
int CQV2Report::GetComponentIndex(int pageNumber) const
{
    int before = 0;
    for (const auto& page : pages) {
        int n = 1;
        if (page->componentKeyType != -1) {
            n = TLX_GetNumComponents(page->componentKeyType, -1);
            n = n > 0 ? n : 0;
        }
        if (pageNumber >= before && pageNumber < before + n)
            return page->componentKeyType == -1 ? -1 : pageNumber - before;
        before += n;
    }
    return -1;
}

// One page object serves all components of its key, so its componentIndex has to be set before the
// page is updated. The number is stored as given, even where the index falls back to 0.
void CQV2Report::SetCurrentPageNumber(int pageNumber)
{
    currentPageNumber = pageNumber;
    currentPageIndex = GetPageIndex(pageNumber);
    if (CReportPage* page = GetCurrentPage())
        page->componentIndex = GetComponentIndex(pageNumber);
}

// Null when the report has no pages, so callers test the result.
CReportPage* CQV2Report::GetCurrentPage() const
{
    if (currentPageIndex < 0 || std::size_t(currentPageIndex) >= pages.size())
        return nullptr;
    return pages[std::size_t(currentPageIndex)].get();
}

void CQV2Report::ResetData()
{
    for (const auto& group : dataGroups)
        group->Reset();
    runsLoaded = 0;
}

// A failing group does not stop the others, and runsLoaded goes up even then. The chart ranges are
// computed last, when every data group has been retrieved.
int CQV2Report::LoadData(const std::string& catalogueFolder, const std::string& base, int /*runIndex*/)
{
    int result = 0;
    for (const auto& group : dataGroups) {
        const int r = group->Retrieve(catalogueFolder, base);
        if (r < 0)
            result = r;
    }
    ++runsLoaded;
    for (const auto& group : chartGroups)
        group->ComputeRange();
    return result;
}

CReportChartGroup* CQV2Report::FindChartGroup(int chartId) const
{
    for (const auto& group : chartGroups)
        if (group->HasChart(chartId))
            return group.get();
    return nullptr;
}

const CReportData* CQV2Report::FindDataGroup(int dataId) const
{
    for (const auto& group : dataGroups)
        if (group->GetDataID() == dataId)
            return group.get();
    return nullptr;
}

// Goes through the pages in order. Chart copies made for more fuels stand after their originals,
// so where both have the same chartId the original is found.
CReportChart* CQV2Report::FindChart(int chartId) const
{
    for (const auto& page : pages)
        for (const auto& object : page->GetObjects())
            if (object->GetObjectType() == kReportObjectChart) {
                auto* chart = static_cast<CReportChart*>(object.get());
                if (chart->chartId == chartId)
                    return chart;
            }
    return nullptr;
}

// The first group with the id decides: a bad index or an unmatched key gives null without trying
// later groups. For an entry with a key type, key1 picks the child whose scope equals it, ignoring
// case; an empty key1 gives the entry itself.
CReportDataEntry* CQV2Report::FindDataEntry(
    int dataId, int entryIndex, const std::string& key1, const std::string& /*key2*/) const
{
    for (const auto& group : dataGroups) {
        if (group->GetDataID() != dataId)
            continue;
        // Both limits are tested, since the declared count and the number of entries held are
        // separate figures.
        if (entryIndex < 0 || entryIndex >= group->GetDeclaredEntryCount() ||
            std::size_t(entryIndex) >= group->GetEntries().size())
            return nullptr;
        CReportDataEntry* entry = group->GetEntries()[std::size_t(entryIndex)].get();
        if (entry->keyTypeOrCommand != -1 && !key1.empty()) {
            for (const auto& child : entry->children)
                if (talvane::common::EqualsNoCase(child->scope, key1))
                    return child.get();
            return nullptr;
        }
        return entry;
    }
    return nullptr;
}
