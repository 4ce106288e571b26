// Fuzzes the report-file reader: framing, instance search (single and batch
// forms), second keys, text results and the version text.
#include <cstdint>
#include <cstring>

#include "Query.h"
#include "ReportReader.h"

namespace {

// Sets by hand the fields that otherwise come from a catalogue entry, so the reader can be driven
// without a catalogue file.
tallex::ResultQuery makeQuery(
    int32_t report, int32_t table, int32_t firstWord, int32_t items, int32_t recordVector, int32_t valueType = 1)
{
    tallex::ResultQuery q;
    q.reportNumber = report;
    q.tableNumber = table;
    q.firstWord = firstWord;
    q.numItems = items;
    q.recordVector = recordVector;
    q.valueType = valueType;
    q.key2Type = 0;
    q.fileIndex = 0;
    q.pending = false;
    return q;
}

// Each run starts from a new QuerySet, so nothing carries over between runs. The width should
// equal the queries' item count, as in the calls below, and the empty trace folder keeps the
// search from writing a trace.
void run(const tallex::ReportFile& file, std::vector<tallex::ResultQuery> queries, int width)
{
    tallex::QuerySet set;
    set.queries = std::move(queries);
    set.layOut(width);
    tallex::readReportResults(set, file, std::string());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tallex::ReportFile file;
    file.bytes.assign(data, data + size);
    auto records = tallex::splitRecords(file.bytes);
    // Input that does not split into at least one record ends here, before the version text and
    // the queries need records.
    if (!records || records->empty())
        return 0;
    file.records = std::move(*records);
    file.version = tallex::reportVersionText(file);

    run(file, {makeQuery(2305, 2, 1, 13, 1)}, 13);
    run(file, {makeQuery(2305, 5, 13, 12, 0)}, 12);
    run(file, {makeQuery(1001, 1, 2, 1, 1, 2)}, 1);
    auto named = makeQuery(2201, 1, 3, 1, 1);
    named.name = "SYS-1";
    auto zone = makeQuery(2201, 2, 9, 1, 1);
    zone.name = "SYS-1";
    zone.key2 = "ZONE 1";
    zone.key2Type = 2019;
    zone.key2Word = 1;
    zone.key2Length = 8;
    // Four different queries share one pass here; the second-key query then runs again alone.
    run(file, {makeQuery(2305, 1, 1, 1, 1), makeQuery(2305, 1, 2, 1, 0), named, zone}, 1);
    run(file, {zone}, 1);
    return 0;
}
