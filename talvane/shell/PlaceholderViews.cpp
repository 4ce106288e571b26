#include "talvane/shell/PlaceholderViews.h"

#include "common/UIStringData.h"
#include "talvane/uikit/BitmapResources.h"
#include "talvane/uikit/ButtonAction.h"
#include "talvane/uikit/ScreenMetrics.h"

#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>

#include <algorithm>

CNotYetAvailable::CNotYetAvailable(const QString& notice, QWidget* parent) : QWidget(parent), m_notice(notice)
{
    // A plain widget paints no background of its own; without auto-fill the Base role set next
    // would have no visible effect.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* label = new QLabel(notice, this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setForegroundRole(QPalette::PlaceholderText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

bool CActionButtonStates::EnableButton(int id, bool enable)
{
    // An unknown id is entered as enabled before the comparison. A first EnableButton(7, false)
    // therefore answers true, while a first EnableButton(7, true) answers false, since nothing
    // changed.
    auto [it, inserted] = m_enabled.try_emplace(id, true);
    if (it->second == enable)
        return false;
    it->second = enable;
    return true;
}

bool CActionButtonStates::IsButtonEnabled(int id) const
{
    // Looks up without inserting, so asking about an unknown id leaves the table as it was and
    // answers true.
    const auto it = m_enabled.find(id);
    return it == m_enabled.end() || it->second;
}

namespace {

// The return button's picture: a page of input with a pencil, an arrow
// pointing back to it. The top-left pixel keeps the key colour, which the
// button makes transparent.
QImage returnPicture(bool lit)
{
    const QColor key(255, 0, 255);
    const QColor ink(40, 40, 40);
    const auto soft = [lit](const QColor& c) {
        if (lit)
            return c;
        // Mixes one part colour with two parts grey. For (200, 120, 20) qGray gives 131, so the
        // unlit pencil becomes (154, 127, 94).
        const int grey = qGray(c.rgb());
        return QColor((c.red() + 2 * grey) / 3, (c.green() + 2 * grey) / 3, (c.blue() + 2 * grey) / 3);
    };
    // RGB32 holds no alpha, which is why transparency has to travel as a key colour.
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(key);
    QPainter p(&image);
    p.setPen(QPen(ink, 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(12, 3, 17, 25);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (int y = 8; y < 26; y += 4)
        p.drawLine(15, y, 26, y);
    p.setPen(QPen(soft(QColor(200, 120, 20)), 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(18, 23, 27, 12);
    p.setPen(QPen(ink, 1));
    p.setBrush(soft(QColor(40, 110, 200)));
    QPolygon arrow;
    arrow << QPoint(2, 17) << QPoint(9, 10) << QPoint(9, 14) << QPoint(16, 14) << QPoint(16, 20) << QPoint(9, 20)
          << QPoint(9, 24);
    p.drawPolygon(arrow);
    p.end();
    image.setPixelColor(0, 0, key);
    return image;
}

// The caption from the UI strings, read quietly: a table without it gives
// the fallback.
QString uiText(int group, int index, const char* fallback)
{
    const CUIStringGroup* strings = talvane::common::UIStrings().GetGroup(group);
    const char* text = strings ? strings->GetString(index) : nullptr;
    return QString::fromUtf8(text && *text ? text : fallback);
}

} // namespace

CResultsActionBar::CResultsActionBar(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // The lit picture decides for the pair: if it can already be loaded, neither is drawn. This
    // comes before Create, which is handed both bitmap numbers.
    if (talvane::LoadBitmapResource(kReturnActiveBitmap).isNull()) {
        talvane::RegisterBitmapResource(kReturnActiveBitmap, returnPicture(true));
        talvane::RegisterBitmapResource(kReturnNormalBitmap, returnPicture(false));
    }
    m_button = new CButtonAction;
    // The rectangle is only a starting value; placeButton sets the real one at the end of the
    // constructor.
    m_button->Create(uiText(29, 12, "Return to Project Input Mode"), CButtonAction::kWsVisible, QRect(0, 0, 200, 50),
        this, kReturnButtonId, uiText(29, 13, "Input Mode"), kReturnActiveBitmap, kReturnNormalBitmap, true, true);
    m_button->setToolTip(m_button->GetCaption());
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // A second click while the command runs finds the button disabled.
        if (m_button->isEnabled())
            emit commandRequested(kReturnButtonId);
    });
    placeButton();
}

bool CResultsActionBar::EnableButton(int id, bool enable)
{
    // A foreign id and an unchanged state both answer false, so the caller cannot tell them apart.
    if (id != kReturnButtonId || m_button->isEnabled() == enable)
        return false;
    m_button->setEnabled(enable);
    return true;
}

bool CResultsActionBar::IsButtonEnabled(int id) const { return id == kReturnButtonId && m_button->isEnabled(); }

void CResultsActionBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButton();
}

void CResultsActionBar::placeButton()
{
    // Ten units in from either side, five below the top, fifty high: in
    // pixels by the screen's text.
    const talvane::ScreenTextMetrics m = talvane::GetScreenTextMetrics();
    // The units are scaled from a 7 by 16 pixel character. With 9 by 20 the integer divisions give
    // x 12, top 6 and height 62, and a 200 pixel bar leaves a 176 pixel button.
    const int x = 10 * m.averageCharWidth / 7;
    const int top = 5 * m.textHeight / 16;
    const int height = 50 * m.textHeight / 16;
    // A bar narrower than both margins would give a negative width, so at least one pixel is kept.
    m_button->setGeometry(x, top, std::max(1, width() - 2 * x), height);
}

CNotYetAvailableTree::CNotYetAvailableTree(const QString& notice, QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    auto* item = new QTreeWidgetItem(this, QStringList{notice});
    // Without flags the item is neither enabled nor selectable, which also makes the style draw it
    // grey.
    item->setFlags(Qt::NoItemFlags);
    item->setToolTip(0, notice);
}
