// The dialogs of the drawing under the plan: "CAD Drawing Properties" picks
// the drawing the active floor's diagram data uses, opens a new drawing file
// and sets the drawing's units, scale, origin and azimuth; "CAD Drawing
// Layers" lists the drawing's layers with their entity counts, switches them
// on and off and makes the selected ones flash in the plan view.
#pragma once

#include "platform/quillet/CadDrawing.h"

#include <QDialog>

#include <functional>
#include <vector>

class CView2DGeometry;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace talvane::planview {

class DiagramDataModel;

// Item data of the file list's first two entries.
inline constexpr int kNoCADFileEntry = 9997;
inline constexpr int kNewCADFileEntry = 9998;
// Item data of a drawing read this session without a component: this less
// its place among the document's drawings.
inline constexpr int kSessionDrawingEntry = -100;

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
    CDlgAcadProp(quillet::CadDrawing* drawing, CView2DGeometry* view, QWidget* parent);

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
    double m_azimuth = 0.0;
    double m_originX = 0.0;
    double m_originY = 0.0;
    QString m_unitType;
    double m_value = 1.0;
    int m_unitIndex = 1;
    int m_lastItemData = -1;
    quillet::CadDrawing* m_drawing = nullptr;
    CView2DGeometry* m_view = nullptr;
    bool m_busy = false;
};

class CDlgAcadLayerList : public QDialog
{
    Q_OBJECT
public:
    CDlgAcadLayerList(quillet::CadDrawing* drawing, CView2DGeometry* view, QWidget* parent);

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
    CView2DGeometry* m_view = nullptr;
    std::vector<int> m_initialVisible;
    std::vector<int> m_toggled;
};
