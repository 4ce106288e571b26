// The action buttons of the project-tabs bar: a column of large buttons for
// the main steps of a wizard-driven project (building wizard, EEM run wizard,
// simulate, compliance analysis, results, compliance report). A button
// disables itself when clicked and posts its message to the main frame,
// which carries the action out and enables the button again.
#pragma once

#include "talvane/uikit/WindowMessage.h"

#include <QPointer>
#include <QScrollArea>
#include <QSize>

#include <span>

class CButtonAction;

namespace talvane::workspace {

// Button IDs, in column order.
inline constexpr int kButtonBuildingWizard = 1117;
inline constexpr int kButtonEEMWizard = 1118;
inline constexpr int kButtonSimulate = 1119;
inline constexpr int kButtonCompliance = 1120;
inline constexpr int kButtonResults = 1121;
inline constexpr int kButtonComplianceReport = 1122;

// When a button is shown.
enum class ActionButtonShown { Always, WithWizards, WithCompliance };

struct ActionButtonDef
{
    int id;
    int captionIndex; // UI string (29, captionIndex)
    int secondIndex; // UI string (29, secondIndex): the shorter caption
    int bitmap; // the active picture; the normal one is bitmap + 1
    int gapAbove; // in units of text height / 16
    ActionButtonShown shown;
    unsigned message; // posted to the frame
};

// The buttons in column order.
std::span<const ActionButtonDef> ActionButtonTable();

// Which optional buttons exist and whether tool tips show: [preferences]
// EnableWizards, EnableComplianceAnalysis and ShowToolTips (each default 1).
struct ActionButtonOptions
{
    bool wizards = true;
    bool compliance = true;
    bool toolTips = true;
};
ActionButtonOptions ReadActionButtonOptions();

// Draws and registers the buttons' pictures (resources 511 to 522: for each
// button its active picture, then its normal one). Later calls draw nothing
// again. Returns the number registered.
int RegisterActionButtonBitmaps();

} // namespace talvane::workspace

class CViewActionButtons : public QScrollArea
{
    Q_OBJECT
public:
    explicit CViewActionButtons(QWidget* parent = nullptr);
    CViewActionButtons(const talvane::workspace::ActionButtonOptions& options, QWidget* parent = nullptr);

    // 1 when the button's state changed, 0 when it is missing or already so.
    bool EnableButton(int id, bool enable);
    bool IsButtonEnabled(int id) const;
    CButtonAction* Button(int id) const;

    // What a click on the button does: disables it and, when it was enabled,
    // posts its message to the target (the frame, which sets itself).
    void OnButtonClicked(int id);
    // Where the messages go (none set: nowhere).
    void SetMessageTarget(QObject* target) { m_target = target; }

    int MinimumContentWidth() const { return m_minWidth; }
    int ContentHeight() const { return m_contentHeight; }
    // The scrolled size computed last (empty before the buttons exist).
    QSize ScrollTotalSize() const { return m_total; }
    void UpdateScrollSizes();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateButtons();
    void LayoutButtons();
    QObject* Target() const;

    talvane::workspace::ActionButtonOptions m_options;
    QWidget* m_content = nullptr;
    bool m_pending = true;
    int m_minWidth = 0;
    int m_contentHeight = 0;
    QSize m_total;
    QPointer<QObject> m_target;
    talvane::MessageMap m_messages;
};
