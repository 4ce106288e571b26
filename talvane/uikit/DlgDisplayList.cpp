/*
 * Shows a list of strings in a resizable dialog with a label, a read-only text field and a closing
 * button. The constructor only stores the settings; the first OnInitDialog creates and anchors the
 * controls, and OnDestroy saves the placement that OnInitDialog restores, under the section name.
 */
#include "talvane/uikit/DlgDisplayList.h"

#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/WindowMessage.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

using namespace talvane;

namespace {
QString OrDefault(const char* text, const char* fallback) { return QString::fromUtf8(text ? text : fallback); }
}

// The list is kept as a pointer, not copied, so it must outlive the dialog's use of it. Null texts
// get defaults, and a width or height of zero or less becomes the scaled 450 or 300.
CDlgDisplayList::CDlgDisplayList(const char* section, int width, int height, const char* label, const char* title,
    const char* buttonText, const QStringList* list, QWidget* parent)
    : CResizableDialog(parent), m_section(OrDefault(section, "Display List Dialog")), m_labelText(OrDefault(label, "")),
      m_title(OrDefault(title, "List Display")), m_buttonText(OrDefault(buttonText, "Done")), m_list(list),
      m_width(width > 0 ? width : ScaleX(450)), m_height(height > 0 ? height : ScaleY(300))
{
}

QString CDlgDisplayList::ListText() const
{
    if (!m_list || m_list->isEmpty())
        return QStringLiteral("(no list provided)");
    return m_list->join(QStringLiteral("\r\n"));
}

bool CDlgDisplayList::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    const QRect desktop = DesktopRect();
    // A later call skips this block, so the controls and the text shown stay those of the first
    // call, while the size limits and the placement are set again.
    if (m_firstInit) {
        const int w = std::min(m_width, desktop.width() - 50);
        const int h = std::min(m_height, desktop.height() - 50);
        // Centred across and slightly below the middle: at scale 1, a 450 by 300 dialog on a 1920
        // by 1080 desktop starts at 735, 410.
        setGeometry(desktop.width() / 2 - w / 2, desktop.height() / 2 + ScaleY(20) - h / 2, w, h);
        setWindowTitle(m_title);
        if (!QApplication::windowIcon().isNull())
            setWindowIcon(QApplication::windowIcon());

        // Caption correction, as the layout's design values include the caption.
        const int captionHeight = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        // Adding 0.49 before the cast rounds instead of cutting off: a caption of 24 and a text
        // height of 16 give 5.45, so 5.
        const int c = static_cast<int>(captionHeight - 1.19 * GetScreenTextMetrics().textHeight + 0.49);
        // Right and bottom are exclusive here, but QRect counts its corner points as inside, hence
        // the - 1.
        auto place = [](QWidget* widget, int left, int top, int right, int bottom) {
            widget->setGeometry(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
        };

        m_button = new QPushButton(m_buttonText, this);
        m_button->setDefault(true);
        SetControlId(m_button, kButtonId);
        place(m_button, w - ScaleX(95), h - ScaleY(61) - c, w - ScaleX(22), h - ScaleY(38) - c);
        connect(m_button, &QPushButton::clicked, this, &QDialog::accept);
        AddAnchor(m_button, kAnchorBottomRight);

        m_label = new QLabel(m_labelText, this);
        SetControlId(m_label, kLabelId);
        place(m_label, ScaleX(15), ScaleY(15), w - ScaleX(30), ScaleY(33));
        AddAnchor(m_label, kAnchorTopLeft, kAnchorTopRight);

        m_listField = new QPlainTextEdit(this);
        SetControlId(m_listField, kListId);
        m_listField->setReadOnly(true);
        m_listField->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_listField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_listField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The field shows lines; its text joins them with "\r\n".
        m_listField->setPlainText(ListText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        place(m_listField, ScaleX(15), ScaleY(35), w - ScaleX(38), h - ScaleY(80) - c);
        AddAnchor(m_listField, kAnchorTopLeft, kAnchorBottomRight);

        const QFont font = GetAppFont(kFontStyleNormal);
        for (QWidget* control :
            {static_cast<QWidget*>(m_button), static_cast<QWidget*>(m_label), static_cast<QWidget*>(m_listField)})
            control->setFont(font);
        m_firstInit = false;
    }
    SetMaxTrackSize(QSize(desktop.width() - 50, desktop.height() - 50));
    SetMinTrackSize(QSize(ScaleX(300), ScaleY(200)));
    SetMaximizedRect(desktop);
    // Comes after the default geometry, so that a saved position and size win over the centred
    // one.
    RestorePlacement(m_section.toStdString(), kPlacementEntry);
    return true;
}

void CDlgDisplayList::OnDestroy()
{
    CResizableDialog::OnDestroy();
    SavePlacement(m_section.toStdString(), kPlacementEntry);
}
