#include "propscreens/ErrorListDlg.h"

#include "common/MessageBox.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using talvane::propscreens::ErrorListModel;
using talvane::propscreens::ErrorTable;

CErrorListDlg::CErrorListDlg(ErrorTable errors, const CHeaderInfo* columns, QWidget* parent)
    : QDialog(parent), m_model(std::move(errors), columns)
{
    setWindowTitle("Rules Evaluation Error List");

    m_list = new QTreeWidget(this);
    m_list->setObjectName("errorList");
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->header()->setStretchLastSection(false);

    m_navigate = new QPushButton("&Navigate to Selected Error", this);
    m_navigate->setObjectName("navigateButton");
    m_navigate->setAutoDefault(false);
    auto* done = new QPushButton("Done", this);
    done->setObjectName("doneButton");
    done->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_navigate);
    buttons->addStretch(1);
    buttons->addWidget(done);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    fillList();

    connect(m_navigate, &QPushButton::clicked, this, &CErrorListDlg::OnNavigate);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &CErrorListDlg::OnItemChanged);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CErrorListDlg::OnItemChanged);
}

void CErrorListDlg::fillList()
{
    const int columns = m_model.ColumnCount();
    QStringList titles;
    for (int c = 0; c < columns; ++c)
        titles << QString::fromStdString(m_model.ColumnTitle(c));
    m_list->setColumnCount(columns);
    m_list->setHeaderLabels(titles);
    for (int c = 0; c < columns; ++c)
        m_list->setColumnWidth(c, m_model.ColumnWidth(c));

    QList<QTreeWidgetItem*> items;
    for (int row = 0; row < m_model.RowCount(); ++row) {
        auto* item = new QTreeWidgetItem;
        for (int c = 0; c < columns; ++c)
            item->setText(c, QString::fromStdString(m_model.CellText(row, c)));
        items << item;
    }
    m_list->addTopLevelItems(items);

    // Every column as wide as its widest text (title or cell) in the list's
    // font, plus the frame on both sides and a margin.
    const QFontMetrics metrics(m_list->font());
    const int extra = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 20;
    for (int c = 0; c < columns; ++c) {
        int widest = metrics.horizontalAdvance(titles[c]);
        for (const QTreeWidgetItem* item : std::as_const(items))
            widest = std::max(widest, metrics.horizontalAdvance(item->text(c)));
        m_list->setColumnWidth(c, widest + extra);
    }

    // Nothing is selected yet; an empty list never navigates.
    m_navigate->setEnabled(false);
    m_selectedRow = -1;
    m_list->setCurrentItem(nullptr);
    m_list->clearSelection();
}

void CErrorListDlg::OnItemChanged()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    QTreeWidgetItem* item = selected.isEmpty() ? m_list->currentItem() : selected.front();
    m_selectedRow = item ? m_list->indexOfTopLevelItem(item) : -1;
    m_navigate->setEnabled(m_model.CanNavigate(m_selectedRow));
}

void CErrorListDlg::OnNavigate()
{
    const auto target = m_model.Target(m_selectedRow);
    if (!target)
        return;
    emit navigateRequested(target->databaseID, target->reference);
    if (m_propertyScreen && m_propertyScreen(*target, this))
        return;
    ShowMessageBox(NoScreenMessage(LookUpItemNames(*target)), {}, MB_OK);
}
