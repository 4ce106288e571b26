// The generated constants header and the keyword table file come from one
// source: the numbers the code uses must be those the file holds.
#include "bdl/BDLKeys.h"
#include "tools/bdlkeyc/tests/TestTables.h"

#include <gtest/gtest.h>

namespace {

using bdltest::english;

// Compares constants compiled in from the generated header with the dictionary that english()
// supplies, so a header and a table file from different sources show up as a mismatch. Most checks
// look the same item up by name or number in the dictionary; a few pin a literal number instead,
// which also catches a change that moves both sides together.
TEST(GeneratedHeader, AgreesWithTheFile)
{
    const auto& d = english();
    EXPECT_EQ(bdl::kNumCommands, d.numCommands());
    EXPECT_EQ(bdl::kPredefinedSymbolRows, d.image().lengths.symbolRows);
    const struct
    {
        int number;
        const char* name;
    } commands[] = {{bdl::Cmd::SPACE, "SPACE"}, {bdl::Cmd::EXTERIOR_WALL, "EXTERIOR-WALL"},
        {bdl::Cmd::POLYGON, "POLYGON"}, {bdl::Cmd::RESET_SCHEDULE, "RESET-SCHEDULE"},
        {bdl::Cmd::GLASS_TYPE_CODE, "GLASS-TYPE-CODE"}, {bdl::Cmd::HIDDEN_RESERVED_29, "*RESERVED-29"}};
    // Looking up by number and comparing names also shows the spelling rule: hyphens become
    // underscores, and the leading * of *RESERVED-29 becomes HIDDEN_.
    for (const auto& c : commands)
        EXPECT_EQ(d.command(c.number)->name, c.name);
    EXPECT_EQ(bdl::Kind::GLASS_TYPE, d.command(bdl::Cmd::GLASS_TYPE)->row().kindCode());
    EXPECT_EQ(bdl::Class::SET_DEFAULT, d.command(bdl::Cmd::SET_DEFAULT)->row().processingClass());
    EXPECT_EQ(bdl::ValueLength::DAY_SCHEDULE, d.command(bdl::Cmd::DAY_SCHEDULE)->row().valueLength());
    EXPECT_EQ(bdl::List::SCHEDULE_TYPE, 142);
    EXPECT_EQ(bdl::Row::SWITCH_CONTROL_NONE, d.symbolIndex(bdl::List::SWITCH_CONTROL, "NONE"));
    EXPECT_EQ(bdl::Row::INT_WALL_TYPE_AIR, 861);
    // Row constants are symbol indexes, while Code constants need the further step through
    // symbolCode.
    EXPECT_EQ(bdl::Code::ZONE_TYPE_PLENUM, d.symbolCode(d.symbolIndex(bdl::List::ZONE_TYPE, "PLENUM")));
    EXPECT_EQ(bdl::Row::C_SCHEDULE_TYPE_2, d.symbolIndex(bdl::List::C_SCHEDULE_TYPE, "2"));
    EXPECT_EQ(bdl::Row::ALL_VERIFICATION, d.symbolIndex(99, "ALL-VERIFICATION"));
    EXPECT_EQ(bdl::Pos::SPACE::ZONE_TYPE, bdltest::position(d, bdl::Cmd::SPACE, "ZONE-TYPE"));
    EXPECT_EQ(bdl::Pos::WINDOW::OVERHANG_ANGLE, bdltest::position(d, bdl::Cmd::WINDOW, "OVERHANG-ANGLE"));
    // The slash in AREA/PERSON becomes an underscore as well.
    EXPECT_EQ(bdl::Pos::SPACE::AREA_PERSON, bdltest::position(d, bdl::Cmd::SPACE, "AREA/PERSON"));
    EXPECT_EQ(bdl::Pos::POLYGON::V120, 358);
    EXPECT_EQ(bdl::KwNum::SYSTEM::CONTROL_ZONE, 373);
    EXPECT_EQ(bdl::KwNum::ZONE::SPACE, 144);
}

} // namespace
