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
#include "stdfile/StdFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

namespace parsek::test {

// The bytes of a file; a file that cannot be read fails the test and reads
// as empty.
inline std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path)
{
    std::string error;
    auto bytes = stdfile::readFileBytes(path.string(), error);
    EXPECT_TRUE(bytes.has_value()) << error;
    return bytes ? std::move(*bytes) : std::vector<std::uint8_t>{};
}
// A simulation data file read and decoded.
inline stdfile::StdFile decodedStd(const std::filesystem::path& path)
{
    return stdfile::decodeStdFile(fileBytes(path));
}

// READ_BDL of a building of the tests' data by a fresh processor: the
// folder copied into a scratch folder, the input (first changed by edit,
// when given) read there.
struct BuildingRun
{
    explicit BuildingRun(const std::string& folder = "office", const std::string& inputName = "office.inp",
        const std::function<void(std::string&)>& edit = {})
        : input(dir.path() / inputName)
    {
        copyTestData(folder, dir.path());
        if (edit) {
            std::string text = readFile(input);
            edit(text);
            std::ofstream(input) << text;
        }
        ctx->setHost(&host);
        initBdl(*ctx);
        ctx->block.words[0] = 1;
        setRunIn(ctx->block, dir.path(), inputName);
        result = readIn(*ctx, dir.path());
    }
    // A file the run wrote beside the input: ".STD", ".BDL", ...
    std::filesystem::path output(const std::string& extension) const
    {
        return std::filesystem::path(input).replace_extension(extension);
    }
    // The simulation data file the run wrote, decoded.
    stdfile::StdFile decoded() const { return decodedStd(output(".STD")); }

    ScratchDir dir;
    RecordingHost host;
    std::unique_ptr<ParsekContext> ctx = std::make_unique<ParsekContext>();
    std::filesystem::path input;
    std::int32_t result = -1;
};

class DataProcessor
{
public:
    DataProcessor() : ctx(12000000)
    {
        ctx.setHost(&host);
        ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
        ctx.reader.names.keywordDir = std::filesystem::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/";
        ctx.reader.streams.open(kStreamLibrary, ctx.reader.names.keywordDir + "ZAZUVI.DAT", OpenMode::ReadExisting);
        KEYLOAD(ctx);
        ctx.tables.unitFactors[7] = 0.5555556f; // temperature: the unit table comes with the main routine
    }

    // Reads the text through the command loop; build 0 also builds the
    // simulation data file (stream 3 on std()).
    void read(const std::string& text, int build = 1)
    {
        std::ofstream(dir.path() / "in.inp") << text << "\nEND ..\n";
        ctx.reader.streams.open(kStreamInput, dir / "in.inp", OpenMode::ReadExisting);
        if (build == 0)
            ctx.reader.streams.open(kStreamStandardData, stdPath(), OpenMode::ReadWrite);
        ctx.reader.card.eofSeen = false;
        NEXTCARD(ctx);
        IMPORTLOOP(ctx, build == 0 ? DataBuild::Run : DataBuild::Skip);
    }
    std::filesystem::path stdPath() const { return dir.path() / "run.STD"; }
    // The simulation data file the last read built, closed and decoded.
    stdfile::StdFile decoded()
    {
        ctx.reader.streams.close(kStreamStandardData);
        return decodedStd(stdPath());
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
