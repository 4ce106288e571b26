#pragma once
// The base of the dialogs the user may resize: registered controls keep the
// distances of their edges from two anchor points (percentages of the client
// area) whenever the dialog changes size; a size gripper sits in the
// bottom-right corner; the dialog cannot become smaller than it was at
// initialisation; its placement can be kept as one text value in the INI file.

#include <QDialog>
#include <QPointer>
#include <QRect>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QSizeGrip;

namespace talvane {

// An anchor point in percent of the client width and height.
struct Anchor
{
    int x = 0;
    int y = 0;
    friend bool operator==(const Anchor&, const Anchor&) = default;
};
inline constexpr Anchor kAnchorTopLeft{0, 0};
inline constexpr Anchor kAnchorTopCentre{50, 0};
inline constexpr Anchor kAnchorTopRight{100, 0};
inline constexpr Anchor kAnchorMiddleLeft{0, 50};
inline constexpr Anchor kAnchorMiddleCentre{50, 50};
inline constexpr Anchor kAnchorMiddleRight{100, 50};
inline constexpr Anchor kAnchorBottomLeft{0, 100};
inline constexpr Anchor kAnchorBottomCentre{50, 100};
inline constexpr Anchor kAnchorBottomRight{100, 100};
// As a bottom-right anchor: the same as the top-left one.
inline constexpr Anchor kNoAnchor{-1, -1};

// Show commands of a window placement.
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimized = 2;
inline constexpr int kShowMaximized = 3;

// A window's placement as its text keeps it: the normal rectangle (right and
// bottom exclusive), the show command and the placement flags.
struct WindowPlacement
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int showCommand = kShowNormal;
    int flags = 0;
    QRect rect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// "left,top,right,bottom,show,flags".
std::string FormatPlacement(const WindowPlacement& placement);
// The placement when the text holds exactly six integers, else nothing.
std::optional<WindowPlacement> ParsePlacement(std::string_view text);
// A rectangle not strictly inside the desktop becomes the desktop inset by 10
// at left, top and right and 40 at the bottom when it is wider or taller than
// the desktop, and is centred on the desktop, keeping its size, otherwise.
QRect CorrectPlacementRect(const QRect& rect, const QRect& desktop);

}

class CResizableDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CResizableDialog(QWidget* parent = nullptr);
    ~CResizableDialog() override;

    // Runs the dialog modally: reply::kOk when accepted, reply::kCancel otherwise.
    int DoModal();
    void setVisible(bool visible) override;

    // Registers a control: its top-left corner keeps its distance from the
    // first anchor point, its bottom-right corner from the second.
    void AddAnchor(QWidget* control, talvane::Anchor topLeft, talvane::Anchor bottomRight = talvane::kNoAnchor,
        bool forceRepaint = false);
    void SetMinTrackSize(const QSize& size);
    void SetMaxTrackSize(const QSize& size);
    void SetMaximizedRect(const QRect& rect);
    void ShowSizeGrip(bool show);

    // Saves the placement under section / entry of the program's INI file
    // when the dialog closes.
    void EnablePlacementSaving(const std::string& section, const std::string& entry);
    // Applies the placement kept under section / entry, corrected to lie on
    // the desktop; false when there is none or it is not six integers.
    bool RestorePlacement(const std::string& section, const std::string& entry);
    bool SavePlacement(const std::string& section, const std::string& entry) const;
    talvane::WindowPlacement GetPlacement() const;
    void SetPlacement(const talvane::WindowPlacement& placement);
    // The desktop's client area (the screen less its panels).
    QRect DesktopRect() const;

    bool IsInitialised() const { return m_initialised; }
    QRect GripperRect() const { return m_gripperRect; }
    bool IsGripperShown() const;
    QSize MinTrackSize() const { return m_minTrack; }
    QSize MaxTrackSize() const { return m_maxTrack; }
    std::optional<QRect> MaximizedRect() const;

protected:
    // Called once before the dialog is first shown; derived dialogs call the
    // base first, then anchor their controls.
    virtual bool OnInitDialog();
    // Called when the dialog closes (after the base work).
    virtual void OnDestroy();

    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Layout
    {
        QPointer<QWidget> control;
        talvane::Anchor topLeft;
        QPoint topLeftMargin;
        talvane::Anchor bottomRight;
        QPoint bottomRightMargin;
    };
    void ArrangeLayout();
    void PlaceGripper();
    void ApplyTrackSizes();

    std::string m_placementSection;
    std::string m_placementEntry;
    bool m_savePlacement = false;
    bool m_showGripper = true;
    bool m_maxTrackSet = false;
    bool m_minTrackSet = true;
    bool m_maximizedSet = false;
    bool m_initialised = false;
    bool m_trackingActive = false;
    QRect m_gripperRect;
    QSize m_minTrack;
    QSize m_maxTrack;
    QPoint m_maximizedPosition;
    QSize m_maximizedSize;
    std::vector<Layout> m_layouts;
    QSizeGrip* m_gripper = nullptr;
};
