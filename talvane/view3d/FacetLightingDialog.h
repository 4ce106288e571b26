// The "Ambient Lighting" dialog: the intensities of the five lights of a
// light set, edited in a grid; light set 0 is the fixed standard set and is
// shown read-only.
#pragma once

#include "talvane/view3d/ColorSchemes.h"

#include <QDialog>

class QComboBox;
class QTableWidget;

namespace talvane::view3d {

class CDlg3DFacetLighting : public QDialog
{
    Q_OBJECT
public:
    CDlg3DFacetLighting(ColorDatabase& db, int lightSet, QWidget* parent = nullptr);
    QComboBox* LightSets() const { return m_sets; }
    QTableWidget* Grid() const { return m_grid; }
    int LightSet() const { return m_lightSet; }
    // Writes the grid's intensities; false (after the message) when one is
    // not a number from 0 to 100.
    bool Save();

    void accept() override;

private:
    void fill();

    ColorDatabase& m_db;
    int m_lightSet;
    QComboBox* m_sets;
    QTableWidget* m_grid;
};

}
