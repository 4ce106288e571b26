/*
 * Loads a result's key-object file into memory and answers lookups on it by key type, key id and
 * position. The loader derives the path from the result base and hands it to the reader, which
 * fills the caller's array with one object per type, each holding its names. Both lookups take the
 * first object of the wanted type and pass its names through the same id test, so a count and an
 * index agree.
 */
#include "KeyObjects.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "TextReading.h"
#include "common/FileFunctions.h"
#include "common/MessageBox.h"

namespace tallex {
namespace {

// The pointer aims into the array, so it lasts only until the array changes. A later object of the
// same type is not reached.
const CNHKeyObject* firstOfType(const CNHKeyObjectArray& objects, int keyType)
{
    for (const auto& object : objects)
        if (object.keyType == keyType)
            return &object;
    return nullptr;
}

// A keyId of -1 accepts every name of the type.
bool matches(const CNHKeyObjectName& name, int keyId) { return keyId == -1 || name.keyId == keyId; }

} // namespace

bool readNHKFile(
    const std::filesystem::path& path, CNHKeyObjectArray& objects, const RetryPolicy& retry, const MessageSink& sink)
{
    objects.clear();
    const std::string heading = "Unexpected Error Reading NHK File: " + path.string();
    CQVTextFile file;
    // If the open fails, nothing is added and the heading alone is reported.
    std::string message = heading;
    if (talvane::common::IsAllNulFile(path)) {
        if (sink)
            sink(heading + "\n" + kAllNulText, "Tallex", mbox::kOk);
        return false;
    }
    bool ok = openTextFile(file, path, retry) &&
        readTextItems(
            [&] {
                std::string word = file.ReadToken();
                while (word == "KEYOBJ") {
                    CNHKeyObject object;
                    object.keyType = file.ReadLong();
                    object.typeName = file.ReadQuotedString();
                    skipOptionalComma(file);
                    for (char& c : object.typeName)
                        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    int32_t count = file.ReadLong();
                    // A count of zero or less still stores the object, with no names, so
                    // numComponents gives 0 for that type, not -1.
                    for (int32_t i = 0; i < count; ++i) {
                        CNHKeyObjectName name;
                        name.keyType = object.keyType;
                        name.name = file.ReadQuotedString();
                        skipOptionalComma(file);
                        name.keyId = file.ReadLong();
                        object.names.push_back(std::move(name));
                    }
                    // Appended only after its last name, so an error midway drops the whole
                    // object.
                    objects.push_back(std::move(object));
                    word = file.ReadToken();
                }
            },
            heading, "The file ends before its end word.", message);
    if (!ok && sink)
        sink(message, "Tallex", mbox::kOk);
    return ok;
}

int loadNHKData(
    CNHKeyObjectArray& objects, const char* resultFileBase, const RetryPolicy& retry, const MessageSink& sink)
{
    std::string path = hostPath(resultFileBase) + ".NHK";
    // Tested before readNHKFile, which empties the array first.
    if (!canOpenForReading(path))
        return -1;
    return readNHKFile(path, objects, retry, sink) ? 0 : -2;
}

int numComponents(const CNHKeyObjectArray& objects, int keyType, int keyId)
{
    const CNHKeyObject* object = firstOfType(objects, keyType);
    if (!object)
        return -1;
    return static_cast<int>(std::count_if(
        object->names.begin(), object->names.end(), [&](const CNHKeyObjectName& n) { return matches(n, keyId); }));
}

int componentName(const CNHKeyObjectArray& objects, int keyType, int keyId, int index, char* buffer, int bufferSize)
{
    const CNHKeyObject* object = firstOfType(objects, keyType);
    if (!object)
        return -1;
    int seen = 0;
    for (const auto& name : object->names) {
        if (!matches(name, keyId))
            continue;
        // Counts matching names only, from 0; an index past the last match ends in -2.
        if (seen++ != index)
            continue;
        if (!buffer || bufferSize <= 0)
            return 0;
        // Keeps a byte for the terminator: "Boiler" with bufferSize 4 gives "Boi" and returns 3.
        std::size_t n = std::min(name.name.size(), static_cast<std::size_t>(bufferSize - 1));
        std::memcpy(buffer, name.name.data(), n);
        buffer[n] = '\0';
        return static_cast<int>(n);
    }
    return -2;
}

} // namespace tallex
