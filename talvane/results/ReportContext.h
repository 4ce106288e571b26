// What the parts of a report (data groups, headers and footers, pages,
// charts, chart groups and tables) ask of the report that holds them. The
// report document implements it; the parts hold this interface, never the
// document, so they can be read and tested on their own.
#pragma once

#include <ctime>
#include <stdexcept>
#include <string>

class CQVTextFile;
class CReportChart;
class CReportChartGroup;
class CReportData;
class CReportDataEntry;
class CZ2RPSimulationResults;
struct ReportColor;

// Thrown inside the definition reader after a record reader has shown its
// own message: the read stops.
class ReportReadAbort : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class ReportContext
{
public:
    virtual ~ReportContext() = default;

    // The folder of the definition file, ending in a path separator: filter
    // and chart format files are named relative to it.
    virtual const std::string& DefinitionFolder() const = 0;
    // Records a fault of one object of the definition file (the object is
    // left out).
    virtual void Warn(const CQVTextFile& file, const std::string& object, const std::string& what) = 0;
    // True the first time a chart format file is reported as unreadable.
    virtual bool FirstFormatWarning(const std::string& path) = 0;

    // Where result ids are checked while reading (empty: no check).
    virtual const std::string& GetCatalogueFolder() const = 0;
    // The results record and variable set RULES groups read.
    virtual const CZ2RPSimulationResults* GetRulesRecord() const = 0;
    virtual const std::string& GetRulesSet() const = 0;

    // What headers and footers show.
    virtual int CurrentPageNumber() const = 0;
    virtual std::time_t RunTime() const = 0; // 0: no run selected
    virtual const std::string& ProjectName() const = 0;
    virtual const std::string& ResultBaseName() const = 0;
    virtual const std::string& ReportName() const = 0;
    virtual const std::string& ProgramVersionText() const = 0;

    // The runs the charts show: whether the report compares runs, and how
    // many runs' data are loaded.
    virtual int MultiRun() const = 0;
    virtual int RunsLoaded() const = 0;

    // The report's tables of parts, by their ids (null: none).
    virtual const ReportColor* GetColor(int index) const = 0;
    virtual const CReportData* FindDataGroup(int dataId) const = 0;
    virtual CReportDataEntry* FindDataEntry(
        int dataId, int entryIndex, const std::string& key1, const std::string& key2) const = 0;
    virtual CReportChartGroup* FindChartGroup(int chartId) const = 0;
    virtual CReportChart* FindChart(int chartId) const = 0;
};
