// Drawing a CChart2D with QPainter: on the screen, into an image, on a printer
// page or a PDF; and copying a chart to the clipboard as a picture.
#pragma once

#include "Chart2D.h"

#include <QImage>
#include <QRect>
#include <QStringList>

#include <string>
#include <vector>

class QPainter;

// A legend entry as drawn: its series, the rectangle of its text, the
// text's lines (a long label wraps onto a second line and is shortened
// there when it still does not fit) and its font size. Labels stay on one
// line, and then the font is set smaller, when that keeps every series in
// the legend.
struct ChartLegendEntry
{
    int series = 0;
    double fontSize = 8.0;
    QRect textBox;
    QStringList lines;
    bool shortened = false;
};
std::vector<ChartLegendEntry> LegendEntries(const CChart2D& chart, int width, int height);

// The whole text of a legend label or an X-axis category name under (x, y)
// of the chart drawn at width x height when that text is shown shortened;
// empty elsewhere.
std::string ShortenedChartTextAt(const CChart2D& chart, int width, int height, int x, int y);

// The Y-axis title as drawn along the left edge of the chart drawn at
// width x height: centred on the plot when it fits the plot's height, else
// on the chart's whole height, set smaller (to seven tenths) when it needs
// to and shortened at its end only then.
struct ChartAxisTitle
{
    double fontSize = 8.0;
    QString text;
    int centre = 0; // y of its middle
    int length = 0; // the room along the edge
    bool shortened = false;
};
ChartAxisTitle YAxisTitle(const CChart2D& chart, int width, int height);

// Draws the chart into rect of the painter's device (device pixels).
void DrawChart(QPainter& painter, const CChart2D& chart, const QRect& rect);
// The chart drawn on a white image of this size.
QImage RenderChart(const CChart2D& chart, int width, int height);
// Puts the chart, drawn at this size, on the clipboard; false without one.
bool CopyChartToClipboard(const CChart2D& chart, int width, int height);
