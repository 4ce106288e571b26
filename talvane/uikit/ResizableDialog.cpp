/*
 * Lays out anchored controls in a resizable dialog and keeps its placement as text. The first show
 * runs OnInitDialog, where controls are registered with their margins, and only then do the size
 * limits take effect. Each later resize recomputes the control rectangles from those margins and
 * moves the gripper. When the program hides the dialog, the placement is written if saving was
 * enabled; reading it back is a separate call that first corrects the rectangle to the desktop.
 */
#include "talvane/uikit/ResizableDialog.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QSizeGrip>
#include <QStyle>

#include <charconv>
#include <cstdio>

namespace talvane {

std::string FormatPlacement(const WindowPlacement& p)
{
    // Six ints of at most 11 characters, five commas and the terminator need 72 bytes, so nothing
    // is cut off.
    char text[96];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d", p.left, p.top, p.right, p.bottom, p.showCommand, p.flags);
    return text;
}

// Spaces around the numbers are allowed, so "1, 2 ,3,4,5,6" parses. A missing or extra value,
// other trailing text or a number too large for int gives nothing.
std::optional<WindowPlacement> ParsePlacement(std::string_view text)
{
    int values[6] = {};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 6; ++i) {
        while (at < end && *at == ' ')
            ++at;
        const auto [next, error] = std::from_chars(at, end, values[i]);
        if (error != std::errc())
            return std::nullopt;
        at = next;
        while (at < end && *at == ' ')
            ++at;
        if (i < 5) {
            if (at == end || *at != ',')
                return std::nullopt;
            ++at;
        }
    }
    if (at != end)
        return std::nullopt;
    return WindowPlacement{values[0], values[1], values[2], values[3], values[4], values[5]};
}

// On an 800 x 600 desktop at the origin, a 200 x 100 rectangle at (700, 100) ends at 900 and is
// centred to (300, 250). One 900 wide becomes (10, 10) with size 780 x 550. The extra -1 is there
// because QRect's corner constructor takes an inclusive bottom-right point.
QRect CorrectPlacementRect(const QRect& rect, const QRect& desktop)
{
    // Right and bottom exclusive, as the placement text keeps them.
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    const int desktopRight = desktop.left() + desktop.width();
    const int desktopBottom = desktop.top() + desktop.height();
    if (rect.left() > desktop.left() && rect.top() > desktop.top() && right < desktopRight && bottom < desktopBottom)
        return rect;
    if (rect.width() > desktop.width() || rect.height() > desktop.height())
        return QRect(
            QPoint(desktop.left() + 10, desktop.top() + 10), QPoint(desktopRight - 10 - 1, desktopBottom - 40 - 1));
    return QRect(desktop.left() + (desktop.width() - rect.width()) / 2,
        desktop.top() + (desktop.height() - rect.height()) / 2, rect.width(), rect.height());
}

}

using namespace talvane;

CResizableDialog::CResizableDialog(QWidget* parent) : QDialog(parent)
{
    setSizeGripEnabled(false); // the gripper is ours
}

CResizableDialog::~CResizableDialog() = default;

int CResizableDialog::DoModal() { return exec() == QDialog::Accepted ? reply::kOk : reply::kCancel; }

bool CResizableDialog::OnInitDialog()
{
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    m_gripper = new QSizeGrip(this);
    m_gripper->resize(extent, extent);
    PlaceGripper();
    // Replaces any minimum set earlier, so a different one must be set after this base call.
    m_minTrack = size();
    m_initialised = true;
    return true;
}

void CResizableDialog::OnDestroy()
{
    if (m_savePlacement)
        SavePlacement(m_placementSection, m_placementEntry);
}

// Both show() and exec() arrive here. Initialisation waits until now because a virtual call from
// the constructor would not reach a derived OnInitDialog.
void CResizableDialog::setVisible(bool visible)
{
    // Initialised before the window first shows, so its size and place hold.
    if (visible && !m_initialised) {
        OnInitDialog();
        // The tracking sizes bind the user's sizing from now on; they do not
        // undo the size the initialisation gave the dialog.
        m_trackingActive = true;
        ApplyTrackSizes();
    }
    QDialog::setVisible(visible);
}

void CResizableDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Spontaneous hides come from the window system, for example on minimising, and don't count as
    // closing. A dialog that is shown and hidden again gets OnDestroy each time.
    if (m_initialised && !event->spontaneous())
        OnDestroy();
}

// Margins are taken from the present size, so the dialog must have its design size here. With
// width 400, a right edge at 390 anchored at 100 percent gets margin -10, and at width 500 the
// edge lands on 490. Null controls and those outside the dialog are ignored.
void CResizableDialog::AddAnchor(QWidget* control, Anchor topLeft, Anchor bottomRight, bool)
{
    if (!control || !isAncestorOf(control))
        return;
    if (bottomRight == kNoAnchor)
        bottomRight = topLeft;
    const int w = width();
    const int h = height();
    const QRect r(control->mapTo(this, QPoint(0, 0)), control->size());
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    m_layouts.push_back({control, topLeft, QPoint(r.left() - topLeft.x * w / 100, r.top() - topLeft.y * h / 100),
        bottomRight, QPoint(right - bottomRight.x * w / 100, bottom - bottomRight.y * h / 100)});
}

void CResizableDialog::ArrangeLayout()
{
    const int w = width();
    const int h = height();
    for (const Layout& layout : m_layouts) {
        // The pointer turns null when a control is deleted; its entry stays and is skipped.
        if (!layout.control)
            continue;
        // The same integer division as in AddAnchor, so at the registration size each control gets
        // exactly its original rectangle.
        const int left = layout.topLeftMargin.x() + w * layout.topLeft.x / 100;
        const int top = layout.topLeftMargin.y() + h * layout.topLeft.y / 100;
        const int right = layout.bottomRightMargin.x() + w * layout.bottomRight.x / 100;
        const int bottom = layout.bottomRightMargin.y() + h * layout.bottomRight.y / 100;
        // Controls inside frames are placed in their parent's coordinates.
        const QPoint origin = layout.control->parentWidget() == this
            ? QPoint(0, 0)
            : layout.control->parentWidget()->mapTo(this, QPoint(0, 0));
        const QRect target(QPoint(left, top) - origin, QSize(right - left, bottom - top));
        if (layout.control->geometry() != target)
            layout.control->setGeometry(target);
    }
    PlaceGripper();
}

void CResizableDialog::PlaceGripper()
{
    if (!m_gripper)
        return;
    m_gripperRect =
        QRect(width() - m_gripper->width(), height() - m_gripper->height(), m_gripper->width(), m_gripper->height());
    m_gripper->setGeometry(m_gripperRect);
    // A maximised dialog can't be dragged larger, so the gripper hides; raise() keeps it above
    // anchored controls in the corner.
    m_gripper->setVisible(m_showGripper && !isMaximized());
    m_gripper->raise();
}

// Asks isHidden() rather than isVisible(), so the answer also holds while the dialog itself is not
// on screen.
bool CResizableDialog::IsGripperShown() const { return m_gripper && !m_gripper->isHidden(); }

void CResizableDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Before initialisation, and with no control registered, there is nothing to arrange.
    if (m_initialised || !m_layouts.empty())
        ArrangeLayout();
}

void CResizableDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        PlaceGripper();
}

void CResizableDialog::ApplyTrackSizes()
{
    // Until the first show the limits are only recorded, and setVisible applies them after
    // initialisation.
    if (!m_trackingActive)
        return;
    if (m_minTrackSet)
        setMinimumSize(m_minTrack);
    if (m_maxTrackSet)
        setMaximumSize(m_maxTrack);
}

void CResizableDialog::SetMinTrackSize(const QSize& size)
{
    m_minTrack = size;
    m_minTrackSet = true;
    ApplyTrackSizes();
}

void CResizableDialog::SetMaxTrackSize(const QSize& size)
{
    m_maxTrack = size;
    m_maxTrackSet = true;
    ApplyTrackSizes();
}

void CResizableDialog::SetMaximizedRect(const QRect& rect)
{
    m_maximizedPosition = rect.topLeft();
    m_maximizedSize = rect.size();
    m_maximizedSet = true;
}

std::optional<QRect> CResizableDialog::MaximizedRect() const
{
    if (!m_maximizedSet)
        return std::nullopt;
    return QRect(m_maximizedPosition, m_maximizedSize);
}

void CResizableDialog::ShowSizeGrip(bool show)
{
    m_showGripper = show;
    PlaceGripper();
}

// Only arranges the saving; a dialog that wants its old place back must also call
// RestorePlacement.
void CResizableDialog::EnablePlacementSaving(const std::string& section, const std::string& entry)
{
    m_placementSection = section;
    m_placementEntry = entry;
    m_savePlacement = true;
}

QRect CResizableDialog::DesktopRect() const
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

WindowPlacement CResizableDialog::GetPlacement() const
{
    // While maximised or minimised, the normal rectangle is taken, so the saved text keeps the
    // size to return to.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    WindowPlacement p;
    p.left = normal.left();
    p.top = normal.top();
    p.right = normal.left() + normal.width();
    p.bottom = normal.top() + normal.height();
    p.showCommand = isMaximized() ? kShowMaximized : isMinimized() ? kShowMinimized : kShowNormal;
    return p;
}

void CResizableDialog::SetPlacement(const WindowPlacement& placement)
{
    // The normal rectangle is set before the maximised state so that leaving that state returns to
    // it.
    setGeometry(placement.rect());
    // A dialog is never brought back minimised: the user could not see it.
    if (placement.showCommand == kShowMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

bool CResizableDialog::SavePlacement(const std::string& section, const std::string& entry) const
{
    return WriteINIString(section, entry.c_str(), FormatPlacement(GetPlacement()).c_str());
}

bool CResizableDialog::RestorePlacement(const std::string& section, const std::string& entry)
{
    const std::string text = GetINIString(section, entry, "", false);
    const auto placement = ParsePlacement(text);
    if (text.empty() || !placement)
        return false;
    WindowPlacement corrected = *placement;
    // Judged against the screen the dialog is on now, so a place saved on another screen is moved
    // to this one. Only the rectangle changes; the show command is kept.
    const QRect r = CorrectPlacementRect(placement->rect(), DesktopRect());
    corrected.left = r.left();
    corrected.top = r.top();
    corrected.right = r.left() + r.width();
    corrected.bottom = r.top() + r.height();
    SetPlacement(corrected);
    return true;
}
