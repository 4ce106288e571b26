/*
 * Paints diagram definitions onto a QPainter: rectangles, labels, lines with optional arrow heads,
 * and value texts. DrawDiagramWindow looks a window up by key and hands its root case to
 * DrawDiagramGroups, which passes the items of the active groups to the item painters. Those take
 * pixel positions from the geometry functions, and the rectangle, label and line painters also
 * extend the optional bounds of the context. Painter changes sit between save and restore, so the
 * pen that DrawDiagramGroups sets is the one its labels inherit. Controls that name no keyword are
 * reported through a log shared by the whole program.
 */
#include "talvane/diagrams/DiagramDrawing.h"

#include "talvane/diagrams/DiagramModel.h"

#include "formbook/AirSystemDiagrams.h"
#include "platform/corvane32/Corvane32.h"
#include "talvane/propscreens/DefinitionPainting.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/SysColors.h"

#include <QDebug>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>

namespace talvane::diagrams {

namespace {

// A function-local static exists from its first use, so the sink can be set even during static
// initialisation. It is shared by all logs.
std::function<void(const std::string&)>& missSink()
{
    static std::function<void(const std::string&)> sink;
    return sink;
}

std::function<int()>& backgroundSource()
{
    static std::function<int()> source;
    return source;
}

// Keeps only the low byte of each part, so a number outside 0 to 255 still gives a valid colour:
// 256 becomes 0 and -1 becomes 255.
QColor LowBytes(int r, int g, int b) { return QColor(r & 0xFF, g & 0xFF, b & 0xFF); }

// Style 5 hides only the shaft, because DrawArrowLine sets a separate pen for the head. An
// unlisted number falls back to a solid line.
Qt::PenStyle PenStyleOf(int style)
{
    switch (style) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

QColor ButtonFace() { return PaletteColor(QPalette::Button); }

// Text at (x, y) as the top of the line, aligned left (0), right (2) or
// centred (6) on x.
void TextAt(QPainter& painter, int x, int y, const QString& text, int alignment)
{
    const QFontMetrics fm(painter.font());
    const int width = fm.horizontalAdvance(text);
    // Alignment 6 contains the bit of alignment 2, so the centred case has to be tested first.
    // With x 100 and text 40 wide, 6 starts the text at 80 and 2 at 60.
    if ((alignment & 6) == 6)
        x -= width / 2;
    else if (alignment & 2)
        x -= width;
    painter.drawText(QPoint(x, y + fm.ascent()), text);
}

// Shrinks the rectangle by inset on all four sides: edges 10 and 110 with inset 3 give x 13 and
// width 94. When no width or height is left the path is empty, which callers can test for or
// subtract without effect.
QPainterPath RegionPath(const RectGeometry& g, int inset)
{
    QPainterPath path;
    const QRectF r(g.left + inset, g.top + inset, g.right - g.left - 2 * inset, g.bottom - g.top - 2 * inset);
    if (r.width() <= 0 || r.height() <= 0)
        return path;
    if (g.rounded)
        path.addRoundedRect(r, std::max(0, g.cornerWidth) / 2.0, std::max(0, g.cornerHeight) / 2.0);
    else
        path.addRect(r);
    return path;
}

int ScaledLabelY(const CSKLabel& l, const ScaleInputs& s)
{
    return ScaleVertical(l.y, s, {l.labelData1 != 0, l.labelData2 != 0, l.labelData3 != 0});
}

// Only the start point counts, without the far-edge rule of PlaceLine: with positive factors a
// negative startY stays at zero or below and passes the height test.
int ScaledLineY(const CSKLine& l, const ScaleInputs& s)
{
    return ScaleVertical(l.startY, s, {l.scaleFlag != 0, l.zoomFlag1 != 0, l.zoomFlag2 != 0});
}

} // namespace

// ---- Misses ---------------------------------------------------------------

bool DiagramMissLog::Report(const std::string& text)
{
    // The insert doubles as the test for a repeat, so repainting a diagram does not report the
    // same text again until Clear empties the set.
    if (!m_reported.insert(text).second)
        return false;
    if (missSink())
        missSink()(text);
    else
        qWarning("Air-side diagram: %s", text.c_str());
    return true;
}

void DiagramMissLog::SetSink(std::function<void(const std::string&)> sink) { missSink() = std::move(sink); }

DiagramMissLog& DiagramMisses()
{
    static DiagramMissLog log;
    return log;
}

void DiagramBounds::Extend(int x, int y)
{
    // The first point replaces the zero defaults; otherwise a box starting at (30, 40) would also
    // stretch to the origin.
    if (!valid) {
        left = right = x;
        top = bottom = y;
        valid = true;
        return;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
}

// ---- Background -----------------------------------------------------------

int ProjectBackground()
{
    if (backgroundSource())
        return backgroundSource()();
    const long id = BDX_GetDatabaseID("Project:Background3D", 0, 0, 0);
    int value = 0;
    // An id that was not found ends the test before the read, and either failure counts as scheme
    // 0, which BackgroundColour paints black.
    if (id <= 0 || !BDX_SetDataInteger(id, &value, 0, 0, -1, nullptr, 0))
        return 0;
    return value;
}

void SetProjectBackgroundSource(std::function<int()> source) { backgroundSource() = std::move(source); }

QColor BackgroundColour(int background)
{
    if (background == 0)
        return Qt::black;
    if (background == 1)
        return Qt::white;
    return PaletteColor(QPalette::Base);
}

// ---- Primitives -----------------------------------------------------------

void DrawArrowLine(QPainter& painter, const QPen& pen, const QColor& headColour, int arrowKind, int x1, int y1, int x2,
    int y2, double lengthScale, double widthScale)
{
    // With a head, the shaft stops at the base of the triangle and not at its tip, so a thick pen
    // does not stick out past the point.
    const ArrowGeometry a = ComputeArrow(arrowKind, x1, y1, x2, y2, lengthScale, widthScale);
    painter.save();
    painter.setPen(pen);
    painter.drawLine(x1, y1, a.shaftX, a.shaftY);
    if (a.hasHead) {
        painter.setPen(QPen(headColour, 1));
        painter.setBrush(headColour);
        const QPolygon head({QPoint(a.p0x, a.p0y), QPoint(a.tipX, a.tipY), QPoint(a.p2x, a.p2y)});
        painter.drawPolygon(head);
    }
    painter.restore();
}

void DrawDiagramRect(QPainter& painter, const CSKRect& item, const DiagramPaintContext& ctx, int yOffset)
{
    const RectGeometry g =
        PlaceRect(item, ctx.scale, ctx.reference.width(), ctx.reference.height(), yOffset, ctx.printing);
    if (ctx.bounds)
        ctx.bounds->Extend(g.left, g.top, g.right, g.bottom);
    const QPainterPath region = RegionPath(g, 0);
    if (region.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (g.fill == PaintRole::Rgb)
        painter.fillPath(region, QColor(item.fillRed & 0xFF, item.fillGreen & 0xFF, item.fillBlue & 0xFF));
    else if (g.fill == PaintRole::ButtonFace)
        painter.fillPath(region, ButtonFace());
    if (g.frame != PaintRole::None) {
        QColor frame = ButtonFace();
        if (g.frame == PaintRole::Black)
            frame = Qt::black;
        else if (g.frame == PaintRole::Rgb)
            frame = QColor(item.borderRed & 0xFF, item.borderGreen & 0xFF, item.borderBlue & 0xFF);
        // The frame is the region minus its inset copy, a ring inside the edges. It is painted
        // after the fill because the fill covers the whole region. A border too wide for the
        // rectangle leaves nothing to subtract, and the frame colour then covers it all.
        painter.fillPath(region.subtracted(RegionPath(g, g.border)), frame);
    }
    painter.restore();
}

void DrawDiagramText(QPainter& painter, const CSKLabel& item, const CSKCase& group, const DiagramPaintContext& ctx)
{
    const ScaleFlags f{item.labelData1 != 0, item.labelData2 != 0, item.labelData3 != 0};
    const int x = ScaleHorizontal(item.x, ctx.scale, f);
    const int y = ScaleVertical(item.y, ctx.scale, f);
    painter.save();
    painter.setFont(GetAppFont(item.fontStyle));
    // The box test compares raw definition coordinates on both sides, so it does not depend on the
    // scale. Outside a box, a label on screen keeps the pen the caller set.
    if (ctx.printing || LabelIsBoxed(item.x, item.y, group.rects))
        painter.setPen(Qt::black);
    if (ctx.bounds)
        ctx.bounds->Extend(x, y);
    if (!item.text.empty())
        TextAt(painter, x, y, QString::fromStdString(item.text), item.alignment);
    painter.restore();
}

void DrawDiagramLine(QPainter& painter, const CSKLine& item, const DiagramPaintContext& ctx, int yOffset)
{
    const LineGeometry g = PlaceLine(item, ctx.scale, ctx.reference.width(), ctx.reference.height(), yOffset);
    if (ctx.bounds) {
        ctx.bounds->Extend(g.x1, g.y1);
        ctx.bounds->Extend(g.x2, g.y2);
    }
    painter.save();
    // A positive width gives a coloured line and -1 a two-tone one; another value draws nothing,
    // though its end points are already in the bounds.
    if (item.penWidth > 0) {
        const bool white = item.colorRed == 255 && item.colorGreen == 255 && item.colorBlue == 255;
        const QColor colour = ctx.printing || (ctx.background == 1 && white)
            ? QColor(Qt::black)
            : LowBytes(item.colorRed, item.colorGreen, item.colorBlue);
        // Scaling can truncate a thin pen to 0, as 1 * 6 / 7 does, so the width is held at 1 or
        // more.
        QPen pen(colour, std::max(1, g.width), PenStyleOf(item.lineStyle), Qt::FlatCap, Qt::MiterJoin);
        DrawArrowLine(
            painter, pen, colour, item.arrowType, g.x1, g.y1, g.x2, g.y2, ctx.scale.first.x, ctx.scale.first.y);
    } else if (item.penWidth == -1) {
        painter.setPen(QPen(PaletteColor(QPalette::Dark), 1));
        painter.drawLine(g.x1, g.y1, g.x2, g.y2);
        painter.setPen(QPen(PaletteColor(QPalette::Light), 1));
        if (g.x1 == g.x2)
            painter.drawLine(g.x1 + 1, g.y1, g.x2 + 1, g.y2);
        else
            painter.drawLine(g.x1, g.y1 + 1, g.x2, g.y2 + 1);
    }
    painter.restore();
}

std::string ReadStaticText(const CSKControl& control)
{
    if (control.databaseId <= 0)
        return {};
    return propscreens::StaticValueText(control);
}

void DrawStaticText(
    QPainter& painter, const CSKControl& control, const std::string& text, const DiagramPaintContext& ctx)
{
    const TextScale& ts = ctx.scale.text;
    int x = control.x * ts.charWidth / 7;
    int y = control.y * ts.charHeight / 16;
    // A negative position counts from the window's far edge, as the
    // rectangles and lines of the same definitions do.
    if (control.x < 0)
        x = ctx.reference.width() + x + 1;
    if (control.y < 0)
        y = ctx.reference.height() + y + 1;
    painter.save();
    painter.setFont(GetAppFont(control.fontStyle));
    if (ctx.printing)
        painter.setPen(Qt::black);
    const QString q = QString::fromStdString(text);
    // A positive width makes a box that clips the value; otherwise the text is aligned on x alone
    // and runs to its full length.
    if (control.width > 0) {
        const int boxWidth = control.width * ts.charWidth / 7;
        const QFontMetrics fm(painter.font());
        const int textWidth = fm.horizontalAdvance(q);
        const ValueTextBox box = PlaceValueText(x, boxWidth, textWidth, control.labelAlignment);
        const int boxBottom = y + static_cast<int>(1.5 * GetAppFontHeight(control.fontStyle));
        // A QRect built from two points includes both corners, so 1 is taken off the exclusive
        // right and bottom edges.
        painter.setClipRect(QRect(QPoint(box.boxLeft, y), QPoint(box.boxRight - 1, boxBottom - 1)));
        painter.drawText(QPoint(box.textX, y + fm.ascent()), q);
    } else {
        TextAt(painter, x, y, q, control.labelAlignment);
    }
    painter.restore();
}

void DrawPlaceholder(QPainter& painter, const QRect& rect, const QString& text)
{
    painter.save();
    painter.setPen(QPen(QColor(200, 12, 12), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(QColor(200, 12, 12));
    painter.setFont(GetAppFont(kFontStyleNormal));
    painter.drawText(rect.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, text);
    painter.restore();
}

// ---- Whole windows --------------------------------------------------------

void DrawDiagramGroups(QPainter& painter, const CSKCase& root, DiagramPaintContext& ctx)
{
    std::vector<long> scratchCommands;
    std::vector<long> scratchKeywords;
    std::vector<long>& commands = ctx.dependencies ? ctx.dependencies->commands : scratchCommands;
    std::vector<long>& keywords = ctx.dependencies ? ctx.dependencies->keywords : scratchKeywords;
    const int windowHeight = ctx.reference.height();
    painter.save();
    // Labels outside a box inherit this pen, so it has to stand out against the background; scheme
    // 1 is the white one.
    painter.setPen(ctx.background == 1 ? Qt::black : Qt::white);
    for (const CSKCase* group : ActiveDiagramGroups(root, commands, keywords)) {
        // Within a group the rectangles go first, so that labels, lines and values land on top of
        // them.
        for (const CSKRect& r : group->rects)
            DrawDiagramRect(painter, r, ctx, 0);
        for (const CSKLabel& l : group->labels)
            if (ScaledLabelY(l, ctx.scale) < windowHeight)
                DrawDiagramText(painter, l, *group, ctx);
        for (const CSKLine& l : group->lines)
            if (ScaledLineY(l, ctx.scale) < windowHeight)
                DrawDiagramLine(painter, l, ctx, 0);
        for (const CSKControl& c : group->controls) {
            if (c.kind != SK_STATIC)
                continue;
            if (c.databaseId <= 0) {
                DiagramMisses().Report("value text at (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                    ") names no keyword of its command");
                const QRect at(c.x * ctx.scale.text.charWidth / 7, c.y * ctx.scale.text.charHeight / 16,
                    std::max(40, c.width * ctx.scale.text.charWidth / 7), GetAppFontHeight(kFontStyleNormal) + 4);
                DrawPlaceholder(painter, at, QStringLiteral("?"));
                continue;
            }
            const std::string text = ReadStaticText(c);
            if (!text.empty())
                DrawStaticText(painter, c, text, ctx);
        }
    }
    painter.restore();
}

bool DrawDiagramWindow(QPainter& painter, int key, DiagramPaintContext& ctx)
{
    const CSKDiagWin* window = nullptr;
    if (!Formbook_GetDiagWindow(&window, key) || !window)
        return false;
    DrawDiagramGroups(painter, window->rootCase, ctx);
    return true;
}

} // namespace talvane::diagrams
