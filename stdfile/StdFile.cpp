/*
 * Decodes a simulation data file from raw bytes into records, sections and a list of findings.
 * decodeStdFile cuts the bytes into framed records of 32-bit words, then Parser goes through them
 * once, front to back, and gives each its meaning mainly from its place in the sequence. The kind
 * tables tell walkItems how a section's data divides into items. Sections hold views of the stored
 * records' words, so the record list must be complete and stay unchanged once parsing starts.
 * Problems become findings beside whatever could be decoded, and polygonVertices and
 * splitSchedules later draw finer structure out of the results.
 */
#include "stdfile/StdFile.h"

#include "bdlfile/Framing.h"
#include "common/FileFunctions.h"

#include <algorithm>
#include <bit>

namespace stdfile {

// Builds "section, record N, field: message", leaving out the parts that are not set. Record
// numbers start at 1, so 0 is free to mean that no single record is concerned. A finding for
// "SYSTEMS zones", record 12, field "count record" prints as "SYSTEMS zones, record 12, count
// record: ...".
std::string formatFinding(const Finding& f)
{
    std::string s = f.section.empty() ? std::string("file") : f.section;
    if (f.record)
        s += ", record " + std::to_string(f.record);
    if (!f.field.empty())
        s += ", " + f.field;
    return s + ": " + f.message;
}

std::int32_t WordView::word(int oneBased) const
{
    // A position outside the record reads as 0 instead of failing, so a caller that must tell an
    // absent word from a stored zero has to check the length itself.
    if (oneBased < 1 || std::size_t(oneBased) > m_words.size())
        return 0;
    return m_words[std::size_t(oneBased - 1)];
}

// The word's bits are reinterpreted, not converted: a stored 0x3F800000 reads as 1.0, not as
// 1065353216.0.
float WordView::r(const Field& f, int element) const { return std::bit_cast<float>(i(f, element)); }

std::string WordView::text(const Field& f) const
{
    std::string s;
    for (int k = 0; k < f.count; ++k) {
        const auto w = static_cast<std::uint32_t>(i(f, k));
        for (int b = 0; b < 4; ++b) {
            // Characters are packed lowest byte first: the word 0x00004241 gives 'A', 'B' and two
            // zero bytes, which become blanks and are trimmed below, leaving "AB". Going through
            // uint32_t keeps the shift free of sign extension.
            const char c = static_cast<char>((w >> (8 * b)) & 0xFF);
            // Zero bytes count as padding; any other byte outside printable ASCII shows as '?', so
            // the text keeps one character per byte until the trailing blanks are cut.
            s += (c >= 32 && c < 127) ? c : (c == 0 ? ' ' : '?');
        }
    }
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

namespace {

using namespace loadsheader;

// Row order is file order: Parser reads the LOADS sections by index, and loadsSectionKind uses the
// same index, so a row moved or inserted shifts the meaning of each section after it. After the
// name and rule come the item's fixed words, the 1-based position of its length or count word, and
// the words per counted entry, as walkItems uses them.
constexpr SectionKind kLoadsKinds[kLoadsSectionCount] = {
    {"day data", ItemRule::Fixed, kDayDataWords, 0, 1, dayschedule::kAll, &NVECT, nullptr, nullptr},
    {"schedule data", ItemRule::Schedules, 0, 0, 1, scheduleheader::kAll, &NSCHED, &ISCB, nullptr},
    {"weighting factors", ItemRule::Fixed, kLWF, 0, 1, weightingfactor::kAll, &NWF, &IWFB, &LWF},
    {"WALL-PARAMETERS", ItemRule::LengthWord, 0, wallparameters::Length.word, 1, wallparameters::kAll, &NWPAR, &IWPB,
        nullptr},
    {"constructions with inside film", ItemRule::LengthWord, 0, construction::Length.word, 1, construction::kAll,
        &NCONS, &ICB1, &LCONS},
    {"constructions without inside film", ItemRule::LengthWord, 0, construction::Length.word, 1, construction::kAll,
        &NCONS, &ICB2, &LCONS},
    {"glass types", ItemRule::Fixed, kLGT, 0, 1, glasstype::kAll, &NGT, &IGTB, &LGT},
    {"window layers", ItemRule::Fixed, kLWINL, 0, 1, windowlayer::kAll, &NWL, &IWLB, &LWINL},
    // A polygon: its vertex count n, then 3n coordinates.
    {"geometry", ItemRule::CountPlus, 1, polygon::Vertices.word, polygon::kWordsPerVertex, {}, &NGEO, &IGEOB, nullptr},
    {"shades", ItemRule::Fixed, kLSHADE, 0, 1, shade::kAll, &NSHTOT, &ISHADB, &LSHADE},
    {"windows", ItemRule::Fixed, kLWNDW, 0, 1, window::kAll, &NWIN, &IWINB, &LWNDW},
    {"doors", ItemRule::Fixed, kLDOOR, 0, 1, door::kAll, &NDOOR, &IDRB, &LDOOR},
    {"exterior walls", ItemRule::Fixed, kLEW, 0, 1, exteriorwall::kAll, &NEW, &IEWB, &LEW},
    {"underground surfaces", ItemRule::Fixed, kLUG, 0, 1, underground::kAll, &NUG, &IUGB, &LUG},
    {"spaces", ItemRule::Fixed, kLSPACE, 0, 1, space::kAll, &NSP, &ISPB, &LSPACE},
    {"interior-wall pointers", ItemRule::Fixed, 1, 0, 1, {}, &NIWP, &IIWPB, nullptr},
    {"floors", ItemRule::Fixed, kLFL, 0, 1, floorrecord::kAll, &NFL, &IFLB, &LFL},
    {"interior walls", ItemRule::Fixed, kLIW, 0, 1, interiorwall::kAll, &NIW, &IIWB, &LIW},
    {"report blocks", ItemRule::CountPlus, kLRBF, reportblock::Entries.word, 1, reportblock::kAll, &NRB, &IRB, &LRBF},
    {"hourly reports", ItemRule::CountPlus, kLHRF, hourlyreport::Blocks.word, 1, hourlyreport::kAll, &NHRP, &IHRP,
        &LHRF},
};

// SYSTEMS: item lengths of zones and systems come from the header, so they
// are walked as one item each here and checked against the header.
constexpr SectionKind kSystemsKinds[kSystemsSectionCount] = {
    {"curve fits", ItemRule::Fixed, curvefit::kWords, 0, 1, curvefit::kAll, nullptr, nullptr, nullptr},
    {"zones", ItemRule::Fixed, 0, 0, 1, {}},
    {"systems", ItemRule::Fixed, 0, 0, 1, {}},
    {"command-62 block", ItemRule::Fixed, 0, 0, 1, {}},
};
// With the Fixed rule and 0 item words, walkItems takes the block's whole data as a single item,
// whatever its count record says.
constexpr SectionKind kPlantKind{"plant block", ItemRule::Fixed, 0, 0, 1, {}};
constexpr SectionKind kEconomicsBlockKind{"economics block", ItemRule::Fixed, 0, 0, 1, {}};
// Shares the item length and field layout of the LOADS day data, so a change to that layout
// affects both.
constexpr SectionKind kEconomicsDayKind{"economics day data", ItemRule::Fixed, kDayDataWords, 0, 1, dayschedule::kAll};
constexpr SectionKind kEconomicsScheduleKind{
    "economics schedule data", ItemRule::Schedules, 0, 0, 1, scheduleheader::kAll, nullptr, nullptr, nullptr};

// Splits a section's data into its items; false when they do not fit.
bool walkItems(Section& s)
{
    const SectionKind& k = *s.kind;
    s.items.clear();
    // A count of zero is a valid empty section; a negative one fails the walk.
    if (s.count <= 0)
        return s.count == 0;
    const std::size_t n = static_cast<std::size_t>(s.count);
    if (k.rule == ItemRule::Schedules) {
        // Only the headers become items. The ranges that follow them in the same data are left for
        // splitSchedules to cut.
        if (n * kScheduleHeaderWords > s.data.size())
            return false;
        for (std::size_t i = 0; i < n; ++i)
            s.items.push_back({i * kScheduleHeaderWords, kScheduleHeaderWords});
        return true;
    }
    if (k.rule == ItemRule::Fixed && k.itemWords == 0) {
        // Lengths not known from the layout: the whole data is one run.
        s.items.push_back({0, s.data.size()});
        return true;
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t len = 0;
        // `at` never passes the end of the data, because each item is checked against `left`
        // before it is added, so this subtraction cannot wrap.
        const std::size_t left = s.data.size() - at;
        if (k.rule == ItemRule::Fixed) {
            len = std::size_t(k.itemWords);
        } else {
            // The length word must itself lie inside the remaining data before it is read.
            if (std::size_t(k.lengthWord) > left)
                return false;
            const std::int32_t v = s.data[at + std::size_t(k.lengthWord) - 1];
            if (v < 0)
                return false;
            if (k.rule == ItemRule::LengthWord) {
                // The length counts the whole item, including the length word, so a value smaller
                // than that word's own position cannot be right.
                if (v < k.lengthWord)
                    return false;
                len = std::size_t(v);
            } else {
                // Fixed part plus the counted entries: a polygon of 4 vertices takes 1 + 4 * 3 =
                // 13 words.
                len = std::size_t(k.itemWords) + std::size_t(v) * std::size_t(k.perEntry);
            }
        }
        // A zero length would leave the walk standing still. On failure the items already found
        // stay in the list, so readers should look at `walked` before trusting it.
        if (len == 0 || len > left)
            return false;
        s.items.push_back({at, len});
        at += len;
    }
    return true;
}

bool isPair(const Record& r, std::int32_t a, std::int32_t b)
{
    return r.words.size() == 2 && r.words[0] == a && r.words[1] == b;
}

// Cursor over the records already read. peek looks without moving and take moves on by one; both
// give null at the end. Optional parts are recognised by peeking, so a record that belongs to the
// next part stays in place for it.
class Parser
{
public:
    explicit Parser(StdFile& f) : m_f(f) { }

    const Record* peek() const { return m_next < m_f.records.size() ? &m_f.records[m_next] : nullptr; }
    const Record* take() { return m_next < m_f.records.size() ? &m_f.records[m_next++] : nullptr; }
    bool atEnd() const { return m_next >= m_f.records.size(); }

    void finding(std::string section, std::size_t record, std::string field, std::string message)
    {
        m_f.findings.push_back({std::move(section), record, std::move(field), std::move(message)});
    }

    // The records ran out where `what` should be: after a framing fault that
    // fault has said why, so only a sound file gets this finding.
    void ended(std::string section, const std::string& what)
    {
        if (m_f.framingSound)
            finding(std::move(section), 0, "", "the file ends where " + what + " should be");
    }

    // Reads a section at the cursor; false (with a finding) when the records
    // there cannot be one.
    bool section(const SectionKind& kind, std::vector<Section>& into, const std::string& part)
    {
        const std::string where = part + " " + std::string(kind.name);
        const Record* c = take();
        if (!c) {
            ended(where, "this section's count record");
            return false;
        }
        if (c->words.size() != 2) {
            finding(where, c->number, "count record",
                "has " + std::to_string(c->words.size()) + " words, a count record has 2 (N, W)");
            return false;
        }
        Section s;
        // Only the address is kept, so the kind has to outlive the parsed file; the static tables
        // above do.
        s.kind = &kind;
        s.countRecord = c->number;
        s.count = c->words[0];
        s.words = c->words[1];
        const Record* d = take();
        if (!d) {
            ended(where, "this section's data record");
            into.push_back(s);
            return false;
        }
        s.dataRecord = d->number;
        s.data = d->words;
        // A failed walk does not stop the parse: the section ends where its data record ends, so
        // the next one can still be found. The outcome is kept in `walked`, and no finding is made
        // here.
        s.walked = walkItems(s);
        into.push_back(std::move(s));
        return true;
    }

    void header(Header& h, std::size_t words, const std::string& where)
    {
        const Record* r = peek();
        if (!r) {
            ended(where, "the header record");
            return;
        }
        // A 2-word record here is the next part's separator or count record:
        // the builders stopped before the header (abort-level diagnostics).
        if (r->words.size() == 2) {
            finding(where, r->number, "", "header record missing: the data were not completed");
            return;
        }
        take();
        h.record = r->number;
        h.view = WordView(r->words);
        // Passing 0 for `words` skips the length check, as the LOADS header does. A header of the
        // wrong length is reported but still kept.
        if (words && r->words.size() != words)
            finding(where, r->number, "record length",
                "header has " + std::to_string(r->words.size()) + " words, the layout gives " + std::to_string(words));
    }

    bool separator(std::size_t& into, const char* which)
    {
        const Record* r = peek();
        if (!r) {
            ended("separators", std::string("the ") + which + " separator (0, 0)");
            return false;
        }
        // A record that is not the separator is reported and left unconsumed, and parse then
        // stops, since later records could no longer be placed.
        if (!isPair(*r, 0, 0)) {
            finding("separators", r->number, "",
                std::string("expected the ") + which + " separator record (0, 0), found a record of " +
                    std::to_string(r->words.size()) + " words");
            return false;
        }
        take();
        into = r->number;
        return true;
    }

    // Walks the parts in their fixed order: LOADS, separator, SYSTEMS with an optional PLANT,
    // separator, optional ECONOMICS, then functions. A section that cannot be read ends the parse,
    // because the position of whatever follows depends on it; everything stored before that
    // remains.
    void parse()
    {
        if (m_f.records.empty()) {
            if (m_f.framingSound)
                finding("", 0, "", "the file holds no record");
            return;
        }
        // LOADS, unless the first record already is the separator (no LOADS
        // data were written).
        if (isPair(*peek(), 0, 0)) {
            finding("LOADS", peek()->number, "", "no LOADS data: the file begins with the separator record");
        } else {
            for (int k = 0; k < kLoadsSectionCount; ++k)
                if (!section(kLoadsKinds[k], m_f.loads.sections, "LOADS"))
                    return;
            header(m_f.loads.header, 0, "LOADS header");
        }
        if (!separator(m_f.firstSeparator, "first"))
            return;
        if (!atEnd() && !isPair(*peek(), 0, 0)) {
            for (int k = 0; k < kSystemsSectionCount; ++k)
                if (!section(kSystemsKinds[k], m_f.systems.sections, "SYSTEMS"))
                    return;
            header(m_f.systems.header, systemsheader::kWords, "SYSTEMS header");
            // After the SYSTEMS header, a 2-word record other than (0, 0) is taken as the first
            // PLANT count record; a (0, 0) pair is the second separator, so there is no PLANT
            // part.
            if (!atEnd() && !isPair(*peek(), 0, 0) && peek()->words.size() == 2) {
                m_f.plant.present = true;
                for (int k = 0; k < kPlantDataSections; ++k)
                    if (!section(kPlantKind, m_f.plant.sections, "PLANT"))
                        return;
                header(m_f.plant.header, plantheader::kWords, "PLANT header");
            }
        }
        // No SYSTEMS data between the separators is a file of LOADS data
        // alone: sound as far as it goes.
        if (!separator(m_f.secondSeparator, "second"))
            return;
        // ECONOMICS announces itself by a one-word record holding the marker; without it the
        // records go straight on to the functions.
        if (const Record* r = peek(); r && r->words.size() == 1 && r->words[0] == kEconomicsMarker) {
            take();
            m_f.economics.present = true;
            m_f.economics.markerRecord = r->number;
            if (!section(kEconomicsDayKind, m_f.economics.schedules, "ECONOMICS") ||
                !section(kEconomicsScheduleKind, m_f.economics.schedules, "ECONOMICS"))
                return;
            for (int k = 0; k < kEconomicsSections; ++k)
                if (!section(kEconomicsBlockKind, m_f.economics.blocks, "ECONOMICS"))
                    return;
            header(m_f.economics.header, economicsheader::kWords, "ECONOMICS header");
        }
        // Compiled user functions: count record (section word, L), body of L words.
        while (const Record* c = take()) {
            // The main routine closes each input section with a separator
            // (0, 0); no function count record is (0, 0).
            if (isPair(*c, 0, 0))
                continue;
            FunctionRecord fn;
            fn.countRecord = c->number;
            if (c->words.size() != 2) {
                finding("functions", c->number, "count record",
                    "has " + std::to_string(c->words.size()) + " words, a function count record has 2");
                return;
            }
            fn.sectionWord = c->words[0];
            fn.length = c->words[1];
            const Record* b = take();
            if (!b) {
                ended("functions", "the function's body record");
                m_f.functions.push_back(fn);
                return;
            }
            fn.bodyRecord = b->number;
            // The negative test comes first because converting a negative L to size_t would give a
            // huge number. A mismatch, such as a body of 12 words for L = 10, is reported, but the
            // function is kept and the loop goes on, as the framing already shows where the body
            // ends.
            if (fn.length < 0 || b->words.size() != std::size_t(fn.length))
                finding("functions", b->number, "L",
                    "body has " + std::to_string(b->words.size()) + " words, its count record gives " +
                        std::to_string(fn.length));
            m_f.functions.push_back(fn);
        }
    }

private:
    StdFile& m_f;
    std::size_t m_next = 0;
};

// Wording for a framing fault. decodeStdFile deals with Ok and End before calling this, so the
// default is left for other statuses.
const char* frameFault(bdlkey::FrameStatus s)
{
    switch (s) {
    case bdlkey::FrameStatus::ShortLength:
        return "fewer than four bytes left for a record's length word (the file is truncated)";
    case bdlkey::FrameStatus::Truncated:
        return "the record runs past the end of the file (the file is truncated or its length word is damaged)";
    case bdlkey::FrameStatus::LengthsDiffer:
        return "the record's closing length differs from its opening length (damaged record)";
    default:
        return "unreadable record";
    }
}

} // namespace

// The index is not checked: k must be from 0 to kLoadsSectionCount - 1, and for systemsSectionKind
// below kSystemsSectionCount. The references are to the same objects that Section::kind points at.
const SectionKind& loadsSectionKind(int k) { return kLoadsKinds[k]; }
const SectionKind& systemsSectionKind(int k) { return kSystemsKinds[k]; }
const SectionKind& plantSectionKind() { return kPlantKind; }
const SectionKind& economicsBlockKind() { return kEconomicsBlockKind; }

std::vector<Vertex> polygonVertices(const WordView& p)
{
    std::vector<Vertex> v;
    const int n = p.i(polygon::Vertices);
    const Field xyz = polygon::coordinates(std::max(n, 0));
    // The stated count is not trusted alone: before vertex k is read, the record must have room
    // for k + 1 vertices. A polygon that states 5 vertices but holds coordinates for 4 yields 4,
    // and a negative count yields none.
    for (int k = 0; k < n && p.has(polygon::coordinates(k + 1)); ++k) {
        // Element index within the coordinate field: vertex 2 starts at element 6 and uses 6, 7
        // and 8.
        const int e = polygon::kWordsPerVertex * k;
        v.push_back({p.r(xyz, e), p.r(xyz, e + 1), p.r(xyz, e + 2)});
    }
    return v;
}

// Second step for schedule sections: the items walkItems made are the headers, and the words after
// them are cut into ranges of equal size. A section that was not walked gives an empty result.
ScheduleData splitSchedules(const Section& s)
{
    ScheduleData d;
    if (!s.walked)
        return d;
    for (std::size_t i = 0; i < s.items.size(); ++i)
        d.headers.push_back(s.item(i));
    d.rangeStart = s.items.size() * kScheduleHeaderWords;
    // rangeStart is a 0-based word offset into the section's data. Words at the end too few for a
    // full range are left out.
    for (std::size_t at = d.rangeStart; at + kScheduleRangeWords <= s.data.size(); at += kScheduleRangeWords)
        d.ranges.push_back(WordView(s.data.subspan(at, kScheduleRangeWords)));
    return d;
}

StdFile decodeStdFile(std::span<const std::uint8_t> bytes)
{
    StdFile f;
    std::size_t offset = 0;
    for (;;) {
        // nextFrame moves `offset` on, so the start of the frame is saved for the record and for
        // any fault message.
        const std::size_t start = offset;
        std::span<const std::uint8_t> content;
        const bdlkey::FrameStatus st = bdlkey::nextFrame(bytes, offset, content);
        if (st == bdlkey::FrameStatus::End)
            break;
        if (st != bdlkey::FrameStatus::Ok) {
            // Nothing after a framing fault can be located, so reading stops, but the records
            // before it are still parsed. Clearing framingSound keeps Parser from also reporting
            // that the file ended early.
            f.framingSound = false;
            f.findings.push_back({"framing", f.records.size() + 1, "",
                std::string(frameFault(st)) + " at byte " + std::to_string(start) + "; " +
                    std::to_string(bytes.size() - start) + " bytes left unread"});
            break;
        }
        Record r;
        r.number = f.records.size() + 1;
        r.offset = start;
        r.byteLength = content.size();
        // Only whole words are kept: a 10-byte record gives 2 words and a finding, while
        // byteLength still says 10.
        r.words.resize(content.size() / 4);
        bdlkey::loadWords(content, std::span<std::int32_t>(r.words));
        if (content.size() % 4 != 0)
            f.findings.push_back({"framing", r.number, "",
                "record of " + std::to_string(content.size()) + " bytes: not a whole number of 4-byte words"});
        f.records.push_back(std::move(r));
    }
    // Must come after the loop: Parser hands out pointers into the record list, which further
    // additions could invalidate.
    Parser(f).parse();
    return f;
}

// Reads the file without looking at its format; the size limit is passed to the reader. On failure
// the result is empty and `error` holds the reader's message with the quoted path in front.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& path, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    if (!talvane::common::ReadRegularFile(path, kMaxFileBytes, bytes, error)) {
        error = "\"" + path + "\" " + error;
        return std::nullopt;
    }
    return bytes;
}

} // namespace stdfile
