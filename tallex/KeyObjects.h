// The key-object file (result base + ".NHK"): the run's components by key type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "FileAccess.h"

namespace tallex {

struct CNHKeyObjectName
{
    std::string name; // case as read
    int32_t keyId = -1;
    int32_t keyType = 0;
};

struct CNHKeyObject
{
    int32_t keyType = 0;
    std::string typeName; // lower case
    std::vector<CNHKeyObjectName> names;
};

using CNHKeyObjectArray = std::vector<CNHKeyObject>;

// Reads a key-object file into objects (emptied first); objects read before
// an error stay. False (after one message to the sink) on a malformed file.
bool readNHKFile(
    const std::filesystem::path& path, CNHKeyObjectArray& objects, const RetryPolicy& retry, const MessageSink& sink);

// TLX_LoadNHKData: -1 file cannot be opened (previous contents kept), 0 read, -2 malformed.
int loadNHKData(
    CNHKeyObjectArray& objects, const char* resultFileBase, const RetryPolicy& retry, const MessageSink& sink);
int numComponents(const CNHKeyObjectArray& objects, int keyType, int keyId);
int componentName(const CNHKeyObjectArray& objects, int keyType, int keyId, int index, char* buffer, int bufferSize);

} // namespace tallex
