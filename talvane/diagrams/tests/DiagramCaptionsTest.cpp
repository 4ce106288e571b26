// The captions of the shipped air-side diagrams fit their boxes: at the
// default font, every label line of every equipment button (each of its
// icon cases) lies wholly inside or wholly outside each frame its window and
// CASE groups draw, a few pixels clear of its line, and on the canvas.
// Positions are the definitions' at a zoom of one (one unit, one pixel).
#include "talvane/diagrams/DiagramGeometry.h"

#include "common/testing/TempDir.h"
#include "formbook/AirSystemDiagrams.h"
#include "formbook/Formbook.h"
#include "formbook/Records.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "talvane/uikit/ScreenMetrics.h"

#include <QApplication>
#include <QFontMetrics>
#include <QtTest>

#include <functional>
#include <string>
#include <vector>

using namespace talvane::diagrams;

namespace {

// The pixels a caption keeps from a frame's line.
constexpr int kClearance = 3;

struct Frame
{
    QRect outer;
    int border = 0;
};

// The label sets a button can show: its own, or those of each icon case.
std::vector<std::array<std::string, 3>> labelSets(const CSKControl& c)
{
    std::vector<std::array<std::string, 3>> sets;
    if (c.buttonValue < 1) {
        sets.push_back({c.labelText, c.suffixText, c.iconText3});
        return sets;
    }
    const CIconCaseArray* list = nullptr;
    if (Formbook_GetIconCase(&list, c.buttonValue) && list)
        for (const CIconCase& k : *list)
            sets.push_back({k.texts[0], k.texts[1], k.texts[2]});
    return sets;
}

// Walks every chain of CASE groups from the root down to each group.
void walk(const CSKCase& c, std::vector<const CSKCase*>& path,
    const std::function<void(const std::vector<const CSKCase*>&)>& visit)
{
    path.push_back(&c);
    visit(path);
    for (const CSKCase& nested : c.nestedCases)
        walk(nested, path, visit);
    path.pop_back();
}

} // namespace

class DiagramCaptionsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        talvane::SetScreenTextMetrics({7, 16});
        talvane::CreateSharedFonts();
        QCOMPARE(RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN"), 1);
        // The definitions name building-database properties ("HVACWiz:...").
        QCOMPARE(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1);
        const std::string cache = (m_dir.path() / "diagrams.bin").string();
        QCOMPARE(Formbook_ReadAirSystemDiagramDefinitions(nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN",
                     TALVANE_SOURCE_DIR "/data/Screens/BDLAirSystemDiagrams.txt", cache.c_str(), 1),
            1);
    }

    void everyButtonCaptionFitsItsFrames_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("air-side system") << -1;
        QTest::newRow("zone features") << 2;
    }
    void everyButtonCaptionFitsItsFrames()
    {
        QFETCH(int, key);
        const CSKDiagWin* window = nullptr;
        QVERIFY(Formbook_GetDiagWindow(&window, key) && window);
        const QFontMetrics fm(talvane::GetAppFont(talvane::kFontStyleNormal));
        QStringList faults;
        int lines = 0;
        std::vector<const CSKCase*> path;
        walk(window->rootCase, path, [&](const std::vector<const CSKCase*>& chain) {
            std::vector<Frame> frames;
            for (const CSKCase* c : chain)
                for (const CSKRect& r : c->rects)
                    frames.push_back({QRect(QPoint(r.leftEdge, r.topEdge), QPoint(r.rightEdge, r.bottomEdge)),
                        std::max(1, r.borderWidth)});
            // Only the buttons of the innermost group: the outer ones were
            // checked with their own chain, whose frames this one includes.
            for (const CSKControl& b : chain.back()->controls) {
                if (b.kind != SK_ICONBUTTON)
                    continue;
                const PixelRect button{b.x, b.y, b.width, b.height};
                for (const auto& set : labelSets(b)) {
                    const std::string labels[3] = {set[0], set[1], set[2]};
                    for (const LabelLine& line :
                        PlaceLabels(labels, b.keywordIndex2, button, fm.height(), b.arrayIndex2, b.keywordType2)) {
                        const QString text = QString::fromStdString(labels[line.label]);
                        const int width = fm.horizontalAdvance(text);
                        int left = line.x;
                        if (line.alignment == 6)
                            left -= width / 2;
                        else if (line.alignment == 2)
                            left -= width;
                        const QRect box(left, line.y, width, fm.height());
                        ++lines;
                        if (box.left() < 0 || box.top() < 0)
                            faults << QString("%1 \"%2\" off the canvas").arg(b.id).arg(text);
                        for (const Frame& f : frames) {
                            // Clear of the frame's line by a few pixels, inside or out.
                            const int m = f.border + kClearance;
                            const QRect inside = f.outer.adjusted(m, m, -m, -m);
                            const QRect around = f.outer.adjusted(-kClearance, -kClearance, kClearance, kClearance);
                            if (around.intersects(box) && !inside.contains(box))
                                faults << QString("%1 \"%2\" %3 crosses the frame %4")
                                              .arg(b.id)
                                              .arg(text)
                                              .arg(QString("(%1,%2 %3x%4)")
                                                       .arg(box.x())
                                                       .arg(box.y())
                                                       .arg(box.width())
                                                       .arg(box.height()))
                                              .arg(QString("(%1,%2 %3x%4)")
                                                       .arg(f.outer.x())
                                                       .arg(f.outer.y())
                                                       .arg(f.outer.width())
                                                       .arg(f.outer.height()));
                        }
                    }
                }
            }
        });
        QVERIFY(lines > 0);
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

private:
    talvane::testing::TempDir m_dir{"diagramcaptions"};
};

QTEST_MAIN(DiagramCaptionsTest)
#include "DiagramCaptionsTest.moc"
