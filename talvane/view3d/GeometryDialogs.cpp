#include "view3d/GeometryDialogs.h"

#include "common/UIStringData.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace talvane::view3d {

namespace {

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
    list->header()->setStretchLastSection(false);
    return list;
}

QPushButton* addDone(QDialog* dialog, QVBoxLayout* layout, const QString& text)
{
    auto* done = new QPushButton(text, dialog);
    done->setDefault(true);
    done->setObjectName("done");
    QObject::connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(done);
    layout->addLayout(row);
    return done;
}

QTreeWidgetItem* addRow(QTreeWidget* list, const QStringList& texts, const std::vector<Qt::Alignment>& align)
{
    auto* item = new QTreeWidgetItem(list, texts);
    for (int i = 0; i < static_cast<int>(align.size()); ++i)
        item->setTextAlignment(i, align[i]);
    return item;
}

QString uiString(int group, int index) { return QString::fromUtf8(GetUIString(group, index)); }

}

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

CDlgChildVertexLocation::CDlgChildVertexLocation(int vertexCount, const std::vector<ChildVertexReference>& references,
    const std::function<std::string(int command)>& typeName,
    const std::function<std::string(int command, int reference)>& name, QWidget* parent)
    : QDialog(parent), m_vertexCount(vertexCount)
{
    setObjectName("CDlgChildVertexLocation");
    setWindowTitle(uiString(28, 5));
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter, centre = Qt::AlignCenter;
    m_list = makeList(
        this, {{uiString(28, 0), {245, left}}, {uiString(28, 1), {265, left}}, {uiString(28, 2), {45, centre}}});
    for (const ChildLocationRow& r : ChildLocationRows(references, vertexCount, typeName, name))
        addRow(m_list,
            {QString::fromStdString(r.parent), QString::fromStdString(r.child), QString::fromStdString(r.vertex)},
            {left, left, centre});
    // Room above the list for two lines and below it for two more.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(ScaledWidth(this, 9), ScaledHeight(this, 33 * 2), ScaledWidth(this, 9), 0);
    layout->addWidget(m_list);
    layout->addSpacing(ScaledHeight(this, 40));
    addDone(this, layout, uiString(14, 0));
    resize(ScaledWidth(this, 403 * 2), ScaledHeight(this, 226 * 2));
}

std::vector<CDlgChildVertexLocation::Line> CDlgChildVertexLocation::Lines() const
{
    const QString pattern = uiString(28, 6);
    const QString line1 =
        pattern.contains("%d") ? QString(pattern).replace("%d", QString::number(m_vertexCount)) : pattern;
    const QRect list = m_list->geometry();
    const int x = ScaledWidth(this, 17);
    return {{line1, {x, ScaledHeight(this, 20)}}, {uiString(28, 7), {x, ScaledHeight(this, 36)}},
        {uiString(28, 3), {x, list.bottom() + ScaledHeight(this, 5)}},
        {uiString(28, 4), {x, list.bottom() + ScaledHeight(this, 21)}}};
}

void CDlgChildVertexLocation::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    for (const Line& line : Lines())
        if (!line.text.isEmpty())
            painter.drawText(line.at + QPoint(0, fontMetrics().ascent()), line.text);
}

}
