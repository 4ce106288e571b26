// The generated keyword table files as files: framing, lengths, default
// arrays, marker words and the metric twin.
#include "tools/bdlkeyc/Compiler.h"
#include "tools/bdlkeyc/tests/TestTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace {

using bdltest::defaultArrayWord;
using bdltest::english;
using bdltest::metric;

std::vector<std::byte> fileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> out(raw.size());
    std::memcpy(out.data(), raw.data(), raw.size());
    return out;
}

uint32_t le32(const std::vector<std::byte>& b, std::size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::to_integer<uint32_t>(b[at + i]);
    return v;
}

TEST(KeyFile, LoadAndWriteBackGivesIdenticalBytes)
{
    for (const char* path : {TALVANE_BDLKEY_FILE, TALVANE_BDLKEYM_FILE}) {
        const auto bytes = fileBytes(path);
        const auto image = bdlkey::parseKeyTable(bytes, path);
        EXPECT_EQ(bdlkey::serializeKeyTable(image), bytes) << path;
    }
}

TEST(KeyFile, RecordLengthsFollowTheFormulas)
{
    const auto bytes = fileBytes(TALVANE_BDLKEY_FILE);
    const auto& L = english().image().lengths;
    const std::size_t words[] = {2700, 11,
        static_cast<std::size_t>(16 * L.symbolRows + 16 * (L.keywordUpper - L.keywordLower + 1) + 24 * L.commands),
        static_cast<std::size_t>(L.defaultsLast - L.defaultsFirst + 1), 0};
    std::size_t at = 0;
    for (std::size_t w : words) {
        ASSERT_EQ(le32(bytes, at), w * 4);
        ASSERT_LE(w * 4, bdlkey::kMaxRecordBytes);
        ASSERT_EQ(le32(bytes, at + 4 + w * 4), w * 4);
        at += w * 4 + 8;
    }
    // Records 6 and 7: the FUNCTION compiler's table, (1, n, 0, 0) then n words.
    ASSERT_EQ(le32(bytes, at), 16u);
    const uint32_t n = le32(bytes, at + 8);
    EXPECT_EQ(le32(bytes, at + 4), 1u);
    at += 16 + 8;
    ASSERT_EQ(le32(bytes, at), n * 4);
    EXPECT_EQ(le32(bytes, at + 4 + 16), 0u); // no global variables yet
    at += n * 4 + 8;
    EXPECT_EQ(at, bytes.size());

    EXPECT_EQ(L.units, 0);
    EXPECT_EQ(metric().image().lengths.units, 1);
    EXPECT_GT(L.keywordLower, L.symbolCapacity);
    EXPECT_GE(L.keywordUpper, L.keywordLower);
    EXPECT_EQ(L.defaultsFirst, L.keywordUpper * 16 + 1);
    EXPECT_LE(L.defaultsFirst, L.defaultsLast);
    EXPECT_LE(L.defaultsLast, L.lastFilled);
    EXPECT_EQ(L.exprFirst, 0);
    EXPECT_EQ(L.exprLast, 0);
    EXPECT_LE(int64_t{L.lastFilled} + 1000, 18000000);
    // Component rows (numbered on the 16-word grid of the symbol rows) lie
    // beyond the default tables and inside E, where no block placed from E on
    // can reach them.
    for (int c = 1; c <= english().numCommands(); ++c) {
        const auto w = english().command(c)->row();
        if (w.firstComponent() > 0) {
            EXPECT_GT((int64_t{w.firstComponent()} - 1) * 16 + 1, L.defaultsLast) << c; // the row's first word
            EXPECT_LE((int64_t{w.firstComponent()} + w.capacity() - 1) * 16, L.lastFilled) << c;
        }
    }
}

TEST(KeyFile, MarkerWordsAreBitExact)
{
    EXPECT_EQ(static_cast<uint32_t>(bdlkey::wordOf(bdlkey::kRequired)), 0xC7C34F80u);
    EXPECT_EQ(static_cast<uint32_t>(bdlkey::wordOf(bdlkey::kNotApplicable)), 0xC7AD9C00u);
    EXPECT_EQ(static_cast<uint32_t>(bdlkey::wordOf(bdlkey::kNoDefault)), 0xC797E880u);
    EXPECT_EQ(static_cast<uint32_t>(bdlkey::wordOf(bdlkey::kSimulated)), 0xC7823500u);
    const auto& d = english();
    auto A1 = [&](int c, const char* kw, int t = 1, int element = 0) {
        return static_cast<uint32_t>(defaultArrayWord(d, c, t, 1, bdltest::position(d, c, kw) + element));
    };
    EXPECT_EQ(A1(8, "HEIGHT"), 0xC7C34F80u); // required
    EXPECT_EQ(A1(6, "LAYERS", 2), 0xC7AD9C00u); // does not apply to TYPE U-VALUE
    EXPECT_EQ(A1(8, "WIDTH"), 0xC797E880u); // no default
    EXPECT_EQ(A1(8, "AREA"), 0xC7823500u); // the simulation supplies it
    EXPECT_EQ(A1(6, "U-VALUE", 2), 0xC7C34F80u); // required for TYPE U-VALUE
}

// Defaults sit at IA(P + N(4(t-1)+k) + p - 1), with the user-default arrays
// a copy of the built-in ones.
TEST(KeyFile, DefaultsSitWhereTheFormulaPutsThem)
{
    const auto& d = english();
    auto real = [&](int c, const char* kw, int t, int element = 0) {
        return bdlkey::realOf(defaultArrayWord(d, c, t, 1, bdltest::position(d, c, kw) + element));
    };
    auto word = [&](int c, const char* kw, int t) { return defaultArrayWord(d, c, t, 1, bdltest::position(d, c, kw)); };
    EXPECT_FLOAT_EQ(real(3, "SCALE", 1), 1.0f);
    EXPECT_FLOAT_EQ(real(3, "SCALE", 12), 1.0f); // every TYPE of DAY-SCHEDULE
    EXPECT_FLOAT_EQ(real(8, "FLOOR-WEIGHT", 1), 70.0f);
    EXPECT_FLOAT_EQ(real(8, "WORK-PLANE-HT", 1), 2.5f);
    EXPECT_FLOAT_EQ(real(17, "MONTH", 1), 1.0f); // HEATING
    EXPECT_FLOAT_EQ(real(17, "MONTH", 2), 7.0f); // COOLING
    EXPECT_EQ(static_cast<uint32_t>(word(6, "LAYERS", 2)), 0xC7AD9C00u);
    EXPECT_EQ(static_cast<uint32_t>(word(6, "LAYERS", 1)), 0xC7C34F80u);
    EXPECT_FLOAT_EQ(real(40, "V4", 1, 2), 0.0f); // the third word of a vertex
    // Code-word defaults are symbol rows.
    EXPECT_EQ(word(8, "ZONE-TYPE", 1), d.symbolIndex(105, "CONDITIONED"));
    EXPECT_EQ(word(12, "SWITCH-CONTROL", 1), 872);
    EXPECT_EQ(word(12, "SLAT-CTRL", 1), 1061);
    EXPECT_EQ(word(12, "COVER-CTRL", 1), 1064);
    EXPECT_EQ(word(13, "INT-WALL-TYPE", 1), 860);
    EXPECT_EQ(word(12, "WIN-SPEC-METHOD", 1), 971);

    for (int c = 1; c <= d.numCommands(); ++c) {
        const auto w = d.command(c)->row();
        if (d.command(c)->target != c || w.keywordsPerSet() == 0)
            continue;
        const int T = std::abs(w.typeCount()) >= 2 ? std::abs(w.typeCount()) : 1;
        for (int t = 1; t <= T; ++t)
            for (int p = 1; p <= w.defaultLength(); ++p) {
                ASSERT_EQ(defaultArrayWord(d, c, t, 2, p), defaultArrayWord(d, c, t, 0, p)) << c;
                ASSERT_EQ(defaultArrayWord(d, c, t, 3, p), defaultArrayWord(d, c, t, 1, p)) << c;
            }
    }
}

// The metric file differs from the English one only in the units word, the
// limits of numeric keywords with a converting unit class and their defaults.
TEST(KeyFile, MetricFileDiffersOnlyWhereUnitsDo)
{
    const auto& en = english().image();
    const auto& me = metric().image();
    ASSERT_EQ(en.units, me.units);
    ASSERT_EQ(en.tables.size(), me.tables.size());
    ASSERT_EQ(en.defaults.size(), me.defaults.size());
    ASSERT_EQ(en.trailing, me.trailing);

    std::set<std::size_t> allowedTables, allowedDefaults;
    const auto& d = english();
    const std::size_t kwBase = static_cast<std::size_t>(en.lengths.symbolRows) * 16;
    for (int k = 1; k <= d.numKeywords(); ++k) {
        const kevrin::KeywordInfo* kw = d.keyword(k);
        if (!kw || !(kw->type() == 1 || kw->type() == 5 || kw->type() == 6))
            continue;
        const int uc = kw->units();
        if (uc == 0 || uc == 1 || uc == 2 || (d.unitFactor(uc) == 1.0f && uc != 8))
            continue;
        const int row = d.command(kw->command)->row().firstKeywordRow() + (k - d.firstKeyword(kw->command, 1));
        const std::size_t at = kwBase + static_cast<std::size_t>(row - en.lengths.keywordLower) * 16;
        allowedTables.insert(at + 9);
        allowedTables.insert(at + 10);
        const auto w = d.command(kw->command)->row();
        const int T = std::abs(w.typeCount()) >= 2 ? std::abs(w.typeCount()) : 1;
        for (int t = 1; t <= T; ++t)
            for (int i = 0; i < kw->len(); ++i)
                for (int kk : {1, 3})
                    allowedDefaults.insert(static_cast<std::size_t>(int64_t{w.defaultArrays()} +
                        int64_t{w.defaultLength()} * (4 * (t - 1) + kk) + kw->position() + i - 1 -
                        en.lengths.defaultsFirst));
    }
    int changed = 0;
    for (std::size_t i = 0; i < en.tables.size(); ++i)
        if (en.tables[i] != me.tables[i]) {
            ASSERT_TRUE(allowedTables.count(i)) << "table word " << i;
            ++changed;
        }
    for (std::size_t i = 0; i < en.defaults.size(); ++i)
        if (en.defaults[i] != me.defaults[i]) {
            ASSERT_TRUE(allowedDefaults.count(i)) << "default word " << i;
            ++changed;
        }
    EXPECT_GT(changed, 100);

    // Spot checks: 70 °F is 21.1 °C; 70 lb/ft2 is 341.8 kg/m2; limits keep two
    // significant figures; markers and code-words pass unchanged.
    const auto& m = metric();
    auto A1 = [&](const kevrin::Dictionary& dd, int c, const char* k) {
        return defaultArrayWord(dd, c, 1, 1, bdltest::position(dd, c, k));
    };
    EXPECT_NEAR(bdlkey::realOf(A1(m, 8, "TEMPERATURE")), 21.111f, 1e-3);
    EXPECT_NEAR(bdlkey::realOf(A1(m, 8, "FLOOR-WEIGHT")), 341.77f, 1e-2);
    EXPECT_EQ(A1(m, 8, "HEIGHT"), A1(d, 8, "HEIGHT"));
    EXPECT_EQ(A1(m, 8, "ZONE-TYPE"), A1(d, 8, "ZONE-TYPE"));
    EXPECT_FLOAT_EQ(bdlkey::realOf(bdltest::keyword(m, 8, "TEMPERATURE")->row().minimum()), -46.0f); // -50 °F
    EXPECT_FLOAT_EQ(bdlkey::realOf(bdltest::keyword(m, 8, "TEMPERATURE")->row().maximum()), 66.0f); // 150 °F
    EXPECT_FLOAT_EQ(bdlkey::realOf(bdltest::keyword(m, 8, "FLOOR-WEIGHT")->row().maximum()), 9800.0f);
}

TEST(KeyFile, RoundConversionRule)
{
    const auto roundConvert = [](int uc, float factor, float value) {
        return bdlkey::convertLimit(uc, factor, value, bdlkey::UnitDirection::ToMetric);
    };
    const auto unitConvert = [](int uc, float factor, float value) {
        return bdlkey::convertValue(uc, factor, value, bdlkey::UnitDirection::ToMetric);
    };
    EXPECT_FLOAT_EQ(roundConvert(3, 1.234f, 100.0f), 120.0f); // 123.4 -> 120
    EXPECT_FLOAT_EQ(roundConvert(15, 0.012345f, 1.0f), 0.012f); // 0.012345 -> 0.012
    EXPECT_FLOAT_EQ(roundConvert(15, 1.0f, -0.5f), -0.5f);
    EXPECT_FLOAT_EQ(roundConvert(22, 2.0f, 5.0f), 5.0f); // ratios are left alone
    EXPECT_FLOAT_EQ(roundConvert(8, 5.0f / 9.0f, 32.0f), 0.0f);
    EXPECT_FLOAT_EQ(roundConvert(9, 0.09290304f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(roundConvert(9, 0.09290304f, 1e8f), 1e8f); // too large to convert
    EXPECT_FLOAT_EQ(unitConvert(8, 5.0f / 9.0f, 212.0f), 100.0f);
}

// Cutting the file anywhere or damaging a length gives an error naming the
// file, never a crash or a half-read table.
TEST(KeyFile, DamagedFilesAreRefused)
{
    const auto bytes = fileBytes(TALVANE_BDLKEY_FILE);
    const std::size_t cuts[] = {
        0, 3, 4, 100, 10808, 10809, 10860, 10870, bytes.size() / 2, bytes.size() - 100, bytes.size() - 1};
    for (std::size_t cut : cuts) {
        std::vector<std::byte> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(bdlkey::parseKeyTable(part, "cut.bin"), bdlkey::KeyTableError) << cut;
    }
    auto damaged = bytes;
    damaged[10808 + 4 + 4 * 5] = std::byte{0x7F}; // the command count of record 2
    EXPECT_THROW(bdlkey::parseKeyTable(damaged, "bad.bin"), bdlkey::KeyTableError);
    damaged = bytes;
    damaged[0] = std::byte{0x01}; // opening length of record 1 no longer matches
    try {
        bdlkey::parseKeyTable(damaged, "bad.bin");
        FAIL() << "accepted a damaged file";
    } catch (const bdlkey::KeyTableError& e) {
        EXPECT_EQ(e.file(), "bad.bin");
        EXPECT_NE(std::string(e.what()).find("record 1"), std::string::npos) << e.what();
    }
    // Consistent framing with inconsistent rows: an alias pointing nowhere.
    auto image = bdlkey::parseKeyTable(bytes, "ok.bin");
    bdlkey::CommandRow<int32_t>(image.commandRow(11)).capacity() = -500;
    EXPECT_THROW(kevrin::Dictionary(image, "alias.bin"), bdlkey::KeyTableError);
}

} // namespace
