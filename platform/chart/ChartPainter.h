// Drawing a CChart2D with QPainter: on the screen, into an image, on a printer
// page or a PDF; and copying a chart to the clipboard as a picture.
#pragma once

#include "Chart2D.h"

#include <QImage>
#include <QRect>

class QPainter;

// Draws the chart into rect of the painter's device (device pixels).
void DrawChart(QPainter& painter, const CChart2D& chart, const QRect& rect);
// The chart drawn on a white image of this size.
QImage RenderChart(const CChart2D& chart, int width, int height);
// Puts the chart, drawn at this size, on the clipboard; false without one.
bool CopyChartToClipboard(const CChart2D& chart, int width, int height);
