/*
 * Draws the project tree's pictures in code, registers them as bitmap resources and hands them out
 * as images and icons. An image number goes through lookOf, which picks a shape and a colour, then
 * draw, which paints the shape on the mask colour, and drawImage, which makes the odd number after
 * each even one a deeper-coloured twin. RegisterTreeBitmaps does this for the whole set once, and
 * g_registered remembers that it did. TreeImage triggers the registration itself, so callers need
 * no set-up call, and turns the mask colour transparent; TreeIcon pairs two such images.
 */
#include "talvane/workspace/TreeBitmaps.h"

#include "talvane/uikit/BitmapResources.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace talvane::workspace {

namespace {

// What a picture shows.
enum class Picture {
    Generic,
    Folder,
    Project,
    Calendar,
    Sun,
    Shade,
    Layers,
    Glass,
    Room,
    Wall,
    Window,
    Door,
    Report,
    Clock,
    Thermometer,
    Parameters,
    Holiday,
    Polygon,
    Floor,
    Fan,
    Curve,
    Pump,
    Loop,
    Chiller,
    Boiler,
    Heater,
    Tower,
    Generator,
    Tank,
    Exchanger,
    Control,
    Meter,
    Earth,
    Lamp,
    Cost,
    Check,
    Process,
};

// The default outline colour: draw sets it before every picture, and a case that needs another pen
// replaces it.
const QColor kInk(40, 40, 40);
// Paper is off-white: pure white is the mask colour.
const QColor kPaper(252, 252, 250);

// A function rather than a constant, used for the door knob in draw. Inside lookOf the local
// colour of the same name hides it, and the two differ slightly in shade.
QColor gold() { return QColor(230, 190, 60); }

// Shape and colour are kept apart so that one drawing serves several images. Loop, for instance,
// stands for images 56 to 66 in six colours, and only the colour tells them apart.
struct Look
{
    Picture picture;
    QColor colour;
};

// The picture of each even image (image / 2).
Look lookOf(int image)
{
    // The shared palette. A case builds its own QColor only where none of these suits, as images
    // 22 and 38 do to keep their walls distinct from the brick one of image 14.
    const QColor grey(120, 120, 120), brick(178, 84, 50), glass(90, 170, 220), wood(170, 120, 60), green(60, 150, 70),
        blue(50, 100, 200), red(200, 60, 50), gold(220, 170, 40), violet(130, 80, 170);
    // Only even numbers have cases, so the caller must round an odd number down first. Even
    // numbers without a case, such as 68, 70 and 72, get the grey generic picture, which is also
    // what image 36 shows.
    switch (image) {
    case 0:
        return {Picture::Parameters, blue};
    case 2:
        return {Picture::Boiler, red};
    case 4:
        return {Picture::Shade, grey};
    case 6:
        return {Picture::Cost, green};
    case 8:
        return {Picture::Chiller, blue};
    case 10:
        return {Picture::Tower, glass};
    case 12:
        return {Picture::Door, wood};
    case 14:
        return {Picture::Wall, brick};
    case 16:
        return {Picture::Floor, wood};
    case 18:
        return {Picture::Shade, green};
    case 20:
        return {Picture::Fan, blue};
    case 22:
        return {Picture::Wall, QColor(200, 180, 150)};
    case 24:
        return {Picture::Lamp, gold};
    case 26:
        return {Picture::Control, violet};
    case 28:
        return {Picture::Project, blue};
    case 30:
        return {Picture::Pump, blue};
    case 32:
        return {Picture::Sun, gold};
    case 34:
        return {Picture::Room, green};
    case 36:
        return {Picture::Generic, grey};
    case 38:
        return {Picture::Wall, QColor(120, 90, 60)};
    case 40:
        return {Picture::Window, glass};
    case 42:
        return {Picture::Folder, gold};
    case 44:
        return {Picture::Holiday, red};
    case 46:
        return {Picture::Clock, blue};
    case 48:
        return {Picture::Report, blue};
    case 50:
        return {Picture::Report, green};
    case 52:
        return {Picture::Thermometer, red};
    case 54:
        return {Picture::Parameters, violet};
    case 56:
        return {Picture::Loop, blue}; // chilled water
    case 58:
        return {Picture::Loop, red}; // hot water
    case 60:
        return {Picture::Loop, QColor(120, 80, 40)}; // pipes
    case 62:
        return {Picture::Loop, violet}; // heat recovery, water-loop heat pump
    case 64:
        return {Picture::Loop, glass}; // condenser water
    case 66:
        return {Picture::Loop, QColor(230, 120, 30)}; // domestic hot water
    case 74:
        return {Picture::Meter, gold};
    case 76:
        return {Picture::Meter, red};
    case 78:
        return {Picture::Polygon, green};
    case 80:
        return {Picture::Cost, red};
    case 82:
        return {Picture::Cost, blue};
    case 84:
        return {Picture::Cost, gold};
    case 86:
        return {Picture::Meter, violet};
    case 88:
        return {Picture::Cost, grey};
    case 90:
        return {Picture::Calendar, green};
    case 92:
        return {Picture::Calendar, blue};
    case 94:
        return {Picture::Calendar, red};
    case 96:
        return {Picture::Layers, brick};
    case 98:
        return {Picture::Layers, grey};
    case 100:
        return {Picture::Layers, wood};
    case 102:
        return {Picture::Glass, glass};
    case 104:
        return {Picture::Glass, blue};
    case 106:
        return {Picture::Layers, glass};
    case 108:
        return {Picture::Cost, green};
    case 110:
        return {Picture::Cost, violet};
    case 112:
        return {Picture::Lamp, QColor(240, 210, 80)};
    case 114:
        return {Picture::Lamp, grey};
    case 116:
        return {Picture::Control, blue};
    case 118:
        return {Picture::Control, green};
    case 120:
        return {Picture::Curve, blue};
    case 122:
        return {Picture::Meter, grey};
    case 124:
        return {Picture::Meter, blue};
    case 126:
        return {Picture::Heater, QColor(230, 120, 30)};
    case 128:
        return {Picture::Earth, wood};
    case 130:
        return {Picture::Tank, blue};
    case 132:
        return {Picture::Tank, red};
    case 134:
        return {Picture::Generator, gold};
    case 136:
        return {Picture::Exchanger, violet};
    case 138:
        return {Picture::Check, green};
    case 140:
        return {Picture::Process, grey};
    case 142:
        return {Picture::Parameters, red};
    default:
        return {Picture::Generic, grey};
    }
}

// Paints one picture in a 16 by 16 coordinate space with y running downwards. Most edges lie on
// half coordinates, which centres a one-pixel pen on a pixel and keeps straight lines sharp under
// antialiasing. The cases leave the pen, brush and font changed, which does no harm because
// drawImage makes a new painter for each picture. Later shapes cover earlier ones, so the order of
// calls within a case matters.
void draw(QPainter& p, const Look& look)
{
    const QColor c = look.colour;
    // A paler fill derived from the picture's colour, so it deepens along with it when the
    // selected twin is drawn.
    const QColor light = c.lighter(160);
    p.setPen(QPen(kInk, 1));
    p.setBrush(c);
    switch (look.picture) {
    case Picture::Generic:
        p.setBrush(light);
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        p.drawLine(QPointF(3.5, 3.5), QPointF(6.5, 0.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(15, 1));
        break;
    case Picture::Folder: {
        QPolygonF tab;
        tab << QPointF(1.5, 4.5) << QPointF(6.5, 4.5) << QPointF(8, 3) << QPointF(1.5, 3);
        p.drawPolygon(tab);
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.setPen(QPen(c.lighter(140), 1));
        p.drawLine(QPointF(2.5, 6), QPointF(13.5, 6));
        break;
    }
    case Picture::Project: {
        QPolygonF roof;
        roof << QPointF(1.5, 7.5) << QPointF(8, 1.5) << QPointF(14.5, 7.5);
        // The roof keeps this fixed colour whatever the look says; the look's colour shows in the
        // door and, paler, in the walls.
        p.setBrush(QColor(190, 70, 50));
        p.drawPolygon(roof);
        p.setBrush(light);
        p.drawRect(QRectF(3.5, 7.5, 9, 7));
        p.setBrush(c);
        p.drawRect(QRectF(6.5, 10.5, 3, 4));
        break;
    }
    case Picture::Calendar:
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 2.5, 13, 12));
        p.setBrush(c);
        p.drawRect(QRectF(1.5, 2.5, 13, 3));
        p.setPen(QPen(c, 1));
        // Twelve day marks at x 3.5, 6.5, 9.5 and 12.5 and y 7.5, 10 and 12.5, all below the
        // coloured header band, which ends at 5.5.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                p.drawPoint(QPointF(3.5 + 3 * col, 7.5 + 2.5 * row));
        break;
    case Picture::Sun:
        p.setPen(QPen(c.darker(130), 1.2));
        // Eight rays 45 degrees apart, from 4.5 to 7 units off the centre, which leaves a gap
        // around the disc of radius 3.5. Without save and restore the shifts and turns would add
        // up from one ray to the next.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(8, 8);
            p.rotate(45.0 * i);
            p.drawLine(QPointF(0, 4.5), QPointF(0, 7));
            p.restore();
        }
        p.setPen(QPen(kInk, 1));
        p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
        break;
    case Picture::Shade: {
        QPolygonF slab;
        slab << QPointF(1.5, 5.5) << QPointF(10.5, 2.5) << QPointF(14.5, 5.5) << QPointF(5.5, 8.5);
        p.drawPolygon(slab);
        p.setPen(QPen(QColor(80, 80, 80), 1, Qt::DotLine));
        p.drawLine(QPointF(3, 13.5), QPointF(13, 13.5));
        break;
    }
    case Picture::Layers:
        // Three touching slabs starting at x 2.5, 6.5 and 10.5, the middle one paler so that the
        // borders between layers read clearly.
        for (int i = 0; i < 3; ++i) {
            p.setBrush(i == 1 ? light : c);
            p.drawRect(QRectF(2.5 + 4 * i, 2.5, 4, 11));
        }
        break;
    case Picture::Glass:
        p.setBrush(light);
        p.drawRect(QRectF(3.5, 1.5, 4, 13));
        p.drawRect(QRectF(8.5, 1.5, 4, 13));
        p.setPen(QPen(kPaper, 1));
        p.drawLine(QPointF(5, 4), QPointF(6, 3));
        p.drawLine(QPointF(10, 4), QPointF(11, 3));
        break;
    case Picture::Room:
        p.setBrush(light);
        p.drawRect(QRectF(1.5, 3.5, 13, 10));
        p.setBrush(c);
        p.drawRect(QRectF(1.5, 3.5, 6, 5));
        p.drawRect(QRectF(7.5, 8.5, 7, 5));
        break;
    case Picture::Wall:
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(QPen(c.lighter(150), 1));
        // Courses end at y 5.5, 8.5 and 11.5. The upright joints stand at x 4.5, 8.5 and 12.5 in
        // the first and third course and at 6.5 and 10.5 in the second, which gives the staggered
        // bond.
        for (int row = 0; row < 3; ++row) {
            const double y = 5.5 + 3 * row;
            p.drawLine(QPointF(2, y), QPointF(14, y));
            const double shift = row % 2 ? 2 : 0;
            for (double x = 4.5 + shift; x < 14; x += 4)
                p.drawLine(QPointF(x, y - 3), QPointF(x, y));
        }
        break;
    case Picture::Window:
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(light);
        p.drawRect(QRectF(3.5, 3.5, 4, 4));
        p.drawRect(QRectF(8.5, 3.5, 4, 4));
        p.drawRect(QRectF(3.5, 8.5, 4, 4));
        p.drawRect(QRectF(8.5, 8.5, 4, 4));
        break;
    case Picture::Door:
        p.drawRect(QRectF(4.5, 1.5, 8, 13));
        p.setBrush(gold());
        p.drawEllipse(QPointF(10.5, 8.5), 1, 1);
        break;
    case Picture::Report:
        p.setBrush(kPaper);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setPen(QPen(c, 1));
        for (int line = 0; line < 4; ++line)
            p.drawLine(QPointF(4.5, 4.5 + 2.5 * line), QPointF(11.5, 4.5 + 2.5 * line));
        break;
    case Picture::Clock:
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setPen(QPen(c, 1.5));
        p.drawLine(QPointF(8, 8), QPointF(8, 3.5));
        p.drawLine(QPointF(8, 8), QPointF(11.5, 9.5));
        break;
    case Picture::Thermometer:
        p.setBrush(kPaper);
        p.drawRoundedRect(QRectF(6.5, 1.5, 3, 10), 1.5, 1.5);
        p.setBrush(c);
        // Drawn after the tube so that the bulb, which starts at y 10, hides the tube's lower end
        // at 11.5.
        p.drawEllipse(QPointF(8, 12.5), 2.5, 2.5);
        p.setPen(QPen(c, 1));
        p.drawLine(QPointF(8, 10), QPointF(8, 5));
        break;
    case Picture::Parameters:
        p.setBrush(light);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(QPen(c, 1.5));
        // The row offset is used for both directions, so the three slider knobs fall on a
        // diagonal: (5, 5), (8, 8) and (11, 11).
        for (int row = 0; row < 3; ++row) {
            const double y = 5 + 3 * row;
            p.drawLine(QPointF(3.5, y), QPointF(12.5, y));
            p.drawEllipse(QPointF(5.0 + 3 * row, y), 1, 1);
        }
        break;
    case Picture::Holiday: {
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 2.5, 13, 12));
        p.setBrush(c);
        p.drawRect(QRectF(1.5, 2.5, 13, 3));
        QPolygonF star;
        // A five-pointed star around (8, 10): ten corners 36 degrees (0.6283 radians) apart,
        // alternating between radius 3.8 and 1.6. The start angle of minus a quarter turn points
        // up because y grows downwards, so the first corner is (8, 6.2).
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 1.6 : 3.8;
            const double a = -1.5708 + i * 0.6283;
            star << QPointF(8 + r * std::cos(a), 10 + r * std::sin(a));
        }
        // An outline in ink would swamp a star this small, so it is filled only.
        p.setPen(Qt::NoPen);
        p.drawPolygon(star);
        break;
    }
    case Picture::Polygon: {
        QPolygonF shape;
        shape << QPointF(2.5, 12.5) << QPointF(2.5, 4.5) << QPointF(8.5, 2.5) << QPointF(13.5, 6.5)
              << QPointF(11.5, 13.5);
        p.setBrush(light);
        p.drawPolygon(shape);
        p.setBrush(c);
        // A 2 by 2 handle centred on each corner, painted after the shape so that the outline does
        // not run across it.
        for (const QPointF& v : shape)
            p.drawRect(QRectF(v.x() - 1, v.y() - 1, 2, 2));
        break;
    }
    case Picture::Floor: {
        QPolygonF slab;
        slab << QPointF(1.5, 9.5) << QPointF(6.5, 5.5) << QPointF(14.5, 5.5) << QPointF(9.5, 9.5);
        p.drawPolygon(slab);
        p.drawRect(QRectF(1.5, 9.5, 8, 3));
        QPolygonF side;
        side << QPointF(9.5, 9.5) << QPointF(14.5, 5.5) << QPointF(14.5, 8.5) << QPointF(9.5, 12.5);
        // The side face is darker than the top and front, which share the look's colour; this
        // shading is what makes the slab look solid.
        p.setBrush(c.darker(130));
        p.drawPolygon(side);
        break;
    }
    case Picture::Fan:
        p.setBrush(light);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setBrush(c);
        // Three blades, each an ellipse reaching from the hub 6 units outwards, so they stay
        // inside the housing of radius 6.5.
        for (int i = 0; i < 3; ++i) {
            p.save();
            p.translate(8, 8);
            p.rotate(120.0 * i);
            p.drawEllipse(QRectF(-1.5, -6, 3, 6));
            p.restore();
        }
        break;
    case Picture::Curve: {
        // The curve is an open path, and drawPath would fill the area between it and its chord if
        // a brush were still set.
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(2.5, 1.5), QPointF(2.5, 13.5));
        p.drawLine(QPointF(2.5, 13.5), QPointF(14.5, 13.5));
        QPainterPath path(QPointF(3, 12));
        path.cubicTo(QPointF(7, 12), QPointF(9, 3), QPointF(14, 2.5));
        p.setPen(QPen(c, 1.5));
        p.drawPath(path);
        break;
    }
    case Picture::Pump: {
        p.drawEllipse(QPointF(7, 9), 5, 5);
        p.drawRect(QRectF(9.5, 2.5, 5, 4));
        QPolygonF arrow;
        arrow << QPointF(5, 7) << QPointF(10, 9) << QPointF(5, 11);
        p.setBrush(kPaper);
        p.drawPolygon(arrow);
        break;
    }
    case Picture::Loop:
        // With no brush the inside of the ring keeps the mask colour and so becomes transparent in
        // TreeImage.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c, 2.5));
        p.drawRoundedRect(QRectF(2.5, 3.5, 11, 9), 3, 3);
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(8, 12.5), 2, 2);
        break;
    case Picture::Chiller:
        p.setBrush(light);
        p.drawRect(QRectF(1.5, 3.5, 13, 10));
        p.setPen(QPen(c, 1.2));
        // Three full-width strokes turned by 60 degrees each give the six arms of a snowflake.
        for (int i = 0; i < 3; ++i) {
            p.save();
            p.translate(8, 8.5);
            p.rotate(60.0 * i);
            p.drawLine(QPointF(-4, 0), QPointF(4, 0));
            p.restore();
        }
        break;
    case Picture::Boiler: {
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(QRectF(3.5, 2.5, 9, 12));
        QPainterPath flame(QPointF(8, 6));
        // One curve runs down the right side from the tip at (8, 6) to (8, 13) and the other
        // climbs back up the left, so the outline closes where it began.
        flame.cubicTo(QPointF(11, 9), QPointF(10.5, 13), QPointF(8, 13));
        flame.cubicTo(QPointF(5.5, 13), QPointF(5, 9), QPointF(8, 6));
        p.setBrush(c);
        p.drawPath(flame);
        break;
    }
    case Picture::Heater:
        p.setBrush(light);
        p.drawRoundedRect(QRectF(4.5, 1.5, 7, 13), 3, 3);
        p.setBrush(c);
        p.drawRect(QRectF(6.5, 9.5, 3, 3));
        break;
    case Picture::Tower: {
        QPolygonF shell;
        shell << QPointF(3.5, 14.5) << QPointF(5.5, 4.5) << QPointF(10.5, 4.5) << QPointF(12.5, 14.5);
        p.setBrush(light);
        p.drawPolygon(shell);
        p.setPen(QPen(c.darker(150), 1));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(6 + 2 * i, 3.5), QPointF(6.5 + 2 * i, 1));
        break;
    }
    case Picture::Generator: {
        p.setBrush(light);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        QPolygonF bolt;
        bolt << QPointF(9, 2.5) << QPointF(5, 9) << QPointF(8, 9) << QPointF(7, 13.5) << QPointF(11, 7)
             << QPointF(8, 7);
        p.setBrush(c);
        p.drawPolygon(bolt);
        break;
    }
    case Picture::Tank:
        p.setBrush(light);
        p.drawRoundedRect(QRectF(3.5, 1.5, 9, 13), 4, 2);
        p.setBrush(c);
        // The contents share the shell's bottom edge at y 14.5 (1.5 + 13 and 7.5 + 7), so the two
        // rounded ends coincide.
        p.drawRoundedRect(QRectF(3.5, 7.5, 9, 7), 4, 2);
        break;
    case Picture::Exchanger:
        p.setBrush(light);
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.setPen(QPen(c, 1.5));
        p.drawLine(QPointF(3, 6), QPointF(13, 6));
        // The second stream has a fixed red, so only the upper one follows the look's colour.
        p.setPen(QPen(QColor(200, 60, 50), 1.5));
        p.drawLine(QPointF(13, 10), QPointF(3, 10));
        break;
    case Picture::Control:
        p.setBrush(light);
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.setBrush(c);
        // The three bars have different tops but one base line at y 10.5, so a bar that is moved
        // must have its height changed to match.
        p.drawRect(QRectF(3.5, 5.5, 2, 5));
        p.drawRect(QRectF(7.5, 7.5, 2, 3));
        p.drawRect(QRectF(11.0, 6.5, 2, 4));
        break;
    case Picture::Meter:
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setPen(QPen(c, 2));
        p.drawLine(QPointF(8, 9), QPointF(11.5, 4.5));
        p.setPen(QPen(kInk, 1));
        p.setBrush(kInk);
        // The hub comes last to cover the blunt foot of the needle.
        p.drawEllipse(QPointF(8, 9), 1, 1);
        break;
    case Picture::Earth:
        p.drawRect(QRectF(1.5, 7.5, 13, 7));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(50, 100, 200), 1.5));
        p.drawLine(QPointF(5, 2), QPointF(5, 13));
        p.drawLine(QPointF(5, 13), QPointF(11, 13));
        p.drawLine(QPointF(11, 13), QPointF(11, 2));
        break;
    case Picture::Lamp: {
        p.setBrush(c);
        p.drawEllipse(QPointF(8, 6.5), 4.5, 4.5);
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(6, 11, 4, 3.5));
        break;
    }
    case Picture::Cost:
        p.setBrush(light);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setPen(QPen(c.darker(150), 1));
        // The only picture that draws text. Qt needs its GUI application object for fonts, so the
        // pictures cannot be registered before that object exists.
        p.setFont(QFont(QStringLiteral("Sans"), 7, QFont::Bold));
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("$"));
        break;
    case Picture::Check:
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(c, 2));
        p.drawLine(QPointF(4, 8), QPointF(7, 11.5));
        p.drawLine(QPointF(7, 11.5), QPointF(12.5, 4));
        break;
    case Picture::Process: {
        p.setBrush(light);
        QPainterPath gear;
        gear.addEllipse(QPointF(8, 8), 5.5, 5.5);
        p.drawPath(gear);
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(8, 8), 2, 2);
        p.setPen(QPen(kInk, 2));
        // Each turn draws two opposite teeth, so four turns of 45 degrees give eight. They reach
        // from the body's edge at 5.5 out to 7.5, still inside the image.
        for (int i = 0; i < 4; ++i) {
            p.save();
            p.translate(8, 8);
            p.rotate(45.0 * i);
            p.drawLine(QPointF(0, -7.5), QPointF(0, -5.5));
            p.drawLine(QPointF(0, 7.5), QPointF(0, 5.5));
            p.restore();
        }
        break;
    }
    }
}

// Makes one finished image. The background is filled with the exact mask colour because TreeImage
// later compares whole pixels with it; antialiased edge pixels are blends and stay opaque.
QImage drawImage(int index)
{
    QImage image(kTreeImageSize, kTreeImageSize, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(kTreeImageMaskColour));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Image 7, for example, takes the look of image 6 with its brightness divided by 1.25. Colours
    // fixed inside draw, such as the ink and the paper, stay the same in both.
    const bool selected = index % 2 == 1;
    Look look = lookOf(index - (selected ? 1 : 0));
    // The selected picture is the same picture in deeper colours.
    if (selected)
        look.colour = look.colour.darker(125);
    draw(p, look);
    // The painter must let go of the image before it is returned, since it would otherwise still
    // be active on it while the image passes to the caller.
    p.end();
    return image;
}

// Zero until the whole set has been registered, then the number of images.
int g_registered = 0;

} // namespace

int RegisterTreeBitmaps()
{
    if (g_registered)
        return g_registered;
    for (int i = 0; i < kTreeImageCount; ++i)
        RegisterBitmapResource(kFirstTreeBitmapID + i, drawImage(i));
    // Set only after the loop, so if drawing or registering throws, the next call starts again
    // from the first image.
    g_registered = kTreeImageCount;
    return g_registered;
}

// Checks the range before registering, so a bad index costs nothing. The conversion gives each
// pixel an alpha byte, which is full for an image that had none; that is why white compares equal
// to the mask value 0xFFFFFFFF. A null image has height 0 and passes through the loop unchanged.
QImage TreeImage(int index)
{
    if (index < 0 || index >= kTreeImageCount)
        return {};
    RegisterTreeBitmaps();
    QImage image = LoadBitmapResource(kFirstTreeBitmapID + index).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Reading the row as QRgb values is valid only because the format was just converted to 32
        // bits per pixel.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == kTreeImageMaskColour)
                line[x] = 0;
    }
    return image;
}

// Expects the even, normal image number and takes the next one for the selected state. An index
// out of range gives an empty icon. For 143 the next image would be 144, which is null, so the
// normal picture serves both states.
QIcon TreeIcon(int index)
{
    QIcon icon;
    const QImage normal = TreeImage(index);
    if (normal.isNull())
        return icon;
    icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
    const QImage selected = TreeImage(index + 1);
    icon.addPixmap(QPixmap::fromImage(selected.isNull() ? normal : selected), QIcon::Selected);
    return icon;
}

} // namespace talvane::workspace
