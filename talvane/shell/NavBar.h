#pragma once
// The navigation bar: a tool bar whose buttons are replaced by child controls
// (the main frame puts its six module buttons on it), and the owner-drawn
// navigation button.

#include <QAbstractButton>
#include <QBrush>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QToolBar>

#include <functional>

class QAction;

namespace talvane::shell {
// Window style bits a control is created with (the low 16 bits are the
// control's own style).
inline constexpr int WS_CHILD = 0x40000000;
inline constexpr int WS_VISIBLE = 0x10000000;
inline constexpr int WS_DISABLED = 0x08000000;
// Combo-box kinds (low two bits): a drop-down takes typed text, a drop-down
// list only its items.
inline constexpr int CBS_DROPDOWN = 0x2;
inline constexpr int CBS_DROPDOWNLIST = 0x3;
// Edit control: read-only.
inline constexpr int ES_READONLY = 0x800;
// Button: drawn by its owner (the navigation button draws itself anyway).
inline constexpr int BS_OWNERDRAW = 0xB;
} // namespace talvane::shell

class CQVNavBar : public QToolBar
{
    Q_OBJECT
public:
    explicit CQVNavBar(QWidget* parent = nullptr);
    ~CQVNavBar() override;

    // The button of commandId: an action whose data() is the command ID.
    // Adds one with the text when the bar has none yet.
    QAction* AddButton(int commandId, const QString& text = QString());
    QAction* ButtonAction(int commandId) const;

    // Puts a control in place of the button of commandId: the button's slot
    // becomes an item as wide as rect, and the control (size of rect) sits at
    // the item's top left plus the offsets, in the bar's font, its object
    // name the command ID. Created by class name: "CCJFlatComboBox" and
    // "CComboBox" a combo box, "CEdit" a line edit, "CButton",
    // "CCJFlatButton" a push button and "CNavButton" a navigation button with
    // the text, "CStatic" a label with the text; any other name through its
    // registered class (RegisterControlClass), created without text. The bar
    // owns the control; null when it cannot be made.
    QWidget* AddControl(const char* className, const QString& text, QRect rect, int commandId, int style,
        int xOffset = 0, int yOffset = 0);
    // The same for a class given by its meta-object: the listed names as
    // above, any other class through its invokable constructor taking the
    // parent widget.
    QWidget* AddControl(const QMetaObject* runtimeClass, const QString& text, QRect rect, int commandId, int style,
        int xOffset = 0, int yOffset = 0);

    // Puts a data edit (a field bound to a BDL value) in place of the button
    // of commandId: the item as wide as rect; create makes the control on the
    // item with the size of rect, with the binding its caller gives it, and
    // the control keeps its own font. Null, and the button left, when
    // create makes nothing.
    using DataEditCreator = std::function<QWidget*(QWidget* parent, const QRect& rect)>;
    QWidget* AddDataEdit(QRect rect, int commandId, const DataEditCreator& create);

    // Makes a widget class creatable by name through AddControl. The class
    // needs Q_OBJECT and a constructor marked Q_INVOKABLE that takes
    // (QWidget* parent).
    static void RegisterControlClass(const QMetaObject* runtimeClass);
    static const QMetaObject* FindControlClass(const char* className);

    // The controls in the order they were added.
    QList<QWidget*> Controls() const;
    QWidget* Control(int commandId) const;

private:
    QWidget* AddControl(const QMetaObject* runtimeClass, const char* className, const QString& text, QRect rect,
        int commandId, int style, int xOffset, int yOffset);
    QWidget* CreateControl(const char* className, const QMetaObject* runtimeClass, const QString& text, QRect rect,
        int style, QWidget* parent) const;
    // Puts the item holding the control in the button's place (or at the end).
    void PlaceItem(QWidget* item, QWidget* control, int commandId, int style);

    QList<QPointer<QWidget>> m_controls;
};

// A module button of the navigation bar: its picture at the top, its text
// under it. The active picture on the face colour while it is pressed or has
// the focus, on the window colour and in bold while it is disabled (the
// active module's button); the normal picture otherwise. Under the pointer it
// shows a raised hover look, but only one button of the program at a time.
// The weight of the active module's caption, and the room a caption keeps
// from the button's edges on each side.
inline constexpr int kNavActiveWeight = 800;
inline constexpr int kNavCaptionMargin = 4;

class CNavButton : public QAbstractButton
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNavButton(QWidget* parent = nullptr);
    ~CNavButton() override;

    void SetImages(int activeImageId, int normalImageId);
    // A cursor shown while the hover look is drawn (Qt::ArrowCursor: none).
    void SetHoverCursor(Qt::CursorShape shape) { m_hoverCursor = shape; }

    int ActiveImageID() const { return m_activeImageId; }
    int NormalImageID() const { return m_normalImageId; }
    bool IsPressed() const { return m_pressed; }
    // Whether this button shows its hover look now.
    bool HoverLookDrawn() const { return m_hoverLook; }
    bool HoverTimerActive() const { return m_hoverTimer.isActive(); }
    // Whether some navigation button of the program shows its hover look.
    static bool HoverFlag();

    // One tick of the hover tracking (every 20 ms while the pointer moved
    // over the button lately).
    void OnHoverTimer();

    QSize sizeHint() const override;

    static constexpr int kHoverIntervalMs = 20;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool PointerInside() const;

    QBrush m_faceBrush;
    QBrush m_windowBrush;
    QColor m_textColour;
    bool m_pressed = false;
    bool m_hoverLook = false;
    int m_activeImageId = 0;
    int m_normalImageId = 0;
    Qt::CursorShape m_hoverCursor = Qt::ArrowCursor;
    QTimer m_hoverTimer;
};
