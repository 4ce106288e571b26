// A processor with the installed keyword table file that reads small inputs
// through the command loop, for the tests of the checks and data builders.
#pragma once

#include "bdl/BDLKeys.h"
#include "control/CardReader.h"
#include "control/ComponentData.h"
#include "control/ImportLoop.h"
#include "control/RunSetup.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"

#include "TestSupport.h"
#include "tools/stdcheck/StdFile.h"

#include <gtest/gtest.h>

#include <fstream>

namespace parsek::test {

class DataProcessor
{
public:
    DataProcessor() : ctx(12000000)
    {
        ctx.setHost(&host);
        ctx.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
        ctx.names.keywordDir = std::filesystem::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/";
        ctx.streams.open(kStreamLibrary, ctx.names.keywordDir + "ZAZUVI.DAT", OpenMode::ReadExisting);
        KEYLOAD(ctx);
        ctx.unitFactors[7] = 0.5555556f; // temperature: the unit table comes with the main routine
    }

    // Reads the text through the command loop; build 0 also builds the
    // simulation data file (stream 3 on std()).
    void read(const std::string& text, int build = 1)
    {
        std::ofstream(dir.path() / "in.inp") << text << "\nEND ..\n";
        ctx.streams.open(kStreamInput, dir / "in.inp", OpenMode::ReadExisting);
        if (build == 0)
            ctx.streams.open(kStreamStandardData, stdPath(), OpenMode::ReadWrite);
        ctx.card.eofSeen = false;
        NEXTCARD(ctx);
        IMPORTLOOP(ctx, build == 0 ? DataBuild::Run : DataBuild::Skip);
    }
    std::filesystem::path stdPath() const { return dir.path() / "run.STD"; }
    // The simulation data file the last read built, closed and decoded.
    stdfile::StdFile decoded()
    {
        ctx.streams.close(kStreamStandardData);
        std::string error;
        const auto bytes = stdfile::readFileBytes(stdPath().string(), error);
        EXPECT_TRUE(bytes.has_value()) << error;
        return stdfile::decodeStdFile(bytes ? *bytes : std::vector<std::uint8_t>{});
    }

    std::string listing() { return listingText(ctx, dir.path() / "list.txt"); }
    static int count(const std::string& text, const std::string& what) { return occurrences(text, what); }

    std::int32_t component(const std::string& name, int kind)
    {
        std::array<Word, kNameWords> words{};
        packText(name, words);
        const std::int32_t symbol = SYMFIND(ctx, words);
        if (symbol == 0 || symbolRec(ctx, symbol).ordinal() <= 0)
            return 0;
        return ctx.command(kind).firstComponent() + symbolRec(ctx, symbol).ordinal() - 1;
    }
    std::int32_t symbol(const std::string& name)
    {
        std::array<Word, kNameWords> words{};
        packText(name, words);
        return SYMFIND(ctx, words);
    }
    // Value arrays of a component: status code, given value, value in force.
    std::int32_t base(std::int32_t c, int kind)
    {
        return componentBlock(ctx, c, kind) + ctx.command(kind).headerWords();
    }
    int status(std::int32_t c, int kind, int k) { return BITSGET(1, 5, ctx.ia[base(c, kind) + k]); }
    Word given(std::int32_t c, int kind, int k) { return ctx.ia[base(c, kind) + ctx.command(kind).valueLength() + k]; }
    Word third(std::int32_t c, int kind, int k)
    {
        return ctx.ia[base(c, kind) + 2 * ctx.command(kind).valueLength() + k];
    }

    ScratchDir dir;
    RecordingHost host;
    ParsekContext ctx;
};

} // namespace parsek::test
