// Layouts of the report records of the simulation data file (.STD): the
// report array (IREPRT) that every part's header carries, and the LOADS
// data's report blocks and hourly reports.
#pragma once

#include "stdfile/Field.h"
#include "stdfile/LoadsLayout.h"

#include <cstddef>
#include <cstdint>

namespace stdfile {

// The report array IREPRT (37 words): a report command's requests as the
// processor derives them from its keywords. Words are relative to the
// array; each header places the array as one IREPRT field.
namespace reportarray {
inline constexpr int kWords = 37;
inline constexpr IntField Verification = intField("VERIFICATION reports", 1, 15);
inline constexpr IntField Summary = intField("SUMMARY reports", 16, 15);
inline constexpr IntField ReportOptions = intField("REPORT-OPTIONS", 31, 5);
inline constexpr IntField HourlyDataSave = intField("HOURLY-DATA-SAVE", 36);
inline constexpr IntField Rpt37 = intField("*RPT-37", 37);
inline constexpr Field kAll[] = {Verification, Summary, ReportOptions, HourlyDataSave, Rpt37};
static_assert(coversEveryWord(kAll, kWords));
// The requests the processor itself acts on.
inline constexpr IntField Summary5 = intField("SUMMARY report 5", 20);
inline constexpr IntField Summary6 = intField("SUMMARY report 6", 21);
inline constexpr IntField SystemReportWords = intField("SUMMARY report 14: system report words", 29);
inline constexpr IntField ZoneReportWords = intField("SUMMARY report 15: zone-assignment report words", 30);
inline constexpr IntField BuilderDumps = intField("REPORT-OPTIONS 2: builder dumps", 32);
inline constexpr IntField ValueDumps = intField("REPORT-OPTIONS 5: value dumps", 35);
// The word of a report array (its words 1..37 at 0..36) that a field names.
template <class Array> constexpr auto& word(Array& reportArray, const Field& f)
{
    return reportArray[static_cast<std::size_t>(f.word - 1)];
}
} // namespace reportarray

// A report block (13 + n words a REPORT-BLOCK): its name, the kind and number
// of the item its VARIABLE-TYPE names, and its n VARIABLE-LIST entries.
namespace reportblock {
inline constexpr int kFixedWords = kLRBF;
inline constexpr TextField Name = textField("name", 1, 8);
inline constexpr IntField Kind = intField("item kind", 9);
inline constexpr IntField Item = intField("item number", 10);
inline constexpr IntField Spare = intField("spare", 11, 2);
inline constexpr IntField Entries = intField("variables", 13);
inline constexpr Field kAll[] = {Name, Kind, Item, Spare, Entries};
static_assert(coversEveryWord(kAll, kFixedWords));
// The n variable numbers after the fixed words (each the whole part of its
// VARIABLE-LIST entry).
constexpr IntField variables(int n) { return intField("VARIABLE-LIST", kFixedWords + 1, n); }
} // namespace reportblock

// An hourly report (50 + m words an HOURLY-REPORT): its name, its values 1-38
// with references resolved and the intervals 4-13 as rates (1 / interval; 0
// when unset or 0), and the positions of the records of its m report blocks
// in the LOADS data.
namespace hourlyreport {
inline constexpr int kFixedWords = kLHRF;
inline constexpr TextField Name = textField("name", 1, 8);
inline constexpr ValueRun Values = valueRun("HOURLY-REPORT values 1-3", 9, 3, "HOURLY-REPORT", 1);
inline constexpr int kFirstRate = 4, kLastRate = 13; // value positions
inline constexpr RealField Rates = realField("rates of values 4-13", 12, kLastRate - kFirstRate + 1);
inline constexpr ValueRun LaterValues = valueRun("HOURLY-REPORT values 14-38", 22, 25, "HOURLY-REPORT", 14);
inline constexpr IntField Spare = intField("spare", 47, 3);
inline constexpr IntField Blocks = intField("report blocks", 50);
inline constexpr Field kAll[] = {Name, Values, Rates, LaterValues, Spare, Blocks};
static_assert(coversEveryWord(kAll, kFixedWords));
inline constexpr int kValueWords = 38; // values 1-38 at words 9-46
inline constexpr int kFirstValueWord = 9;
// The m positions after the fixed words.
constexpr PointerField blockRecords(int m) { return pointerField("REPORT-BLOCK records", kFixedWords + 1, m); }
} // namespace hourlyreport

} // namespace stdfile
