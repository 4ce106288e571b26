/*
 * Reads report data groups from the definition file and later fills their entries with results,
 * one call of Retrieve per run. Read has to come first: it fixes the source type, the values per
 * entry and the entry list, from which Retrieve builds its queries. For hourly and non-hourly
 * sources, one flat buffer is filled by a single library call and cut into equal blocks, one for
 * each query in order. Ruleset groups skip the buffer and take their runs from the results record
 * that the report context supplies.
 */
#include "talvane/results/ReportData.h"

#include "common/MessageBox.h"
#include "common/QVTextFile.h"
#include "common/TextFunctions.h"
#include "platform/andlow/SimResults.h"
#include "platform/kevrin32/Kevrin32.h"
#include "talvane/results/DefinitionWords.h"
#include "talvane/results/ReportContext.h"

#include <cstdio>
#include <cstring>

using talvane::results::IsKeyword;
using talvane::results::ReadDefinitionText;
using talvane::results::ReadDefinitionWord;

namespace {

// The target is zeroed first and at most 39 characters are copied, so the name is always
// terminated. A limit of 32 cuts a longer name to 32 characters, while a limit of 40 gives way to
// the array and leaves 39.
void copyName(char (&target)[40], const std::string& name, std::size_t limit)
{
    std::memset(target, 0, sizeof target);
    std::memcpy(target, name.data(), std::min({name.size(), limit, sizeof target - 1}));
}

// Relies on the three non-hourly types being consecutive in ReportDataType (0 to 2); a type
// inserted between them would count as non-hourly too.
bool isNonHourly(int type) { return type >= kReportNonHourlyLoads && type <= kReportNonHourlyEcon; }

bool isHourly(int type) { return type == kReportHourlyLoads || type == kReportHourlyHvac; }

} // namespace

// ---- Entries -----------------------------------------------------------------------

void CReportDataEntry::Read(CQVTextFile& file, int /*version*/, int dataType, int componentKeyType)
{
    line = file.GetLineCount();
    label = ReadDefinitionText(file);
    if (isNonHourly(dataType)) {
        resultId = file.ReadLong();
        key2 = ReadDefinitionText(file);
        keyTypeOrCommand = componentKeyType;
    } else if (isHourly(dataType)) {
        itemKey = file.ReadLong();
        variableCode = file.ReadLong();
        itemName = ReadDefinitionText(file);
        keyTypeOrCommand = -1;
    } else if (dataType == kReportRules) {
        scope = ReadDefinitionWord(file);
        // These two words are scopes of their own and not BDL commands, so they must be caught
        // before the command lookup, which reports an unknown word as a file error.
        if (IsKeyword(scope, "GLOBAL") || IsKeyword(scope, "RUNS")) {
            keyTypeOrCommand = -1;
        } else {
            BDLInfoQuery query;
            query.commandName = scope.c_str();
            if (!GetBDLInfo(&query, 1) || query.commandIndex < 1)
                file.ThrowError(TextFileError::kInvalidCommandKeywordControl, scope);
            keyTypeOrCommand = query.commandIndex;
        }
        key2 = ReadDefinitionText(file);
    } else {
        char text[256];
        std::snprintf(text, sizeof text, "Unknown datatype token read in Report Data Entry %s.", label.c_str());
        ShowMessageBox(text);
        throw ReportReadAbort(text);
    }
}

// Searches the direct children in order. The result points into this entry's children, so it is
// valid only until the next Retrieve rebuilds them. Children made by retrieveRules carry no scope
// and therefore match only an empty component name.
CReportDataEntry* CReportDataEntry::FindChild(const std::string& componentName, const std::string& key) const
{
    for (const auto& child : children)
        if (talvane::common::EqualsNoCase(child->scope, componentName) &&
            talvane::common::EqualsNoCase(child->key2, key))
            return child.get();
    return nullptr;
}

// Because the children stay, pointers to them remain usable after a reset, unlike after a new
// Retrieve.
void CReportDataEntry::Reset()
{
    values.clear();
    texts.clear();
    for (const auto& child : children)
        child->Reset();
}

// ---- Groups ------------------------------------------------------------------------

void CReportData::Read(CQVTextFile& file, int version)
{
    m_dataId = file.ReadLong();
    m_name = ReadDefinitionText(file);
    m_declaredCount = file.ReadLong();
    m_valuesPerEntry = file.ReadLong();
    const int line = file.GetLineCount();
    const std::string type = ReadDefinitionWord(file);
    if (IsKeyword(type, "HOURLY_LOADS") || IsKeyword(type, "HOURLY_HVAC")) {
        m_dataType = IsKeyword(type, "HOURLY_LOADS") ? kReportHourlyLoads : kReportHourlyHvac;
        const std::string filter = ReadDefinitionText(file);
        // An empty name means no filter (all hours), not the report folder.
        m_filterPath =
            filter.empty() ? std::string() : (m_report ? m_report->DefinitionFolder() : std::string()) + filter;
        // All three key fields are read even when no second key is wanted, to keep the file
        // position right; an item key of 0 or less then leaves m_secondKey empty.
        const int keyItem = file.ReadLong();
        const int keyVariable = file.ReadLong();
        const std::string keyName = ReadDefinitionText(file);
        if (keyItem > 0) {
            HourlyKeyType key{};
            key.ItemKey = keyItem;
            key.VariableCode = keyVariable;
            key.Status = 0;
            copyName(key.Name, keyName, 40);
            m_secondKey = key;
        }
    } else if (IsKeyword(type, "NONHOURLY_LOADS") || IsKeyword(type, "NONHOURLY_HVAC") ||
        IsKeyword(type, "NONHOURLY_ECON")) {
        m_dataType = IsKeyword(type, "NONHOURLY_LOADS") ? kReportNonHourlyLoads
            : IsKeyword(type, "NONHOURLY_HVAC")         ? kReportNonHourlyHvac
                                                        : kReportNonHourlyEcon;
        // With -1 each entry becomes one query; any other key type makes Retrieve ask once per
        // component of that type.
        m_componentKeyType = file.ReadLong();
    } else if (IsKeyword(type, "RULES")) {
        m_dataType = kReportRules;
    } else {
        char text[256];
        std::snprintf(text, sizeof text, "Unknown datatype token %s read in Report Data file for\n data index %d.",
            type.c_str(), m_dataId);
        ShowMessageBox(text);
        throw ReportReadAbort(text);
    }
    // The run scope word exists only from version 5 on. Reading it for an older file would swallow
    // the first entry's keyword; such groups keep the default 1.
    if (version >= 5)
        m_runScope = IsKeyword(ReadDefinitionWord(file), "SINGLE") ? 0 : 1;
    // Checked before any entry is read, since these numbers later size the buffer. With one query
    // per entry the largest product is 10000 * 8784 = 87,840,000, which fits an int. Zero is
    // accepted for both.
    if (m_valuesPerEntry < 0 || m_valuesPerEntry > 8784 || m_declaredCount < 0 || m_declaredCount > 10000) {
        char text[256];
        std::snprintf(text, sizeof text, "data group %d (line %d)", m_dataId, line);
        if (m_report)
            m_report->Warn(file, text, "the entry count or the values per entry are out of range");
        throw ReportReadAbort(text);
    }
    // The declared count alone drives the loop, so a count higher than the entries present runs
    // into some other word and stops the read.
    for (int i = 0; i < m_declaredCount; ++i) {
        const std::string word = ReadDefinitionWord(file);
        if (!IsKeyword(word, "RPT_DATA_ITEM")) {
            char text[512];
            std::snprintf(text, sizeof text, "Unknown token %s read in Report Data file for\n report data group %s",
                word.c_str(), m_name.c_str());
            ShowMessageBox(text);
            throw ReportReadAbort(text);
        }
        auto entry = std::make_unique<CReportDataEntry>();
        entry->Read(file, version, m_dataType, m_componentKeyType);
        // A result id the catalogue lacks cannot be answered: the entry stays
        // (the entry numbers of the group do not move) and its values come
        // back missing; the definition's author is told.
        if (isNonHourly(m_dataType) && m_report && !m_report->GetCatalogueFolder().empty() &&
            TLX_GetNumItemsAndKeyIDs(entry->resultId, nullptr, nullptr, nullptr) == 0)
            m_report->Warn(file,
                "data group \"" + m_name + "\" entry \"" + entry->label + "\" (line " + std::to_string(entry->line) +
                    ")",
                "the result id " + std::to_string(entry->resultId) + " is not in the result catalogue");
        // Entries are appended and the list is not emptied first, so one object takes one Read:
        // reading again over existing entries would break the count check in Retrieve.
        m_entries.push_back(std::move(entry));
    }
}

void CReportData::Reset()
{
    for (const auto& entry : m_entries)
        entry->Reset();
}

int CReportData::Retrieve(const std::string& catalogueFolder, const std::string& base)
{
    // Nothing is changed on a mismatch: the values of earlier runs stay as they were.
    if (int(m_entries.size()) != m_declaredCount) {
        ShowMessageBox("Inconsisitency between the amount of data requested and the amount of data available.");
        return -9;
    }
    // Rules groups ignore the folder and base name, as their data comes from the record held by
    // the report.
    if (m_dataType == kReportRules)
        return retrieveRules();
    if (!isNonHourly(m_dataType) && !isHourly(m_dataType))
        return -9;

    const std::size_t perEntry = std::size_t(m_valuesPerEntry);
    int result = 0;
    std::vector<float> buffer;
    // The entries (or children) that receive the blocks, in order.
    std::vector<CReportDataEntry*> targets;
    if (isNonHourly(m_dataType)) {
        m_lastQueries.clear();
        for (const auto& entry : m_entries) {
            if (m_componentKeyType == -1) {
                MultResultsType q{};
                q.ResultID = entry->resultId;
                copyName(q.Key2, entry->key2, 32);
                m_lastQueries.push_back(q);
                targets.push_back(entry.get());
                continue;
            }
            // The component list is asked for anew on each call, so children hold the values of
            // the latest run only, while entries without components gather theirs run after run.
            entry->children.clear();
            const int n = TLX_GetNumComponents(m_componentKeyType, -1);
            for (int j = 0; j < n; ++j) {
                char name[40] = {};
                TLX_GetComponentName(m_componentKeyType, -1, j, name, 33);
                auto child = std::make_unique<CReportDataEntry>();
                child->label = entry->label;
                child->resultId = entry->resultId;
                child->keyTypeOrCommand = entry->keyTypeOrCommand;
                child->scope = name;
                child->key2 = entry->key2;
                MultResultsType q{};
                q.ResultID = entry->resultId;
                copyName(q.Name, name, 32);
                copyName(q.Key2, entry->key2, 32);
                m_lastQueries.push_back(q);
                // The raw pointer is taken before the move below; moving the unique_ptr does not
                // move the child itself, so the target stays valid.
                targets.push_back(child.get());
                entry->children.push_back(std::move(child));
            }
        }
        const int k = int(m_lastQueries.size());
        // Filled with the missing value beforehand, so a figure the query does not write reads as
        // missing. Two entries with 4 components each and 12 values per entry give k = 8 and 96
        // floats.
        buffer.assign(std::size_t(k) * perEntry, TLX_MISSING_VALUE);
        m_lastValueCount = k * m_valuesPerEntry;
        result = TLX_GetMultipleResult(catalogueFolder.c_str(), base.c_str(), m_dataType, buffer.data(),
            k * m_valuesPerEntry, k, m_lastQueries.data());
    } else {
        std::vector<MultHourlyResultsType> queries;
        for (const auto& entry : m_entries) {
            MultHourlyResultsType q{};
            q.ItemKey = entry->itemKey;
            q.VariableCode = entry->variableCode;
            copyName(q.Name, entry->itemName, 32);
            queries.push_back(q);
            targets.push_back(entry.get());
        }
        const int k = int(queries.size());
        buffer.assign(std::size_t(k) * perEntry, TLX_MISSING_VALUE);
        m_lastValueCount = k * m_valuesPerEntry;
        // The library gets the address of this copy, or null when the group has no second key, so
        // nothing written there can reach m_secondKey.
        HourlyKeyType secondKey{};
        if (m_secondKey)
            secondKey = *m_secondKey;
        if (!m_filterPath.empty())
            result =
                TLX_GetMultipleFilteredHourlyResult(catalogueFolder.c_str(), base.c_str(), m_dataType, buffer.data(),
                    k * m_valuesPerEntry, k, queries.data(), m_filterPath.c_str(), m_secondKey ? &secondKey : nullptr);
        else
            result = TLX_GetMultipleHourlyResult(catalogueFolder.c_str(), base.c_str(), m_dataType, buffer.data(),
                k * m_valuesPerEntry, k, queries.data(), nullptr, m_secondKey ? &secondKey : nullptr);
    }

    // A failed query leaves the run's values missing, never zeros.
    if (result < 0)
        buffer.assign(buffer.size(), TLX_MISSING_VALUE);
    // Block b starts at b * perEntry: with 12 values per entry, the third target (b = 2) takes
    // positions 24 to 35.
    for (std::size_t b = 0; b < targets.size(); ++b) {
        const std::size_t from = b * perEntry;
        if (from + perEntry > buffer.size())
            break;
        // Appending, also after a failed query, keeps the runs aligned: in an entry without
        // components and with 12 values per run, the second run loaded is at 12 to 23.
        targets[b]->values.insert(targets[b]->values.end(), buffer.begin() + std::ptrdiff_t(from),
            buffer.begin() + std::ptrdiff_t(from + perEntry));
    }
    return result;
}

// Replaces the old contents instead of appending, since the record holds all runs at once. The
// return value is set by GLOBAL entries alone: the last one read gives its count, and per-run
// entries leave it as it is.
int CReportData::retrieveRules()
{
    const CZ2RPSimulationResults* record = m_report ? m_report->GetRulesRecord() : nullptr;
    const std::string set = m_report ? m_report->GetRulesSet() : std::string();
    const int runs = record ? record->GetNumRuns() : 0;
    int result = -9;
    for (const auto& entry : m_entries) {
        entry->values.clear();
        entry->texts.clear();
        bool numeric = false;
        std::vector<float> values;
        std::vector<std::string> texts;
        if (IsKeyword(entry->scope, "GLOBAL")) {
            // A null record also gives zero runs, so this test protects the call on record in the
            // next branch.
            if (runs <= 0) {
                entry->texts = {kReportUndefinedText};
                result = -9;
            } else if (record->GetRulesetVariableData(0, 0, entry->key2, numeric, values, texts, set)) {
                if (numeric) {
                    entry->values = values;
                    result = int(values.size());
                } else {
                    entry->texts = texts;
                    result = int(texts.size());
                }
            } else {
                entry->texts = {kReportUndefinedText};
            }
            continue;
        }
        entry->children.clear();
        const CZ2RPSimComponentResults* component = record ? record->FindComponent(set) : nullptr;
        const CZ2RPSimResult* variable = component ? component->FindResult(entry->key2) : nullptr;
        // One child is made for every run, readable or not, so children[u] belongs to run u.
        for (int u = 0; u < runs; ++u) {
            auto child = std::make_unique<CReportDataEntry>();
            child->label = entry->label;
            child->key2 = entry->key2;
            if (!record->GetRulesetVariableData(0, u, entry->key2, numeric, values, texts, set)) {
                child->texts = {kReportUndefinedText};
            } else if (numeric) {
                // Unreadable and text runs add nothing here, so these values cannot be indexed by
                // run: with one figure per run and the second of three unreadable, there are 2
                // values but 3 children.
                entry->values.insert(entry->values.end(), values.begin(), values.end());
                // Each run keeps its own figures too, with the texts made of
                // them ("--" for a run not simulated), so that a table shows
                // one column per run even where a run has none.
                child->values = values;
                if (const CZ2RPSimEntry* e = variable ? variable->GetEntry(u) : nullptr)
                    child->texts = e->texts;
            } else {
                child->texts = texts;
            }
            entry->children.push_back(std::move(child));
        }
        // Without runs there are no children to show the undefined text, so the entry carries it
        // itself.
        if (runs <= 0)
            entry->texts = {kReportUndefinedText};
    }
    return result;
}
