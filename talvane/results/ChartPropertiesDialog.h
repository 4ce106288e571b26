// The chart's property pages: the stored look of a report chart (chart type,
// legend, font sizes, axis line width, series colours) edited on three pages
// and kept in the chart's format file.
#pragma once

#include "platform/chart/Chart2D.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

class CChartPropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CChartPropertiesDialog(const ChartFormat& format, QWidget* parent = nullptr);

    // The look as the pages show it now.
    ChartFormat Format() const;

    // The pages' controls, for the keyboard and for tests.
    QComboBox* typeBox() const { return m_type; }
    QCheckBox* legendBox() const { return m_legend; }
    QSpinBox* lineWidthBox() const { return m_lineWidth; }
    QDoubleSpinBox* fontBox(int index) const { return m_fonts[std::size_t(index)]; }
    // Sets series colour i (0-based) as the colour button would.
    void SetSeriesColor(int index, std::uint32_t rgb);

private:
    void showColor(int index);

    ChartFormat m_format;
    QComboBox* m_type = nullptr;
    QCheckBox* m_legend = nullptr;
    QSpinBox* m_lineWidth = nullptr;
    std::vector<QDoubleSpinBox*> m_fonts; // header, footer, area, axis, label
    std::vector<QPushButton*> m_colors;
};
