// The button of one piece of air-side equipment in a diagram: its picture
// (or an empty frame when the equipment is not installed) with up to three
// labels beside it, which the owning view paints. A double click opens the
// property screen of the equipment; the context menu also installs or
// removes it by writing the values its install conditions name.
#pragma once

#include "talvane/diagrams/DiagramGeometry.h"

#include <QAbstractButton>
#include <QImage>

#include <string>

class QPainter;

class CQVCtrlIconBtn : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CQVCtrlIconBtn(QWidget* parent = nullptr);

    // Builds the button from an ICONBUTTON definition at the zooms; the
    // pairs its icon case and install conditions read are registered in
    // dependencies (when given). False when a picture is missing (the
    // button is kept and draws a placeholder in its place).
    bool CreateFromDefinition(QWidget* view, const CSKControl& definition, double xZoom, double yZoom,
        talvane::diagrams::DependencyLists* dependencies);

    // The command whose property screen opens when the definition's tab does
    // not name one (the owning view's: SYSTEM or ZONE).
    void SetFallbackCommand(int command) { m_fallbackCommand = command; }
    // The component the diagram draws (the system or zone shown): made the
    // active one before a property screen opens from the button.
    void SetOwnerReference(int reference) { m_ownerReference = reference; }

    int Border() const { return m_border; }
    bool Installed() const { return m_installed; }
    bool HasInstallData() const { return m_installRecord > 0; }
    void SetInstalled(bool installed);
    const std::string& BitmapName() const { return m_bitmapName; }
    const std::string& Label(int i) const { return m_labels[i]; }
    const std::string& UninstalledText(int i) const { return m_uninstalled[i]; }
    int PropertiesTab() const { return m_propertiesTab; }
    bool PicturesLoaded() const { return m_picturesLoaded; }

    // Paints the labels into the owner's painter (owner coordinates).
    void DrawLabels(QPainter& painter) const;
    // Paints the button and its labels into another painter at rect (for
    // printing: black frame, labels black on white, no uninstalled texts).
    void DrawIcon(QPainter& painter, const QRect& rect) const;

    // The Properties command: the equipment's property screen.
    void OpenProperties(int focusControl = 0);
    // The Install / Uninstall command.
    void ToggleInstall();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ApplyIconCase(const CSKControl& definition, talvane::diagrams::DependencyLists* dependencies);
    void LoadInstallInfo(int id, talvane::diagrams::DependencyLists* dependencies);
    void EvaluateInstalled();
    bool LoadPictures(int height, int width);
    void PaintFace(QPainter& painter, const QRect& rect, int scheme, bool focus, bool printing) const;

    int m_propertiesTab = 0;
    int m_border = 0;
    std::string m_statusText;
    double m_xZoom = 1.0;
    double m_yZoom = 1.0;
    std::string m_bitmapName;
    int m_labelPosition = 0;
    std::string m_labels[3];
    std::string m_uninstalled[3];
    int m_labelOffsetX = 0;
    int m_labelOffsetY = 0;
    bool m_installed = true;
    int m_installRecord = 0;
    int m_installedWhen = 1;
    CBtnInstallInfo m_info;
    int m_focusControl = 0;
    int m_fallbackCommand = 0;
    int m_ownerReference = 0;
    QImage m_image; // with the mask as its alpha
    QImage m_darkFrame;
    QImage m_lightFrame;
    bool m_picturesLoaded = false;
};
