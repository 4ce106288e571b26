/*
 * Fixes the order of the controls on three bars and paints their button pictures in code.
 * BarLayout is the one source of that order: BarPictureCommands filters it, drawStrip paints one
 * cell for each command left, and ShapeBarButton finds the same index again to cut a cell out. The
 * strips go through the bitmap resource registry, filled on first use.
 */
#include "talvane/planview/ShapeBars.h"

#include "talvane/planview/View2DGeometry.h"

#include "talvane/uikit/BitmapResources.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace talvane::planview {

namespace {

const QColor kInk(0, 0, 0);
const QColor kBlue(0, 0, 160);
const QColor kRed(192, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kFace(192, 192, 192); // the transparent colour (top-left pixel)

// Paints in cell coordinates, 0 to 15 across and 0 to 14 down. The caller moves the origin, clips
// to the cell and restores pen and brush afterwards, so a case may leave them changed. A command
// without a case leaves its cell blank.
void drawGlyph(QPainter& p, int command)
{
    // Smoothed edges would blend into kFace, and ShapeBarButton, which clears exact matches only,
    // would leave a grey fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kInk, 1));
    switch (command) {
    case kCmdShapeMode: // a polygon with its corners
        p.setPen(QPen(kBlue, 1));
        p.drawPolygon(
            QPolygon({QPoint(2, 12), QPoint(2, 3), QPoint(9, 3), QPoint(9, 7), QPoint(13, 7), QPoint(13, 12)}));
        p.fillRect(1, 11, 3, 3, kRed);
        p.fillRect(12, 6, 3, 3, kRed);
        break;
    case kCmdPlanMode: // a floor plan: rooms
        // A one-pixel pen makes drawRect cover one pixel more than the given size: this outline
        // reaches x = 14 and y = 12, where the inner walls end.
        p.drawRect(1, 2, 13, 10);
        p.drawLine(7, 2, 7, 12);
        p.drawLine(7, 7, 14, 7);
        break;
    case kCmdSelectMode: // a cross-hair
        p.drawLine(7, 1, 7, 13);
        p.drawLine(1, 7, 13, 7);
        p.drawRect(5, 5, 4, 4);
        break;
    case kCmdZoomMode: // a magnifier
        p.drawEllipse(1, 1, 8, 8);
        p.setPen(QPen(kInk, 2));
        p.drawLine(9, 9, 13, 13);
        break;
    case kCmdPanMode: // arrows four ways
        p.drawLine(7, 1, 7, 13);
        p.drawLine(1, 7, 13, 7);
        for (const QPolygon& head : {QPolygon({QPoint(7, 0), QPoint(5, 3), QPoint(9, 3)}),
                 QPolygon({QPoint(7, 14), QPoint(5, 11), QPoint(9, 11)}),
                 QPolygon({QPoint(0, 7), QPoint(3, 5), QPoint(3, 9)}),
                 QPolygon({QPoint(14, 7), QPoint(11, 5), QPoint(11, 9)})}) {
            p.setBrush(kInk);
            p.drawPolygon(head);
        }
        p.setBrush(Qt::NoBrush);
        break;
    case kCmdCadOnly: // a drawing sheet with a lock-step arrow
        p.setPen(QPen(QColor(200, 150, 0), 1));
        p.drawRect(2, 2, 11, 10);
        p.drawLine(4, 9, 11, 4);
        break;
    case kCmdOpenDrawing: // an open folder
        p.setBrush(QColor(255, 220, 100));
        p.drawPolygon(
            QPolygon({QPoint(1, 4), QPoint(5, 4), QPoint(6, 5), QPoint(13, 5), QPoint(13, 12), QPoint(1, 12)}));
        p.setBrush(Qt::NoBrush);
        break;
    case 32906: // drawing properties: a sheet with lines
        p.fillRect(3, 1, 9, 13, Qt::white);
        p.drawRect(3, 1, 9, 13);
        for (int y = 4; y <= 10; y += 3)
            p.drawLine(5, y, 10, y);
        break;
    case 32907: // layers: stacked sheets
        // Painted back to front at (1, 7), (3, 4) and (5, 1); each fill hides part of the sheet
        // behind it, so the order matters.
        for (int i = 0; i < 3; ++i) {
            p.fillRect(1 + 2 * i, 7 - 3 * i, 9, 6, i == 2 ? QColor(200, 150, 0) : Qt::white);
            p.drawRect(1 + 2 * i, 7 - 3 * i, 9, 6);
        }
        break;
    // One picture serves all three, yet each command keeps a cell of its own because cells are
    // found by position in the command list.
    case 32923:
    case 32924:
    case 32925: // new floor, space, shape: a plus on an outline
        p.drawRect(1, 4, 9, 9);
        p.setPen(QPen(kGreen, 2));
        p.drawLine(12, 1, 12, 7);
        p.drawLine(9, 4, 15, 4);
        break;
    case kCmdDeleteVertex: // a corner crossed out
        p.setPen(QPen(kBlue, 1));
        p.drawPolyline(QPolygon({QPoint(1, 13), QPoint(7, 3), QPoint(13, 13)}));
        p.setPen(QPen(kRed, 2));
        p.drawLine(4, 1, 10, 7);
        p.drawLine(10, 1, 4, 7);
        break;
    case kCmdUndo:
    case kCmdRedo: { // a curved arrow
        // Redo is undo mirrored about x = 7: every x becomes 14 - x, so 12 turns into 2 and 3 into
        // 11.
        const bool undo = command == kCmdUndo;
        QPainterPath path;
        path.moveTo(undo ? 12 : 2, 12);
        path.cubicTo(undo ? 14 : 0, 4, undo ? 8 : 6, 2, undo ? 3 : 11, 5);
        p.setPen(QPen(kBlue, 2));
        p.drawPath(path);
        p.setPen(QPen(kBlue, 1));
        p.setBrush(kBlue);
        p.drawPolygon(undo ? QPolygon({QPoint(1, 5), QPoint(5, 2), QPoint(5, 8)})
                           : QPolygon({QPoint(13, 5), QPoint(9, 2), QPoint(9, 8)}));
        p.setBrush(Qt::NoBrush);
        break;
    }
    default:
        break;
    }
}

QImage drawStrip(int barID)
{
    const std::vector<int> commands = BarPictureCommands(barID);
    // A zero-width QImage is null and cannot be painted on, so a bar without pictures, such as the
    // add-vertex bar, still gets one blank cell.
    QImage image(std::max<int>(1, static_cast<int>(commands.size())) * kToolButtonWidth, kToolButtonHeight,
        QImage::Format_RGB32);
    image.fill(kFace);
    QPainter p(&image);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // Translations add up: without the restore, cell 2 would start at 16 + 32 = 48 instead of
        // 32, and the clip would carry over too.
        p.save();
        p.translate(static_cast<int>(i) * kToolButtonWidth, 0);
        p.setClipRect(0, 0, kToolButtonWidth, kToolButtonHeight);
        drawGlyph(p, commands[i]);
        p.restore();
    }
    return image;
}

bool registered = false;

} // namespace

// The lists are static, so the returned reference stays valid after the call; an unknown ID gives
// an empty list. Reordering commands here moves their strip cells along with them.
const std::vector<int>& BarLayout(int barID)
{
    static const std::vector<int> navigation{kCmdShapeMode, kCmdPlanMode, kBarSeparator, kCmdSelectMode, kCmdZoomMode,
        kCmdPanMode, kCmdCadOnly, kBarSeparator, kCmdOpenDrawing, 32906, 32907, kBarSeparator, 32923, 32924, 32925,
        kBarSeparator, kBarSpacer, kCmdEditShape};
    static const std::vector<int> editing{kCmdDeleteVertex, kBarSeparator, kCmdUndo, kCmdRedo, kBarSeparator,
        kCmdSelectMode, kCmdZoomMode, kCmdPanMode, kBarSeparator, kBarSpacer, kCmdEditDone};
    static const std::vector<int> addVertex{32917, 32918, 32919, 32920, kBarSpacer, kCmdAddVertex};
    static const std::vector<int> none;
    switch (barID) {
    case kNavigationBarID:
        return navigation;
    case kEditingBarID:
        return editing;
    case kAddVertexBarID:
        return addVertex;
    default:
        return none;
    }
}

std::vector<int> BarPictureCommands(int barID)
{
    // Push buttons with captions ("Edit", "Done", "Add"), labels, edits and
    // spacers have no picture.
    std::vector<int> out;
    // The range 32917 to 32920 covers the four controls before the spacer on the add-vertex bar. A
    // new control without a picture has to be excluded here as well, or it takes up a blank cell.
    for (int id : BarLayout(barID))
        if (id != kBarSeparator && id != kBarSpacer && id != kCmdEditShape && id != kCmdEditDone &&
            id != kCmdAddVertex && (id < 32917 || id > 32920))
            out.push_back(id);
    return out;
}

void RegisterShapeBarBitmaps()
{
    if (registered)
        return;
    registered = true;
    for (int id : {kNavigationBarID, kEditingBarID, kAddVertexBarID})
        RegisterBitmapResource(id, drawStrip(id));
}

QImage ShapeBarStrip(int barID)
{
    // Registering on demand means callers need no set-up step; repeated calls return at once.
    RegisterShapeBarBitmaps();
    return LoadBitmapResource(barID);
}

QImage ShapeBarButton(int barID, int command)
{
    const std::vector<int> commands = BarPictureCommands(barID);
    const auto it = std::find(commands.begin(), commands.end(), command);
    if (it == commands.end())
        return {};
    // On the editing bar undo is the second picture, index 1, so it is cut from x = 16 to 31.
    const int i = static_cast<int>(it - commands.begin());
    QImage strip = ShapeBarStrip(barID);
    if (strip.isNull())
        return {};
    // The strip is drawn without an alpha channel; the conversion adds one so that pixels can be
    // made transparent.
    QImage button =
        strip.copy(i * kToolButtonWidth, 0, kToolButtonWidth, kToolButtonHeight).convertToFormat(QImage::Format_ARGB32);
    // The top-left pixel names the background, so no glyph may paint (0, 0). Its colour is copied
    // before the loop because that pixel is itself the first to be cleared.
    const QRgb face = button.pixel(0, 0);
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x)
            if (button.pixel(x, y) == face)
                button.setPixel(x, y, qRgba(0, 0, 0, 0));
    return button;
}

}
