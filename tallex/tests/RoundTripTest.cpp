// The writer (zefsim) and the reader (Tallex) agree on every file kind: what
// Tallex reads from a written file, written again, gives the same bytes.
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "Calendar.h"
#include "HourlyFile.h"
#include "KeyObjects.h"
#include "ReportReader.h"
#include "ResultFileWriter.h"
#include "TestSupport.h"

namespace tallex {
namespace {

using test::ScratchDir;
using test::TestContext;
using zefsim::floatWord;
using zefsim::Word;

// Replays the parsed records one by one into a second writer and compares the bytes, so a field
// that the reader drops or shifts shows up as a difference.
TEST(RoundTrip, ReportFile)
{
    ScratchDir dir;
    zefsim::ReportFileWriter w("ZS-1.0");
    int32_t a = w.beginReport(2201, "SYSTEM SUMMARY", "SYS-1", true);
    w.restartRecord(a);
    // A float, a plain integer and a text word in one record: words have to pass through as raw
    // bits, since the record does not say which kind each one is.
    w.dataRecord(a, 1, std::vector<Word>{floatWord(1.5f), 7, zefsim::textWord("ABCD")});
    w.endRecord(a);
    int32_t b = w.beginReport(2305, "BUILDING ENERGY");
    w.restartRecord(b);
    // A data record with no words must survive as well; its count of 0 makes the copy loop below
    // run no times.
    w.dataRecord(b, 2, std::vector<Word>{});
    w.endRecord(b);
    std::string path = dir.file("run.srp");
    ASSERT_TRUE(w.write(path));

    ReportCache cache;
    const ReportFile* file = cache.load(path, RetryPolicy{1, {}});
    ASSERT_NE(file, nullptr);
    zefsim::ReportFileWriter again(file->version);
    // Record 0 is the file header. The constructor of the second writer has already produced it
    // from file->version, so copying starts at 1.
    for (std::size_t i = 1; i < file->records.size(); ++i) {
        const RecordView& r = file->records[i];
        int32_t instance = r.word(1);
        switch (r.word(2)) {
        case kIndexRecord:
            again.indexRecord(instance, r.word(3));
            break;
        case kTitleRecord:
            again.titleRecord(instance, r.text(kTitleTextOffset, std::string_view::npos));
            break;
        case kDataRecord: {
            std::vector<Word> data;
            // Word 4 holds the number of data words and the data begins at word 5, so three data
            // words are read from words 5, 6 and 7.
            for (int32_t k = 1; k <= r.word(4); ++k)
                data.push_back(r.word(4 + k));
            again.dataRecord(instance, r.word(3), data);
            break;
        }
        case kRestartRecord:
            again.restartRecord(instance);
            break;
        case kEndRecord:
            again.endRecord(instance);
            break;
        default:
            FAIL() << "unexpected record kind " << r.word(2);
        }
    }
    EXPECT_EQ(again.bytes(), w.bytes());
}

TEST(RoundTrip, HourlyFile)
{
    zefsim::HourlyFileWriter w(2004);
    // The two blocks ask for 2 + 1 and 3 values, which makes the six floats that each addHour call
    // must supply, in the same order.
    w.addBlock({{"BUILDING-LOADS", 1153, {19, 20}}, {"EM1", 2085, {1}}});
    w.addBlock({{"FM1", 2086, {3, 4, 5}}});
    for (int h = 0; h < 48; ++h) {
        float v[] = {h * 0.5f, -1.0f * h, 1e-7f * h, 3.25f, -99999.0f, 1e30f};
        // The 48 hours cover 28 and 29 February of a leap year: h = 23 is hour 24 of the 28th and
        // h = 24 is hour 1 of the 29th.
        w.addHour(2004, 2, 28 + h / 24, h % 24 + 1, v, h % 7 + 1);
    }
    auto bytes = w.bytes();
    auto model = readHourlyFileModel(bytes);
    ASSERT_TRUE(model);
    zefsim::HourlyFileWriter again(model->year);
    for (const auto& block : model->blocks) {
        std::vector<zefsim::HourlyFileWriter::Item> items;
        // Names come back padded with blanks, which are cut before writing. For a name of blanks
        // alone, find_last_not_of gives npos, and npos + 1 wraps to 0, so the name becomes empty.
        for (const auto& item : block)
            items.push_back({item.name.substr(0, item.name.find_last_not_of(' ') + 1), item.key, item.codes});
        again.addBlock(items);
    }
    for (const auto& hour : model->hours)
        again.addHour(hour.year, hour.month, hour.day, hour.hour, hour.values, hour.extra);
    EXPECT_EQ(again.bytes(), bytes);

    // 29 February lands on 1 March, which overwrites it.
    auto index = indexHourlyFile(bytes);
    ASSERT_TRUE(index);
    // The index uses a year of 365 days, so 1 March starts at hour 59 * 24 = 1416, the slot where
    // 29 February falls too. This file has no hours for 1 March, so the value found is that of h =
    // 24, which is 12.
    int march1 = daysBeforeMonth(3, false) * 24;
    EXPECT_EQ(readHourlySeries(*index, march1, 1, 0)[0], 24 * 0.5f);
    EXPECT_EQ(index->fileYear, 2004);
}

TEST(RoundTrip, KeyObjectFile)
{
    zefsim::KeyObjectFileWriter w;
    // Type names are given in lower case because that is how they come back from the reader. The
    // quotes and the semicolon test the quoting, and the system object tests an empty component
    // list.
    w.add(2005, "utility-rate", {{"ELEC \"A\" RATE", 3}, {"GAS; RATE", 4}});
    w.add(2010, "system", {});
    w.add(2063, "chiller", {{"CH-1", 1}});
    ScratchDir dir;
    ASSERT_TRUE(w.write(dir.path() / "run.NHK"));
    CNHKeyObjectArray objects;
    ASSERT_TRUE(readNHKFile(dir.path() / "run.NHK", objects, {1, {}}, nullptr));
    zefsim::KeyObjectFileWriter again;
    for (const auto& o : objects) {
        std::vector<zefsim::KeyObjectFileWriter::Component> components;
        for (const auto& n : o.names)
            components.push_back({n.name, n.keyId});
        again.add(o.keyType, o.typeName, components);
    }
    EXPECT_EQ(again.text(), w.text());
}

TEST(RoundTrip, PackedWeatherFile)
{
    zefsim::PackedWeatherWriter w(2001);
    // The four series run through the ranges 0 to 1023, 0 to 2047 and twice -99 to 156, the last
    // one falling. They are whole numbers, so the casts to int below lose nothing.
    for (int h = 0; h < kHoursPerYear; ++h)
        w.setValues(h, (h * 7) % 1024, (h * 13) % 2048, (h % 256) - 99, 156 - (h % 256));
    auto weather = readPackedWeather(w.bytes());
    ASSERT_TRUE(weather);
    EXPECT_EQ(weather->year, 2001);
    zefsim::PackedWeatherWriter again(weather->year);
    for (int h = 0; h < kHoursPerYear; ++h)
        again.setValues(h, static_cast<int>(weather->value(1, h)), static_cast<int>(weather->value(2, h)),
            static_cast<int>(weather->value(3, h)), static_cast<int>(weather->value(4, h)));
    EXPECT_EQ(again.bytes(), w.bytes());
}

// Every entry of the program catalogue, written where the catalogue says by
// the writer, comes back through the reader with the value put there.
TEST(RoundTrip, WriterCatalogueAndReaderAgreeOnEveryResult)
{
    ScratchDir dir;
    TestContext ctx;
    std::filesystem::copy_file(std::string(TALLEX_PROGRAM_DIR) + "/NHRList.txt", dir.path() / "NHRList.txt");
    ASSERT_EQ(loadNHRList(ctx.catalogue, dir.folder().c_str(), ctx.retry, ctx.messages), 0);
    const auto& cat = ctx.catalogue.catalogue;
    const char* kZone = "ZONE A";
    // Encodes the position in the value: table 2, row 3, word 5 gives 200305. Positions stay
    // distinct while words are below 100 and rows below 1000, and a float holds the number exactly
    // up to 16777216, so larger table numbers would spoil the comparison.
    auto valueAt = [](int table, int row, int word) { return static_cast<float>(table * 100000 + row * 100 + word); };
    auto componentOf = [](int32_t report) { return "COMP-" + std::to_string(report); };

    std::string base = dir.file("run");
    const char* const extensions[] = {".lrp", ".srp", ".erp"};
    // The type number selects both the catalogue entries and the file extension, so the order of
    // extensions has to match it.
    for (int type : {0, 1, 2}) {
        // report -> table -> entries
        std::map<int32_t, std::map<int32_t, std::vector<CNHRListEntry>>> reports;
        for (const auto& e : cat.entries(type))
            reports[e.ReportNumber][e.TableNumber].push_back(e);
        zefsim::ReportFileWriter w("ZS-1.0");
        for (const auto& [report, tables] : reports) {
            // One entry that needs a component name is enough to name the whole report, since the
            // name belongs to the instance and not to a table.
            bool named = false;
            for (const auto& [table, entries] : tables)
                for (const auto& e : entries)
                    named = named || e.Key1Type > 0;
            int32_t instance = w.beginReport(report, "REPORT", named ? componentOf(report) : "");
            for (const auto& [table, entries] : tables) {
                int rows = 1, width = 0;
                std::set<int> intWords;
                int key2Word = 0, key2Length = 0;
                for (const auto& e : entries) {
                    // A record vector keeps its items side by side in one record; otherwise there
                    // is one item per record. Twelve items from word 13 therefore need either one
                    // row 24 words wide or twelve rows 13 words wide.
                    rows = std::max(rows, e.RecordVector ? 1 : e.NumItems);
                    width = std::max(width, e.FirstWord + (e.RecordVector ? e.NumItems : 1) - 1);
                    if (e.ValueType == 0)
                        intWords.insert(e.FirstWord);
                    if (e.Key2Type > 0)
                        key2Word = e.Key2Word, key2Length = e.Key2Length;
                }
                w.restartRecord(instance);
                for (int row = 0; row < rows; ++row) {
                    std::vector<Word> data;
                    for (int word = 1; word <= width; ++word) {
                        // The zone name is tested first, so its words are never overwritten by
                        // numbers. With the key at word 1 and a length of 8, words 1 to 8 carry
                        // the text.
                        if (key2Length > 0 && word >= key2Word && word < key2Word + key2Length)
                            data.push_back(zefsim::textWords(kZone, key2Length)[word - key2Word]);
                        else if (intWords.count(word))
                            data.push_back(static_cast<Word>(valueAt(table, row, word)));
                        else
                            data.push_back(floatWord(valueAt(table, row, word)));
                    }
                    w.dataRecord(instance, table, data);
                }
            }
            w.endRecord(instance);
        }
        ASSERT_TRUE(w.write(base + extensions[type]));
    }

    int checked = 0;
    float values[64];
    for (int type : {0, 1, 2})
        for (const auto& e : cat.entries(type)) {
            std::string name = e.Key1Type > 0 ? componentOf(e.ReportNumber) : "";
            int n = getSingleResult(ctx, dir.folder().c_str(), base.c_str(), e.ResultID, values, 64,
                name.empty() ? nullptr : name.c_str(), e.Key2Type > 0 ? kZone : nullptr);
            ASSERT_EQ(n, e.NumItems) << e.ResultID;
            for (int i = 0; i < e.NumItems; ++i) {
                // Mirrors the layout used in writing: items of a vector advance by word within row
                // 0, the others advance by row at a fixed word.
                float expected = e.RecordVector ? valueAt(e.TableNumber, 0, e.FirstWord + i)
                                                : valueAt(e.TableNumber, i, e.FirstWord);
                ASSERT_EQ(values[i], expected) << e.ResultID << " item " << i;
            }
            ++checked;
        }
    // Ensures that no catalogue entry was passed over, for instance one with a file type outside 0
    // to 2.
    EXPECT_EQ(checked, static_cast<int>(cat.size()));
}

} // namespace
} // namespace tallex
