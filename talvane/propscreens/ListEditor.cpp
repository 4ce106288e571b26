/*
 * Shows a list keyword as a one-line summary and edits its values in a modal dialog. The field
 * owns the ListValuesModel and the dialog works on that same object by reference, so changes are
 * committed one by one while the dialog is open and closing it undoes nothing. In the dialog, each
 * action commits through the model and then calls fill, which rebuilds the list, the value editor
 * and the button states from the model's values. Rows of the list and elements of the model share
 * the same zero-based numbers.
 */
#include "talvane/propscreens/ListEditor.h"

#include "common/MessageBox.h"
#include "formbook/Records.h"
#include "talvane/uikit/ScreenMetrics.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace talvane::propscreens;

// ---- The field -------------------------------------------------------------

CQVCtrlListValues::CQVCtrlListValues(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_summary = new QLineEdit(this);
    m_summary->setReadOnly(true);
    // The line edit receives its own mouse and key events, so the field has to filter them to open
    // the editor from there.
    m_summary->installEventFilter(this);
    m_button = new QToolButton(this);
    m_button->setText("...");
    m_button->setToolTip(tr("Edit the list"));
    row->addWidget(m_summary, 1);
    row->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, &CQVCtrlListValues::OpenEditor);
    m_common.AnswerMessages([this] { ReadValue(); }, [] { return 1; }, [] { return 0; }, [] { return false; });
}

CQVCtrlListValues::~CQVCtrlListValues() = default;

// Creates the model, so it has to succeed before Model() is used; ReadValue, OpenEditor and
// DatabaseId cope with a field that has no model yet.
bool CQVCtrlListValues::CreateFromDefinition(
    QWidget* parent, const CSKControl* definition, int originX, int originY, int defaultTopicHelpId)
{
    if (!definition)
        return false;
    m_common.Attach(
        this, parent, *definition, DefinitionRect(*definition, originX, originY), "list", defaultTopicHelpId);
    // Font and height are taken from this widget after Attach has been given the definition and
    // its rectangle.
    m_summary->setFont(font());
    m_button->setFixedWidth(height());
    m_model = std::make_unique<ListValuesModel>(
        definition->databaseId, definition->keywordType, definition->symbolType, definition->decimals, -1, false);
    ReadValue();
    show();
    return true;
}

long CQVCtrlListValues::DatabaseId() const { return m_model ? m_model->ElementId(0) : 0; }

QString CQVCtrlListValues::SummaryText() const { return m_summary->text(); }

void CQVCtrlListValues::ReadValue()
{
    if (!m_model)
        return;
    m_model->Read(HostOf(this));
    m_summary->setText(QString::fromStdString(m_model->Summary()));
    // setText leaves the cursor at the end, which would scroll a long summary past its count;
    // position 0 keeps the start in view.
    m_summary->setCursorPosition(0);
}

void CQVCtrlListValues::OpenEditor()
{
    if (!m_model)
        return;
    QString title = QString::fromStdString(m_common.definition ? m_common.definition->labelText : std::string());
    // The label's final colon is dropped for the window title, so "Values:" becomes "Values". An
    // empty result makes the dialog use its own title.
    if (title.endsWith(':'))
        title.chop(1);
    CDlgListValues editor(*m_model, title, this);
    editor.exec();
    // Read again however the dialog was closed, since its changes are already committed by then.
    ReadValue();
}

bool CQVCtrlListValues::event(QEvent* event)
{
    if (m_common.Dispatch(event))
        return true;
    return QWidget::event(event);
}

bool CQVCtrlListValues::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_summary) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            OpenEditor();
            // Returning true consumes the event, so the line edit does not handle the same double
            // click or key as well.
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2 || key == Qt::Key_Space) {
                OpenEditor();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- The editor ------------------------------------------------------------

CDlgListValues::CDlgListValues(ListValuesModel& model, const QString& title, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(title.isEmpty() ? tr("List Values") : title);
    setFont(talvane::GetAppFont(talvane::kFontStyleNormal));
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName("values");
    layout->addWidget(m_list, 1);

    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(new QLabel(tr("Value:"), this));
    // Just one of m_combo and m_edit is created and the other stays null; the later methods test
    // these pointers to choose between a position and a text.
    if (m_model.IsSymbolic()) {
        m_combo = new QComboBox(this);
        m_combo->setObjectName("value");
        valueRow->addWidget(m_combo, 1);
    } else {
        m_edit = new QLineEdit(this);
        m_edit->setObjectName("value");
        valueRow->addWidget(m_edit, 1);
        // Enter changes the selected element, or adds a value when no row is selected.
        connect(m_edit, &QLineEdit::returnPressed, this, [this] {
            if (m_list->currentRow() >= 0)
                ChangeSelected();
            else
                AddValue();
        });
    }
    layout->addLayout(valueRow);

    auto* buttons = new QHBoxLayout;
    m_change = new QPushButton(tr("&Change"), this);
    m_add = new QPushButton(tr("&Add"), this);
    m_remove = new QPushButton(tr("&Remove"), this);
    m_close = new QPushButton(tr("Close"), this);
    for (QPushButton* b : {m_change, m_add, m_remove, m_close}) {
        // Push buttons in a QDialog are auto-default, so without this Enter in the value field
        // would also click one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(m_change, &QPushButton::clicked, this, [this] { ChangeSelected(); });
    connect(m_add, &QPushButton::clicked, this, [this] { AddValue(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::currentRowChanged, this, [this] {
        showSelected();
        updateButtons();
    });
    resize(UnitsToX(300, CurrentUnitMetrics()), UnitsToY(340, CurrentUnitMetrics()));
    // Comes last because fill uses the list, the value editor and the buttons. The values are
    // those of the model's latest Read, so the caller must have read the list before.
    fill(m_model.Values().empty() ? -1 : 0);
}

void CDlgListValues::fill(int select)
{
    // Clearing and refilling would emit currentRowChanged for passing states. The signal is
    // blocked and its two follow-up calls are made once at the end.
    const QSignalBlocker block(m_list);
    m_list->clear();
    const auto& values = m_model.Values();
    // People see numbers from 1, while elements count from 0: element 0 appears as "1:  " and its
    // text.
    for (std::size_t i = 0; i < values.size(); ++i)
        m_list->addItem(QString("%1:  %2").arg(i + 1).arg(QString::fromStdString(values[i])));
    // The row is limited to the last one: 3 with two items selects row 1, and an empty list gives
    // -1, no selection.
    m_list->setCurrentRow(std::min(select, m_list->count() - 1));
    showSelected();
    updateButtons();
}

void CDlgListValues::showSelected()
{
    const int row = m_list->currentRow();
    // With no row selected, the editor stands for the element after the last, the one AddValue
    // would fill.
    const int element = row >= 0 ? row : static_cast<int>(m_model.Values().size());
    if (m_combo) {
        // The choices the element's own field would offer.
        BoundComboModel combo = m_model.ComboModel(element);
        if (row >= 0)
            combo.Read(HostOf(this));
        // m_items is replaced together with the box's entries, so that an index in the box is also
        // a position in m_items.
        m_items = combo.items;
        const QSignalBlocker block(m_combo);
        m_combo->clear();
        for (const ComboItem& item : m_items)
            m_combo->addItem(QString::fromStdString(item.text));
        m_combo->setCurrentIndex(row >= 0 ? combo.selected : -1);
    } else if (m_edit) {
        m_edit->setText(row >= 0 ? QString::fromStdString(m_model.Values()[static_cast<std::size_t>(row)]) : QString());
        m_edit->selectAll();
    }
}

void CDlgListValues::updateButtons()
{
    const bool selected = m_list->currentRow() >= 0;
    m_change->setEnabled(selected);
    m_remove->setEnabled(selected);
    m_add->setEnabled(static_cast<int>(m_model.Values().size()) < m_model.Capacity());
}

// The element may be an existing one or, from AddValue, the one just past the end. A combo box
// with nothing chosen has index -1 and commits nothing.
bool CDlgListValues::commitInto(int element)
{
    PropertyEditHost& host = HostOf(this);
    if (m_combo) {
        const int position = m_combo->currentIndex();
        if (position < 0 || position >= static_cast<int>(m_items.size()))
            return false;
        return m_model.SetChoice(element, position, host);
    }
    return m_model.SetText(element, m_edit->text().trimmed().toStdString(), host);
}

bool CDlgListValues::ChangeSelected()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return false;
    const bool done = commitInto(row);
    // Refilled even after a failed commit, which puts the stored value back into the editor.
    fill(row);
    return done;
}

bool CDlgListValues::AddValue()
{
    const int count = static_cast<int>(m_model.Values().size());
    // Room is made before the commit, since the list's block may have to be moved to take another
    // element.
    if (!m_model.MakeRoom()) {
        ShowMessageBox(tr("The list holds no more than %1 values.").arg(m_model.Capacity()).toStdString(),
            windowTitle().toStdString(), mbox::kOk | mbox::kIconWarning);
        return false;
    }
    if (m_combo) {
        // The new element's choices are those of an element after the last.
        const int position = m_combo->currentIndex();
        BoundComboModel combo = m_model.ComboModel(count);
        m_items = combo.items;
        if (position < 0 || position >= static_cast<int>(m_items.size()))
            return false;
    }
    // A successful commit is not enough: the list read back must also be one longer, so 3 values
    // have to become 4. The new element then has index 3, the old count, and is selected.
    const bool done = commitInto(count) && static_cast<int>(m_model.Values().size()) == count + 1;
    fill(done ? count : m_list->currentRow());
    return done;
}

bool CDlgListValues::RemoveSelected()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return false;
    const bool done = m_model.Remove(row, HostOf(this));
    // The selection stays at the same place or moves to the new last row: removing row 2 of three
    // selects row 1, and removing the only row selects none.
    fill(std::min(row, static_cast<int>(m_model.Values().size()) - 1));
    return done;
}
