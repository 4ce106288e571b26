// A small table block built in memory: the command, keyword, symbol and
// component rows and the value words of the processor's layout, for tests
// of the library without the processor.
#pragma once

#include "bdlfile/Rows.h"
#include "modax/Modax32.h"
#include "modax/ModaxContext.h"
#include "parsek/Parsek32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace modaxtest {

using W = std::int32_t;

inline W F(float f) { return std::bit_cast<W>(f); }

// Text packed four characters a word, cut or padded with blanks.
inline void pack(std::span<W> words, std::string_view text)
{
    std::string s(text.substr(0, words.size() * 4));
    s.resize(words.size() * 4, ' ');
    std::memcpy(words.data(), s.data(), s.size());
}

inline bdlkey::CommandRow<W> commandRow(std::vector<W>& commands, int c)
{
    return bdlkey::CommandRow<W>(std::span<W>(commands.data() + (c - 1) * 24, 24));
}

// The arrays of a model in memory that the processor's pointer block names.
struct TableArrays
{
    std::vector<W>& commands;
    W* symbolControl;
    std::vector<W>& ia;
    W* storage;
    W* markers;
    W* units;
    std::vector<W>& params;
};

// Points the block at the arrays; every command starts with no keywords of
// its own (its first keyword row is row 101).
inline void attachTables(BDLPointerBlock& block, int commandCount, const TableArrays& t)
{
    for (int c = 1; c <= commandCount; ++c)
        commandRow(t.commands, c).firstKeywordRow() = 101;
    block.words[262] = commandCount;
    block.commandTable = t.commands.data();
    block.symbolControl = t.symbolControl;
    block.workArray = t.ia.data();
    block.storageControl = t.storage;
    block.markers = t.markers;
    block.unitSystem = t.units;
    block.paramTable = t.params.data();
}

// Rows on a 16-word grid in the work array: keyword, symbol and component
// rows are numbered as the processor numbers them. Value blocks have a
// 2-word header; a value lies two value lengths after its status word.
struct TableBlock
{
    std::vector<W> commands = std::vector<W>(100 * 24, 0);
    std::vector<W> ia = std::vector<W>(8000, 0);
    W symbolControl[3] = {0, 1000, 0};
    W storage[4] = {7000, 8000, 8000, 7000};
    W markers[4] = {F(-99999.f), F(-88888.f), F(-77777.f), F(-66666.f)};
    W units[2] = {0, 0};
    std::vector<W> params = std::vector<W>(2 + 17, 0);
    BDLPointerBlock block{};

    explicit TableBlock(int commandCount = 30)
    {
        attachTables(block, commandCount, {commands, symbolControl, ia, storage, markers, units, params});
        cmd(1).keywordsPerSet() = 1;
    }

    bdlkey::CommandRow<W> cmd(int c) { return commandRow(commands, c); }
    std::span<W> row(int r, int n = 16) { return std::span<W>(ia.data() + 16 * (r - 1), n); }
    W& at(int pos) { return ia[pos - 1]; }

    void addKeyword(int r, const char* name, int type, int count, int position, int symbolType = 0)
    {
        bdlkey::KeywordRow<W> k(row(r));
        pack(k.name(), name);
        k.valueType() = type;
        k.valueCount() = count;
        k.position() = position;
        if (symbolType)
            k.referenceKind() = symbolType;
    }
    void addSymbol(int r, const char* name, int kind, int ordinal)
    {
        bdlkey::SymbolRow<W> s(row(r));
        pack(s.name(), name);
        s.kindCode() = kind;
        s.ordinal() = ordinal;
        s.definedLine() = 1;
        symbolControl[0] = std::max(symbolControl[0], r);
    }
    void addComponent(int r, int symbol, int blockStart, int parent = 0, int like = 0)
    {
        bdlkey::ComponentRow<W> c(row(r, 5));
        c.nameSymbol() = symbol;
        c.block() = blockStart;
        c.parent() = parent;
        c.liked() = like;
    }
    bdlkey::ComponentRow<W> component(int r) { return bdlkey::ComponentRow<W>(row(r, 5)); }
    bdlkey::SymbolRow<W> symbol(int r) { return bdlkey::SymbolRow<W>(row(r)); }
    // Status and value of a value position (value length 10).
    void setValue(int blockStart, int position, int e, int status, W value, int length = 10)
    {
        at(blockStart + 2 + position + e) = status;
        at(blockStart + 2 + position + e + 2 * length) = value;
    }
};

// A test whose model is handed to Modax32 as the processor's table block.
template <class Model> class ModaxModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Modax_ResetContext();
        current() = &model;
        Modax_SetBlockSource(&source);
        ASSERT_EQ(Modax32_Init(""), 1);
    }
    void TearDown() override { current() = nullptr; }
    static Model*& current()
    {
        static Model* m = nullptr;
        return m;
    }
    static BDLPointerBlock* source() { return current() ? &current()->block : nullptr; }
    Model model;
};

} // namespace modaxtest
