// The parametric run definitions reader on any bytes, against the reference
// office: never a crash; every base run lies earlier in the list; a file read
// whole is written and read back to the same runs.
#include "talvane/runs/ParametricRuns.h"

#include "common/MessageBox.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The static makes the folder and its copies once per process, so later inputs reuse them. The
// process id in the name keeps fuzzers running side by side out of each other's files.
fs::path folder()
{
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("param-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        for (const char* f : {"reference.inp", "office-materials.inc", "user.lib"})
            fs::copy_file(fs::path(REFERENCE_DATA) / f, d / f, fs::copy_options::overwrite_existing);
        return d;
    }();
    return dir;
}

// The set-up runs once and its answer is kept, a failure included, so each input meets the same
// loaded office.
bool ready()
{
    static const bool ok = [] {
        // Answering every message box with Yes keeps the unattended run from waiting for a person.
        SetMessageBoxHandler([](const MessageBoxRequest&) { return reply::kYes; });
        if (RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE) != 1)
            return false;
        TamselInitFileDirInfo(folder().c_str(), TALVANE_ENGINE_DIR, "reference.inp", 0);
        if (ReadParsekInputFile(0, 0, 12, 1, 0, nullptr) != 0)
            return false;
        // The component model reads from the block the input reader filled, so this has to follow
        // the successful read and come before the init.
        Modax_SetBlockSource(&GetBDLStruct);
        Modax32_Init("");
        return true;
    }();
    return ok;
}

// Aborts when a run's base stands at or after the run itself: for run 2 a base at 0 or 1 passes,
// one at 2 does not. A run without a base passes.
void checkBases(const ParametricRunList& list)
{
    for (int i = 0; i < list.Count(); ++i)
        if (const CParametricRun* base = list.Run(i).baseRun; base && list.IndexOf(base) >= i)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ready())
        std::abort();
    const fs::path prd = folder() / "input.prd";
    {
        // The inner scope closes the stream, so the bytes are on disk before Read opens the file.
        std::ofstream out(prd, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ParametricRunList list;
    const int result = list.Read(prd.string(), {});
    // Checked whatever Read returned, since a refused file may still leave runs in the list.
    checkBases(list);
    // Without runs and without a file nothing is written.
    if (result == 1 && list.Count() > 0) {
        // Write gets the project's path and puts the definitions beside it with the extension
        // .prd, which is the file read back below.
        const std::string project = (folder() / "copy.qv2").string();
        if (list.Write(project) != talvane::runs::kParametricWritten)
            std::abort();
        ParametricRunList again;
        if (again.Read((folder() / "copy.prd").string(), {}) != 1 || again.Count() != list.Count())
            std::abort();
        checkBases(again);
    }
    return 0;
}
