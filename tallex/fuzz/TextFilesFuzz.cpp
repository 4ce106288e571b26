// Fuzzes the text readers: catalogue, key-object and filter files.
#include <cstdint>
#include <string>

#include "Catalogue.h"
#include "HourlyFilter.h"
#include "KeyObjects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    tallex::CNHRListFileArray catalogue;
    if (tallex::parseNHRListText(text, "fuzz", catalogue, nullptr))
        (void)catalogue.find(2305005);
    tallex::CNHKeyObjectArray objects;
    tallex::parseNHKText(text, "fuzz", objects, nullptr);
    (void)tallex::numComponents(objects, 2005, -1);
    return 0;
}
