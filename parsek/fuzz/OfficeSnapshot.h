// The office test building read once for a fuzz target, and its words
// restored before every input.
#pragma once

#include "control/RunSetup.h"
#include "expr/Engine.h"

#include "../tests/TestSupport.h"

#include <array>
#include <filesystem>
#include <vector>

namespace parsek::fuzz {

namespace fs = std::filesystem;

class QuietHost final : public HostInterface
{
public:
    int messageBox(std::string_view, std::string_view, unsigned) override { return kAnswerOk; }
    void log(std::string_view) override { }
};

// The building's state right after reading, restored before every input.
struct Snapshot
{
    std::vector<Word> words; // IA(1..next-free)
    std::vector<Word> commandTable;
    std::vector<Word> paramTable;
    std::array<std::int32_t, 3> symbolControl{};
    std::int32_t nextFree = 0;
};

inline ParsekContext& building(Snapshot& snapshot)
{
    static QuietHost host;
    static ParsekContext ctx;
    static test::ScratchDir dir;
    const fs::path data = fs::path(PARSEK_TEST_DATA) / "office";
    for (const char* f : {"office.inp", "office-materials.inc", "user.lib"})
        fs::copy_file(data / f, dir.path() / f, fs::copy_options::overwrite_existing);
    ctx.setHost(&host);
    initBdl(ctx);
    ctx.block.words[0] = 1;
    test::setRunNames(ctx.block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/", dir.path().string() + "/",
        "office.inp", (dir.path() / "user.lib").string());
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    if (readBdl(ctx) != 0)
        __builtin_trap(); // the building must read cleanly
    fs::current_path(cwd);
    snapshot.nextFree = ctx.ia.nextFree();
    snapshot.words.assign(ctx.ia.data(), ctx.ia.data() + snapshot.nextFree);
    snapshot.commandTable = ctx.tables.commandTable;
    snapshot.paramTable = ctx.tables.paramTable;
    snapshot.symbolControl = ctx.tables.symbolControl;
    return ctx;
}

// Puts the building's words back as they were after reading.
inline void restore(ParsekContext& ctx, const Snapshot& snapshot)
{
    std::copy(snapshot.words.begin(), snapshot.words.end(), ctx.ia.data());
    ctx.ia.setNextFree(snapshot.nextFree);
    ctx.tables.commandTable = snapshot.commandTable;
    ctx.tables.paramTable = snapshot.paramTable;
    ctx.tables.symbolControl = snapshot.symbolControl;
    std::fill(ctx.tables.requestBlock.begin(), ctx.tables.requestBlock.end(), 0);
}

} // namespace parsek::fuzz
