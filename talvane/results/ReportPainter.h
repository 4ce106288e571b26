// Drawing of report pages with QPainter: headers and footers with their
// rules, the page's tables and charts, and the corner logos, laid out in
// twips and mapped to the device by its resolution. Pages go to PDF through
// QPdfWriter and to pictures through QImage.
#pragma once

#include "talvane/results/ReportDocument.h"

#include <QPageLayout>

#include <string>

class QPainter;
class QImage;

// Where the three texts of a header or footer line stand between left and
// right (any one unit): the left text from the left edge, the centre text
// about centre and the right text up to the right edge. When the centre text
// would run into another it moves into the room between them; when the line
// is too narrow for all three with gap between them, the longest are
// shortened to widths that fit (a text no wider than its share keeps its
// width). Empty texts (width 0) take no room.
struct HeaderLineFit
{
    double leftWidth = 0;
    double centreLeft = 0; // where the centre text starts
    double centreWidth = 0;
    double rightWidth = 0;
};
HeaderLineFit FitHeaderLine(
    double left, double right, double centre, double leftWidth, double centreWidth, double rightWidth, double gap);

// Sets the report's printing frame for a paper of this size (twips): the
// printable rectangle inside the report's margins, its top line as the
// page's top and the body between the margins.
void SetReportPrintFrame(CQV2Report& report, int paperWidth, int paperHeight);

// Draws the report's current page (prepared) on a painter whose device has
// dotsPerInch dots per inch and whose top-left is the paper's.
bool PaintReportPage(CQV2Report& report, QPainter& painter, double dotsPerInch);

// Writes every page of the report to a PDF file of US letter paper in the
// report's orientation (the file is replaced only when written whole).
// Logos are looked for in logoFolder. False with the reason in error.
bool WriteReportPdf(CQV2Report& report, const std::string& path, const std::string& logoFolder, std::string* error);

// One page of the report as a picture at dotsPerInch.
QImage RenderReportPage(CQV2Report& report, int pageNumber, double dotsPerInch, const std::string& logoFolder);
