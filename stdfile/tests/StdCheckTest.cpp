// Fixtures are written here word by word from the file's layouts (not by the
// processor's writers), then damaged one fault at a time.
#include "stdfile/StdCheck.h"

#include "bdlfile/Framing.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace stdfile;

namespace {

using Words = std::vector<std::int32_t>;

std::int32_t real(float v) { return std::bit_cast<std::int32_t>(v); }
std::int32_t chars(const char (&s)[5])
{
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
        w |= std::uint32_t(static_cast<unsigned char>(s[i])) << (8 * i);
    return static_cast<std::int32_t>(w);
}

// A LOADS part built section by section; `bytes()` frames it and adds the
// separators and, unless dropped, the header.
struct Fixture
{
    std::vector<std::pair<Words, Words>> sections; // count record, data record
    Words header;
    bool withHeader = true;
    std::vector<Words> systemsAndPlant; // records between the separators
    std::vector<Words> afterSeparators; // economics and functions

    static std::pair<Words, Words> empty() { return {{0, 1}, {0}}; }

    // The empty builders of a library run: twenty empty sections, header of
    // 623 words with the base pointers each one word on.
    static Fixture emptyLibraryRun()
    {
        Fixture f;
        for (int k = 0; k < 20; ++k)
            f.sections.push_back(empty());
        f.header.assign(623, 0);
        f.rebase(); // ISCB 2, IWFB 3, ... IHRP 20, LENGTH 21
        const int lengths[] = {35, 14, 136, 15, 333, 112, 144, 48, 272, 67, 17, 13, 50, 57};
        for (int i = 0; i < 14; ++i)
            f.header[41 + i] = lengths[i]; // words 42-55
        f.header[374] = 3; // LDSTYP: library run
        f.header[377] = 7; // LMTB
        return f;
    }

    // One DAY-SCHEDULE, one SCHEDULE with two THRU ranges, one space of one
    // floor and one run period.
    static Fixture oneSpace()
    {
        Fixture f = emptyLibraryRun();
        Words day(24, real(1.0f));
        f.sections[0] = {{1, 24}, day};
        Words sched(37, 0);
        for (int w = 0; w < 8; ++w)
            sched[w] = chars("SCH ");
        sched[8] = 2; // ranges
        sched[10] = 38; // 24 + 13 + 1
        sched[12] = 1; // TYPE
        sched[13] = 6, sched[14] = 30; // THRU JUN 30, every day type day-schedule 1
        sched[25] = 12, sched[26] = 31; // THRU DEC 31
        f.sections[1] = {{1, 37}, sched};
        Words sp(272, 0);
        for (int w = 0; w < 8; ++w)
            sp[w] = chars("ROOM");
        f.sections[14] = {{1, 272}, sp};
        Words fl(17, 0);
        f.sections[16] = {{1, 17}, fl};
        f.rebase();
        f.header.resize(623 + 2);
        f.header[1] = 1; // NVECT
        f.header[2] = 1; // NSCHED
        f.header[14] = 1; // NSP
        f.header[17] = 1; // NFL
        f.header[283] = 1; // NRP
        const Words period = {1, 1, 2025, 12, 31, 2025};
        std::copy(period.begin(), period.end(), f.header.begin() + 284);
        f.header[374] = 1; // LDSTYP: ordinary run
        f.header[623] = 0; // ISPLST
        f.header[624] = 1; // ISPLOC
        return f;
    }

    // Base pointers and LENGTH as running sums of the sections' W.
    void rebase()
    {
        static const int baseWord[20] = {0, 23, 24, 25, 26, 27, 28, 39, 29, 30, 31, 32, 33, 34, 35, 36, 38, 37, 40, 41};
        int base = 1 + sections[0].first[1];
        for (int k = 1; k < 20; ++k) {
            header[baseWord[k] - 1] = base;
            base += sections[k].first[1];
        }
        header[0] = base;
    }

    std::vector<std::uint8_t> bytes() const
    {
        std::vector<std::uint8_t> out;
        for (const auto& [c, d] : sections) {
            bdlkey::appendWordFrame<std::uint8_t>(out, c);
            bdlkey::appendWordFrame<std::uint8_t>(out, d);
        }
        if (withHeader)
            bdlkey::appendWordFrame<std::uint8_t>(out, header);
        const Words sep = {0, 0};
        bdlkey::appendWordFrame<std::uint8_t>(out, sep);
        for (const Words& r : systemsAndPlant)
            bdlkey::appendWordFrame<std::uint8_t>(out, r);
        bdlkey::appendWordFrame<std::uint8_t>(out, sep);
        for (const Words& r : afterSeparators)
            bdlkey::appendWordFrame<std::uint8_t>(out, r);
        return out;
    }
};

std::vector<Finding> check(const std::vector<std::uint8_t>& bytes) { return checkStdFile(decodeStdFile(bytes)); }

std::string joined(const std::vector<Finding>& fs)
{
    std::string s;
    for (const Finding& f : fs)
        s += formatFinding(f) + "\n";
    return s;
}

TEST(StdDecode, EmptyBuildersGiveFortyOneLoadsRecordsAndAConsistentFile)
{
    const auto bytes = Fixture::emptyLibraryRun().bytes();
    const StdFile f = decodeStdFile(bytes);
    ASSERT_TRUE(f.loads.complete());
    EXPECT_EQ(f.loads.header.record, 41u);
    EXPECT_EQ(f.loads.header.view.words().size(), 623u);
    EXPECT_EQ(f.firstSeparator, 42u);
    EXPECT_EQ(f.secondSeparator, 43u);
    EXPECT_EQ(f.loads.header.view.i(loadsheader::IHRP), 20);
    EXPECT_TRUE(checkStdFile(f).empty()) << joined(checkStdFile(f));
}

TEST(StdDecode, SchedulesAndSpaceDecodeIntoNamedFields)
{
    const auto bytes = Fixture::oneSpace().bytes();
    const StdFile f = decodeStdFile(bytes);
    ASSERT_TRUE(f.loads.complete());
    EXPECT_TRUE(checkStdFile(f).empty()) << joined(checkStdFile(f));
    const ScheduleData d = splitSchedules(f.loads.sections[kScheduleData]);
    ASSERT_EQ(d.headers.size(), 1u);
    ASSERT_EQ(d.ranges.size(), 2u);
    EXPECT_EQ(d.headers[0].text(scheduleheader::Name), "SCH SCH SCH SCH SCH SCH SCH SCH");
    EXPECT_EQ(d.headers[0].i(scheduleheader::FirstRange), 38);
    EXPECT_EQ(d.ranges[1].i(schedulerange::Month), 12);
    EXPECT_EQ(d.ranges[1].i(schedulerange::Day), 31);
    EXPECT_EQ(f.loads.sections[kSpaces].item(0).text(space::Name), "ROOMROOMROOMROOMROOMROOMROOMROOM");
    const WordView h = f.loads.header.view;
    EXPECT_EQ(h.words().size(), 625u); // 623 + 2 x NSP
    EXPECT_EQ(h.i(loadsheader::ISCB), 25);
    EXPECT_EQ(h.i(loadsheader::IWFB), 62);
    EXPECT_EQ(h.word(loadsheader::RunPeriods.word + runperiod::EndDay.word - 1), 31);
}

TEST(StdCheck, DesignDaysBeforeRunPeriodsAreSound)
{
    // A kind-1 design day first, then a kind-2 one, then the run period;
    // both design days carry the run period's year, FEB 28 clamped.
    Fixture f = Fixture::oneSpace();
    f.header[21] = 2, f.header[283] = 3; // NDESDY, NRP
    const Words slots = {7, 21, 2025, 7, 21, 2025, 2, 28, 2025, 3, 1, 2025, 1, 1, 2025, 12, 31, 2025};
    std::copy(slots.begin(), slots.end(), f.header.begin() + 284);
    f.header[249] = 1, f.header[249 + 17] = 2;
    EXPECT_TRUE(check(f.bytes()).empty()) << joined(check(f.bytes()));
}

TEST(StdCheck, LibraryRunLayersLeaveTheSecondConstructionsSectionEmpty)
{
    Fixture f = Fixture::emptyLibraryRun();
    Words layers(14, 0);
    layers[8] = 14;
    f.sections[4] = {{1, 14}, layers};
    f.header[5] = 1; // NCONS
    f.rebase();
    EXPECT_TRUE(check(f.bytes()).empty()) << joined(check(f.bytes()));
    f.header[374] = 1; // not a library run: both sections hold every construction
    EXPECT_NE(joined(check(f.bytes())).find("constructions without inside film section holds 0"), std::string::npos);
}

// Each case damages the sound one-space file in one place; the finding must
// name the section and the field.
struct Damage
{
    const char* name;
    void (*apply)(Fixture&);
    const char* section;
    const char* field;
};

const Damage kDamages[] = {
    {"header count differs", [](Fixture& f) { f.header[14] = 2; }, "LOADS header", "NSP"},
    {"base pointer off by one", [](Fixture& f) { f.header[24] += 1; }, "LOADS header", "IWPB"},
    {"LENGTH wrong", [](Fixture& f) { f.header[0] += 1; }, "LOADS header", "LENGTH"},
    {"item length constant wrong", [](Fixture& f) { f.header[49] = 271; }, "LOADS header", "LSPACE"},
    {"W differs from the data record", [](Fixture& f) { f.sections[16].second.pop_back(); }, "LOADS floors", "W"},
    {"section words not count x length",
        [](Fixture& f) {
            f.sections[16].first[1] = 18;
            f.sections[16].second.push_back(0);
            f.rebase();
        },
        "LOADS floors", "W"},
    {"empty section not (0, 1)",
        [](Fixture& f) {
            f.sections[5].first[1] = 2;
            f.sections[5].second.push_back(0);
            f.rebase();
        },
        "LOADS constructions without inside film", "W"},
    {"empty section word not 0", [](Fixture& f) { f.sections[3].second[0] = 9; }, "LOADS WALL-PARAMETERS", "word 1"},
    {"first range position", [](Fixture& f) { f.sections[1].second[10] = 37; }, "LOADS schedule data",
        "SCHEDULE 1 first range position"},
    {"range count does not fit LSCH", [](Fixture& f) { f.sections[1].second[8] = 3; }, "LOADS schedule data", "W"},
    {"THRU month out of range", [](Fixture& f) { f.sections[1].second[13] = 13; }, "LOADS schedule data",
        "range 1 month"},
    {"THRU day past the month", [](Fixture& f) { f.sections[1].second[14] = 31; }, "LOADS schedule data",
        "range 1 day"},
    {"day offset outside the day data", [](Fixture& f) { f.sections[1].second[15] = 24; }, "LOADS schedule data",
        "range 1 day offset 1"},
    {"run periods overflow", [](Fixture& f) { f.header[283] = 16; }, "LOADS header", "NRP"},
    {"design days overflow", [](Fixture& f) { f.header[21] = 3; }, "LOADS header", "NDESDY"},
    {"holiday list overflow", [](Fixture& f) { f.header[378] = 61; }, "LOADS header", "holiday day count 1"},
    {"run period month", [](Fixture& f) { f.header[284] = 0; }, "LOADS header", "run period 1 start month"},
    {"unused run period slot set", [](Fixture& f) { f.header[290] = 1; }, "LOADS header", "run period 2"},
    {"ISPLST not a space offset", [](Fixture& f) { f.header[623] = 5; }, "LOADS header", "ISPLST 1"},
    {"ISPLOC out of range", [](Fixture& f) { f.header[624] = 2; }, "LOADS header", "ISPLOC 1"},
    {"header shorter than 623 + 2 NSP", [](Fixture& f) { f.header.pop_back(); }, "LOADS header", "record length"},
    {"holiday date past its count", [](Fixture& f) { f.header[502 + 60] = 1225; }, "LOADS header",
        "holiday first list 2"},
    {"design day with its own year",
        [](Fixture& f) {
            f.header[21] = 1, f.header[283] = 2; // NDESDY, NRP
            const Words slots = {7, 21, 1999, 7, 21, 1999, 1, 1, 2025, 12, 31, 2025};
            std::copy(slots.begin(), slots.end(), f.header.begin() + 284);
        },
        "LOADS header", "run period 1 start year"},
    {"kind-1 design day second",
        [](Fixture& f) {
            f.header[21] = 2, f.header[283] = 2;
            const Words slots = {1, 21, 0, 1, 21, 0, 7, 21, 0, 7, 21, 0};
            std::copy(slots.begin(), slots.end(), f.header.begin() + 284);
            f.header[249] = 2, f.header[249 + 17] = 1; // design-day value 1 of slots 1 and 2
        },
        "LOADS header", "design-day table"},
    {"loads run kind", [](Fixture& f) { f.header[374] = 4; }, "LOADS header", "LDSTYP"},
    {"header missing", [](Fixture& f) { f.withHeader = false; }, "LOADS header", ""},
    {"count record of 3 words", [](Fixture& f) { f.sections[6].first.push_back(0); }, "LOADS glass types",
        "count record"},
    {"space names an exterior wall that is not there", [](Fixture& f) { f.sections[14].second[8] = 1; }, "LOADS spaces",
        "space 1 exterior walls"},
};

TEST(StdCheck, EachDamageIsReportedWithSectionRecordAndField)
{
    for (const Damage& d : kDamages) {
        Fixture f = Fixture::oneSpace();
        d.apply(f);
        const auto findings = check(f.bytes());
        bool found = false;
        for (const Finding& x : findings)
            found = found || (x.section == d.section && x.field == d.field && x.record > 0);
        EXPECT_TRUE(found) << d.name << ":\n" << joined(findings);
    }
}

TEST(StdCheck, TruncatedOrDamagedFramingIsReportedNeverThrown)
{
    const auto sound = Fixture::oneSpace().bytes();
    for (std::size_t cut = 0; cut < sound.size(); cut += 37) {
        const std::vector<std::uint8_t> part(sound.begin(), sound.begin() + std::ptrdiff_t(cut));
        const auto findings = check(part);
        EXPECT_FALSE(findings.empty()) << "cut at " << cut;
    }
    auto damaged = sound;
    damaged[4 + 8] ^= 0x01; // closing length of record 1
    const auto findings = check(damaged);
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings.front().section, "framing");
    EXPECT_EQ(findings.front().record, 1u);
    EXPECT_NE(findings.front().message.find("closing length"), std::string::npos);
}

TEST(StdCheck, VariableItemsMustFillTheirSection)
{
    // Two report blocks of 3 and 5 variables (34 words), an hourly report
    // naming both by position, and a construction of 3m + 18 words.
    Fixture f = Fixture::oneSpace();
    Words rb(34, 0);
    rb[12] = 3;
    rb[16 + 12] = 5;
    f.sections[18] = {{2, 34}, rb};
    Words cons(21, 0);
    cons[8] = 21, cons[13] = 1; // one term
    f.sections[4] = {{1, 21}, cons};
    f.sections[5] = {{1, 21}, cons};
    f.header[5] = 1; // NCONS
    f.header[19] = 2; // NRB
    f.rebase();
    const int irb = f.header[39];
    Words hr(52, 0);
    hr[49] = 2;
    hr[50] = irb;
    hr[51] = irb + 16;
    f.sections[19] = {{1, 52}, hr};
    f.header[20] = 1; // NHRP
    f.rebase();
    EXPECT_TRUE(check(f.bytes()).empty()) << joined(check(f.bytes()));

    Fixture bad = f;
    bad.sections[19].second[51] = irb + 15;
    EXPECT_NE(joined(check(bad.bytes())).find("report 1 block 2"), std::string::npos);
    bad = f;
    bad.sections[4].second[8] = 20; // not 14 nor 3m + 18; does not fill W either
    EXPECT_NE(joined(check(bad.bytes())).find("LOADS constructions with inside film"), std::string::npos);
    for (const std::int32_t terms : {0, 2, 2147483647, -2147483647 - 1}) {
        bad = f;
        bad.sections[5].second[13] = terms; // more or fewer terms than the record holds
        const std::string out = joined(check(bad.bytes()));
        EXPECT_NE(out.find("LOADS constructions without inside film, record 12, item 1 term count: " +
                      std::to_string(terms) + ", the record's 21 words hold 1 terms"),
            std::string::npos)
            << out;
    }
    bad = f;
    bad.sections[18].second[12] = 40; // a count that runs past the data
    EXPECT_NE(joined(check(bad.bytes())).find("items"), std::string::npos);
}

// A 4-vertex wall (10 x 3) at geometry word 1 holding a window at word 14
// whose three reveals follow: NGEO 5, LGEO 65.
Fixture wallWithWindow()
{
    Fixture f = Fixture::oneSpace();
    auto rectangle = [](Words& g, float w, float h) {
        g.push_back(4);
        for (const auto& [x, z] : {std::pair{0.f, 0.f}, {w, 0.f}, {w, h}, {0.f, h}})
            g.insert(g.end(), {real(x), real(0.f), real(z)});
    };
    Words geo;
    rectangle(geo, 10, 3);
    for (int p = 0; p < 4; ++p)
        rectangle(geo, 2, 1.5f);
    f.sections[8] = {{5, 65}, geo};
    Words win(333, 0);
    win[8] = 14; // geometry position
    f.sections[10] = {{1, 333}, win};
    Words ew(144, 0);
    ew[8] = 1; // geometry position
    ew[11] = 1, ew[12] = 1; // first window record, windows
    f.sections[12] = {{1, 144}, ew};
    f.sections[14].second[8] = 1, f.sections[14].second[9] = 1; // the space's exterior walls
    f.header[7] = 5; // NGEO
    f.header[10] = 1; // NWIN
    f.header[12] = 1; // NEW
    f.rebase();
    return f;
}

TEST(StdDecode, GeometryPolygonsAndTheirReferences)
{
    const Fixture f = wallWithWindow();
    const StdFile d = decodeStdFile(f.bytes());
    EXPECT_TRUE(checkStdFile(d).empty()) << joined(checkStdFile(d));
    const Section& geo = d.loads.sections[kGeometry];
    ASSERT_EQ(geo.items.size(), 5u);
    EXPECT_EQ(geo.items[1].offset + 1, 14u);
    EXPECT_EQ(geo.items[2].offset + 1, 27u);
    const auto wall = polygonVertices(geo.item(0));
    ASSERT_EQ(wall.size(), 4u);
    EXPECT_FLOAT_EQ(wall[2].x, 10.f);
    EXPECT_FLOAT_EQ(wall[2].z, 3.f);

    Fixture bad = f;
    bad.sections[10].second[8] = 15; // inside the window's polygon
    EXPECT_NE(joined(check(bad.bytes())).find("item 1 geometry position"), std::string::npos);
    bad = f;
    bad.sections[10].second[10] = 1; // reveals named, but no shade records and no kind 3
    const std::string reveals = joined(check(bad.bytes()));
    EXPECT_NE(reveals.find("item 1 reveal kind"), std::string::npos) << reveals;
    EXPECT_NE(reveals.find("item 1 first reveal record"), std::string::npos) << reveals;
    bad = f;
    bad.sections[12].second[11] = 2; // not the start of a window record
    EXPECT_NE(joined(check(bad.bytes())).find("wall 1 first window record"), std::string::npos);
    bad = f;
    bad.sections[8].second[13] = 5; // a vertex count that runs past the data
    EXPECT_NE(joined(check(bad.bytes())).find("LOADS geometry, record 18, items"), std::string::npos);
}

// SYSTEMS with one zone and one system, PLANT with one block in its first
// section, ECONOMICS with one UTILITY-RATE, and one compiled function.
Fixture wholeFile()
{
    Fixture f = Fixture::oneSpace();
    Words sys(111, 0);
    sys[0] = 10, sys[1] = 1, sys[2] = 1; // LASTW, NZONE, NSYS
    sys[4] = 3, sys[5] = 2, sys[6] = 4, sys[7] = 500; // NCZD, NZD, NSS, LPR
    sys[8] = 2, sys[9] = 5, sys[10] = 11, sys[11] = 11, sys[12] = 1; // IZ, IS, IP, IATT, ICURVE
    f.systemsAndPlant = {{0, 1}, {0}, {1, 3}, Words(3, 0), {1, 6}, Words(6, 0), {0, 1}, {0}, sys};
    f.systemsAndPlant.push_back({1, 5});
    f.systemsAndPlant.push_back(Words(5, 0));
    for (int i = 1; i < 19; ++i) {
        f.systemsAndPlant.push_back({0, 1});
        f.systemsAndPlant.push_back({0});
    }
    // The refrigeration section: a CONDENSER and a REFG-SYSTEM naming it.
    const int rb = refgblock::kWords;
    Words refg(std::size_t(2 * rb), 0);
    refg[8] = 102, refg[9] = 1; // command, ordinal
    refg[std::size_t(rb) + 8] = 100, refg[std::size_t(rb) + 9] = 1;
    refg[std::size_t(rb) + 23] = 1; // its CONDENSER
    f.systemsAndPlant.push_back({2, 2 * rb});
    f.systemsAndPlant.push_back(refg);
    Words plant(114, 0);
    plant[0] = 33 + 2 * rb, plant[1] = 33 + 2 * rb; // LASTW, IATT
    plant[39] = 11; // PLTPTR 0
    for (int i = 1; i <= 19; ++i)
        plant[39 + i] = 15 + i; // PLTPTR i
    plant[59] = 34 + 2 * rb; // PLTPTR 20
    plant[64] = 1, plant[89] = 5; // PLTCNT 1, PLTLEN 1
    plant[83] = 2, plant[108] = rb; // PLTCNT 20, PLTLEN 20
    f.systemsAndPlant.push_back(plant);
    Words eco(118, 0);
    eco[60] = 2, eco[63] = 1; // ISCB, LSCH
    eco[64] = 5, eco[65] = 1, eco[66] = 10; // IUR, NUR, LUR
    eco[67] = 4, eco[70] = 3, eco[73] = 15, eco[76] = 16; // IBC, IRA, IBA, ICC
    eco[117] = 16; // last word
    f.afterSeparators = {{123456}, {0, 1}, {0}, {0, 1}, {0}, {0, 1}, {0}, {0, 1}, {0}, {1, 10}, Words(10, 0), {0, 1},
        {0}, {0, 1}, {0}, eco, {5, 3}, {7, 8, 9}};
    return f;
}

TEST(StdDecode, SystemsPlantEconomicsAndFunctionsFollowTheLoads)
{
    const Fixture f = wholeFile();
    const StdFile d = decodeStdFile(f.bytes());
    EXPECT_TRUE(checkStdFile(d).empty()) << joined(checkStdFile(d));
    EXPECT_EQ(d.systems.sections.size(), 4u);
    EXPECT_EQ(d.systems.header.view.i(systemsheader::IP), 11);
    EXPECT_TRUE(d.plant.present);
    ASSERT_EQ(d.plant.sections.size(), 20u);
    EXPECT_EQ(d.plant.sections[kRefrigerationSection].count, 2);
    EXPECT_TRUE(d.economics.present);
    EXPECT_EQ(d.economics.blocks.size(), 5u);
    EXPECT_EQ(d.economics.header.view.i(economicsheader::NUR), 1);
    ASSERT_EQ(d.functions.size(), 1u);
    EXPECT_EQ(d.functions[0].length, 3);

    struct Case
    {
        int part; // 0 between the separators, 1 after them
        std::size_t record;
        std::size_t word;
        const char* field;
    };
    for (const Case& c : {Case{0, 8, 9, "IS"}, Case{0, 8, 0, "LASTW"}, Case{0, 8, 13, "NCURVE"},
             Case{0, 49, 44, "PLTPTR 5"}, Case{0, 49, 64, "PLTCNT 1"}, Case{0, 49, 108, "PLTLEN 20"},
             Case{0, 48, std::size_t(refgblock::kWords) + 8, "block 2 command"},
             Case{0, 48, std::size_t(refgblock::kWords) + 9, "block 2 ordinal"}, Case{1, 15, 64, "IUR"},
             Case{1, 15, 117, "last word"}, Case{1, 15, 65, "NUR"}}) {
        Fixture bad = f;
        (c.part ? bad.afterSeparators : bad.systemsAndPlant)[c.record][c.word] += 1;
        const std::string out = joined(check(bad.bytes()));
        EXPECT_NE(out.find(std::string(", ") + c.field + ":"), std::string::npos) << c.field << "\n" << out;
    }
    Fixture bad = f;
    bad.afterSeparators.back().pop_back(); // function body shorter than L
    EXPECT_NE(joined(check(bad.bytes())).find("functions"), std::string::npos);
}

// The command's tests and the fuzz target read sample files made from these
// fixtures; they must stay equal (STDCHECK_WRITE_CORPUS=1 rewrites them after
// a layout change).
TEST(StdCheck, SampleFilesEqualTheFixtures)
{
    auto truncated = Fixture::oneSpace().bytes();
    truncated.resize(truncated.size() - 1000);
    const std::pair<const char*, std::vector<std::uint8_t>> samples[] = {
        {"minimal.std", Fixture::emptyLibraryRun().bytes()},
        {"onespace.std", Fixture::oneSpace().bytes()},
        {"whole.std", wholeFile().bytes()},
        {"geometry.std", wallWithWindow().bytes()},
        {"truncated.std", truncated},
    };
    const bool rewrite = std::getenv("STDCHECK_WRITE_CORPUS") != nullptr;
    for (const auto& [name, bytes] : samples) {
        const std::string path = std::string("../fuzz/corpus/") + name;
        if (rewrite)
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::string error;
        const auto onDisk = readFileBytes(path, error);
        ASSERT_TRUE(onDisk) << error;
        EXPECT_EQ(*onDisk, bytes) << name;
    }
}

} // namespace
