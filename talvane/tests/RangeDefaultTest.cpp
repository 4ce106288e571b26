// "Range and Default" of a value of the office test building: the item text
// split where it fits, the texts worked out for a SPACE's HEIGHT, and the
// expression button of a PARAMETER value.
#include "talvane/propscreens/DlgViewRangeDefault.h"

#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "modax/Modax32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using namespace talvane::propscreens;

namespace {

constexpr int kSpace = 8;

// One unit per character.
int characters(const std::string& text) { return static_cast<int>(text.size()); }

bool hasText(const std::vector<RangeDefaultText>& texts, const std::string& part)
{
    return std::any_of(
        texts.begin(), texts.end(), [&](const RangeDefaultText& t) { return t.text.find(part) != std::string::npos; });
}

} // namespace

class RangeDefaultTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<talvane::testing::TempDir> m_dir;

private slots:
    void initTestCase()
    {
        QCOMPARE(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1);
        QCOMPARE(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
        m_dir = std::make_unique<talvane::testing::TempDir>("rangedefault");
        talvane::common::OverrideProgramPath(m_dir->path() / "talvane");
        for (const char* f : {"office.inp", "office-materials.inc", "user.lib"})
            fs::copy_file(fs::path(OFFICE_DATA) / f, m_dir->path() / f);
        TamselInitFileDirInfo(m_dir->folder().c_str(), TALVANE_ENGINE_DIR, "office.inp", 0);
        QCOMPARE(ReadParsekInputFile(0, 0, 12, 1, 0, nullptr), 0);
    }

    void cleanupTestCase() { talvane::common::OverrideProgramPath({}); }

    void itemTextSplitsAtTheLastFittingSpace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("rest");
        QTest::newRow("fits") << "Space height" << 20 << "Space height"
                              << "";
        QTest::newRow("split") << "The height of the space above its floor" << 25 << "The height of the space"
                               << "above its floor";
        QTest::newRow("no fitting space") << "Supercalifragilistic height" << 10 << "Supercalifragilistic height"
                                          << "";
    }
    void itemTextSplitsAtTheLastFittingSpace()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, first);
        QFETCH(QString, rest);
        const auto [left, right] = SplitItemText(text.toStdString(), width, characters);
        QCOMPARE(QString::fromStdString(left), first);
        QCOMPARE(QString::fromStdString(right), rest);
    }

    void spaceHeightShowsTypeRangeValuesAndUnits()
    {
        const int height = RDKEYGetBDLKeywordIndex("HEIGHT", kSpace, -1);
        const int office = TamselGetReferenceIndex(kSpace, 0, 0);
        const auto texts = RangeDefaultLines(kSpace, height, 0, office, "Height of the space", 2, 500, characters);
        QVERIFY(hasText(texts, "SPACE"));
        QVERIFY(hasText(texts, "HEIGHT"));
        QVERIFY(hasText(texts, "Height of the space"));
        QVERIFY(hasText(texts, "A single number"));
        // HEIGHT must be above 0 (a keyword of type 1).
        QVERIFY(hasText(texts, "Value > 0,"));
        // The current value as the input gives it.
        const auto current = std::find_if(
            texts.begin(), texts.end(), [](const RangeDefaultText& t) { return t.text == "Current value:"; });
        QVERIFY(current != texts.end());
        const auto value = std::find_if(texts.begin(), texts.end(),
            [&](const RangeDefaultText& t) { return t.y == current->y && t.x > current->x; });
        QVERIFY(value != texts.end());
        QVERIFY2(value->text.starts_with("10"), value->text.c_str());
        // Five headings, each above its lines.
        QCOMPARE(std::count_if(texts.begin(), texts.end(), [](const RangeDefaultText& t) { return t.heading; }), 5);
        QVERIFY(std::is_sorted(texts.begin(), texts.end(),
            [](const RangeDefaultText& a, const RangeDefaultText& b) { return a.y < b.y; }));
    }

    void parameterValuesHaveNoExpressions()
    {
        const int height = RDKEYGetBDLKeywordIndex("HEIGHT", kSpace, -1);
        CDlgViewRangeDefault space(Modax_ComKeyArrToDBID(kSpace, height, 0), -1, 2, "Height", nullptr, 0);
        QCOMPARE(space.Command(), kSpace);
        QVERIFY(space.ExpressionButton()->isEnabled());
        CDlgViewRangeDefault parameter(Modax_ComKeyArrToDBID(kParameterCommand, 1, 0), -1, 2, "", nullptr, 0);
        QCOMPARE(parameter.Command(), kParameterCommand);
        QVERIFY(!parameter.ExpressionButton()->isEnabled());
    }
};

QTEST_MAIN(RangeDefaultTest)
#include "RangeDefaultTest.moc"
