// Keyword tables at run time: built-in lists, command heads, parameters.
#include "control/KeywordTables.h"
#include "control/CardReader.h"
#include "control/Diagnostics.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "control/Tokenizer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace parsek {
namespace {

class Tables : public ::testing::Test
{
protected:
    Tables() : ctx(100000)
    {
        ctx.setHost(&host);
        ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
        // Kind 1 SPACE: named, capacity 5, components from 201. Kind 2
        // DIAGNOSTIC-ISH: takes no name. Kind 3 WINDOW: its parent must be a SPACE.
        command(1, "SPACE", 11, 5, 201, 7, 0);
        command(2, "LIST-ME", 0, 5, 301, 0, 0);
        command(3, "WINDOW", 12, 5, 401, 0, 7);
        ctx.block.words[262] = 3;
        ctx.tables.symbolControl = {0, 100, 0};
    }

    void command(int kind, const std::string& name, int kindCode, int capacity, int first, int parentLink, int parentOf)
    {
        packText(name, WordsOut(ctx.tables.commandTable.data() + (kind - 1) * kCommandRowWords, 4));
        ctx.commandRow(kind).processingClass() = 10 + kind;
        ctx.commandRow(kind).kindCode() = kindCode;
        ctx.commandRow(kind).capacity() = capacity;
        ctx.commandRow(kind).firstComponent() = first;
        ctx.commandRow(kind).ownLink() = parentLink;
        ctx.commandRow(kind).parentLink() = parentOf;
    }

    void input(const std::string& text)
    {
        std::ofstream(dir.path() / "in.inp") << text;
        ctx.reader.streams.open(kStreamInput, dir / "in.inp", OpenMode::ReadExisting);
        NEXTCARD(ctx);
    }

    std::string symbolName(std::int32_t s) { return unpackTrimmed(symbolRec(ctx, s).name()); }

    test::ScratchDir dir;
    test::RecordingHost host;
    ParsekContext ctx;
};

TEST_F(Tables, BuiltInLists)
{
    struct Case
    {
        const char* token;
        int list;
        Word result;
    };
    input("MON CDD MONDAY BEPU LS-P LS-O\n");
    const Case cases[] = {{"MON", 1, 1}, {"CDD", 1, 14}, {"MONDAY", 1, kMarkRequired}};
    for (const auto& c : cases) {
        GETTOKEN(ctx);
        Word result = 0;
        BUILTINCODE(ctx, c.list, 0, result);
        EXPECT_EQ(result, c.result) << c.token;
    }
    GETTOKEN(ctx);
    Word result = 0;
    BUILTINCODE(ctx, 9, 0, result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(symbolName(1), "BEPU");
    EXPECT_EQ(symbolRec(ctx, 1).kindCode(), 99);
    EXPECT_EQ(symbolRec(ctx, 1).ordinal(), 12);
    GETTOKEN(ctx);
    BUILTINCODE(ctx, 5, 0, result);
    EXPECT_EQ(result, kMarkRequired);
    GETTOKEN(ctx);
    BUILTINCODE(ctx, 5, 0, result);
    EXPECT_EQ(symbolRec(ctx, result).ordinal(), 15);
    BUILTINCODE(ctx, 2, 0, result);
    EXPECT_EQ(result, kMarkRequired);
}

TEST_F(Tables, CommandHeadsNameComponents)
{
    input("SPACE ..\nSPACE ..\nHALL = SPACE ..\nHALL = SPACE ..\nX = LIST-ME ..\nLIST-ME ..\nBOGUS ..\nZ = NOPE ..\n");
    auto head = CMDHEAD(ctx);
    EXPECT_EQ(head.kind, 1);
    EXPECT_EQ(head.processingClass, 11);
    EXPECT_EQ(head.component, 201);
    EXPECT_EQ(symbolName(1), "SPACE 1");
    EXPECT_TRUE(tokuIs(ctx, "SPACE")); // the command word is current again
    SKIPCMD(ctx);
    head = CMDHEAD(ctx);
    EXPECT_EQ(head.component, 202);
    EXPECT_EQ(symbolName(2), "SPACE 2");
    SKIPCMD(ctx);

    head = CMDHEAD(ctx);
    EXPECT_EQ(head.component, 203);
    EXPECT_EQ(symbolName(3), "HALL");
    EXPECT_EQ(componentRec(ctx, 203).nameSymbol(), 3);
    EXPECT_EQ(BITSGET(1, 2, componentRec(ctx, 203).flags()), 2);
    EXPECT_EQ(ctx.command(1).currentComponent(), 203);
    SKIPCMD(ctx);
    head = CMDHEAD(ctx); // HALL again: already used
    EXPECT_EQ(ctx.reader.diag.classCount[1], 1);
    SKIPCMD(ctx);

    head = CMDHEAD(ctx); // a name on a command that takes none
    EXPECT_EQ(head.kind, 2);
    EXPECT_EQ(head.component, 0);
    EXPECT_EQ(ctx.reader.diag.classCount[1], 2);
    SKIPCMD(ctx);
    head = CMDHEAD(ctx); // generated name, but a kind without a kind code gets no component row
    EXPECT_EQ(head.kind, 2);
    EXPECT_EQ(head.component, 0);
    EXPECT_EQ(ctx.command(2).componentCount(), 1);
    SKIPCMD(ctx);
    head = CMDHEAD(ctx); // BOGUS .. : a name without a command
    EXPECT_EQ(head.processingClass, 0);
    EXPECT_EQ(ctx.reader.diag.classCount[1], 3);
    head = CMDHEAD(ctx);
    EXPECT_EQ(head.processingClass, 0);
    EXPECT_EQ(ctx.reader.diag.classCount[1], 4);
}

TEST_F(Tables, ParentMustExist)
{
    input("W1 = WINDOW ..\nSPACE ..\nW2 = WINDOW ..\n");
    auto head = CMDHEAD(ctx);
    EXPECT_EQ(head.processingClass, 0);
    const auto lines = test::listingLines(ctx);
    std::string all;
    for (const auto& l : lines)
        all += l + "\n";
    EXPECT_NE(all.find("A PARENT SPACE must be defined before you can define this"), std::string::npos) << all;
    CMDHEAD(ctx);
    SKIPCMD(ctx);
    head = CMDHEAD(ctx);
    EXPECT_EQ(head.kind, 3);
    EXPECT_EQ(head.component, 401);
}

// The first kind whose word matches, among the kinds counted only: rows are
// read four at a time, so matches on each side of a step and in the rest
// are asked for.
TEST_F(Tables, CommandFoundIsTheFirstOfTheCountedKinds)
{
    const std::int32_t links[] = {7, 0, 9, 8, 9, 5, 6, 5, 3, 4};
    for (int k = 1; k <= 10; ++k)
        ctx.commandRow(k).ownLink() = links[k - 1];
    ctx.block.words[kBlockCommandCountWord] = 9;
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {7, 1}, {9, 3}, {8, 4}, {5, 6}, {6, 7}, {3, 9}, {4, 0}, {1, 0}};
    for (const auto& [link, kind] : cases)
        EXPECT_EQ(CMDFIND(ctx, &CommandRec::ownLink, link), kind) << link;
    ctx.block.words[kBlockCommandCountWord] = 0;
    EXPECT_EQ(CMDFIND(ctx, &CommandRec::ownLink, 7), 0);
}

TEST_F(Tables, ParameterDefinitions)
{
    input("A 5 B 7 A 9 ZERO 0 LIT *x* 12 ..\nLAST ..\n");
    PARAMDEF(ctx);
    const auto& t = ctx.tables.paramTable;
    ASSERT_EQ(t[0], 4);
    const auto row = [&t](int e) { return WordsIn(t.data() + 2 + (e - 1) * kParamRowWords, kParamRowWords); };
    EXPECT_EQ(unpackTrimmed(row(1).subspan(0, 8)), "A");
    EXPECT_EQ(row(1)[8], 1);
    EXPECT_EQ(REALVIEW(row(1)[9]), 5.0f); // the first value stays
    EXPECT_EQ(row(3)[8], 0); // 0 cannot be told from a name
    EXPECT_EQ(unpackTrimmed(row(3).subspan(9, 8)), "0");
    EXPECT_EQ(row(4)[8], 0);
    EXPECT_EQ(unpackTrimmed(row(4).subspan(9, 8)), "x");
    EXPECT_EQ(ctx.reader.diag.classCount[3], 1); // MSG1 12 for A
    EXPECT_EQ(ctx.reader.diag.classCount[1], 1); // MSG1 20 for the number 12 in place of a name

    PARAMDEF(ctx); // LAST .. : a name and nothing after it
    EXPECT_EQ(ctx.reader.diag.classCount[1], 2);
}

TEST_F(Tables, FullParameterTableKeepsItsEntries)
{
    input("LAST 3 ..\nNEXT 4 MORE 5 ..\n");
    auto& t = ctx.tables.paramTable;
    t[0] = kParamCapacity - 1;
    PARAMDEF(ctx);
    ASSERT_EQ(t[0], kParamCapacity);
    const auto row = [&t](int e) { return WordsIn(t.data() + 2 + (e - 1) * kParamRowWords, kParamRowWords); };
    const std::vector<Word> last(row(kParamCapacity).begin(), row(kParamCapacity).end());
    PARAMDEF(ctx); // both names refused: the table is full
    EXPECT_EQ(t[0], kParamCapacity);
    EXPECT_TRUE(std::equal(last.begin(), last.end(), row(kParamCapacity).begin()));
    EXPECT_EQ(unpackTrimmed(row(kParamCapacity).subspan(0, 8)), "LAST");
    EXPECT_EQ(REALVIEW(row(kParamCapacity)[9]), 3.0f);
}

} // namespace
} // namespace parsek
