// The order of the building input report's calls for each kind of active
// object, against a recording engine and a building of our own.
#include "talvane/inputreport/InputReport.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <sstream>

using namespace talvane::inputreport;

namespace {

// Records every call as one line ("rule ZoneData 21", "report ... 0",
// "set ZONE 21 qcrNonPlenumChildIdx 1") and writes each report list's name
// into the page.
class RecordingEngine : public ReportEngine
{
public:
    void SetProjectPath(const std::string& path) override { calls.push_back("path " + path); }
    int SetVariable(int command, int reference, const std::string& name, float value) override
    {
        // A stream prints 1.25 as "1.25" and a whole index as "1", which is the form the expected
        // lines use; std::to_string would add zeros to a float.
        std::ostringstream line;
        line << "set " << command << " " << reference << " " << name << " " << value;
        calls.push_back(line.str());
        return 1;
    }
    int EvalRuleList(const std::string& list, int reference) override
    {
        calls.push_back("rule " + list + " " + std::to_string(reference));
        return 1;
    }
    int EvalReportList(const std::string& list, std::ostream& out, int reference) override
    {
        calls.push_back("report " + list + " " + std::to_string(reference));
        // Leaves the list's name in the page, so a test can check the order of the output as well
        // as that of the calls.
        out << "[" << list << "]";
        return 1;
    }
    std::vector<std::string> calls;
};

// Systems 10 and 11; zones 20 (TYPE 1), 21 (plenum), 22 under 10 and 23
// under 11.
class SmallBuilding : public ReportBuilding
{
public:
    int NumSystems() override { return systems; }
    int FirstSystem() override { return 10; }
    // Zones 20 to 22 belong to system 10 and 23 to system 11. Any other number, such as 99, gets
    // 0, which serves as the zone outside any system.
    int ParentOf(int reference) override { return reference == 23 ? 11 : reference >= 20 && reference < 23 ? 10 : 0; }
    std::vector<int> ZonesOf(int system) override
    {
        return system == 10 ? std::vector<int>{20, 21, 22} : std::vector<int>{23};
    }
    bool ZoneType(int zone, long& type) override
    {
        // The type is filled in even when the result is false. Zone 22 then reads as an ordinary
        // type 1, so only the returned false can keep it out of the records.
        type = zone == 21 ? kPlenumZoneType : 1;
        return zone != 22 || zone22Readable;
    }
    // Only command 64 has a name; the empty name for command 0 leads to the "<?}" title.
    std::string TypeName(int command) override { return command == 64 ? "Circulation Loop" : ""; }
    int systems = 2;
    bool zone22Readable = true;
};

// Builds the lines expected for one system. zones lists every zone, since both rule passes cover
// plenums too; recorded lists only those that get a record.
std::vector<std::string> SystemCalls(
    int system, const std::vector<int>& zones, const std::vector<int>& recorded, bool first)
{
    std::vector<std::string> calls{"rule SystemDataFirst " + std::to_string(system)};
    for (int z : zones)
        calls.push_back("rule ZoneData " + std::to_string(z));
    calls.push_back("rule SystemDataAfterZone " + std::to_string(system));
    // The second pass starts only after SystemDataAfterZone, so the zones need two loops and not
    // one.
    for (int z : zones)
        calls.push_back("rule ZoneData_SecondPass " + std::to_string(z));
    if (first)
        calls.push_back("report SystemInputReport-Header " + std::to_string(system));
    calls.push_back("report SystemInputReport-TableHdr " + std::to_string(system));
    calls.push_back("report SystemInputReport-SystemRec " + std::to_string(system));
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        // The index counts the recorded zones, not all zones: with 20, 21 and 22 and plenum 21
        // left out, zone 22 gets 1 and not 2. The 55 is written out, so a changed kZoneCommand
        // would fail the test.
        calls.push_back("set 55 " + std::to_string(recorded[i]) + " qcrNonPlenumChildIdx " + std::to_string(i));
        calls.push_back("report SystemInputReport-ZoneRec " + std::to_string(recorded[i]));
    }
    calls.push_back("report SystemInputReport-TableFtr " + std::to_string(system));
    return calls;
}

// The calls that open every report, whatever is active. The scale 1.25 belongs to the text height
// of 20 that the requests use: 2000 / 16 = 125, times 0.01.
std::vector<std::string> Start() { return {"path /p/office.qv2", "set 0 1 qcrSysResourceScale 1.25"}; }

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

// Each row compares the returned title and the complete list of calls, so an extra, missing or
// misplaced call fails it.
TEST(InputReport, CallsAndTitleByActiveObject)
{
    struct Case
    {
        const char* what;
        ReportRequest request;
        int systems;
        std::string title;
        std::vector<std::string> calls;
    };
    const auto request = [](int command, int reference, int module, bool project) {
        ReportRequest r;
        r.command = command;
        r.reference = reference;
        r.module = module;
        r.projectActive = project;
        r.projectPath = "/p/office.qv2";
        r.textHeight = 20;
        return r;
    };
    // With two systems the header comes only before system 10, the totals are evaluated once with
    // reference 0, and the footer uses the first system. The project row with command 64 would be
    // titled "Circulation Loop" if the number were looked up, so it proves that the project flag
    // is tested first. Zone 22 yields the report of its whole system 10, not of the zone alone.
    const Case cases[] = {
        {"project in Air-Side HVAC, no system", request(1, 0, kAirHVACModule, true), 0, kUntitled,
            Join({Start(), {"report NoInputReport 0"}})},
        {"project in Air-Side HVAC, two systems", request(1, 0, kAirHVACModule, true), 2, kSystemTitle,
            Join({Start(), SystemCalls(10, {20, 21, 22}, {20, 22}, true), SystemCalls(11, {23}, {23}, false),
                {"report SystemInputReport-ProjectTotals 0", "report SystemInputReport-Footer 10"}})},
        // The project's building-database number is no BDL command.
        {"project in another module", request(64, 0, 3, true), 2, "Talvane Project Summary Report",
            Join({Start(), {"report NoInputReport 0"}})},
        {"project as the building database numbers it", request(1, 0, 1, true), 2, "Talvane Project Summary Report",
            Join({Start(), {"report NoInputReport 0"}})},
        {"nothing active", request(0, 0, kAirHVACModule, false), 2, "Talvane <?} Summary Report",
            Join({Start(), {"report NoInputReport 0"}})},
        {"a construction", request(kConstructionCommand, 7, 1, false), 2, kConstructionTitle,
            Join({Start(), {"report ConstructionInputReport 7"}})},
        {"a system", request(kSystemCommand, 11, kAirHVACModule, false), 2, kSystemTitle,
            Join({Start(), SystemCalls(11, {23}, {23}, true), {"report SystemInputReport-Footer 11"}})},
        {"a zone: its system with all its zones", request(kZoneCommand, 22, kAirHVACModule, false), 2, kSystemTitle,
            Join({Start(), SystemCalls(10, {20, 21, 22}, {20, 22}, true), {"report SystemInputReport-Footer 10"}})},
        {"a zone outside any system", request(kZoneCommand, 99, kAirHVACModule, false), 2, kUntitled,
            Join({Start(), {"report NoInputReport 0"}})},
        {"another command", request(64, 3, kAirHVACModule, false), 2, "Talvane Circulation Loop Summary Report",
            Join({Start(), {"report NoInputReport 0"}})},
    };
    for (const Case& c : cases) {
        // A new engine for each row keeps the recorded calls of one case out of the next.
        RecordingEngine engine;
        SmallBuilding building;
        building.systems = c.systems;
        std::ostringstream out;
        EXPECT_EQ(WriteInputReport(engine, building, c.request, out), c.title) << c.what;
        EXPECT_EQ(engine.calls, c.calls) << c.what;
    }
}

TEST(InputReport, ZoneWhoseTypeCannotBeReadGetsNoRecordAndNoIndex)
{
    RecordingEngine engine;
    SmallBuilding building;
    // The rule lists still run for zone 22; only its index and its record are left out.
    building.zone22Readable = false;
    std::ostringstream out;
    // Called directly, so the path, the scale and the footer list do not appear among the calls,
    // and with first false neither does the header.
    WriteSystemReport(engine, building, out, 10, false);
    EXPECT_EQ(engine.calls, SystemCalls(10, {20, 21, 22}, {20}, false));
    EXPECT_EQ(out.str(),
        "[SystemInputReport-TableHdr][SystemInputReport-SystemRec][SystemInputReport-ZoneRec]"
        "[SystemInputReport-TableFtr]");
}

// Height 13 is the telling case: without whole-number division it would give 0.8125. The
// comparison allows for rounding, since 0.01 has no exact float value.
TEST(InputReport, ResourceScaleOfTheFontHeight)
{
    EXPECT_FLOAT_EQ(ResourceScale(16), 1.0f);
    EXPECT_FLOAT_EQ(ResourceScale(20), 1.25f);
    EXPECT_FLOAT_EQ(ResourceScale(13), 0.81f); // 1300 / 16 = 81, truncated
}
