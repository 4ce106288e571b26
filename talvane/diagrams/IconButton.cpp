/*
 * Draws an equipment button of an air-side diagram and lets the user open its properties or switch
 * its installation. CreateFromDefinition must run first: it sets the names, geometry, install
 * state and pictures that painting, labels and the menu use later. The face is painted by the
 * button itself, while the labels are placed in parent coordinates and drawn by DrawLabels with a
 * painter for the parent. Switching the installation writes conditions to the model and passes
 * them through the edit funnel; a refused change leaves the shown state as it was.
 */
#include "talvane/diagrams/IconButton.h"

#include "talvane/diagrams/DiagramDrawing.h"
#include "talvane/diagrams/DiagramMenus.h"
#include "talvane/diagrams/DiagramModel.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "formbook/Formbook.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/propscreens/PropertyDialogs.h"
#include "talvane/propscreens/QVTabDialog.h"
#include "talvane/services/DisplayState.h"
#include "talvane/uikit/BitmapResources.h"
#include "talvane/uikit/EditFunnel.h"
#include "talvane/uikit/IconResources.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/WindowMessage.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace talvane::diagrams;

namespace {

constexpr int kCommandProperties = 32891;
constexpr int kCommandInstall = 32770;

std::string UiString(int group, int index)
{
    const char* text = GetUIString(group, index);
    return text ? text : "";
}

// The picture with the mask as its alpha: where the mask is dark the icon
// shows, where it is light the face behind shows through.
QImage WithMask(const QImage& image, const QImage& mask)
{
    // This format has an alpha channel and four bytes per pixel, which the QRgb row access below
    // depends on.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    if (mask.isNull())
        return out;
    // The mask is stretched to the picture's size so that one x and y address both images.
    const QImage m = mask.scaled(out.size()).convertToFormat(QImage::Format_RGB32);
    // The cut is hard: a mask grey of 127 keeps the picture's pixel, 128 makes it fully
    // transparent.
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* mrow = reinterpret_cast<const QRgb*>(m.constScanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (qGray(mrow[x]) >= 128)
                row[x] = qRgba(0, 0, 0, 0);
    }
    return out;
}

QImage LoadNamed(const std::string& name)
{
    // A negative id means the name is unknown; the null image returned then is what LoadPictures
    // tests for.
    const int id = talvane::GetIconResourceID(name);
    return id < 0 ? QImage() : talvane::LoadBitmapResource(id);
}

} // namespace

CQVCtrlIconBtn::CQVCtrlIconBtn(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background with this attribute, so paintEvent has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CQVCtrlIconBtn::CreateFromDefinition(
    QWidget* view, const CSKControl& definition, double xZoom, double yZoom, DependencyLists* dependencies)
{
    // The parent comes before the geometry, which is relative to it, and before EvaluateInstalled,
    // which takes a button without a parent as installed. Changing the parent also hides a widget,
    // hence the show at the end.
    if (view && parentWidget() != view)
        setParent(view);
    // Below 1 the definition itself carries the picture name and labels; from 1 up the number is
    // the id of an icon-case list that supplies them.
    if (definition.buttonValue < 1) {
        m_bitmapName = definition.iconText7;
        m_labels[0] = definition.labelText;
        m_labels[1] = definition.suffixText;
        m_labels[2] = definition.iconText3;
    } else {
        ApplyIconCase(definition, dependencies);
    }
    // The frame is 2.5 pixels times the mean zoom, truncated: 2 at zoom 1, 5 at zoom 2.
    m_border = static_cast<int>((xZoom + yZoom) * 0.5 * 2.5);
    const int d = m_border;
    // The button grows by the frame on each side, so the picture area inside keeps the scaled
    // size: a width of 40 at zoom 1 gives a button of 44 and a picture of 40.
    setGeometry(static_cast<int>(definition.x * xZoom) - d, static_cast<int>(definition.y * yZoom) - d,
        static_cast<int>(definition.width * xZoom) + 2 * d, static_cast<int>(definition.height * yZoom) + 2 * d);
    setText(QString::fromStdString(m_bitmapName));
    talvane::SetControlId(this, definition.id);
    // Several general fields of the control record have a special meaning for this button:
    // decimals holds the properties tab, and the second keyword, array and type fields hold the
    // label placement and its offsets.
    m_propertiesTab = definition.decimals;
    m_statusText = definition.toolTipText;
    setToolTip(QString::fromStdString(m_statusText));
    m_labelPosition = definition.keywordIndex2;
    m_labelOffsetX = definition.arrayIndex2;
    m_labelOffsetY = definition.keywordType2;
    m_uninstalled[0] = definition.iconText4;
    m_uninstalled[1] = definition.iconText5;
    m_uninstalled[2] = definition.iconText6;
    m_xZoom = xZoom;
    m_yZoom = yZoom;
    // The install record has to be loaded before the state is evaluated, because the evaluation
    // reads the conditions and the expected result from it.
    LoadInstallInfo(definition.commandIndex, dependencies);
    EvaluateInstalled();
    // The unscaled definition size is passed, height first, because the frame pictures are named
    // after it.
    m_picturesLoaded = LoadPictures(definition.height, definition.width);
    if (definition.auxNumber == 0)
        setEnabled(false);
    if (!m_picturesLoaded)
        DiagramMisses().Report(
            "equipment button " + std::to_string(definition.id) + ": no picture named \"" + m_bitmapName + "\"");
    show();
    return m_picturesLoaded;
}

void CQVCtrlIconBtn::ApplyIconCase(const CSKControl& definition, DependencyLists* dependencies)
{
    const CIconCaseArray* list = nullptr;
    // A list whose id differs from the one asked for counts as not found. The button then keeps
    // the names it had and the miss is reported.
    if (!Formbook_GetIconCase(&list, definition.buttonValue) || !list || list->id != definition.buttonValue) {
        DiagramMisses().Report("equipment button " + std::to_string(definition.id) + ": no icon case " +
            std::to_string(definition.buttonValue));
        return;
    }
    // The pair is recorded before a case is chosen, so the dependency is listed even when the list
    // turns out to have no cases.
    if (dependencies && list->commandIndex > 0 && list->keywordIndex > 0)
        dependencies->AddReferencedComponent(list->commandIndex, list->keywordIndex);
    // Symbols are read as their code value here, while the install conditions read them as their
    // index; the last argument makes the difference.
    const float value = ActiveNumericValue(list->commandIndex, list->keywordIndex, list->arrayIndex, true);
    const int chosen = ChooseIconCase(*list, value);
    if (chosen < 0)
        return;
    const CIconCase& c = list->GetAt(chosen);
    m_labels[0] = c.texts[0];
    m_labels[1] = c.texts[1];
    m_labels[2] = c.texts[2];
    m_bitmapName = c.texts[3];
}

void CQVCtrlIconBtn::LoadInstallInfo(int id, DependencyLists* dependencies)
{
    m_installRecord = id;
    if (id <= 0)
        return;
    const CBtnInstallInfo* info = nullptr;
    // Clearing the record number makes the button behave like one without install data: it counts
    // as installed and offers no install item.
    if (!Formbook_GetBtnInstallInfo(&info, id) || !info) {
        m_installRecord = 0;
        return;
    }
    // A copy is kept because ToggleInstall needs the conditions long after this call.
    m_info = *info;
    m_installedWhen = info->number5;
    m_focusControl = info->number4;
    if (dependencies)
        for (int i = 0; i < std::min(info->conditionCount, kMaxInstallConditions); ++i)
            dependencies->AddReferencedComponent(info->conditions[static_cast<std::size_t>(i)].commandIndex,
                info->conditions[static_cast<std::size_t>(i)].keywordIndex);
}

void CQVCtrlIconBtn::EvaluateInstalled()
{
    if (m_installRecord <= 0 || !parentWidget()) {
        m_installed = true;
        return;
    }
    InstallValueReader reader;
    reader.value = [](const InstallCondition& c) {
        return ActiveNumericValue(c.commandIndex, c.keywordIndex, c.arrayIndex, false);
    };
    reader.dataStatus = [](const InstallCondition& c) {
        return ActiveDataStatus(c.commandIndex, c.keywordIndex, c.arrayIndex);
    };
    // The conditions yield 1 or 0 and the record says which of them means installed. With an
    // expected result of 0, equipment whose conditions hold counts as not installed.
    m_installed = EvaluateInstallConditions(m_info, reader) == m_installedWhen;
}

bool CQVCtrlIconBtn::LoadPictures(int height, int width)
{
    const QImage image = LoadNamed(m_bitmapName);
    const QImage mask = LoadNamed(m_bitmapName + "M");
    // Height and width are joined without a separator: a height of 32 and a width of 48 look for
    // U3248D and U3248L.
    const std::string frame = "U" + std::to_string(height) + std::to_string(width);
    m_darkFrame = LoadNamed(frame + "D");
    m_lightFrame = LoadNamed(frame + "L");
    // A picture without a mask is still shown, fully opaque, although the result is then false.
    m_image = image.isNull() ? QImage() : WithMask(image, mask);
    return !image.isNull() && !mask.isNull() && !m_darkFrame.isNull() && !m_lightFrame.isNull();
}

// Changes only what is shown; the model has to be written beforehand. The parent is repainted too,
// because the ink of the labels drawn there depends on this state.
void CQVCtrlIconBtn::SetInstalled(bool installed)
{
    if (m_installRecord <= 0)
        return;
    m_installed = installed;
    update();
    if (parentWidget())
        parentWidget()->update();
}

void CQVCtrlIconBtn::PaintFace(QPainter& painter, const QRect& rect, int scheme, bool focus, bool printing) const
{
    const int d = m_border;
    // The outer colour matches the background until the button has focus, so the ring appears only
    // then; on paper it is black regardless of focus.
    QColor outer;
    if (printing)
        outer = Qt::black;
    else if (scheme == 1)
        outer = focus ? Qt::black : Qt::white;
    else
        outer = focus ? Qt::white : Qt::black;
    const QColor inner = scheme == 1 ? Qt::white : Qt::black;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(outer);
    // Filling the outer shape and then a smaller one over it leaves a ring as wide as the border.
    painter.drawRoundedRect(QRectF(rect), d, d);
    const QRect in = rect.adjusted(d, d, -d, -d);
    painter.setBrush(inner);
    painter.drawRoundedRect(QRectF(in), d, d);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Installed equipment shows its picture, or a placeholder with the name when there is none.
    // Otherwise the frame for the scheme is drawn, and a missing frame leaves the plain face.
    if (m_installed) {
        if (!m_image.isNull())
            painter.drawImage(in, m_image);
        else
            DrawPlaceholder(painter, in, QString::fromStdString(m_bitmapName.empty() ? "?" : m_bitmapName));
    } else if (scheme == 0 && !m_darkFrame.isNull()) {
        painter.drawImage(in, m_darkFrame);
    } else if (scheme == 1 && !m_lightFrame.isNull()) {
        painter.drawImage(in, m_lightFrame);
    }
    painter.restore();
}

void CQVCtrlIconBtn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int scheme = ProjectBackground();
    // This also covers the corners that the rounded face leaves free.
    painter.fillRect(rect(), scheme == 1 ? Qt::white : Qt::black);
    PaintFace(painter, rect(), scheme, hasFocus(), false);
    if (m_installed)
        return;
    // The uninstalled texts inside the frame, grey, centred; a font too wide
    // for the frame is made smaller until the widest line fits.
    QFont font = talvane::GetAppFont(talvane::kFontStyleNormal);
    int widest = 0;
    for (const std::string& text : m_uninstalled)
        widest = std::max(widest, QFontMetrics(font).horizontalAdvance(QString::fromStdString(text)));
    const int room = width() - 4;
    // The size shrinks in proportion but not below 6: a text 120 wide in a room of 60 takes a
    // 12-pixel font to 6. A font sized in points reports -1 here and is left alone.
    if (widest > room && room > 0 && font.pixelSize() > 0)
        font.setPixelSize(std::max(6, font.pixelSize() * room / widest));
    painter.setFont(font);
    painter.setPen(scheme == 0 ? QColor(128, 128, 128) : QColor(192, 192, 192));
    const int h = talvane::GetAppFontHeight(talvane::kFontStyleNormal);
    const int n = static_cast<int>(std::count_if(
        std::begin(m_uninstalled), std::end(m_uninstalled), [](const std::string& s) { return !s.empty(); }));
    // Centres the block of non-empty lines: with a line height of 16, two lines and a button 60
    // high, y is 8 + 30 - 24 = 14, and the lines end at 46, leaving 14 below.
    int y = (3 - n) * h / 2 + height() / 2 - 3 * h / 2;
    for (const std::string& text : m_uninstalled) {
        if (text.empty())
            continue;
        painter.drawText(QRect(0, y, width(), h), Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(text));
        y += h;
    }
}

void CQVCtrlIconBtn::DrawLabels(QPainter& painter) const
{
    const int scheme = ProjectBackground();
    // The rectangle is in parent coordinates, so the painter must use the parent's coordinates
    // too.
    const PixelRect button{x(), y(), width(), height()};
    const int h = talvane::GetAppFontHeight(talvane::kFontStyleNormal);
    const auto lines = PlaceLabels(m_labels, m_labelPosition, button, h, static_cast<int>(m_labelOffsetX * m_xZoom),
        static_cast<int>(m_labelOffsetY * m_yZoom));
    painter.save();
    painter.setFont(talvane::GetAppFont(talvane::kFontStyleNormal));
    QColor ink;
    // Labels of uninstalled equipment take the background colour, so they do not show on the plain
    // background.
    if (scheme == 0)
        ink = m_installed ? Qt::white : Qt::black;
    else
        ink = m_installed ? Qt::black : Qt::white;
    painter.setPen(ink);
    const QFontMetrics fm(painter.font());
    for (const LabelLine& line : lines) {
        const QString text = QString::fromStdString(m_labels[line.label]);
        // The line's x is an anchor: for a text 40 wide at 100, drawing starts at 80 when centred
        // and at 60 when right-aligned.
        int left = line.x;
        if (line.alignment == 6)
            left -= fm.horizontalAdvance(text) / 2;
        else if (line.alignment == 2)
            left -= fm.horizontalAdvance(text);
        // Text is drawn from its baseline, so the ascent is added to the top of the line.
        painter.drawText(QPoint(left, line.y + fm.ascent()), text);
    }
    painter.restore();
}

void CQVCtrlIconBtn::DrawIcon(QPainter& painter, const QRect& r) const
{
    // The given rectangle replaces the widget's own geometry, and focus is ignored. Unlike on
    // screen, the labels are drawn in the same pass and in black whatever the install state.
    PaintFace(painter, r, ProjectBackground() == 1 ? 1 : 0, false, true);
    const PixelRect button{r.x(), r.y(), r.width(), r.height()};
    const int h = talvane::GetAppFontHeight(talvane::kFontStyleNormal);
    painter.save();
    painter.setFont(talvane::GetAppFont(talvane::kFontStyleNormal));
    painter.setPen(Qt::black);
    const QFontMetrics fm(painter.font());
    for (const LabelLine& line : PlaceLabels(m_labels, m_labelPosition, button, h,
             static_cast<int>(m_labelOffsetX * m_xZoom), static_cast<int>(m_labelOffsetY * m_yZoom))) {
        const QString text = QString::fromStdString(m_labels[line.label]);
        int left = line.x;
        if (line.alignment == 6)
            left -= fm.horizontalAdvance(text) / 2;
        else if (line.alignment == 2)
            left -= fm.horizontalAdvance(text);
        painter.drawText(QPoint(left, line.y + fm.ascent()), text);
    }
    painter.restore();
}

void CQVCtrlIconBtn::OpenProperties(int focusControl)
{
    // The screen shows the active component: the diagram's own.
    if (m_ownerReference > 0 && GetActiveBDLReference(m_fallbackCommand) != m_ownerReference)
        SetActiveBDLReference(m_ownerReference, 0);
    int tab = -1;
    int subTab = -1;
    // A sheet of 0 or less, or a tab left at -1, means the definition leads to no screen, and the
    // fallback below is tried.
    const int sheet = m_propertiesTab > 0 ? Formbook_TabIDToDlgTabAndSubTabIDs(&tab, &subTab, m_propertiesTab) : 0;
    if (sheet > 0 && tab >= 0) {
        talvane::propscreens::OpenPropertyDialogAt(window(), sheet, tab, std::max(0, subTab), focusControl);
        return;
    }
    // The definition names no screen of its own: the owner's component
    // screen (which tells the person when there is none).
    if (m_fallbackCommand > 0 && CQVTabDialog::PrerequisitesMet(m_fallbackCommand, window()))
        talvane::propscreens::OpenPropertyDialog(window(), m_fallbackCommand, -1);
}

void CQVCtrlIconBtn::ToggleInstall()
{
    if (m_installRecord <= 0)
        return;
    // This test stands before the first write, so a refusal leaves the model untouched.
    if (!DetailedEditsAllowed()) {
        ShowMessageBox(UiString(10, 97), UiString(10, 98), mbox::kOk | mbox::kIconError);
        return;
    }
    const bool installing = !m_installed;
    const std::vector<InstallCondition> writes = InstallWrites(m_info, installing, m_installedWhen);
    int written = 0;
    if (!writes.empty()) {
        // A result of -1 must still reach the funnel, which takes back the writes made before the
        // refusal. That is why process stands on the left of the && below; with the operands
        // swapped it would be skipped.
        written = WriteInstallConditions(writes);
        // The funnel evaluates the change, shows the processor's messages and
        // takes a refused change back whole.
        const bool stands = talvane::EditFunnel().process(window(), false) && written > 0;
        talvane::EditFunnel().refreshAfter(false, false);
        // The view is already refreshed here, and the button keeps its former state.
        if (!stands)
            return;
    }
    // Reached with 0 only when the record has no condition to write for this direction, so the
    // properties screen opens at the record's focus control for the user to make the change.
    if (written <= 0)
        OpenProperties(m_focusControl);
    SetInstalled(installing);
}

void CQVCtrlIconBtn::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OpenProperties();
    // Accepted for other mouse buttons as well, so that the double click does not travel on to the
    // parent.
    event->accept();
}

void CQVCtrlIconBtn::contextMenuEvent(QContextMenuEvent* event)
{
    // Taking focus first puts the ring on the button the menu belongs to.
    setFocus();
    QMenu menu(this);
    QAction* properties = menu.addAction(QStringLiteral("Properties..."));
    properties->setData(kCommandProperties);
    properties->setEnabled(m_propertiesTab > 0 || m_fallbackCommand > 0);
    if (m_installRecord > 0) {
        menu.addSeparator();
        QAction* install = menu.addAction(
            m_installed ? QStringLiteral("Uninstall Component...") : QStringLiteral("Install Component..."));
        install->setData(kCommandInstall);
    }
    QAction* chosen = RunDiagramMenu(menu, event->globalPos());
    if (!chosen)
        return;
    // The items are told apart by their command number, since the text of the install item changes
    // with the state.
    if (chosen->data().toInt() == kCommandProperties)
        OpenProperties();
    else if (chosen->data().toInt() == kCommandInstall)
        ToggleInstall();
}

void CQVCtrlIconBtn::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    setStatusTip(QString::fromStdString(m_statusText));
    update();
}

void CQVCtrlIconBtn::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    // The ring's colour depends on focus, so losing it needs a repaint.
    update();
}
