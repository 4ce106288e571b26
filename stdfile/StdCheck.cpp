/*
 * Checks a decoded simulation data file against the rules of its own layout and collects each
 * contradiction as a finding: section, record, field and message. One checker object takes the
 * LOADS, SYSTEMS, PLANT and ECONOMICS data in that order, and its methods append to one shared
 * list. Within a part the shape of the sections comes first (counts, lengths, items), then the
 * header's counts and running-sum pointers against those sections; LOADS also has its references
 * between records followed. Tests that need a complete item list, a header or a full-length record
 * are skipped when it is absent, so one defect does not lead to reads outside the data. Positions
 * in the file are 1-based, while item offsets and C++ indices are 0-based, which explains the many
 * + 1 and - 1 terms.
 */
#include "stdfile/StdCheck.h"

#include "bdl/BDLKeys.h"
#include "common/Calendar.h"

#include <algorithm>
#include <set>
#include <string>

namespace stdfile {
namespace {

std::string num(long long v) { return std::to_string(v); }

// Callers test the month for 1-12 before they ask for its days, so an out-of-range month from the
// data is not passed on to the calendar.
int daysOfMonth(int month)
{
    // February allows 29: a run period may cover a leap year.
    return talvane::common::calendar::daysInMonth(month, true);
}

// Holds the file by reference and the findings by value, so the file must outlive the checker but
// is left unchanged.
class Checker
{
public:
    // The list starts as a copy of the findings the file already carries, so the result holds
    // those first and the checks' own after them.
    explicit Checker(const StdFile& f) : m_f(f), m_out(f.findings) { }
    std::vector<Finding> run()
    {
        loads();
        systems();
        plant();
        economics();
        // The list is moved out of the member, so a checker object is good for one run.
        return std::move(m_out);
    }

private:
    const StdFile& m_f;
    std::vector<Finding> m_out;

    // Adding a finding does not end a check: the caller goes on unless it returns itself, which it
    // does where later steps would build on the bad value.
    void add(const std::string& section, std::size_t record, const std::string& field, const std::string& message)
    {
        m_out.push_back({section, record, field, message});
    }
    // Reads the section's kind without a null test, so each section handed to the checks must have
    // its kind set.
    static std::string where(const std::string& part, const Section& s)
    {
        return part + " " + std::string(s.kind->name);
    }

    // Count record, data record length and item layout of one section.
    void sectionShape(const std::string& part, const Section& s, bool emptyWordIsZero = true)
    {
        // The tests run from the outside in: count, words, items, then the item contents of
        // construction records. Each early return marks a point after which the next tests would
        // have nothing sound to compare.
        const std::string w = where(part, s);
        if (s.count < 0) {
            add(w, s.countRecord, "N", "negative item count " + num(s.count));
            return;
        }
        // A negative W counts as 0 here, because cast to an unsigned size it would become a huge
        // number. A section without a data record skips the comparison.
        if (s.dataRecord && s.data.size() != std::size_t(s.words < 0 ? 0 : s.words))
            add(w, s.dataRecord, "W",
                "data record has " + num(s.data.size()) + " words, the count record gives W = " + num(s.words));
        // Empty sections still take one word, which is why the running sums further down add 1 for
        // them and why the count x length products are tested for non-empty sections alone.
        if (s.count == 0) {
            if (s.words != 1)
                add(w, s.countRecord, "W", "an empty section is written as (0, 1); W is " + num(s.words));
            else if (emptyWordIsZero && s.data.size() == 1 && s.data[0] != 0)
                add(w, s.dataRecord, "word 1", "an empty section's one word is 0, found " + num(s.data[0]));
            return;
        }
        // Without a full walk the item list is shorter than the count, so the sums and the item
        // tests below would repeat this one defect in other words.
        if (!s.walked) {
            add(w, s.dataRecord, "items",
                "the data do not hold " + num(s.count) + " items of the section's layout (" + num(s.items.size()) +
                    " fit in " + num(s.data.size()) + " words)");
            return;
        }
        const SectionKind& k = *s.kind;
        if (k.rule == ItemRule::Schedules)
            return; // checked with the schedules
        // All items may fit and still leave words over at the end; the sum finds that. Three items
        // of 14 words in a section of 45 give 42 against 45.
        std::size_t total = 0;
        for (const Item& it : s.items)
            total += it.length;
        if (total != s.data.size())
            add(w, s.dataRecord, "W",
                "the " + num(s.count) + " items take " + num(total) + " words, the section has " + num(s.data.size()));
        // The place of the length word tells construction sections from other sections whose items
        // carry their own length.
        if (k.rule == ItemRule::LengthWord && k.lengthWord == construction::Length.word)
            for (std::size_t i = 0; i < s.items.size(); ++i) {
                const auto len = static_cast<long long>(s.items[i].length);
                // This one length is the short construction form; other lengths are taken as
                // response-factor records and must fit the fixed words plus groups of three.
                if (len == kLCONS) {
                    // A U-VALUE construction carries its U-value; a layered one none.
                    const WordView v = s.item(i);
                    // The range test is negated as a whole so that a NaN, for which both
                    // comparisons are false, is reported too.
                    const float u = v.r(construction::GivenUValue);
                    if (v.i(construction::Type) == bdl::Code::CONSTRUCTION_TYPE_U_VALUE && !(u > 0 && u < 1e6))
                        add(w, s.dataRecord, "item " + num(i + 1) + " U-VALUE as given",
                            "a U-VALUE construction needs its U-value above 0, the record holds " + std::to_string(u));
                    continue;
                }
                // With 18 fixed words, a record of 30 words holds (30 - 18) / 3 = 4 terms and its
                // term count must be 4. A record of 31 words leaves a remainder, and one of 18 has
                // no term at all; both are reported as a bad length, and the term count is then
                // not compared.
                const long long terms = (len - construction::kResponseFixedWords) / 3;
                if (len < construction::kResponseFixedWords + 3 || (len - construction::kResponseFixedWords) % 3 != 0)
                    add(w, s.dataRecord, "item " + num(i + 1) + " record length",
                        num(len) + " words: a construction record has 14 or 3m + 18 words");
                else if (const std::int32_t m = s.item(i).i(construction::Terms); m != terms)
                    add(w, s.dataRecord, "item " + num(i + 1) + " term count",
                        num(m) + ", the record's " + num(len) + " words hold " + num(terms) + " terms");
            }
    }

    // Schedule data: headers, range positions and range records.
    void schedules(const std::string& part, const Section& day, const Section& sched)
    {
        // Serves both LOADS and ECONOMICS, whose schedule data have the same layout. It sets the
        // day data against the count, then the headers against the ranges they announce, then the
        // ranges themselves.
        sectionShape(part, day);
        // For an empty schedule section the value of its one word is left open; that it has one
        // word is still required.
        sectionShape(part, sched, false);
        const std::string w = where(part, sched);
        if (day.count == 0 && sched.count != 0)
            add(w, sched.countRecord, "N", "SCHEDULEs without any DAY-SCHEDULE");
        if (day.count > 0 && day.words != kDayDataWords * static_cast<long long>(day.count))
            add(where(part, day), day.countRecord, "W",
                "day data of " + num(day.count) + " DAY-SCHEDULEs take " +
                    num(kDayDataWords * static_cast<long long>(day.count)) + " words, W is " + num(day.words));
        if (sched.count <= 0 || !sched.walked)
            return;
        // Splits the section into its header records and the range records behind them, so the
        // section must have been walked first.
        const ScheduleData d = splitSchedules(sched);
        // Counts the ranges of the headers already passed. It must grow after the position test of
        // a header, since that position depends on the headers before it and not on its own
        // ranges.
        long long ranges = 0;
        const long long dayWords = 24LL * day.count;
        for (std::size_t h = 0; h < d.headers.size(); ++h) {
            const WordView v = d.headers[h];
            const std::string item = "SCHEDULE " + num(h + 1) + " ";
            const int n = v.i(scheduleheader::Ranges);
            // A negative count would spoil each later position and the total length, so the
            // section is given up here.
            if (n < 0) {
                add(w, sched.dataRecord, item + "ranges", "negative range count " + num(n));
                return;
            }
            // The position counts through day data, then all headers, then the ranges at 12 words
            // each. With 2 DAY-SCHEDULEs the day data take 48 words, so the first SCHEDULE's
            // ranges start at 48 + all header words + 1; if it has 4 ranges, the second SCHEDULE's
            // start 48 words later.
            const long long expected =
                dayWords + kScheduleHeaderWords * static_cast<long long>(sched.count) + 12LL * ranges + 1;
            if (v.i(scheduleheader::FirstRange) != expected)
                add(w, sched.dataRecord, item + "first range position",
                    num(v.i(scheduleheader::FirstRange)) + ", the ranges before it place it at " + num(expected));
            if (v.i(scheduleheader::Unused10) != 0 || v.i(scheduleheader::Unused12) != 0)
                add(w, sched.dataRecord, item + "words 10, 12", "are 0 in the layout");
            ranges += n;
        }
        // The length follows from the headers alone. The single ranges are looked at after this
        // total agrees, because otherwise the headers and the range records do not describe the
        // same data.
        const long long lsch =
            kScheduleHeaderWords * static_cast<long long>(sched.count) + kScheduleRangeWords * ranges;
        if (sched.words != lsch) {
            add(w, sched.countRecord, "W",
                "LSCH is " + num(sched.words) + "; " + num(sched.count) + " headers and " + num(ranges) +
                    " ranges take " + num(lsch));
            return;
        }
        for (std::size_t r = 0; r < d.ranges.size(); ++r) {
            const WordView v = d.ranges[r];
            const std::string item = "range " + num(r + 1) + " ";
            const int m = v.i(schedulerange::Month), day1 = v.i(schedulerange::Day);
            // The month comes first because the day's limit is looked up by month; 29 February
            // passes and 30 February does not.
            if (m < 1 || m > 12)
                add(w, sched.dataRecord, item + "month", "THRU month " + num(m) + " is not 1-12");
            else if (day1 < 1 || day1 > daysOfMonth(m))
                add(w, sched.dataRecord, item + "day", "THRU day " + num(day1) + " is not a day of month " + num(m));
            for (int k = 0; k < schedulerange::DayOffsets.count; ++k) {
                const int off = v.i(schedulerange::DayOffsets, k);
                // Offsets are 0-based and point at the first word of a day block. With 3
                // DAY-SCHEDULEs there are 72 words of day data, so 0 is the first block and 72 is
                // already past the end.
                if (off < 0 || off % kDayDataWords != 0 || off >= dayWords)
                    add(w, sched.dataRecord, item + "day offset " + num(k + 1),
                        num(off) + " is not the start of a DAY-SCHEDULE's block in " + num(dayWords) +
                            " words of day data");
            }
        }
    }

    // True when `position` (1-based) is the first word of an item of `s`.
    static bool startsItem(const Section& s, long long position)
    {
        // Items lie in ascending order of their offsets.
        if (position < 1)
            return false;
        // The binary search needs the items in ascending offsets. Positions below 1 are turned
        // away before it, since position - 1 would wrap around as an unsigned number.
        const auto it = std::lower_bound(s.items.begin(), s.items.end(), static_cast<std::size_t>(position - 1),
            [](const Item& a, std::size_t off) { return a.offset < off; });
        // The search gives the first item at or after the offset, so equality must still be
        // tested. With items at offsets 0, 14 and 28, position 15 finds 14 and is a start;
        // position 16 finds 28 and is not; position 40 finds no item. An empty section has no
        // starts.
        return it != s.items.end() && static_cast<long long>(it->offset) + 1 == position;
    }

    // The references are checked even when the header record is absent; the one group of them that
    // needs a header value tests for it itself.
    void loads()
    {
        const LoadsData& L = m_f.loads;
        if (!L.complete())
            return; // the decoder has named what is missing
        // From here on the sections are indexed by their constants without a size test, which
        // relies on the completeness test above.
        const auto& S = L.sections;
        schedules("LOADS", S[kDayData], S[kScheduleData]);
        for (int k = kWeightingFactors; k < kLoadsSectionCount; ++k)
            sectionShape("LOADS", S[k]);
        crossReferences(S);
        if (!L.header.record)
            return;
        header(L.header.view, L.header.record, S);
    }

    // Counts are tested before offsets, and an offset matters where its count is above 0: a wall
    // without windows may hold any window offset. The referring section must be walked; the target
    // is searched as far as its items go.
    void crossReferences(const std::vector<Section>& S)
    {
        // Exterior walls name their windows and doors by 1-based offsets in
        // those sections; the geometry position names a polygon.
        const Section& ew = S[kExteriorWalls];
        if (ew.walked)
            for (std::size_t i = 0; i < ew.items.size(); ++i) {
                const WordView v = ew.item(i);
                const std::string item = "wall " + num(i + 1) + " ";
                // Ties a count field to the offset field it governs and to the section they point
                // into, so windows and doors go through one test.
                struct Ref
                {
                    const Field& first;
                    const Field& count;
                    int section;
                };
                for (const Ref& ref : {Ref{exteriorwall::FirstWindow, exteriorwall::WindowCount, kWindows},
                         Ref{exteriorwall::FirstDoor, exteriorwall::DoorCount, kDoors}}) {
                    const int n = v.i(ref.count), first = v.i(ref.first);
                    const Section& target = S[ref.section];
                    if (n < 0 || n > target.count)
                        add(where("LOADS", ew), ew.dataRecord, item + std::string(ref.count.name),
                            num(n) + " is more than the " + num(target.count) + " records of the " +
                                std::string(target.kind->name) + " section");
                    else if (n > 0 && !startsItem(target, first))
                        add(where("LOADS", ew), ew.dataRecord, item + std::string(ref.first.name),
                            "offset " + num(first) + " is not the start of a record of the " +
                                std::string(target.kind->name) + " section");
                }
                // The polygon reference has no count beside it; its own value 0 stands for no
                // polygon, and the helper lets that pass.
                geometryRef(S, ew, i, v.i(exteriorwall::GeometryPosition));
                if (const int wp = v.i(exteriorwall::WallParameters); wp != 0 && !startsItem(S[kWallParameters], wp))
                    add(where("LOADS", ew), ew.dataRecord, item + std::string(exteriorwall::WallParameters.name),
                        "offset " + num(wp) + " is not the start of a WALL-PARAMETERS record");
            }
        // Windows and doors: their polygon, and their reveal records in the
        // shades section (word 12 is 3 exactly when they have reveals).
        for (int k : {kWindows, kDoors}) {
            const Section& s = S[k];
            if (!s.walked)
                continue;
            for (std::size_t i = 0; i < s.items.size(); ++i) {
                // Door records are read with the window fields as well, so the geometry and reveal
                // words must stay at the same places in both layouts.
                const WordView v = s.item(i);
                geometryRef(S, s, i, v.i(window::GeometryPosition));
                const int reveal = v.i(window::RevealOffset);
                if (v.i(window::RevealKind) != (reveal != 0 ? 3 : 0))
                    add(where("LOADS", s), s.dataRecord, "item " + num(i + 1) + " reveal kind",
                        num(v.i(window::RevealKind)) + ", it is 3 with reveal records and 0 without");
                if (reveal != 0 && !startsItem(S[kShades], reveal))
                    add(where("LOADS", s), s.dataRecord, "item " + num(i + 1) + " first reveal record",
                        "offset " + num(reveal) + " is not the start of a shade record");
            }
        }
        const Section& sp = S[kSpaces];
        if (sp.walked)
            for (std::size_t i = 0; i < sp.items.size(); ++i) {
                const WordView v = sp.item(i);
                const int n = v.i(space::ExteriorWalls), first = v.i(space::FirstExteriorWall);
                if (n < 0 || n > ew.count)
                    add(where("LOADS", sp), sp.dataRecord, "space " + num(i + 1) + " exterior walls",
                        num(n) + " is more than the " + num(ew.count) + " exterior-wall records");
                else if (n > 0 && !startsItem(ew, first))
                    add(where("LOADS", sp), sp.dataRecord, "space " + num(i + 1) + " first exterior-wall record",
                        "offset " + num(first) + " is not the start of an exterior-wall record");
            }
        const Section& ug = S[kUnderground];
        const Section& iwp = S[kInteriorWallPointers];
        const Section& iw = S[kInteriorWalls];
        if (sp.walked)
            for (std::size_t i = 0; i < sp.items.size(); ++i) {
                const WordView v = sp.item(i);
                const std::string item = "space " + num(i + 1) + " ";
                const int n = v.i(space::UndergroundSurfaces), first = v.i(space::FirstUnderground);
                if (n < 0 || n > ug.count)
                    add(where("LOADS", sp), sp.dataRecord, item + "underground surfaces",
                        num(n) + " is more than the " + num(ug.count) + " underground records");
                else if (n > 0 && !startsItem(ug, first))
                    add(where("LOADS", sp), sp.dataRecord, item + "first underground record",
                        "offset " + num(first) + " is not the start of an underground record");
                // These are an ordinal and a count of pointers, not a word offset. With 10
                // pointers in the section, 3 from number 8 end at 8 - 1 + 3 = 10 and fit; 3 from
                // number 9 would end at 11. The sum is taken in 64 bits so that large values
                // cannot overflow.
                const int np = v.i(space::InteriorWallPointers), fp = v.i(space::FirstPointer);
                if (np < 0 || (np > 0 && (fp < 1 || static_cast<long long>(fp) - 1 + np > iwp.count)))
                    add(where("LOADS", sp), sp.dataRecord, item + "interior-wall pointers",
                        num(np) + " pointers from " + num(fp) + " do not lie within the " + num(iwp.count) +
                            " pointers of the pointer section");
            }
        if (iwp.walked)
            for (std::size_t i = 0; i < iwp.items.size(); ++i) {
                // Second step of the way from a space to its interior walls: the space names a run
                // of pointers, and each pointer holds the 1-based offset of a wall record.
                const int p = iwp.item(i).word(1);
                if (!startsItem(iw, p))
                    add(where("LOADS", iwp), iwp.dataRecord, "pointer " + num(i + 1),
                        "offset " + num(p) + " is not the start of an interior-wall record");
            }
        const Section& sh = S[kShades];
        if (sh.walked)
            for (std::size_t i = 0; i < sh.items.size(); ++i) {
                const WordView v = sh.item(i);
                const int kind = v.i(shade::Kind);
                if (kind < 0 || kind > shade::kLastKind)
                    add(where("LOADS", sh), sh.dataRecord, "shade " + num(i + 1) + " kind",
                        num(kind) + " is not a shade kind 0-4");
                geometryRef(S, sh, i, v.i(shade::GeometryPosition));
            }
        const Section& gt = S[kGlassTypes];
        if (gt.walked)
            for (std::size_t i = 0; i < gt.items.size(); ++i) {
                const int panes = gt.item(i).i(glasstype::Panes);
                if (panes < 0 || panes > glasstype::kMaxPanes)
                    add(where("LOADS", gt), gt.dataRecord, "glass type " + num(i + 1) + " panes",
                        num(panes) + " is not within 0-" + num(glasstype::kMaxPanes));
            }
        if (iw.walked)
            for (std::size_t i = 0; i < iw.items.size(); ++i) {
                const WordView v = iw.item(i);
                // The first ordinal must name a space, while the second may be 0 for a wall with
                // no adjacent space. Both are compared with the count of spaces, so this works
                // even if the spaces section could not be walked.
                const int a = v.i(interiorwall::Space), b = v.i(interiorwall::NextSpace);
                if (a < 1 || a > sp.count)
                    add(where("LOADS", iw), iw.dataRecord, "wall " + num(i + 1) + " space ordinal",
                        num(a) + " is not a space of the spaces section (1-" + num(sp.count) + ")");
                if (b < 0 || b > sp.count)
                    add(where("LOADS", iw), iw.dataRecord, "wall " + num(i + 1) + " adjacent space ordinal",
                        num(b) + " is not 0 or a space of the spaces section");
            }
        const Section& rb = S[kReportBlocks];
        const Section& hr = S[kHourlyReports];
        if (hr.walked && rb.walked && m_f.loads.header.record) {
            // Block positions count from the start of the LOADS data, so the base of the
            // report-block section is taken off to get a position within it. With IRB 501 and a
            // first block of 13 + 2 words, position 501 becomes 1 and position 516 becomes 16, the
            // start of the second block.
            const int irb = m_f.loads.header.view.i(loadsheader::IRB);
            for (std::size_t i = 0; i < hr.items.size(); ++i) {
                const WordView v = hr.item(i);
                for (int e = 0; e < v.i(hourlyreport::Blocks); ++e) {
                    // The positions follow the count word directly: word 50 holds the count, word
                    // 51 the first position.
                    const int pos = v.word(hourlyreport::Blocks.word + 1 + e);
                    if (!startsItem(rb, static_cast<long long>(pos) - irb + 1))
                        add(where("LOADS", hr), hr.dataRecord, "report " + num(i + 1) + " block " + num(e + 1),
                            "position " + num(pos) + " is not the start of a report-block record (IRB " + num(irb) +
                                ")");
                }
            }
        }
    }

    // Position 0 passes as no polygon; any other value must be the start of a record in the
    // geometry section. The item index is 0-based and shown from 1 in the message.
    void geometryRef(const std::vector<Section>& S, const Section& s, std::size_t i, int position)
    {
        if (position != 0 && !startsItem(S[kGeometry], position))
            add(where("LOADS", s), s.dataRecord, "item " + num(i + 1) + " geometry position",
                num(position) + " is not the start of a polygon in the geometry section");
    }

    // Compares the header with the sections first, then with itself: constants, run kind, run
    // periods, holidays, design days and, last, the two space lists that follow the fixed words.
    void header(const WordView& h, std::size_t record, const std::vector<Section>& S)
    {
        using namespace loadsheader;
        const std::string w = "LOADS header";
        const int nsp = h.i(NSP);
        // Two lists of NSP words each follow the fixed part, so 10 spaces give 623 + 20 = 643
        // words. A negative NSP counts as 0 in this sum.
        const std::size_t expected = std::size_t(kLoadsHeaderFixedWords) + 2 * std::size_t(nsp < 0 ? 0 : nsp);
        if (h.words().size() != expected) {
            add(w, record, "record length",
                num(h.words().size()) + " words, 623 + 2 x NSP (NSP " + num(nsp) + ") gives " + num(expected));
            // With the fixed words all there the checks can go on despite the wrong length. A
            // shorter record ends here, because the fields below would be read past its end.
            if (h.words().size() < std::size_t(kLoadsHeaderFixedWords))
                return;
        }
        // Counts, base pointers and item lengths, section by section; each
        // base pointer is the previous one plus the words of its section.
        long long base = 1 + static_cast<long long>(S[kDayData].words < 0 ? 0 : S[kDayData].words);
        // Day data are already in the starting value. With 240 words of them the first base is
        // 241, and a section of 100 words puts the next at 341.
        for (int k = 0; k < kLoadsSectionCount; ++k) {
            const Section& s = S[k];
            const SectionKind& kind = *s.kind;
            // A library run writes its LAYERS into the first constructions
            // section and leaves the second one empty.
            const bool libraryLayers = k == kConstructions2 && s.count == 0 && h.i(LDSTYP) == 3;
            if (kind.countField && !libraryLayers && h.i(*kind.countField) != s.count)
                add(w, record, std::string(kind.countField->name),
                    num(h.i(*kind.countField)) + ", the " + std::string(kind.name) + " section holds " + num(s.count));
            if (kind.baseField) {
                // The sum goes on from the sections' words and not from the header's value, so one
                // wrong pointer is reported once and does not shift the expectation for those
                // after it.
                if (h.i(*kind.baseField) != base)
                    add(w, record, std::string(kind.baseField->name),
                        num(h.i(*kind.baseField)) + ", the running sum of the sections before it gives " + num(base));
                base += s.words;
            }
            // LCONS is left out here and tested once after the loop. It is recognised by its
            // address, so the section table must point at this same field object and not at a copy
            // of it.
            if (kind.itemLengthField && h.i(*kind.itemLengthField) != kind.itemWords && kind.itemLengthField != &LCONS)
                add(w, record, std::string(kind.itemLengthField->name),
                    num(h.i(*kind.itemLengthField)) + ", the record length is " + num(kind.itemWords));
        }
        if (h.i(LCONS) != kLCONS)
            add(w, record, "LCONS", num(h.i(LCONS)) + ", the record length is " + num(kLCONS));
        // LENGTH is IHRP plus the hourly-report section's words (the builder's
        // own sum; it counts one word past the last one).
        if (h.i(LENGTH) != base)
            add(w, record, "LENGTH", num(h.i(LENGTH)) + ", IHRP plus the hourly-report words gives " + num(base));
        if (h.i(LMTB) != kLMTB)
            add(w, record, "LMTB", num(h.i(LMTB)) + ", the constant is " + num(kLMTB));
        if (h.i(NITH) != 0)
            add(w, record, "NITH", num(h.i(NITH)) + ", no builder sets it: it is 0");
        if (h.i(NGSHAD) < 0 || h.i(NGSHAD) > h.i(NSHTOT))
            add(w, record, "NGSHAD", num(h.i(NGSHAD)) + " is not within 0..NSHTOT (" + num(h.i(NSHTOT)) + ")");
        const int ldstyp = h.i(LDSTYP);
        if (ldstyp < 1 || ldstyp > 3)
            add(w, record, "LDSTYP", num(ldstyp) + " is not a loads run kind (1-3)");
        else if (ldstyp != 3 && nsp == 0)
            add(w, record, "NSP", "a run that is not a library run has at least one space");
        // NRP includes the design days: NDESDY 2 with NRP 3 means two design days and one real run
        // period.
        const int ndesdy = h.i(NDESDY), nrp = h.i(NRP);
        if (ndesdy < 0 || ndesdy > kDesignDaySlots)
            add(w, record, "NDESDY", num(ndesdy) + " is not within 0.." + num(kDesignDaySlots));
        if (nrp < 0 || nrp > kRunPeriodSlots)
            add(w, record, "NRP", num(nrp) + " is not within 0.." + num(kRunPeriodSlots));
        else if (nrp < ndesdy)
            add(w, record, "NRP", num(nrp) + " is fewer than the " + num(ndesdy) + " design days it includes");
        else if (ldstyp != 3 && nrp == 0)
            add(w, record, "NRP", "no run period and no design day");
        // Each slot of the table is visited, used or not, so leftovers behind the last run period
        // are found as well.
        for (int slot = 0; slot < kRunPeriodSlots; ++slot)
            runPeriod(h, record, slot, slot < nrp);
        for (int set = 0; set < kHolidaySets; ++set) {
            const int n = h.i(HolidayDayCounts, set);
            // The count is the start index of the loops below, so a set with a count out of range
            // is skipped: a negative one would reach back before the set's own dates.
            if (n < 0 || n > kHolidayDates) {
                add(w, record, "holiday day count " + num(set + 1), num(n) + " is not within 0.." + num(kHolidayDates));
                continue;
            }
            // The lists are cleared before they are filled: dates past the
            // count are 0.
            for (const Field& list : {HolidayFirstList, HolidaySecondList})
                for (int d = n; d < kHolidayDates; ++d)
                    if (h.i(list, set * kHolidayDates + d) != 0) {
                        // The lists of all sets lie end to end, hence the index set x dates per
                        // set + date. One finding per list is enough, so the loop stops at the
                        // first date that is set.
                        add(w, record, std::string(list.name) + " " + num(set + 1),
                            "date " + num(d + 1) + " is set beyond the day count " + num(n));
                        break;
                    }
        }
        designDays(h, record, ndesdy, nrp);
        // The lists can be read when the record has the exact length; otherwise the words after
        // the fixed part may be missing or belong elsewhere.
        if (nsp > 0 && h.words().size() == expected) {
            std::set<int> offsets, ordinals;
            for (int i = 0; i < nsp; ++i) {
                // For 10 spaces this list takes words 624-633 and the ordinals' list words
                // 634-643.
                const int off = h.word(kLoadsHeaderFixedWords + 1 + i);
                // The insert stands last, so a value enters the set after it has passed the range
                // tests, and a failed insert means a repeat. NSP different multiples below NSP x
                // kLSPACE can only be all of them, so a list without findings names each space
                // record once.
                if (off < 0 || off % kLSPACE != 0 || off >= static_cast<long long>(nsp) * kLSPACE ||
                    !offsets.insert(off).second)
                    add(w, record, "ISPLST " + num(i + 1),
                        num(off) + " is not the offset of a space record not listed before (multiples of " +
                            num(kLSPACE) + " below " + num(static_cast<long long>(nsp) * kLSPACE) + ")");
                const int ord = h.word(kLoadsHeaderFixedWords + 1 + nsp + i);
                // Same reasoning for the ordinals: NSP different values within 1..NSP name each
                // space once.
                if (ord < 1 || ord > nsp || !ordinals.insert(ord).second)
                    add(w, record, "ISPLOC " + num(i + 1),
                        num(ord) + " is not a space ordinal 1.." + num(nsp) + " not given before");
            }
        }
    }

    // Design days take the first run-period slots with the year of the first
    // real run period (0 without one); a kind-1 design day comes first.
    void designDays(const WordView& h, std::size_t record, int ndesdy, int nrp)
    {
        using namespace loadsheader;
        // Counts out of range have been reported by the caller; here they would lead past the
        // run-period table. Without design days there is nothing to compare.
        if (ndesdy < 1 || ndesdy > kDesignDaySlots || nrp < ndesdy || nrp > kRunPeriodSlots)
            return;
        // Table and field words are both 1-based, so one is subtracted to land on the year of the
        // first slot.
        const int yearWord = RunPeriods.word + runperiod::StartYear.word - 1;
        // The first real run period sits right behind the design days: with NDESDY 2 and NRP 3 it
        // is the slot with index 2, the third.
        const int year = nrp > ndesdy ? h.word(yearWord + kRunPeriodWords * ndesdy) : 0;
        for (int d = 0; d < ndesdy; ++d)
            for (const Field& f : {runperiod::StartYear, runperiod::EndYear})
                if (h.word(RunPeriods.word + kRunPeriodWords * d + f.word - 1) != year)
                    add("LOADS header", record, "run period " + num(d + 1) + " " + std::string(f.name),
                        num(h.word(RunPeriods.word + kRunPeriodWords * d + f.word - 1)) +
                            ", a design day takes the year of the first run period (" + num(year) + ")");
        // The kind is the first word of each design day's row, so the second row's kind lies one
        // row length in. Two days of kind 1 are accepted, as is a single day of another kind.
        if (ndesdy == 2 && h.i(DesignDays, kDesignDayWords) == 1 && h.i(DesignDays, 0) != 1)
            add("LOADS header", record, "design-day table", "a kind-1 design day is second: it comes first");
    }

    // A used slot must hold calendar dates and an unused one zeros in all its words. The years are
    // left to the design-day check.
    void runPeriod(const WordView& h, std::size_t record, int slot, bool used)
    {
        const int base = loadsheader::RunPeriods.word + kRunPeriodWords * slot;
        const std::string name = "run period " + num(slot + 1);
        if (!used) {
            for (int k = 0; k < kRunPeriodWords; ++k)
                if (h.word(base + k) != 0) {
                    add("LOADS header", record, name, "an unused slot is 0");
                    return;
                }
            return;
        }
        // Start and end go through the same test, as pairs of a month field and the day field that
        // depends on it.
        for (const auto& [m, d] : {std::pair{runperiod::StartMonth, runperiod::StartDay},
                 std::pair{runperiod::EndMonth, runperiod::EndDay}}) {
            const int month = h.word(base + m.word - 1), day = h.word(base + d.word - 1);
            if (month < 1 || month > 12)
                add("LOADS header", record, name + " " + std::string(m.name), num(month) + " is not 1-12");
            else if (day < 1 || day > daysOfMonth(month))
                add("LOADS header", record, name + " " + std::string(d.name),
                    num(day) + " is not a day of month " + num(month));
        }
    }

    // The shape is checked for whatever sections are there. The header checks need the full set,
    // because they pick sections by fixed index.
    void systems()
    {
        const SystemsData& Y = m_f.systems;
        for (const Section& s : Y.sections)
            sectionShape("SYSTEMS", s);
        if (Y.sections.size() != kSystemsSectionCount || !Y.header.record)
            return;
        using namespace systemsheader;
        const WordView h = Y.header.view;
        const std::size_t rec = Y.header.record;
        const std::string w = "SYSTEMS header";
        const Section& cf = Y.sections[kCurveFits];
        const Section& zn = Y.sections[kZones];
        const Section& sy = Y.sections[kSystems];
        if (h.i(NCURVE) != cf.count)
            add(w, rec, "NCURVE", num(h.i(NCURVE)) + ", the curve-fit section holds " + num(cf.count));
        if (h.i(NZONE) != zn.count)
            add(w, rec, "NZONE", num(h.i(NZONE)) + ", the zones section holds " + num(zn.count));
        if (h.i(NSYS) != sy.count)
            add(w, rec, "NSYS", num(h.i(NSYS)) + ", the systems section holds " + num(sy.count));
        // An empty section is left out, since its one word would not match a product of 0.
        if (zn.count > 0 && zn.words != static_cast<long long>(h.i(NZONE)) * h.i(NCZD))
            add("SYSTEMS zones", zn.countRecord, "W",
                num(zn.words) + ", NZONE x NCZD gives " + num(static_cast<long long>(h.i(NZONE)) * h.i(NCZD)));
        // The systems section holds a block per system and a further block per zone. With 2
        // systems of 100 words and 5 zones of 30 words it has 200 + 150 = 350 words. The products
        // are taken in 64 bits because the factors come straight from the data.
        const long long t =
            static_cast<long long>(h.i(NSYS)) * h.i(NSS) + static_cast<long long>(h.i(NZD)) * h.i(NZONE);
        if (sy.count > 0 && sy.words != t)
            add("SYSTEMS systems", sy.countRecord, "W", num(sy.words) + ", NSYS x NSS + NZD x NZONE gives " + num(t));
        if (h.i(ICURVE) != 1)
            add(w, rec, "ICURVE", num(h.i(ICURVE)) + ", the curve fits start the systems memory at 1");
        // The parts lie one after another from word 1, an empty one counting its one word. Curve
        // fits of 50 words, zones of 200 and systems of 350 give IZ 51, IS 251 and IP 601.
        const long long iz = 1LL + cf.words, is = iz + zn.words, ip = is + sy.words;
        if (h.i(IZ) != iz)
            add(w, rec, "IZ", num(h.i(IZ)) + ", the running sum gives " + num(iz));
        if (h.i(IS) != is)
            add(w, rec, "IS", num(h.i(IS)) + ", the running sum gives " + num(is));
        if (h.i(IP) != ip)
            add(w, rec, "IP", num(h.i(IP)) + ", the running sum gives " + num(ip));
        // Builds on the header's own IS, and the next test on the header's own LASTW, so a wrong
        // value is reported where it stands and not again in those derived from it. In the numbers
        // above LASTW is 251 + 350 - 1 = 600 and IATT 601.
        if (h.i(LASTW) != static_cast<long long>(h.i(IS)) + t - 1)
            add(w, rec, "LASTW", num(h.i(LASTW)) + ", IS + NSYS x NSS + NZD x NZONE - 1 gives " + num(h.i(IS) + t - 1));
        if (h.i(IATT) != static_cast<long long>(h.i(LASTW)) + 1)
            add(w, rec, "IATT", num(h.i(IATT)) + ", LASTW + 1 gives " + num(h.i(LASTW) + 1LL));
        if (h.i(NPLANT) != 0)
            add(w, rec, "NPLANT", num(h.i(NPLANT)) + ", the systems data carry no plant: 0");
        if (h.i(LPR) != kLPR)
            add(w, rec, "LPR", num(h.i(LPR)) + ", the constant is " + num(kLPR));
        const Section& c62 = Y.sections[kCommand62];
        if (c62.count < 0 || c62.count > 1)
            add("SYSTEMS command-62 block", c62.countRecord, "N", num(c62.count) + ", the block is one or none");
    }

    // Covers the sections of the plant commands and the refrigeration section after them, then the
    // pointers that chain them together, and last the parents of the meters.
    void plant()
    {
        const PlantData& P = m_f.plant;
        for (const Section& s : P.sections)
            sectionShape("PLANT", s);
        if (!P.present || P.sections.size() != kPlantDataSections || !P.header.record)
            return;
        using namespace plantheader;
        const WordView h = P.header.view;
        for (int i = 0; i < kPlantDataSections; ++i) {
            const Section& s = P.sections[i];
            // The product is tested when the counts agree, since a wrong count would make it fail
            // as well. Three PUMP blocks of 155 words must give 465.
            const int n = h.i(PLTCNT, i), len = h.i(PLTLEN, i);
            if (n != s.count)
                add("PLANT header", P.header.record, "PLTCNT " + num(i + 1),
                    num(n) + ", plant section " + num(i + 1) + " holds " + num(s.count));
            else if (n > 0 && s.words != static_cast<long long>(n) * len)
                add("PLANT " + std::string(s.kind->name), s.countRecord, "W",
                    num(s.words) + ", PLTCNT x PLTLEN gives " + num(static_cast<long long>(n) * len));
        }
        refrigeration(P.sections[kRefrigerationSection], h.i(PLTLEN, kRefrigerationSection));
        // Each plant command's pointer is the one before it plus its words
        // (an empty section takes one word); the first follows the systems.
        long long ptr = h.i(PLTPTR, 0);
        // The plant data continue the memory of the systems data, so the first pointer is tied to
        // their last word. Without a systems header the sum simply starts from the pointer as
        // found.
        if (m_f.systems.header.record) {
            const long long sysLast = m_f.systems.header.view.i(systemsheader::LASTW);
            if (ptr != sysLast + 1)
                add("PLANT header", P.header.record, "PLTPTR 0",
                    num(ptr) + ", the systems data end at LASTW " + num(sysLast) + " so it is " + num(sysLast + 1));
        }
        // Pointers are numbered from 0 and counts from 1: the pointer with index i + 1 is where
        // section i + 1 ends and the next begins. If PLTPTR 0 is 1001 and the pumps take 465
        // words, PLTPTR 1 is 1466; an empty section after them makes PLTPTR 2 1467. The last step
        // gives the first word after all sections.
        for (int i = 0; i < kPlantDataSections; ++i) {
            ptr += P.sections[i].words;
            if (h.i(PLTPTR, i + 1) != ptr)
                add("PLANT header", P.header.record, "PLTPTR " + num(i + 1),
                    num(h.i(PLTPTR, i + 1)) + ", the running sum gives " + num(ptr));
        }
        if (h.i(LASTW) != ptr - 1)
            add("PLANT header", P.header.record, "LASTW", num(h.i(LASTW)) + ", the running sum gives " + num(ptr - 1));
        // The rule differs from that of the systems header, where IATT is one more than LASTW.
        if (h.i(IATT) != h.i(LASTW))
            add("PLANT header", P.header.record, "IATT", num(h.i(IATT)) + ", it equals LASTW " + num(h.i(LASTW)));
        // The parent word is above 0 for ELEC-METER and FUEL-METER alone, so the other commands
        // are passed over.
        for (int i = 0; i < kPlantSections; ++i)
            if (const int at = plantblock::meterParentWord(kPlantCommands[i]); at > 0)
                meterParents(P.sections[i], kPlantCommands[i], at);
    }

    // Each meter's parent word is 0 (none) or the ordinal of another meter
    // of its command, and no chain of parents comes back to a meter.
    void meterParents(const Section& s, const PlantCommand& c, int at)
    {
        const int n = s.count;
        // All blocks must be there in full, because the parent words are read by computed index
        // without a further test.
        if (n <= 0 || s.data.size() < std::size_t(n) * std::size_t(c.length))
            return;
        const std::string w = "PLANT " + std::string(c.name);
        std::vector<int> parent(std::size_t(n), 0);
        for (int k = 0; k < n; ++k) {
            // The word number is 1-based within the block. The third ELEC-METER's block starts at
            // index 2 x 577 = 1154, and its parent word lies at - 1 further on.
            const int p = s.data[std::size_t(k) * std::size_t(c.length) + std::size_t(at - 1)];
            // A parent that fails stays 0 in the list, so the walk below ends there and does not
            // index outside the list.
            if (p < 0 || p > n || p == k + 1)
                add(w, s.dataRecord, "parent of meter " + num(k + 1),
                    num(p) + ", it is 0 or the ordinal of another of the " + num(n) + " meters");
            else
                parent[std::size_t(k)] = p;
        }
        for (int k = 1; k <= n; ++k) {
            int p = parent[std::size_t(k - 1)];
            // The step limit is needed for a chain that runs into a loop the meter itself is not
            // part of. With parents 1 to 2, 2 to 3 and 3 to 2, the walk from 1 would circle
            // forever; it stops after 3 steps without a finding, while 2 and 3 each come back to
            // themselves and are reported. A loop through the meter closes in at most n steps.
            for (int steps = 0; p > 0 && p != k && steps < n; ++steps)
                p = parent[std::size_t(p - 1)];
            if (p == k)
                add(w, s.dataRecord, "parent of meter " + num(k), "its parent meters loop back to it");
        }
    }

    // The refrigeration section: blocks of its length, each of a command of
    // the section, the commands in their order and each command's ordinals
    // running 1, 2, ... in its blocks.
    void refrigeration(const Section& s, int length)
    {
        const std::string w = "PLANT refrigeration";
        if (s.count <= 0)
            return;
        // The blocks are cut out by this length and read with the fixed word numbers of the
        // layout, so any other length ends the check.
        if (length != refgblock::kWords) {
            add("PLANT header", m_f.plant.header.record, "PLTLEN " + num(kRefrigerationSection + 1),
                num(length) + ", a refrigeration block has " + num(refgblock::kWords) + " words");
            return;
        }
        // Keeps the place in the command table of the block before, and the ordinal that block
        // should have had.
        std::size_t order = 0;
        int ordinal = 0;
        // Stops at the last block that lies whole within the data; a section cut short has been
        // reported by the shape check.
        for (std::size_t k = 0; k < std::size_t(s.count) && (k + 1) * std::size_t(length) <= s.data.size(); ++k) {
            const WordView b(s.data.subspan(k * std::size_t(length), std::size_t(length)));
            const std::int32_t command = b.i(refgblock::Command);
            const PlantCommand* c = refgblock::commandOf(command);
            // An unknown command has no place in the order, so nothing can be said about the
            // blocks after it.
            if (!c) {
                add(w, s.dataRecord, "block " + num(k + 1) + " command",
                    num(command) + ", not a refrigeration or process-load command");
                return;
            }
            // The lookup returns a pointer into the command table itself, so the difference is the
            // command's place in the fixed order.
            const auto at = std::size_t(c - refgcommand::kAll.data());
            // Going back is an error, but skipping ahead is not: a command without components
            // simply has no blocks.
            if (at < order) {
                add(w, s.dataRecord, "block " + num(k + 1) + " command",
                    std::string(c->name) + " after " + std::string(refgcommand::kAll[order].name) +
                        ": the commands stand in their fixed order");
                return;
            }
            // Two CONDENSER blocks followed by a SUBCOOLER must carry 1, 2 and 1. The expected
            // number comes from counting blocks and not from the ordinals found, so one wrong
            // ordinal does not affect the next.
            ordinal = at == order && k > 0 ? ordinal + 1 : 1;
            order = at;
            if (b.i(refgblock::Ordinal) != ordinal)
                add(w, s.dataRecord, "block " + num(k + 1) + " ordinal",
                    num(b.i(refgblock::Ordinal)) + ", it is " + std::string(c->name) + " " + num(ordinal));
        }
    }

    // The schedules are checked whenever both of their sections are there, and the blocks on their
    // own account; the header comparison needs the schedules and the header record.
    void economics()
    {
        const EconomicsData& E = m_f.economics;
        if (!E.present)
            return;
        if (E.schedules.size() == 2)
            schedules("ECONOMICS", E.schedules[0], E.schedules[1]);
        for (const Section& s : E.blocks)
            sectionShape("ECONOMICS", s);
        if (E.schedules.size() != 2 || !E.header.record)
            return;
        using namespace economicsheader;
        const WordView h = E.header.view;
        const Section& day = E.schedules[0];
        const Section& sch = E.schedules[1];
        const std::string w = "ECONOMICS header";
        if (h.i(NVECT) != day.count)
            add(w, E.header.record, "NVECT", num(h.i(NVECT)) + ", the day data hold " + num(day.count));
        if (h.i(NSCH) != sch.count)
            add(w, E.header.record, "NSCH", num(h.i(NSCH)) + ", the schedule data hold " + num(sch.count));
        if (h.i(LSCH) != sch.words)
            add(w, E.header.record, "LSCH", num(h.i(LSCH)) + ", the schedule data have " + num(sch.words) + " words");
        // The schedule data start right after the day data: 240 words of day data put ISCB at 241.
        if (h.i(ISCB) != static_cast<long long>(day.words) + 1)
            add(w, E.header.record, "ISCB",
                num(h.i(ISCB)) + ", the day data's length + 1 gives " + num(day.words + 1LL));
        if (E.blocks.size() != kEconomicsSections)
            return;
        // The blocks of commands 91, 90, 89, 87, 86 follow the schedules in
        // the economics memory; each has its count, words per block and base.
        struct Block
        {
            const Field& base;
            const Field& count;
            const Field& length;
        };
        // The rows must stand in the same order as the sections in the block list, since one index
        // is used for both.
        const Block blocks[kEconomicsSections] = {
            {IRA, NRA, LRA}, {IBC, NBC, LBC}, {IUR, NUR, LUR}, {IBA, NBA, LBA}, {ICC, NCC, LCC}};
        // Starts from the header's own ISCB, which has been tested above, and then adds the words
        // the sections really have. With ISCB 241 and 100 words of schedules the first block
        // section starts at 341; if that one is empty, the next starts at 342.
        long long base = static_cast<long long>(h.i(ISCB)) + sch.words;
        for (int i = 0; i < kEconomicsSections; ++i) {
            const Section& s = E.blocks[i];
            const Block& b = blocks[i];
            if (h.i(b.base) != base)
                add(w, E.header.record, std::string(b.base.name),
                    num(h.i(b.base)) + ", the running sum gives " + num(base));
            if (h.i(b.count) != s.count)
                add(w, E.header.record, std::string(b.count.name),
                    num(h.i(b.count)) + ", economics block " + num(i + 1) + " holds " + num(s.count));
            else if (s.count > 0 && s.words != static_cast<long long>(s.count) * h.i(b.length))
                add("ECONOMICS economics block", s.countRecord, "W",
                    num(s.words) + ", " + std::string(b.count.name) + " x " + std::string(b.length.name) + " gives " +
                        num(static_cast<long long>(s.count) * h.i(b.length)));
            base += s.words;
        }
        // After the loop the sum is the first word behind the last block section, so the last word
        // in use is one less.
        if (h.i(LastWord) != base - 1)
            add(w, E.header.record, "last word", num(h.i(LastWord)) + ", the running sum gives " + num(base - 1));
    }
};

} // namespace

// The checker lives for this one call, and the returned list is independent of the file.
std::vector<Finding> checkStdFile(const StdFile& file) { return Checker(file).run(); }

} // namespace stdfile
