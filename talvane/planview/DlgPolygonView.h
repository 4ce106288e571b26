// The window in which a shell's custom footprint or custom thermal zones are
// drawn over the plan view: the view with its two tool bars, the zone
// buttons in zone editing, and Done.
#pragma once

#include "talvane/planview/View2DGeometry.h"

#include <QDialog>

#include <map>
#include <memory>

class QAction;
class QPushButton;
class QToolBar;

class CDlgPolygonView : public QDialog
{
    Q_OBJECT
public:
    // mode: 0 a plain view, 1 the custom footprint, 2 custom zones.
    CDlgPolygonView(talvane::planview::CDocumentGeometry& document, talvane::planview::GeometrySourceFactory sources,
        const QString& caption, QWidget* parent, int mode,
        std::shared_ptr<talvane::planview::WizardPolygonData> wizard);

    CView2DGeometry* View() const { return m_view; }
    int Mode() const { return m_mode; }
    // The tool bar action of a command (null when the mode has none).
    QAction* Action(int command) const;
    QPushButton* CreateZoneButton() const { return m_createZone; }
    QPushButton* DeleteZoneButton() const { return m_deleteZone; }
    QToolBar* ToolBar() const { return m_bar1; }

    // A new zone becomes the edited one (at most 200).
    void CreateZone();
    // Deletes the edited zone; the one before it becomes the edited one.
    void DeleteZone();
    // Done: leaves edit mode, asking about unsaved changes (Cancel stays).
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RunCommand(int command);
    void UpdateButtons();

    int m_mode = 0;
    bool m_started = false;
    CView2DGeometry* m_view = nullptr;
    std::shared_ptr<talvane::planview::WizardPolygonData> m_wizard;
    std::map<int, QAction*> m_actions;
    QPushButton* m_createZone = nullptr;
    QPushButton* m_deleteZone = nullptr;
    QPushButton* m_done = nullptr;
    QToolBar* m_bar1 = nullptr;
};
