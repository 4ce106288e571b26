// A small model in the processor's table layout for the writer's tests:
// commands, keywords, symbols, components with their values, the default
// table, parameters and library links, built in a few calls.
#pragma once

#include "ModelFixture.h"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace writer_fixture {

using modaxtest::F;
using modaxtest::pack;
using modaxtest::W;

inline constexpr W kReserved = std::bit_cast<W>(-99999.0f);

struct KeywordSpec
{
    const char* name;
    int type; // value type
    int count = 1; // values (words for a text)
    int kind = 0; // symbol type of symbolic values; words per text
};

struct Model
{
    static constexpr int kCommands = 40;
    static constexpr int kHeader = 2;
    std::vector<W> commands = std::vector<W>(kCommands * 24, 0);
    std::vector<W> ia = std::vector<W>(80000, 0);
    std::vector<W> params = std::vector<W>(2 + 17 * 10, 0);
    std::vector<W> links = std::vector<W>(2 + 10 * 10, 0);
    std::vector<W> libraryTable = std::vector<W>(1 + 1500 * 10, 0);
    W symbolControl[3] = {0, 100, 0}; // symbol rows 1-100, keyword rows 101-400, components from 401
    W storage[4] = {80000, 80000, 80000, 80000};
    W markers[4] = {kReserved, F(-88888.f), F(-77777.f), F(-66666.f)};
    W units[2] = {0, 0};
    BDLPointerBlock block{};
    int nextKeywordRow = 101;
    int nextComponentRow = 401;
    int nextWord = 20001;

    bdlkey::CommandRow<W> cmd(int c) { return modaxtest::commandRow(commands, c); }
    std::span<W> row(int r, int n = 16) { return std::span<W>(ia.data() + 16 * (r - 1), n); }
    W& at(int pos) { return ia[static_cast<std::size_t>(pos - 1)]; }

    Model()
    {
        modaxtest::attachTables(block, kCommands, {commands, symbolControl, ia, storage, markers, units, params});
        block.libLinkCount = links.data();
        block.libLinkNames = links.data() + 2;
        block.libraryIndex = libraryTable.data();
        links[1] = 10;
    }

    // A command with its keywords (the first is TYPE when typeCount != 0);
    // returns the global index of its first keyword (0 without keywords).
    int addCommand(int c, const std::string& name, int kind, std::vector<KeywordSpec> keywords, int typeCount = 0,
        int ownLink = 0, int parentLink = 0)
    {
        auto r = cmd(c);
        pack(r.name(), name);
        r.kindCode() = kind;
        r.capacity() = 1000;
        r.headerWords() = kHeader;
        r.ownLink() = ownLink;
        r.parentLink() = parentLink;
        r.typeCount() = typeCount;
        if (keywords.empty())
            return 0;
        r.firstKeywordRow() = nextKeywordRow;
        r.keywordsPerSet() = static_cast<W>(keywords.size());
        int position = 1;
        for (const KeywordSpec& k : keywords) {
            bdlkey::KeywordRow<W> kr(row(nextKeywordRow++));
            pack(kr.name(), k.name);
            kr.valueType() = k.type;
            kr.valueCount() = k.count;
            kr.referenceKind() = k.kind;
            kr.position() = position;
            position += k.type > 10 ? 1 : k.count;
        }
        r.valueLength() = position - 1;
        r.defaultLength() = position - 1;
        const int types = typeCount != 0 ? std::abs(typeCount) : 1;
        r.defaultArrays() = nextWord;
        nextWord += 4 * types * (position - 1) + 4;
        return firstKeyword(c);
    }
    int firstKeyword(int c) { return cmd(c).firstKeywordRow() - cmd(1).firstKeywordRow() + 1; }

    int addSymbol(const std::string& name, int kind, int ordinal)
    {
        const int s = ++symbolControl[0];
        bdlkey::SymbolRow<W> sr(row(s));
        pack(sr.name(), name);
        sr.kindCode() = kind;
        sr.ordinal() = ordinal;
        return s;
    }

    // A component of c named `name` (empty: none); components of one command
    // are added one after the other. Returns its absolute reference.
    int addComponent(int c, const std::string& name, int parent = 0, int like = 0)
    {
        auto r = cmd(c);
        if (r.kindCode() == 0) {
            // As the processor keeps a command without named components: one
            // block of values, its position the first component word.
            r.firstComponent() = nextWord;
            r.componentCount() = 1;
            r.currentComponent() = nextWord;
            nextWord += kHeader + 3 * r.valueLength() + 4;
            return r.firstComponent();
        }
        const int ref = nextComponentRow++;
        if (r.componentCount() == 0)
            r.firstComponent() = ref;
        r.componentCount() += 1;
        r.currentComponent() = ref;
        bdlkey::ComponentRow<W> cr(row(ref, 5));
        cr.nameSymbol() = name.empty() ? 0 : addSymbol(name, r.kindCode(), r.componentCount());
        cr.block() = nextWord;
        cr.parent() = parent;
        cr.liked() = like;
        nextWord += kHeader + 3 * r.valueLength() + 4;
        return ref;
    }

    // Value of keyword k (global index), element e of a component.
    // The first word of a component's block of values.
    int blockOf(int c, int ref) { return cmd(c).kindCode() == 0 ? ref : bdlkey::ComponentRow<W>(row(ref, 5)).block(); }
    void set(int c, int ref, int k, int e, int status, W value)
    {
        auto r = cmd(c);
        bdlkey::KeywordRow<W> first(row(r.firstKeywordRow()));
        bdlkey::KeywordRow<W> key(row(cmd(1).firstKeywordRow() + k - 1));
        const int pos = blockOf(c, ref) + kHeader + (key.position() - first.position() + 1) + e;
        at(pos) = status;
        at(pos + 2 * r.valueLength()) = value;
    }
    W& status(int c, int ref, int k, int e)
    {
        auto r = cmd(c);
        bdlkey::KeywordRow<W> first(row(r.firstKeywordRow()));
        bdlkey::KeywordRow<W> key(row(cmd(1).firstKeywordRow() + k - 1));
        return at(blockOf(c, ref) + kHeader + (key.position() - first.position() + 1) + e);
    }
    // A value of the default table for TYPE ordinal t (0-based).
    void setDefault(int c, int k, int e, int t, int status, W value)
    {
        auto r = cmd(c);
        bdlkey::KeywordRow<W> key(row(cmd(1).firstKeywordRow() + k - 1));
        const int n = r.defaultLength();
        at(r.defaultArrays() + n * (4 * t + 2) + key.position() + e - 1) = status;
        at(r.defaultArrays() + n * (4 * t + 3) + key.position() + e - 1) = value;
    }
    void addParameter(const std::string& name, bool numeric, float number, const std::string& text = {})
    {
        W* r = params.data() + 2 + 17 * params[0]++;
        pack(std::span<W>(r, 8), name);
        r[8] = numeric ? 1 : 0;
        if (numeric)
            r[9] = F(number);
        else
            pack(std::span<W>(r + 9, 8), text);
    }
    // Links a component's name symbol to a library entry.
    void link(int ref, const std::string& entry)
    {
        const int symbol = bdlkey::ComponentRow<W>(row(ref, 5)).nameSymbol();
        W* r = links.data() + 2 + 10 * links[0]++;
        pack(std::span<W>(r, 8), entry);
        r[9] = symbol;
        bdlkey::SymbolRow<W>(row(symbol)).librarySlot() = links[0];
    }
};

} // namespace writer_fixture
