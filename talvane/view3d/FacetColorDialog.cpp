/*
 * Shows one colour scheme of a facet type as a grid and writes the edited colours back to the
 * database. Each colour cell holds its state itself: the background is the colour, and a flag
 * under Qt::UserRole tells whether that colour is real. fill loads the grid from the database,
 * EditCell changes only the grid, and Save converts the cells to channel values and passes them to
 * SaveFacetColors. Save finds its scheme through m_option, so that field must name the scheme the
 * grid shows.
 */
#include "talvane/view3d/FacetColorDialog.h"

#include "common/MessageBox.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace talvane::view3d {

namespace {

// The first channel of each colour column: fill and frame on black, fill
// and frame on white.
constexpr int kFirstChannel[4] = {0, 3, 6, 9};

// Takes the first match, as SaveFacetColors does, so the rows shown and the rows saved belong to
// the same component.
int schemeOf(const ColorDatabase& db, int facetType, int option)
{
    for (int i = 0; i < db.FacetColorCount(); ++i)
        if (db.FacetType(i) == facetType && db.ColorOption(i) == option)
            return i;
    return -1;
}

}

// The dialog keeps a reference to db, which must outlive it.
CDlg3DFacetColor::CDlg3DFacetColor(ColorDatabase& db, int facetType, int option, QWidget* parent)
    : QDialog(parent), m_db(db), m_facetType(facetType), m_option(option), m_options(new QComboBox(this)),
      m_grid(new QTableWidget(this))
{
    setObjectName("CDlg3DFacetColor");
    setWindowTitle("3D Facet Coloring");
    // Each entry carries its option number as item data, because positions in the list are not
    // option numbers.
    for (int i = 0; i < db.FacetColorCount(); ++i)
        if (db.FacetType(i) == facetType)
            m_options->addItem(QString::fromStdString(db.ColorOptionText(i)), db.ColorOption(i).value_or(-1));
    m_options->setCurrentIndex(std::max(0, m_options->findData(option)));
    m_grid->setColumnCount(5);
    m_grid->setHorizontalHeaderLabels(
        {"", "Fill Color\n(Black)", "Frame Color\n(Black)", "Fill Color\n(White)", "Frame Color\n(White)"});
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) { EditCell(row, column); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    auto* by = new QLabel("Color By:", this);
    layout->addWidget(by);
    layout->addWidget(m_options);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
    // Connected only after the list is filled and its entry selected, so that setup does not raise
    // the question about saving.
    connect(m_options, &QComboBox::currentIndexChanged, this, [this](int index) {
        const int next = m_options->itemData(index).toInt();
        if (next == m_option)
            return;
        // m_option still names the scheme in the grid here. Assigning the new option first would
        // make Save write these colours into the scheme being opened.
        if (ShowMessageBox("Do you wish to save the existing facet color option settings?", "3D Facet Coloring",
                mbox::kYesNo) == reply::kYes)
            Save();
        m_option = next;
        fill();
    });
    fill();
    resize(560, 420);
}

void CDlg3DFacetColor::fill()
{
    m_grid->clearContents();
    const int i = schemeOf(m_db, m_facetType, m_option);
    if (i < 0) {
        m_grid->setRowCount(0);
        ShowMessageBox("Unknown Facet Type.", "3D Facet Coloring");
        return;
    }
    const int rows = m_db.NumGridRows(i);
    m_grid->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        auto* label = new QTableWidgetItem(QString::fromStdString(m_db.RowLabel(i, r).value_or("")));
        m_grid->setItem(r, 0, label);
        for (int c = 0; c < 4; ++c) {
            auto* cell = new QTableWidgetItem;
            double v[3];
            bool readable = true;
            for (int k = 0; k < 3; ++k) {
                const auto value = m_db.Value(i, static_cast<ColorChannel>(kFirstChannel[c] + k), r);
                // One missing or invalid channel makes the whole cell unreadable. The 0 stored in
                // v for a missing value is then never painted.
                readable = readable && value && ValidColorValue(*value);
                v[k] = value.value_or(0);
            }
            if (readable)
                cell->setBackground(
                    QColor(static_cast<int>(v[0] * 255), static_cast<int>(v[1] * 255), static_cast<int>(v[2] * 255)));
            cell->setData(Qt::UserRole, readable);
            m_grid->setItem(r, c + 1, cell);
        }
    }
    m_grid->resizeColumnToContents(0);
}

void CDlg3DFacetColor::EditCell(int row, int column)
{
    // Column 0 holds the row label and has no colour to edit.
    if (column < 1 || column > 4 || row < 0 || row >= m_grid->rowCount())
        return;
    QTableWidgetItem* cell = m_grid->item(row, column);
    const QColor current = cell->background().color();
    // When pickColor is set it replaces the colour dialog. Either way an invalid colour means no
    // choice was made, and the cell stays as it was.
    const QColor chosen = pickColor ? pickColor(current)
                                    : QColorDialog::getColor(current, this, "Color", QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid())
        return;
    cell->setBackground(chosen);
    cell->setData(Qt::UserRole, true);
    // The selection highlight would otherwise cover the new background.
    m_grid->clearSelection();
}

bool CDlg3DFacetColor::Save()
{
    const int i = schemeOf(m_db, m_facetType, m_option);
    // With no scheme there is nothing to write, and returning true lets the dialog close. False is
    // returned only after a refusal has been shown.
    if (i < 0)
        return true;
    std::vector<std::array<double, kColorChannels>> rows(m_grid->rowCount());
    for (int r = 0; r < m_grid->rowCount(); ++r)
        for (int c = 0; c < 4; ++c) {
            const QTableWidgetItem* cell = m_grid->item(r, c + 1);
            const bool set = cell && cell->data(Qt::UserRole).toBool();
            const QColor color = set ? cell->background().color() : QColor();
            for (int k = 0; k < 3; ++k) {
                const auto stored = m_db.Value(i, static_cast<ColorChannel>(kFirstChannel[c] + k), r);
                // A colour never read or chosen keeps its stored value.
                const int byte = k == 0 ? color.red() : k == 1 ? color.green() : color.blue();
                rows[r][kFirstChannel[c] + k] = set ? byte * 0.00392156862745098 : stored.value_or(0);
            }
        }
    // Unchanged bytes keep the stored value exactly.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int k = 0; k < kColorChannels; ++k) {
            const auto stored = m_db.Value(i, static_cast<ColorChannel>(k), r);
            // A stored 0.5 is shown as byte 127 and comes back as about 0.498. Both give 127 here,
            // so 0.5 is put back and SaveFacetColors sees no change. The 1e-9 keeps a product just
            // under a whole number from being cut to the byte below.
            if (stored && static_cast<int>(*stored * 255) == static_cast<int>(rows[r][k] * 255 + 1e-9))
                rows[r][k] = *stored;
        }
    const std::string refusal = SaveFacetColors(m_db, m_facetType, m_option, rows);
    if (!refusal.empty()) {
        ShowMessageBox(refusal, "3D Facet Coloring");
        return false;
    }
    return true;
}

void CDlg3DFacetColor::accept()
{
    // QDialog::accept is virtual, so the OK button arrives here, and a refused save keeps the
    // dialog open. Cancel bypasses this, but colours already saved while switching options stay
    // saved.
    if (Save())
        QDialog::accept();
}

}
