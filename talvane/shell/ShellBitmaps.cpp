/*
 * Draws the shell's pictures with QPainter and registers them as numbered bitmap resources, then
 * cuts single icons and list images back out of the registered strips. RegisterShellBitmaps does
 * the drawing once, and a non-zero g_registered marks it as done. ToolBarIcon and ImageListImage
 * call it first, so they also work before start-up has registered anything. The position of a
 * command in kToolBarCommands is also the position of its icon in the strip, so drawing and lookup
 * must share that array. Tool-bar and navigation pictures lie on the face grey, list images on the
 * mask colour, and the two kinds are made transparent in different ways.
 */
#include "talvane/shell/ShellBitmaps.h"

#include "talvane/uikit/BitmapResources.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace talvane::shell {

namespace {

// The main tool bar's commands.
constexpr int kCmdFileNew = 57600;
constexpr int kCmdFileOpen = 57601;
constexpr int kCmdFileSave = 57603;
constexpr int kCmdEditCut = 57635;
constexpr int kCmdEditCopy = 57634;
constexpr int kCmdEditPaste = 57637;
constexpr int kCmdFilePrint = 57607;
constexpr int kCmdHelpContents = 57667;
constexpr int kCmdAppAbout = 57664;
constexpr int kCmdSchematicWizard = 32771;
constexpr int kCmdDesignDevelopmentWizard = 33036;
constexpr int kCmdEEMRunWizard = 33051;
constexpr int kCmdCheckBuilding = 32774;
constexpr int kCmdPerformSimulation = 32773;
constexpr int kCmdPerformCompliance = 33052;
constexpr int kCmdPerformSavingsByDesign = 33037;
constexpr int kCmdInputMode = 32772;
constexpr int kCmdResultsMode = 32775;

// The order fixes both the bar order and each icon's place in the strip: entry 1, the open
// command, occupies x = 16 to 31. A new command needs an entry here and a case in DrawToolBarIcon,
// otherwise its cell stays plain grey.
constexpr std::array<int, 18> kToolBarCommands = {kCmdFileNew, kCmdFileOpen, kCmdFileSave, kCmdEditCut, kCmdEditCopy,
    kCmdEditPaste, kCmdFilePrint, kCmdHelpContents, kCmdAppAbout, kCmdSchematicWizard, kCmdDesignDevelopmentWizard,
    kCmdEEMRunWizard, kCmdCheckBuilding, kCmdPerformSimulation, kCmdPerformCompliance, kCmdPerformSavingsByDesign,
    kCmdInputMode, kCmdResultsMode};

// The classic button-face grey: the top-left pixel of every button picture,
// which drawing makes transparent.
const QColor kFace(192, 192, 192);
const QColor kInk(0, 0, 0);
const QColor kPaper(255, 255, 255);
const QColor kShadow(128, 128, 128);

// Colours of the six input modules: Project & Site, Building Shell,
// Internal Loads, Water-Side HVAC, Air-Side HVAC, Utility.
const std::array<QColor, kNavModuleCount> kModuleColours = {QColor(40, 140, 60), QColor(170, 90, 40),
    QColor(220, 170, 0), QColor(30, 90, 200), QColor(0, 160, 190), QColor(130, 60, 170)};

// RGB32 has no alpha of its own, so the pictures are opaque and transparency comes later from a
// key colour.
QImage NewImage(QSize size, const QColor& background)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    return image;
}

// Mixes one third of the colour's grey value with two thirds of mid-grey 128. The last module's
// colour (130, 60, 170) has grey value 101, which gives (101 + 256) / 3 = 119. Results lie between
// 85 and 170, so a greyed pictogram never takes on the 192 of the button face.
QColor Greyed(const QColor& c)
{
    const int grey = qGray(c.rgb());
    return QColor((grey + 2 * 128) / 3, (grey + 2 * 128) / 3, (grey + 2 * 128) / 3);
}

// --- Module pictograms, drawn in a square box ---------------------------

void DrawSiteMarker(QPainter& p, const QRectF& r, const QColor& c)
{
    // The outline starts at the bottom tip, bulges up the left side to the top and comes back down
    // the right side, so the two curves must mirror each other around cx.
    QPainterPath pin;
    const double cx = r.center().x();
    pin.moveTo(cx, r.bottom());
    pin.cubicTo(cx - r.width() * 0.55, r.top() + r.height() * 0.45, cx - r.width() * 0.3, r.top(), cx, r.top());
    pin.cubicTo(cx + r.width() * 0.3, r.top(), cx + r.width() * 0.55, r.top() + r.height() * 0.45, cx, r.bottom());
    p.setBrush(c);
    p.setPen(QPen(c.darker(150), 1));
    p.drawPath(pin);
    // The hole is painted over the finished pin in the paper colour; it is not a real opening in
    // the path.
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(cx, r.top() + r.height() * 0.33), r.width() * 0.12, r.width() * 0.12);
}

void DrawHouse(QPainter& p, const QRectF& r, const QColor& c)
{
    QPolygonF roof;
    // The roof takes the upper 45 percent of the box and the walls the lower 55, so both parts
    // share the edge at 0.45 of the height. Changing one fraction needs the same change in the
    // other.
    roof << QPointF(r.left(), r.top() + r.height() * 0.45) << QPointF(r.center().x(), r.top())
         << QPointF(r.right(), r.top() + r.height() * 0.45);
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(c);
    p.drawPolygon(roof);
    p.setBrush(c.lighter(130));
    p.drawRect(QRectF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.45, r.width() * 0.7, r.height() * 0.55));
    // The door starts at 0.65 and is 0.35 high, so it ends on the same ground line as the walls.
    p.setBrush(kPaper);
    p.drawRect(
        QRectF(r.center().x() - r.width() * 0.1, r.top() + r.height() * 0.65, r.width() * 0.2, r.height() * 0.35));
}

void DrawBulb(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(QPen(c.darker(160), 1));
    p.setBrush(c);
    p.drawEllipse(QRectF(r.left() + r.width() * 0.15, r.top(), r.width() * 0.7, r.height() * 0.7));
    // The base starts at 0.72 of the height, just below the glass, which ends at 0.7, and reaches
    // the bottom of the box.
    p.setBrush(kShadow);
    p.drawRect(
        QRectF(r.center().x() - r.width() * 0.17, r.top() + r.height() * 0.72, r.width() * 0.34, r.height() * 0.28));
}

void DrawDrop(QPainter& p, const QRectF& r, const QColor& c)
{
    QPainterPath drop;
    const double cx = r.center().x();
    drop.moveTo(cx, r.top());
    drop.cubicTo(cx + r.width() * 0.15, r.top() + r.height() * 0.3, cx + r.width() * 0.45, r.top() + r.height() * 0.5,
        cx + r.width() * 0.4, r.top() + r.height() * 0.72);
    // Qt measures arc angles anticlockwise from the right-hand side, so a sweep of -180 goes from
    // the right through the bottom to the left. The arc's ends lie level with its centre at 0.725
    // of the height, close to the 0.72 where the side curve stops; arcTo joins the small gap with
    // a line.
    drop.arcTo(QRectF(cx - r.width() * 0.4, r.top() + r.height() * 0.45, r.width() * 0.8, r.height() * 0.55), 0, -180);
    drop.cubicTo(cx - r.width() * 0.45, r.top() + r.height() * 0.5, cx - r.width() * 0.15, r.top() + r.height() * 0.3,
        cx, r.top());
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(c);
    p.drawPath(drop);
}

void DrawFan(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(c);
    const QPointF centre = r.center();
    for (int blade = 0; blade < 3; ++blade) {
        p.save();
        // Moving the origin to the centre before rotating makes each blade turn around the hub.
        // The blade itself is drawn straight up from the origin, and save and restore keep the
        // angles at 0, 120 and 240 degrees instead of adding up.
        p.translate(centre);
        p.rotate(120.0 * blade);
        p.drawEllipse(QRectF(-r.width() * 0.14, -r.height() * 0.5, r.width() * 0.28, r.height() * 0.5));
        p.restore();
    }
    // The hub comes last so that it covers the inner ends of the three blades.
    p.setBrush(kInk);
    p.drawEllipse(centre, r.width() * 0.08, r.width() * 0.08);
}

void DrawBolt(QPainter& p, const QRectF& r, const QColor& c)
{
    QPolygonF bolt;
    // The six corners run around the outline in one direction: down the left edge to the bottom
    // tip, then up the right edge. The inner corners at 0.58 and 0.4 of the height form the kink
    // of the bolt.
    bolt << QPointF(r.left() + r.width() * 0.6, r.top())
         << QPointF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.58)
         << QPointF(r.left() + r.width() * 0.48, r.top() + r.height() * 0.58)
         << QPointF(r.left() + r.width() * 0.35, r.bottom())
         << QPointF(r.right() - r.width() * 0.1, r.top() + r.height() * 0.4)
         << QPointF(r.left() + r.width() * 0.55, r.top() + r.height() * 0.4);
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(c);
    p.drawPolygon(bolt);
}

using Pictogram = void (*)(QPainter&, const QRectF&, const QColor&);
// The array is indexed by module without a range check, so callers must pass 0 to kNavModuleCount
// - 1.
constexpr std::array<Pictogram, kNavModuleCount> kModulePictograms = {
    DrawSiteMarker, DrawHouse, DrawBulb, DrawDrop, DrawFan, DrawBolt};

// A navigation image: the module's pictogram centred, in the module's colour
// in the active image and in greys in the normal one.
QImage DrawNavImage(int module, bool active)
{
    QImage image = NewImage(kNavImageSize, kFace);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = active ? kModuleColours[module] : Greyed(kModuleColours[module]);
    // With the 76 x 17 image the side is 14, and the box starts at x = (76 - 14) / 2 = 31 and y =
    // 1. It ends at y = 15, which leaves a margin for the outlines and keeps the top-left pixel in
    // the face colour.
    const double side = kNavImageSize.height() - 3;
    const QRectF box((kNavImageSize.width() - side) / 2.0, 1, side, side);
    kModulePictograms[module](p, box, colour);
    return image;
}

// --- Tool-bar icons, 16 x 16 ---------------------------------------------

void Page(QPainter& p, QRectF r)
{
    QPolygonF page;
    page << r.topLeft() << QPointF(r.right() - 3, r.top()) << QPointF(r.right(), r.top() + 3) << r.bottomRight()
         << r.bottomLeft();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPolygon(page);
}

void Wand(QPainter& p, const QColor& sparkle)
{
    p.setPen(QPen(kInk, 2));
    p.drawLine(QPointF(2.5, 13.5), QPointF(10, 6));
    p.setPen(QPen(sparkle, 1));
    p.setBrush(sparkle);
    QPolygonF star;
    const QPointF c(11.5, 4.5);
    // The eight corners lie 45 degrees apart and alternate between radius 3.5 and 1.2, which makes
    // a four-pointed star. Corner 0 falls at (15, 4.5) and corner 1 at about (12.35, 5.35).
    for (int i = 0; i < 8; ++i) {
        const double radius = (i % 2) ? 1.2 : 3.5;
        const double angle = i * 3.14159265 / 4;
        star << QPointF(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
    }
    p.drawPolygon(star);
}

void Letter(QPainter& p, const QRectF& r, const QString& text, const QColor& colour, int pixelSize)
{
    QFont font(QStringLiteral("Sans Serif"));
    // The size is set in pixels rather than points, so the letter fits its icon whatever the
    // screen's resolution.
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

// Draws one icon in a 16 x 16 box whose origin the caller has already moved to the button's
// corner. Within a case later shapes cover earlier ones, so the order of the drawing calls
// matters. The top-left pixel must stay unpainted because it supplies the transparent colour, and
// an unknown command paints nothing.
void DrawToolBarIcon(QPainter& p, int command)
{
    switch (command) {
    case kCmdFileNew:
        Page(p, QRectF(3.5, 1.5, 9, 13));
        break;
    case kCmdFileOpen: {
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(230, 190, 60));
        p.drawRect(QRectF(1.5, 4.5, 11, 9));
        // The slanted front covers the lower part of the folder's back, so it has to be drawn
        // second.
        QPolygonF flap;
        flap << QPointF(3.5, 7.5) << QPointF(15.5, 7.5) << QPointF(12.5, 13.5) << QPointF(1.5, 13.5);
        p.setBrush(QColor(250, 220, 110));
        p.drawPolygon(flap);
        break;
    }
    case kCmdFileSave:
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(40, 60, 160));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(kShadow);
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        break;
    case kCmdEditCut:
        p.setPen(QPen(kInk, 1));
        p.drawLine(QPointF(5, 1), QPointF(10, 10));
        p.drawLine(QPointF(11, 1), QPointF(6, 10));
        // Without a brush the two finger rings stay hollow; the blades above them cross at about
        // (8, 6.4).
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(160, 0, 0), 1.5));
        p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
        p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
        break;
    case kCmdEditCopy:
        Page(p, QRectF(1.5, 1.5, 8, 10));
        // The second sheet lies 5 pixels right of and 3 below the first and covers part of it,
        // which makes the pair read as a stack.
        Page(p, QRectF(6.5, 4.5, 8, 10));
        break;
    case kCmdEditPaste:
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(170, 110, 50));
        p.drawRect(QRectF(1.5, 2.5, 10, 12));
        p.setBrush(kShadow);
        p.drawRect(QRectF(4.5, 1.5, 4, 2));
        Page(p, QRectF(7.5, 6.5, 7, 8));
        break;
    case kCmdFilePrint:
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(kShadow);
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        // The printed sheet starts inside the printer's body at y = 10.5 and ends below it at
        // 14.5, so it must follow the body.
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    case kCmdHelpContents:
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(30, 90, 170));
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        Letter(p, QRectF(2, 1, 12, 14), QStringLiteral("?"), kPaper, 11);
        break;
    case kCmdAppAbout:
        p.setPen(QPen(QColor(0, 70, 160), 1));
        p.setBrush(QColor(60, 130, 220));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        Letter(p, QRectF(1, 1, 14, 14), QStringLiteral("i"), kPaper, 11);
        break;
    case kCmdSchematicWizard:
        Wand(p, QColor(240, 200, 0));
        break;
    case kCmdDesignDevelopmentWizard:
        Wand(p, QColor(0, 170, 220));
        break;
    case kCmdEEMRunWizard:
        Wand(p, QColor(40, 170, 60));
        break;
    case kCmdCheckBuilding:
        p.setPen(QPen(QColor(0, 140, 0), 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF() << QPointF(2, 8) << QPointF(6, 12.5) << QPointF(14, 3));
        break;
    case kCmdPerformSimulation: {
        QPolygonF play;
        play << QPointF(3.5, 2.5) << QPointF(13.5, 8) << QPointF(3.5, 13.5);
        p.setPen(QPen(QColor(0, 100, 0), 1));
        p.setBrush(QColor(40, 180, 60));
        p.drawPolygon(play);
        break;
    }
    case kCmdPerformCompliance:
        p.setPen(QPen(QColor(120, 80, 0), 1));
        p.setBrush(QColor(230, 180, 30));
        p.drawEllipse(QRectF(2.5, 1.5, 11, 11));
        p.setPen(QPen(QColor(170, 0, 0), 2));
        p.drawLine(QPointF(5, 12), QPointF(4, 15));
        p.drawLine(QPointF(11, 12), QPointF(12, 15));
        break;
    case kCmdPerformSavingsByDesign: {
        QPainterPath leaf;
        // Two curves share the end points (2, 14) and (14, 2): the first bends above the diagonal,
        // the second returns below it.
        leaf.moveTo(2, 14);
        leaf.cubicTo(2, 4, 8, 2, 14, 2);
        leaf.cubicTo(14, 10, 8, 14, 2, 14);
        p.setPen(QPen(QColor(0, 90, 0), 1));
        p.setBrush(QColor(60, 170, 60));
        p.drawPath(leaf);
        break;
    }
    case kCmdInputMode: {
        QPolygonF pencil;
        pencil << QPointF(2, 14) << QPointF(3, 10) << QPointF(11, 2) << QPointF(14, 5) << QPointF(6, 13);
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(240, 190, 40));
        p.drawPolygon(pencil);
        break;
    }
    case kCmdResultsMode:
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(200, 40, 40));
        // The three bars have heights 6, 10 and 13 but start at different tops, so each ends at y
        // = 14.5 on a common base line.
        p.drawRect(QRectF(1.5, 8.5, 3, 6));
        p.setBrush(QColor(40, 160, 40));
        p.drawRect(QRectF(6.5, 4.5, 3, 10));
        p.setBrush(QColor(40, 80, 200));
        p.drawRect(QRectF(11.5, 1.5, 3, 13));
        break;
    default:
        break;
    }
}

QImage DrawToolBarStrip()
{
    // With 18 commands of 16 pixels the strip is 288 x 16.
    QImage strip =
        NewImage(QSize(kToolBarImageSize.width() * int(kToolBarCommands.size()), kToolBarImageSize.height()), kFace);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < kToolBarCommands.size(); ++i) {
        p.save();
        p.translate(kToolBarImageSize.width() * int(i), 0);
        // The clip is set after the translation, so it is given in the button's own coordinates.
        // It keeps a stroke that overruns its cell out of the neighbouring icon, and restore
        // undoes both the clip and the shift.
        p.setClipRect(QRect(QPoint(0, 0), kToolBarImageSize));
        DrawToolBarIcon(p, kToolBarCommands[i]);
        p.restore();
    }
    return strip;
}

// --- Image lists of the docking bars -------------------------------------

using ListImage = std::function<void(QPainter&)>;

// Lays the images side by side in the order given, so a position in the vector is the index that
// ImageListImage later takes. Each image is drawn with its own corner as the origin and clipped to
// its cell.
QImage DrawImageList(const std::vector<ListImage>& images)
{
    QImage strip = NewImage(
        QSize(kImageListImageSize * int(images.size()), kImageListImageSize), QColor::fromRgb(kImageListMaskColour));
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < images.size(); ++i) {
        p.save();
        p.translate(kImageListImageSize * int(i), 0);
        p.setClipRect(QRect(0, 0, kImageListImageSize, kImageListImageSize));
        images[i](p);
        p.restore();
    }
    return strip;
}

void ActionButtonsImage(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    for (int row = 0; row < 3; ++row) {
        // The rows take the colours of modules 0, 2 and 4. They start at y = 1.5, 6.5 and 11.5, so
        // the last ends at 14.5, inside the 16-pixel cell.
        p.setBrush(kModuleColours[row * 2]);
        p.drawRoundedRect(QRectF(1.5, 1.5 + row * 5, 13, 3), 1, 1);
    }
}

void TreeImage(QPainter& p, const QColor& leaf)
{
    p.setPen(QPen(kInk, 1));
    // The lines are drawn before the boxes, which then hide their ends. The branches at y = 8.5
    // and 12.5 meet the middles of the leaf boxes, which are 3 high from y = 7 and 11.
    p.drawLine(QPointF(3.5, 4), QPointF(3.5, 12.5));
    p.drawLine(QPointF(3.5, 8.5), QPointF(7, 8.5));
    p.drawLine(QPointF(3.5, 12.5), QPointF(7, 12.5));
    p.setBrush(QColor(230, 190, 60));
    p.drawRect(QRectF(1.5, 1.5, 5, 3));
    p.setBrush(leaf);
    p.drawRect(QRectF(7.5, 7, 7, 3));
    p.drawRect(QRectF(7.5, 11, 7, 3));
}

void ReportsImage(QPainter& p)
{
    Page(p, QRectF(2.5, 1.5, 11, 13));
    p.setPen(QPen(QColor(40, 80, 200), 1));
    // The text lines fall at y = 5.5, 7.5, 9.5 and 11.5, below the cut corner of the sheet.
    for (int line = 0; line < 4; ++line)
        p.drawLine(QPointF(4.5, 5.5 + 2 * line), QPointF(11.5, 5.5 + 2 * line));
}

void RunsImage(QPainter& p)
{
    TreeImage(p, QColor(40, 180, 60));
    QPolygonF play;
    play << QPointF(9, 1) << QPointF(14, 3.5) << QPointF(9, 6);
    // The outline uses the ink pen that TreeImage left set; just the brush is chosen here.
    p.setBrush(QColor(40, 180, 60));
    p.drawPolygon(play);
}

// --- The splash and About pictures ----------------------------------------

// A dusk sky over a row of buildings, with the program's name: the common
// ground of the splash and About pictures.
QImage DrawTitlePicture(QSize size, const QString& subtitle)
{
    // Sizes are mostly fractions of the picture, so one routine serves both the 480 x 300 splash
    // and the flatter About picture. The drawing order runs from back to front: sky, sun,
    // buildings, ground, text.
    QImage image = NewImage(size, QColor(10, 20, 60));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(10, 20, 70));
    sky.setColorAt(0.7, QColor(40, 90, 160));
    sky.setColorAt(1, QColor(240, 170, 80));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(255, 220, 120));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(size.width() * 0.9, size.height() * 0.5), size.height() * 0.06, size.height() * 0.06);
    // Skyline: blocks of varying height with lit windows.
    const int ground = size.height() - size.height() / 8;
    int x = 0;
    int block = 0;
    while (x < size.width()) {
        // Widths and heights vary by a remainder of the block number, not by chance, so the
        // picture is the same at each start. On the splash, block 0 is 34 wide and 50 high, block
        // 1 is 40 wide and 103 high. The picture must be at least 14 pixels wide: below that the
        // width could be 0 and the loop would not advance.
        const int width = size.width() / 14 + (block * 37) % (size.width() / 16 + 1);
        const int height = size.height() / 6 + (block * 53) % (size.height() / 4 + 1);
        p.setBrush(QColor(20 + block % 3 * 10, 25, 45));
        p.drawRect(QRect(x, ground - height, width - 3, height));
        p.setBrush(QColor(250, 210, 100));
        for (int wy = ground - height + 6; wy < ground - 8; wy += 10)
            for (int wx = x + 4; wx < x + width - 9; wx += 9)
                if (((wx / 9) * 7 + (wy / 10) * 3 + block) % 4 != 0)
                    p.drawRect(QRect(wx, wy, 4, 5));
        x += width;
        ++block;
    }
    p.fillRect(QRect(0, ground, size.width(), size.height() - ground), QColor(30, 60, 30));
    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(size.height() / 5);
    title.setBold(true);
    p.setFont(title);
    // The blocks were drawn without a pen, so the text needs one set here.
    p.setPen(QColor(255, 255, 255));
    const QRect titleRect(0, size.height() / 10, size.width(), size.height() / 4);
    p.drawText(titleRect, Qt::AlignCenter, QStringLiteral("Talvane"));
    QFont small(QStringLiteral("Sans Serif"));
    small.setPixelSize(qMax(10, size.height() / 16));
    p.setFont(small);
    p.setPen(QColor(220, 230, 255));
    // QRect::bottom() is top plus height minus 1: on the splash the title starts at 30 and is 75
    // high, so the subtitle starts at 104.
    p.drawText(QRect(0, titleRect.bottom(), size.width(), size.height() / 8), Qt::AlignCenter, subtitle);
    return image;
}

// The About picture fills the About page: 279 x 95 dialog units at the base
// metrics (one unit a quarter character wide and an eighth of the text tall).
constexpr QSize kAboutPictureSize{279 * 7 / 4, 95 * 16 / 8};

int g_registered = 0;

} // namespace

std::span<const int> ToolBarCommands() { return kToolBarCommands; }

int RegisterShellBitmaps()
{
    // The count doubles as the done flag: 17 pictures are registered on the first call, and later
    // calls return that number without drawing.
    if (g_registered)
        return g_registered;
    int count = 0;
    auto add = [&count](int id, const QImage& image) {
        RegisterBitmapResource(id, image);
        ++count;
    };
    add(kSplashBitmapID, DrawTitlePicture(kSplashSize, QStringLiteral("Building energy simulation")));
    add(kAboutBitmapID, DrawTitlePicture(kAboutPictureSize, QStringLiteral("Building energy simulation")));
    for (int module = 0; module < kNavModuleCount; ++module) {
        add(NavActiveImageID(module), DrawNavImage(module, true));
        add(NavNormalImageID(module), DrawNavImage(module, false));
    }
    add(kMainToolBarBitmapID, DrawToolBarStrip());
    // The list order is the index order: 0 is the action-buttons image, 1 the project tree.
    add(kProjectTabsImageListID,
        DrawImageList({ActionButtonsImage, [](QPainter& p) { TreeImage(p, QColor(60, 130, 220)); }}));
    add(kResultsTreesImageListID, DrawImageList({ReportsImage, RunsImage}));
    g_registered = count;
    return count;
}

QIcon ToolBarIcon(int commandId)
{
    RegisterShellBitmaps();
    for (std::size_t i = 0; i < kToolBarCommands.size(); ++i)
        if (kToolBarCommands[i] == commandId) {
            // The transparent load takes the face grey out of the strip before the icon is cut
            // from it, so the key colour does not depend on the single icon's own corner.
            const QImage strip = LoadTransparentBitmapResource(kMainToolBarBitmapID);
            if (strip.isNull())
                return {};
            return QIcon(QPixmap::fromImage(
                strip.copy(QRect(QPoint(kToolBarImageSize.width() * int(i), 0), kToolBarImageSize))));
        }
    return {};
}

QImage ImageListImage(int bitmapId, int index)
{
    RegisterShellBitmaps();
    const QImage strip = LoadBitmapResource(bitmapId);
    // A strip of two images is 32 wide: index 1 ends at 32 and is accepted, index 2 would end at
    // 48 and gives a null image.
    if (strip.isNull() || index < 0 || (index + 1) * kImageListImageSize > strip.width())
        return {};
    // The conversion to ARGB32 gives the pixels a usable alpha. Pixels from an RGB32 strip arrive
    // with alpha 255, which the comparison with the mask colour 0xFF008080 relies on.
    QImage image = strip.copy(index * kImageListImageSize, 0, kImageListImageSize, kImageListImageSize)
                       .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == kImageListMaskColour)
                line[x] = 0;
    }
    return image;
}

} // namespace talvane::shell
