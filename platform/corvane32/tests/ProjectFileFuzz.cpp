// Any bytes as a project file: the reader refuses or takes them, never
// crashes, and a refused file leaves the database as it was.
#include "platform/corvane32/Corvane32.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0) != 0;
    if (!ready)
        std::abort();
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("corvane-fuzz-" + std::to_string(::getpid()) + ".qv2")).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const short project = BDX_GetDBComponentID("Project");
    BDX_DeleteAllObjects(-1, 1);
    BDX_CreateObject(project, "Before", nullptr, 0, 1, 1, 0, 0, 0);
    if (!BDX_ReadProjectFile(
            path.c_str(), 1, 0, 0, ".qvl", 0, 0, 0, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr)) {
        const BDObject* o = BDX_GetObject(project, nullptr, 0, 0, 0);
        if (BDX_GetNumObjects(project, 0, nullptr) != 1 || !o || o->GetName() != "Before")
            std::abort();
    }
    std::filesystem::remove(path);
    return 0;
}
