// Painting the air-system diagram definitions: the four primitives (arrow
// line, rectangle, label, line), the value texts of STATIC controls and a
// whole diagram window following its active CASE groups. Icon buttons and
// spreadsheets are windows of their own and are made by the views.
#pragma once

#include "talvane/diagrams/DiagramGeometry.h"

#include <QColor>
#include <QRect>

#include <functional>
#include <set>
#include <string>

class QPainter;
class QPen;

namespace talvane::diagrams {

// The misses of the diagram definitions (a picture, a keyword or a key that
// does not resolve), each reported once for the run.
class DiagramMissLog
{
public:
    // Reports the text unless it was reported before; true when new.
    bool Report(const std::string& text);
    const std::set<std::string>& Reported() const { return m_reported; }
    void Clear() { m_reported.clear(); }
    // Where new misses go (default: the program's warning output).
    static void SetSink(std::function<void(const std::string&)> sink);

private:
    std::set<std::string> m_reported;
};
DiagramMissLog& DiagramMisses();

// A bounding box extended by what is drawn.
struct DiagramBounds
{
    bool valid = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    void Extend(int x, int y);
    void Extend(int l, int t, int r, int b)
    {
        Extend(l, t);
        Extend(r, b);
    }
    int Width() const { return valid ? right - left : 0; }
    int Height() const { return valid ? bottom - top : 0; }
};

// Everything a painting needs besides the painter and the items.
struct DiagramPaintContext
{
    ScaleInputs scale; // first pair: the text scale doubles; second: the view's
    QRect reference; // the window's rectangle in client coordinates
    bool printing = false;
    int background = 0; // Project:Background3D: 0 black, 1 white, else system
    DiagramBounds* bounds = nullptr;
    DependencyLists* dependencies = nullptr;
};

// The project's background scheme (Project:Background3D), 0 when unread.
int ProjectBackground();
// Replaces the source of ProjectBackground (tests); null restores it.
void SetProjectBackgroundSource(std::function<int()> source);
// The background colour of a scheme: black, white or the window colour.
QColor BackgroundColour(int background);

void DrawArrowLine(QPainter& painter, const QPen& pen, const QColor& headColour, int arrowKind, int x1, int y1, int x2,
    int y2, double lengthScale, double widthScale);
void DrawDiagramRect(QPainter& painter, const CSKRect& item, const DiagramPaintContext& ctx, int yOffset);
void DrawDiagramText(QPainter& painter, const CSKLabel& item, const CSKCase& group, const DiagramPaintContext& ctx);
void DrawDiagramLine(QPainter& painter, const CSKLine& item, const DiagramPaintContext& ctx, int yOffset);
// The value text of a STATIC control; text is the prefix, value, suffix and
// units as read (drawn as given: tests pass their own).
void DrawStaticText(
    QPainter& painter, const CSKControl& control, const std::string& text, const DiagramPaintContext& ctx);
// The value text of a STATIC control as the model gives it ("" when the
// value cannot be read).
std::string ReadStaticText(const CSKControl& control);

// Paints the window of the key: rectangles, labels, lines and value texts of
// its top-level group and of each active CASE group in turn. False when no
// window answers the key (nothing is drawn).
bool DrawDiagramWindow(QPainter& painter, int key, DiagramPaintContext& ctx);
// The same for a window the caller holds.
void DrawDiagramGroups(QPainter& painter, const CSKCase& root, DiagramPaintContext& ctx);

// A framed placeholder where an item could not be drawn.
void DrawPlaceholder(QPainter& painter, const QRect& rect, const QString& text);

} // namespace talvane::diagrams
