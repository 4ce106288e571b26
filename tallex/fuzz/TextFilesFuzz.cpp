// Fuzzes the text readers: catalogue, key-object and filter files (through
// a scratch file, as the shared text-file reader reads files).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Catalogue.h"
#include "HourlyFilter.h"
#include "KeyObjects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The process id keeps parallel fuzzing processes from overwriting each other's file; within
    // one process every input reuses it.
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tallex-text-fuzz-" + std::to_string(::getpid()) + ".txt");
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    // A single attempt keeps openTextFile from sleeping between tries on each bad input.
    tallex::RetryPolicy once{1, {}};
    tallex::CNHRListFileArray catalogue;
    if (tallex::readNHRListFile(path, catalogue, once, nullptr))
        (void)catalogue.find(2305005);
    // The result of reading is ignored on purpose, so numComponents also runs on whatever a failed
    // read left in objects.
    tallex::CNHKeyObjectArray objects;
    tallex::readNHKFile(path, objects, once, nullptr);
    (void)tallex::numComponents(objects, 2005, -1);
    HourlyFilterType filter = tallex::defaultHourlyFilter();
    tallex::readHourlyFilterFile(path, filter);
    return 0;
}
