// The exported TLX_ functions: thin wrappers over the process's one context.
#include <vector>

#include "Calendar.h"
#include "KeyObjects.h"
#include "Tallex.h"
#include "TallexContext.h"

using tallex::processContext;

namespace {

// Copies the caller's query array into owned records for getHourlyResult, names cut at
// kMaxNameLength. A null array gives an empty list whatever the count says, and a zero or negative
// count does the same because the loop is never entered.
std::vector<tallex::HourlyQueryIn> hourlyQueries(int count, MultHourlyResultsType* queries)
{
    std::vector<tallex::HourlyQueryIn> result;
    if (!queries)
        return result;
    for (int q = 0; q < count; ++q) {
        // This writes into the caller's own array. The copies pushed below carry no status, so a
        // value left over from an earlier call is gone before the lookup starts.
        queries[q].Status = 0;
        result.push_back({queries[q].ItemKey, queries[q].VariableCode,
            tallex::boundedText(queries[q].Name, tallex::kMaxNameLength)});
    }
    return result;
}

// Nothing leaves a C export: an exception (no memory, a file the standard
// library refuses) ends the call with its failure code, and the host lives on.
template <typename Call> int guarded(int failure, Call&& call) noexcept
{
    // The function is noexcept, so an exception that got past this block would end the host
    // process through std::terminate. Work that can throw, such as building a query list,
    // therefore belongs inside the callable and not before the call to guarded.
    try {
        return call();
    } catch (...) {
        return failure;
    }
}

// Wraps one request as a list of one, so the single and the multiple hourly exports can share
// getHourlyResult.
std::vector<tallex::HourlyQueryIn> singleHourlyQuery(int itemKey, int variableCode, const char* itemName)
{
    return {{itemKey, variableCode, tallex::boundedText(itemName, tallex::kMaxNameLength)}};
}

} // namespace

// Hands the context's catalogue over to be filled. The item lookups below search that same
// catalogue, so this call has to come before them.
TLX_API int TLX_LoadNHRList(const char* folder)
{
    return guarded(TLX_ERR_CATALOGUE, [&] {
        auto& ctx = processContext();
        return tallex::loadNHRList(ctx.catalogue, folder, ctx.retry, ctx.messages);
    });
}

// Returns 1 when the result id is in the catalogue and 0 when it is unknown or the lookup throws.
// On an unknown id the outputs keep their old values, so the caller must test the return value
// before using them.
TLX_API int TLX_GetNumItemsAndKeyIDs(int resultId, int* numItems, int* key1Type, int* key2Type)
{
    return guarded(0, [&] {
        const auto* entry = processContext().catalogue.catalogue.find(resultId);
        if (!entry)
            return 0;
        // Each output pointer is optional; a caller passes null for a value it does not want.
        if (numItems)
            *numItems = entry->NumItems;
        if (key1Type)
            *key1Type = entry->Key1Type;
        if (key2Type)
            *key2Type = entry->Key2Type;
        return 1;
    });
}

// Works as TLX_GetNumItemsAndKeyIDs does, with the value type and the total length added.
TLX_API int TLX_GetNumItemsLengthTypeAndKeyIDs(
    int resultId, int* numItems, int* totalLength, int* valueType, int* key1Type, int* key2Type)
{
    return guarded(0, [&] {
        const auto* entry = processContext().catalogue.catalogue.find(resultId);
        if (!entry)
            return 0;
        if (numItems)
            *numItems = entry->NumItems;
        // The length covers the whole result, not one item: an ItemLength of 4 with 3 items gives
        // 12.
        if (totalLength)
            *totalLength = entry->ItemLength * entry->NumItems;
        if (valueType)
            *valueType = entry->ValueType;
        if (key1Type)
            *key1Type = entry->Key1Type;
        if (key2Type)
            *key2Type = entry->Key2Type;
        return 1;
    });
}

// An exception comes back as TLX_ERR_READ; otherwise the return value is whatever getSingleResult
// gives.
TLX_API int TLX_GetSingleResult(const char* folder, const char* base, int resultId, float* values, int maxValues,
    const char* name, const char* key2)
{
    return guarded(TLX_ERR_READ, [&] {
        return tallex::getSingleResult(processContext(), folder, base, resultId, values, maxValues, name, key2);
    });
}

// The caller's query array is passed straight through here, not copied first as the hourly exports
// do.
TLX_API int TLX_GetMultipleResult(const char* folder, const char* base, int fileType, float* values, int maxValues,
    int queryCount, MultResultsType* queries)
{
    return guarded(TLX_ERR_READ, [&] {
        return tallex::getMultipleResult(
            processContext(), folder, base, fileType, values, maxValues, queryCount, queries);
    });
}

// The failure code is 0 here, not TLX_ERR_READ as in the exports that fetch values.
TLX_API int TLX_GetResultFileZEF2Version(const char* path, char* buffer, int bufferSize)
{
    return guarded(0, [&] { return tallex::getResultFileVersion(processContext(), path, buffer, bufferSize); });
}

TLX_API int TLX_GetSingleHourlyResult(const char* folder, const char* base, int fileType, int itemKey, int variableCode,
    float* values, int maxValues, const char* itemName, HourlyFilterType* filter, HourlyKeyType* secondKey)
{
    return guarded(TLX_ERR_READ, [&] {
        // The filter comes from the caller's structure, so the file name is null and the flag is
        // false. The filtered exports set the same three fields the other way round.
        tallex::HourlyFilterSource source{filter, nullptr, false};
        // The last argument is true in the two single exports and false in the two multiple ones;
        // otherwise the four make the same call.
        return tallex::getHourlyResult(processContext(), folder, base, fileType, values, maxValues,
            singleHourlyQuery(itemKey, variableCode, itemName), source, secondKey, true);
    });
}

TLX_API int TLX_GetSingleFilteredHourlyResult(const char* folder, const char* base, int fileType, int itemKey,
    int variableCode, float* values, int maxValues, const char* itemName, const char* filterFile,
    HourlyKeyType* secondKey)
{
    return guarded(TLX_ERR_READ, [&] {
        // The filter is named by a file here, so the structure pointer is null and the flag is
        // true.
        tallex::HourlyFilterSource source{nullptr, filterFile, true};
        return tallex::getHourlyResult(processContext(), folder, base, fileType, values, maxValues,
            singleHourlyQuery(itemKey, variableCode, itemName), source, secondKey, true);
    });
}

TLX_API int TLX_GetMultipleHourlyResult(const char* folder, const char* base, int fileType, float* values,
    int maxValues, int queryCount, MultHourlyResultsType* queries, HourlyFilterType* filter, HourlyKeyType* secondKey)
{
    // The query list is built inside the guarded callable, so running out of memory while names
    // are copied returns TLX_ERR_READ like any other exception.
    return guarded(TLX_ERR_READ, [&] {
        tallex::HourlyFilterSource source{filter, nullptr, false};
        return tallex::getHourlyResult(processContext(), folder, base, fileType, values, maxValues,
            hourlyQueries(queryCount, queries), source, secondKey, false);
    });
}

TLX_API int TLX_GetMultipleFilteredHourlyResult(const char* folder, const char* base, int fileType, float* values,
    int maxValues, int queryCount, MultHourlyResultsType* queries, const char* filterFile, HourlyKeyType* secondKey)
{
    return guarded(TLX_ERR_READ, [&] {
        tallex::HourlyFilterSource source{nullptr, filterFile, true};
        return tallex::getHourlyResult(processContext(), folder, base, fileType, values, maxValues,
            hourlyQueries(queryCount, queries), source, secondKey, false);
    });
}

// Hands over the context's key objects to be filled. TLX_GetNumComponents and TLX_GetComponentName
// look in the same objects, so load first.
TLX_API int TLX_LoadNHKData(const char* base)
{
    // An exception gives -2 here, while the two component lookups below use -1.
    return guarded(-2, [&] {
        auto& ctx = processContext();
        return tallex::loadNHKData(ctx.keyObjects, base, ctx.retry, ctx.messages);
    });
}

TLX_API int TLX_GetNumComponents(int keyType, int keyId)
{
    return guarded(-1, [&] { return tallex::numComponents(processContext().keyObjects, keyType, keyId); });
}

TLX_API int TLX_GetComponentName(int keyType, int keyId, int index, char* buffer, int bufferSize)
{
    return guarded(-1,
        [&] { return tallex::componentName(processContext().keyObjects, keyType, keyId, index, buffer, bufferSize); });
}

// Passes on its four arguments alone and does not touch the process context, so it needs no
// earlier load call.
TLX_API int TLX_MakeJulian(int year, int month, int day, int leapFlag)
{
    return tallex::makeJulian(year, month, day, leapFlag);
}

TLX_API int TLX_GetDayOfWeek(int year, int month, int day, int leapFlag)
{
    return tallex::getDayOfWeek(year, month, day, leapFlag);
}

TLX_API int TLX_BDLCommandToNHKID(int command) { return tallex::bdlCommandToNHKID(command); }
TLX_API int TLX_NHKIDToBDLCommand(int keyTypeId) { return tallex::nhkIdToBDLCommand(keyTypeId); }

// ---- Twins ----------------------------------------------------------------------
TLX_API int TLX_VBLoadNHRList(const char* folder) { return TLX_LoadNHRList(folder); }
// The twins forward to the plain export and not to the tallex functions, so the exception guard
// and the failure codes stay defined in one place.
TLX_API int TLX_VBGetSingleResult(const char* folder, const char* base, int resultId, float* values, int maxValues,
    const char* name, const char* key2)
{
    return TLX_GetSingleResult(folder, base, resultId, values, maxValues, name, key2);
}
TLX_API int TLX_VBGetMultipleResult(const char* folder, const char* base, int fileType, float* values, int maxValues,
    int queryCount, MultResultsType* queries)
{
    return TLX_GetMultipleResult(folder, base, fileType, values, maxValues, queryCount, queries);
}
TLX_API int TLX_VBGetNumItemsAndKeyIDs(int resultId, int* numItems, int* key1Type, int* key2Type)
{
    return TLX_GetNumItemsAndKeyIDs(resultId, numItems, key1Type, key2Type);
}
TLX_API int TLX_VBGetSingleHourlyResult(const char* folder, const char* base, int fileType, int itemKey,
    int variableCode, float* values, int maxValues, const char* itemName, HourlyKeyType* secondKey)
{
    // This twin has no filter parameter, unlike TLX_VBGetMultipleHourlyResult, and passes null in
    // its place.
    return TLX_GetSingleHourlyResult(
        folder, base, fileType, itemKey, variableCode, values, maxValues, itemName, nullptr, secondKey);
}
TLX_API int TLX_VBGetSingleFilteredHourlyResult(const char* folder, const char* base, int fileType, int itemKey,
    int variableCode, float* values, int maxValues, const char* itemName, const char* filterFile,
    HourlyKeyType* secondKey)
{
    return TLX_GetSingleFilteredHourlyResult(
        folder, base, fileType, itemKey, variableCode, values, maxValues, itemName, filterFile, secondKey);
}
TLX_API int TLX_VBGetMultipleHourlyResult(const char* folder, const char* base, int fileType, float* values,
    int maxValues, int queryCount, MultHourlyResultsType* queries, HourlyFilterType* filter, HourlyKeyType* secondKey)
{
    return TLX_GetMultipleHourlyResult(
        folder, base, fileType, values, maxValues, queryCount, queries, filter, secondKey);
}
TLX_API int TLX_VBGetMultipleFilteredHourlyResult(const char* folder, const char* base, int fileType, float* values,
    int maxValues, int queryCount, MultHourlyResultsType* queries, const char* filterFile, HourlyKeyType* secondKey)
{
    return TLX_GetMultipleFilteredHourlyResult(
        folder, base, fileType, values, maxValues, queryCount, queries, filterFile, secondKey);
}
TLX_API int TLX_VBLoadNHKData(const char* base) { return TLX_LoadNHKData(base); }
TLX_API int TLX_VBGetNumComponents(int keyType, int keyId) { return TLX_GetNumComponents(keyType, keyId); }
TLX_API int TLX_VBGetComponentName(int keyType, int keyId, int index, char* buffer, int bufferSize)
{
    return TLX_GetComponentName(keyType, keyId, index, buffer, bufferSize);
}
TLX_API int TLX_VBBDLCommandToNHKID(int command) { return TLX_BDLCommandToNHKID(command); }
TLX_API int TLX_VBNHKIDToBDLCommand(int keyTypeId) { return TLX_NHKIDToBDLCommand(keyTypeId); }

// Installs the host's callback for messages, used by the load calls among others. Nothing is
// returned, so an exception in here goes unreported.
TLX_API void TLX_SetMessageHandler(TLX_MessageHandler handler)
{
    guarded(0, [&] {
        auto& ctx = processContext();
        if (!handler) {
            // A null handler brings back the default: a fresh context is built just to copy its
            // message function.
            ctx.messages = tallex::TallexContext().messages;
            return 0;
        }
        // The function pointer is captured by value, so the host must keep the callback loaded
        // until it sets another. The third argument is dropped, and the two text pointers belong
        // to the caller's strings, so a handler that needs the text later must copy it.
        ctx.messages = [handler](const std::string& text, const std::string& caption, unsigned) {
            handler(text.c_str(), caption.c_str());
        };
        return 0;
    });
}

TLX_API void TLX_SetSearchTraceFolder(const char* folder)
{
    guarded(0, [&] {
        // A null pointer is replaced because a string must not be built from null.
        processContext().traceFolder = folder ? folder : "";
        return 0;
    });
}
