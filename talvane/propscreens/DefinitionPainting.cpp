/*
 * Draws the parts of a screen definition that have no window of their own: value texts, labels
 * with their rules, lines, rectangles, and the label and units texts beside a control.
 * PaintLevelTexts works out the active case chain afresh on each call and paints from the root
 * inward, so a nested case lands on top of the outer one. Within a case the order is texts,
 * labels, lines, rectangles. Positions are held in definition units, converted with the current
 * unit metrics and then shifted by the level's origin.
 */
#include "talvane/propscreens/DefinitionPainting.h"

#include "formbook/Records.h"
#include "modax/Modax32.h"
#include "talvane/propscreens/BoundControls.h"
#include "talvane/propscreens/ScreenLayout.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/KeywordTypeTests.h"
#include "talvane/services/ScreenCases.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/WindowMessage.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace talvane::propscreens {

namespace {

// Values other than right and centre come out as left, so the drawing code has only three cases to
// tell apart.
int qtAlign(int alignment)
{
    return alignment == kAlignRight ? kAlignRight : alignment == kAlignCentre ? kAlignCentre : kAlignLeft;
}

QFont fontOf(int style) { return talvane::GetAppFont(style > 0 ? style : talvane::kFontStyleNormal); }

// Draws a text whose reference point is (x, y) top, aligned as the definition says.
void drawAligned(QPainter& painter, int x, int y, int alignment, const QString& text)
{
    // The width is that of the painter's current font, so callers set the font first. With a width
    // of 41 and x = 100, centred text starts at 80 (41 / 2 is cut to 20) and right-aligned text at
    // 59.
    const int width = painter.fontMetrics().horizontalAdvance(text);
    const int left = alignment == kAlignCentre ? x - width / 2 : alignment == kAlignRight ? x - width : x;
    // Qt places text by its baseline; adding the ascent turns the top y into one.
    painter.drawText(QPoint(left, y + painter.fontMetrics().ascent()), text);
}

} // namespace

std::string StaticValueText(const CSKControl& control)
{
    std::string value;
    int status = 0;
    int reserved = 0;
    const bool bySymbol = IsSymbolKeywordType(control.keywordType, true) && control.symbolType <= 99;
    // Only an answer of 0 with an empty value blanks the item, and label and suffix then go with
    // it. On another answer the text is still put together, even around an empty value.
    if (Modax_RetrieveStringAndStatus(control.databaseId, value, status, reserved, control.keywordType, true,
            control.decimals, -1, -1, bySymbol, nullptr) == 0 &&
        value.empty())
        return {};
    std::string text = control.labelText + value + control.suffixText;
    // A label "Area: ", a value "120" and units "m2" give "Area: 120 m2". PaintLevelTexts reads
    // the result as UTF-8, so the Latin-1 units are converted before they are joined on.
    if (control.unitsFlag && control.unitsIndex > 2) {
        std::string units;
        if (Modax_SetUnitsString(control.unitsIndex, units, -1) && !units.empty())
            text += " " + QString::fromLatin1(units.c_str()).toStdString(); // the tables' texts are Latin-1
    }
    return text;
}

std::vector<const CSKCase*> ActiveCaseChain(
    const CSKCase& root, std::vector<long>& depCommands, std::vector<long>& depKeywords)
{
    std::vector<const CSKCase*> chain;
    // The root counts towards kMaxCaseNesting, which also ends the walk should the nesting never
    // run out. The next case is looked up before the length is tested, so at the limit the last
    // case's conditions have still been read. The chain holds pointers into the definition, which
    // must outlive it.
    for (const CSKCase* c = &root; c && chain.size() < static_cast<std::size_t>(kMaxCaseNesting);
         c = FindActiveScreenCase(*c, depCommands, depKeywords))
        chain.push_back(c);
    return chain;
}

bool ChildIsNotApplicable(const QWidget* dialog, int controlId)
{
    if (controlId <= 0 || !dialog)
        return false;
    // A null child stays null through each cast, so it ends at false just like a child of some
    // other class.
    QObject* child = GetDlgItem(dialog, controlId);
    if (auto* e = qobject_cast<CQVCtrlEdit*>(child))
        return e->IsNotApplicable();
    if (auto* c = qobject_cast<CQVCtrlComboBox*>(child))
        return c->IsNotApplicable();
    if (auto* b = qobject_cast<CQVCtrlButton*>(child))
        return b->IsNotApplicable();
    return false;
}

void PaintLevelTexts(QPainter& painter, const QWidget* dialog, const PaintLevel& level,
    std::map<const CSKControl*, std::string>& lastTexts)
{
    if (!level.root)
        return;
    const UnitMetrics m = CurrentUnitMetrics();
    const QColor normal = QApplication::palette().color(QPalette::WindowText);
    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    // The walk has to be given these lists, but painting makes no use of what they collect.
    std::vector<long> commands;
    std::vector<long> keywords;
    for (const CSKCase* c : ActiveCaseChain(*level.root, commands, keywords)) {
        for (const CSKControl& control : c->controls) {
            if (control.kind != SK_STATIC || !TestRulesetCondition(control.displayCondition))
                continue;
            const std::string text = StaticValueText(control);
            // Stored before the test for empty text, so an item whose value has vanished replaces
            // its old entry with "". An item skipped by its condition keeps the entry it had.
            lastTexts[&control] = text;
            if (text.empty())
                continue;
            painter.save();
            painter.setFont(fontOf(control.fontStyle));
            painter.setPen(normal);
            int x = 0;
            int y = 0;
            // The origin is worked out within the area right of and below the level's origin, so
            // that origin is added back afterwards.
            StaticOrigin(
                control.x, control.y, dialog->width() - level.origin.x(), dialog->height() - level.origin.y(), m, x, y);
            x += level.origin.x();
            y += level.origin.y();
            const QString q = QString::fromStdString(text);
            const int textWidth = painter.fontMetrics().horizontalAdvance(q);
            const StaticTextPlacement p =
                PlaceStaticText(x, y, UnitsToX(control.width, m), qtAlign(control.labelAlignment), textWidth,
                    talvane::GetAppFontHeight(control.fontStyle > 0 ? control.fontStyle : talvane::kFontStyleNormal));
            // The clip keeps a long text inside its box; the restore below lifts it again for the
            // next item.
            if (p.boxed)
                painter.setClipRect(QRect(p.boxLeft, p.top, p.boxRight - p.boxLeft, p.bottom - p.top));
            painter.drawText(QPoint(p.textX, p.top + painter.fontMetrics().ascent()), q);
            painter.restore();
        }
        for (const CSKLabel& label : c->labels) {
            if (label.text.empty() || !TestRulesetCondition(label.displayCondition))
                continue;
            painter.save();
            const int style = label.fontStyle > 0 ? label.fontStyle : talvane::kFontStyleNormal;
            painter.setFont(fontOf(style));
            painter.setPen(ChildIsNotApplicable(dialog, label.controlId) ? grey : normal);
            const int x = level.origin.x() + UnitsToX(label.x, m);
            const int y = level.origin.y() + UnitsToY(label.y, m);
            const QString q = QString::fromStdString(label.text);
            drawAligned(painter, x, y, qtAlign(label.alignment), q);
            const int textWidth = painter.fontMetrics().horizontalAdvance(q);
            // The rule's x values count from the level's origin, its y from the painted window.
            // That is why x goes in without the origin and gets it back when drawn, while y passes
            // through unchanged.
            if (const auto rule = LabelRuleAfter(
                    x - level.origin.x(), y, textWidth, label.lineEndX, talvane::GetAppFontHeight(style), m))
                DrawEtchedLine(&painter, level.origin.x() + rule->x1, rule->y, level.origin.x() + rule->x2, rule->y);
            painter.restore();
        }
        for (const CSKLine& line : c->lines) {
            if (!line.IsDrawn() || !TestRulesetCondition(line.displayCondition))
                continue;
            const QPoint a = level.origin + QPoint(UnitsToX(line.startX, m), UnitsToY(line.startY, m));
            const QPoint b = level.origin + QPoint(UnitsToX(line.endX, m), UnitsToY(line.endY, m));
            // A pen width of -1 asks for the etched line, which ignores the definition's colour.
            if (line.penWidth == -1) {
                DrawEtchedLine(&painter, a.x(), a.y(), b.x(), b.y());
            } else {
                painter.save();
                painter.setPen(QPen(QColor(line.colorRed, line.colorGreen, line.colorBlue), line.penWidth));
                painter.drawLine(a, b);
                painter.restore();
            }
        }
        for (const CSKRect& r : c->rects) {
            if (!TestRulesetCondition(r.displayCondition))
                continue;
            // QRect takes both corners as inside the box: edges at 10 and 50 make it 41 pixels
            // wide.
            const QRect box(level.origin + QPoint(UnitsToX(r.leftEdge, m), UnitsToY(r.topEdge, m)),
                level.origin + QPoint(UnitsToX(r.rightEdge, m), UnitsToY(r.bottomEdge, m)));
            painter.save();
            painter.setBrush(QColor(r.fillRed, r.fillGreen, r.fillBlue));
            // Without a border the pen must be switched off, or drawRect would outline the box
            // with the painter's current pen.
            if (r.borderWidth > 0)
                painter.setPen(QPen(QColor(r.borderRed, r.borderGreen, r.borderBlue), r.borderWidth));
            else
                painter.setPen(Qt::NoPen);
            painter.drawRect(box);
            painter.restore();
        }
    }
}

void PaintControlLabel(QPainter& painter, const QWidget* control, const CSKControl& definition, bool notApplicable)
{
    if (!control || !control->isVisible())
        return;
    const UnitMetrics m = CurrentUnitMetrics();
    // The geometry is in the coordinates of the control's parent, so the painter has to be one
    // that paints on that parent.
    const QRect r = control->geometry();
    painter.save();
    painter.setPen(
        QApplication::palette().color(notApplicable ? QPalette::Disabled : QPalette::Active, QPalette::WindowText));
    const int kind = definition.kind;
    // Controls of other kinds get neither label nor units text here.
    const bool labelled = kind == SK_EDIT || kind == SK_NAVEDIT || kind == SK_COMBO || kind == SK_SPREAD;
    if (labelled && !definition.labelText.empty()) {
        painter.setFont(fontOf(talvane::kFontStyleNormal));
        drawAligned(painter, r.left() + UnitsToX(definition.labelOffsetX, m),
            r.top() + UnitsToY(definition.labelOffsetY, m), qtAlign(definition.labelAlignment),
            QString::fromStdString(definition.labelText));
    }
    if (labelled && definition.unitsFlag && definition.unitsIndex > 2) {
        std::string units;
        if (Modax_SetUnitsString(definition.unitsIndex, units, -1) && !units.empty()) {
            painter.setFont(fontOf(talvane::kFontStyleMessage));
            // QRect::right() is the last pixel inside: for left 100 and width 50 it is 149, so the
            // units offset counts from 150, the first pixel past the control.
            drawAligned(painter, r.right() + 1 + UnitsToX(definition.unitsOffsetX, m),
                r.top() + UnitsToY(definition.unitsOffsetY, m), qtAlign(definition.unitsAlignment),
                QString::fromLatin1(units.c_str())); // the tables' texts are Latin-1
        }
    }
    painter.restore();
}

} // namespace talvane::propscreens
