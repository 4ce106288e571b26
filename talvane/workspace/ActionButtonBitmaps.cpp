// The pictures of the action buttons, drawn once at start-up: for each
// button a lit picture (shown while the button is active, pressed or
// disabled) and a quieter one for its normal state. The top-left pixel keeps
// the key colour, which the button makes transparent.
#include "talvane/uikit/BitmapResources.h"
#include "talvane/workspace/ViewActionButtons.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

using namespace talvane::workspace;

namespace {

constexpr int kSize = 32;
const QColor kKey(255, 0, 255);
const QColor kInk(40, 40, 40);

// The normal picture is the lit one with its colours softened toward grey.
QColor normalColour(const QColor& c, bool lit)
{
    if (lit)
        return c;
    const int grey = qGray(c.rgb());
    return QColor((c.red() + 2 * grey) / 3, (c.green() + 2 * grey) / 3, (c.blue() + 2 * grey) / 3);
}

using Drawing = std::function<void(QPainter&, bool lit)>;

QImage drawPicture(const Drawing& draw, bool lit)
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(kKey);
    // Drawn without smoothing: a smoothed edge would mix the key colour into
    // the picture and show as a coloured fringe on the button.
    QPainter p(&image);
    draw(p, lit);
    p.end();
    // The key colour must stay at the corner whatever the drawing touched.
    image.setPixelColor(0, 0, kKey);
    return image;
}

void building(QPainter& p, const QColor& wall, int x, int y, int w, int h)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(wall);
    p.drawRect(x, y, w, h);
    p.setBrush(QColor(200, 230, 255));
    for (int r = y + 3; r + 3 < y + h; r += 5)
        for (int c = x + 2; c + 3 < x + w; c += 5)
            p.drawRect(c, r, 3, 3);
}

// A building with a magic wand: the building wizard.
void wizardPicture(QPainter& p, bool lit)
{
    building(p, normalColour(QColor(200, 150, 100), lit), 4, 10, 16, 19);
    p.setPen(QPen(normalColour(QColor(90, 60, 30), lit), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(14, 28, 27, 9);
    p.setPen(QPen(normalColour(QColor(255, 200, 0), lit), 2));
    for (const auto& [dx, dy] : {std::pair{0, -5}, {5, 0}, {0, 5}, {-5, 0}})
        p.drawLine(27, 7, 27 + dx, 7 + dy);
}

// A bulb with an up arrow: the energy-efficiency measures.
void eemPicture(QPainter& p, bool lit)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(normalColour(QColor(255, 230, 80), lit));
    p.drawEllipse(QRectF(5, 3, 16, 16));
    p.setBrush(normalColour(QColor(150, 150, 150), lit));
    p.drawRect(9, 19, 8, 6);
    p.setBrush(normalColour(QColor(40, 160, 60), lit));
    QPainterPath arrow;
    arrow.moveTo(26, 6);
    arrow.lineTo(31, 13);
    arrow.lineTo(28, 13);
    arrow.lineTo(28, 28);
    arrow.lineTo(24, 28);
    arrow.lineTo(24, 13);
    arrow.lineTo(21, 13);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

// A sun over a running clock hand: simulate the year.
void simulatePicture(QPainter& p, bool lit)
{
    p.setPen(QPen(normalColour(QColor(230, 120, 0), lit), 2));
    p.setBrush(normalColour(QColor(255, 200, 40), lit));
    p.drawEllipse(QRectF(3, 3, 12, 12));
    p.setPen(QPen(kInk, 1));
    p.setBrush(normalColour(QColor(240, 240, 240), lit));
    p.drawEllipse(QRectF(11, 11, 19, 19));
    p.setPen(QPen(normalColour(QColor(200, 30, 30), lit), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(20, 20, 20, 14);
    p.drawLine(20, 20, 25, 23);
}

// A page with a check mark: the compliance analysis.
void compliancePicture(QPainter& p, bool lit)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(6, 3, 18, 25);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (int y = 8; y < 26; y += 4)
        p.drawLine(9, y, 21, y);
    p.setPen(QPen(normalColour(QColor(20, 150, 40), lit), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(12, 18), QPointF(17, 24), QPointF(29, 8)}));
}

// A bar chart: the results.
void resultsPicture(QPainter& p, bool lit)
{
    p.setPen(QPen(kInk, 1));
    p.drawLine(4, 28, 29, 28);
    p.drawLine(4, 28, 4, 3);
    const QColor bars[] = {QColor(60, 110, 200), QColor(200, 70, 60), QColor(60, 170, 80), QColor(230, 170, 30)};
    const int heights[] = {10, 18, 13, 22};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(normalColour(bars[i], lit));
        p.drawRect(7 + 6 * i, 28 - heights[i], 4, heights[i]);
    }
}

// A page with a seal: the compliance report.
void reportPicture(QPainter& p, bool lit)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(4, 3, 20, 26);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (int y = 8; y < 20; y += 4)
        p.drawLine(7, y, 21, y);
    p.setPen(QPen(kInk, 1));
    p.setBrush(normalColour(QColor(210, 40, 40), lit));
    p.drawEllipse(QRectF(16, 17, 12, 12));
    p.setBrush(normalColour(QColor(255, 210, 60), lit));
    p.drawEllipse(QRectF(19, 20, 6, 6));
}

} // namespace

namespace talvane::workspace {

int RegisterActionButtonBitmaps()
{
    static int registered = 0;
    if (registered)
        return registered;
    const Drawing drawings[] = {
        wizardPicture, eemPicture, simulatePicture, compliancePicture, resultsPicture, reportPicture};
    const auto table = ActionButtonTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        talvane::RegisterBitmapResource(table[i].bitmap, drawPicture(drawings[i], true));
        talvane::RegisterBitmapResource(table[i].bitmap + 1, drawPicture(drawings[i], false));
        registered += 2;
    }
    return registered;
}

} // namespace talvane::workspace
