/*
 * Runs two dialogs on a CAD drawing: one links a drawing file to the active floor and edits its
 * units and placement, the other switches its layers on and off. Edits in the first go from the
 * widgets through m_model to the drawing and the project's store, and ShowMembers carries them
 * back. Layer ticks act on the drawing at once and are undone from m_switches on cancel. Both
 * dialogs ask whether a change to shared diagram data is for the active floor only, and make the
 * floor's own copy before the change is stored. In both, m_busy keeps handlers from reacting to
 * changes the code makes itself.
 */
#include "talvane/planview/DlgAcadProp.h"

#include "talvane/planview/CADFileLinks.h"
#include "talvane/planview/DiagramData.h"
#include "talvane/planview/PlanViewMath.h"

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

QString uiString(int group, int index, const char* fallback)
{
    // A null or empty table entry gives the fallback, so a caption is not left blank when a
    // fallback text is passed.
    const char* text = GetUIString(group, index);
    return QString::fromUtf8(text && *text ? text : fallback);
}

DrawingFileChooser& chooserSlot()
{
    // Built on first use and shared by the setter and ChooseDrawingFile; an empty function means
    // the ordinary file dialog is shown.
    static DrawingFileChooser chooser;
    return chooser;
}

// Up to ten significant digits without trailing zeros: 12.5 stays "12.5" and 1/3 becomes
// "0.3333333333".
QString numberText(double v) { return QString::number(v, 'g', 10); }

// The finite number in an edit; none when it holds none.
std::optional<double> numberIn(const QLineEdit* edit)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// The names of the floors sharing the active floor's diagram data and the
// active floor's place among them.
std::vector<std::string> sharingFloors(const DiagramDataModel& model, int floor, int& activeIndex)
{
    // Stays -1 when the floor has no diagram data or is not among the sharers;
    // AskModifyOnlyActiveFloor then asks nothing.
    activeIndex = -1;
    const auto diagram = model.FloorDiagData(floor);
    if (!diagram)
        return {};
    std::vector<std::string> names;
    for (int f : GetFloorsUsingDiagData(model, *diagram)) {
        // The size before the push is the index the active floor's name is about to get.
        if (f == floor)
            activeIndex = static_cast<int>(names.size());
        names.push_back(model.FloorName(f));
    }
    return names;
}

}

namespace talvane::planview {

// Hands back the previous chooser so that a caller can put it back afterwards. Passing an empty
// one brings the file dialog back.
DrawingFileChooser SetDrawingFileChooser(DrawingFileChooser chooser)
{
    DrawingFileChooser old = std::move(chooserSlot());
    chooserSlot() = std::move(chooser);
    return old;
}

QString ChooseDrawingFile(QWidget* parent, const QString& caption)
{
    // An installed chooser replaces the dialog entirely and does not receive the caption.
    if (chooserSlot())
        return chooserSlot()(parent);
    return QFileDialog::getOpenFileName(parent, caption.isEmpty() ? QObject::tr("Open Drawing File") : caption,
        QString(), QObject::tr("DXF files (*.dxf);;DWG files (*.dwg);;All files (*)"));
}

std::string LocateDrawing(const std::string& missingPath)
{
    const char* format = GetUIString(12, 25);
    std::string question = format && *format ? format : "The drawing file %s was not found.  Look for it?";
    // The path is put in by text replacement, not by a printf call, so percent signs in it do no
    // harm. A format without %s is shown as it is, without the path.
    if (const auto at = question.find("%s"); at != std::string::npos)
        question.replace(at, 2, missingPath);
    if (ShowMessageBox(question, {}, mbox::kYesNo | mbox::kIconQuestion) != reply::kYes)
        return {};
    return ChooseDrawingFile(nullptr, QObject::tr("Find Drawing File")).toStdString();
}

// Returns a reference to the pointer, so the same call both installs and reads the model. It is
// null until set, and both dialogs then skip the question about shared data.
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

CDlgAcadProp::CDlgAcadProp(quillet::CadDrawing* drawing, PlanDrawingHost* plan, QWidget* parent)
    : QDialog(parent), m_model(drawing), m_drawing(drawing), m_view(plan)
{
    setObjectName("CDlgAcadProp");
    setWindowTitle(tr("CAD Drawing Properties"));
    if (m_drawing) {
        // A dialog without a plan host, or whose host does not edit project floors, gets the
        // wizard's text.
        const bool wizard = !m_view || !m_view->EditsProjectFloors();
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
    // Units are added in numeric order, so a row's index is its unit number. ShowMembers and
    // ValidateAndStore depend on that.
    for (int unit = 0; unit < kDrawingUnitCount; ++unit)
        m_unitsCombo->addItem(tr(DrawingUnitName(unit)));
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
    // The azimuth cannot be typed here, yet its text is still parsed with the other numbers when
    // the dialog stores.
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
    // Close stores too: accept validates and writes as Apply does, and keeps the dialog open on a
    // refusal.
    connect(close, &QPushButton::clicked, this, &CDlgAcadProp::accept);
    // activated is emitted for the user's choices, not for changes made in code, so refilling the
    // combo does not start a file change.
    connect(m_fileCombo, &QComboBox::activated, this, [this](int) { OnSelectCADFile(); });

    ShowMembers();
    FillCADFileCombo();
}

QString CDlgAcadProp::UnitTypeText() const { return m_unitTypeLabel->text(); }
QString CDlgAcadProp::InformationText() const { return m_info->text(); }

void CDlgAcadProp::ShowMembers()
{
    m_unitTypeLabel->setText(QString::fromUtf8(m_model.UnitTypeText().c_str()));
    m_valueEdit->setText(numberText(m_model.UnitValue()));
    m_unitsCombo->setCurrentIndex(m_model.UnitIndex());
    m_originXEdit->setText(numberText(m_model.OriginX()));
    m_originYEdit->setText(numberText(m_model.OriginY()));
    m_azimuthEdit->setText(numberText(m_model.Azimuth()));
}

// -1 stands for no active floor; callers test for floor >= 0 before using the session drawing or
// the diagram data.
int CDlgAcadProp::ActiveFloor() const { return m_view ? m_view->ActiveFloorReference() : -1; }

// Rebuilds the list and selects the active floor's drawing. Row 0 is "none", row 1 opens a file,
// and the drawings follow from row 2, so the first entry has index 2. Each row carries its meaning
// as item data, because the row number alone does not give the store index.
void CDlgAcadProp::FillCADFileCombo()
{
    m_fileCombo->clear();
    m_fileCombo->addItem(uiString(15, 0, "- none -"), kNoCADFileEntry);
    // The project's drawing components by index, then the drawings read
    // this session that have none (a floor without diagram data keeps its
    // drawing for the session only).
    CADFileStore* store = ProjectCADFileLinks().store;
    std::vector<std::string> sessionNames;
    if (m_view)
        for (const auto& drawing : m_view->SessionDrawings())
            sessionNames.push_back(drawing->componentName());
    const std::vector<DrawingFileEntry> entries = DrawingFileEntries(store, sessionNames);
    m_fileCombo->addItem(
        entries.empty() ? uiString(47, 3, "- open a drawing file -") : uiString(47, 4, "- open another drawing file -"),
        kNewCADFileEntry);
    const int floor = ActiveFloor();
    const std::string current =
        CurrentFloorDrawing(store, floor, m_view && floor >= 0 ? m_view->SessionDrawingOfFloor(floor) : std::string());
    // Falls back to the "none" row when the floor has no drawing or its name is not in the list.
    int selected = 0;
    for (const DrawingFileEntry& entry : entries) {
        m_fileCombo->addItem(QString::fromStdString(entry.name), entry.data);
        if (!current.empty() && entry.name == current)
            selected = m_fileCombo->count() - 1;
    }
    m_fileCombo->setCurrentIndex(selected);
    // Remembers the entry now in force; OnSelectCADFile passes it on with the new choice to decide
    // whether to ask, assign or open.
    m_lastItemData = m_fileCombo->itemData(selected).toInt();
}

// Shows the reason and moves the focus to the field at fault. It returns false in every case, so
// ValidateAndStore can return its result directly.
bool CDlgAcadProp::Refuse(const PlacementRefusal& refusal)
{
    ShowMessageBox(refusal.message, {}, mbox::kOk | mbox::kIconWarning);
    QWidget* field = m_valueEdit;
    switch (refusal.field) {
    case PlacementField::Value:
        field = m_valueEdit;
        break;
    case PlacementField::Units:
        field = m_unitsCombo;
        break;
    case PlacementField::OriginX:
        field = m_originXEdit;
        break;
    case PlacementField::OriginY:
        field = m_originYEdit;
        break;
    case PlacementField::Azimuth:
        field = m_azimuthEdit;
        break;
    }
    field->setFocus();
    // The units field is a combo box, so the cast gives null for it and its text is not selected.
    if (auto* edit = qobject_cast<QLineEdit*>(field); edit && refusal.selectAll)
        edit->selectAll();
    return false;
}

// Checks the numbers, then the unit, and writes last, so a refused entry never reaches the drawing
// or the store. False means the user has been told and the dialog must stay open.
bool CDlgAcadProp::ValidateAndStore()
{
    const TypedPlacement typed{
        numberIn(m_azimuthEdit), numberIn(m_originXEdit), numberIn(m_originYEdit), numberIn(m_valueEdit)};
    if (const auto refusal = m_model.TakeNumbers(typed))
        return Refuse(*refusal);
    // Without a drawing, or with one that has no layers, there is nothing to store: the unit is
    // not checked and the call succeeds.
    if (!m_drawing || m_drawing->GetNumLayers() == 0)
        return true;
    // The unit box is editable, so typed text is looked up without regard to case. Text that
    // matches no unit gives -1, which TakeUnit has to judge.
    if (const auto refusal =
            m_model.TakeUnit(m_unitsCombo->findText(m_unitsCombo->currentText(), Qt::MatchFixedString)))
        return Refuse(*refusal);
    if (!m_model.Write(*m_drawing, ProjectCADFileLinks().store, ProjectCADFileLinks().projectPath)) {
        ShowMessageBox("The drawing's units and placement could not be stored in its component " +
                m_drawing->componentName() + ".",
            {}, mbox::kOk | mbox::kIconError);
        return false;
    }
    return true;
}

void CDlgAcadProp::OnApply()
{
    if (!ValidateAndStore())
        return;
    if (m_view)
        m_view->RequestGeometryRedraw();
}

void CDlgAcadProp::accept()
{
    if (ValidateAndStore()) {
        if (m_view)
            m_view->RequestGeometryRedraw();
        QDialog::accept();
    }
}

// True means the active floor now has its own copy. False with cancelled unset means the change
// may go ahead on the diagram data as it stands, either because the user chose all floors or
// because there was nothing to ask. Callers must look at cancelled first, since it also comes with
// false.
bool CDlgAcadProp::AskActiveFloorOnly(const std::string& changeText, bool* cancelled)
{
    *cancelled = false;
    DiagramDataModel* model = ProjectDiagramData();
    const int floor = ActiveFloor();
    if (!model || !m_view || !m_view->EditsProjectFloors() || floor < 0)
        return false;
    int active = -1;
    const auto names = sharingFloors(*model, floor, active);
    int answer = reply::kNo;
    if (!AskModifyOnlyActiveFloor(&answer, changeText, names, active))
        return false;
    if (answer == reply::kCancel) {
        *cancelled = true;
        return false;
    }
    // A failed copy is treated as a cancel; going on would change the floors the user wanted to
    // leave alone.
    if (answer == reply::kYes && !MakeFloorDiagDataUnique(*model, floor)) {
        ShowMessageBox("The active floor could not be given diagram data of its own; nothing was changed.", {},
            mbox::kOk | mbox::kIconError);
        *cancelled = true;
        return false;
    }
    return answer == reply::kYes;
}

// Handles a choice in three stages: settle who is affected, assign the entry or open a file, then
// attach the floor's drawing to the plan again. m_busy spans all of it, because the message boxes
// and the file dialog run their own event loops.
void CDlgAcadProp::OnSelectCADFile()
{
    if (m_busy)
        return;
    m_busy = true;
    const int row = m_fileCombo->currentIndex();
    if (row >= 0) {
        const int d = m_fileCombo->itemData(row).toInt();
        const DrawingFileChoice choice = DrawingFileChoiceOf(d, m_lastItemData);
        if (choice.askActiveFloorOnly) {
            bool cancelled = false;
            // The return value is not needed: on Yes the floor already names its own copy, and the
            // assignment below goes through the floor.
            AskActiveFloorOnly("The CAD file assignment being changed is assigned to the active floor", &cancelled);
            if (cancelled) {
                // The combo already shows the rejected choice; refilling puts it back on the
                // drawing still in force.
                FillCADFileCombo();
                m_busy = false;
                return;
            }
        }
        CADFileStore* store = ProjectCADFileLinks().store;
        const int floor = ActiveFloor();
        if (choice.assign) {
            m_lastItemData = d;
            // The "none" row has a display text of its own, so an empty name is passed in its
            // place.
            const std::string name = d == kNoCADFileEntry ? std::string() : m_fileCombo->itemText(row).toStdString();
            if (!AssignFloorDrawing(store, floor, d, name)) {
                ShowMessageBox("The drawing could not be assigned to the active floor's diagram data.", {},
                    mbox::kOk | mbox::kIconError);
            } else if (m_view) {
                m_view->AssignSessionDrawing(floor, name);
                CADPlacement p;
                // Item data within 0 to NumCADFiles() - 1 is a component index whose stored
                // placement can be shown. Otherwise the values come from the session drawing of
                // that name, if there is one.
                if (store && d >= 0 && d < store->NumCADFiles() && store->Placement(d, p)) {
                    m_model.TakeStoredPlacement(p);
                    ShowMembers();
                } else if (const quillet::CadDrawing* found = m_view->FindSessionDrawing(name)) {
                    m_model.TakeSessionDrawing(*found);
                    ShowMembers();
                }
            }
        }
        if (choice.open && m_view) {
            const QString path = ChooseDrawingFile(this);
            if (!path.isEmpty() && m_view->OpenDrawingFile(path.toStdString())) {
                m_drawing = m_view->AttachedDrawing();
                m_model.TakeOpenedDrawing(*m_drawing);
                ShowMembers();
                // Stores the opened drawing's units and placement at once, through the same checks
                // as the button. ShowMembers must run first, because OnApply reads the edits.
                OnApply();
            }
            // Also runs when the file dialog was cancelled, so that the combo does not stay on the
            // "open" row.
            FillCADFileCombo();
        }
    }
    if (m_view) {
        m_view->AttachFloorDrawing();
        // Attaching may change which drawing the plan shows, so the pointer is fetched again
        // before later edits write through it.
        m_drawing = m_view->AttachedDrawing();
        m_view->RepaintPlan();
    }
    m_busy = false;
}

// ---- Drawing layers ------------------------------------------------------------

CDlgAcadLayerList::CDlgAcadLayerList(quillet::CadDrawing* drawing, PlanDrawingHost* plan, QWidget* parent)
    : QDialog(parent), m_drawing(drawing), m_view(plan)
{
    setObjectName("CDlgAcadLayerList");
    setWindowTitle(tr("CAD Drawing Layers"));
    auto* top = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels({tr("Name"), tr("Num Entities"), tr("Visible"), tr("Layer#")});
    const int average = fontMetrics().averageCharWidth();
    // Widths are given for an average character of 7 pixels and scaled to the font: at 14 pixels
    // the name column is 600 wide. Multiplying before dividing keeps the integer result from being
    // cut too early.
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
    // Until this is set the change handlers return at once, so building the list neither switches
    // layers nor starts a flash.
    m_initialised = true;
}

void CDlgAcadLayerList::FillLayerList()
{
    // The old value is restored at the end rather than false, because OnResetAll calls this while
    // it is busy itself.
    const bool busy = m_busy;
    m_busy = true;
    m_list->clear();
    // Must come before the rows are made: they follow the order of Layers(), and SetRowVisible
    // later passes a row number back to m_switches.
    m_switches.Read(m_drawing);
    for (int row = 0; row < static_cast<int>(m_switches.Layers().size()); ++row) {
        const int i = m_switches.Layers()[std::size_t(row)];
        const quillet::CadLayer* layer = m_drawing->GetLayer(i);
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, QString::fromStdString(layer->GetName()));
        item->setText(1, QString::number(layer->GetNumEntities()));
        item->setText(3, QString::number(i));
        // The row and the layer index may differ, so handlers take the layer from here and not
        // from the row.
        item->setData(0, Qt::UserRole, i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, layer->IsVisible() ? Qt::Checked : Qt::Unchecked);
        item->setText(2, layer->IsVisible() ? tr("Visible") : tr("Invisible"));
    }
    m_busy = busy;
}

int CDlgAcadLayerList::NumToggled() const { return m_switches.NumToggled(); }

void CDlgAcadLayerList::StopFlash()
{
    if (m_view)
        m_view->StopFlashingLayers();
}

// Gives the host the layers of the selected rows and starts the flash. With nothing selected the
// list is empty and m_flashedLayer becomes -1. Callers stop the running flash first.
void CDlgAcadLayerList::StartFlashOfSelection()
{
    if (!m_view)
        return;
    std::vector<int> layers;
    for (auto* item : m_list->selectedItems())
        layers.push_back(item->data(0, Qt::UserRole).toInt());
    m_view->SetFlashedLayers(layers);
    m_flashedLayer = layers.empty() ? -1 : layers.front();
    m_view->StartFlashingLayers();
    m_view->RepaintPlan();
}

// Writing the text raises itemChanged again; the caller sets m_busy, or the handler would be
// entered a second time.
void CDlgAcadLayerList::SetRowVisible(QTreeWidgetItem* item, bool visible)
{
    m_switches.Switch(m_drawing, m_list->indexOfTopLevelItem(item), visible);
    item->setText(2, visible ? tr("Visible") : tr("Invisible"));
}

void CDlgAcadLayerList::OnLayerItemChanged(QTreeWidgetItem* item, int column)
{
    // The tick box is in column 0, so changes to the other columns are not a switch of the layer.
    if (m_busy || !m_initialised || column != 0 || !item)
        return;
    quillet::CadLayer* layer = m_drawing ? m_drawing->GetLayer(item->data(0, Qt::UserRole).toInt()) : nullptr;
    const bool ticked = item->checkState(0) == Qt::Checked;
    // itemChanged also reports changes other than the tick; if the layer already agrees with it,
    // there is nothing to do.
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
    // The button's label is the only record of which way it acts next. It is compared with the
    // same translated text that is set below, so the two must stay identical.
    const bool select = m_selectAll->text() == tr("&Select All Layers");
    // Keeps OnSelectionChanged from restarting the flash during the change; it is started once at
    // the end.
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
    // m_busy is left unset here on purpose: the layers are switched by OnLayerItemChanged, which
    // each changed tick sets off.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
    m_checkAll->setText(check ? tr("&Un-Check All Layers") : tr("&Check All Layers"));
    StartFlashOfSelection();
}

void CDlgAcadLayerList::OnResetAll()
{
    StopFlash();
    m_busy = true;
    // Restoring comes before refilling, because FillLayerList takes the ticks from the layers'
    // present visibility.
    RestoreInitialVisibility();
    FillLayerList();
    // The selection handler is held off by m_busy, so the host's flashed layers have to be emptied
    // by hand.
    if (m_view)
        m_view->SetFlashedLayers({});
    m_list->clearSelection();
    m_selectAll->setText(tr("&Select All Layers"));
    m_checkAll->setText(tr("&Check All Layers"));
    m_busy = false;
    if (m_view)
        m_view->RepaintPlan();
}

void CDlgAcadLayerList::accept()
{
    StopFlash();
    const int n = NumToggled();
    // With no layer toggled there is nothing to ask or store.
    if (!m_drawing || n == 0)
        return QDialog::accept();
    DiagramDataModel* model = ProjectDiagramData();
    const int floor = m_view ? m_view->ActiveFloorReference() : -1;
    if (model && m_view && m_view->EditsProjectFloors() && floor >= 0) {
        int active = -1;
        const auto names = sharingFloors(*model, floor, active);
        int answer = reply::kNo;
        if (AskModifyOnlyActiveFloor(&answer, ToggledLayersChangeText(n), names, active)) {
            if (answer == reply::kCancel) {
                // Cancel undoes the switches already made on the drawing and closes the dialog as
                // rejected. The base class is called directly, since the restoring is done.
                RestoreInitialVisibility();
                return QDialog::reject();
            }
            // The copy is made before StoreLayerSwitches below. Unlike the file dialog, a failed
            // copy does not stop the change; the user is warned and the switches are stored.
            if (answer == reply::kYes && !MakeFloorDiagDataUnique(*model, floor))
                ShowMessageBox("The active floor could not be given diagram data of its own; the layers are "
                               "changed for every floor that shares it.",
                    {}, mbox::kOk | mbox::kIconWarning);
        }
    }
    if (m_view) {
        m_view->StoreLayerSwitches();
        m_view->RepaintPlan();
    }
    QDialog::accept();
}

void CDlgAcadLayerList::RestoreInitialVisibility()
{
    m_switches.Restore(m_drawing);
    if (m_view)
        m_view->RepaintPlan();
}

// Ticks take effect on the drawing immediately, so leaving without Done has to put them back.
// QDialog also calls this for Escape and for the window's close button.
void CDlgAcadLayerList::reject()
{
    StopFlash();
    RestoreInitialVisibility();
    QDialog::reject();
}
