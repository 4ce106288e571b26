/*
 * Shows a component's properties in a table of name, value and status, and writes edited values
 * back through the BDX functions. Fill decides which property ids get a row, and ShowRow reads one
 * property and remembers the text it displayed. On OK, accept calls StoreValues, which compares
 * each cell with that remembered text, checks the changed ones and only then starts storing.
 * m_ids, m_shown and the table rows run in parallel, so one row index serves all three.
 */
#include "talvane/workspace/NUVBDBDialog.h"

#include "common/MessageBox.h"
#include "platform/corvane32/Corvane32.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdlib>

namespace {

enum Column { kPropertyColumn = 0, kValueColumn = 1, kStatusColumn = 2 };

// Only numbers and texts are typed in here; symbols and object references
// are chosen on the property screens.
bool Editable(int dataType) { return dataType == 0 || dataType == 1 || dataType == 3; }

// A status without a name of its own is shown by its number, for example "Status 7".
std::string StatusText(int status)
{
    switch (status) {
    case corvane::kStatusUndefined:
        return "Undefined";
    case corvane::kStatusProgramDefault:
        return "Program default";
    case corvane::kStatusUser:
        return "User defined";
    default:
        return "Status " + std::to_string(status);
    }
}

} // namespace

CNUVBDBDialog::CNUVBDBDialog(int component, int objectIndex, QWidget* parent, int numTabs,
    const std::string& screenName, const std::vector<long>& propertyIDs)
    : QDialog(parent), m_component(component), m_objectIndex(objectIndex), m_numTabs(numTabs), m_screenName(screenName)
{
    setObjectName(QStringLiteral("BDBDialog"));
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, 3, this);
    m_table->setHorizontalHeaderLabels({tr("Property"), tr("Value"), tr("Status")});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept() is virtual, so this connection reaches the override below, which stores the values
    // before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The rows must exist before the columns are fitted to their contents.
    Fill(propertyIDs);
    m_table->resizeColumnsToContents();
    resize(560, 400);
}

// Uses the given ids in their order. With an empty list it collects those of every property type
// the component has.
void CNUVBDBDialog::Fill(const std::vector<long>& propertyIDs)
{
    m_ids.clear();
    if (!propertyIDs.empty()) {
        m_ids = propertyIDs;
    } else {
        const int count = BDX_GetNumPropertyTypes(m_component);
        // Property types are numbered from 1, so the count itself is included.
        for (int p = 1; p <= count; ++p) {
            short status = 0;
            const BDPropertyType* type =
                BDX_GetPropertyTypeFromDBID(corvane::MakeDatabaseID(m_component, p, 0), &status);
            if (!type || type->dataType < 0)
                continue;
            // An array property gets one row per element with consecutive ids: firstID 40 with 3
            // values gives 40, 41 and 42. A count of 0 still gives one row.
            for (int e = 0; e < std::max<int>(1, type->numValues); ++e)
                m_ids.push_back(type->firstID + e);
        }
    }
    m_filling = true;
    m_table->setRowCount(static_cast<int>(m_ids.size()));
    // Sized before the loop because ShowRow writes its entry by index.
    m_shown.assign(m_ids.size(), {});
    for (int row = 0; row < static_cast<int>(m_ids.size()); ++row)
        ShowRow(row);
    m_filling = false;
}

// Also used to refresh a row after storing: setItem takes ownership of the new item and deletes
// the one it replaces.
void CNUVBDBDialog::ShowRow(int row)
{
    const long id = m_ids[static_cast<std::size_t>(row)];
    std::string name;
    BDX_DBIDToDBCompParamString(id, name);
    std::string value;
    int status = 0;
    BDX_SetDataStringAndStatus(id, value, status, 0, -1, -1, m_objectIndex, 0, 0, 0, 0);
    // The baseline by which StoreValues recognises an edit.
    m_shown[static_cast<std::size_t>(row)] = value;
    auto* nameItem = new QTableWidgetItem(QString::fromStdString(name));
    nameItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    auto* valueItem = new QTableWidgetItem(QString::fromStdString(value));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The cell opens for typing only if both the data type and the component allow it.
    if (Editable(BDX_GetBDDataType(id)) && BDX_GetCompIsEditable(id) != 0)
        flags |= Qt::ItemIsEditable;
    valueItem->setFlags(flags);
    auto* statusItem = new QTableWidgetItem(QString::fromStdString(StatusText(status)));
    statusItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    m_table->setItem(row, kPropertyColumn, nameItem);
    m_table->setItem(row, kValueColumn, valueItem);
    m_table->setItem(row, kStatusColumn, statusItem);
}

// Works in two passes, so a value that fails its check returns false before anything has been
// stored. Unchanged rows are skipped and keep their status.
bool CNUVBDBDialog::StoreValues()
{
    struct Edit
    {
        long id;
        int dataType;
        std::string text;
        long integer = 0;
        float real = 0.0f;
    };
    std::vector<Edit> edits;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const std::string text = m_table->item(row, kValueColumn)->text().trimmed().toStdString();
        if (text == m_shown[static_cast<std::size_t>(row)])
            continue;
        Edit edit{m_ids[static_cast<std::size_t>(row)], BDX_GetBDDataType(m_ids[static_cast<std::size_t>(row)]), text};
        std::string name;
        BDX_DBIDToDBCompParamString(edit.id, name);
        if (edit.dataType == 0 || edit.dataType == 1) {
            // strtod sets errno on overflow but does not clear it, so an old ERANGE would reject a
            // good number.
            errno = 0;
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            // The whole text must be a number: "12x" stops at the x and fails. For type 0 the
            // value must also equal its whole part, so "12.5" fails while "12.0" passes.
            if (text.empty() || end == text.c_str() || *end != '\0' || errno == ERANGE ||
                (edit.dataType == 0 && value != static_cast<double>(static_cast<long>(value)))) {
                ShowMessageBox(
                    name + ": '" + text + "' is not " + (edit.dataType == 0 ? "a whole number." : "a number."));
                return false;
            }
            std::string reason;
            // A result of 1 means out of range, and the reason then goes into the message.
            if (BDX_PerformRangeCheck(edit.id, value, 0, 0, m_objectIndex, 0, &reason) == 1) {
                ShowMessageBox(name + ": " + reason);
                return false;
            }
            edit.integer = static_cast<long>(value);
            edit.real = static_cast<float>(value);
        }
        edits.push_back(std::move(edit));
    }
    // Every value passed: store them all.
    for (const Edit& edit : edits) {
        int integer = static_cast<int>(edit.integer);
        float real = edit.real;
        std::string text = edit.text;
        // The pointer must match the data type: an int for 0, a float for 1 and a std::string for
        // the rest. The locals it points to live until the call is over.
        const void* value = edit.dataType == 0 ? static_cast<const void*>(&integer)
            : edit.dataType == 1               ? static_cast<const void*>(&real)
                                               : static_cast<const void*>(&text);
        if (BDX_SetBDData(edit.id, edit.dataType, value, 0, m_objectIndex, corvane::kStatusUser, 0, 1, nullptr) < 0) {
            std::string name;
            BDX_DBIDToDBCompParamString(edit.id, name);
            ShowMessageBox(name + ": the value could not be stored.");
            return false;
        }
    }
    // Reads everything back, since the status of the edited rows has changed. This also renews the
    // baseline, so the same edits are not stored twice.
    for (int row = 0; row < m_table->rowCount(); ++row)
        ShowRow(row);
    return true;
}

// If a value is refused, the dialog stays open with the typed texts in place for correction.
void CNUVBDBDialog::accept()
{
    if (StoreValues())
        QDialog::accept();
}
