// The building input report: which rule lists and report lists of the
// reporting rule set are evaluated, in which order and for which components,
// for the object active in the project (the project itself, a system, a
// zone, a construction or anything else), and the report's title.
//
// Plain C++: the engine and the building are reached through the two small
// interfaces below, so the order of calls can be checked without either.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class CZEF2BaseClass;

namespace talvane::inputreport {

inline constexpr int kConstructionCommand = 6;
inline constexpr int kSystemCommand = 48;
inline constexpr int kZoneCommand = 55;
// The Air-Side HVAC module, where selecting the project reports every system.
inline constexpr int kAirHVACModule = 4;
// The zone TYPE of plenum zones, which get no zone record.
inline constexpr int kPlenumZoneType = 3;

inline constexpr const char* kUntitled = "<Report Title>";
inline constexpr const char* kSystemTitle = "Talvane System & Zone Air-Side Summary Report";
inline constexpr const char* kConstructionTitle = "Talvane Construction Summary Report";
inline constexpr const char* kTypeTitleFormat = "Talvane %s Summary Report";
inline constexpr const char* kNoTypeName = "<?}";
// The project is a component of the building database, not of the BDL model:
// its number is no BDL command and is never looked up as one.
inline constexpr const char* kProjectTypeName = "Project";

// The rule lists and report lists.
inline constexpr const char* kSystemDataFirst = "SystemDataFirst";
inline constexpr const char* kZoneData = "ZoneData";
inline constexpr const char* kSystemDataAfterZone = "SystemDataAfterZone";
inline constexpr const char* kZoneDataSecondPass = "ZoneData_SecondPass";
inline constexpr const char* kNoInputReport = "NoInputReport";
inline constexpr const char* kConstructionInputReport = "ConstructionInputReport";
inline constexpr const char* kHeaderList = "SystemInputReport-Header";
inline constexpr const char* kTableHdrList = "SystemInputReport-TableHdr";
inline constexpr const char* kSystemRecList = "SystemInputReport-SystemRec";
inline constexpr const char* kZoneRecList = "SystemInputReport-ZoneRec";
inline constexpr const char* kTableFtrList = "SystemInputReport-TableFtr";
inline constexpr const char* kProjectTotalsList = "SystemInputReport-ProjectTotals";
inline constexpr const char* kFooterList = "SystemInputReport-Footer";
inline constexpr const char* kResourceScaleVariable = "qcrSysResourceScale";
inline constexpr const char* kNonPlenumIndexVariable = "qcrNonPlenumChildIdx";

// The reporting engine as the report uses it.
class ReportEngine
{
public:
    virtual ~ReportEngine() = default;
    virtual void SetProjectPath(const std::string& path) = 0;
    virtual int SetVariable(int command, int reference, const std::string& name, float value) = 0;
    virtual int EvalRuleList(const std::string& list, int reference) = 0;
    virtual int EvalReportList(const std::string& list, std::ostream& out, int reference) = 0;
};

// The application's reporting engine.
class ZEF2ReportEngine : public ReportEngine
{
public:
    explicit ZEF2ReportEngine(CZEF2BaseClass& engine) : m_engine(engine) { }
    void SetProjectPath(const std::string& path) override;
    int SetVariable(int command, int reference, const std::string& name, float value) override;
    int EvalRuleList(const std::string& list, int reference) override;
    int EvalReportList(const std::string& list, std::ostream& out, int reference) override;

private:
    CZEF2BaseClass& m_engine;
};

// The building as the report walks it (absolute references).
class ReportBuilding
{
public:
    virtual ~ReportBuilding() = default;
    virtual int NumSystems() = 0;
    virtual int FirstSystem() = 0;
    virtual int ParentOf(int reference) = 0;
    virtual std::vector<int> ZonesOf(int system) = 0;
    // The zone's TYPE; false when it cannot be read or is not set.
    virtual bool ZoneType(int zone, long& type) = 0;
    // The display name of a command's components (empty when none).
    virtual std::string TypeName(int command) = 0;
};

// The building of the component model (Tamsel32 and Modax32); type names
// come from the function given (the shell's table).
class ModelReportBuilding : public ReportBuilding
{
public:
    using TypeNames = std::string (*)(int command);
    explicit ModelReportBuilding(TypeNames names = nullptr) : m_names(names) { }
    int NumSystems() override;
    int FirstSystem() override;
    int ParentOf(int reference) override;
    std::vector<int> ZonesOf(int system) override;
    bool ZoneType(int zone, long& type) override;
    std::string TypeName(int command) override;

private:
    TypeNames m_names;
};

// What the report is built for.
struct ReportRequest
{
    int command = 0; // the active object's command (or component ID)
    int reference = 0;
    int module = -1;
    bool projectActive = false; // the active object is the project
    std::string projectPath;
    int textHeight = 16; // of the application font, in pixels
};

// The text scale of the application font: (h x 100 / 16, whole) x 0.01.
float ResourceScale(int textHeight);

// Writes the report of the active object into out; returns its title.
std::string WriteInputReport(
    ReportEngine& engine, ReportBuilding& building, const ReportRequest& request, std::ostream& out);
// Writes one system's part: its rule lists for it and every zone, then
// (first: the header list) its table header, system record, the records of
// its zones that are not plenums and its table footer.
void WriteSystemReport(ReportEngine& engine, ReportBuilding& building, std::ostream& out, int system, bool first);

} // namespace talvane::inputreport
