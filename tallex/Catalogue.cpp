/*
 * Reads the catalogue into one list per file type, finds entries by result id, and reads the file
 * again only when its path or status has changed. loadNHRList makes that choice, readNHRListFile
 * parses the file, and append sorts and indexes the entries. The loaded flag is set last, so find
 * answers null until a whole file has been read.
 */
#include "Catalogue.h"

#include <algorithm>

#include "Tallex.h"
#include "TextReading.h"
#include "common/MessageBox.h"

namespace tallex {

void CNHRListFileArray::clear()
{
    for (auto& type : types_)
        type = TypeList{};
    // Left at an old key, this would keep a new file that opens with the same key from indexing
    // its first group.
    lastKey_ = -1;
    loaded_ = false;
}

void CNHRListFileArray::append(const CNHRListEntry& entry)
{
    int type = resultFileType(entry.ResultID);
    if (type < 0 || type >= kFileTypes)
        return;
    TypeList& list = types_[type];
    int32_t key = reportKeyOf(entry.ResultID);
    list.entries.push_back(entry);
    // One running key over the whole file: a key that returns after another
    // is indexed again, and lookups still scan forward into the later group.
    if (key != lastKey_) {
        list.keys.push_back(key);
        list.firstEntry.push_back(list.entries.size() - 1);
        lastKey_ = key;
    }
}

// The pointer leads into the entry vector, so an append, clear or reload can invalidate it. If an
// id occurs twice, the first entry wins.
const CNHRListEntry* CNHRListFileArray::find(int32_t resultId) const
{
    if (!loaded_)
        return nullptr;
    int type = resultFileType(resultId);
    if (type < 0 || type >= kFileTypes)
        return nullptr;
    const TypeList& list = types_[type];
    auto key = std::find(list.keys.begin(), list.keys.end(), reportKeyOf(resultId));
    // Ids 2001001, 2002001, 2001002 give keys 2001, 2002, 2001 with first entries 0, 1, 2; a
    // search for 2001002 starts at 0 and runs on to 2.
    std::size_t start = key == list.keys.end() ? 0 : list.firstEntry[key - list.keys.begin()];
    for (std::size_t i = start; i < list.entries.size(); ++i)
        if (list.entries[i].ResultID == resultId)
            return &list.entries[i];
    return nullptr;
}

std::size_t CNHRListFileArray::size() const
{
    std::size_t n = 0;
    for (const auto& type : types_)
        n += type.entries.size();
    return n;
}

bool readNHRListFile(
    const std::filesystem::path& path, CNHRListFileArray& catalogue, const RetryPolicy& retry, const MessageSink& sink)
{
    catalogue.clear();
    const std::string heading = "Unexpected Error Reading NHRList File: " + path.string();
    CQVTextFile file;
    std::string message = heading;
    bool ok = openTextFile(file, path, retry) &&
        readTextItems(
            [&] {
                int32_t id = file.ReadLong();
                // An id outside the three types, such as 0, ends the loop without the other 14
                // integers being read.
                while (resultFileType(id) >= 0 && resultFileType(id) < CNHRListFileArray::kFileTypes) {
                    CNHRListEntry e;
                    e.ResultID = id;
                    for (int32_t* field : {&e.ReportNumber, &e.VariableCode, &e.TableNumber, &e.FirstWord, &e.ValueType,
                             &e.NumItems, &e.ItemLength, &e.RecordVector, &e.Spare10, &e.Key2Type, &e.Key2Length,
                             &e.Key2Word, &e.Spare14, &e.Key1Type})
                        *field = file.ReadLong();
                    catalogue.append(e);
                    id = file.ReadLong();
                }
            },
            heading, "The file ends before its terminating entry.", message);
    if (!ok) {
        catalogue.clear();
        if (sink)
            sink(message, "Tallex.dll: ReadNHRListFile()", mbox::kOk | mbox::kIconError);
        return false;
    }
    catalogue.setLoaded();
    return true;
}

int loadNHRList(CatalogueState& state, const char* folder, const RetryPolicy& retry, const MessageSink& sink)
{
    bool haveFolder = folder != nullptr && folder[0] != '\0';
    if (!haveFolder)
        return state.catalogue.loaded() ? TLX_OK : TLX_ERR_NO_CATALOGUE_DIR;

    // The folder text is joined unchanged, so it ends in a path separator.
    std::filesystem::path path = hostPath(folder) + "NHRList.txt";
    auto status = fileStatus(path);
    // The catalogue remembers where it came from: a same-looking file in
    // another folder is another catalogue.
    if (state.catalogue.loaded() && status && *status == state.status && path == state.path)
        return TLX_OK;
    if (!status)
        return TLX_ERR_CATALOGUE; // gone: a catalogue loaded earlier stays in use

    // A failed read has emptied the catalogue, so the next call tries again even though the old
    // path and status remain.
    if (!readNHRListFile(path, state.catalogue, retry, sink))
        return TLX_ERR_CATALOGUE;
    state.path = path;
    // This status was taken before the read, so a change made to the file meanwhile can still show
    // at the next call.
    state.status = *status;
    return TLX_OK;
}

} // namespace tallex
