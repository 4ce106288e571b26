// The dialogs of the drawing under the plan: "CAD Drawing Properties" picks
// the drawing the active floor's diagram data uses, opens a new drawing file
// and sets the drawing's units, scale, origin and azimuth; "CAD Drawing
// Layers" lists the drawing's layers with their entity counts, switches them
// on and off and makes the selected ones flash in the plan view. Both show
// DrawingPropertiesModel and forward what is typed and chosen to it; the
// plan is reached through PlanDrawingHost.
#pragma once

#include "platform/quillet/CadDrawing.h"
#include "talvane/planview/DrawingPropertiesModel.h"
#include "talvane/planview/PlanDrawingHost.h"

#include <QDialog>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace talvane::planview {

class DiagramDataModel;

// How the properties dialog asks for a drawing file (tests answer it): the
// path chosen, empty when cancelled.
using DrawingFileChooser = std::function<QString(QWidget* parent)>;
DrawingFileChooser SetDrawingFileChooser(DrawingFileChooser chooser);
// The file dialog of the drawing files, with a preview of the one selected.
QString ChooseDrawingFile(QWidget* parent, const QString& caption = {});

// Asks whether to look for a drawing missing at missingPath and, on Yes,
// for the file: its path, empty when passed over.
std::string LocateDrawing(const std::string& missingPath);

// The diagram data of the project's floors, for the question whether a
// change is meant for the active floor only (none: no question is asked).
DiagramDataModel*& ProjectDiagramData();

// The question's text for n toggled layers.
std::string ToggledLayersChangeText(int n);

}

class CDlgAcadProp : public QDialog
{
    Q_OBJECT
public:
    CDlgAcadProp(quillet::CadDrawing* drawing, talvane::planview::PlanDrawingHost* plan, QWidget* parent);

    // Reads the fields into the drawing and its CADFile component; false
    // (with a message, nothing stored) when a field is not acceptable.
    bool ValidateAndStore();
    void OnApply();
    void OnSelectCADFile();
    void FillCADFileCombo();

    quillet::CadDrawing* Drawing() const { return m_drawing; }
    QComboBox* FileCombo() const { return m_fileCombo; }
    QComboBox* UnitsCombo() const { return m_unitsCombo; }
    QLineEdit* ValueEdit() const { return m_valueEdit; }
    QLineEdit* OriginXEdit() const { return m_originXEdit; }
    QLineEdit* OriginYEdit() const { return m_originYEdit; }
    QLineEdit* AzimuthEdit() const { return m_azimuthEdit; }
    QString UnitTypeText() const;
    QString InformationText() const;

    void accept() override;

private:
    void ShowMembers();
    // Says why the fields are not taken and puts the focus on the field;
    // false.
    bool Refuse(const talvane::planview::PlacementRefusal& refusal);
    int ActiveFloor() const;
    bool AskActiveFloorOnly(const std::string& changeText, bool* cancelled);

    QComboBox* m_fileCombo = nullptr;
    QComboBox* m_unitsCombo = nullptr;
    QLabel* m_unitTypeLabel = nullptr;
    QLabel* m_unitLabel = nullptr;
    QLineEdit* m_valueEdit = nullptr;
    QLineEdit* m_originXEdit = nullptr;
    QLineEdit* m_originYEdit = nullptr;
    QLineEdit* m_azimuthEdit = nullptr;
    QLabel* m_info = nullptr;
    talvane::planview::DrawingPropertiesModel m_model;
    int m_lastItemData = -1;
    quillet::CadDrawing* m_drawing = nullptr;
    talvane::planview::PlanDrawingHost* m_view = nullptr;
    bool m_busy = false;
};

class CDlgAcadLayerList : public QDialog
{
    Q_OBJECT
public:
    CDlgAcadLayerList(quillet::CadDrawing* drawing, talvane::planview::PlanDrawingHost* plan, QWidget* parent);

    void FillLayerList();
    void OnSelectAllLayers();
    void OnCheckAllLayers();
    void OnResetAll();
    QTreeWidget* List() const { return m_list; }
    QPushButton* SelectAllButton() const { return m_selectAll; }
    QPushButton* CheckAllButton() const { return m_checkAll; }
    int NumToggled() const;

    void accept() override;
    void reject() override;

private:
    void OnLayerItemChanged(QTreeWidgetItem* item, int column);
    void OnSelectionChanged();
    void StopFlash();
    void StartFlashOfSelection();
    void SetRowVisible(QTreeWidgetItem* item, bool visible);
    void RestoreInitialVisibility();

    QPushButton* m_checkAll = nullptr;
    QPushButton* m_selectAll = nullptr;
    QTreeWidget* m_list = nullptr;
    bool m_busy = false;
    bool m_initialised = false;
    int m_flashedLayer = -1;
    quillet::CadDrawing* m_drawing = nullptr;
    talvane::planview::PlanDrawingHost* m_view = nullptr;
    talvane::planview::LayerSwitches m_switches;
};
