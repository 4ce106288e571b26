/*
 * Keeps an empty canvas in the same background colour as the plant diagram. The view tracks a
 * logical extent, taken from its own window, and a zoom set on the first paint. It shares the
 * project's rebuild flag with the plant diagram and answers it by measuring the window again.
 */
#include "talvane/diagrams/ViewRefrigDiagram.h"

#include "talvane/diagrams/ViewCompDiagram.h"
#include "talvane/diagrams/ZonePanes.h"

#include "talvane/services/FrameMessages.h"
#include "talvane/services/OpenProject.h"
#include "talvane/services/SharedDisplay.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace talvane;
using namespace talvane::diagrams;

void talvane::diagrams::RegisterRefrigerationDiagramTab()
{
    workspace::RegisterMainTab(
        workspace::MainTabKind::RefrigerationDiagram,
        [](QWidget* parent, int) -> QWidget* {
            auto* view = new CViewRefrigDiagram(parent);
            view->OnInitialUpdate();
            return view;
        },
        workspace::ModuleBit(workspace::kModuleWaterHVAC));
}

CViewRefrigDiagram::CViewRefrigDiagram(QWidget* parent) : QAbstractScrollArea(parent)
{
    m_black = WaterBackgroundBlack();
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Answered without any work, since no component is drawn that could be highlighted.
    m_messages.on(kActiveObjectChangedMessage, [](quintptr, qintptr) -> qintptr { return 1; });
    OnPrintMessages(
        m_messages, QStringLiteral("Refrigeration Equipment"), [this](QPainter& p, const QRect& r) { Print(p, r); });
}

bool CViewRefrigDiagram::event(QEvent* event)
{
    if (m_messages.dispatch(event))
        return true;
    return QAbstractScrollArea::event(event);
}

void CViewRefrigDiagram::OnInitialUpdate()
{
    if (shell::OpenProject* doc = shell::CurrentProject())
        doc->SetWaterSideDiagramRebuild(false);
    TakeWindowExtent();
}

void CViewRefrigDiagram::TakeWindowExtent()
{
    // A view without a size yet keeps the previous extent, 300 x 300 to begin with.
    if (width() > 0 && height() > 0)
        m_logical = size();
    m_device = QSize(static_cast<int>(m_zoom * m_logical.width()), static_cast<int>(m_zoom * m_logical.height()));
}

void CViewRefrigDiagram::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), m_black ? Qt::black : Qt::white);
    if (m_fitPending) {
        m_fitPending = false;
        // The zoom makes the logical width fill the viewport: a viewport of 285 over a width of
        // 300 gives 0.95.
        if (m_logical.width() > 0)
            m_zoom = double(viewport()->width()) / m_logical.width();
        return;
    }
    if (shell::OpenProject* doc = shell::CurrentProject(); doc && doc->WaterSideDiagramRebuild()) {
        // Lowered here too, so whichever of the two tabs paints first uses up the flag.
        doc->SetWaterSideDiagramRebuild(false);
        TakeWindowExtent();
    }
}

void CViewRefrigDiagram::Print(QPainter& painter, const QRect& page) { painter.fillRect(page, Qt::white); }

void CViewRefrigDiagram::mousePressEvent(QMouseEvent* event)
{
    // Right presses stop here, and contextMenuEvent likewise swallows the menu request.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CViewRefrigDiagram::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }
