#include "talvane/planview/DlgAcadProp.h"

#include "talvane/planview/CADFileLinks.h"
#include "talvane/planview/DiagramData.h"
#include "talvane/planview/View2DGeometry.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace talvane::planview;

namespace {

const char* const kUnitNames[4] = {"inches", "feet", "centimeters", "meters"};
const char* const kUnitTypes[6] = {"", "Type of Units: Scientific", "Type of Units: Decimal",
    "Type of Units: Engineering", "Type of Units: Architectural", "Type of Units: Fractional"};

QString uiString(int group, int index, const char* fallback)
{
    const char* text = GetUIString(group, index);
    return QString::fromUtf8(text && *text ? text : fallback);
}

DrawingFileChooser& chooserSlot()
{
    static DrawingFileChooser chooser;
    return chooser;
}

QString numberText(double v) { return QString::number(v, 'g', 10); }

// The number in an edit; false (with the standard message, focus on the
// edit) when it is not one or lies outside [low, high].
bool readNumber(QLineEdit* edit, double low, double high, double& out)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        ShowMessageBox("Please enter a number.", {}, MB_OK | MB_ICONEXCLAMATION);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    if (v < low || v > high) {
        ShowMessageBox(
            ("Please enter a number between " + numberText(low) + " and " + numberText(high) + ".").toStdString(), {},
            MB_OK | MB_ICONEXCLAMATION);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    out = v;
    return true;
}

// The names of the floors sharing the active floor's diagram data and the
// active floor's place among them.
std::vector<std::string> sharingFloors(const DiagramDataModel& model, int floor, int& activeIndex)
{
    activeIndex = -1;
    const auto diagram = model.FloorDiagData(floor);
    if (!diagram)
        return {};
    std::vector<std::string> names;
    for (int f : GetFloorsUsingDiagData(model, *diagram)) {
        if (f == floor)
            activeIndex = static_cast<int>(names.size());
        names.push_back(model.FloorName(f));
    }
    return names;
}

}

namespace talvane::planview {

DrawingFileChooser SetDrawingFileChooser(DrawingFileChooser chooser)
{
    DrawingFileChooser old = std::move(chooserSlot());
    chooserSlot() = std::move(chooser);
    return old;
}

QString ChooseDrawingFile(QWidget* parent, const QString& caption)
{
    if (chooserSlot())
        return chooserSlot()(parent);
    return QFileDialog::getOpenFileName(parent, caption.isEmpty() ? QObject::tr("Open Drawing File") : caption,
        QString(), QObject::tr("DXF files (*.dxf);;DWG files (*.dwg);;All files (*)"));
}

std::string LocateDrawing(const std::string& missingPath)
{
    const char* format = GetUIString(12, 25);
    std::string question = format && *format ? format : "The drawing file %s was not found.  Look for it?";
    if (const auto at = question.find("%s"); at != std::string::npos)
        question.replace(at, 2, missingPath);
    if (ShowMessageBox(question, {}, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return {};
    return ChooseDrawingFile(nullptr, QObject::tr("Find Drawing File")).toStdString();
}

DiagramDataModel*& ProjectDiagramData()
{
    static DiagramDataModel* model = nullptr;
    return model;
}

std::string ToggledLayersChangeText(int n)
{
    if (n == 1)
        return "The toggled CAD drawing layer corresponds to the active floor";
    return "The " + std::to_string(n) + " toggled CAD drawing layers correspond to the active floor";
}

}

// ---- Drawing properties --------------------------------------------------------

CDlgAcadProp::CDlgAcadProp(quillet::CadDrawing* drawing, CView2DGeometry* view, QWidget* parent)
    : QDialog(parent), m_unitType(kUnitTypes[1]), m_drawing(drawing), m_view(view)
{
    setObjectName("CDlgAcadProp");
    setWindowTitle(tr("CAD Drawing Properties"));
    if (m_drawing) {
        const bool wizard = !m_view || m_view->EditKind() != kEditBDL;
        m_azimuth = m_drawing->azimuth();
        m_originX = m_drawing->originX();
        m_originY = m_drawing->originY();
        m_unitIndex = std::clamp(m_drawing->unitIndex(), 0, 3);
        const int type = m_drawing->unitType();
        if (type >= 1 && type <= 5)
            m_unitType = kUnitTypes[type];
        if (m_drawing->scale() > 0.0)
            m_value = DrawingUnitsValue(m_unitIndex, m_drawing->scale());
        m_info = new QLabel(wizard ? uiString(47, 1, "") : uiString(47, 2, ""), this);
    } else {
        m_info = new QLabel(tr("Establish a link between the current shell and a drawing file by selecting from the "
                               "list of options above."),
            this);
    }
    m_info->setWordWrap(true);

    auto* top = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(tr("CAD Drawing File:"), this));
    m_fileCombo = new QComboBox(this);
    m_fileCombo->setMinimumContentsLength(30);
    fileRow->addWidget(m_fileCombo, 1);
    top->addLayout(fileRow);
    top->addWidget(m_info);

    auto* settings = new QGroupBox(tr("CAD Drawing Settings"), this);
    auto* grid = new QGridLayout(settings);
    m_unitTypeLabel = new QLabel(settings);
    grid->addWidget(m_unitTypeLabel, 0, 0, 1, 3);
    m_unitLabel = new QLabel(tr("1 CAD Unit = "), settings);
    grid->addWidget(m_unitLabel, 1, 0);
    m_valueEdit = new QLineEdit(settings);
    grid->addWidget(m_valueEdit, 1, 1);
    m_unitsCombo = new QComboBox(settings);
    m_unitsCombo->setEditable(true);
    for (const char* name : kUnitNames)
        m_unitsCombo->addItem(tr(name));
    grid->addWidget(m_unitsCombo, 1, 2);
    top->addWidget(settings);

    auto* placement = new QGroupBox(tr("Drawing placement in relation to building model"), this);
    auto* form = new QGridLayout(placement);
    form->addWidget(new QLabel(tr("Drawing origin in Building Model Units:"), placement), 0, 0, 1, 4);
    form->addWidget(new QLabel(tr("X:"), placement), 1, 0);
    m_originXEdit = new QLineEdit(placement);
    form->addWidget(m_originXEdit, 1, 1);
    form->addWidget(new QLabel(tr("Y:"), placement), 1, 2);
    m_originYEdit = new QLineEdit(placement);
    form->addWidget(m_originYEdit, 1, 3);
    form->addWidget(new QLabel(tr("Azimuth in respect to the building model:"), placement), 2, 0, 1, 2);
    m_azimuthEdit = new QLineEdit(placement);
    m_azimuthEdit->setEnabled(false);
    form->addWidget(m_azimuthEdit, 2, 2, 1, 2);
    top->addWidget(placement);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* apply = new QPushButton(tr("&Apply"), this);
    auto* close = new QPushButton(tr("Close"), this);
    close->setDefault(true);
    buttons->addWidget(apply);
    buttons->addWidget(close);
    top->addLayout(buttons);
    connect(apply, &QPushButton::clicked, this, &CDlgAcadProp::OnApply);
    connect(close, &QPushButton::clicked, this, &CDlgAcadProp::accept);
    connect(m_fileCombo, &QComboBox::activated, this, [this](int) { OnSelectCADFile(); });

    ShowMembers();
    FillCADFileCombo();
}

QString CDlgAcadProp::UnitTypeText() const { return m_unitTypeLabel->text(); }
QString CDlgAcadProp::InformationText() const { return m_info->text(); }

void CDlgAcadProp::ShowMembers()
{
    m_unitTypeLabel->setText(m_unitType);
    m_valueEdit->setText(numberText(m_value));
    m_unitsCombo->setCurrentIndex(m_unitIndex);
    m_originXEdit->setText(numberText(m_originX));
    m_originYEdit->setText(numberText(m_originY));
    m_azimuthEdit->setText(numberText(m_azimuth));
}

int CDlgAcadProp::ActiveFloor() const
{
    auto* floor = m_view ? m_view->Document().ActiveFloorObject() : nullptr;
    return floor ? floor->reference : -1;
}

void CDlgAcadProp::FillCADFileCombo()
{
    m_fileCombo->clear();
    m_fileCombo->addItem(uiString(15, 0, "- none -"), kNoCADFileEntry);
    // The project's drawing components by index, then the drawings read
    // this session that have none (a floor without diagram data keeps its
    // drawing for the session only).
    std::vector<std::pair<std::string, int>> entries;
    CADFileStore* store = ProjectCADFileLinks().store;
    if (store)
        for (int i = 0; i < store->NumCADFiles(); ++i)
            entries.emplace_back(store->Name(i), i);
    if (m_view) {
        const auto& drawings = m_view->Document().Drawings();
        for (int k = 0; k < static_cast<int>(drawings.size()); ++k) {
            const std::string& name = drawings[k]->componentName();
            if (std::none_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; }))
                entries.emplace_back(name, kSessionDrawingEntry - k);
        }
    }
    m_fileCombo->addItem(
        entries.empty() ? uiString(47, 3, "- open a drawing file -") : uiString(47, 4, "- open another drawing file -"),
        kNewCADFileEntry);
    const int floor = ActiveFloor();
    std::string current = m_view && floor >= 0 ? m_view->Document().DrawingOfFloor(floor) : std::string();
    if (current.empty() && store && floor >= 0)
        current = store->FloorCADFile(floor);
    int selected = 0;
    for (const auto& [name, data] : entries) {
        m_fileCombo->addItem(QString::fromStdString(name), data);
        if (!current.empty() && name == current)
            selected = m_fileCombo->count() - 1;
    }
    m_fileCombo->setCurrentIndex(selected);
    m_lastItemData = m_fileCombo->itemData(selected).toInt();
}

bool CDlgAcadProp::ValidateAndStore()
{
    double azimuth = 0, x = 0, y = 0, value = 0;
    if (!readNumber(m_azimuthEdit, -360.0, 360.0, azimuth))
        return false;
    bool ok = false;
    x = m_originXEdit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(x))
        return readNumber(m_originXEdit, -kMaxCoordinate, kMaxCoordinate, x);
    y = m_originYEdit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(y))
        return readNumber(m_originYEdit, -kMaxCoordinate, kMaxCoordinate, y);
    // The value is checked for being positive before its range, so that 0
    // gets the message that says what is wrong.
    value = m_valueEdit->text().trimmed().toDouble(&ok);
    if (ok && std::isfinite(value) && !(value > 0.0)) {
        ShowMessageBox("The number of CAD drawing units must be positive.", {}, MB_OK | MB_ICONEXCLAMATION);
        m_valueEdit->setFocus();
        return false;
    }
    if (!readNumber(m_valueEdit, 1e-6, 10000000.0, value))
        return false;
    m_azimuth = azimuth;
    m_originX = x;
    m_originY = y;
    m_value = value;
    if (!m_drawing || m_drawing->GetNumLayers() == 0)
        return true;
    const int unit = m_unitsCombo->findText(m_unitsCombo->currentText(), Qt::MatchFixedString);
    if (unit < 0 || unit > 3) {
        ShowMessageBox("Please specify a unit type for the CAD drawing units.", {}, MB_OK | MB_ICONEXCLAMATION);
        m_unitsCombo->setFocus();
        return false;
    }
    m_unitIndex = unit;
    m_drawing->setScale(DrawingScaleFromUnits(unit, value));
    m_drawing->setUnitIndex(unit);
    m_drawing->setOrigin(x, y);
    m_drawing->setAzimuth(azimuth);
    if (CADFileStore* store = ProjectCADFileLinks().store) {
        const int index = FindCADFileComponent(*store, m_drawing->componentName());
        if (index >= 0 && !store->SetPlacement(index, {unit, value, x, y, azimuth})) {
            ShowMessageBox("The drawing's units and placement could not be stored in its component " +
                    m_drawing->componentName() + ".",
                {}, MB_OK | MB_ICONERROR);
            return false;
        }
        if (index >= 0 && ProjectCADFileLinks().projectPath)
            StoreCADFilePath(
                *store, m_drawing->GetPathFileName(), ProjectCADFileLinks().projectPath(), m_drawing->componentName());
    }
    return true;
}

void CDlgAcadProp::OnApply()
{
    if (!ValidateAndStore())
        return;
    if (m_view)
        talvane::PostMessage(m_view, talvane::msg::kRedrawGeometryView, 0, 0);
}

void CDlgAcadProp::accept()
{
    if (ValidateAndStore()) {
        if (m_view)
            talvane::PostMessage(m_view, talvane::msg::kRedrawGeometryView, 0, 0);
        QDialog::accept();
    }
}

bool CDlgAcadProp::AskActiveFloorOnly(const std::string& changeText, bool* cancelled)
{
    *cancelled = false;
    DiagramDataModel* model = ProjectDiagramData();
    const int floor = ActiveFloor();
    if (!model || !m_view || m_view->EditKind() != kEditBDL || floor < 0)
        return false;
    int active = -1;
    const auto names = sharingFloors(*model, floor, active);
    int answer = IDNO;
    if (!AskModifyOnlyActiveFloor(&answer, changeText, names, active))
        return false;
    if (answer == IDCANCEL) {
        *cancelled = true;
        return false;
    }
    if (answer == IDYES && !MakeFloorDiagDataUnique(*model, floor)) {
        ShowMessageBox("The active floor could not be given diagram data of its own; nothing was changed.", {},
            MB_OK | MB_ICONERROR);
        *cancelled = true;
        return false;
    }
    return answer == IDYES;
}

void CDlgAcadProp::OnSelectCADFile()
{
    if (m_busy)
        return;
    m_busy = true;
    const int row = m_fileCombo->currentIndex();
    if (row >= 0) {
        const int d = m_fileCombo->itemData(row).toInt();
        if (d != m_lastItemData || d == kNewCADFileEntry) {
            bool cancelled = false;
            AskActiveFloorOnly("The CAD file assignment being changed is assigned to the active floor", &cancelled);
            if (cancelled) {
                FillCADFileCombo();
                m_busy = false;
                return;
            }
        }
        CADFileStore* store = ProjectCADFileLinks().store;
        const int floor = ActiveFloor();
        if (d != m_lastItemData && d != kNewCADFileEntry) {
            m_lastItemData = d;
            const std::string name = d == kNoCADFileEntry ? std::string() : m_fileCombo->itemText(row).toStdString();
            // A floor with diagram data keeps its drawing in the building
            // database; one without keeps it for the session.
            const bool inDatabase = store && d > kSessionDrawingEntry && store->FloorHasDiagramData(floor);
            const bool assigned = floor >= 0 && (!inDatabase || store->SetFloorCADFile(floor, name));
            if (!assigned) {
                ShowMessageBox(
                    "The drawing could not be assigned to the active floor's diagram data.", {}, MB_OK | MB_ICONERROR);
            } else if (m_view) {
                m_view->Document().AssignDrawingToFloor(floor, name);
                CADPlacement p;
                if (store && d >= 0 && d < store->NumCADFiles() && store->Placement(d, p)) {
                    m_unitIndex = std::clamp(p.scaleUnits, 0, 3);
                    m_value = p.scaleValue;
                    m_originX = p.originX;
                    m_originY = p.originY;
                    m_azimuth = p.azimuth;
                    ShowMembers();
                } else if (const int k = m_view->Document().FindCADFile(name); k >= 0) {
                    const quillet::CadDrawing& drawing = *m_view->Document().Drawings()[k];
                    m_unitIndex = std::clamp(drawing.unitIndex(), 0, 3);
                    m_value = DrawingUnitsValue(m_unitIndex, drawing.scale());
                    m_originX = drawing.originX();
                    m_originY = drawing.originY();
                    m_azimuth = drawing.azimuth();
                    ShowMembers();
                }
            }
        }
        if (d == kNewCADFileEntry && m_view) {
            const QString path = ChooseDrawingFile(this);
            if (!path.isEmpty() && m_view->OpenCADDrawing(path)) {
                m_drawing = m_view->Drawing();
                m_originX = m_drawing->originX();
                m_originY = m_drawing->originY();
                m_unitIndex = std::clamp(m_drawing->unitIndex(), 0, 3);
                m_azimuth = m_drawing->azimuth();
                const int type = m_drawing->unitType();
                m_unitType = type >= 1 && type <= 5 ? kUnitTypes[type] : kUnitTypes[1];
                m_value = DrawingUnitsValue(m_unitIndex, m_drawing->scale());
                ShowMembers();
                OnApply();
            }
            FillCADFileCombo();
        }
    }
    if (m_view) {
        m_view->AttachCADDrawing();
        m_drawing = m_view->Drawing();
        m_view->viewport()->update();
    }
    m_busy = false;
}

// ---- Drawing layers ------------------------------------------------------------

CDlgAcadLayerList::CDlgAcadLayerList(quillet::CadDrawing* drawing, CView2DGeometry* view, QWidget* parent)
    : QDialog(parent), m_drawing(drawing), m_view(view)
{
    setObjectName("CDlgAcadLayerList");
    setWindowTitle(tr("CAD Drawing Layers"));
    auto* top = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels({tr("Name"), tr("Num Entities"), tr("Visible"), tr("Layer#")});
    const int average = fontMetrics().averageCharWidth();
    m_list->setColumnWidth(0, 300 * average / 7);
    m_list->setColumnWidth(1, 90 * average / 7);
    m_list->setColumnWidth(2, 70 * average / 7);
    m_list->setColumnHidden(3, true);
    m_list->setMinimumWidth(480 * average / 7);
    top->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    m_selectAll = new QPushButton(tr("&Select All Layers"), this);
    m_checkAll = new QPushButton(tr("&Un-Check All Layers"), this);
    auto* reset = new QPushButton(tr("&Reset All"), this);
    auto* done = new QPushButton(uiString(14, 0, "&Done"), this);
    done->setDefault(true);
    buttons->addWidget(m_selectAll);
    buttons->addWidget(m_checkAll);
    buttons->addWidget(reset);
    buttons->addStretch(1);
    buttons->addWidget(done);
    top->addLayout(buttons);
    connect(m_selectAll, &QPushButton::clicked, this, &CDlgAcadLayerList::OnSelectAllLayers);
    connect(m_checkAll, &QPushButton::clicked, this, &CDlgAcadLayerList::OnCheckAllLayers);
    connect(reset, &QPushButton::clicked, this, &CDlgAcadLayerList::OnResetAll);
    connect(done, &QPushButton::clicked, this, &CDlgAcadLayerList::accept);
    connect(m_list, &QTreeWidget::itemChanged, this, &CDlgAcadLayerList::OnLayerItemChanged);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CDlgAcadLayerList::OnSelectionChanged);
    if (m_drawing)
        FillLayerList();
    m_initialised = true;
}

void CDlgAcadLayerList::FillLayerList()
{
    const bool busy = m_busy;
    m_busy = true;
    m_list->clear();
    m_initialVisible.clear();
    for (int i = 0; m_drawing && i < m_drawing->GetNumLayers(); ++i) {
        const quillet::CadLayer* layer = m_drawing->GetLayer(i);
        if (!layer || layer->GetNumEntities() == 0)
            continue;
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, QString::fromStdString(layer->GetName()));
        item->setText(1, QString::number(layer->GetNumEntities()));
        item->setText(3, QString::number(i));
        item->setData(0, Qt::UserRole, i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, layer->IsVisible() ? Qt::Checked : Qt::Unchecked);
        item->setText(2, layer->IsVisible() ? tr("Visible") : tr("Invisible"));
        m_initialVisible.push_back(layer->IsVisible() ? 1 : 0);
    }
    m_toggled.assign(m_initialVisible.size(), 0);
    m_busy = busy;
}

int CDlgAcadLayerList::NumToggled() const
{
    int n = 0;
    for (int t : m_toggled)
        n += t;
    return n;
}

void CDlgAcadLayerList::StopFlash()
{
    if (m_view)
        m_view->StopLayerFlash();
}

void CDlgAcadLayerList::StartFlashOfSelection()
{
    if (!m_view)
        return;
    std::vector<int> layers;
    for (auto* item : m_list->selectedItems())
        layers.push_back(item->data(0, Qt::UserRole).toInt());
    m_view->FlashLayers() = layers;
    m_flashedLayer = layers.empty() ? -1 : layers.front();
    m_view->StartLayerFlash();
    m_view->viewport()->update();
}

void CDlgAcadLayerList::SetRowVisible(QTreeWidgetItem* item, bool visible)
{
    const int row = m_list->indexOfTopLevelItem(item);
    if (quillet::CadLayer* layer = m_drawing ? m_drawing->GetLayer(item->data(0, Qt::UserRole).toInt()) : nullptr)
        layer->SetVisibleFlag(visible);
    if (row >= 0 && row < static_cast<int>(m_toggled.size()))
        m_toggled[row] = m_toggled[row] ? 0 : 1;
    item->setText(2, visible ? tr("Visible") : tr("Invisible"));
}

void CDlgAcadLayerList::OnLayerItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_busy || !m_initialised || column != 0 || !item)
        return;
    quillet::CadLayer* layer = m_drawing ? m_drawing->GetLayer(item->data(0, Qt::UserRole).toInt()) : nullptr;
    const bool ticked = item->checkState(0) == Qt::Checked;
    if (!layer || layer->IsVisible() == ticked)
        return;
    m_busy = true;
    SetRowVisible(item, ticked);
    m_busy = false;
    StopFlash();
    StartFlashOfSelection();
}

void CDlgAcadLayerList::OnSelectionChanged()
{
    if (m_busy || !m_initialised)
        return;
    StopFlash();
    StartFlashOfSelection();
}

void CDlgAcadLayerList::OnSelectAllLayers()
{
    StopFlash();
    const bool select = m_selectAll->text() == tr("&Select All Layers");
    m_busy = true;
    if (select)
        m_list->selectAll();
    else
        m_list->clearSelection();
    m_busy = false;
    m_selectAll->setText(select ? tr("&De-Select All Layers") : tr("&Select All Layers"));
    StartFlashOfSelection();
}

void CDlgAcadLayerList::OnCheckAllLayers()
{
    StopFlash();
    const bool check = m_checkAll->text() == tr("&Check All Layers");
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
    m_checkAll->setText(check ? tr("&Un-Check All Layers") : tr("&Check All Layers"));
    StartFlashOfSelection();
}

void CDlgAcadLayerList::OnResetAll()
{
    StopFlash();
    m_busy = true;
    RestoreInitialVisibility();
    FillLayerList();
    if (m_view)
        m_view->FlashLayers().clear();
    m_list->clearSelection();
    m_selectAll->setText(tr("&Select All Layers"));
    m_checkAll->setText(tr("&Check All Layers"));
    m_busy = false;
    if (m_view)
        m_view->viewport()->update();
}

void CDlgAcadLayerList::accept()
{
    StopFlash();
    const int n = NumToggled();
    if (!m_drawing || n == 0)
        return QDialog::accept();
    DiagramDataModel* model = ProjectDiagramData();
    auto* floorObject = m_view ? m_view->Document().ActiveFloorObject() : nullptr;
    if (model && m_view && m_view->EditKind() == kEditBDL && floorObject) {
        int active = -1;
        const auto names = sharingFloors(*model, floorObject->reference, active);
        int answer = IDNO;
        if (AskModifyOnlyActiveFloor(&answer, ToggledLayersChangeText(n), names, active)) {
            if (answer == IDCANCEL) {
                RestoreInitialVisibility();
                return QDialog::reject();
            }
            if (answer == IDYES && !MakeFloorDiagDataUnique(*model, floorObject->reference))
                ShowMessageBox("The active floor could not be given diagram data of its own; the layers are "
                               "changed for every floor that shares it.",
                    {}, MB_OK | MB_ICONWARNING);
        }
    }
    if (m_view) {
        m_view->RecordLayerFlags();
        m_view->viewport()->update();
    }
    QDialog::accept();
}

void CDlgAcadLayerList::RestoreInitialVisibility()
{
    // The layers as the dialog found them: the project's flags may not
    // cover a drawing read this session.
    for (int row = 0; row < m_list->topLevelItemCount() && row < static_cast<int>(m_initialVisible.size()); ++row)
        if (quillet::CadLayer* layer =
                m_drawing ? m_drawing->GetLayer(m_list->topLevelItem(row)->data(0, Qt::UserRole).toInt()) : nullptr)
            layer->SetVisibleFlag(m_initialVisible[row] != 0);
    if (m_view)
        m_view->viewport()->update();
}

void CDlgAcadLayerList::reject()
{
    StopFlash();
    RestoreInitialVisibility();
    QDialog::reject();
}
