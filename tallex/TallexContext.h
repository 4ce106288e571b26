// All of Tallex's state: the catalogue, the key objects, the report cache and
// the host's settings. The exports work on one context per process; tests make
// their own.
#pragma once

#include <string>
#include <vector>

#include "Catalogue.h"
#include "FileAccess.h"
#include "HourlyFile.h"
#include "KeyObjects.h"
#include "ReportReader.h"
#include "Tallex.h"

namespace tallex {

struct TallexContext
{
    TallexContext();

    CatalogueState catalogue;
    CNHKeyObjectArray keyObjects;
    ReportCache reports;
    HourlyFileCache hourlyFiles;
    RetryPolicy retry;
    MessageSink messages;
    std::string traceFolder; // empty: the batch search writes no trace
};

TallexContext& processContext();

// The filter of an hourly query: none (default), a record, or a filter file.
struct HourlyFilterSource
{
    const HourlyFilterType* record = nullptr;
    const char* file = nullptr;
    bool fromFile = false;
};

struct HourlyQueryIn
{
    int32_t itemKey = 0;
    int32_t variableCode = 0;
    std::string name;
};

int getSingleResult(TallexContext& ctx, const char* folder, const char* base, int resultId, float* values,
    int maxValues, const char* name, const char* key2);
int getMultipleResult(TallexContext& ctx, const char* folder, const char* base, int fileType, float* values,
    int maxValues, int queryCount, MultResultsType* queries);
// `single`: the single form returns max values, the multiple form count x items.
int getHourlyResult(TallexContext& ctx, const char* folder, const char* base, int fileType, float* values,
    int maxValues, const std::vector<HourlyQueryIn>& queries, const HourlyFilterSource& filter,
    HourlyKeyType* secondKey, bool single);
int getResultFileVersion(TallexContext& ctx, const char* path, char* buffer, int bufferSize);

} // namespace tallex
