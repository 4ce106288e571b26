/*
 * Builds two read-only list dialogs, one for polygon vertices and one for rejected components.
 * Each constructor turns rows prepared by the listing functions into tree items once, so a dialog
 * does not follow later changes of the building. Both share the helpers for the list, its rows and
 * the closing button, and take their sizes from the font through the two scaling functions.
 */
#include "talvane/view3d/GeometryDialogs.h"

#include "common/UIStringData.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace talvane::view3d {

namespace {

// Each column is given as its title, its width in design units and the alignment of its header.
// The cells are aligned separately by addRow, so both places must agree.
QTreeWidget* makeList(QWidget* parent, const std::vector<std::pair<QString, std::pair<int, Qt::Alignment>>>& columns)
{
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setColumnCount(static_cast<int>(columns.size()));
    QStringList titles;
    for (const auto& c : columns)
        titles << c.first;
    list->setHeaderLabels(titles);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        list->setColumnWidth(i, ScaledWidth(parent, columns[i].second.first));
        list->headerItem()->setTextAlignment(i, columns[i].second.second);
    }
    // Without this the last column would be widened to fill the list and ignore its given width.
    list->header()->setStretchLastSection(false);
    return list;
}

QPushButton* addDone(QDialog* dialog, QVBoxLayout* layout, const QString& text)
{
    auto* done = new QPushButton(text, dialog);
    done->setDefault(true);
    done->setObjectName("done");
    // The button ends the dialog through accept, so a modal caller sees it as accepted.
    QObject::connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* row = new QHBoxLayout;
    // The stretch takes the spare width and pushes the button to the right edge.
    row->addStretch();
    row->addWidget(done);
    layout->addLayout(row);
    return done;
}

QTreeWidgetItem* addRow(QTreeWidget* list, const QStringList& texts, const std::vector<Qt::Alignment>& align)
{
    // Passing the list as parent appends the item and hands over its ownership, so no separate
    // insert is needed.
    auto* item = new QTreeWidgetItem(list, texts);
    for (int i = 0; i < static_cast<int>(align.size()); ++i)
        item->setTextAlignment(i, align[i]);
    return item;
}

}

// Multiplies before the integer division to lose less: 98 units at an average character width of 8
// give 784 / 7 = 112 pixels, while 8 / 7 first would give 98.
int ScaledWidth(const QWidget* widget, int units) { return units * widget->fontMetrics().averageCharWidth() / 7; }
int ScaledHeight(const QWidget* widget, int units) { return units * widget->fontMetrics().height() / 16; }

CDlgGeometryList::CDlgGeometryList(const geometry::GeometrySource& source, QWidget* parent) : QDialog(parent)
{
    setObjectName("CDlgGeometryList");
    setWindowTitle("Geometry Listing");
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter;
    m_list = makeList(this,
        {{"Type", {98, left}}, {"Name", {165, left}}, {"Vtx", {30, right}}, {"X", {55, right}}, {"Y", {55, right}},
            {"Z", {55, right}}});
    for (const ListingRow& r : GeometryListingRows(source))
        addRow(m_list,
            {QString::fromStdString(r.type), QString::fromStdString(r.name), QString::fromStdString(r.vertex),
                QString::fromStdString(r.x), QString::fromStdString(r.y), QString::fromStdString(r.z)},
            {left, left, right, right, right, right});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    addDone(this, layout, "Done");
    // Runs on the dialog's own font; with an average width of 7 and a height of 16 the size is 668
    // by 436.
    resize(ScaledWidth(this, 334 * 2), ScaledHeight(this, 218 * 2));
}

CDlgGeometryErrors::CDlgGeometryErrors(const std::vector<InvalidGeometry>& invalid, QWidget* parent) : QDialog(parent)
{
    setObjectName("CDlgGeometryErrors");
    setWindowTitle("Geometry Component Error Listing");
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("The following building components have invalid geometric data:", this));
    m_list = makeList(this, {{"Type", {98, left}}, {"Name", {165, left}}, {"Problem", {200, left}}});
    for (const ErrorRow& r : GeometryErrorRows(invalid))
        addRow(m_list,
            {QString::fromStdString(r.type), QString::fromStdString(r.name), QString::fromStdString(r.reason)},
            {left, left, left});
    layout->addWidget(m_list);
    addDone(this, layout, "Done");
    resize(ScaledWidth(this, 334 * 2), ScaledHeight(this, 218 * 2));
}

}
