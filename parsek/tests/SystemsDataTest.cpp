// The SYSTEMS, PLANT and ECONOMICS parts of the simulation data file,
// decoded by the file's own reader and checker (stdfile/), and the
// checks of the systems and economics commands on the way there.
#include "data/SystemsData.h"
#include "control/RunSetup.h"
#include "data/DefaultMeters.h"
#include "data/EconomicsChecks.h"
#include "data/PlantData.h"
#include "data/ResetSchedule.h"
#include "stdfile/StdCheck.h"
#include "stdfile/StdDump.h"

#include "DataFixture.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace parsek {
namespace {

namespace fs = std::filesystem;
using namespace stdfile;

struct SystemsProcessor : test::DataProcessor
{
    bool stdWritten()
    {
        ctx.reader.streams.close(kStreamStandardData);
        return fs::exists(stdPath()) && fs::file_size(stdPath()) > 0;
    }
    // The checker's findings about the systems, plant and economics parts.
    static std::vector<std::string> findings(const StdFile& f)
    {
        std::vector<std::string> out;
        for (const Finding& finding : checkStdFile(f))
            if (finding.section.rfind("SYSTEMS", 0) == 0 || finding.section.rfind("PLANT", 0) == 0 ||
                finding.section.rfind("ECONOMICS", 0) == 0)
                out.push_back(formatFinding(finding));
        return out;
    }
};

class SystemsData : public ::testing::Test, public SystemsProcessor
{
};

// Four spaces on one floor and a run period: the loads part every test needs.
const std::string kSpaces = R"(
RUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..
"F1" = FLOOR ..
"S1" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 ..
"S2" = SPACE LIKE "S1" ..
"S3" = SPACE LIKE "S1" ..
"S4" = SPACE LIKE "S1" ..
)";

// The slot order of one system: plenum P1, conditioned C1, unconditioned
// U1, conditioned C2 with C2 as CONTROL-ZONE.
const std::string kOneSystem = kSpaces + R"(
"Sys" = SYSTEM TYPE = VAVS CONTROL-ZONE = "C2" ..
"P1" = ZONE TYPE = PLENUM SPACE = "S1" ..
"C1" = ZONE TYPE = CONDITIONED SPACE = "S2" ..
"U1" = ZONE TYPE = UNCONDITIONED SPACE = "S3" ..
"C2" = ZONE TYPE = CONDITIONED SPACE = "S4" ..
)";

TEST_F(SystemsData, ZonesTakeTheirSlotsControlZoneFirstThenByKind)
{
    read(kOneSystem, 0);
    const std::string list = listing();
    EXPECT_EQ(count(list, "*ERROR*"), 0) << list;
    const StdFile f = decoded();
    EXPECT_TRUE(findings(f).empty()) << ::testing::PrintToString(findings(f));
    ASSERT_EQ(f.systems.sections.size(), static_cast<std::size_t>(kSystemsSectionCount));
    const WordView h = f.systems.header.view;
    const int IZ = h.i(systemsheader::IZ), IS = h.i(systemsheader::IS), NSS = h.i(systemsheader::NSS),
              NZD = h.i(systemsheader::NZD);
    EXPECT_EQ(IZ, 2); // no curve fits: one word
    EXPECT_EQ(h.i(systemsheader::NZONE), 4);
    EXPECT_EQ(h.i(systemsheader::LASTW), IS + NSS + 4 * NZD - 1);
    const Section& systems = f.systems.sections[kSystems];
    const auto word = [&](int k) { return systems.data[static_cast<std::size_t>(k - 1)]; };
    EXPECT_EQ(word(9), 4);
    EXPECT_EQ(word(10), 2);
    EXPECT_EQ(word(11), 1);
    EXPECT_EQ(word(12), 1);
    EXPECT_EQ(word(13), 4); // C2 is the fourth zone
    const int first = IS + NSS;
    EXPECT_EQ(word(16), first);
    EXPECT_EQ(word(17), first + 2 * NZD);
    EXPECT_EQ(word(18), first + 3 * NZD);
    // Slot order C2, C1, U1, P1: each assignment block points at its zone's block.
    const int zoneOf[] = {4, 2, 3, 1};
    for (int slot = 1; slot <= 4; ++slot)
        EXPECT_EQ(word(NSS + (slot - 1) * NZD + 1), IZ + (zoneOf[slot - 1] - 1) * kNCZD) << slot;
    // Unset casework is "calculated by the simulation", not 0.
    const Section& zones = f.systems.sections[kZones];
    const int casework = systemsState(ctx).casework;
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(zones.data[static_cast<std::size_t>(15 + casework + i - 6)], kMarkSimCalc);
    // Each zone block names its SPACE by its ordinal in SPACE command order
    // (P1 on S1, C1 on S2, U1 on S3, C2 on S4), for the simulation to meet
    // the loads of that space.
    for (int z = 1; z <= 4; ++z)
        EXPECT_EQ(zones.data[static_cast<std::size_t>((z - 1) * kNCZD + kZoneSpaceWord - 1)], z) << z;
}

// Faults of how systems, zones and spaces are tied together: each an error
// that leaves no data file.
TEST_F(SystemsData, ZoneAndSpaceFaultsAreErrors)
{
    const struct
    {
        std::string input;
        std::string message;
    } cases[] = {
        // A CONTROL-ZONE that is not conditioned would share slot 1 with a conditioned zone.
        {kSpaces + R"(
"Sys" = SYSTEM TYPE = VAVS CONTROL-ZONE = "U1" ..
"C1" = ZONE TYPE = CONDITIONED SPACE = "S1" ..
"U1" = ZONE TYPE = UNCONDITIONED SPACE = "S2" ..
"C3" = ZONE TYPE = CONDITIONED SPACE = "S3" ..
"C4" = ZONE TYPE = CONDITIONED SPACE = "S4" ..)",
            "cannot be specified as a CONTROL-ZONE"},
        {kSpaces + R"(
"A" = SYSTEM TYPE = VAVS CONTROL-ZONE = "B1" ..
"A1" = ZONE TYPE = CONDITIONED SPACE = "S1" ..
"A2" = ZONE TYPE = CONDITIONED SPACE = "S2" ..
"B" = SYSTEM TYPE = PSZ ..
"B1" = ZONE TYPE = CONDITIONED SPACE = "S3" ..
"B2" = ZONE TYPE = CONDITIONED SPACE = "S4" ..)",
            "must be attached to SYSTEM"},
        {kSpaces + R"(
"Sys" = SYSTEM TYPE = PSZ ..
"C1" = ZONE TYPE = CONDITIONED SPACE = "S1" ..
"C2" = ZONE TYPE = CONDITIONED SPACE = "S2" ..
"C3" = ZONE TYPE = CONDITIONED SPACE = "S3" ..)",
            "SPACE S4"},
        {kSpaces + R"(
"Sys" = SYSTEM TYPE = PSZ ..
"C1" = ZONE TYPE = CONDITIONED SPACE = "S1" ..
"C2" = ZONE TYPE = CONDITIONED SPACE = "S2" ..
"C3" = ZONE TYPE = CONDITIONED SPACE = "S3" ..
"C4" = ZONE TYPE = CONDITIONED SPACE = "S3" ..)",
            "Cannot attach SPACE"},
        {kSpaces + R"(
"Sys" = SYSTEM TYPE = PSZ ..
"P1" = ZONE TYPE = PLENUM SPACE = "S1" ..
"P2" = ZONE TYPE = PLENUM SPACE = "S2" ..
"P3" = ZONE TYPE = PLENUM SPACE = "S3" ..
"P4" = ZONE TYPE = PLENUM SPACE = "S4" ..)",
            "has no CONDITIONED ZONE"},
    };
    for (const auto& c : cases) {
        SystemsProcessor p;
        p.read(c.input, 0);
        const std::string list = p.listing();
        EXPECT_NE(list.find(c.message), std::string::npos) << c.message << "\n" << list;
        EXPECT_GT(p.ctx.reader.diag.abortCount, 0) << c.message;
        EXPECT_FALSE(p.stdWritten()) << c.message;
    }
}

TEST_F(SystemsData, ASecondZoneOnTheSameSpaceLosesItsSpace)
{
    read(kSpaces + R"(
"Sys" = SYSTEM TYPE = PSZ ..
"C1" = ZONE TYPE = CONDITIONED SPACE = "S1" ..
"C2" = ZONE TYPE = CONDITIONED SPACE = "S1" ..)");
    const std::string list = listing();
    EXPECT_NE(list.find("Cannot attach SPACE S1"), std::string::npos) << list;
    EXPECT_NE(list.find("already attached to ZONE C1"), std::string::npos) << list;
    EXPECT_EQ(third(component("C2", bdl::Cmd::ZONE), bdl::Cmd::ZONE, systemsState(ctx).zoneSpace), kMarkRequired);
    EXPECT_EQ(third(component("C1", bdl::Cmd::ZONE), bdl::Cmd::ZONE, systemsState(ctx).zoneSpace), symbol("S1"));
}

// The system brought in the default MASTER-METERS and the two meters it
// names: every other plant section is empty.
TEST_F(SystemsData, WithoutEquipmentThePlantSectionsHoldTheDefaultMetersAlone)
{
    read(kOneSystem, 0);
    const std::string list = listing();
    EXPECT_NE(list.find("NO HEATING EQUIPMENT HAS BEEN DEFINED"), std::string::npos) << list;
    EXPECT_NE(list.find("NO COOLING EQUIPMENT HAS BEEN DEFINED"), std::string::npos) << list;
    EXPECT_EQ(list.find("NO COOLING TOWER DEFINED"), std::string::npos) << list;
    const StdFile f = decoded();
    EXPECT_TRUE(findings(f).empty()) << ::testing::PrintToString(findings(f));
    ASSERT_EQ(f.plant.sections.size(), 20u);
    const WordView h = f.plant.header.view;
    const int ptr0 = h.i(plantheader::PLTPTR, 0);
    EXPECT_EQ(ptr0, f.systems.header.view.i(systemsheader::LASTW) + 1);
    int ptr = ptr0;
    for (int i = 0; i < 19; ++i) {
        const Section& s = f.plant.sections[static_cast<std::size_t>(i)];
        const std::int32_t kind = PLTCMD[static_cast<std::size_t>(i)].kind;
        const bool meter =
            kind == bdl::Cmd::ELEC_METER || kind == bdl::Cmd::FUEL_METER || kind == bdl::Cmd::MASTER_METERS;
        EXPECT_EQ(s.count, meter ? 1 : 0) << kind;
        EXPECT_EQ(s.words, meter ? PLTCMD[static_cast<std::size_t>(i)].length : 1) << kind;
        EXPECT_EQ(h.i(plantheader::PLTCNT, i), s.count) << kind;
        ptr += s.words; // an empty section takes one word
        EXPECT_EQ(h.i(plantheader::PLTPTR, i + 1), ptr) << kind;
    }
    // No refrigeration: its section takes one word.
    EXPECT_EQ(f.plant.sections[19].count, 0);
    ptr += 1;
    EXPECT_EQ(h.i(plantheader::PLTPTR, 20), ptr);
    EXPECT_EQ(h.i(plantheader::IATT), h.i(plantheader::LASTW));
    EXPECT_EQ(h.i(plantheader::LASTW), ptr - 1);
    // No UTILITY-RATE: nothing for the economics program.
    EXPECT_FALSE(f.economics.present);
}

TEST_F(SystemsData, ChillersWithoutATowerAreCautionedAndBlocksHoldTheirValues)
{
    read(kOneSystem + R"(
"Chilled" = CIRCULATION-LOOP TYPE = CHW ..
"Ch" = CHILLER TYPE = ELEC-HERM-REC CHW-LOOP = "Chilled" ..
"B" = BOILER TYPE = HW-BOILER ..)",
        0);
    const std::string list = listing();
    EXPECT_EQ(list.find("NO HEATING EQUIPMENT"), std::string::npos) << list;
    EXPECT_EQ(list.find("NO COOLING EQUIPMENT"), std::string::npos) << list;
    EXPECT_NE(list.find("NO COOLING TOWER DEFINED, DEFAULT USED"), std::string::npos) << list;
    const StdFile f = decoded();
    EXPECT_TRUE(findings(f).empty()) << ::testing::PrintToString(findings(f));
    const Section& chillers = f.plant.sections[2];
    ASSERT_EQ(chillers.count, 1);
    EXPECT_EQ(chillers.words, 315);
    EXPECT_EQ(chillers.item(0).text(namedrecord::Name), "Ch");
    EXPECT_EQ(chillers.data[23], 4); // TYPE ELEC-HERM-REC, resolved to its code
    EXPECT_TRUE(blockLengthFaults(ctx).empty());
}

// Every block carries its command's values at fixed words (a system's value
// p at word p + 13, a zone's at p + 10, a plant component's at p + 23), the
// values deep in the command as well as the leading ones, through the last.
TEST_F(SystemsData, BlocksCarryTheirCommandsValuesThroughTheLast)
{
    read(kSpaces + R"(
"Sys" = SYSTEM TYPE = VAVS CONTROL-ZONE = "C2"
   SUPPLY-STATIC = 2.5 MIN-FLOW-RATIO = 0.4 ..
"C1" = ZONE TYPE = CONDITIONED SPACE = "S1" THROTTLING-RANGE = 3 ..
"C2" = ZONE TYPE = CONDITIONED SPACE = "S2" ..
"C3" = ZONE TYPE = CONDITIONED SPACE = "S3" ..
"C4" = ZONE TYPE = CONDITIONED SPACE = "S4" ..
"P" = PUMP HEAD = 45 MIN-SPEED = 0.2 ..
"L" = CIRCULATION-LOOP TYPE = CHW LOOP-PUMP = "P" COOL-SETPT-T = 42 ..
"Ch" = CHILLER TYPE = ELEC-HERM-REC CHW-LOOP = "L" MIN-RATIO = 0.15 ..
"B" = BOILER TYPE = HW-BOILER CAPACITY = -1.5 ..
"T" = HEAT-REJECTION TYPE = OPEN-TWR DESIGN-APPROACH = 8 ..)",
        0);
    const std::string list = listing();
    EXPECT_EQ(count(list, "*ERROR*"), 0) << list;
    const StdFile f = decoded();
    EXPECT_TRUE(findings(f).empty()) << ::testing::PrintToString(findings(f));
    ASSERT_EQ(f.plant.sections.size(), 20u);
    namespace P = bdl::Pos;
    const int systemAt = systemblock::kFirstValueWord - systemblock::kFirstValuePosition;
    const int zoneAt = zoneblock::kFirstValueWord - zoneblock::kFirstValuePosition;
    const int plantAt = plantblock::kFirstValueWord - plantblock::kFirstValuePosition;
    const auto real = [](float x) { return realWord(x); };
    const Section& systems = f.systems.sections[kSystems];
    const Section& zones = f.systems.sections[kZones];
    const auto plant = [&](int i) -> const Section& { return f.plant.sections[static_cast<std::size_t>(i)]; };
    const int NSS = f.systems.header.view.i(systemsheader::NSS);
    const struct
    {
        const char* what;
        const Section& section;
        int offset, word; // offset: the block's first word in the data, 0-based
        Word expected;
    } cases[] = {
        {"system TYPE", systems, 0, systemblock::Type.word, bdl::Code::SYSTEM_TYPE_VAVS},
        // SIZING-OPTION stands before the values: its place in its list.
        {"system SIZING-OPTION", systems, 0, systemblock::SizingOption.word,
            bdl::Code::SYS_SIZING_OPTION_COINCIDENT + 1},
        {"system SUPPLY-STATIC", systems, 0, systemAt + P::SYSTEM::SUPPLY_STATIC, real(2.5f)},
        {"system MIN-FLOW-RATIO", systems, 0, systemAt + P::SYSTEM::MIN_FLOW_RATIO, real(0.4f)},
        {"system CONTROL-ZONE", systems, 0, systemAt + P::SYSTEM::CONTROL_ZONE, 2},
        {"zone THROTTLING-RANGE", zones, 0, zoneAt + P::ZONE::THROTTLING_RANGE, real(3.0f)},
        {"zone SPACE", zones, kNCZD, zoneAt + P::ZONE::SPACE, 2},
        {"zone SPACE word", zones, kNCZD, zoneblock::Space.word, 2},
        {"pump HEAD", plant(0), 0, plantAt + P::PUMP::HEAD, real(45.0f)},
        {"pump MIN-SPEED", plant(0), 0, plantAt + P::PUMP::MIN_SPEED, real(0.2f)},
        {"pump PUMP-KW (its last)", plant(0), 0, plantAt + P::PUMP::PUMP_KW, kMarkSimCalc},
        {"loop TYPE", plant(1), 0, plantAt + P::CIRCULATION_LOOP::TYPE, bdl::Code::LOOP_TYPE_CHW},
        {"loop LOOP-PUMP", plant(1), 0, plantAt + P::CIRCULATION_LOOP::LOOP_PUMP, 1},
        {"loop COOL-SETPT-T", plant(1), 0, plantAt + P::CIRCULATION_LOOP::COOL_SETPT_T, real(42.0f)},
        {"chiller MIN-RATIO", plant(2), 0, plantAt + P::CHILLER::MIN_RATIO, real(0.15f)},
        {"boiler CAPACITY", plant(3), 0, plantAt + P::BOILER::CAPACITY, real(-1.5f)},
        {"tower DESIGN-APPROACH", plant(5), 0, plantAt + P::HEAT_REJECTION::DESIGN_APPROACH, real(8.0f)},
    };
    ASSERT_GE(static_cast<int>(systems.data.size()), NSS);
    for (const auto& c : cases) {
        const std::size_t at = static_cast<std::size_t>(c.offset + c.word - 1);
        ASSERT_LT(at, c.section.data.size()) << c.what;
        EXPECT_EQ(c.section.data[at], c.expected) << c.what;
    }
}

// A zone's HW-LOOP stands before the values its block carries: its own word
// holds the ordinal of the loop it names (the second hot-water loop as well
// as the first), 0 when it names none; the TYPE word beside it keeps the
// zone's TYPE, and CHW-LOOP stays in the value run.
TEST_F(SystemsData, AZonesHotWaterLoopIsTheOneItNames)
{
    read(kSpaces + R"(
"Chilled" = CIRCULATION-LOOP TYPE = CHW ..
"Hot 1" = CIRCULATION-LOOP TYPE = HW ..
"Hot 2" = CIRCULATION-LOOP TYPE = HW ..
"Sys" = SYSTEM TYPE = VAVS ..
"C1" = ZONE TYPE = CONDITIONED SPACE = "S1"
   HW-LOOP = "Hot 2" CHW-LOOP = "Chilled" ..
"C2" = ZONE TYPE = CONDITIONED SPACE = "S2" ..
"C3" = ZONE TYPE = CONDITIONED SPACE = "S3" HW-LOOP = "Hot 1" ..
"U1" = ZONE TYPE = UNCONDITIONED SPACE = "S4" HW-LOOP = "Hot 2" ..)",
        0);
    const std::string list = listing();
    EXPECT_EQ(count(list, "*ERROR*"), 0) << list;
    const StdFile f = decoded();
    EXPECT_TRUE(findings(f).empty()) << ::testing::PrintToString(findings(f));
    const Section& zones = f.systems.sections[kZones];
    ASSERT_EQ(zones.data.size(), static_cast<std::size_t>(4 * kNCZD));
    const auto word = [&](int zone, int w) { return zones.data[static_cast<std::size_t>(zone * kNCZD + w - 1)]; };
    const int zoneAt = zoneblock::kFirstValueWord - zoneblock::kFirstValuePosition;
    const struct
    {
        int zone;
        Word hwLoop, type;
    } cases[] = {
        {0, 3, bdl::Code::ZONE_TYPE_CONDITIONED},
        {1, 0, bdl::Code::ZONE_TYPE_CONDITIONED},
        {2, 2, bdl::Code::ZONE_TYPE_CONDITIONED},
        {3, 3, bdl::Code::ZONE_TYPE_UNCONDITIONED},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(word(c.zone, zoneblock::HwLoop.word), c.hwLoop) << "zone " << c.zone;
        EXPECT_EQ(word(c.zone, zoneblock::Type.word), c.type) << "zone " << c.zone;
    }
    EXPECT_EQ(word(0, zoneAt + bdl::Pos::ZONE::CHW_LOOP), 1);
    EXPECT_EQ(word(1, zoneAt + bdl::Pos::ZONE::CHW_LOOP), 0);
}

// A keyword table whose blocks are too short for its values is named when
// it is loaded and refused when such a block is built.
TEST_F(SystemsData, ShortBlocksOfTheKeywordTablesAreFound)
{
    ctx.commandRow(bdl::Cmd::UTILITY_RATE).extraWords() = 20;
    const auto faults = blockLengthFaults(ctx);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].first, bdl::Cmd::UTILITY_RATE);
    EXPECT_NE(faults[0].second.find("UTILITY-RATE holds 20 words"), std::string::npos) << faults[0].second;
}

TEST_F(SystemsData, SetUpTwiceGivesTheSameTables)
{
    const SystemsState first = systemsState(ctx);
    EXPECT_TRUE(first.converted);
    EXPECT_EQ(first.zoneSpace, bdl::Pos::ZONE::SPACE);
    SYSINIT(ctx);
    const SystemsState& second = systemsState(ctx);
    EXPECT_EQ(second.controlZone, first.controlZone);
    EXPECT_EQ(second.returnAirPath, first.returnAirPath);
    EXPECT_EQ(second.casework, first.casework);
    EXPECT_EQ(second.zoneSpace, first.zoneSpace);
    EXPECT_EQ(second.systemValueLength, first.systemValueLength);
    EXPECT_EQ(ctx.tables.reportLimits[0], 27);
    EXPECT_EQ(ctx.tables.reportLimits[1 + 2 * 9], 10); // pair 10: symbol type 10, 320
    EXPECT_EQ(ctx.tables.reportLimits[2 + 2 * 9], 320);
}

TEST_F(SystemsData, ResetMarksBeyondTheTableAreRefused)
{
    EXPECT_TRUE(markResetSchedule(ctx, 200));
    EXPECT_TRUE(isResetSchedule(ctx, 200));
    EXPECT_FALSE(markResetSchedule(ctx, 201));
    EXPECT_FALSE(isResetSchedule(ctx, 201));
    EXPECT_NE(listing().find("EXCEEDED MAXIMUM FOR THIS ITEM OF 200"), std::string::npos) << listing();
    SYSINIT(ctx);
    EXPECT_FALSE(isResetSchedule(ctx, 200));
}

TEST_F(SystemsData, DefaultMasterMetersComeFromTheLibraryOnce)
{
    read(kOneSystem + R"(
"P-1" = PUMP ..
"B-1" = BOILER TYPE = HW-BOILER ..)",
        0);
    EXPECT_EQ(listing().find("*ERROR*"), std::string::npos) << listing();
    EXPECT_NE(component("Default MASTER-METERS", bdl::Cmd::MASTER_METERS), 0) << listing();
    EXPECT_EQ(third(component("B-1", bdl::Cmd::BOILER), bdl::Cmd::BOILER, 1), bdl::Row::BOILER_TYPE_HW_BOILER);
    EXPECT_EQ(ctx.command(bdl::Cmd::MASTER_METERS).componentCount(), 1);
    const std::int32_t symbols = ctx.tables.symbolControl[0];
    DFTMETER(ctx);
    EXPECT_EQ(ctx.command(bdl::Cmd::MASTER_METERS).componentCount(), 1);
    EXPECT_EQ(ctx.tables.symbolControl[0], symbols);
}

TEST_F(SystemsData, AMissingDefaultMasterMetersEntryIsNamed)
{
    ctx.run.libraries.standard.count = 0;
    DFTMETER(ctx);
    const std::string list = listing();
    EXPECT_NE(list.find("Default MASTER-METERS"), std::string::npos) << list;
    EXPECT_NE(list.find("not found in LIBRARY"), std::string::npos) << list;
    EXPECT_EQ(ctx.command(bdl::Cmd::MASTER_METERS).componentCount(), 0);
}

TEST_F(SystemsData, OneUtilityRateGivesTheEconomicsRecordSequence)
{
    read(kOneSystem + R"(
"R" = UTILITY-RATE TYPE = ELECTRICITY ..)",
        0);
    // The report command and the baseline were made from their defaults
    // (MSG2 49, a note, is listed at higher print levels).
    EXPECT_EQ(ctx.command(bdl::Cmd::ECONOMICS_REPORT).componentCount(), 1);
    EXPECT_EQ(ctx.command(bdl::Cmd::BASELINE).componentCount(), 1);
    const StdFile f = decoded();
    EXPECT_TRUE(findings(f).empty()) << ::testing::PrintToString(findings(f));
    ASSERT_TRUE(f.economics.present);
    EXPECT_EQ(f.economics.schedules.size(), 2u);
    ASSERT_EQ(f.economics.blocks.size(), 5u);
    // Marker, four schedule records, five blocks of two records, header.
    EXPECT_EQ(f.economics.header.record, f.economics.markerRecord + 4 + 10 + 1);
    const int counts[] = {0, 0, 1, 1, 0}; // commands 91, 90, 89, 87, 86
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.economics.blocks[static_cast<std::size_t>(i)].count, counts[i]) << i;
    const WordView h = f.economics.header.view;
    EXPECT_EQ(h.i(economicsheader::NRA), 0);
    EXPECT_EQ(h.i(economicsheader::NBC), 0);
    EXPECT_EQ(h.i(economicsheader::NCC), 0);
    EXPECT_EQ(h.i(economicsheader::NUR), 1);
    EXPECT_EQ(h.i(economicsheader::Stride), 31);
    EXPECT_EQ(f.economics.blocks[2].item(0).text(namedrecord::Name), "R");
    EXPECT_EQ(f.economics.blocks[3].item(0).text(namedrecord::Name), "NO  NAMENO  NAMENO  NAMENO  NAME");
}

// Which UTILITY-RATE owns each BLOCK-CHARGE and RATCHET, and how the
// BLOCK-CHARGEs of one rate are linked.
TEST_F(SystemsData, OwnerAndLinkFaultsOfTheEconomicsCommands)
{
    const struct
    {
        std::string input;
        std::string message; // empty: no economics message at all
    } cases[] = {
        {R"("B" = BLOCK-CHARGE ..
"Rate1" = UTILITY-RATE TYPE = ELECTRICITY
  BLOCK-CHARGES = ( "B" ) ..
"Rate2" = UTILITY-RATE TYPE = ELECTRICITY
  BLOCK-CHARGES = ( "B" ) ..)",
            "is already referenced by Rate1"},
        {R"("R" = RATCHET ..
"B" = BLOCK-CHARGE RATCHETS = ( "R" ) ..
"Rate1" = UTILITY-RATE TYPE = ELECTRICITY
  RATCHETS = ( "R" ) BLOCK-CHARGES = ( "B" ) ..)",
            ""},
        {R"("R" = RATCHET ..
"B" = BLOCK-CHARGE RATCHETS = ( "R" ) ..
"Rate1" = UTILITY-RATE TYPE = ELECTRICITY
  RATCHETS = ( "R" ) ..
"Rate2" = UTILITY-RATE TYPE = ELECTRICITY
  BLOCK-CHARGES = ( "B" ) ..)",
            "cannot also be referenced by B"},
        {R"("B1" = BLOCK-CHARGE TOU-SEASON-LINK = ( "B1" ) ..
"Rate1" = UTILITY-RATE TYPE = ELECTRICITY
  BLOCK-CHARGES = ( "B1" ) ..)",
            "is TOU-SEASON-LINKed to itself"},
        {R"("B1" = BLOCK-CHARGE ..
"B2" = BLOCK-CHARGE TOU-SEASON-LINK = ( "B1" ) ..
"Rate1" = UTILITY-RATE TYPE = ELECTRICITY
  BLOCK-CHARGES = ( "B1", "B2" ) ..)",
            "must both be TOU-SEASON-LINKed"},
        {R"("B2" = BLOCK-CHARGE ..
"B1" = BLOCK-CHARGE TOU-SEASON-LINK = ( "B2" ) ..
"B3" = BLOCK-CHARGE TOU-SEASON-LINK = ( "B1" ) ..
"Rate1" = UTILITY-RATE TYPE = ELECTRICITY
  BLOCK-CHARGES = ( "B1" ) ..
"Rate2" = UTILITY-RATE TYPE = ELECTRICITY
  BLOCK-CHARGES = ( "B2", "B3" ) ..)",
            "which is not included"},
        {R"("B1" = BLOCK-CHARGE TOU-SEASON-LINK = ( "B2" ) ..
"B2" = BLOCK-CHARGE TOU-SEASON-LINK = ( "B1" ) ..
"Rate1" = UTILITY-RATE TYPE = ELECTRICITY
  BLOCK-CHARGES = ( "B1", "B2" ) ..)",
            ""},
        {R"("B" = BLOCK-CHARGE BLOCKS-ARE = CUMULATIVE BLOCKS-1 = ( 100, 100, 50 ) ..
"Rate1" = UTILITY-RATE TYPE = ELECTRICITY
  BLOCK-CHARGES = ( "B" ) ..)",
            "When BLOCKS-ARE CUMULATIVE"},
        {R"("B" = BLOCK-CHARGE BLOCKS-ARE = CUMULATIVE BLOCKS-1 = ( 100, 200 )
  BLOCKS-2 = ( 150 ) ..
"Rate1" = UTILITY-RATE TYPE = ELECTRICITY
  BLOCK-CHARGES = ( "B" ) ..)",
            "When BLOCKS-ARE CUMULATIVE"},
        {R"("B" = BLOCK-CHARGE BLOCK1-TYPE = KWH/KW-LIMITSUM
  BLOCKS-1 = ( 1, 2 ) LIMITS-1 = ( 200, 100 ) ..
"Rate1" = UTILITY-RATE TYPE = ELECTRICITY
  BLOCK-CHARGES = ( "B" ) ..)",
            "When BLOCKx-TYPE = KWH/KW-LIMITSUM"},
        // Owned by nothing: reported when the economics data are built.
        {R"("B" = BLOCK-CHARGE ..
"Rate1" = UTILITY-RATE TYPE = ELECTRICITY
  ..)",
            "is defined, but is not referenced by any UTILITY-RATE."},
        {R"("R" = RATCHET ..
"Rate1" = UTILITY-RATE TYPE = ELECTRICITY
  ..)",
            "R is defined, but is not referenced"},
    };
    for (const auto& c : cases) {
        SystemsProcessor p;
        p.read(kOneSystem + c.input, 0);
        const std::string list = p.listing();
        if (c.message.empty()) {
            EXPECT_EQ(list.find("TOU-SEASON-LINKed"), std::string::npos) << c.input << "\n" << list;
            EXPECT_EQ(list.find("already referenced"), std::string::npos) << c.input << "\n" << list;
            EXPECT_EQ(list.find("*ERROR*"), std::string::npos) << c.input << "\n" << list;
        } else {
            EXPECT_NE(list.find(c.message), std::string::npos) << c.message << "\n" << list;
        }
    }
}

TEST_F(SystemsData, TheFirstRateKeepsAComponentBothName)
{
    read(kOneSystem + R"(
"B" = BLOCK-CHARGE ..
"Rate1" = UTILITY-RATE TYPE = ELECTRICITY
  BLOCK-CHARGES = ( "B" ) ..
"Rate2" = UTILITY-RATE TYPE = ELECTRICITY
  BLOCK-CHARGES = ( "B" ) ..)");
    EXPECT_EQ(ownerOf(ctx, component("B", bdl::Cmd::BLOCK_CHARGE), bdl::Cmd::BLOCK_CHARGE),
        component("Rate1", bdl::Cmd::UTILITY_RATE));
}

TEST_F(SystemsData, TheSystemsParametersBlockHoldsFourWordsAKeyword)
{
    read(kOneSystem + "\nSYSTEMS-PARAMS ..", 0);
    const StdFile f = decoded();
    EXPECT_TRUE(findings(f).empty()) << ::testing::PrintToString(findings(f));
    const Section& block = f.systems.sections[kCommand62];
    EXPECT_EQ(block.count, 1);
    EXPECT_EQ(block.words, ctx.command(bdl::Cmd::SYSTEMS_PARAMS).valueLength());
    for (const std::int32_t w : block.data)
        EXPECT_EQ(w, 0); // its one keyword does not apply: no marker reaches the file
}

// The systems parameters take their command's defaults as they are read:
// nothing checks them later. Their class belongs to that command alone; a
// keyword table that gives it to another stops the run.
TEST_F(SystemsData, TheSystemsParametersTakeTheirDefaultsAsTheyAreRead)
{
    read("SYSTEMS-PARAMS ..");
    EXPECT_EQ(third(0, bdl::Cmd::SYSTEMS_PARAMS, 1), kMarkUnused); // its one keyword's default
    EXPECT_EQ(ctx.command(bdl::Cmd::SYSTEMS_PARAMS).componentCount(), 1);

    test::DataProcessor other;
    other.ctx.commandRow(bdl::Cmd::LOADS_REPORT).processingClass() = bdl::Class::SYSTEMS_PARAMS;
    EXPECT_THROW(other.read("LOADS-REPORT .."), FatalStop);
    EXPECT_EQ(count(other.listing(), "SDL --- JOPSFN =   62 bad value,  should be=   18"), 1) << other.listing();
}

// An imported model holds the default MASTER-METERS once a system (so also a
// zone, which follows one) or plant equipment is read: it comes before that
// command. Meters alone, or an input's own MASTER-METERS ahead of them, need
// none.
TEST(DefaultMasterMeters, ComeWithTheFirstSystemZoneOrEquipment)
{
    struct Case
    {
        const char* what;
        const char* input;
        const char* masterMeters; // the name of the one MASTER-METERS; empty: none
    };
    const Case cases[] = {
        {"a system", R"("Sys" = SYSTEM TYPE = PSZ ..)", "Default MASTER-METERS"},
        {"a pump", R"("P" = PUMP ..)", "Default MASTER-METERS"},
        {"meters alone", R"("EM" = ELEC-METER ..)", ""},
        {"the input's own first", R"("MM" = MASTER-METERS .. "P" = PUMP ..)", "MM"},
        {"loads alone", R"("F1" = FLOOR ..)", ""},
    };
    for (const Case& c : cases) {
        test::DataProcessor p;
        p.read(c.input);
        const std::string name = c.masterMeters;
        EXPECT_EQ(p.ctx.command(bdl::Cmd::MASTER_METERS).componentCount(), name.empty() ? 0 : 1) << c.what;
        if (!name.empty()) {
            EXPECT_NE(p.component(name, bdl::Cmd::MASTER_METERS), 0) << c.what << "\n" << p.listing();
        }
    }
}

TEST_F(SystemsData, ReportOptionsBecomeFlagsOfTheReportArray)
{
    read(kOneSystem + R"(
SYSTEMS-REPORT REPORT-OPTIONS = ( 1, 3 ) ..)",
        0);
    const StdFile f = decoded();
    const WordView h = f.systems.header.view;
    EXPECT_EQ(h.i(systemsheader::IREPRT, 30), 1);
    EXPECT_EQ(h.i(systemsheader::IREPRT, 31), 0);
    EXPECT_EQ(h.i(systemsheader::IREPRT, 32), 1);
    EXPECT_EQ(h.i(systemsheader::IREPRT, 36), 0); // word 37 carries no marker
}

// The reference building: the office of the reading road with systems,
// plant, meters and rates, read by READ_BDL.
struct ReferenceRun : test::BuildingRun
{
    explicit ReferenceRun(const std::function<void(std::string&)>& edit = {})
        : BuildingRun("reference", "reference.inp", edit)
    {
    }
    fs::path stdFile() const { return output(".STD"); }
    std::string listing() const { return test::readFile(output(".BDL")); }
};

// The bytes of the file with the run's date and time masked in the run
// identification of every header that carries it.
std::vector<std::uint8_t> masked(const std::vector<std::uint8_t>& bytes, const StdFile& f)
{
    std::vector<std::uint8_t> out = bytes;
    const auto mask = [&](const Header& h, const Field& runId) {
        if (h.record == 0)
            return;
        const std::size_t at = f.records[h.record - 1].offset + 4 + 4 * static_cast<std::size_t>(runId.word - 1);
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(at), 6 * 4, 0);
    };
    mask(f.loads.header, loadsheader::RunId);
    mask(f.systems.header, systemsheader::RunId);
    mask(f.economics.header, economicsheader::RunId);
    return out;
}

TEST(ReferenceBuilding, ReadsWithoutErrorsToASoundFileTwiceTheSame)
{
    std::vector<std::vector<std::uint8_t>> runs;
    for (int run = 0; run < 2; ++run) {
        ReferenceRun r;
        const std::string list = r.listing();
        EXPECT_EQ(r.result, 0) << list;
        EXPECT_EQ(list.find("*ERROR*"), std::string::npos) << list;
        // The systems, plant and economics steps are all built.
        for (const char* step : {"SYSBUILD", "PLTBUILD", "ECOBUILD", "SYSTEMMOD", "ZONEMOD", "ECOMOD", "CMPBUILD",
                 "SYSPRESET", "PLTPRESET", "processing class 5"})
            EXPECT_EQ(list.find(std::string(step) + " is not built"), std::string::npos) << step;
        std::string error;
        const auto bytes = readFileBytes(r.stdFile().string(), error);
        ASSERT_TRUE(bytes.has_value()) << error;
        const StdFile f = decodeStdFile(*bytes);
        EXPECT_TRUE(SystemsProcessor::findings(f).empty()) << ::testing::PrintToString(SystemsProcessor::findings(f));
        // LOADS, separator, SYSTEMS and PLANT, separator, ECONOMICS.
        EXPECT_GT(f.firstSeparator, f.loads.header.record);
        EXPECT_GT(f.systems.header.record, f.firstSeparator);
        EXPECT_GT(f.secondSeparator, f.plant.header.record);
        EXPECT_EQ(f.economics.markerRecord, f.secondSeparator + 1);
        EXPECT_EQ(f.systems.header.view.i(systemsheader::NSYS), 3);
        EXPECT_EQ(f.systems.header.view.i(systemsheader::NZONE), 4);
        EXPECT_EQ(f.plant.header.view.i(plantheader::PLTCNT, 5), 1); // the cooling tower
        EXPECT_EQ(f.economics.header.view.i(economicsheader::NUR), 2);
        EXPECT_EQ(f.economics.header.view.i(economicsheader::NBC), 1);
        EXPECT_EQ(f.economics.header.view.i(economicsheader::NRA), 1);
        // The blocks carry the values the simulation runs from: the HW pump's
        // HEAD, the HW loop's TYPE and pump, the boiler's TYPE and loop, and
        // the VAV system's HEAT-SOURCE and CONTROL-ZONE.
        namespace P = bdl::Pos;
        const auto plantWord = [&](int i, int block, int position) {
            const Section& s = f.plant.sections[static_cast<std::size_t>(i)];
            const std::size_t at = static_cast<std::size_t>(block * PLTCMD[static_cast<std::size_t>(i)].length +
                plantblock::kFirstValueWord - plantblock::kFirstValuePosition + position - 1);
            return at < s.data.size() ? s.data[at] : -1;
        };
        EXPECT_EQ(plantWord(0, 0, P::PUMP::HEAD), realWord(40.0f));
        EXPECT_EQ(plantWord(1, 0, P::CIRCULATION_LOOP::TYPE), bdl::Code::LOOP_TYPE_HW);
        EXPECT_EQ(plantWord(1, 0, P::CIRCULATION_LOOP::LOOP_PUMP), 1);
        EXPECT_EQ(plantWord(3, 0, P::BOILER::TYPE), bdl::Code::BOILER_TYPE_HW_BOILER);
        EXPECT_EQ(plantWord(3, 0, P::BOILER::HW_LOOP), 1);
        const Section& systems = f.systems.sections[kSystems];
        const std::size_t vav = 2 * static_cast<std::size_t>(f.systems.header.view.i(systemsheader::NSS));
        const auto systemWord = [&](int position) {
            return systems.data[vav + systemblock::kFirstValueWord - systemblock::kFirstValuePosition + position - 1];
        };
        EXPECT_EQ(systemWord(P::SYSTEM::HEAT_SOURCE), bdl::Code::HEAT_SOURCE_HOT_WATER);
        EXPECT_EQ(systemWord(P::SYSTEM::CONTROL_ZONE), systems.data[vav + systemblock::ControlZone.word - 1]);
        EXPECT_GT(systemWord(P::SYSTEM::CONTROL_ZONE), 0);
        runs.push_back(masked(*bytes, f));
    }
    EXPECT_TRUE(runs[0] == runs[1]);
}

// The dump of the reference building's file, read back by block and word
// name: the plant and economics blocks carry the input's values under their
// keywords' names, integers as integers, and nothing is out of range.
TEST(ReferenceBuilding, TheDumpNamesThePlantAndEconomicsValuesOfTheInput)
{
    ReferenceRun r;
    ASSERT_EQ(r.result, 0) << r.listing();
    std::string error;
    const auto bytes = readFileBytes(r.stdFile().string(), error);
    ASSERT_TRUE(bytes.has_value()) << error;
    const StdFile f = decodeStdFile(*bytes);
    const KeywordCatalog keywords = KeywordCatalog::read(TALVANE_BDLKEY_FILE);
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    std::vector<Finding> ranges;
    dumpStdFile(f, &keywords, out, ranges);
    std::rewind(out);
    std::string text;
    char buf[4096];
    while (const std::size_t n = std::fread(buf, 1, sizeof buf, out))
        text.append(buf, n);
    std::fclose(out);
    for (const Finding& x : ranges)
        ADD_FAILURE() << formatFinding(x);
    EXPECT_EQ(text.find("nan"), std::string::npos);

    // Each block of the dump ("    PUMP 1 (word ...)") by its command and
    // the text of its name word; each word line "      24  NAME  type value".
    std::map<std::pair<std::string, std::string>, std::map<std::string, std::pair<std::string, std::string>>> blocks;
    std::string command;
    std::map<std::string, std::pair<std::string, std::string>> words;
    const auto close = [&] {
        if (!command.empty() && words.contains("name"))
            blocks[{command, words["name"].second}] = words;
        words.clear();
    };
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("      ", 0) == 0) {
            std::istringstream w(line);
            std::string at, name, type, value;
            w >> at >> name >> type;
            if (type == "keyword")
                w >> type;
            std::getline(w >> std::ws, value);
            words[name] = {type, value};
        } else if (line.rfind("    ", 0) == 0) {
            close();
            std::istringstream w(line);
            w >> command;
        } else {
            close();
            command.clear();
        }
    }
    close();
    const auto value = [&](const std::string& cmd, const std::string& name, const std::string& keyword) {
        const auto b = blocks.find({cmd, "\"" + name + "\""});
        if (b == blocks.end())
            return std::string("no block ") + cmd + " " + name;
        const auto w = b->second.find(keyword);
        return w == b->second.end() ? std::string("no word ") + keyword : w->second.first + " " + w->second.second;
    };
    namespace C = bdl::Code;
    const struct
    {
        const char* command;
        const char* name;
        const char* keyword;
        std::string expected;
    } cases[] = {
        {"PUMP", "HW Pump", "HEAD", "real 40"},
        {"PUMP", "CHW Pump", "HEAD", "real 60"},
        {"CIRCULATION-LOOP", "CHW Loop", "TYPE", "int " + std::to_string(C::LOOP_TYPE_CHW)},
        {"CIRCULATION-LOOP", "CHW Loop", "LOOP-PUMP", "int 2"}, // the second PUMP
        {"BOILER", "Boiler 1", "TYPE", "int " + std::to_string(C::BOILER_TYPE_HW_BOILER)},
        {"BOILER", "Boiler 1", "HW-LOOP", "int 1"},
        {"RATCHET", "Demand Ratchet", "FRACTION", "real 0.8"},
        {"BLOCK-CHARGE", "Energy Blocks", "BLOCKS-ARE", "int " + std::to_string(C::BLOCKS_ARE_CUMULATIVE)},
        {"UTILITY-RATE", "Electric Rate", "DEMAND-CHG", "real 9.5"},
        {"UTILITY-RATE", "Gas Rate", "ENERGY-CHG", "real 0.9"},
        {"UTILITY-RATE", "Gas Rate", "DEMAND-CHG", "real 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(c.command, c.name, c.keyword), c.expected) << c.command << " " << c.name << " " << c.keyword;
    // The economics header by name.
    EXPECT_NE(text.find("NUR                                      int          2"), std::string::npos);
}

// A RATCHET's FRACTION damaged to 5 in a copy of the file: the dump flags
// the economics block's word by its keyword and range.
TEST(ReferenceBuilding, TheDumpFlagsAnEconomicsValueOutsideItsRange)
{
    ReferenceRun r;
    ASSERT_EQ(r.result, 0) << r.listing();
    std::vector<std::uint8_t> bytes = test::fileBytes(r.stdFile());
    const StdFile sound = decodeStdFile(bytes);
    ASSERT_EQ(sound.economics.blocks.size(), static_cast<std::size_t>(kEconomicsSections));
    const Section& ratchets = sound.economics.blocks[0];
    ASSERT_EQ(ratchets.count, 1);
    const int word =
        economicsblock::kFirstValueWord - economicsblock::kFirstValuePosition + bdl::Pos::RATCHET::FRACTION;
    const std::size_t at = sound.records[ratchets.dataRecord - 1].offset + 4 + 4 * static_cast<std::size_t>(word - 1);
    const float damaged = 5.0f;
    std::memcpy(bytes.data() + at, &damaged, 4);
    const StdFile f = decodeStdFile(bytes);
    const KeywordCatalog keywords = KeywordCatalog::read(TALVANE_BDLKEY_FILE);
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    std::vector<Finding> ranges;
    dumpStdFile(f, &keywords, out, ranges);
    std::fclose(out);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].record, ratchets.dataRecord);
    EXPECT_NE(formatFinding(ranges[0]).find("RATCHET 1 word " + std::to_string(word) + " FRACTION"), std::string::npos)
        << formatFinding(ranges[0]);
    EXPECT_NE(ranges[0].message.find("5 is outside FRACTION's range 0..1"), std::string::npos) << ranges[0].message;
}

TEST(ReferenceBuilding, AnAbortLevelErrorLeavesNoFile)
{
    ReferenceRun r([](std::string& text) {
        const std::string from = "CONTROL-ZONE = \"Conference Zone\"";
        text.replace(text.find(from), from.size(), "CONTROL-ZONE = \"Lobby Zone\"");
    });
    EXPECT_GT(r.result, 0);
    EXPECT_NE(r.listing().find("must be attached to SYSTEM"), std::string::npos) << r.listing();
    EXPECT_FALSE(fs::exists(r.stdFile()));
}

} // namespace
} // namespace parsek
