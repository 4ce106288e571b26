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
inline constexpr IntField Marker = intField("start marker", 1);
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
inline constexpr TextField Name = textField("name", 1, kNameWords);
inline constexpr int kFirstValueWord = 9, kFirstValuePosition = 1;
// The values of a block of `words` words of `command`.
constexpr ValueRun values(std::string_view command, int words)
{
    return valueRun("values", kFirstValueWord, words - kNameWords, command, kFirstValuePosition);
}
constexpr std::array<Field, 2> fields(std::string_view command, int words) { return {Name, values(command, words)}; }
} // namespace economicsblock

// The ECONOMICS header record: the run identification, the title, the
// pointers, counts and block lengths of the schedule data and of each
// economics command, the BLOCK-CHARGE stride, IREPRT and the last word.
namespace economicsheader {
inline constexpr TextField RunHeading = textField("run heading", 1, 7);
inline constexpr RealField RunNumber = realField("run number", 8);
inline constexpr IntField RunSpare = intField("spare", 9, 2);
inline constexpr TextField Title = textField("run title", 11, 50);
inline constexpr PointerField ISCB = pointerField("ISCB", 61);
inline constexpr IntField NVECT = intField("NVECT", 62);
inline constexpr IntField NSCH = intField("NSCH", 63);
inline constexpr IntField LSCH = intField("LSCH", 64);
inline constexpr PointerField IUR = pointerField("IUR", 65);
inline constexpr IntField NUR = intField("NUR", 66);
inline constexpr IntField LUR = intField("LUR", 67);
inline constexpr PointerField IBC = pointerField("IBC", 68);
inline constexpr IntField NBC = intField("NBC", 69);
inline constexpr IntField LBC = intField("LBC", 70);
inline constexpr PointerField IRA = pointerField("IRA", 71);
inline constexpr IntField NRA = intField("NRA", 72);
inline constexpr IntField LRA = intField("LRA", 73);
inline constexpr PointerField IBA = pointerField("IBA", 74);
inline constexpr IntField NBA = intField("NBA", 75);
inline constexpr IntField LBA = intField("LBA", 76);
inline constexpr PointerField ICC = pointerField("ICC", 77);
inline constexpr IntField NCC = intField("NCC", 78);
inline constexpr IntField LCC = intField("LCC", 79);
inline constexpr IntField Stride = intField("BLOCK-CHARGE stride", 80);
inline constexpr IntField IREPRT = intField("IREPRT", 81, reportarray::kWords);
inline constexpr PointerField LastWord = pointerField("last word", 118);
inline constexpr Field kAll[] = {RunHeading, RunNumber, RunSpare, Title, ISCB, NVECT, NSCH, LSCH, IUR, NUR, LUR, IBC,
    NBC, LBC, IRA, NRA, LRA, IBA, NBA, LBA, ICC, NCC, LCC, Stride, IREPRT, LastWord};
inline constexpr int kWords = 118;
static_assert(coversEveryWord(kAll, kWords));
inline constexpr IntField RunId = intField("run identification", 1, 10);
// Words between the runs of one block of a BLOCK-CHARGE's values.
inline constexpr std::int32_t kBlockChargeStride = 31;
} // namespace economicsheader

} // namespace stdfile
