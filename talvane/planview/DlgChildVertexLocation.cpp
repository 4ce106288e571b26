/*
 * Builds a read-only list of the components lying on the edges at a vertex, with two lines of text
 * above it and two below. Everything is filled in once by the constructor: the texts come from
 * string group 28, the rows from ChildVertexLocations, which is given the caller's label function.
 * Closing only accepts the dialog and changes nothing in the polygon.
 */
#include "talvane/planview/DlgChildVertexLocation.h"

#include "common/UIStringData.h"
#include "talvane/planview/ChildVertexLocations.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString ui(int group, int index)
{
    // A missing string becomes an empty one, so callers need no null check.
    const char* text = GetUIString(group, index);
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

CDlgChildVertexLocation::CDlgChildVertexLocation(
    int vertexCount, const talvane::geometry::CZ2Polygon& polygon, LabelFunction label, QWidget* parent)
    : QDialog(parent), m_list(new QTreeWidget)
{
    setObjectName(QStringLiteral("CDlgChildVertexLocation"));
    setWindowTitle(ui(28, 5));
    // Read directly rather than through ui, because WithVertexCount works on the raw text before
    // it becomes a QString.
    const char* first = GetUIString(28, 6);
    m_lines[0] = QString::fromStdString(talvane::planview::WithVertexCount(first ? first : "", vertexCount));
    m_lines[1] = ui(28, 7);
    m_lines[2] = ui(28, 3);
    m_lines[3] = ui(28, 4);
    auto* layout = new QVBoxLayout(this);
    auto line = [this, layout](int i) {
        auto* text = new QLabel(m_lines[i]);
        // Keeps a full text row for a line whose string is empty.
        text->setMinimumHeight(fontMetrics().height());
        layout->addWidget(text);
    };
    line(0);
    line(1);
    const QFontMetrics metrics(font());
    // Widths are given for an average character 7 pixels wide and grow with the font: at 14 pixels
    // tx is 2.0, and the first column gets 490 instead of 245.
    const double tx = metrics.averageCharWidth() / 7.0;
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({ui(28, 0), ui(28, 1), ui(28, 2)});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->header()->resizeSection(0, static_cast<int>(245 * tx));
    m_list->header()->resizeSection(1, static_cast<int>(265 * tx));
    m_list->header()->resizeSection(2, static_cast<int>(45 * tx));
    for (const auto& row : talvane::planview::ChildVertexLocations(vertexCount, polygon, label)) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, QString::fromStdString(row.parent));
        item->setText(1, QString::fromStdString(row.child));
        item->setText(2, QString::number(row.edge));
        item->setTextAlignment(2, Qt::AlignCenter);
    }
    // The list was created without a parent; the layout makes it a child of the dialog, which then
    // deletes it.
    layout->addWidget(m_list, 1);
    line(2);
    line(3);
    auto* buttons = new QDialogButtonBox;
    QPushButton* done =
        buttons->addButton(ui(14, 0).isEmpty() ? QStringLiteral("&Close") : ui(14, 0), QDialogButtonBox::AcceptRole);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(static_cast<int>(580 * tx), 320);
}

// An index outside 0 to 3 gives an empty string instead of reading past m_lines.
QString CDlgChildVertexLocation::Line(int i) const { return i >= 0 && i < 4 ? m_lines[i] : QString(); }
