/*
 * Builds and runs a scrollable bar of action buttons from one constant table, whose rows give each
 * button's texts, bitmaps, spacing, condition for being shown and the message its click posts. The
 * constructor creates the buttons once and connects each click to OnButtonClicked, which disables
 * the button and posts the row's message to the target. Each resize stretches the buttons to the
 * new width and then works out the content size and scroll steps again. Buttons are found by ID,
 * and one that was clicked stays disabled until EnableButton turns it on again.
 */
#include "talvane/workspace/ViewActionButtons.h"

#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/uikit/ButtonAction.h"
#include "talvane/uikit/ScreenMetrics.h"

#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>

#include <array>

using namespace talvane;
using namespace talvane::workspace;

namespace {

// Row order is the order from top to bottom. Each button uses its bitmap number and the one after
// it, so the numbers advance by two. IDs must stay unique, because the lookups by ID stop at the
// first match.
constexpr std::array<ActionButtonDef, 6> kButtons = {{
    {kButtonBuildingWizard, 0, 1, 511, 12, ActionButtonShown::WithWizards, msg::kStartWizard},
    {kButtonEEMWizard, 2, 3, 513, 0, ActionButtonShown::WithWizards, msg::kEEMRunWizard},
    {kButtonSimulate, 4, 5, 515, 12, ActionButtonShown::Always, msg::kPerformSimulation},
    {kButtonCompliance, 6, 7, 517, 0, ActionButtonShown::WithCompliance, msg::kPerformCompliance},
    {kButtonResults, 8, 9, 519, 12, ActionButtonShown::Always, msg::kResultsOutputMode},
    {kButtonComplianceReport, 10, 11, 521, 0, ActionButtonShown::WithCompliance, msg::kShowComplianceReport},
}};

// The wizards are not part of the program yet: their buttons are there but
// cannot be clicked until they are.
constexpr bool kWizardsAvailable = false;

// A null from GetUIString becomes an empty text; a button with an empty caption gets no tool tip.
QString uiString(int group, int index)
{
    const char* text = GetUIString(group, index);
    return text ? QString::fromUtf8(text) : QString();
}

bool shown(const ActionButtonDef& b, const ActionButtonOptions& options)
{
    switch (b.shown) {
    case ActionButtonShown::WithWizards:
        return options.wizards;
    case ActionButtonShown::WithCompliance:
        return options.compliance;
    case ActionButtonShown::Always:
        break;
    }
    return true;
}

} // namespace

namespace talvane::workspace {

// Covers every row, including those the options hide. The span refers to constant data that lives
// as long as the program.
std::span<const ActionButtonDef> ActionButtonTable() { return kButtons; }

ActionButtonOptions ReadActionButtonOptions()
{
    ActionButtonOptions options;
    options.wizards = GetINIInt("preferences", "EnableWizards", 1) != 0;
    options.compliance = GetINIInt("preferences", "EnableComplianceAnalysis", 1) != 0;
    options.toolTips = GetINIInt("preferences", "ShowToolTips", 1) != 0;
    return options;
}

} // namespace talvane::workspace

CViewActionButtons::CViewActionButtons(QWidget* parent) : CViewActionButtons(ReadActionButtonOptions(), parent) { }

CViewActionButtons::CViewActionButtons(const ActionButtonOptions& options, QWidget* parent)
    : QScrollArea(parent), m_options(options)
{
    RegisterActionButtonBitmaps();
    setFrameShape(QFrame::NoFrame);
    // The content must keep the size UpdateScrollSizes gives it; a resizable widget would be
    // fitted to the viewport by QScrollArea instead.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_content = new QWidget;
    m_content->setAutoFillBackground(true);
    m_content->setBackgroundRole(QPalette::Button);
    setWidget(m_content);
    viewport()->setBackgroundRole(QPalette::Button);
    // The buttons tell their window when they light up and when they are
    // drawn normal again; nothing here depends on it.
    m_messages.on(msg::kActionButtonActive, [](quintptr, qintptr) { return qintptr(0); });
    m_messages.on(msg::kActionButtonNormal, [](quintptr, qintptr) { return qintptr(0); });
    // The buttons exist from the start, so the frame can enable and disable
    // them before the bar is first shown; they follow the bar's width.
    CreateButtons();
}

void CViewActionButtons::CreateButtons()
{
    if (!m_pending)
        return;
    const ScreenTextMetrics m = GetScreenTextMetrics();
    const int w = m.averageCharWidth;
    const int h = m.textHeight;
    // Heights are stated for text 16 pixels high and scale with the font in whole pixels: a text
    // height of 20 gives buttons of 62 and a step of 64.
    const int buttonHeight = 50 * h / 16;
    const int step = buttonHeight + 2 * h / 16;
    int y = 0;
    for (const ActionButtonDef& b : kButtons) {
        // The gap is added before the check, so a hidden button still leaves its gap. With h = 16
        // the simulate button starts at y = 128 when the wizards are shown (12 + 2 * 52 + 12) and
        // at 24 when they are hidden.
        y += b.gapAbove * h / 16;
        if (!shown(b, m_options))
            continue;
        auto* button = new CButtonAction;
        const bool enabled = b.shown != ActionButtonShown::WithWizards || kWizardsAvailable;
        if (!button->Create(uiString(29, b.captionIndex), CButtonAction::kWsVisible,
                QRect(w, y, std::max(1, width() - 3 * w + 4 * w / 7), buttonHeight), m_content, b.id,
                uiString(29, b.secondIndex), b.bitmap, b.bitmap + 1, true, enabled)) {
            // A button that could not be created takes no step, so the next one moves up into its
            // place.
            delete button;
            continue;
        }
        if (m_options.toolTips && !button->GetCaption().isEmpty())
            button->setToolTip(enabled ? button->GetCaption() : tr("%1 (not available yet)").arg(button->GetCaption()));
        connect(button, &QAbstractButton::clicked, this, [this, id = b.id] { OnButtonClicked(id); });
        y += step;
    }
    m_minWidth = 80 * w / 7;
    m_contentHeight = y + 5 * h / 16;
    // Must be cleared before the call below, since UpdateScrollSizes returns at once while it is
    // set.
    m_pending = false;
    UpdateScrollSizes();
}

void CViewActionButtons::LayoutButtons()
{
    // The buttons reach from one character width at the left to a little
    // short of the right edge, never narrower than the minimum content.
    const int w = GetScreenTextMetrics().averageCharWidth;
    const int right = std::max(width() - 2 * w + 4 * w / 7, m_minWidth);
    for (auto* button : m_content->findChildren<CButtonAction*>(Qt::FindDirectChildrenOnly)) {
        QRect r = button->geometry();
        // QRect's right edge is inclusive, hence the - 1. With w = 7 and a bar 200 wide, right is
        // 190 and the button covers x = 7 to 189, the same 183 pixels CreateButtons computes.
        r.setRight(std::max(r.left(), right - 1));
        button->setGeometry(r);
    }
}

void CViewActionButtons::UpdateScrollSizes()
{
    if (m_pending)
        return;
    const ScreenTextMetrics m = GetScreenTextMetrics();
    const int w = m.averageCharWidth;
    const int h = m.textHeight;
    const int W = width();
    const int H = height();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int sv = extent;
    const int sh = extent;
    const int marginX = 4 * w / 7;
    const int marginY = 4 * h / 16;
    const int totalWidth = sv + marginX + m_minWidth < W - marginX - sv ? W - marginX - sv : sv + marginX + m_minWidth;
    // The larger of the needed height and the bar's height less a margin and a scroll bar's
    // extent. With h = 16, an extent of 16 and a content height of 353, a bar 300 high gets 373
    // and scrolls, while one 600 high gets 580 and does not.
    const int totalHeight =
        sh + marginY + m_contentHeight < H - marginY - sh ? H - marginY - sh : sh + marginY + m_contentHeight;
    m_total = QSize(totalWidth, totalHeight);
    m_content->resize(m_total);
    // A page is nine tenths of the bar, so part of the old view stays visible, and a single step
    // is an eighth of a page. These are set after the resize because QScrollArea sets its own page
    // step when its widget changes size.
    const int pageX = W * 9 / 10;
    const int pageY = H * 9 / 10;
    horizontalScrollBar()->setPageStep(std::max(1, pageX));
    horizontalScrollBar()->setSingleStep(std::max(1, pageX / 8));
    verticalScrollBar()->setPageStep(std::max(1, pageY));
    verticalScrollBar()->setSingleStep(std::max(1, pageY / 8));
}

CButtonAction* CViewActionButtons::Button(int id) const
{
    for (auto* button : m_content->findChildren<CButtonAction*>(Qt::FindDirectChildrenOnly))
        if (button->GetControlId() == id)
            return button;
    return nullptr;
}

// Returns true only when the state changed; an unknown ID, such as that of a hidden button, or a
// state already in place gives false. OnButtonClicked relies on this to drop repeated clicks.
bool CViewActionButtons::EnableButton(int id, bool enable)
{
    CButtonAction* button = Button(id);
    if (!button || button->isEnabled() == enable)
        return false;
    button->setEnabled(enable);
    return true;
}

bool CViewActionButtons::IsButtonEnabled(int id) const
{
    const CButtonAction* button = Button(id);
    return button && button->isEnabled();
}

QObject* CViewActionButtons::Target() const { return m_target; }

void CViewActionButtons::OnButtonClicked(int id)
{
    // A second click while the action runs finds the button disabled.
    if (!EnableButton(id, false))
        return;
    for (const ActionButtonDef& b : kButtons) {
        if (b.id != id)
            continue;
        // The building wizard: a project with wizard data starts its own
        // wizard (-1); without it a person would choose one first, which the
        // program does not offer yet, so the frame gets -1 as well.
        const qintptr lParam = id == kButtonBuildingWizard ? -1 : 0;
        PostMessage(Target(), b.message, 0, lParam);
        return;
    }
}

void CViewActionButtons::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Runs after the base class has handled the new size.
    LayoutButtons();
    UpdateScrollSizes();
}

bool CViewActionButtons::event(QEvent* event)
{
    // Registered messages are taken first; everything else goes on to QScrollArea.
    if (m_messages.dispatch(event))
        return true;
    return QScrollArea::event(event);
}
