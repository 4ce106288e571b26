/*
 * Keeps a list of picture IDs with their image names, fills it from a text file or a binary
 * archive, and answers lookups by ID. The text path appends records one by one to the caller's
 * array, while loading from an archive replaces the whole array at once. Lookups hand out pointers
 * into the array itself, so they last only as long as its contents stay unchanged.
 */
#include "formbook/PictureIDs.h"

#include "common/IOException.h"
#include "common/MessageBox.h"
#include "common/QVArchive.h"
#include "common/QVTextFile.h"
#include "formbook/Definitions.h"

#include <exception>
#include <limits>

// Duplicate IDs are not rejected when records are added; the scan stops at the first, so a later
// record with the same ID is never returned.
const CPictureData* CPictureDataArray::Find(int pictureID) const
{
    for (const CPictureData& record : m_records)
        if (record.id == pictureID)
            return &record;
    return nullptr;
}

void CPictureDataArray::Serialize(CQVArchive& ar, int /*version*/)
{
    if (ar.IsStoring()) {
        if (m_records.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw CQVArchiveException(CQVArchiveException::Cause::valueOutOfRange, ar.GetName(), "too many pictures");
        ar.WriteLong(static_cast<std::int32_t>(m_records.size()));
        for (const CPictureData& record : m_records) {
            ar.WriteLong(record.id);
            ar.WriteString(record.name);
        }
        return;
    }
    const std::int32_t count = ar.ReadLong();
    if (count < 0)
        throw CQVArchiveException(CQVArchiveException::Cause::badFormat, ar.GetName(), "negative picture count");
    // Each record takes at least its ID and a one-byte name length.
    ar.RequireRemaining(static_cast<std::uint64_t>(count), 5);
    // Records collect in a local vector, so a read that throws halfway leaves m_records as it was.
    std::vector<CPictureData> records;
    records.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        CPictureData record;
        record.id = ar.ReadLong();
        record.name = ar.ReadString();
        records.push_back(std::move(record));
    }
    m_records = std::move(records);
}

int ParsePictureDefinitions(std::string_view textPath, CPictureDataArray& root)
{
    CQVTextFile file;
    if (!file.OpenFile(textPath, CQVTextFile::modeRead, nullptr, ';'))
        return 0;
    try {
        // The loop has no exit of its own: reading the ID throws at the closing item, and the
        // handler below turns that into the result 1.
        for (;;) {
            CPictureData record;
            record.id = file.ReadLong();
            record.name = file.ReadQuotedString(true);
            // Reached only when both fields were read, so a record cut off after its ID is not
            // added.
            root.Add(std::move(record));
        }
    } catch (const CQVFileException& e) {
        // An item that is not an integer where the next ID would stand (the
        // closing END) ends the list.
        if (e.GetCode() == TextFileError::kExpectingInteger)
            return 1;
        ReportTextFileError(e, "File Exception");
    } catch (const CQVEndOfFile& e) {
        // Without its closing item the list may have lost records at its end
        // unnoticed: say so rather than leave only the caller's general message.
        ShowMessageBox(std::string(e.what()) + " (the list of picture IDs must end with END)", "File Exception",
            mbox::kOk | mbox::kIconError);
    } catch (const CQVIOException&) {
    } catch (const std::exception&) {
        ShowMessageBox("Unexpected error Reading Bitmap Data");
    }
    return 0;
}

bool ParsePictureText(CPictureDataArray& root, const std::string& textPath, int /*uniqueIds*/)
{
    return ParsePictureDefinitions(textPath, root) != 0;
}

int Formbook_GetPictureData(const CPictureData** out, int pictureID)
{
    const CPictureDataArray* root = GetDefinitionRoot<CPictureDataArray>(kPictureIDDefinitions);
    const CPictureData* found = root ? root->Find(pictureID) : nullptr;
    // A null out is accepted and turns the call into a test of whether the ID exists.
    if (out)
        *out = found;
    return found ? 1 : 0;
}
