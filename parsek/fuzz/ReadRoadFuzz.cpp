// The whole road from BDL text to the engine's building: READ_BDL with the
// installed keyword tables and default library (macros, expressions,
// includes, LIKE, library entries, the data build), then the simulation data
// file it wrote through the file's decoder and the engine's translation.
// Whatever the text, the processor answers, the file it leaves decodes (or is
// refused with a reason) and the translation names its problems: never a
// crash, a hang or a file left open.
#include "../tests/TestSupport.h"
#include "control/RunSetup.h"
#include "control/Streams.h"
#include "engine/StdBuilding.h"
#include "stdfile/StdFile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace parsek;

namespace {

class SilentHost final : public HostInterface
{
public:
    int messageBox(std::string_view, std::string_view, unsigned) override { return kAnswerOk; }
    void log(std::string_view) override { }
};

const std::filesystem::path& scratch()
{
    static const std::filesystem::path dir = [] {
        const auto d = std::filesystem::temp_directory_path() / ("parsek-roadfuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        // The include files the test buildings name, so that the saved
        // inputs reach past their first lines.
        for (const char* folder : {"reference", "bestest"})
            for (const auto& entry :
                std::filesystem::directory_iterator(std::filesystem::path(PARSEK_TEST_DATA) / folder))
                if (entry.path().extension() != ".inp")
                    std::filesystem::copy_file(
                        entry.path(), d / entry.path().filename(), std::filesystem::copy_options::overwrite_existing);
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path& dir = scratch();
    const std::filesystem::path input = dir / "road.inp";
    const std::filesystem::path stdPath = dir / "road.STD";
    std::filesystem::remove(stdPath);
    if (std::FILE* f = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    static SilentHost host;
    // A fresh processor for each input: a run leaves nothing behind that the
    // next input could trip over, as when the program reads a new project.
    auto ctx = std::make_unique<ParsekContext>();
    ctx->setHost(&host);
    initBdl(*ctx);
    ctx->block.words[0] = 1;
    test::setRunIn(ctx->block, dir, "road.inp");
    test::readIn(*ctx, dir);
    if (ctx->reader.streams.openCount() != 0)
        __builtin_trap(); // a run left a file open

    std::string error;
    const auto bytes = stdfile::readFileBytes(stdPath.string(), error);
    if (!bytes)
        return 0; // no data file: the listing says why
    const stdfile::StdFile file = stdfile::decodeStdFile(*bytes);
    const zefsim::engine::StdTranslation model = zefsim::engine::buildingFromStd(file);
    (void)model.ok();
    return 0;
}
