// Picture-ID definitions: which image file each picture ID of the property
// screens shows. The list is read from a hand-written text file (by default
// Screens/PictureIDs.txt) or from its binary cache; Formbook keeps the names
// and leaves their meaning (image type, folder) to the picture control.
#pragma once

#include "formbook/Formbook.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CQVArchive;

// One picture: its ID and the image file's name (a single blank when none).
struct CPictureData
{
    int id = 0;
    std::string name = " ";

    bool operator==(const CPictureData&) const = default;
};

// The picture-ID definitions in file order.
class CPictureDataArray
{
public:
    void DeleteContents() { m_records.clear(); }
    void Add(CPictureData record) { m_records.push_back(std::move(record)); }
    std::size_t GetSize() const { return m_records.size(); }
    const CPictureData& operator[](std::size_t index) const { return m_records[index]; }
    const std::vector<CPictureData>& Records() const { return m_records; }

    // The first record in file order with this ID, or null.
    const CPictureData* Find(int pictureID) const;

    // The cache body (the same in every structure version): the record count and each record's ID (both int32) and
    // name. Loading replaces the contents and refuses a count the archive
    // cannot hold before anything is allocated (CQVArchiveException).
    void Serialize(CQVArchive& ar, int version);

    bool operator==(const CPictureDataArray&) const = default;

private:
    std::vector<CPictureData> m_records;
};

// Reads the text file into root (appending): records of an integer ID and a
// quoted image name, a ';' starting a comment, ended by the first item that
// is not an integer (by custom the word END). Returns 1 on success and 0 on
// failure; a text error is shown with the file, line and column, a file that
// ends before the closing item is reported as such. Records completed before
// a failure stay in root.
int ParsePictureDefinitions(std::string_view textPath, CPictureDataArray& root);

// The same as the picture-ID kind's text parser of the loading path.
bool ParsePictureText(CPictureDataArray& root, const std::string& textPath, int uniqueIds);

extern "C" {
// The picture of an ID: *out = the first record in file order with that ID
// and nonzero, or *out = null and 0. The record stays valid until the next
// read of the picture IDs.
FORMBOOK_API int Formbook_GetPictureData(const CPictureData** out, int pictureID);
}
