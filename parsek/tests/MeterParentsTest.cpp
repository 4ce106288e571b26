// The parent meter of each ELEC-METER and FUEL-METER in the simulation data
// file: the ordinal of the meter its parent keyword names, among the meters
// of its own command; a parent chain that loops or crosses to the other kind
// of meter is refused naming the meter.
#include "data/PlantData.h"
#include "stdfile/StdCheck.h"

#include "DataFixture.h"

#include <filesystem>

namespace parsek {
namespace {

namespace fs = std::filesystem;
using namespace stdfile;

struct MeterProcessor : test::DataProcessor
{
    bool stdWritten()
    {
        ctx.reader.streams.close(kStreamStandardData);
        return fs::exists(stdPath()) && fs::file_size(stdPath()) > 0;
    }
};

const std::string kBuilding = R"(
RUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..
"F1" = FLOOR ..
"S1" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 ..
"Sys" = SYSTEM TYPE = PSZ ..
"C1" = ZONE TYPE = CONDITIONED SPACE = "S1" ..
)";

// The word of a meter block's position, 0-based in its section's data.
std::size_t wordOf(int section, int block, int position)
{
    return static_cast<std::size_t>(block * PLTCMD[static_cast<std::size_t>(section)].length +
        plantblock::kFirstValueWord - plantblock::kFirstValuePosition + position - 1);
}

// Three levels of each kind, a child named ahead of its parent: each block's
// parent word is its parent's ordinal among its command's meters, the middle
// meters keep their multipliers, and the checker finds the words sound.
TEST(MeterParents, ThreeLevelTreesCarryTheirParentOrdinals)
{
    MeterProcessor p;
    // The input's own MASTER-METERS ahead of the system, which would
    // otherwise bring in the default one.
    p.read(R"("MM" = MASTER-METERS MSTR-ELEC-METER = "Top"
   MSTR-FUEL-METER = "GTop" ..)" +
            kBuilding + R"(
"Leaf" = ELEC-METER TYPE = BUILDING ELEC-METER = "Mid" ..
"Top" = ELEC-METER TYPE = UTILITY ..
"Mid" = ELEC-METER TYPE = BUILDING ELEC-METER = "Top"
   METER-MULTIPLIER = 3 ..
"GTop" = FUEL-METER TYPE = NATURAL-GAS ..
"GMid" = FUEL-METER TYPE = NATURAL-GAS FUEL-METER = "GTop"
   METER-MULTIPLIER = 2 ..
"GLeaf" = FUEL-METER TYPE = NATURAL-GAS FUEL-METER = "GMid" ..)",
        0);
    const std::string list = p.listing();
    EXPECT_EQ(p.count(list, "*ERROR*"), 0) << list;
    const StdFile f = p.decoded();
    for (const Finding& finding : checkStdFile(f))
        EXPECT_NE(finding.section.rfind("PLANT", 0), 0u) << formatFinding(finding);
    namespace P = bdl::Pos;
    const int elec = 12, fuel = 13; // the sections of the two meter commands
    ASSERT_EQ(PLTCMD[elec].kind, bdl::Cmd::ELEC_METER);
    ASSERT_EQ(PLTCMD[fuel].kind, bdl::Cmd::FUEL_METER);
    const Section& em = f.plant.sections[elec];
    const Section& fm = f.plant.sections[fuel];
    ASSERT_EQ(em.count, 3);
    ASSERT_EQ(fm.count, 3);
    const struct
    {
        const char* what;
        const Section& section;
        std::size_t at;
        Word expected;
    } cases[] = {
        {"Leaf's parent Mid", em, wordOf(elec, 0, P::ELEC_METER::ELEC_METER), 3},
        {"Top has none", em, wordOf(elec, 1, P::ELEC_METER::ELEC_METER), 0},
        {"Mid's parent Top", em, wordOf(elec, 2, P::ELEC_METER::ELEC_METER), 2},
        {"Mid's multiplier", em, wordOf(elec, 2, P::ELEC_METER::METER_MULTIPLIER), realWord(3.0f)},
        {"GTop has none", fm, wordOf(fuel, 0, P::FUEL_METER::FUEL_METER), 0},
        {"GMid's parent GTop", fm, wordOf(fuel, 1, P::FUEL_METER::FUEL_METER), 1},
        {"GLeaf's parent GMid", fm, wordOf(fuel, 2, P::FUEL_METER::FUEL_METER), 2},
        {"GMid's multiplier", fm, wordOf(fuel, 1, P::FUEL_METER::METER_MULTIPLIER), realWord(2.0f)},
    };
    for (const auto& c : cases) {
        ASSERT_LT(c.at, c.section.data.size()) << c.what;
        EXPECT_EQ(c.section.data[c.at], c.expected) << c.what;
    }
    // The checker refuses parent words the simulation could not follow: an
    // ordinal past the meters, a meter its own parent, a loop of two.
    const struct
    {
        const char* what;
        int block;
        Word parent;
        const char* message;
    } damages[] = {
        {"past the meters", 0, 4, "4, it is 0 or the ordinal of another of the 3 meters"},
        {"its own parent", 1, 2, "2, it is 0 or the ordinal of another of the 3 meters"},
        {"a loop of two", 1, 3, "its parent meters loop back to it"},
    };
    for (const auto& d : damages) {
        StdFile damaged = f;
        std::vector<Word> words(em.data.begin(), em.data.end());
        words[wordOf(elec, d.block, P::ELEC_METER::ELEC_METER)] = d.parent;
        damaged.plant.sections[elec].data = words;
        std::string found;
        for (const Finding& finding : checkStdFile(damaged))
            found += formatFinding(finding) + "\n";
        EXPECT_NE(found.find("PLANT ELEC-METER"), std::string::npos) << d.what << "\n" << found;
        EXPECT_NE(found.find(d.message), std::string::npos) << d.what << "\n" << found;
    }
    // The layout names the same word.
    EXPECT_EQ(
        plantblock::meterParentWord(PLTCMD[elec]) - 1, static_cast<int>(wordOf(elec, 0, P::ELEC_METER::ELEC_METER)));
    EXPECT_EQ(
        plantblock::meterParentWord(PLTCMD[fuel]) - 1, static_cast<int>(wordOf(fuel, 0, P::FUEL_METER::FUEL_METER)));
}

// Parent chains the simulation cannot meter: an error naming the meter, and
// no data file.
TEST(MeterParents, LoopsAndParentsOfTheOtherKindAreRefused)
{
    const struct
    {
        const char* what;
        std::string meters;
        std::vector<std::string> messages;
    } cases[] = {
        {"a meter its own parent", R"("A" = ELEC-METER TYPE = BUILDING ELEC-METER = "A" ..)",
            {"ELEC-METER A: its parent meters loop back to it"}},
        {"two meters each the other's parent", R"(
"A" = ELEC-METER TYPE = BUILDING ELEC-METER = "B" ..
"B" = ELEC-METER TYPE = BUILDING ELEC-METER = "A" ..)",
            {"ELEC-METER A: its parent meters loop back to it", "ELEC-METER B: its parent meters loop back to it"}},
        {"a loop of three fuel meters under a sound one", R"(
"G1" = FUEL-METER TYPE = NATURAL-GAS FUEL-METER = "G3" ..
"G2" = FUEL-METER TYPE = NATURAL-GAS FUEL-METER = "G1" ..
"G3" = FUEL-METER TYPE = NATURAL-GAS FUEL-METER = "G2" ..
"G4" = FUEL-METER TYPE = NATURAL-GAS FUEL-METER = "G1" ..)",
            {"FUEL-METER G1: its parent meters loop back to it", "FUEL-METER G2: its parent meters loop back to it",
                "FUEL-METER G3: its parent meters loop back to it"}},
        {"an electric meter under a fuel meter", R"(
"G" = FUEL-METER TYPE = NATURAL-GAS ..
"E" = ELEC-METER TYPE = BUILDING ELEC-METER = "G" ..)",
            {"REFERENCED ON LINE 8 AS A FUEL-METER"}},
        {"an electric meter naming a fuel meter defined after it", R"(
"E" = ELEC-METER TYPE = BUILDING ELEC-METER = "G" ..
"G" = FUEL-METER TYPE = NATURAL-GAS ..)",
            {"REFERENCED ON LINE 8 AS A ELEC-METER"}},
    };
    for (const auto& c : cases) {
        MeterProcessor p;
        p.read(kBuilding + c.meters, 0);
        const std::string list = p.listing();
        for (const std::string& m : c.messages)
            EXPECT_NE(list.find(m), std::string::npos) << c.what << ": " << m << "\n" << list;
        EXPECT_GT(p.ctx.reader.diag.abortCount, 0) << c.what << "\n" << list;
        EXPECT_FALSE(p.stdWritten()) << c.what;
    }
}

} // namespace
} // namespace parsek
