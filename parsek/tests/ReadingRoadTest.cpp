// Whole inputs read by READ_BDL with the installed keyword table files and
// default libraries: every library entry usable, values listed and checked,
// nothing typed lost in silence.
#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/RunSetup.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

namespace parsek {
namespace {

namespace fs = std::filesystem;

const std::string kEngineDir = fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/";

class ReadingRoad : public ::testing::Test
{
protected:
    // Reads the text as the input file job.inp; returns READ_BDL's result.
    int read(const std::string& text, const std::string& userLibrary = "", bool metric = false)
    {
        // One context for all reads, as a host keeps it between runs.
        if (!ctx)
            ctx = std::make_unique<ParsekContext>();
        ctx->setHost(&host);
        initBdl(*ctx);
        ctx->unitSystem = {metric ? 1 : 0, metric ? 1 : 0};
        ctx->block.words[0] = 1;
        std::ofstream(dir.path() / "user.lib") << userLibrary;
        std::ofstream(dir.path() / "job.inp", std::ios::binary) << text;
        test::setRunNames(
            ctx->block, kEngineDir, dir.path().string() + "/", "job.inp", (dir.path() / "user.lib").string());
        return readBdl(*ctx);
    }

    std::string listing() { return test::readFile(dir.path() / "job.BDL"); }

    std::vector<std::string> lines(const std::string& marker)
    {
        std::vector<std::string> out;
        for (const std::string& l : test::readLines(dir.path() / "job.BDL"))
            if (l.find(marker) != std::string::npos)
                out.push_back(l);
        return out;
    }

    std::int32_t component(const std::string& name, int kind)
    {
        std::array<Word, kNameWords> words{};
        packText(name, words);
        const std::int32_t symbol = SYMFIND(*ctx, words);
        if (symbol == 0)
            return 0;
        return ctx->command(kind).firstComponent() + symbolRec(*ctx, symbol).ordinal() - 1;
    }

    // The value in force of a keyword position of a named component.
    Word value(const std::string& name, int kind, int pos)
    {
        const std::int32_t c = component(name, kind);
        EXPECT_NE(c, 0) << name;
        if (c == 0)
            return 0;
        const std::int32_t base = componentBlock(*ctx, c, kind) + ctx->command(kind).headerWords();
        return ctx->ia[base + 2 * ctx->command(kind).valueLength() + pos];
    }

    void expectEveryEntryUsable(const std::string& file, bool metric);

    test::ScratchDir dir;
    test::RecordingHost host;
    std::unique_ptr<ParsekContext> ctx;
};

struct LibraryEntry
{
    std::string name;
    std::string command;
};

std::string trimmedText(std::string s)
{
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::vector<LibraryEntry> entriesOf(const std::string& file)
{
    std::vector<LibraryEntry> out;
    for (const std::string& line : test::readLines(kEngineDir + file))
        if (line.rfind("$LIBRARY-ENTRY ", 0) == 0 && line.size() > 47)
            out.push_back({trimmedText(line.substr(15, 32)), trimmedText(line.substr(47, 16))});
    return out;
}

// An input that takes each entry by LIBRARY-ENTRY into a component of its own.
std::string inputUsing(const std::vector<LibraryEntry>& entries, bool metric)
{
    std::string text = metric ? "INPUT LOADS INPUT-UNITS = METRIC ..\n" : "INPUT LOADS ..\n";
    int n = 0;
    for (const LibraryEntry& e : entries)
        text += "\"Use " + std::to_string(++n) + "\" = " + e.command + " LIBRARY-ENTRY \"" + e.name + "\" ..\n";
    return text + "END ..\nSTOP ..\n";
}

// Each entry of a default library taken by an input of its own, then all of
// them in one input: none gives a diagnostic.
void ReadingRoad::expectEveryEntryUsable(const std::string& file, bool metric)
{
    const std::vector<LibraryEntry> entries = entriesOf(file);
    ASSERT_GT(entries.size(), 150u);
    EXPECT_EQ(read(inputUsing(entries, metric), "", metric), 0) << listing();
    for (const LibraryEntry& e : entries) {
        EXPECT_EQ(read(inputUsing({e}, metric), "", metric), 0) << e.name << "\n" << listing();
        if (::testing::Test::HasFailure())
            break;
    }
}

TEST_F(ReadingRoad, EveryEnglishLibraryEntryIsUsable) { expectEveryEntryUsable("ZAZUVI.DAT", false); }

TEST_F(ReadingRoad, EveryMetricLibraryEntryIsUsable) { expectEveryEntryUsable("ZAZUVIm.DAT", true); }

} // namespace
} // namespace parsek
