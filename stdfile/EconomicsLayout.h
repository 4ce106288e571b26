// Layouts of the ECONOMICS data of the simulation data file (.STD): its
// start marker, the schedule data (as the LOADS data's), one section of
// component blocks per economics command and the header record.
#pragma once

#include "stdfile/Field.h"
#include "stdfile/ReportLayout.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace stdfile {

// The start-marker record: one integer.
inline constexpr std::int32_t kEconomicsMarker = 123456;
namespace economicsmarker {
inline constexpr Field Marker = intField("start marker", 1);
inline constexpr Field kAll[] = {Marker};
inline constexpr int kWords = 1;
} // namespace economicsmarker

// The economics commands in file order.
inline constexpr int kEconomicsSections = 5;
inline constexpr std::array<std::string_view, kEconomicsSections> kEconomicsCommands = {
    "RATCHET", "BLOCK-CHARGE", "UTILITY-RATE", "BASELINE", "COMPONENT-COST"};

// An economics block (the words per block of its command, 8 + its value-array
// length): the component's name ("NO  NAME" four times when it has none),
// then its values 1..L.
namespace economicsblock {
inline constexpr int kNameWords = 8;
inline constexpr Field Name = textField("name", 1, kNameWords);
inline constexpr int kFirstValueWord = 9, kFirstValuePosition = 1;
// The values of a block of `words` words of `command`.
constexpr Field values(std::string_view command, int words)
{
    return valueRun("values", kFirstValueWord, words - kNameWords, command, kFirstValuePosition);
}
constexpr std::array<Field, 2> fields(std::string_view command, int words) { return {Name, values(command, words)}; }
} // namespace economicsblock

// The ECONOMICS header record: the run identification, the title, the
// pointers, counts and block lengths of the schedule data and of each
// economics command, the BLOCK-CHARGE stride, IREPRT and the last word.
namespace economicsheader {
inline constexpr Field RunHeading = textField("run heading", 1, 7);
inline constexpr Field RunNumber = realField("run number", 8);
inline constexpr Field RunSpare = intField("spare", 9, 2);
inline constexpr Field Title = textField("run title", 11, 50);
inline constexpr Field ISCB = pointerField("ISCB", 61);
inline constexpr Field NVECT = intField("NVECT", 62);
inline constexpr Field NSCH = intField("NSCH", 63);
inline constexpr Field LSCH = intField("LSCH", 64);
inline constexpr Field IUR = pointerField("IUR", 65);
inline constexpr Field NUR = intField("NUR", 66);
inline constexpr Field LUR = intField("LUR", 67);
inline constexpr Field IBC = pointerField("IBC", 68);
inline constexpr Field NBC = intField("NBC", 69);
inline constexpr Field LBC = intField("LBC", 70);
inline constexpr Field IRA = pointerField("IRA", 71);
inline constexpr Field NRA = intField("NRA", 72);
inline constexpr Field LRA = intField("LRA", 73);
inline constexpr Field IBA = pointerField("IBA", 74);
inline constexpr Field NBA = intField("NBA", 75);
inline constexpr Field LBA = intField("LBA", 76);
inline constexpr Field ICC = pointerField("ICC", 77);
inline constexpr Field NCC = intField("NCC", 78);
inline constexpr Field LCC = intField("LCC", 79);
inline constexpr Field Stride = intField("BLOCK-CHARGE stride", 80);
inline constexpr Field IREPRT = intField("IREPRT", 81, reportarray::kWords);
inline constexpr Field LastWord = pointerField("last word", 118);
inline constexpr Field kAll[] = {RunHeading, RunNumber, RunSpare, Title, ISCB, NVECT, NSCH, LSCH, IUR, NUR, LUR, IBC,
    NBC, LBC, IRA, NRA, LRA, IBA, NBA, LBA, ICC, NCC, LCC, Stride, IREPRT, LastWord};
inline constexpr int kWords = 118;
static_assert(coversEveryWord(kAll, kWords));
inline constexpr Field RunId = intField("run identification", 1, 10);
// Words between the runs of one block of a BLOCK-CHARGE's values.
inline constexpr std::int32_t kBlockChargeStride = 31;
} // namespace economicsheader

} // namespace stdfile
