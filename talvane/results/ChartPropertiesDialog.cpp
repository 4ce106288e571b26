/*
 * Edits a private copy of a chart's look. The constructor loads the copy into the controls of
 * three tabs, and Format reads the controls back into a fresh copy. Colours take another path:
 * SetSeriesColor writes them into the private copy at once, because a button only displays its
 * colour. The caller's format is not changed, so an accepted dialog takes effect only when the
 * caller fetches Format.
 */
#include "talvane/results/ChartPropertiesDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Splits a packed 0xRRGGBB number: 0xff8000 gives red 255, green 128, blue 0.
QColor colorOf(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

void paintButton(QPushButton* button, std::uint32_t rgb)
{
    QPixmap swatch(28, 14);
    swatch.fill(colorOf(rgb));
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
    button->setToolTip(colorOf(rgb).name());
}

} // namespace

CChartPropertiesDialog::CChartPropertiesDialog(const ChartFormat& format, QWidget* parent)
    : QDialog(parent), m_format(format)
{
    setWindowTitle(QStringLiteral("Chart Properties"));
    // The colour page makes one button per stored colour, so an empty list would leave the page
    // without buttons.
    if (m_format.seriesColors.empty())
        m_format.seriesColors = DefaultChartColors();
    auto* tabs = new QTabWidget(this);

    auto* chartPage = new QWidget(tabs);
    auto* chartForm = new QFormLayout(chartPage);
    m_type = new QComboBox(chartPage);
    m_type->addItem(QStringLiteral("Lines"), int(kChartPlot));
    m_type->addItem(QStringLiteral("Bars"), int(kChartBar));
    m_type->addItem(QStringLiteral("Pie"), int(kChartPie));
    // An unknown chart type is not found (-1) and falls back to the first item, Lines, which
    // Format then returns.
    m_type->setCurrentIndex(std::max(0, m_type->findData(m_format.chartType)));
    chartForm->addRow(QStringLiteral("Chart &type:"), m_type);
    m_legend = new QCheckBox(QStringLiteral("Show &legend"), chartPage);
    m_legend->setChecked(m_format.legendShown);
    chartForm->addRow(QString(), m_legend);
    m_lineWidth = new QSpinBox(chartPage);
    m_lineWidth->setRange(1, 10);
    m_lineWidth->setValue(std::clamp(m_format.lineWidth, 1, 10));
    chartForm->addRow(QStringLiteral("Axis line &width (pixels):"), m_lineWidth);
    tabs->addTab(chartPage, QStringLiteral("Chart"));

    auto* fontPage = new QWidget(tabs);
    auto* fontForm = new QFormLayout(fontPage);
    // The order is fixed: Format reads the boxes back by index 0 to 4 in this sequence.
    const std::pair<const char*, double> fonts[] = {{"&Header:", m_format.headerFontSize},
        {"&Footer:", m_format.footerFontSize}, {"&Legend and values:", m_format.areaFontSize},
        {"&Axes:", m_format.axisFontSize}, {"La&bels:", m_format.labelFontSize}};
    for (const auto& [caption, size] : fonts) {
        auto* box = new QDoubleSpinBox(fontPage);
        box->setRange(4.0, 48.0);
        box->setDecimals(1);
        box->setSingleStep(0.5);
        box->setSuffix(QStringLiteral(" pt"));
        // Set after range and decimals, so a size outside 4 to 48 is limited and finer fractions
        // are rounded to one decimal.
        box->setValue(size);
        fontForm->addRow(QString::fromUtf8(caption), box);
        m_fonts.push_back(box);
    }
    tabs->addTab(fontPage, QStringLiteral("Fonts"));

    auto* colorPage = new QWidget(tabs);
    auto* colorGrid = new QGridLayout(colorPage);
    for (std::size_t i = 0; i < m_format.seriesColors.size(); ++i) {
        auto* button = new QPushButton(QStringLiteral("Series %1").arg(i + 1), colorPage);
        paintButton(button, m_format.seriesColors[i]);
        // The index is captured by value because the click comes long after the loop has ended.
        connect(button, &QPushButton::clicked, this, [this, i] { showColor(int(i)); });
        // Three buttons to a row: index 4 goes to row 1, column 1.
        colorGrid->addWidget(button, int(i) / 3, int(i) % 3);
        m_colors.push_back(button);
    }
    tabs->addTab(colorPage, QStringLiteral("Colours"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
}

void CChartPropertiesDialog::showColor(int index)
{
    const QColor chosen = QColorDialog::getColor(
        colorOf(m_format.seriesColors[std::size_t(index)]), this, QStringLiteral("Series %1").arg(index + 1));
    // A cancelled colour dialog returns an invalid colour, and the series then keeps its old one.
    if (chosen.isValid())
        SetSeriesColor(index,
            (std::uint32_t(chosen.red()) << 16) | (std::uint32_t(chosen.green()) << 8) | std::uint32_t(chosen.blue()));
}

void CChartPropertiesDialog::SetSeriesColor(int index, std::uint32_t rgb)
{
    // Buttons and stored colours have the same count, so this one check covers both lists.
    if (index < 0 || std::size_t(index) >= m_colors.size())
        return;
    m_format.seriesColors[std::size_t(index)] = rgb & 0xffffff;
    paintButton(m_colors[std::size_t(index)], rgb);
}

ChartFormat CChartPropertiesDialog::Format() const
{
    // Starting from the copy carries over the series colours and whatever else has no control
    // here.
    ChartFormat format = m_format;
    format.chartType = m_type->currentData().toInt();
    format.legendShown = m_legend->isChecked();
    format.lineWidth = m_lineWidth->value();
    format.headerFontSize = m_fonts[0]->value();
    format.footerFontSize = m_fonts[1]->value();
    format.areaFontSize = m_fonts[2]->value();
    format.axisFontSize = m_fonts[3]->value();
    format.labelFontSize = m_fonts[4]->value();
    return format;
}
