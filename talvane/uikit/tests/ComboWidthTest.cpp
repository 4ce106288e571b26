// The drop-down width of a combo box: measured in the box's own font, and
// widened only when the list is narrower than its widest item.
#include "talvane/uikit/ComboWidth.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>
#include <QtTest>

class ComboWidthTest : public QObject
{
    Q_OBJECT
private slots:
    void widestItemIsMeasuredInTheBoxsFont()
    {
        QCOMPARE(talvane::GetComboWidestItemWidth(nullptr), -1);
        QCOMPARE(talvane::AdjustComboDroppedWidth(nullptr, 100), -1);
        QComboBox box;
        const int frame = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &box);
        const int scrollBar = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &box);
        QCOMPARE(talvane::GetComboWidestItemWidth(&box), scrollBar - 1);
        const QString longest = QStringLiteral("Variable-air-volume reheat system, perimeter");
        box.addItems({"VAV", longest, "PSZ"});
        QFont big = box.font();
        big.setPointSize(big.pointSize() * 2);
        box.setFont(big);
        QCOMPARE(talvane::GetComboWidestItemWidth(&box),
            QFontMetrics(big).horizontalAdvance(longest) + 2 * frame + scrollBar);
    }

    void dropDownIsWidenedOnlyWhenNarrower()
    {
        QComboBox box;
        box.addItems({"A", "A much longer entry than the box is wide"});
        box.setFixedWidth(60);
        const int widest = talvane::GetComboWidestItemWidth(&box);
        QVERIFY(widest > 60);
        // A positive width argument, or none (the box's height stands in).
        for (int width : {120, 0}) {
            box.view()->setMinimumWidth(0);
            QCOMPARE(talvane::AdjustComboDroppedWidth(&box, width), widest);
            QCOMPARE(box.view()->minimumWidth(), widest);
        }
        // A list wide enough already is left alone.
        box.view()->setMinimumWidth(widest + 40);
        QCOMPARE(talvane::AdjustComboDroppedWidth(&box, 120), widest);
        QCOMPARE(box.view()->minimumWidth(), widest + 40);
    }
};

int RunComboWidthTest(int argc, char** argv)
{
    ComboWidthTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ComboWidthTest.moc"
