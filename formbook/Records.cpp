/*
 * Writes the tree of dialog and spreadsheet definitions to a binary archive and reads it back,
 * with one Serialize per record serving both directions. Control starts at CScrnKeyData and
 * descends through windows, sheets, pages and cases to the single fields, where the helpers at the
 * top choose reading or writing from the archive's mode. No field names are stored, so the order
 * of the calls is the format: reading must visit the fields in the order they were written. The
 * last two methods search and build the main-spreadsheet entries.
 */
#include "formbook/Records.h"

#include "formbook/CacheIO.h"

#include <algorithm>

namespace formbook {

void SerializeInt(CQVArchive& archive, int& value)
{
    if (archive.IsStoring())
        archive.WriteLong(value);
    else
        value = archive.ReadLong();
}

// Stored as two 32-bit halves, low half first: 0x100000002 is written as 2 and then 1. Negative
// values pass through the unsigned type unchanged, so -1 is written as two halves of 0xFFFFFFFF
// and comes back as -1.
void SerializeInt64(CQVArchive& archive, std::int64_t& value)
{
    if (archive.IsStoring()) {
        const auto bits = static_cast<std::uint64_t>(value);
        archive.WriteDWord(static_cast<std::uint32_t>(bits));
        archive.WriteDWord(static_cast<std::uint32_t>(bits >> 32));
    } else {
        // Two statements fix the order of the reads; within one expression the compiler could read
        // the high half first. Both variables are 64 bits wide so that the shift by 32 keeps the
        // bits.
        const std::uint64_t low = archive.ReadDWord();
        const std::uint64_t high = archive.ReadDWord();
        value = static_cast<std::int64_t>(low | (high << 32));
    }
}

void SerializeFloat(CQVArchive& archive, float& value)
{
    if (archive.IsStoring())
        archive.WriteFloat(value);
    else
        value = archive.ReadFloat();
}

void SerializeString(CQVArchive& archive, std::string& value)
{
    if (archive.IsStoring())
        archive.WriteString(value);
    else
        value = archive.ReadString();
}

void ThrowBadCache(const CQVArchive& archive, const std::string& detail)
{
    throw CQVArchiveException(CQVArchiveException::Cause::badFormat, archive.GetName(), detail);
}

// Handles the count in front of a list and returns the number of elements the caller must then
// process. When storing, that is the caller's own count; when loading, the argument is ignored and
// the stored count is returned.
std::size_t SerializeCount(CQVArchive& archive, std::size_t count, std::size_t minElementBytes)
{
    if (archive.IsStoring()) {
        if (count > 0x7FFFFFFF)
            throw CQVArchiveException(
                CQVArchiveException::Cause::valueOutOfRange, archive.GetName(), "list too long for the cache");
        archive.WriteLong(static_cast<std::int32_t>(count));
        return count;
    }
    const std::int32_t stored = archive.ReadLong();
    if (stored < 0)
        ThrowBadCache(archive, "negative list count " + std::to_string(stored));
    // minElementBytes must not exceed what an element really takes: with 4, a count of 10 needs 40
    // bytes left, and a value set too high would refuse good caches. A 0 is raised to 1 so that
    // the bytes left still bound the count.
    archive.RequireRemaining(static_cast<std::uint64_t>(stored), std::max<std::size_t>(minElementBytes, 1));
    return static_cast<std::size_t>(stored);
}

void SerializeInts(CQVArchive& archive, std::vector<int>& values)
{
    const std::size_t count = SerializeCount(archive, values.size(), 4);
    if (archive.IsLoading())
        values.assign(count, 0);
    for (int& value : values)
        SerializeInt(archive, value);
}

void SerializeFloats(CQVArchive& archive, std::vector<float>& values)
{
    const std::size_t count = SerializeCount(archive, values.size(), 4);
    if (archive.IsLoading())
        values.assign(count, 0.0f);
    for (float& value : values)
        SerializeFloat(archive, value);
}

void SerializeStrings(CQVArchive& archive, std::vector<std::string>& values)
{
    const std::size_t count = SerializeCount(archive, values.size(), 1);
    if (archive.IsLoading()) {
        // Strings are appended as they are read, so memory grows with the data found and not with
        // the count alone.
        values.clear();
        for (std::size_t i = 0; i < count; ++i)
            values.push_back(archive.ReadString());
        return;
    }
    for (auto& value : values)
        archive.WriteString(value);
}

} // namespace formbook

using formbook::SerializeInt;
using formbook::SerializeString;

namespace {

// Fields added with structure version 2 are read only from later caches;
// a version-1 cache never held them, so they keep their defaults.
void SerializeVersion2(CQVArchive& archive, int version, int& value)
{
    // The test applies to storing too: with version 1 the field is neither written nor read, so
    // both directions must be given the same version to stay in step.
    if (version > 1)
        SerializeInt(archive, value);
}

void SerializeInts(CQVArchive& archive, std::initializer_list<int*> fields)
{
    for (int* field : fields)
        SerializeInt(archive, *field);
}

} // namespace

// ---- Items ---------------------------------------------------------------

void CSKControl::Serialize(CQVArchive& archive, int version)
{
    // This order is not that of the declaration: iconDatabaseId2 and spare come before buttonValue
    // here. As these are all plain integers, swapping two would go unnoticed when an existing
    // cache is read and would put values in the wrong fields.
    SerializeInts(archive,
        {&fontStyle, &id, &helpId, &topicHelpId, &auxNumber, &controlValue, &commandIndex, &keywordIndex, &arrayIndex,
            &kind, &keywordType, &arraySize, &symbolType, &iconDatabaseId2, &spare, &buttonValue, &x, &y, &height,
            &width, &commandIndex2, &decimals});
    for (std::string* text : {&labelText, &suffixText, &iconText3, &iconText4, &iconText5, &iconText6})
        SerializeString(archive, *text);
    SerializeInts(archive,
        {&labelAlignment, &labelOffsetX, &labelOffsetY, &unitsIndex, &unitsFlag, &unitsAlignment, &unitsOffsetX,
            &unitsOffsetY});
    for (std::string* text : {&toolTipText, &iconText7, &spareText})
        SerializeString(archive, *text);
    SerializeInts(archive,
        {&keywordIndex2, &arrayIndex2, &keywordType2, &graphNumber1, &graphNumber2, &allKeywordSets, &allKeywordSets2,
            &databaseId, &databaseId2});
    SerializeVersion2(archive, version, displayCondition);
    SerializeInt(archive, lineNumber);
}

void CSKLabel::Serialize(CQVArchive& archive, int version)
{
    SerializeString(archive, text);
    SerializeInts(
        archive, {&fontStyle, &alignment, &x, &y, &labelData1, &labelData2, &labelData3, &lineEndX, &controlId});
    SerializeVersion2(archive, version, displayCondition);
}

void CSKLine::Serialize(CQVArchive& archive, int version)
{
    SerializeInts(archive,
        {&startX, &startY, &endX, &endY, &penWidth, &lineStyle, &colorRed, &colorGreen, &colorBlue, &arrowType,
            &scaleFlag, &zoomFlag1, &zoomFlag2});
    SerializeVersion2(archive, version, displayCondition);
}

void CSKRect::Serialize(CQVArchive& archive, int version)
{
    SerializeInts(archive,
        {&topEdge, &bottomEdge, &leftEdge, &rightEdge, &fillRed, &fillGreen, &fillBlue, &borderWidth, &borderRed,
            &borderGreen, &borderBlue, &cornerWidth, &cornerHeight, &scaleFlag, &zoomFlag1, &zoomFlag2});
    SerializeVersion2(archive, version, displayCondition);
}

// ---- Cases -------------------------------------------------------------

void CSKExpression::Serialize(CQVArchive& archive, int version)
{
    SerializeInts(archive, {&isElse, &commandIndex, &keywordIndex, &keywordType, &arrayIndex, &arraySize, &op});
    formbook::SerializeFloats(archive, values);
    SerializeInt(archive, allKeywordSets);
}

void CSKCase::Serialize(CQVArchive& archive, int version, int depth)
{
    // The root case has depth 0, so depth 64 still loads and 65 throws before any of its fields
    // are read. The limit keeps a damaged cache from exhausting the stack through recursion.
    if (archive.IsLoading() && depth > kMaxCaseNesting)
        formbook::ThrowBadCache(archive, "CASE groups nested deeper than " + std::to_string(kMaxCaseNesting));
    SerializeInt(archive, isRootCase);
    SerializeInt(archive, hasNestedCases);
    expression.Serialize(archive, version);
    if (archive.IsLoading())
        nestedCases.RemoveAll();
    // The flag decides whether a nested list follows at all. When it is 0 the stream goes straight
    // on to the controls, without even a count of zero, and nested cases held in memory are not
    // written.
    if (hasNestedCases) {
        const std::size_t count = formbook::SerializeCount(archive, nestedCases.items.size(), 4);
        if (archive.IsStoring()) {
            for (auto& nested : nestedCases)
                nested.Serialize(archive, version, depth + 1);
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                nestedCases.items.emplace_back();
                nestedCases.items.back().Serialize(archive, version, depth + 1);
            }
        }
    }
    formbook::SerializeRecords(archive, controls, version);
    formbook::SerializeRecords(archive, labels, version, 1);
    formbook::SerializeRecords(archive, lines, version);
    formbook::SerializeRecords(archive, rects, version);
}

// ---- Windows, sheets and pages -------------------------------------------

void CaptionBinding::Serialize(CQVArchive& archive, int version)
{
    SerializeInts(archive,
        {&commandIndex, &keywordIndex, &arrayIndex, &decimals, &unitsFlag, &keywordType, &arraySize, &symbolType,
            &unitsIndex});
    SerializeString(archive, text);
}

void CSKDlgWin::Serialize(CQVArchive& archive, int version)
{
    SerializeInts(archive, {&id, &number2, &number3, &x, &y, &modal, &height, &width, &scalable, &commandIndex});
    SerializeString(archive, caption);
    bindingA.Serialize(archive, version);
    bindingB.Serialize(archive, version);
    rootCase.Serialize(archive, version);
}

void CSKSubTabDlgPage::Serialize(CQVArchive& archive, int version)
{
    SerializeInts(archive, {&id, &topicHelpId, &number3});
    SerializeString(archive, caption);
    SerializeVersion2(archive, version, displayCondition);
    rootCase.Serialize(archive, version);
}

void CSKTabDlgPage::Serialize(CQVArchive& archive, int version)
{
    SerializeInts(archive, {&id, &topicHelpId, &number3, &commandIndex});
    SerializeString(archive, caption);
    SerializeInt(archive, headerHeight);
    SerializeVersion2(archive, version, displayCondition);
    // The sub-pages come before the page's own case in the stream, though the struct declares them
    // last.
    formbook::SerializeRecords(archive, subPages, version);
    rootCase.Serialize(archive, version);
}

void CSKTabDlgSheet::Serialize(CQVArchive& archive, int version)
{
    SerializeInts(archive,
        {&id, &topicHelpId, &number3, &x, &y, &modal, &height, &width, &scalable, &commandIndex, &headerHeight});
    SerializeString(archive, caption);
    bindingA.Serialize(archive, version);
    bindingB.Serialize(archive, version);
    formbook::SerializeRecords(archive, pages, version);
    rootCase.Serialize(archive, version);
}

// ---- Spreadsheets ----------------------------------------------------------

void CSKQVSpreadCol::Serialize(CQVArchive& archive, int version)
{
    SerializeString(archive, title);
    SerializeInts(archive,
        {&width, &decimals, &unitsFlag, &editable, &keywordIndex, &arrayIndex, &commandIndex2, &keywordIndex2,
            &arrayIndex2, &keywordType, &arraySize, &symbolType, &unitsIndex, &helpId, &topicHelpId});
    SerializeString(archive, quickText);
    SerializeString(archive, cellType);
    SerializeInt(archive, lineNumber);
}

void CSKQVSpreadConfig::Serialize(CQVArchive& archive, int version)
{
    SerializeInts(archive,
        {&commandIndex, &frozenCount, &orientation, &headerType, &headerWidth, &headerHeight, &fontStyle, &typeFilter});
    formbook::SerializeRecords(archive, columns, version, 1);
}

void CSKQVSpread::Serialize(CQVArchive& archive, int version)
{
    SerializeString(archive, name);
    SerializeInts(archive, {&key, &keyCopy, &listMode, &keyType});
    formbook::SerializeRecords(archive, configs, version);
}

void CSKQVSpreadHeader::Serialize(CQVArchive& archive, int version)
{
    SerializeInt(archive, headerType);
    formbook::SerializeStrings(archive, texts);
}

void CSKQVMainSpreadEntryArray::Serialize(CQVArchive& archive, int version)
{
    SerializeInt(archive, number);
    // Each label is followed by its value: at least 1 + 4 bytes a pair.
    const std::size_t count = formbook::SerializeCount(archive, labels.size(), 5);
    if (archive.IsLoading()) {
        labels.assign(count, {});
        values.assign(count, 0);
    } else if (values.size() != labels.size()) {
        // The labels decide the number of pairs, so the values are fitted to them: with three
        // labels and two values, the third pair is written with 0. Surplus values are dropped from
        // the record itself.
        values.resize(labels.size(), 0);
    }
    for (std::size_t i = 0; i < count; ++i) {
        SerializeString(archive, labels[i]);
        SerializeInt(archive, values[i]);
    }
}

void CSKQVMainSpreadArray::Serialize(CQVArchive& archive, int version)
{
    formbook::SerializeRecords(archive, *this, version);
}

void CSKQVPicture::Serialize(CQVArchive& archive, int version)
{
    SerializeString(archive, name);
    SerializeInt(archive, key);
    SerializeInt(archive, value);
}

// ---- The root ------------------------------------------------------------

void CScrnKeyData::DeleteContents()
{
    pictures.DeleteContents();
    dlgWins.DeleteContents();
    tabSheets.DeleteContents();
    spreads.DeleteContents();
    spreadHeaders.DeleteContents();
    // Assigned rather than cleared, so that the vector keeps an empty list for each of the 120
    // commands and can still be indexed.
    mainSpreads.assign(kMainSpreadCommands, {});
}

void CScrnKeyData::Serialize(CQVArchive& archive, int version)
{
    int count = kMainSpreadCommands;
    SerializeInt(archive, count);
    if (count < 0 || count > kMainSpreadCommands)
        formbook::ThrowBadCache(archive, "main-spreadsheet list count " + std::to_string(count));
    // A shorter cache leaves the lists of the later commands empty.
    if (archive.IsLoading())
        mainSpreads.assign(kMainSpreadCommands, {});
    // Matters when storing: a vector shorter than 120 is padded with empty lists, so the loop
    // below cannot index past its end. After the assignment made for loading it changes nothing.
    mainSpreads.resize(kMainSpreadCommands);
    for (int i = 0; i < count; ++i)
        mainSpreads[static_cast<std::size_t>(i)].Serialize(archive, version);
    formbook::SerializeRecords(archive, spreads, version, 1);
    formbook::SerializeRecords(archive, spreadHeaders, version);
    formbook::SerializeRecords(archive, pictures, version, 1);
    formbook::SerializeRecords(archive, dlgWins, version);
    formbook::SerializeRecords(archive, tabSheets, version);
}

const CSKQVMainSpreadEntryArray* CSKQVMainSpreadArray::GetMainSpreadEntry(int number) const
{
    for (const auto& entry : items)
        if (entry.number == number)
            return &entry;
    // When no number matches, the first entry stands in: with entries -1 and 5, asking for 7
    // returns the -1 entry. A caller that needs an exact match must compare the number itself.
    return items.empty() ? nullptr : &items.front();
}

void CSKQVMainSpreadArray::AddPair(int number, std::string label, int value)
{
    const CSKQVMainSpreadEntryArray* found = GetMainSpreadEntry(number);
    CSKQVMainSpreadEntryArray* entry = nullptr;
    // The lookup may return its fallback, so the number is compared again; otherwise a pair for a
    // new number would land in the first entry.
    if (found && found->number == number) {
        entry = &items[static_cast<std::size_t>(found - items.data())];
    } else {
        // Puts the default entry first, where the lookup's fallback finds it: adding a pair for 5
        // to an empty list creates -1 without labels and then 5, while adding one for -1 creates a
        // single entry.
        if (items.empty() && number != -1)
            items.emplace_back(-1);
        items.emplace_back(number);
        // Taken only after the additions, as emplace_back may move the entries and leave earlier
        // pointers dangling.
        entry = &items.back();
    }
    entry->labels.push_back(std::move(label));
    entry->values.push_back(value);
}
