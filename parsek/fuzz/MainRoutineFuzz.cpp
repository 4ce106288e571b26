// Runs arbitrary bytes as a BDL input file through READ_BDL's set-up and
// main routine (control commands, sections, options, titles).
#include "control/RunSetup.h"
#include "control/Streams.h"
#include "control/Words.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace parsek;

namespace {

void setText(BDLPointerBlock& block, int countWord, int firstWord, std::string text, char pad)
{
    text.resize((text.size() + 3) / 4 * 4, pad);
    packText(text, WordsOut(block.words + firstWord, text.size() / 4));
    block.words[countWord] = static_cast<std::int32_t>(text.size() / 4);
}

class SilentHost final : public HostInterface
{
public:
    int messageBox(std::string_view, std::string_view, unsigned) override { return kAnswerOk; }
    void log(std::string_view) override { }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string dir = [] {
        const auto d = std::filesystem::temp_directory_path() / ("parsek-mainfuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        // A keyword table file with its unit table and a key image of one
        // command without keywords, and a default library of one entry of it.
        auto key = StreamFile::open(d / "BDLKEY.BIN", OpenMode::Truncate);
        static_cast<void>(key->writeRecord(std::vector<Word>(2700, kBlankWord)));
        static_cast<void>(key->writeRecord(std::vector<Word>{0, 0, 10, 0, 1, 1, 1, 0, 0, 0, 100}));
        std::vector<Word> command(24, 0);
        packText("SPACE", WordsOut(command.data(), 4));
        static_cast<void>(key->writeRecord(command));
        static_cast<void>(key->writeRecord(std::vector<Word>{}));
        static_cast<void>(key->writeRecord(std::vector<Word>{}));
        std::FILE* lib = std::fopen((d / "user.lib").c_str(), "w");
        std::fclose(lib);
        if (std::FILE* library = std::fopen((d / "ZAZUVI.DAT").c_str(), "w")) {
            std::fputs(
                "$LIBRARY-NAME Fuzz\n$UNITS ENGLISH\n$LIBRARY-ENTRY Entry                           SPACE\n   ..\n",
                library);
            std::fclose(library);
        }
        return d.string() + "/";
    }();
    if (std::FILE* f = std::fopen((dir + "job.inp").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    static ParsekContext ctx(400000); // room for the default macro pools
    static SilentHost host;
    static bool ready = false;
    if (!ready) {
        ctx.setHost(&host);
        initBdl(ctx);
        ctx.block.words[0] = 1;
        setText(ctx.block, 1, 4, dir, '/');
        setText(ctx.block, 2, 68, dir, '/');
        setText(ctx.block, 3, 132, "job.inp", ' ');
        setText(ctx.block, 285, 286, dir + "user.lib", ' ');
        ready = true;
    }
    ctx.reader.diag = DiagState{};
    ctx.tables.unitSystem = {0, 0}; // the fixture has only the English keyword file
    readBdl(ctx);
    if (ctx.reader.streams.openCount() != 0)
        __builtin_trap(); // an export left a file open
    return 0;
}
