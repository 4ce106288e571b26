/*
 * Shows the intensities of one light set in a one-column grid and writes them back to the colour
 * database. m_lightSet names the set whose values the grid holds: fill() loads from it and Save()
 * stores to it, so it must change only after the old set has been dealt with. OK closes the dialog
 * only when Save() succeeds, and a refused save during a change of set keeps the old one.
 */
#include "talvane/view3d/FacetLightingDialog.h"

#include "common/MessageBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace talvane::view3d {

CDlg3DFacetLighting::CDlg3DFacetLighting(ColorDatabase& db, int lightSet, QWidget* parent)
    : QDialog(parent), m_db(db), m_lightSet(lightSet), m_sets(new QComboBox(this)), m_grid(new QTableWidget(this))
{
    setObjectName("CDlg3DFacetLighting");
    setWindowTitle("Ambient Lighting");
    // A set without a type gets no entry, so a combo position can differ from the database index;
    // the type kept as item data identifies the set.
    for (int j = 0; j < db.LightSetCount(); ++j)
        if (const auto type = db.LightType(j))
            m_sets->addItem(QString::fromStdString(db.LightTypeText(j)), *type);
    m_sets->setCurrentIndex(std::max(0, m_sets->findData(lightSet)));
    m_grid->setColumnCount(1);
    m_grid->setRowCount(kLightCount);
    m_grid->setHorizontalHeaderLabels({"Intensity"});
    QStringList names;
    for (int l = 0; l < kLightCount; ++l)
        names << LightName(l);
    m_grid->setVerticalHeaderLabels(names);
    m_grid->verticalHeader()->setToolTip("Light Source");
    m_grid->horizontalHeader()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_sets);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
    // Connected after the combo is filled and positioned, so the handler does not run during
    // construction.
    connect(m_sets, &QComboBox::currentIndexChanged, this, [this](int index) {
        const int next = m_sets->itemData(index).toInt();
        if (next == m_lightSet)
            return;
        // Save() has to run while m_lightSet is still the old set, because the grid holds that
        // set's texts. Any answer but yes drops the edits when fill() reloads the grid.
        if (m_lightSet != 0 &&
            ShowMessageBox("Do you wish to save the existing light option settings?", "Ambient Lighting",
                mbox::kYesNo) == reply::kYes &&
            !Save()) {
            // Puts the combo back on the old set, with signals blocked so that the handler is not
            // entered again.
            const QSignalBlocker block(m_sets);
            m_sets->setCurrentIndex(m_sets->findData(m_lightSet));
            return;
        }
        m_lightSet = next;
        fill();
    });
    fill();
}

void CDlg3DFacetLighting::fill()
{
    int found = -1;
    for (int j = 0; j < m_db.LightSetCount() && found < 0; ++j)
        if (m_db.LightType(j) == m_lightSet)
            found = j;
    for (int l = 0; l < kLightCount; ++l) {
        // A set or an intensity the database lacks shows as an empty cell.
        const auto value = found >= 0 ? m_db.Intensity(found, l) : std::nullopt;
        auto* item = new QTableWidgetItem(value ? QString::number(*value) : QString());
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (m_lightSet == 0)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // The grid owns the item and deletes the one it replaces, so refilling leaks nothing.
        m_grid->setItem(l, 0, item);
    }
}

bool CDlg3DFacetLighting::Save()
{
    if (m_lightSet == 0)
        return true; // the standard set is never written
    std::array<std::string, kLightCount> texts;
    for (int l = 0; l < kLightCount; ++l)
        texts[l] = m_grid->item(l, 0) ? m_grid->item(l, 0)->text().toStdString() : std::string();
    const std::string refusal = SaveLightIntensities(m_db, m_lightSet, texts);
    if (!refusal.empty()) {
        ShowMessageBox(refusal, "Ambient Lighting");
        return false;
    }
    return true;
}

void CDlg3DFacetLighting::accept()
{
    if (Save())
        QDialog::accept();
}

}
