/*
 * Lists a decoded simulation data file word by word and collects values that lie outside their
 * keyword's limits. The keyword catalog is built first from a key table and gives names, storage
 * kinds and limits by command and value position. The dump functions cut each part of the file
 * into records or blocks, pick a field layout for each, and hand both to dumpRecord. There
 * describeRecord joins words, layout and catalog into DumpedWord entries, which are printed and
 * then range-checked. The catalog may be null, which leaves the layout's own names and yields no
 * range findings.
 */
#include "stdfile/StdDump.h"

#include "bdlfile/KeyTableFile.h"
#include "bdlfile/Rows.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

namespace stdfile {

namespace {

// Characters sit four to a word, lowest byte first, so the word 0x20434241 unpacks to "ABC" once
// its trailing blank is dropped.
std::string unpack(std::span<const std::int32_t> words)
{
    std::string s;
    for (const std::int32_t w : words)
        for (int b = 0; b < 4; ++b) {
            // The lower bound also rejects bytes above 127 where char is signed, and the upper
            // bound rejects them where it is unsigned.
            const char c = static_cast<char>((static_cast<std::uint32_t>(w) >> (8 * b)) & 0xFF);
            s += (c >= 32 && c < 127) ? c : ' ';
        }
    // Unprintable bytes have become blanks by now, so zero padding is trimmed as well. A name made
    // only of padding ends up empty, which fromImage relies on to skip the row.
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// List types take one value position whatever their value count.
bool isListType(int type) { return (type >= 11 && type <= 18) || type == 20; }

// A real is read from the word's bit pattern, so 0x3F800000 prints as 1 and not as 1065353216.
// checkRanges parses this text back into a number, so the output must stay readable by stol and
// strtof.
std::string formatValue(std::int32_t raw, WordKind stored)
{
    char buf[48];
    if (stored == WordKind::Real)
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(std::bit_cast<float>(raw)));
    else
        std::snprintf(buf, sizeof buf, "%d", raw);
    return buf;
}

// Exact comparison is sound here: the four values are whole numbers small enough for a float to
// hold exactly, and their five digits survive the %g text that checkRanges reads back.
bool isMarker(float v) { return v == -99999.0f || v == -88888.0f || v == -77777.0f || v == -66666.0f; }

} // namespace

// Tells how a value is held in the data file, which can differ from the way its type is written in
// the input.
WordKind KeywordInfo::storage() const
{
    // Component references (2, 3, 8, 10) resolve to ordinals, a code word
    // (2) to its code.
    if (type == 2 || type == 3 || type == 8 || type == 10)
        return WordKind::Int;
    if (type == 4)
        return WordKind::Text;
    // Every type not picked out above is held as a real, the list types included.
    return WordKind::Real;
}

// Commands are keyed by their unpacked name. The pointers that at and find return lead into these
// lists, so the catalog must outlive every DumpedWord that carries one.
KeywordCatalog KeywordCatalog::fromImage(const bdlkey::KeyTableImage& image)
{
    KeywordCatalog c;
    const int lo = image.lengths.keywordLower, hi = image.lengths.keywordUpper;
    for (int k = 1; k <= image.lengths.commands; ++k) {
        const bdlkey::CommandRow<const std::int32_t> row(image.commandRow(k));
        if (!row.valid() || row.capacity() < 0)
            continue; // an alias names the same keywords as its command
        const std::string name = unpack(row.name());
        const int first = row.firstKeywordRow(), n = row.keywordsPerSet();
        if (name.empty() || first <= 0 || n <= 0)
            continue;
        // Indexing creates the entry, so a command whose keywords are all left out below is still
        // present with an empty list. A second row with the same name adds to the first row's
        // list.
        std::vector<KeywordInfo>& keywords = c.m_commands[name];
        for (int r = first; r < first + n; ++r) {
            // Both bounds are inclusive. A set that runs past the upper one keeps the keywords
            // gathered so far, while a set that starts below the lower one gives none.
            if (r < lo || r > hi)
                break;
            const bdlkey::KeywordRow<const std::int32_t> kw(image.keywordRow(r));
            KeywordInfo info;
            info.name = unpack(kw.name());
            info.type = kw.valueType();
            info.position = kw.position();
            // The count is the number of consecutive positions the keyword covers, and is at least
            // one so that it covers its own. A count of 3 at position 10 covers 10 to 12; a list
            // at 10 covers only 10.
            info.count = isListType(info.type) ? 1 : std::max(1, static_cast<int>(kw.valueCount()));
            // Limits are read for types 1 and 6 alone, and the table holds them as float bit
            // patterns.
            if (info.type == 1 || info.type == 6) {
                info.minimum = std::bit_cast<float>(kw.minimum());
                info.maximum = std::bit_cast<float>(kw.maximum());
            }
            // A keyword without a positive position has no place in a record. It is left out here,
            // so find does not return it either.
            if (info.position > 0)
                keywords.push_back(std::move(info));
        }
    }
    return c;
}

KeywordCatalog KeywordCatalog::read(const std::filesystem::path& path) { return fromImage(bdlkey::readKeyTable(path)); }

// A keyword that starts at the position wins over one that merely spans it. With one keyword at 10
// covering three positions and another at 11 covering one, position 11 gives the second and 12
// gives the first. The result is null for an unknown command or an uncovered position.
const KeywordInfo* KeywordCatalog::at(std::string_view command, int position) const
{
    const auto it = m_commands.find(command);
    if (it == m_commands.end())
        return nullptr;
    const KeywordInfo* covering = nullptr;
    for (const KeywordInfo& k : it->second) {
        if (k.position == position)
            return &k;
        // The first spanning keyword is only remembered, because an exact start may still come
        // later in the list.
        if (!covering && position > k.position && position < k.position + k.count)
            covering = &k;
    }
    return covering;
}

// The match is exact, including letter case, and the first keyword of that name is returned. An
// unknown command and an unknown keyword both give null.
const KeywordInfo* KeywordCatalog::find(std::string_view command, std::string_view keyword) const
{
    const auto it = m_commands.find(command);
    if (it == m_commands.end())
        return nullptr;
    for (const KeywordInfo& k : it->second)
        if (k.name == keyword)
            return &k;
    return nullptr;
}

// The stored kind matters only for keyword values, whose layout kind alone does not tell how the
// word is to be read.
std::string typeName(WordKind kind, WordKind stored)
{
    switch (kind) {
    case WordKind::Int:
        return "int";
    case WordKind::Real:
        return "real";
    case WordKind::Text:
        return "text";
    case WordKind::Pointer:
        return "pointer";
    case WordKind::Keyword:
        return stored == WordKind::Int ? "keyword int" : stored == WordKind::Text ? "keyword text" : "keyword real";
    }
    return "int";
}

// Word numbers count from 1, and the fields must come in ascending word order, because the walk
// only moves forward. Words between two fields are reported as spare: with fields at words 3-4 and
// 7, words 5 and 6 become spare entries.
std::vector<DumpedWord> describeRecord(
    const WordView& record, std::span<const Field> fields, const KeywordCatalog* keywords)
{
    std::vector<DumpedWord> out;
    const int size = static_cast<int>(record.words().size());
    int next = 1;
    const auto spare = [&](int from, int to) {
        for (int w = from; w <= std::min(to, size); ++w)
            out.push_back(
                {w, w, "spare", WordKind::Int, WordKind::Int, nullptr, formatValue(record.word(w), WordKind::Int)});
    };
    for (const Field& f : fields) {
        if (f.word > next)
            spare(next, f.word - 1);
        if (f.word > size)
            break;
        // A field that extends past the end of the record is shown for the words that are there.
        const int last = std::min(lastWord(f), size);
        // Plain text becomes one entry over all its words. A value run is excluded, since each of
        // its words may belong to a different keyword and needs its own lookup.
        if (storage(f) == WordKind::Text && !isValueRun(f)) {
            // The layout field is shared and constant, so a copy takes the shortened count and the
            // text is drawn only from words inside the record.
            Field shown = f;
            shown.count = last - f.word + 1;
            out.push_back(
                {f.word, last, std::string(f.name), f.kind, WordKind::Text, nullptr, "\"" + record.text(shown) + "\""});
            next = last + 1;
            continue;
        }
        for (int w = f.word; w <= last; ++w) {
            const int k = w - f.word;
            DumpedWord d{w, w, std::string(f.name), f.kind, storage(f), nullptr, {}};
            if (isKeyword(f) && f.position > 0) {
                // Positions advance with the words: a field at word 20 whose position is 5 puts
                // word 22 at position 7.
                const int position = f.position + k;
                d.keyword = keywords ? keywords->at(f.command, position) : nullptr;
                // In a value run the catalog supplies the name, and the layout only says which
                // command the values belong to.
                if (isValueRun(f)) {
                    if (d.keyword) {
                        d.name = d.keyword->name;
                        // The index counts from the keyword's first position, so position 12 of a
                        // keyword that starts at 10 is shown as [3].
                        if (d.keyword->count > 1)
                            d.name += "[" + std::to_string(position - d.keyword->position + 1) + "]";
                        // The catalog's storage replaces the layout's, and it decides both how the
                        // word is formatted below and how checkRanges parses it.
                        d.stored = d.keyword->storage();
                    } else {
                        // Without a catalog, or at a position no keyword covers, the command and
                        // position still identify the word.
                        d.name = std::string(f.command) + " value " + std::to_string(position);
                    }
                } else if (f.count > 1) {
                    // In an ordinary field of several words, only the word where a keyword starts
                    // takes that keyword's name. The others keep the field's name with their index
                    // in the field.
                    d.name = d.keyword && d.keyword->position == position
                        ? d.keyword->name
                        : std::string(f.name) + "[" + std::to_string(k + 1) + "]";
                }
            } else if (f.count > 1) {
                if (f.name != "spare")
                    d.name += "[" + std::to_string(k + 1) + "]";
            }
            if (d.stored == WordKind::Text) {
                // A one-word field at this word makes the view return just its four characters.
                Field one{f.name, w, 1, WordKind::Text};
                d.value = "\"" + record.text(one) + "\"";
            } else {
                d.value = formatValue(record.word(w), d.stored);
            }
            out.push_back(std::move(d));
        }
        next = last + 1;
    }
    spare(next, size);
    return out;
}

// Works on the described words rather than the raw record, so a finding quotes the same name and
// value as the listing. Words without a keyword or without limits are passed over, and findings
// are added to what the caller already holds.
void checkRanges(const std::vector<DumpedWord>& described, const std::string& section, std::size_t record,
    const std::string& item, std::vector<Finding>& out)
{
    for (const DumpedWord& d : described) {
        if (!d.keyword || !d.keyword->ranged() || d.stored == WordKind::Text)
            continue;
        // stol throws on text that is not a number, so an Int entry must carry formatValue's
        // output. Quoted text has been skipped by the test above.
        const float v =
            d.stored == WordKind::Int ? static_cast<float>(std::stol(d.value)) : std::strtof(d.value.c_str(), nullptr);
        // This comes before the range test, so a marker such as -99999 raises no finding even
        // under a range of 0..1, nor does a zero under a range of 1..10.
        if (v == 0.0f || isMarker(v))
            continue; // not given: the builders write 0 for an unset value
        // The limits themselves are allowed. A NaN or an infinity fails the first condition and is
        // reported.
        if (std::isfinite(v) && v >= d.keyword->minimum && v <= d.keyword->maximum)
            continue;
        char range[96];
        std::snprintf(range, sizeof range, "%g..%g", static_cast<double>(d.keyword->minimum),
            static_cast<double>(d.keyword->maximum));
        out.push_back({section, record, item + " word " + std::to_string(d.word) + " " + d.name,
            d.value + " is outside " + d.keyword->name + "'s range " + range});
    }
}

// Chooses the layout by section index and, where items vary in length, sizes the last field from
// the item itself. The fields are returned by value because several layouts are put together for
// one item.
std::vector<Field> loadsItemFields(int section, const WordView& item)
{
    const auto all = [](std::span<const Field> f) { return std::vector<Field>(f.begin(), f.end()); };
    const int size = static_cast<int>(item.words().size());
    switch (section) {
    case kDayData:
        return all(dayschedule::kAll);
    case kWeightingFactors:
        return all(weightingfactor::kAll);
    case kWallParameters: {
        std::vector<Field> f = all(wallparameters::kAll);
        // Whatever follows the fixed words is one run of values: 12 extra words give a run of 12,
        // and an item with no extra words gets no run at all.
        if (size > wallparameters::kFixedWords)
            f.push_back(wallparameters::values(size - wallparameters::kFixedWords));
        return f;
    }
    case kConstructions1:
    case kConstructions2: {
        // The item's length alone tells the two forms apart: up to kLCONS words it has the plain
        // layout, beyond that it carries response terms.
        if (size <= kLCONS)
            return all(construction::kAll);
        std::vector<Field> f = all(construction::kResponse);
        // The variable part holds three words a term, so 30 words after the fixed ones make 10
        // terms. A remainder of one or two words is not counted.
        f.push_back(construction::responseTerms((size - construction::kResponseFixedWords) / 3));
        return f;
    }
    case kGlassTypes:
        return all(glasstype::kAll);
    case kWindowLayers:
        return all(windowlayer::kAll);
    case kGeometry:
        // One word is set aside for the vertex count and the rest is divided by the words per
        // vertex. The vertex number thus follows from the item's length, not from the count stored
        // in it, and cannot drop below zero.
        return {polygon::Vertices, polygon::coordinates(std::max(0, (size - 1) / polygon::kWordsPerVertex))};
    case kShades:
        return all(shade::kAll);
    case kWindows:
        return all(window::kAll);
    case kDoors:
        return all(door::kAll);
    case kExteriorWalls:
        return all(exteriorwall::kAll);
    case kUnderground:
        return all(underground::kAll);
    case kSpaces:
        return all(space::kAll);
    case kInteriorWallPointers:
        return {pointerField("interior-wall record", 1)};
    case kFloors:
        return all(floorrecord::kAll);
    case kInteriorWalls:
        return all(interiorwall::kAll);
    case kReportBlocks:
        return all(reportblock::kAll);
    case kHourlyReports:
        return all(hourlyreport::kAll);
    default:
        // An empty layout is a signal to dumpSection, which then lists the item as plain integers.
        return {};
    }
}

namespace {

// An entry that spans several words, such as a text, shows its first and last word as "5-8".
void printWords(std::FILE* out, const std::vector<DumpedWord>& words, const char* indent)
{
    for (const DumpedWord& d : words) {
        const std::string at =
            d.lastWord > d.word ? std::to_string(d.word) + "-" + std::to_string(d.lastWord) : std::to_string(d.word);
        std::fprintf(out, "%s%-7s %-40s %-12s %s\n", indent, at.c_str(), d.name.c_str(),
            typeName(d.kind, d.stored).c_str(), d.value.c_str());
    }
}

void dumpRecord(std::FILE* out, const std::string& part, std::size_t record, const std::string& item, const WordView& v,
    std::span<const Field> fields, const KeywordCatalog* keywords, std::vector<Finding>& ranges)
{
    const std::vector<DumpedWord> words = describeRecord(v, fields, keywords);
    printWords(out, words, "      ");
    checkRanges(words, part, record, item, ranges);
}

// A loadsSection of zero or more selects the layout through loadsItemFields; a negative one takes
// the fields that belong to the section's kind.
void dumpSection(std::FILE* out, const std::string& part, int loadsSection, const Section& s,
    const KeywordCatalog* keywords, std::vector<Finding>& ranges)
{
    std::fprintf(out, "  %-8s %-36s records %zu-%zu  N %d  W %d\n", part.c_str(), std::string(s.kind->name).c_str(),
        s.countRecord, s.dataRecord, s.count, s.words);
    // Items exist only for a section that has been walked, so any other gets its heading line
    // alone.
    if (!s.walked)
        return;
    const std::string name(s.kind->name);
    // Schedule data is split into headers and ranges, which have different layouts and are
    // numbered separately, each from 1.
    if (s.kind->rule == ItemRule::Schedules) {
        const ScheduleData d = splitSchedules(s);
        for (std::size_t i = 0; i < d.headers.size(); ++i) {
            std::fprintf(out, "    SCHEDULE %zu\n", i + 1);
            dumpRecord(out, part, s.dataRecord, name + " SCHEDULE " + std::to_string(i + 1), d.headers[i],
                scheduleheader::kAll, keywords, ranges);
        }
        for (std::size_t i = 0; i < d.ranges.size(); ++i) {
            std::fprintf(out, "    range %zu\n", i + 1);
            dumpRecord(out, part, s.dataRecord, name + " range " + std::to_string(i + 1), d.ranges[i],
                schedulerange::kAll, keywords, ranges);
        }
        return;
    }
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        const WordView item = s.item(i);
        // Item offsets count from zero, while word numbers in the listing count from 1.
        std::fprintf(out, "    item %zu (word %zu, %zu words)\n", i + 1, s.items[i].offset + 1, s.items[i].length);
        std::vector<Field> fields = loadsSection >= 0
            ? loadsItemFields(loadsSection, item)
            : std::vector<Field>(s.kind->fields.begin(), s.kind->fields.end());
        // One integer field over the whole item keeps its words visible when no layout is known.
        if (fields.empty())
            fields.push_back(intField("word", 1, static_cast<int>(item.words().size())));
        dumpRecord(out, part, s.dataRecord, name + " item " + std::to_string(i + 1), item, fields, keywords, ranges);
    }
}

// Record number 0 means the header is absent. The findings are filed under the part name with
// "header" added, which keeps them apart from those of the sections.
void dumpHeader(std::FILE* out, const char* part, const Header& h, std::span<const Field> fields,
    const KeywordCatalog* keywords, std::vector<Finding>& ranges)
{
    if (!h.record)
        return;
    std::fprintf(out, "  %-8s header record %zu, %zu words\n", part, h.record, h.view.words().size());
    dumpRecord(out, std::string(part) + " header", h.record, "header", h.view, fields, keywords, ranges);
}

// The blocks of a section's data `words` apiece (the section walked as one
// run), each laid out by `fieldsOf(block index, block)`.
template <class FieldsOf>
void dumpBlocks(std::FILE* out, const std::string& part, const Section& s, std::span<const std::int32_t> data,
    std::size_t words, const std::string& title, const FieldsOf& fieldsOf, const KeywordCatalog* keywords,
    std::vector<Finding>& ranges)
{
    // A block length of zero would satisfy the loop condition forever.
    if (words == 0)
        return;
    // The data must be a stretch of the section's own data, since the two pointers are subtracted.
    // The offset keeps word numbers relative to the section: blocks that follow 200 words of
    // another kind start at word 201.
    const std::size_t offset = static_cast<std::size_t>(data.data() - s.data.data());
    // Only whole blocks are listed, so 25 words at 10 apiece give two blocks.
    for (std::size_t i = 0; (i + 1) * words <= data.size(); ++i) {
        const WordView block(data.subspan(i * words, words));
        std::fprintf(out, "    %s %zu (word %zu, %zu words)\n", title.c_str(), i + 1, offset + i * words + 1, words);
        const std::vector<Field> fields = fieldsOf(i, block);
        dumpRecord(out, part, s.dataRecord, std::string(s.kind->name) + " " + title + " " + std::to_string(i + 1),
            block, fields, keywords, ranges);
    }
}

void sectionLine(std::FILE* out, const std::string& part, const Section& s)
{
    std::fprintf(out, "  %-8s %-36s records %zu-%zu  N %d  W %d\n", part.c_str(), std::string(s.kind->name).c_str(),
        s.countRecord, s.dataRecord, s.count, s.words);
}

// A block of `base` words lengthened by its report words when the header
// says so.
std::vector<Field> withReportWords(std::span<const Field> base, int baseWords, const Field& reportWords, int words)
{
    // The base layout is copied and the report field's count is set to the surplus: a base of 100
    // words in a block of 112 gives 12 report words. Blocks no longer than the base get no such
    // field.
    std::vector<Field> f(base.begin(), base.end());
    if (words > baseWords) {
        Field r = reportWords;
        r.count = words - baseWords;
        f.push_back(r);
    }
    return f;
}

// A negative count converted directly to size_t would become enormous. Zero is returned instead,
// and dumpBlocks takes that as nothing to list.
std::size_t positive(std::int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// Block lengths for zones, systems and zone assignments come from the SYSTEMS header, so without a
// header record those sections show only their heading lines.
void dumpSystems(const StdFile& f, const KeywordCatalog* keywords, std::FILE* out, std::vector<Finding>& ranges)
{
    const WordView& h = f.systems.header.view;
    const int nczd = h.i(systemsheader::NCZD), nss = h.i(systemsheader::NSS), nzd = h.i(systemsheader::NZD);
    const std::string part = "SYSTEMS";
    for (std::size_t k = 0; k < f.systems.sections.size(); ++k) {
        const Section& s = f.systems.sections[k];
        // Curve fits are listed by their own items and need no length from the header.
        if (k == kCurveFits) {
            dumpSection(out, part, -1, s, keywords, ranges);
            continue;
        }
        sectionLine(out, part, s);
        if (s.count <= 0 || !f.systems.header.record)
            continue;
        if (k == kZones) {
            dumpBlocks(
                out, part, s, s.data, positive(nczd), "zone",
                [](std::size_t, const WordView&) {
                    return std::vector<Field>(std::begin(zoneblock::kAll), std::end(zoneblock::kAll));
                },
                keywords, ranges);
        } else if (k == kSystems) {
            // The system blocks, then one zone-assignment block per zone of
            // each system.
            const std::size_t systems = std::min(positive(h.i(systemsheader::NSYS)) * positive(nss), s.data.size());
            // The system blocks fill the first NSYS * NSS words: 3 systems of 50 words take 150,
            // and the rest is zone assignments. Capping the product at the data size keeps both
            // the split and the remainder inside the section.
            dumpBlocks(
                out, part, s, s.data.first(systems), positive(nss), "system",
                [&](std::size_t, const WordView&) {
                    return withReportWords(systemblock::kAll, systemblock::kWords, systemblock::ReportWords, nss);
                },
                keywords, ranges);
            dumpBlocks(
                out, part, s, s.data.subspan(systems), positive(nzd), "zone assignment",
                [&](std::size_t, const WordView&) {
                    return withReportWords(
                        zoneassignment::kAll, zoneassignment::kWords, zoneassignment::ReportWords, nzd);
                },
                keywords, ranges);
        } else if (k == kCommand62) {
            // The whole section is a single block, so its length is the data's own size.
            dumpBlocks(
                out, part, s, s.data, s.data.size(), "block",
                [](std::size_t, const WordView&) {
                    return std::vector<Field>(std::begin(systemsparams::kAll), std::end(systemsparams::kAll));
                },
                keywords, ranges);
        }
    }
    dumpHeader(out, "SYSTEMS", f.systems.header, systemsheader::kAll, keywords, ranges);
}

// Section k is described by entry k of kPlantCommands, so the two must stay in the same order.
// Block lengths come from that table and not from the PLANT header.
void dumpPlant(const StdFile& f, const KeywordCatalog* keywords, std::FILE* out, std::vector<Finding>& ranges)
{
    for (std::size_t k = 0; k < f.plant.sections.size() && k < kPlantCommands.size(); ++k) {
        const Section& s = f.plant.sections[k];
        const PlantCommand& c = kPlantCommands[k];
        sectionLine(out, "PLANT", s);
        if (s.count <= 0)
            continue;
        dumpBlocks(
            out, "PLANT", s, s.data, positive(c.length), std::string(c.name),
            [&](std::size_t, const WordView&) {
                const auto fields = plantblock::fields(c);
                return std::vector<Field>(fields.begin(), fields.end());
            },
            keywords, ranges);
    }
    // Refrigeration has a section of its own, whose blocks share one length but are laid out by
    // the command code each block holds.
    if (f.plant.sections.size() > std::size_t(kRefrigerationSection)) {
        const Section& s = f.plant.sections[kRefrigerationSection];
        sectionLine(out, "PLANT", s);
        if (s.count > 0)
            dumpBlocks(
                out, "PLANT", s, s.data, refgblock::kWords, "refrigeration",
                [&](std::size_t, const WordView& b) {
                    // An unknown code gives no command, and the first refrigeration command's
                    // layout then stands in so that the block is still listed.
                    const PlantCommand* c = refgblock::commandOf(b.i(refgblock::Command));
                    const auto fields = refgblock::fields(c ? *c : refgcommand::kAll[0]);
                    return std::vector<Field>(fields.begin(), fields.end());
                },
                keywords, ranges);
    }
    dumpHeader(out, "PLANT", f.plant.header, plantheader::kAll, keywords, ranges);
}

void dumpEconomics(const StdFile& f, const KeywordCatalog* keywords, std::FILE* out, std::vector<Finding>& ranges)
{
    const EconomicsData& e = f.economics;
    if (!e.present)
        return;
    // Record numbers count from 1, so record 7 is element 6. A number of zero means there is no
    // marker record, and 0 is printed without touching the records.
    std::fprintf(out, "  ECONOMICS start marker record %zu: %d\n", e.markerRecord,
        e.markerRecord ? f.records[e.markerRecord - 1].words.at(0) : 0);
    for (std::size_t k = 0; k < e.schedules.size(); ++k) {
        const Section& s = e.schedules[k];
        // The first schedule section holds day schedules in the same layout as the LOADS day data,
        // so that layout is reused. The later ones are listed by their own kind.
        if (k == 0) {
            sectionLine(out, "ECONOMICS", s);
            dumpBlocks(
                out, "ECONOMICS", s, s.data, kDayDataWords, "DAY-SCHEDULE",
                [](std::size_t, const WordView& item) { return loadsItemFields(kDayData, item); }, keywords, ranges);
        } else {
            dumpSection(out, "ECONOMICS", -1, s, keywords, ranges);
        }
    }
    for (std::size_t k = 0; k < e.blocks.size() && k < kEconomicsCommands.size(); ++k) {
        const Section& s = e.blocks[k];
        sectionLine(out, "ECONOMICS", s);
        if (s.count <= 0)
            continue;
        // The block length is worked out from the data: 120 words for a count of 4 make blocks of
        // 30. The count is known to be positive here, so the division cannot be by zero.
        const std::size_t words = s.data.size() / positive(s.count);
        const std::string_view command = kEconomicsCommands[k];
        dumpBlocks(
            out, "ECONOMICS", s, s.data, words, std::string(command),
            [&](std::size_t, const WordView&) {
                const auto fields = economicsblock::fields(command, static_cast<int>(words));
                return std::vector<Field>(fields.begin(), fields.end());
            },
            keywords, ranges);
    }
    dumpHeader(out, "ECONOMICS", e.header, economicsheader::kAll, keywords, ranges);
}

// A function's body: its fixed words, its symbol entries, code, literals,
// constants, a spare word and one initial value a symbol.
void dumpFunctions(const StdFile& f, const KeywordCatalog* keywords, std::FILE* out, std::vector<Finding>& ranges)
{
    // Each function has a count record and a body record, either of which may be absent, shown by
    // record number 0.
    for (std::size_t n = 0; n < f.functions.size(); ++n) {
        const FunctionRecord& fn = f.functions[n];
        const std::string item = "function " + std::to_string(n + 1);
        std::fprintf(out, "  FUNCTIONS %s count record %zu\n", item.c_str(), fn.countRecord);
        if (fn.countRecord)
            dumpRecord(out, "FUNCTIONS", fn.countRecord, item, WordView(f.records[fn.countRecord - 1].words),
                functioncount::kAll, keywords, ranges);
        if (!fn.bodyRecord)
            continue;
        const WordView body(f.records[fn.bodyRecord - 1].words);
        std::fprintf(
            out, "  FUNCTIONS %s body record %zu, %zu words\n", item.c_str(), fn.bodyRecord, body.words().size());
        // Negative counts become zero so that the running position below never moves backwards.
        const int symbols = std::max(0, body.i(functionbody::Symbols)), code = std::max(0, body.i(functionbody::Code)),
                  literals = std::max(0, body.i(functionbody::Literals)),
                  constants = std::max(0, body.i(functionbody::Constants));
        std::vector<Field> fields(std::begin(functionbody::kAll), std::end(functionbody::kAll));
        // The position is the 1-based word where the next part starts. With 10 code words, 3
        // literals and 4 constants, and code starting at word 41, literals start at 51, constants
        // at 54, the spare word is 58 and the initial values start at 59.
        int at = functionbody::kFixedWords + 1;
        // Stopping at the end of the body bounds the work when the symbol count is far larger than
        // the record can hold.
        for (int k = 0; k < symbols && at <= static_cast<int>(body.words().size()); ++k, at += functionsymbol::kWords)
            for (Field g : functionsymbol::kAll) {
                // The symbol layout numbers its words from 1, so an entry at word 20 has its first
                // word moved to 20 and its second to 21.
                g.word += at - 1;
                fields.push_back(g);
            }
        fields.push_back(intField("code", at, code));
        at += code;
        fields.push_back(textField("literals", at, literals));
        at += literals;
        fields.push_back(realField("constants", at, constants));
        at += constants;
        fields.push_back(intField("spare", at, 1));
        fields.push_back(realField("initial values", at + 1, symbols));
        // A part with no words needs no field; a function without literals goes straight from its
        // code to its constants.
        std::erase_if(fields, [](const Field& x) { return x.count < 1; });
        dumpRecord(out, "FUNCTIONS", fn.bodyRecord, item, body, fields, keywords, ranges);
    }
}

} // namespace

// Parts are written in a fixed order, and range findings are appended to the caller's list in that
// same order, without clearing it first.
void dumpStdFile(const StdFile& f, const KeywordCatalog* keywords, std::FILE* out, std::vector<Finding>& ranges)
{
    // The section's index doubles as the LOADS section number that loadsItemFields switches on, so
    // the sections must be stored in that order.
    for (std::size_t k = 0; k < f.loads.sections.size(); ++k)
        dumpSection(out, "LOADS", static_cast<int>(k), f.loads.sections[k], keywords, ranges);
    if (f.loads.header.record) {
        std::vector<Field> fields(std::begin(loadsheader::kAll), std::end(loadsheader::kAll));
        const int nsp = f.loads.header.view.i(loadsheader::NSP);
        // Two lists of NSP words follow the fixed header. With NSP at 5, the pointers take the
        // first five words after it and the integers the next five.
        if (nsp > 0) {
            fields.push_back(pointerField("ISPLST", kLoadsHeaderFixedWords + 1, nsp));
            fields.push_back(intField("ISPLOC", kLoadsHeaderFixedWords + 1 + nsp, nsp));
        }
        dumpHeader(out, "LOADS", f.loads.header, fields, keywords, ranges);
    }
    dumpSystems(f, keywords, out, ranges);
    dumpPlant(f, keywords, out, ranges);
    dumpEconomics(f, keywords, out, ranges);
    dumpFunctions(f, keywords, out, ranges);
}

} // namespace stdfile
