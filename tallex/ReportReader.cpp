/*
 * Loads report files through a small cache and copies the values that filled queries ask for into
 * the query set. After the header record, a file is read as runs of records sharing an instance
 * id. The search picks the run whose report number and component title fit a query, and the
 * readers then take words from that run's data records of the query's table. Queries are read one
 * by one or, when several want a single item each, in one shared pass. Both ways collect into an
 * ItemBuffer that storeItems writes out, so the set's start and value space must be laid out
 * beforehand.
 */
#include "ReportReader.h"

#include "common/FileFunctions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <unordered_set>

namespace tallex {
namespace {

// Trailing zero bytes go as well as blanks, so a field filled up with either compares alike.
std::string trimRight(std::string_view text)
{
    std::size_t n = text.size();
    while (n > 0 &&
        (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r' || text[n - 1] == '\n' ||
            text[n - 1] == '\0'))
        --n;
    return std::string(text.substr(0, n));
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 give where char is signed.
std::string upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// Brings a query name to the fixed width of the title field: "ZONE 1" gains 26 blanks, and a name
// over 32 characters is cut. Title names are compared untrimmed, so both sides need this form.
std::string padded(const std::string& name)
{
    std::string result = name.substr(0, kTitleNameLength);
    result.resize(kTitleNameLength, ' ');
    return result;
}

int32_t instanceOf(const RecordView& r) { return r.word(1); }
int32_t kindOf(const RecordView& r) { return r.word(2); }

struct Title
{
    std::string componentName; // 32 characters as written
    bool designDay = false;
};

// The size tests keep substr from throwing on a short title. A title cut off before the end of the
// name field gives fewer than 32 characters and so cannot equal a padded query name.
Title titleOf(const RecordView& record)
{
    Title title;
    std::string_view text = record.text(kTitleTextOffset, std::string_view::npos);
    if (text.size() > kTitleNameOffset)
        title.componentName = std::string(text.substr(kTitleNameOffset, kTitleNameLength));
    if (text.size() > kTitleDesignDayOffset)
        title.designDay = text.substr(kTitleDesignDayOffset, kTitleDesignDayLength) == "DESIGN DAY";
    return title;
}

// Index of the title record of the instance that record `at` belongs to, if
// any: the instance's records are one contiguous run, wherever its title sits.
std::optional<std::size_t> titleOfInstance(const std::vector<RecordView>& records, std::size_t at)
{
    int32_t id = instanceOf(records[at]);
    // Walks back to the start of the run, stopping at 1 so that the header in records[0] is never
    // taken for part of an instance.
    std::size_t first = at;
    while (first > 1 && instanceOf(records[first - 1]) == id)
        --first;
    for (std::size_t j = first; j < records.size() && instanceOf(records[j]) == id; ++j)
        if (kindOf(records[j]) == kTitleRecord)
            return j;
    return std::nullopt;
}

// Instances are contiguous runs of records and an id is never reused; a
// repeat means the walk has gone past what can be trusted.
class InstanceWalk
{
public:
    // Returns true while the id stays the same or is new, and false when an earlier id comes back
    // after another one: for 5, 5, 8, 5 the last call fails.
    bool accept(int32_t id)
    {
        if (started_ && id == current_)
            return true;
        started_ = true;
        current_ = id;
        return seen_.insert(id).second;
    }

private:
    std::unordered_set<int32_t> seen_;
    int32_t current_ = 0;
    bool started_ = false;
};

// Returns the first instance in file order that carries the report number and is not a design day.
// An empty query name accepts any component. A reused id ends the search with nothing found.
std::optional<int32_t> findReportInstance(const std::vector<RecordView>& records, const ResultQuery& query)
{
    InstanceWalk walk;
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (!walk.accept(instanceOf(records[i])))
            return std::nullopt;
        if (records[i].word(3) != query.reportNumber)
            continue;
        auto titleIndex = titleOfInstance(records, i);
        // Without a title there is nothing to check the name against, so the report number alone
        // decides.
        if (!titleIndex)
            return instanceOf(records[i]);
        Title title = titleOf(records[*titleIndex]);
        if (!title.designDay && (query.name.empty() || title.componentName == padded(query.name)))
            return instanceOf(records[i]);
    }
    return std::nullopt;
}

// The batch search's result for one query. If designDay is still set when the search ends, the
// instance is read all the same, whereas findReportInstance passes over design days.
struct BatchInstance
{
    std::optional<int32_t> id;
    bool designDay = false;
};

void writeSearchTrace(const std::vector<RecordView>& records, const std::string& folder)
{
    std::filesystem::path path = std::filesystem::path(folder) / "FindUniqueID_Mult Dbg.txt";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "w"), &std::fclose);
    if (!f)
        return; // the search goes on without its trace
    std::fputs("   UID Cod  PrimID / Title\n", f.get());
    std::fputs(" ---------------------------\n", f.get());
    for (std::size_t i = 1; i < records.size(); ++i) {
        const RecordView& r = records[i];
        if (kindOf(r) == kTitleRecord) {
            // The copy supplies the terminating zero that "%s" needs, as a view into the record
            // has none. 68 characters reach exactly to the end of the name field (36 + 32).
            std::string text(r.text(kTitleTextOffset, 68));
            std::fprintf(f.get(), "%6d%4d  %68s\n", instanceOf(r), kindOf(r), text.c_str());
        } else if (kindOf(r) == kIndexRecord) {
            std::fprintf(f.get(), "%6d%4d%4d\n", instanceOf(r), 4, r.word(3));
        } else {
            std::fprintf(f.get(), "%6d%4d\n", instanceOf(r), kindOf(r));
        }
    }
}

// Searches for all queries in one walk and returns one entry per query, in the same order. The
// walk ends early once each query holds a normal instance; a reused id also ends it, but what was
// found before is kept.
std::vector<BatchInstance> findReportInstances(
    const std::vector<RecordView>& records, const std::vector<const ResultQuery*>& queries)
{
    std::vector<BatchInstance> found(queries.size());
    std::vector<std::string> names;
    for (const ResultQuery* q : queries)
        names.push_back(padded(q->name));
    // A query holding a design-day instance is still looking for a normal one.
    auto countFound = [&] {
        return std::count_if(
            found.begin(), found.end(), [](const BatchInstance& b) { return b.id.has_value() && !b.designDay; });
    };

    InstanceWalk walk;
    for (std::size_t i = 1; i < records.size() && countFound() < static_cast<std::ptrdiff_t>(queries.size()); ++i) {
        int32_t id = instanceOf(records[i]);
        if (!walk.accept(id))
            break;
        int32_t d = records[i].word(3);
        // Looking up the title means walking the instance's run, so it is done only when some
        // query with this number is still open.
        bool wanted = false;
        for (std::size_t q = 0; q < queries.size(); ++q)
            if (queries[q]->reportNumber == d && (!found[q].id || found[q].designDay))
                wanted = true;
        if (!wanted)
            continue;
        auto titleIndex = titleOfInstance(records, i);
        if (!titleIndex) {
            // An untitled instance goes to queries that hold nothing yet, whatever their name. It
            // does not replace a design-day instance already held.
            for (std::size_t q = 0; q < queries.size(); ++q)
                if (queries[q]->reportNumber == d && !found[q].id)
                    found[q] = {id, false};
            continue;
        }
        Title title = titleOf(records[*titleIndex]);
        for (std::size_t q = 0; q < queries.size(); ++q) {
            if (queries[q]->reportNumber != d)
                continue;
            // A design-day instance is held only until a normal one of the same name turns up.
            bool open = !found[q].id || (found[q].designDay && !title.designDay);
            if (open && (queries[q]->name.empty() || title.componentName == names[q]))
                found[q] = {id, title.designDay};
        }
    }
    return found;
}

// Items of one query as raw words with a flag per word that was taken.
struct ItemBuffer
{
    std::vector<int32_t> words;
    std::vector<bool> taken;
    int counter = 0;

    // A negative item count gives an empty buffer. Three text items of length 4 take 12 words, a
    // numeric item one. The size of taken is read from words, so words must stay declared first.
    explicit ItemBuffer(const ResultQuery& q)
        : words(static_cast<std::size_t>(std::max(q.numItems, 0)) * q.wordsPerItem(), 0), taken(words.size(), false)
    {
    }
};

// Data words count from 1, and word 1 is record word 5, at byte 20. The key must lie wholly inside
// the data: with 6 data words and a key of 4 words, key2Word may be 1 to 3. Case and trailing
// padding are ignored.
bool key2Matches(const ResultQuery& q, const RecordView& record, int32_t dataWords)
{
    if (q.key2Word < 1 || q.key2Length < 1 || q.key2Word > dataWords - q.key2Length + 1)
        return false;
    std::string_view text = record.text(4 * (4 + static_cast<std::size_t>(q.key2Word)), 4 * q.key2Length);
    // The record's text is blank-padded; comparing whole names keeps "ZONE 1"
    // from matching the record of "ZONE 10".
    return upper(trimRight(text)) == upper(trimRight(q.key2));
}

// The caller must have checked that the words lie within the record's data and that itemIndex is
// below numItems, since the slots are written without a bounds test.
void takeWords(
    ItemBuffer& items, std::size_t itemIndex, const ResultQuery& q, const RecordView& record, int32_t firstDataWord)
{
    int32_t per = q.wordsPerItem();
    for (int32_t w = 0; w < per; ++w) {
        std::size_t slot = itemIndex * per + w;
        items.words[slot] = record.word(4 + static_cast<std::size_t>(firstDataWord + w));
        items.taken[slot] = true;
    }
}

// Returns true when the record gave the query a value.
bool takeRecordValue(const ResultQuery& q, const RecordView& record, ItemBuffer& items)
{
    // Five words precede the data, and word 4 states the data length. The smaller of the stated
    // and the actual length counts: a 12-word record stating 20 has 7 usable words. Too short a
    // record or a negative length gives 0.
    int64_t available = static_cast<int64_t>(record.wordCount()) - 5;
    int32_t dataWords =
        static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>(record.word(4), available), 0, INT32_MAX));
    if (q.key2Type > 0 && !key2Matches(q, record, dataWords))
        return false;
    if (q.firstWord < 1)
        return false;
    int32_t per = q.wordsPerItem();
    bool took = false;
    // A record vector holds the items side by side in one record. With firstWord 3, one word per
    // item and 6 data words, items 0 to 3 are taken and item 4, at word 7, ends the loop.
    // Otherwise each matching record supplies one item, and the counter picks its slot.
    if (q.recordVector != 0) {
        for (int32_t i = 0; i < q.numItems; ++i) {
            int64_t first = q.firstWord + static_cast<int64_t>(i) * per;
            if (first + per - 1 > dataWords)
                break;
            takeWords(items, static_cast<std::size_t>(i), q, record, static_cast<int32_t>(first));
            took = true;
        }
    } else if (items.counter < q.numItems && static_cast<int64_t>(q.firstWord) + per - 1 <= dataWords) {
        takeWords(items, static_cast<std::size_t>(items.counter), q, record, q.firstWord);
        ++items.counter;
        took = true;
    }
    return took;
}

// The index i counts words, which equals the item index only for numeric queries. Type 0 is stored
// as an integer; other types are read as the bits of a float.
double itemValue(const ResultQuery& q, const ItemBuffer& items, std::size_t i)
{
    if (!items.taken[i])
        return kMissing;
    int32_t word = items.words[i];
    return q.valueType == 0 ? static_cast<double>(word) : static_cast<double>(std::bit_cast<float>(word));
}

// Words that were not taken are delivered as missing. The set must already have a start entry for
// q and, for text, a texts entry too; a negative start means the query has no place and is
// skipped.
void storeItems(QuerySet& set, std::size_t q, const ItemBuffer& items)
{
    const ResultQuery& query = set.queries[q];
    int start = set.start[q];
    if (start < 0)
        return;
    if (query.isText()) {
        // Text goes out as raw bytes, so gaps carry the bit pattern of the float missing value
        // instead of blanks.
        std::vector<int32_t> raw(items.words.size(), std::bit_cast<int32_t>(TLX_MISSING_VALUE));
        for (std::size_t i = 0; i < raw.size(); ++i)
            if (items.taken[i])
                raw[i] = items.words[i];
        set.texts[q].assign(reinterpret_cast<const char*>(raw.data()), raw.size() * 4);
        return;
    }
    // The block in the value space is valuesPerQuery wide; writing beyond it would run into the
    // next query's values.
    for (std::size_t i = 0; i < items.words.size() && static_cast<int>(i) < set.valuesPerQuery; ++i)
        set.values[start + i] = itemValue(query, items, i);
}

// Searches and scans the file anew for each filled query, up to the instance's end record.
void readSingleForm(QuerySet& set, const ReportFile& file)
{
    const auto& records = file.records;
    for (std::size_t q = 0; q < set.queries.size(); ++q) {
        const ResultQuery& query = set.queries[q];
        if (query.fileIndex != 0)
            continue;
        ItemBuffer items(query);
        auto instance = findReportInstance(records, query);
        bool ended = false;
        bool metTable = false;
        if (instance) {
            for (std::size_t i = 1; i < records.size(); ++i) {
                const RecordView& r = records[i];
                if (instanceOf(r) != *instance)
                    continue;
                int32_t kind = kindOf(r);
                if (kind == kEndRecord) {
                    ended = true;
                    break;
                }
                // Only the counter goes back; words already taken stay until overwritten. After
                // two data records, a restart and one more, item 0 comes from the third record and
                // item 1 from the second.
                if (kind == kRestartRecord)
                    items.counter = 0;
                else if (kind == kDataRecord && r.word(3) == query.tableNumber) {
                    metTable = true;
                    takeRecordValue(query, r, items);
                }
            }
        }
        // A report that is absent, cut short or without the table has no
        // values: they stay missing rather than reading as real zeros.
        if (!instance || !ended || !metTable)
            items = ItemBuffer(query);
        storeItems(set, q, items);
    }
}

// Here active maps position k in the local lists to the query's index in the set, and storeItems
// needs the latter. Each active query must ask for exactly one item.
void readBatchForm(
    QuerySet& set, const ReportFile& file, const std::vector<std::size_t>& active, const std::string& traceFolder)
{
    const auto& records = file.records;
    std::vector<const ResultQuery*> queries;
    for (std::size_t q : active)
        queries.push_back(&set.queries[q]);
    if (!traceFolder.empty())
        writeSearchTrace(records, traceFolder);
    auto found = findReportInstances(records, queries);

    std::vector<ItemBuffer> items;
    std::vector<bool> done(queries.size(), false);
    // The lowest and highest instance id found. Records outside this range are dismissed before
    // the loop over the queries; both stay empty when no query found an instance.
    std::optional<int32_t> lo, hi;
    for (std::size_t k = 0; k < queries.size(); ++k) {
        items.emplace_back(*queries[k]);
        if (found[k].id) {
            lo = lo ? std::min(*lo, *found[k].id) : *found[k].id;
            hi = hi ? std::max(*hi, *found[k].id) : *found[k].id;
        }
    }
    // Queries without an instance do not count, as they could never be done and would force the
    // scan to the end of the file.
    auto allDone = [&] {
        for (std::size_t k = 0; k < queries.size(); ++k)
            if (found[k].id && !done[k])
                return false;
        return true;
    };
    if (lo) {
        std::optional<int32_t> current;
        for (std::size_t i = 1; i < records.size() && !allDone(); ++i) {
            const RecordView& r = records[i];
            int32_t id = instanceOf(r);
            // Each query keeps its own item counter, so two queries on one table do not starve each other.
            if (!current || id != *current || kindOf(r) == kRestartRecord)
                for (auto& buffer : items)
                    buffer.counter = 0;
            current = id;
            if (kindOf(r) != kDataRecord || id < *lo || id > *hi)
                continue;
            for (std::size_t k = 0; k < queries.size(); ++k) {
                if (done[k] || !found[k].id || *found[k].id != id || queries[k]->tableNumber != r.word(3))
                    continue;
                // A stored value of -99999 does not finish the query, so a later record can still
                // replace it, at once for a record vector or after a restart has freed the
                // counter. The comparison is exact because the float holds this number without
                // rounding.
                if (takeRecordValue(*queries[k], r, items[k]) && itemValue(*queries[k], items[k], 0) != kMissing)
                    done[k] = true;
            }
        }
    }
    // Runs for queries without an instance too, so their untouched buffers are stored as missing.
    for (std::size_t k = 0; k < queries.size(); ++k)
        storeItems(set, active[k], items[k]);
}

} // namespace

// The pointer refers into the cache slot. It is valid only until that slot is reloaded or the
// cache is cleared, so it must not be kept across later calls.
const ReportFile* ReportCache::load(const std::string& path, const RetryPolicy& retry)
{
    std::optional<ReportFile>* slot = &cacheSlotFor(slots_, path, [](const auto& s) { return s->loadSerial; });

    // The status is taken before the bytes are read. If the file changes in between, the slot
    // keeps the older status and the next call reads the file again.
    auto status = fileStatus(path);
    if (*slot && (*slot)->path == path && status && *status == (*slot)->status)
        return &**slot;

    // The old content goes first, so a failed reload leaves a free slot rather than outdated
    // results.
    slot->reset();
    auto bytes = readWholeFile(path, retry);
    if (!bytes || !status)
        return nullptr;
    // Empty records are well formed, so a file of NUL bytes would split into
    // records and read as a report without results.
    if (talvane::common::IsAllNul({reinterpret_cast<const char*>(bytes->data()), bytes->size()}))
        return nullptr;
    ReportFile file;
    file.path = path;
    file.status = *status;
    file.bytes = std::move(*bytes);
    // The records point into file.bytes, so the split must follow the move of the bytes. Moving
    // the file into the slot keeps the vector's buffer in place; a copy would leave the views on
    // the source's buffer.
    auto records = splitRecords(file.bytes);
    if (!records || records->empty())
        return nullptr;
    file.records = std::move(*records);
    file.version = reportVersionText(file);
    // Rises with each successful load, giving cacheSlotFor the order in which the slots were
    // filled.
    file.loadSerial = ++serial_;
    *slot = std::move(file);
    return &**slot;
}

void ReportCache::clear()
{
    for (auto& s : slots_)
        s.reset();
}

std::vector<std::string> ReportCache::slotPaths() const
{
    std::vector<std::string> paths;
    for (const auto& s : slots_)
        paths.push_back(s ? s->path : std::string());
    return paths;
}

// Returns empty text unless the header has at least 48 bytes, enough for the whole field at 40 to
// 47.
std::string reportVersionText(const ReportFile& file)
{
    if (file.records.empty() || file.records[0].content.size() <= kVersionOffset + kVersionLength - 1)
        return {};
    return trimRight(file.records[0].text(kVersionOffset, kVersionLength));
}

// Queries whose fileIndex is not 0 were not filled and are left alone.
void readReportResults(QuerySet& set, const ReportFile& file, const std::string& traceFolder)
{
    std::vector<std::size_t> active;
    for (std::size_t q = 0; q < set.queries.size(); ++q)
        if (set.queries[q].fileIndex == 0)
            active.push_back(q);
    // The shared pass stops a query at its first real value, so it suits only queries of one item.
    // One query with more sends the whole set through the single form, which writes no trace.
    bool batch = active.size() > 1 &&
        std::all_of(active.begin(), active.end(), [&](std::size_t q) { return set.queries[q].numItems == 1; });
    if (batch)
        readBatchForm(set, file, active, traceFolder);
    else
        readSingleForm(set, file);
}

} // namespace tallex
