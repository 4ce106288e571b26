// The "3D Facet Coloring" dialog: the rows of one colour scheme with their
// fill and frame colours on a black and on a white background; a click on a
// colour picks another, OK stores the changed ones as the user's.
#pragma once

#include "talvane/view3d/ColorSchemes.h"

#include <QColor>
#include <QDialog>

#include <functional>

class QComboBox;
class QTableWidget;

namespace talvane::view3d {

class CDlg3DFacetColor : public QDialog
{
    Q_OBJECT
public:
    CDlg3DFacetColor(ColorDatabase& db, int facetType, int option, QWidget* parent = nullptr);
    QComboBox* Options() const { return m_options; }
    QTableWidget* Grid() const { return m_grid; }
    int Option() const { return m_option; }
    // Picks a colour for a cell (tests answer it); an invalid colour keeps
    // the cell's.
    std::function<QColor(QColor current)> pickColor;
    // Runs the pick for a colour cell (row from 0, column 1-4).
    void EditCell(int row, int column);
    bool Save();

    void accept() override;

private:
    void fill();

    ColorDatabase& m_db;
    int m_facetType;
    int m_option;
    QComboBox* m_options;
    QTableWidget* m_grid;
};

}
