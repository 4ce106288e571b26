/*
 * Answers queries for values held in report, hourly and packed weather files, for callers that
 * pass plain buffers. A value query first runs makeResultFileName, which blanks the buffer, loads
 * the catalogue when needed and settles the path. It then fills a QuerySet, calls layOut to
 * reserve a slot per query, and lets readResults pick a reader by file kind. The readers write
 * into the set, and the caller's buffer gets its values only once set.ok still holds. The
 * catalogue, file caches, retry policy and message sink are shared through the TallexContext
 * passed to every query.
 */
#include "TallexContext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Calendar.h"
#include "HourlyFile.h"
#include "HourlyFilter.h"
#include "common/MessageBox.h"

namespace tallex {
namespace {

// Indexed by file type 0 to 4. Type 5 has no entry because its base already is the whole file
// name.
const char* const kExtensions[] = {".lrp", ".srp", ".erp", ".lin", ".sin"};

// The path is meant for use only while status is TLX_OK; callers return any other status at once.
struct FrontPart
{
    int status = TLX_OK;
    std::string path;
};

// The steps every value query takes first, in this order; the first failure ends it.
FrontPart makeResultFileName(
    TallexContext& ctx, const char* folder, const char* base, int fileType, float* values, int maxValues)
{
    FrontPart front;
    // Blanking comes before the checks, so a query that fails later leaves missing values in the
    // buffer, not stale numbers. A negative maxValues counts as zero.
    if (values)
        std::fill(values, values + std::max(maxValues, 0), TLX_MISSING_VALUE);
    if (fileType != 5) {
        int loaded = loadNHRList(ctx.catalogue, folder, ctx.retry, ctx.messages);
        if (loaded != TLX_OK) {
            front.status = loaded;
            return front;
        }
    }
    if (!base || base[0] == '\0') {
        front.status = TLX_ERR_EMPTY_BASE;
        return front;
    }
    // This range check must stay ahead of the kExtensions lookup, which has no bounds check of its
    // own.
    if (fileType < 0 || fileType > 5) {
        front.status = TLX_ERR_FILE_TYPE;
        return front;
    }
    front.path = hostPath(base);
    if (fileType < 5)
        front.path += kExtensions[fileType];
    // A missing file is reported ahead of a null buffer, so a call without a buffer can still tell
    // whether the file exists.
    if (!canOpenForReading(front.path))
        front.status = TLX_ERR_NO_FILE;
    else if (!values)
        front.status = TLX_ERR_NO_BUFFER;
    return front;
}

// Fills the slots of the queries in one of three ways: the whole year unfiltered, the filtered
// values, or the values coincident with the second key's filtered result.
void readHourlyResults(QuerySet& set, const HourlyFileIndex* index)
{
    if (!index) {
        set.ok = false;
        return;
    }
    set.fileYear = index->fileYear;
    // An explicit filter equal to the default takes the same path as no filter. On that path a
    // second key has no effect.
    const bool plain = !set.hasFilter || isDefaultFilter(set.filter);
    FilterPlan plan = planHourlyFilter(set.filter, index->fileYear);
    std::optional<FilterResult> second;
    // The second key's result is worked out once, before the loop, because all queries are matched
    // against the same one.
    if (set.hasSecondKey && !plain) {
        int var =
            findHourlyVariable(*index, set.secondKey.reportNumber, set.secondKey.variableCode, set.secondKey.name);
        auto series = readHourlySeries(*index, plan.readStart, plan.spanLength, var);
        second = applyHourlyFilter(plan, series, set.valuesPerQuery);
    }
    for (std::size_t q = 0; q < set.queries.size(); ++q) {
        const ResultQuery& query = set.queries[q];
        if (query.fileIndex != 0 || set.start[q] < 0)
            continue;
        int var = findHourlyVariable(*index, query.reportNumber, query.variableCode, query.name);
        std::vector<double> out;
        if (plain) {
            out = readHourlySeries(*index, 0, kHoursPerYear, var);
        } else if (second) {
            // Coincident values are looked up in the full year, whereas the plain filter needs
            // just the span that the plan reads.
            out = coincidentValues(plan, *second, readHourlySeries(*index, 0, kHoursPerYear, var), set.valuesPerQuery);
        } else {
            auto series = readHourlySeries(*index, plan.readStart, plan.spanLength, var);
            out = applyHourlyFilter(plan, series, set.valuesPerQuery).slots;
        }
        // The copy stops at valuesPerQuery, so a long series cannot run into the next query's
        // slots; a short one leaves the rest of its slots as layOut set them.
        std::copy_n(
            out.begin(), std::min<std::size_t>(out.size(), set.valuesPerQuery), set.values.begin() + set.start[q]);
    }
}

void readPackedWeatherResults(QuerySet& set, std::span<const uint8_t> bytes)
{
    auto weather = readPackedWeather(bytes);
    if (!weather) {
        set.ok = false;
        return;
    }
    set.fileYear = weather->year;
    for (std::size_t q = 0; q < set.queries.size(); ++q) {
        if (set.queries[q].fileIndex != 0 || set.start[q] < 0)
            continue;
        int n = std::min(set.valuesPerQuery, kHoursPerYear);
        for (int h = 0; h < n; ++h)
            set.values[set.start[q] + h] = weather->value(set.queries[q].variableCode, h);
    }
}

// Reads the file into the query set by the kind its name ends in.
void readResults(TallexContext& ctx, const std::string& path, QuerySet& set)
{
    bool any =
        std::any_of(set.queries.begin(), set.queries.end(), [](const ResultQuery& q) { return q.fileIndex == 0; });
    // With no query on file index 0 the file is not opened, and set.ok stays as it was.
    if (!any)
        return;
    std::string kind = fileKindOf(path);
    if (kind == "lrp" || kind == "srp" || kind == "erp") {
        const ReportFile* file = ctx.reports.load(path, ctx.retry);
        if (!file) {
            set.ok = false;
            return;
        }
        readReportResults(set, *file, ctx.traceFolder);
    } else if (kind == "lin" || kind == "sin" || kind == "ein") {
        // The kinds "ein" and "bin" are not in kExtensions, so they are reached only through file
        // type 5, where the caller gives the full name.
        readHourlyResults(set, ctx.hourlyFiles.load(path, ctx.retry));
    } else if (kind == "bin") {
        // Weather bytes are read again on each call, unlike report and hourly files, which go
        // through the loaders kept in ctx. They stay alive in this block while the reader uses
        // them.
        auto bytes = readWholeFile(path, ctx.retry);
        if (!bytes) {
            set.ok = false;
            return;
        }
        readPackedWeatherResults(set, *bytes);
    }
}

// Narrows to float and stops at whichever ends first, count or the stored values; buffer entries
// beyond that keep the missing value.
void deliver(float* values, int maxValues, int from, const std::vector<double>& space, int count)
{
    for (int i = 0; i < count && from + i < static_cast<int>(space.size()); ++i)
        values[i] = static_cast<float>(space[from + i]);
}

} // namespace

// A message box is the default sink. The member is public, so a host can replace it after
// construction.
TallexContext::TallexContext()
{
    messages = [](const std::string& text, const std::string& caption, unsigned flags) {
        ShowMessageBox(text, caption, flags);
    };
}

TallexContext& processContext()
{
    // Built on the first call and kept until the process ends, so state set by one call is seen by
    // the next.
    static TallexContext context;
    return context;
}

int getSingleResult(TallexContext& ctx, const char* folder, const char* base, int resultId, float* values,
    int maxValues, const char* name, const char* key2)
{
    // The millions digit selects the file: 2305001 / 1000000 - 1 is 1, which gives ".srp". An id
    // below one million gives -1 and is refused as a bad file type.
    int fileType = resultId / 1000000 - 1;
    FrontPart front = makeResultFileName(ctx, folder, base, fileType, values, maxValues);
    if (front.status != TLX_OK)
        return front.status;

    QuerySet set;
    set.queries.resize(1);
    int filled = fillResultQuery(set.queries[0], ctx.catalogue.catalogue, resultId, name, key2);
    if (filled != TLX_OK)
        return filled;
    const ResultQuery& query = set.queries[0];
    set.layOut(query.numItems);
    readResults(ctx, front.path, set);
    if (!set.ok)
        return TLX_ERR_READ;

    // The buffer size is applied only after the read, so a zero-sized buffer still reports a read
    // failure before it returns 0.
    int n = std::min(query.numItems, std::max(maxValues, 0));
    if (n <= 0)
        return 0;
    if (query.isText()) {
        // Raw characters, never more than the caller's buffer holds.
        std::size_t bytes = std::min(set.texts[0].size(), static_cast<std::size_t>(maxValues) * sizeof(float));
        // A single item is also held to its own length in 4-byte words: itemLength 2 allows 8
        // characters, which fill two floats. The return value is still 1, as it counts items, not
        // floats.
        if (n == 1)
            bytes = std::min(bytes, static_cast<std::size_t>(query.itemLength) * 4);
        std::memcpy(values, set.texts[0].data(), bytes);
        return n;
    }
    deliver(values, maxValues, 0, set.values, n);
    return n;
}

int getMultipleResult(TallexContext& ctx, const char* folder, const char* base, int fileType, float* values,
    int maxValues, int queryCount, MultResultsType* queries)
{
    FrontPart front = makeResultFileName(ctx, folder, base, fileType, values, maxValues);
    if (front.status != TLX_OK)
        return front.status;
    if (!queries || queryCount <= 0)
        return 0;

    QuerySet set;
    set.queries.resize(static_cast<std::size_t>(queryCount));
    for (int q = 0; q < queryCount; ++q) {
        // Name and Key2 are fixed-size arrays in the caller's record, so the array size bounds
        // each copy.
        std::string name = boundedText(queries[q].Name, sizeof queries[q].Name);
        std::string key2 = boundedText(queries[q].Key2, sizeof queries[q].Key2);
        // Each query gets its own status in the caller's record, and one that fails does not stop
        // the others.
        queries[q].Status =
            fillResultQuery(set.queries[q], ctx.catalogue.catalogue, queries[q].ResultID, name.c_str(), key2.c_str());
    }
    // Every query that passed must ask for as many items as the first one.
    int passed = 0;
    // -1 means that no query has passed yet. Item counts of 13, 13 and 12 end the call here,
    // before the result file is read, because layOut takes one width for the whole set.
    int items = -1;
    for (int q = 0; q < queryCount; ++q) {
        if (queries[q].Status != TLX_OK)
            continue;
        ++passed;
        if (items < 0)
            items = set.queries[q].numItems;
        else if (set.queries[q].numItems != items)
            return TLX_ERR_ITEM_COUNTS;
    }
    if (passed == 0)
        return 0;
    set.layOut(items);
    readResults(ctx, front.path, set);
    if (!set.ok)
        return TLX_ERR_READ;

    // Results are packed without gaps. With three items each, if the second of three queries has
    // no slot, the first fills values 0 to 2 and the third 3 to 5, so callers need Status to match
    // values to queries.
    int written = 0;
    for (int q = 0; q < queryCount; ++q) {
        if (set.start[q] < 0)
            continue;
        for (int i = 0; i < items && written < maxValues; ++i)
            values[written++] = static_cast<float>(set.values[set.start[q] + i]);
    }
    return passed * items;
}

int getHourlyResult(TallexContext& ctx, const char* folder, const char* base, int fileType, float* values,
    int maxValues, const std::vector<HourlyQueryIn>& queries, const HourlyFilterSource& filter,
    HourlyKeyType* secondKey, bool single)
{
    FrontPart front = makeResultFileName(ctx, folder, base, fileType, values, maxValues);
    if (front.status != TLX_OK)
        return front.status;
    if (queries.empty())
        return 0;
    maxValues = std::max(maxValues, 0);
    // The multiple form shares the buffer equally and drops the remainder: 100 values for 3
    // queries give 33 each, and 99 are returned.
    int items = single ? maxValues : maxValues / static_cast<int>(queries.size());

    QuerySet set;
    for (const auto& in : queries) {
        // Hourly queries are built straight from the caller's keys, with no catalogue lookup. File
        // index 0 is what makes the readers take them up.
        ResultQuery q;
        q.reportNumber = in.itemKey;
        q.variableCode = in.variableCode;
        q.name = in.name.substr(0, kMaxNameLength);
        q.numItems = items;
        q.pending = false;
        q.fileIndex = 0;
        q.filterIndex = 0;
        set.queries.push_back(std::move(q));
    }
    if (secondKey) {
        secondKey->Status = 0;
        set.hasSecondKey = true;
        set.secondKey.reportNumber = secondKey->ItemKey;
        set.secondKey.variableCode = secondKey->VariableCode;
        set.secondKey.name = boundedText(secondKey->Name, kMaxNameLength);
        set.secondKey.numItems = items;
        set.secondKey.filterIndex = 0;
    }
    set.filter = defaultHourlyFilter();
    // When fromFile is set, the record is ignored. An empty file name leaves hasFilter false, so
    // the query runs unfiltered.
    if (filter.fromFile) {
        if (filter.file && filter.file[0] != '\0') {
            // A filter file that cannot be read ends the query before any result file is read.
            if (!readHourlyFilterFile(hostPath(filter.file), set.filter))
                return TLX_ERR_READ;
            set.hasFilter = true;
        }
    } else if (filter.record) {
        set.filter = *filter.record;
        set.hasFilter = true;
    }
    set.layOut(items);
    readResults(ctx, front.path, set);
    if (!set.ok)
        return TLX_ERR_READ;

    int total = single ? items : items * static_cast<int>(queries.size());
    total = std::min(total, maxValues);
    deliver(values, maxValues, 0, set.values, total);
    return total;
}

int getResultFileVersion(TallexContext& ctx, const char* path, char* buffer, int bufferSize)
{
    if (!path || !buffer || bufferSize <= 0)
        return 0;
    // Emptied before the file is looked at, so the later returns of 0 leave a valid empty string.
    buffer[0] = '\0';
    std::string kind = fileKindOf(path);
    if (kind != "lrp" && kind != "srp" && kind != "erp")
        return 0;
    const ReportFile* file = ctx.reports.load(hostPath(path), ctx.retry);
    if (!file)
        return 0;
    std::string version = file->version.substr(0, kVersionLength);
    // One byte is kept for the closing NUL: "ZS-9.1" in a 4-byte buffer becomes "ZS-" and returns
    // 3.
    std::size_t n = std::min(version.size(), static_cast<std::size_t>(bufferSize - 1));
    std::memcpy(buffer, version.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

} // namespace tallex
