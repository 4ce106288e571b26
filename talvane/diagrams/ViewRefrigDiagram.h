// The refrigeration tab of the Water-Side HVAC module: the scrolling and
// zooming frame of the plant diagram with its background colour, and no
// equipment drawn on it.
#pragma once

#include "talvane/uikit/WindowMessage.h"
#include "talvane/workspace/ViewMainTab.h"

#include <QAbstractScrollArea>

namespace talvane::diagrams {

// Registers the view as the refrigeration tab of the Water-Side HVAC module.
void RegisterRefrigerationDiagramTab();

} // namespace talvane::diagrams

class CViewRefrigDiagram : public QAbstractScrollArea, public talvane::workspace::MainTabPage
{
    Q_OBJECT
public:
    explicit CViewRefrigDiagram(QWidget* parent = nullptr);

    void OnInitialUpdate();
    bool BlackBackground() const { return m_black; }
    double Zoom() const { return m_zoom; }
    QSize LogicalExtent() const { return m_logical; }
    // Prints the (empty) canvas on a white page.
    void Print(QPainter& painter, const QRect& page);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void TakeWindowExtent();

    QSize m_logical{300, 300};
    QSize m_device{150, 150};
    double m_zoom = 1.0;
    bool m_black = true;
    bool m_fitPending = true;
    talvane::MessageMap m_messages;
};
