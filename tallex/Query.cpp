/*
 * Turns a catalogue entry and the caller's names into a query, then lays out value storage for a
 * set of queries. A query filled without error gets fileIndex 0, and the layout gives room only to
 * queries with that index.
 */
#include "Query.h"

#include <algorithm>
#include <cstring>

namespace tallex {

// Stops at maxLength, so the text needs no terminator within that bound; null gives an empty
// string.
std::string boundedText(const char* text, std::size_t maxLength)
{
    if (!text)
        return {};
    std::size_t n = 0;
    while (n < maxLength && text[n] != '\0')
        ++n;
    return std::string(text, n);
}

// The entry's fields are copied before the names are checked, so a missing name leaves the query
// partly filled, with pending and fileIndex untouched. If both names are missing, the second key's
// error is returned.
int fillResultQuery(
    ResultQuery& query, const CNHRListFileArray& catalogue, int32_t resultId, const char* name, const char* key2)
{
    const CNHRListEntry* entry = catalogue.find(resultId);
    if (!entry)
        return TLX_ERR_UNKNOWN_ID;
    query.reportNumber = entry->ReportNumber;
    query.variableCode = entry->VariableCode;
    query.tableNumber = entry->TableNumber;
    query.valueType = entry->ValueType;
    query.itemLength = std::clamp<int32_t>(entry->ItemLength, 1, kMaxItemLength);
    query.firstWord = entry->FirstWord;
    // A catalogue entry cannot make a query allocate without bound.
    query.numItems = std::clamp<int32_t>(entry->NumItems, 0, kMaxItems);
    query.key2Type = entry->Key2Type;
    query.key2Length = entry->Key2Length;
    query.key2Word = entry->Key2Word;
    query.spare14 = entry->Spare14;
    query.recordVector = entry->RecordVector;

    int result = TLX_OK;
    if (entry->Key1Type > 0 && (!name || name[0] == '\0'))
        result = TLX_ERR_NAME_REQUIRED;
    else if (name)
        query.name = boundedText(name, kMaxNameLength);
    if (entry->Key2Type > 0 && (!key2 || key2[0] == '\0'))
        return TLX_ERR_KEY2_REQUIRED;
    if (key2)
        query.key2 = boundedText(key2, kMaxNameLength);
    if (result == TLX_OK) {
        query.pending = false;
        query.fileIndex = 0;
    }
    return result;
}

void QuerySet::layOut(int width)
{
    valuesPerQuery = width;
    start.assign(queries.size(), -1);
    int next = 0;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        if (queries[i].fileIndex != 0)
            continue;
        // With width 3 and fileIndex 0, 2, 0, the starts are 0, -1, 3 and values holds 6.
        start[i] = next;
        next += width;
    }
    values.assign(static_cast<std::size_t>(next), kMissing);
    texts.assign(queries.size(), std::string());
}

} // namespace tallex
