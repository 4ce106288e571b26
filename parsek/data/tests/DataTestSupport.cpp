/*
 * Gives each test a context with its own scratch directory, recording host and open listing, and
 * lets model tests run BDL text through the real command readers. read() turns the text into the
 * input stream and processes its commands in order; component() and value() then look up the
 * results in the context's storage, so they come after it. The listing stays open throughout,
 * except while listing() reads it back.
 */
#include "DataTestSupport.h"

#include "components/CommandReaders.h"
#include "components/TypeDispatch.h"
#include "control/CardReader.h"
#include "control/ComponentData.h"
#include "control/KeywordTables.h"
#include "control/RunSetup.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"

#include <fstream>

namespace parsek::test {

DataTest::DataTest() : DataTest(200000) { }

DataTest::DataTest(std::int32_t words) : ctx(words)
{
    ctx.setHost(&host);
    restartListing();
}

void DataTest::restartListing() { ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate); }

std::string DataTest::listing()
{
    // Closing first gets buffered output into the file. Reopening with Append keeps the text, so
    // later messages add to it.
    ctx.reader.streams.close(kStreamListing);
    std::string all;
    for (const auto& l : readLines(dir.path() / "list.txt"))
        all += l + "\n";
    ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Append);
    return all;
}

int DataTest::count(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search resumes one character on, so overlapping matches count separately.
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// The installed table places its component rows millions of words in.
ModelTest::ModelTest() : DataTest(12000000)
{
    namespace fs = std::filesystem;
    ctx.reader.names.keywordDir = fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/";
    ctx.reader.streams.open(kStreamLibrary, ctx.reader.names.keywordDir + "ZAZUVI.DAT", OpenMode::ReadExisting);
    KEYLOAD(ctx);
}

std::int32_t ModelTest::read(const std::string& text)
{
    std::ofstream(dir.path() / "in.inp") << text << "\n";
    ctx.reader.streams.open(kStreamInput, dir / "in.inp", OpenMode::ReadExisting);
    // An earlier read() may have left this set, which would end the loop at its first command.
    ctx.reader.card.eofSeen = false;
    NEXTCARD(ctx);
    std::int32_t last = 0;
    // The bound ends the test if the reader stops advancing.
    for (int guard = 0; guard < 500; ++guard) {
        const CommandHead head = CMDHEAD(ctx);
        if (head.kind <= 0 || ctx.reader.card.eofSeen)
            break;
        if (head.processingClass != 0)
            CMDREAD(ctx, head.component, head.kind, 0);
        // Defaults fill the values in force, as the command loop does.
        TYPEPROC(ctx, head.component, head.kind, 0, TypeMode::DefaultAndCheck);
        last = head.component;
    }
    return last;
}

std::int32_t ModelTest::symbol(const std::string& name)
{
    std::array<Word, 8> w{};
    packText(name, w);
    return SYMFIND(ctx, w);
}

std::int32_t ModelTest::component(const std::string& name, std::int32_t kind)
{
    const SymbolRec s = symbolRec(ctx, symbol(name));
    // Ordinals count from 1, so ordinal 1 is the first component itself; an unknown name gives 0.
    return s.valid() ? ctx.command(kind).firstComponent() + s.ordinal() - 1 : 0;
}

std::int32_t ModelTest::valuesOrigin(std::int32_t comp, std::int32_t kind)
{
    const auto cmd = ctx.command(kind);
    return componentBlock(ctx, comp, kind) + cmd.headerWords() + 2 * cmd.valueLength();
}

float ModelTest::value(std::int32_t comp, std::int32_t kind, int k) { return ctx.ia.f32(valuesOrigin(comp, kind) + k); }

} // namespace parsek::test
