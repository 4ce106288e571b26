#include "talvane/shell/NavBar.h"

#include "talvane/uikit/BitmapResources.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <cstring>

using namespace talvane::shell;

namespace {

// The classes AddControl can create by a name it does not know itself.
QHash<QByteArray, const QMetaObject*>& ControlClasses()
{
    static QHash<QByteArray, const QMetaObject*> classes;
    return classes;
}

// The widget holding the place of a replaced button; the control is its child.
class NavBarItem : public QWidget
{
public:
    NavBarItem(QSize size, QWidget* parent) : QWidget(parent) { setFixedSize(size); }
};

bool IsOneOf(const char* name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names)
        if (std::strcmp(name, candidate) == 0)
            return true;
    return false;
}

} // namespace

// --- CQVNavBar -----------------------------------------------------------

CQVNavBar::CQVNavBar(QWidget* parent) : QToolBar(parent) { setObjectName(QStringLiteral("CQVNavBar")); }

CQVNavBar::~CQVNavBar() = default;

QAction* CQVNavBar::ButtonAction(int commandId) const
{
    for (QAction* action : actions())
        if (!action->isSeparator() && action->data().isValid() && action->data().toInt() == commandId)
            return action;
    return nullptr;
}

QAction* CQVNavBar::AddButton(int commandId, const QString& text)
{
    if (QAction* existing = ButtonAction(commandId))
        return existing;
    QAction* action = addAction(text);
    action->setData(commandId);
    return action;
}

void CQVNavBar::RegisterControlClass(const QMetaObject* runtimeClass)
{
    if (runtimeClass)
        ControlClasses().insert(QByteArray(runtimeClass->className()), runtimeClass);
}

const QMetaObject* CQVNavBar::FindControlClass(const char* className)
{
    return className ? ControlClasses().value(QByteArray(className), nullptr) : nullptr;
}

QWidget* CQVNavBar::CreateControl(const char* className, const QMetaObject* runtimeClass, const QString& text,
    QRect rect, int style, QWidget* parent) const
{
    QWidget* control = nullptr;
    if (IsOneOf(className, {"CCJFlatComboBox", "CComboBox"})) {
        auto* combo = new QComboBox(parent);
        combo->setEditable((style & 0x3) == CBS_DROPDOWN);
        if (std::strcmp(className, "CCJFlatComboBox") == 0)
            combo->setFrame(false);
        control = combo;
    } else if (std::strcmp(className, "CEdit") == 0) {
        auto* edit = new QLineEdit(parent);
        edit->setReadOnly(style & ES_READONLY);
        control = edit;
    } else if (std::strcmp(className, "CNavButton") == 0) {
        auto* button = new CNavButton(parent);
        button->setText(text);
        // The text is drawn as it stands: an "&" in it ("Project & Site")
        // makes no keyboard shortcut.
        button->setShortcut(QKeySequence());
        control = button;
    } else if (IsOneOf(className, {"CButton", "CCJFlatButton"})) {
        auto* button = new QPushButton(text, parent);
        button->setFlat(std::strcmp(className, "CCJFlatButton") == 0);
        control = button;
    } else if (std::strcmp(className, "CStatic") == 0) {
        control = new QLabel(text, parent);
    } else {
        // Any other class through its run-time class: the general creation,
        // without a text.
        const QMetaObject* meta = runtimeClass ? runtimeClass : FindControlClass(className);
        if (!meta)
            return nullptr;
        QObject* object = meta->newInstance(Q_ARG(QWidget*, parent));
        control = qobject_cast<QWidget*>(object);
        if (!control) {
            delete object;
            return nullptr;
        }
    }
    control->resize(rect.size());
    return control;
}

QWidget* CQVNavBar::AddControl(
    const char* className, const QString& text, QRect rect, int commandId, int style, int xOffset, int yOffset)
{
    if (!className)
        return nullptr;
    return AddControl(FindControlClass(className), className, text, rect, commandId, style, xOffset, yOffset);
}

QWidget* CQVNavBar::AddControl(const QMetaObject* runtimeClass, const QString& text, QRect rect, int commandId,
    int style, int xOffset, int yOffset)
{
    if (!runtimeClass)
        return nullptr;
    return AddControl(runtimeClass, runtimeClass->className(), text, rect, commandId, style, xOffset, yOffset);
}

QWidget* CQVNavBar::AddControl(const QMetaObject* runtimeClass, const char* className, const QString& text, QRect rect,
    int commandId, int style, int xOffset, int yOffset)
{
    style |= WS_CHILD | WS_VISIBLE;
    // The button's slot becomes an item as wide as the control; the item's
    // height is the bar's button height, at least the control's.
    const int itemHeight = std::max({rect.height() + std::max(0, yOffset), iconSize().height(), 1});
    auto* item = new NavBarItem(QSize(rect.width() + std::max(0, xOffset), itemHeight), this);
    QWidget* control = CreateControl(className, runtimeClass, text, rect, style, item);
    if (!control) {
        delete item;
        return nullptr;
    }
    control->setFont(font());
    control->move(xOffset, yOffset);
    PlaceItem(item, control, commandId, style);
    return control;
}

QWidget* CQVNavBar::AddDataEdit(QRect rect, int commandId, const DataEditCreator& create)
{
    if (!create)
        return nullptr;
    const int itemHeight = std::max({rect.height(), iconSize().height(), 1});
    auto* item = new NavBarItem(QSize(rect.width(), itemHeight), this);
    QWidget* control = create(item, QRect(QPoint(0, 0), rect.size()));
    if (!control) {
        delete item;
        return nullptr;
    }
    // At the item's top left, in the control's own font.
    control->move(0, 0);
    PlaceItem(item, control, commandId, WS_CHILD | WS_VISIBLE);
    return control;
}

void CQVNavBar::PlaceItem(QWidget* item, QWidget* control, int commandId, int style)
{
    control->setObjectName(QString::number(commandId));
    control->setProperty("commandId", commandId);
    control->setEnabled(!(style & WS_DISABLED));
    if (QAction* button = ButtonAction(commandId)) {
        QAction* itemAction = insertWidget(button, item);
        itemAction->setData(commandId);
        removeAction(button);
        // The command's state (enabled) still reaches the control.
        connect(button, &QAction::changed, control, [button, control]() { control->setEnabled(button->isEnabled()); });
        control->setEnabled(button->isEnabled() && !(style & WS_DISABLED));
    } else {
        addWidget(item)->setData(commandId);
    }
    control->show();
    m_controls.append(control);
}

QList<QWidget*> CQVNavBar::Controls() const
{
    QList<QWidget*> controls;
    for (const QPointer<QWidget>& control : m_controls)
        if (control)
            controls.append(control);
    return controls;
}

QWidget* CQVNavBar::Control(int commandId) const
{
    for (const QPointer<QWidget>& control : m_controls)
        if (control && control->property("commandId").toInt() == commandId)
            return control;
    return nullptr;
}

// --- CNavButton ------------------------------------------------------------

namespace {
// Set while one navigation button of the program shows its hover look.
bool g_hoverDrawn = false;

// The picture, its corner colour transparent, with the classic 3-D greys
// turned into the face, shadow and light colours of today's palette.
QImage LoadButtonImage(int id, bool map3DColours, const QPalette& palette)
{
    QImage image = talvane::LoadTransparentBitmapResource(id);
    if (image.isNull() || !map3DColours)
        return image;
    const QRgb face = palette.color(QPalette::Button).rgb();
    const QRgb shadow = palette.color(QPalette::Dark).rgb();
    const QRgb light = palette.color(QPalette::Midlight).rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            switch (line[x]) {
            case 0xFFC0C0C0:
                line[x] = face;
                break;
            case 0xFF808080:
                line[x] = shadow;
                break;
            case 0xFFDFDFDF:
                line[x] = light;
                break;
            default:
                break;
            }
        }
    }
    return image;
}

void DrawEdge(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}
} // namespace

CNavButton::CNavButton(QWidget* parent) : QAbstractButton(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_faceBrush = palette().button();
    m_windowBrush = palette().base();
    m_textColour = palette().color(QPalette::ButtonText);
    m_hoverTimer.setInterval(kHoverIntervalMs);
    connect(&m_hoverTimer, &QTimer::timeout, this, &CNavButton::OnHoverTimer);
}

CNavButton::~CNavButton()
{
    // A button that goes while it shows the hover look must not leave the
    // shared flag set: no other button could show its hover look again.
    if (m_hoverLook)
        g_hoverDrawn = false;
}

bool CNavButton::HoverFlag() { return g_hoverDrawn; }

void CNavButton::SetImages(int activeImageId, int normalImageId)
{
    m_activeImageId = activeImageId;
    m_normalImageId = normalImageId;
    update();
}

QSize CNavButton::sizeHint() const
{
    const QImage image = talvane::LoadBitmapResource(m_normalImageId);
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    return QSize(std::max(image.width(), text.width()) + 8, image.height() + text.height() + 6);
}

bool CNavButton::PointerInside() const { return rect().contains(mapFromGlobal(QCursor::pos())); }

void CNavButton::mouseMoveEvent(QMouseEvent* event)
{
    m_hoverTimer.start();
    QAbstractButton::mouseMoveEvent(event);
}

void CNavButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QAbstractButton::mousePressEvent(event);
}

void CNavButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    QAbstractButton::mouseReleaseEvent(event);
}

void CNavButton::OnHoverTimer()
{
    if (m_pressed || !isVisible() || !PointerInside()) {
        m_hoverTimer.stop();
        if (m_hoverCursor != Qt::ArrowCursor)
            unsetCursor();
        if (m_hoverLook) {
            m_hoverLook = false;
            update();
            // Only the button showing the hover look gives the flag up.
            g_hoverDrawn = false;
        }
        return;
    }
    if (g_hoverDrawn || !isEnabled()) {
        g_hoverDrawn = g_hoverDrawn || m_hoverLook;
        return;
    }
    g_hoverDrawn = true;
    if (m_hoverCursor != Qt::ArrowCursor)
        setCursor(m_hoverCursor);
    m_hoverLook = true;
    repaint();
}

void CNavButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect item = rect();
    const bool disabled = !isEnabled();
    const bool special = isDown() || disabled || hasFocus();
    QImage image;
    QFont textFont = font();
    if (special) {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(item), 2, 2);
        p.fillPath(rounded, disabled ? m_windowBrush : m_faceBrush);
        image = LoadButtonImage(m_activeImageId, !disabled, palette());
        if (hasFocus())
            DrawEdge(p, item, palette().color(QPalette::Light), palette().color(QPalette::Dark));
        else
            DrawEdge(p, item, palette().color(QPalette::Dark), palette().color(QPalette::Light));
        textFont.setWeight(QFont::Weight(disabled ? kNavActiveWeight : 300));
    } else if (m_hoverLook) {
        p.fillRect(item, m_faceBrush);
        image = LoadButtonImage(m_activeImageId, true, palette());
        DrawEdge(p, item, palette().color(QPalette::Light), palette().color(QPalette::Dark));
    } else {
        p.fillRect(item, m_faceBrush);
        image = LoadButtonImage(m_normalImageId, true, palette());
        DrawEdge(p, item, m_faceBrush.color(), m_faceBrush.color());
    }
    const QRect textArea = item.adjusted(2, 2, -2, -3);
    if (!image.isNull())
        p.drawImage(QPoint(textArea.left() + (textArea.width() - image.width()) / 2, textArea.top()), image);
    p.setFont(textFont);
    p.setPen(m_textColour);
    p.drawText(textArea, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, text());
}
