// The query set that every value query builds: one record per query (filled
// from the catalogue or from the hourly query), the filter, and the value space.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "Tallex.h"

namespace tallex {

constexpr std::size_t kMaxNameLength = 32;
constexpr double kMissing = -99999.0;
constexpr int32_t kMaxItems = 1 << 20;
constexpr int32_t kMaxItemLength = 64;

struct ResultQuery
{
    bool pending = true;
    int fileIndex = -1; // 0 once the query is filled (one result file per query set)
    int filterIndex = -1; // 0 for hourly queries
    int32_t reportNumber = 0; // report number, or the hourly item key
    int32_t variableCode = 0;
    int32_t tableNumber = 0;
    int32_t valueType = 1;
    int32_t itemLength = 1;
    int32_t firstWord = -1;
    int32_t numItems = 0; // items, or values per hourly query
    int32_t key2Type = 1;
    int32_t key2Length = 1;
    int32_t key2Word = -1;
    int32_t spare14 = 0;
    std::string key2;
    std::string name;
    int32_t recordVector = 0;

    bool isText() const { return valueType == 2; }
    // Words of value space one item takes.
    int32_t wordsPerItem() const { return isText() ? std::max<int32_t>(itemLength, 1) : 1; }
};

// Copies text of at most maxLength characters (stopping at a zero byte).
std::string boundedText(const char* text, std::size_t maxLength);

// FillResultQuery: 0, -5, -7 or -8 (a missing second key ends the fill at once).
int fillResultQuery(
    ResultQuery& query, const CNHRListFileArray& catalogue, int32_t resultId, const char* name, const char* key2);

struct QuerySet
{
    bool ok = true; // result flag: false when a reader failed
    int valuesPerQuery = 0;
    std::vector<ResultQuery> queries; // the hourly second key, when given, is kept apart
    std::vector<int> start; // start of each query in the value space, -1 none
    std::vector<double> values; // the value space
    std::vector<std::string> texts; // raw text of text results, per query
    HourlyFilterType filter{}; // filter 0, shared by every query
    bool hasFilter = false;
    bool hasSecondKey = false;
    ResultQuery secondKey;
    int fileYear = 0;

    // Lays out consecutive blocks of `width` words for the queries that were filled.
    void layOut(int width);
};

} // namespace tallex
