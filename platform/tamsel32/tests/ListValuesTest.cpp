// List values as the processor's reader stores them (a SCHEDULE's periods
// and a HOLIDAYS command's dates), read back element by element through the
// component model and Modax32, edited through the processor's expression
// engine, and written back as BDL text.
#include "OfficeFixture.h"

#include "bdl/BDLKeys.h"
#include "modax/BdlWriter.h"
#include "modax/Modax32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace tamsel::testing;

constexpr int kSchedule = bdl::Cmd::SCHEDULE;
constexpr int kWeekSchedule = bdl::Cmd::WEEK_SCHEDULE;
constexpr int kHolidays = bdl::Cmd::HOLIDAYS;

// A SCHEDULE written in its period form (the reader builds its three lists
// itself) and HOLIDAYS written with keyword lists (the reader moves them
// from its side table behind the component).
constexpr char kLists[] = R"("D1" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..
"W1" = WEEK-SCHEDULE TYPE = FRACTION (ALL) "D1" ..
"W2" = WEEK-SCHEDULE TYPE = FRACTION (ALL) "D1" ..
"S" = SCHEDULE TYPE = FRACTION
   THRU MAR 31 "W1" THRU SEP 30 "W2" THRU DEC 31 "W1" ..
"H" = HOLIDAYS TYPE = ALTERNATE MONTHS = ( 1, 7, 12 ) DAYS = ( 1, 4, 25 ) ..
)";

class ListValues : public OfficeModel
{
protected:
    void SetUp() override
    {
        OfficeModel::SetUp();
        std::ifstream in(dir.path() / "office.inp");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        text.insert(text.find("END .."), kLists);
        std::ofstream(dir.path() / "lists.inp") << text;
        ASSERT_EQ(read("lists.inp"), 0);
        Modax_SetBlockSource(&GetBDLStruct);
        ASSERT_EQ(Modax32_Init(""), 1);
    }

    static int referenceOf(int command, const char* name)
    {
        return TamselGetReferenceIndex(command, positionNamed(command, name), 0);
    }

    // The elements of a list keyword, read one at a time through the
    // component model until a read delivers nothing.
    static std::vector<std::int32_t> elements(int command, const char* keyword, int reference)
    {
        std::vector<std::int32_t> out;
        const int k = keywordNamed(command, keyword);
        for (int e = 0; e < 100; ++e) {
            std::int32_t w = 0;
            if (TamselRetrieveData(command, k, &w, reference, e, 0, -1, -1, -1, 0, 2) == 0)
                break;
            out.push_back(w);
        }
        return out;
    }
    static std::vector<std::int32_t> numbers(std::initializer_list<float> values)
    {
        std::vector<std::int32_t> out;
        for (const float v : values)
            out.push_back(std::bit_cast<std::int32_t>(v));
        return out;
    }
    static int symbolOf(int command, const char* name)
    {
        return BDLComRefToSymbolIndex(command, referenceOf(command, name), 0, 0, 0, 0);
    }
};

TEST_F(ListValues, ReadListsComeBackElementByElement)
{
    const int s = referenceOf(kSchedule, "S");
    const int h = referenceOf(kHolidays, "H");
    ASSERT_GT(s, 0);
    ASSERT_GT(h, 0);
    const int w1 = symbolOf(kWeekSchedule, "W1"), w2 = symbolOf(kWeekSchedule, "W2");
    ASSERT_GT(w1, 0);
    ASSERT_GT(w2, 0);
    struct Case
    {
        int command;
        const char* keyword;
        int reference;
        std::vector<std::int32_t> given;
    };
    const Case cases[] = {
        {kSchedule, "MONTH", s, numbers({3, 9, 12})},
        {kSchedule, "DAY", s, numbers({31, 30, 31})},
        {kSchedule, "WEEK-SCHEDULES", s, {w1, w2, w1}},
        {kHolidays, "MONTHS", h, numbers({1, 7, 12})},
        {kHolidays, "DAYS", h, numbers({1, 4, 25})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(elements(c.command, c.keyword, c.reference), c.given);
        const int k = keywordNamed(c.command, c.keyword);
        const int position = c.command == kSchedule ? positionNamed(kSchedule, "S") : positionNamed(kHolidays, "H");
        // Modax32 counts the elements in use and the allocated ones.
        EXPECT_EQ(Modax_ArrayOrListMaxOrNumDefined(c.command, k, 0, 0, 0, position, 0), 3);
        EXPECT_EQ(Modax_ArrayOrListMaxOrNumDefined(c.command, k, 1, 0, 0, position, 0), 3);
    }
}

// An element stored through the processor's engine lands where the reader
// put the list: the other elements stay, and the BDL text written from the
// model carries the new value among the read ones.
TEST_F(ListValues, AnEditedElementKeepsTheReadOnes)
{
    const int s = referenceOf(kSchedule, "S");
    ASSERT_GT(s, 0);
    const int month = keywordNamed(kSchedule, "MONTH");
    const float june = 6;
    ASSERT_NE(TamselSetData(kSchedule, month, &june, s, 0, 0, 1, 5, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(elements(kSchedule, "MONTH", s), numbers({3, 6, 12}));
    EXPECT_EQ(elements(kSchedule, "DAY", s), numbers({31, 30, 31}));

    const auto written = dir.path() / "written.inp";
    WriteBDLToFile(written.c_str(), 0, 0);
    std::ifstream in(written);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bdl = text.str();
    const auto at = bdl.find("\"S\" = SCHEDULE");
    ASSERT_NE(at, std::string::npos) << bdl;
    const std::string schedule = bdl.substr(at, bdl.find("..", at) - at);
    EXPECT_NE(schedule.find("( 3, 6, 12 )"), std::string::npos) << schedule;
    EXPECT_NE(schedule.find("( 31, 30, 31 )"), std::string::npos) << schedule;
}

} // namespace
