#include "talvane/uikit/ImageFile.h"

#include <QPainter>
#include <QTest>

namespace {
std::string Fixture(const char* name) { return std::string(IMAGE_FIXTURES) + name; }
}

class ImageFileTest : public QObject
{
    Q_OBJECT
private slots:
    void typeComesFromTheExtensionOrTheCaller()
    {
        CImageFile jpeg(Fixture("colour.jpg"));
        QCOMPARE(jpeg.GetType(), 1);
        QCOMPARE(jpeg.GetWidth(), 32);
        QVERIFY(jpeg.GetPalette() && jpeg.GetPalette()->size() <= 128);
        // No type for an unknown extension: no content, drawing does nothing.
        CImageFile unknown(Fixture("colour.jpg") + ".jpeg");
        QCOMPARE(unknown.GetType(), -1);
        QCOMPARE(unknown.GetWidth(), 0);
        QVERIFY(!unknown.Draw(nullptr, 0, 0));
        QVERIFY(!unknown.GetLastError().empty());
        CImageFile told(Fixture("plain.gif"), 2);
        QCOMPARE(told.GetHeight(), 9);
        QVERIFY(told.Draw(nullptr, 0, 0)); // no painter: nothing drawn, still true
    }

    void stretchLetsTheBackgroundThroughTheTransparentIndexAndDrawShowsItBlack()
    {
        CImageFile gif(Fixture("transparent.gif"));
        QCOMPARE(gif.GetWidth(), 10);
        QImage canvas(40, 18, QImage::Format_ARGB32);
        canvas.fill(QColor(0, 200, 0));
        {
            QPainter painter(&canvas);
            QVERIFY(gif.Draw(&painter, 0, 0));
            QVERIFY(gif.Stretch(&painter, 20, 0, 20, 18)); // twice as large
        }
        // Pixel (5, 0) has index 5, the transparent one; (0, 0) index 0 (black).
        QCOMPARE(canvas.pixelColor(5, 0), QColor(0, 0, 0));
        QCOMPARE(canvas.pixelColor(20 + 10, 0), QColor(0, 200, 0));
        QCOMPARE(canvas.pixelColor(20 + 11, 1), QColor(0, 200, 0));
        QCOMPARE(canvas.pixelColor(1, 0), QColor(255, 0, 0)); // index 1
        QCOMPARE(canvas.pixelColor(20 + 2, 0), QColor(255, 0, 0));
        QCOMPARE(canvas.pixelColor(20 + 3, 1), QColor(255, 0, 0));
    }
};

int RunImageFileTest(int argc, char** argv)
{
    ImageFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ImageFileTest.moc"
