// A small hand-built model of the processor's tables for the expression
// engine's tests: schedules, constructions, spaces, walls and windows (each
// the parent of the next), a global command, the run period and parameters.
#pragma once

#include "control/RunSetup.h"
#include "control/Tables.h"
#include "expr/Engine.h"
#include "expr/TableView.h"
#include "expr/ValueStore.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace parsek::expr {

// Symbols of the model.
enum Sym : std::int32_t { kLayers = 1, kUValue, kC1, kS1, kS2, kW1, kW2, kSch1, kSymbols = kSch1 };
// Keyword rows (absolute); command 1's first row is 21, so relative = row - 20.
enum Row : std::int32_t {
    // Values follow the order of this list, and each command's rows must stay adjacent and in
    // order, because command() is given only a first row and a count. A row inserted in the middle
    // renumbers those after it.
    kMonth = 21,
    kDay,
    kValues,
    kHours,
    kLabel,
    kLevel, // command 1, L 16
    kConsType,
    kAbs, // command 6, L 4
    kCons,
    kWalls, // command 8, L 4
    kWidth, // command 10, L 2
    kBeginYear,
    kEndYear, // command 24, L 2, one block
};
// The base is 20 for the rows of every command, not the command's own first row: WIDTH is row 31
// and gives 11, though it is the first keyword of its command.
constexpr std::int32_t rel(std::int32_t row) { return row - 20; }

constexpr std::int32_t kSch = 1, kConsCmd = 6, kSpaceCmd = 8, kWallCmd = 10, kRunPeriod = 24;

// GoogleTest builds a new fixture for each test, so a test may change the tables or blocks without
// affecting the next one.
class ExprModel : public ::testing::Test
{
protected:
    ExprModel() : ctx(std::make_unique<ParsekContext>(200000))
    {
        ctx->setHost(&host);
        initBdl(*ctx);
        ctx->block.words[kBlockCommandCountWord] = 30;
        ctx->ia.setNominalCapacity(200000);
        ctx->ia.setCapacityInForce(200000);
        // Blocks are placed by hand from word 5000 upwards, well below this mark, so space taken
        // from the next free word on does not overlap them.
        ctx->ia.setNextFree(20000);

        symbol(kLayers, "LAYERS", 101, 1);
        symbol(kUValue, "U-VALUE", 101, 2);
        symbol(kC1, "C1", 72, 1);
        symbol(kS1, "S1", 70, 1);
        symbol(kS2, "S2", 70, 2);
        symbol(kW1, "W1", 71, 1);
        symbol(kW2, "W2", 71, 2);
        symbol(kSch1, "SCH1", 74, 1);
        // Equals the row of the last symbol, 8. A symbol added after kSch1 needs kSymbols moved
        // along with it.
        ctx->tables.symbolControl[0] = kSymbols;

        keyword(kMonth, "MONTH", 6, 1, 1, 1.0f, 12.0f);
        keyword(kDay, "DAY", 6, 1, 2, 1.0f, 31.0f);
        // Positions count from 1 inside the block: five values from position 3 fill 3 to 7.
        keyword(kValues, "VALUES", 1, 5, 3, 0.0f, 0.0f);
        keyword(kHours, "HOURS", 11, 10, 8, 0.0f, 24.0f);
        keyword(kLabel, "LABEL", 4, 4, 9, 0.0f, 0.0f);
        kw(kLabel).textWords() = 2; // two elements of two words
        keyword(kLevel, "LEVEL", 5, 1, 13, 1.0f, 10.0f);
        keyword(kConsType, "TYPE", 2, 1, 1, 0.0f, 0.0f);
        kw(kConsType).referenceKind() = 101;
        keyword(kAbs, "ABSORPTANCE", 5, 1, 2, 0.0f, 1.0f);
        keyword(kCons, "CONSTRUCTION", 3, 1, 1, 0.0f, 0.0f);
        kw(kCons).referenceKind() = 72;
        // c1 gets TYPE kLayers below, which lets S1 and S2 refer to it.
        kw(kCons).acceptedCategories() = kLayers; // only LAYERS constructions
        keyword(kWalls, "WALLS", 10, 3, 2, 0.0f, 0.0f);
        kw(kWalls).referenceKind() = 71;
        keyword(kWidth, "WIDTH", 5, 1, 1, 0.0f, 0.0f);
        keyword(kBeginYear, "BEGIN-YEAR", 6, 1, 1, 1901.0f, 2099.0f);
        keyword(kEndYear, "END-YEAR", 6, 1, 2, 1901.0f, 2099.0f);

        // Commands come before components, since component() and placeBlock() read the first
        // reference and block length set here. The first references lie 10 apart, matching the
        // capacity of 10.
        command(kSch, kMonth, 6, 74, 101, 16);
        command(kConsCmd, kConsType, 2, 72, 111, 4);
        cmd(kConsCmd).typeCount() = 1;
        command(kSpaceCmd, kCons, 2, 70, 121, 4);
        command(kWallCmd, kWidth, 1, 71, 131, 2);
        command(kRunPeriod, kBeginYear, 2, 0, 0, 2);

        sch = component(kSch, kSch1);
        c1 = component(kConsCmd, kC1);
        s1 = component(kSpaceCmd, kS1);
        s2 = component(kSpaceCmd, kS2);
        w1 = component(kWallCmd, kW1);
        w2 = component(kWallCmd, kW2);
        // This command has no component records: its first-component field holds the position of
        // its single block, replacing the 0 passed to command().
        cmd(kRunPeriod).firstComponent() = placeBlock(kRunPeriod);
        cmd(kRunPeriod).componentCount() = 1;

        set(kConsCmd, c1, kConsType, 0, 5, kLayers);
        set(kSpaceCmd, s1, kCons, 0, 5, kC1);
        set(kSpaceCmd, s2, kCons, 0, 5, kC1);
        runYears(2025, 2025);
    }

    // The row is returned by value but acts as a view, so assigning through its accessors changes
    // the tables in ctx.
    bdlkey::CommandRow<Word> cmd(std::int32_t a) { return ctx->commandRow(a); }
    KeywordRow kw(std::int32_t row) { return keywordRow(*ctx, row); }

    void symbol(std::int32_t row, const std::string& name, std::int32_t type, std::int32_t ordinal)
    {
        const SymbolRow rec = symbolRow(*ctx, row);
        packText(name, rec.name());
        rec.kindCode() = type;
        rec.ordinal() = ordinal;
    }
    void keyword(std::int32_t row, const std::string& name, std::int32_t type, std::int32_t count, std::int32_t offset,
        float minimum, float maximum)
    {
        packText(name, kw(row).name());
        kw(row).valueType() = type;
        kw(row).valueCount() = count;
        kw(row).minimum() = realWord(minimum);
        kw(row).maximum() = realWord(maximum);
        kw(row).position() = offset;
    }
    void command(std::int32_t a, std::int32_t firstRow, std::int32_t keywords, std::int32_t symbolType,
        std::int32_t firstRef, std::int32_t length)
    {
        cmd(a).firstKeywordRow() = firstRow;
        cmd(a).keywordsPerSet() = keywords;
        cmd(a).kindCode() = symbolType;
        cmd(a).capacity() = 10;
        cmd(a).firstComponent() = firstRef;
        cmd(a).valueLength() = length;
        cmd(a).headerWords() = 2;
        cmd(a).defaultLength() = length;
    }
    // A block preset as a new component's: statuses 0, given values
    // REQUIRED, values in force NO-DEFAULT, extra words 0.
    std::int32_t placeBlock(std::int32_t a)
    {
        // A block is two header words, then four runs of `length` words: statuses, given values,
        // values in force, extra words. Eight spare words separate it from the next, so a length
        // of 4 advances nextBlock by 2 + 16 + 8 = 26.
        const std::int32_t s = nextBlock;
        const std::int32_t length = cmd(a).valueLength();
        for (std::int32_t i = 1; i <= length; ++i) {
            ctx->ia[s + 2 + i] = 0;
            ctx->ia[s + 2 + length + i] = kMarkRequired;
            ctx->ia[s + 2 + 2 * length + i] = kMarkNoDefault;
            ctx->ia[s + 2 + 3 * length + i] = 0;
        }
        nextBlock += 2 + 4 * length + 8;
        return s;
    }
    std::int32_t component(std::int32_t a, std::int32_t sym)
    {
        // References follow on from the command's first: the spaces start at 121, so s1 is 121 and
        // s2 is 122. The capacity is not checked here.
        const std::int32_t r = cmd(a).firstComponent() + cmd(a).componentCount();
        ++cmd(a).componentCount();
        const ComponentRec rec = componentRec(*ctx, r);
        rec.nameSymbol() = sym;
        rec.block() = placeBlock(a);
        return r;
    }
    std::int32_t pos(std::int32_t a, std::int32_t r, std::int32_t row, std::int32_t e)
    {
        // Takes an absolute row and swaps the order: reference comes second here but last in
        // StatusWordPosition.
        return StatusWordPosition(*ctx, a, rel(row), e, r);
    }
    void set(std::int32_t a, std::int32_t r, std::int32_t row, std::int32_t e, std::int32_t status, Word w)
    {
        const std::int32_t s = pos(a, r, row, e);
        // Position 0 means there is no such word. The assertion returns from this helper only, so
        // the caller carries on after a failure.
        ASSERT_NE(s, 0);
        ctx->ia[s] = status;
        // The same offset in the next runs holds the given value and the value in force. With c1's
        // block at 5074 and length 4, TYPE has its status at 5077, given value at 5081 and value
        // in force at 5085.
        ctx->ia[s + cmd(a).valueLength()] = w;
        ctx->ia[s + 2 * cmd(a).valueLength()] = w;
    }
    Word inForce(std::int32_t a, std::int32_t r, std::int32_t row, std::int32_t e = 0)
    {
        // Position 0 is not tested here, so the arguments must name an existing element.
        return ctx->ia[pos(a, r, row, e) + 2 * cmd(a).valueLength()];
    }
    void runYears(float begin, float end)
    {
        set(kRunPeriod, 1, kBeginYear, 0, 5, realWord(begin));
        set(kRunPeriod, 1, kEndYear, 0, 5, realWord(end));
    }
    BDLRequestBlock& block() { return *requestBlock(*ctx); }
    ValueBuffer reals(std::initializer_list<float> values)
    {
        ValueBuffer b;
        b.setKind(ValueKind::Reals);
        for (const float v : values) {
            const Word w = realWord(v);
            b.AppendBytes(&w, 4);
        }
        return b;
    }
    ValueBuffer ints(std::initializer_list<Word> values)
    {
        // The kind stays at the buffer's default, unlike in reals().
        ValueBuffer b;
        for (const Word w : values)
            b.AppendBytes(&w, 4);
        return b;
    }
    std::int32_t store(std::int32_t a, std::int32_t r, std::int32_t row, std::int32_t e, const ValueBuffer* value,
        std::int32_t status, bool check = true, std::int32_t count = 1)
    {
        StoreArgs args;
        args.command = a;
        // Tests pass absolute rows, while StoreArgs takes the relative number.
        args.keyword = rel(row);
        args.reference = r;
        args.element = e;
        args.value = value;
        args.status = status;
        args.check = check;
        args.count = count;
        return StoreValue(*ctx, args);
    }

    // Declared before ctx so that it is destroyed after it, as ctx is given its address.
    test::RecordingHost host;
    std::unique_ptr<ParsekContext> ctx;
    std::int32_t nextBlock = 5000;
    // Reference numbers, not block positions.
    std::int32_t sch = 0, c1 = 0, s1 = 0, s2 = 0, w1 = 0, w2 = 0;
};

} // namespace parsek::expr
