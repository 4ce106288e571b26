/*
 * Shows the active object's properties as a scrolling form of labels, statuses and bound controls.
 * BuildControls picks the definition that fits the object and the view's module, creates the
 * controls and writes row positions and control IDs into that definition; Paint later reads them
 * back to draw the texts beside the controls. Frame messages drive the rest: a new active object
 * rebuilds the form, while a changed value reloads the controls or, for a type keyword, rebuilds
 * as well. Nothing is built or painted while views are being switched. The definitions are shared
 * for the run, so a build must reset the layout left by an earlier one.
 */
#include "talvane/sheets/DataFormView.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "formbook/Records.h"
#include "modax/Modax32.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/propscreens/BoundControls.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/DataStatus.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/sheets/WaitCursor.h"
#include "talvane/uikit/DiscardChildren.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/SysColors.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <array>

using namespace talvane;

namespace {

constexpr int kTitleGroup = 11;
constexpr int kTitlePrefix = 0;
constexpr int kTitleSeparator = 1;
constexpr int kNoFormText = 2;
constexpr int kNoComponentText = 3;
// Returned for a row without a control; it suppresses both the status text and the tooltip.
constexpr int kNoStatus = -999;
// Keywords 9994 to 9998 are shown whatever their defaults.
constexpr int kFirstSpecialKeyword = 9994;
constexpr int kLastSpecialKeyword = 9998;
constexpr int kReservedUnavailable = 2;
// The last three digits of a database ID hold the element; this value there means the whole
// keyword.
constexpr int kWholeKeyword = 999;
constexpr int kParameterCommand = 28;
// Rows with a lower units code get no units text.
constexpr int kFirstUnitsCode = 3;

// Definition units to pixels: the screen's character width over 7 and
// height over 16.
int sx(int v) { return v * ScaleX(7) / 7; }
// Multiplies before dividing to keep precision, then truncates: if ScaleY(16) is 20, sy(21) is 420
// / 16 = 26.
int sy(int v) { return v * ScaleY(16) / 16; }
// Layout and painting must use the same step, or labels drift away from their controls. Unscaled
// it is 25 pixels against an edit height of 23, which leaves a gap of 2.
int rowStep() { return sy(21) + 4; }

bool isOneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// BDL keyword types that take an edit, and those that take a combo box.
bool bdlEditType(int t) { return isOneOf(t, {1, 4, 5, 6, 7, 11, 15, 16}); }
// A type in neither this list nor the edit list still takes a row, but without a control.
bool bdlComboType(int t) { return isOneOf(t, {2, 3, 8, 10, 12, 13, 18}); }
// The edit types except 4; only these may give up width for a units text.
bool bdlUnitsType(int t) { return isOneOf(t, {1, 5, 6, 7, 11, 15, 16}); }

QString ui(int group, int index)
{
    const char* text = GetUIString(group, index);
    return QString::fromUtf8(text ? text : "");
}

// The status a row's control shows; for a building-database row without a
// bound control, the object's own.
int statusOf(QWidget* control)
{
    if (auto* edit = qobject_cast<CQVCtrlEdit*>(control))
        return edit->Model().status;
    if (auto* combo = qobject_cast<CQVCtrlComboBox*>(control))
        return combo->Model().status;
    // Plain widgets are the hidden markers of BuildDatabaseProperty, which stores the status in
    // this property.
    if (control)
        return control->property("dataStatus").toInt();
    return kNoStatus;
}

// Markers and missing controls count as applicable, so their labels keep the normal colour.
bool notApplicable(QWidget* control)
{
    if (auto* edit = qobject_cast<CQVCtrlEdit*>(control))
        return edit->IsNotApplicable();
    if (auto* combo = qobject_cast<CQVCtrlComboBox*>(control))
        return combo->IsNotApplicable();
    return false;
}

// Reads a definition file when its set is not loaded; says so when it fails.
void readFormData(CDataFormData& data, const char* key, const char* fallback, const char* message)
{
    // A set that loaded is not read again by later views. One that failed stays unloaded, so the
    // next call tries the file once more.
    if (data.Loaded())
        return;
    const std::string path = GetINIString("files", key, fallback, true);
    if (data.Read(path) == 0) {
        QString text = QString::fromLatin1(message);
        ShowMessageBox(text.replace("%s", QString::fromStdString(path)).toStdString(), "", mbox::kOk);
    }
}

} // namespace

// The form's surface: its size is the form's, and it paints the texts.
class DataFormCanvas : public QWidget
{
public:
    // Created without a parent; setWidget in the view's constructor hands it to the scroll area,
    // which then deletes it.
    DataFormCanvas(CDataFormView* view) : QWidget(nullptr), m_view(view) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_view->Paint(painter);
    }

private:
    CDataFormView* m_view;
};

namespace talvane::sheets {

void RegisterDataFormTab()
{
    // The tab's factory: OnInitialUpdate runs before the view is returned, so the caller receives
    // it with its definitions read and, unless views are switching, its controls built.
    workspace::RegisterMainTab(workspace::MainTabKind::DataForm, [](QWidget* parent, int module) {
        auto* view = new CDataFormView(parent, module);
        view->OnInitialUpdate();
        return view;
    });
}

} // namespace talvane::sheets

CDataFormView::CDataFormView(QWidget* parent, int module) : QScrollArea(parent), m_module(module)
{
    setFrameShape(QFrame::NoFrame);
    m_canvas = new DataFormCanvas(this);
    m_canvas->setAutoFillBackground(false);
    setWidget(m_canvas);
    // The canvas keeps the size BuildControls gives it; if it were fitted to the viewport, a long
    // form would have nothing to scroll.
    setWidgetResizable(false);
    m_messages.on(kActiveObjectChangedMessage, [this](quintptr, qintptr) {
        Rebuild();
        return qintptr(0);
    });
    m_messages.on(msg::kRefreshChildren, [this](quintptr, qintptr lParam) { return OnDataChanged(long(lParam)); });
    m_messages.on(msg::kRestoreDefault,
        [this](quintptr wParam, qintptr lParam) { return OnRestoreDefault(wParam, long(lParam)); });
    m_messages.on(msg::kMayCommitSelector, [](quintptr, qintptr) { return qintptr(1); });
    m_messages.on(msg::kClearDataForm, [this](quintptr, qintptr) {
        // Controls go before the definition is cleared. With no definition, Paint shows one of its
        // two notices and ToolTipFor returns an empty text.
        DestroyControls();
        m_definition = nullptr;
        m_canvas->update();
        return qintptr(1);
    });
}

void CDataFormView::OnInitialUpdate()
{
    // A provisional size; BuildControls replaces it with the form's real height.
    m_total = QSize(sx(520), sy(400));
    m_canvas->resize(m_total);
    verticalScrollBar()->setSingleStep(rowStep());
    horizontalScrollBar()->setSingleStep(rowStep());
    // Must precede the build, which looks the BDL form up in this set. The building-database set
    // is read later, on demand.
    readFormData(
        BDLFormData(), "BDLScreenFile", "Screens\\BDLScreens.txt", "Error loading BDL screen data from file '%s'.");
    // During a view switch the flag stays set, and EnterTab does the build later.
    if (m_needsBuild && !shell::SwitchingViews())
        BuildControls();
}

void CDataFormView::EnterTab()
{
    // Values may have changed in another tab meanwhile.
    if (m_needsBuild)
        Rebuild();
    else
        ReloadValues();
}

void CDataFormView::ReloadValues()
{
    // Only direct children are the form's own controls; widgets nested inside them, such as a
    // combo box's edit field, must not be treated as rows.
    for (QWidget* child : m_canvas->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto* edit = qobject_cast<CQVCtrlEdit*>(child))
            edit->ReadValue();
        else if (auto* combo = qobject_cast<CQVCtrlComboBox*>(child))
            combo->ReadValue();
        // Recomputed after the value is read, because the tooltip can contain the data status.
        child->setToolTip(ToolTipFor(child));
    }
    m_canvas->update();
}

void CDataFormView::DestroyControls()
{
    // A rebuild can come from a commit of one of these controls.
    DiscardChildWidgets(m_canvas);
    // Cleared after the controls, which were created with pointers to these records.
    m_records.clear();
}

void CDataFormView::Rebuild()
{
    if (shell::SwitchingViews())
        return;
    DestroyControls();
    // The new form may be shorter or belong to another object, so it starts at the top left.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    BuildControls();
    m_canvas->update();
}

// Lays the form out from top to bottom. y and id run through all rows: the Build methods take them
// by reference and move them on, so positions and control IDs never repeat within a build. Callers
// other than the first update must remove the old controls beforehand, as Rebuild does.
void CDataFormView::BuildControls()
{
    sheets::WaitCursor wait;
    int source = 0, type = 0, index = 0;
    m_definition = nullptr;
    // With no active object the source is 0, which matches neither set and leads to the form
    // without a definition.
    m_source = GetActiveObject(source, type, index) ? source : 0;
    // One bit for the view's module: module 3 gives 8, which fits forms whose mask has bit 3 set.
    const int mask = 1 << m_module;
    if (m_source == kActiveObjectBDL)
        m_definition = BDLFormData().FindComponentType(mask, type, GetActiveComponentType());
    else if (m_source == kActiveObjectBDB) {
        // The building-database forms name the building database's
        // properties: they are read once a building-database object is shown
        // (the database is loaded then), and a failure is said once a view.
        if (!BuildingDatabaseFormData().Loaded() && !m_databaseFormsTried) {
            // Set before reading, so a failing file isn't tried and reported again at each rebuild
            // of this view.
            m_databaseFormsTried = true;
            readFormData(BuildingDatabaseFormData(), "BDBScreenFile", "Screens\\BDBScreens.txt",
                "Error loading Corvane screen data from file '%s'.");
        }
        // Subtype -1 here matches only forms that are themselves marked -1.
        m_definition = BuildingDatabaseFormData().FindComponentType(mask, type, -1);
    }

    // Leaves room for the title and the line that Paint draws above the first group.
    int y = sy(45);
    int id = talvane::sheets::kFirstFormControlId;
    if (m_definition) {
        // Only for command 28 do the controls need the object's index as their reference; -1
        // leaves the reference they were created with.
        const int reference = type == kParameterCommand ? index : -1;
        for (const auto& group : m_definition->groups) {
            // Zero tells Paint to draw no heading, so a group without one takes no heading space
            // and gets no line.
            group->headingY = 0;
            if (!group->heading.empty()) {
                group->headingY = y;
                y += sy(18);
            }
            for (const auto& p : group->properties) {
                if (m_source == kActiveObjectBDL)
                    BuildBDLProperty(*p, y, id, reference);
                else
                    BuildDatabaseProperty(*p, y, id, index);
            }
            y += sy(12);
        }
    } else {
        // No rows, but still enough height for the notice Paint shows instead.
        y = sy(200);
    }
    m_total = QSize(sx(520), y + 10);
    m_canvas->resize(m_total);
    m_needsBuild = false;
}

// Creates the rows of one BDL property: one for a single element, or one for each element of a
// whole keyword. y and id advance once a row, even where the type has no control, so that Paint
// can find row k at firstControlId + k.
void CDataFormView::BuildBDLProperty(CDFDProperty& p, int& y, int& id, int reference)
{
    // Reset before the early return below: a property hidden this time would otherwise keep the
    // position of an earlier build and have its label painted there.
    p.rowY = 0;
    p.firstControlId = 0;
    const int command = Modax_DBIDToCommand(p.databaseId);
    const int keyword = Modax_DBIDToKeyword(p.databaseId);
    // An ID ending in 999 gives -1, the whole keyword; one ending in 002 gives element 2 alone.
    const int arrayIndex = int(p.databaseId % 1000) == kWholeKeyword ? -1 : int(p.databaseId % 1000);
    // A keyword whose default is "not available" has nothing to show.
    if (keyword < kFirstSpecialKeyword || keyword > kLastSpecialKeyword) {
        // Both conditions must hold to hide the property: a default was retrieved, and it is the
        // reserved "not available" value. A whole keyword is judged by its element 0.
        float value = 0;
        if (BDLRetrieveDefault(command, keyword, &value, 0, std::max(arrayIndex, 0), -1, -1) == 1 &&
            IsBDLReservedValue(value) == kReservedUnavailable)
            return;
    }
    // Units need the strip from 415 to 515, so such rows end earlier. Format codes -1 and -2 keep
    // the full width even for a units type.
    p.rightEdge = bdlUnitsType(p.dataType) && (p.formatCode >= 0 || p.formatCode < -2) ? sx(415) : sx(515);
    int rows = 1;
    if (arrayIndex < 0) {
        // If the count is 0 the loop doesn't run, rowY stays 0 and Paint skips the property, label
        // included.
        rows = Modax_ArrayOrListMaxOrNumDefined(command, keyword, 0, -1, 0, -1, 0);
        p.elementCount = rows;
    } else {
        p.elementCount = 1;
    }
    for (int e = 0; e < rows; ++e) {
        const int element = arrayIndex < 0 ? e : arrayIndex;
        // Only the first row's place is stored; Paint derives the others from it by adding k row
        // steps.
        if (e == 0) {
            p.rowY = y;
            p.firstControlId = id;
        }
        // The control is given this record's address, so m_records must not move its earlier
        // entries when it grows.
        CSKControl& record = m_records.emplace_back();
        record.id = id;
        record.fontStyle = kAppFontNormal;
        // Each row gets the ID of its own element: the third row of a whole keyword is bound to
        // element 2.
        record.databaseId = int(Modax_ComKeyArrToDBID(command, keyword, element));
        record.keywordType = p.dataType;
        record.symbolType = p.symbolType;
        record.decimals = p.formatCode;
        record.toolTipText = p.tooltip;
        if (bdlEditType(p.dataType)) {
            auto* edit = new CQVCtrlEdit(m_canvas);
            edit->CreateFromDefinition(m_canvas, &record, 0, 0, 0, false, p.editable != 0);
            edit->setGeometry(sx(280), y, p.rightEdge - sx(280), sy(19) + 4);
            // The reference is set after creation, so the value has to be read again to come from
            // the right object.
            if (reference != -1) {
                edit->Model().reference = reference;
                edit->ReadValue();
            }
            edit->setToolTip(ToolTipFor(edit));
        } else if (bdlComboType(p.dataType)) {
            // Replaces the format code and must be set before CreateFromDefinition receives the
            // record.
            record.decimals = 19; // the height of the selection field
            auto* combo = new CQVCtrlComboBox(m_canvas);
            combo->CreateFromDefinition(m_canvas, &record, 0, 0, 0, false, p.editable != 0);
            // One pixel in from the box an edit would fill, on all four sides. The right edge is
            // always 515, since combo boxes leave no room for units.
            combo->setGeometry(sx(280) + 1, y + 1, sx(515) - 1 - (sx(280) + 1), sy(19) + 2);
            if (reference != -1) {
                combo->Model().reference = reference;
                combo->ReadValue();
            }
            combo->setToolTip(ToolTipFor(combo));
        }
        ++id;
        y += rowStep();
    }
}

// Creates exactly one row for a building-database property. Types 0, 1 and 3 get an edit and 2 and
// 4 a combo box; other types get a hidden marker that carries their status.
void CDataFormView::BuildDatabaseProperty(CDFDProperty& p, int& y, int& id, int objectIndex)
{
    p.rightEdge = isOneOf(p.dataType, {0, 1}) && (p.formatCode >= 0 || p.formatCode < -2) ? sx(415) : sx(515);
    p.elementCount = 1;
    p.rowY = y;
    p.firstControlId = id;
    if (isOneOf(p.dataType, {0, 1, 2, 3, 4})) {
        // Bound to the active building-database object, as the property
        // screens bind it: typed or chosen values are written back.
        CSKControl& record = m_records.emplace_back();
        record.id = id;
        record.fontStyle = kAppFontNormal;
        record.databaseId = int(p.databaseId);
        record.keywordType = p.dataType;
        record.decimals = p.formatCode;
        record.toolTipText = p.tooltip;
        if (isOneOf(p.dataType, {0, 1, 3})) {
            auto* edit = new CQVCtrlEdit(m_canvas);
            // The binding argument makes the control work on the building-database object rather
            // than on a BDL keyword. The object's index isn't passed; it serves only the marker
            // below.
            edit->CreateFromDefinition(m_canvas, &record, 0, 0, 0, false, p.editable != 0, propscreens::kBindBDB);
            edit->setGeometry(sx(280), y, p.rightEdge - sx(280), sy(19) + 4);
            edit->setToolTip(ToolTipFor(edit));
        } else {
            record.decimals = 19; // the height of the selection field
            auto* combo = new CQVCtrlComboBox(m_canvas);
            combo->CreateFromDefinition(m_canvas, &record, 0, 0, 0, false, p.editable != 0, propscreens::kBindBDB);
            combo->setGeometry(sx(280) + 1, y + 1, sx(515) - 1 - (sx(280) + 1), sy(19) + 2);
            combo->setToolTip(ToolTipFor(combo));
        }
    } else {
        // No control, but the row keeps its label and status.
        auto* marker = new QWidget(m_canvas);
        // The ID lets Paint find the marker like a real control. It stays hidden, so only the
        // label and the status are seen.
        SetControlId(marker, id);
        marker->setProperty("dataStatus", BDX_GetBDDataStatus(p.databaseId, objectIndex, 0, nullptr));
        marker->hide();
    }
    ++id;
    y += rowStep();
}

// Joins the control's own text, its data status and, for BDL, its keyword name, the last two
// depending on settings. An empty result means no form, no control or no status.
QString CDataFormView::ToolTipFor(QWidget* control) const
{
    if (!m_definition || !control)
        return {};
    const int status = statusOf(control);
    if (status == kNoStatus)
        return {};
    QString text;
    long databaseId = 0;
    if (auto* edit = qobject_cast<CQVCtrlEdit*>(control)) {
        text = QString::fromStdString(edit->ToolTipText());
        databaseId = edit->DatabaseId();
    } else if (auto* combo = qobject_cast<CQVCtrlComboBox*>(control)) {
        text = QString::fromStdString(combo->ToolTipText());
        databaseId = combo->DatabaseId();
    } else {
        // A marker has no bound text to extend, so it keeps what it has.
        return control->toolTip();
    }
    if (GetINIInt("preferences", "ShowDataStatusInToolTip", 1) != 0)
        text += QString::fromUtf8(GetDataStatusText(status, true));
    if (GetINIInt("preferences", "ShowBDLComKeyInToolTip", 0) != 0 && m_source == kActiveObjectBDL) {
        std::string name;
        Modax_AppendComKeyString(databaseId, name);
        text += " - " + QString::fromStdString(name);
    }
    return text;
}

qintptr CDataFormView::OnDataChanged(long databaseId)
{
    int source = 0, type = 0, index = 0;
    if (!shell::SwitchingViews() && GetActiveObject(source, type, index) && source == kActiveObjectBDL) {
        // A type keyword can change which form fits the component, so new values in the old rows
        // wouldn't be enough.
        if (Modax_DBIDIsTypeKeyword(databaseId)) {
            Rebuild();
        } else {
            ReloadValues();
        }
    }
    m_canvas->update();
    return 1;
}

// Restores the default in the library that owns the active object, then refreshes through
// OnDataChanged. It returns 0 on success and on failure alike, so the sender can't tell them
// apart.
qintptr CDataFormView::OnRestoreDefault(quintptr wParam, long databaseId)
{
    int source = 0, type = 0, index = 0;
    if (!GetActiveObject(source, type, index))
        return 0;
    if (source == kActiveObjectBDL) {
        if (RestoreBDLDefault(databaseId, -1) == 0) {
            ShowMessageBox("CDataFormView::OnQMRestoreDefault():  Error restoring default.", "", mbox::kOk);
            return 0;
        }
        // The restored default is evaluated like any other edit.
        propscreens::PropertyEditHost& host = propscreens::HostOf(this);
        // The refresh follows only if the modifications were processed and immediate processing is
        // on.
        if (host.ProcessBDLModifications() && propscreens::ImmediateBDLProcessing() == 1)
            host.RefreshAfterBDLModifications();
    } else if (source == kActiveObjectBDB) {
        int status = 0;
        // The message counts objects one higher than the library: wParam 5 restores object 4.
        BDX_DefaultProperty(databaseId, &status, int(wParam) - 1, 0);
        if (status < 0)
            return 0;
    }
    OnDataChanged(databaseId);
    return 0;
}

// Registered messages are tried first; an event handled there doesn't reach the scroll area.
bool CDataFormView::event(QEvent* event)
{
    if (m_messages.dispatch(event))
        return true;
    return QScrollArea::event(event);
}

void CDataFormView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Set after the base call, because QScrollArea sets its own page step on a resize. A page of
    // nine tenths keeps some rows in sight: a viewport of 600 pixels moves by 540.
    verticalScrollBar()->setPageStep(viewport()->height() * 9 / 10);
    horizontalScrollBar()->setPageStep(viewport()->width() * 9 / 10);
}

QString CDataFormView::Title() const
{
    if (!m_definition)
        return QString();
    // The form's name and the component's.
    int source = 0, type = 0, index = 0;
    // The object is asked for again at each call, so a renamed component shows its new name at the
    // next repaint without a rebuild.
    GetActiveObject(source, type, index);
    QString title = ui(kTitleGroup, kTitlePrefix) + QString::fromStdString(m_definition->displayName) +
        ui(kTitleGroup, kTitleSeparator);
    QString name;
    if (source == kActiveObjectBDL) {
        // The index runs over all references, so the type's first one is subtracted: with a first
        // reference of 40, index 42 asks for number 2.
        const char* n = Modax_GetComponentName(type, index - BDLExpGetFirstCommandReference(type));
        name = QString::fromUtf8(n ? n : "");
    } else if (source == kActiveObjectBDB) {
        std::string n;
        // The ID is composed from the type: type 5 gives 5000002. The text comes back in n.
        BDX_SetDataString(long(type) * 1000000 + 2, &n, 0, 0, 0, index, 0, 0, 0, nullptr);
        name = QString::fromStdString(n);
    }
    // Without a name the title would end in a separator, so exactly the separator's length is cut
    // off again.
    if (name.isEmpty())
        title.chop(ui(kTitleGroup, kTitleSeparator).size());
    else
        title += name;
    return title;
}

// Draws the texts from the positions the last build stored; the controls paint themselves. Fonts
// and pens carry over between steps, so each part sets the ones it needs before drawing or
// measuring.
void CDataFormView::Paint(QPainter& painter)
{
    if (shell::SwitchingViews())
        return;
    const QFont* normal = ::GetAppFont(kAppFontNormal);
    const QFont* bold = ::GetAppFont(kAppFontBold);
    const QFont* large = ::GetAppFont(kAppFontLargeBold);
    const QColor text = PaletteColor(QPalette::ButtonText);
    const QColor grey = PaletteColor(QPalette::Disabled, QPalette::Text);
    auto drawAt = [&](int x, int y, const QString& s) {
        // Only the top left corner matters; the rectangle is oversized so that it doesn't cut the
        // text.
        painter.drawText(QRect(x, y, 10000, 1000), Qt::AlignLeft | Qt::AlignTop, s);
    };
    if (normal)
        painter.setFont(*normal);
    painter.setPen(text);
    if (!m_definition) {
        int source = 0, type = 0, index = 0;
        // Tells two cases apart: an object is active but no form fits it, or there is no component
        // to show.
        const bool active =
            GetActiveObject(source, type, index) && (source == kActiveObjectBDL || source == kActiveObjectBDB);
        drawAt(sx(15), sy(15), ui(kTitleGroup, active ? kNoFormText : kNoComponentText));
        return;
    }

    if (large)
        painter.setFont(*large);
    drawAt(sx(15), sy(10), Title());
    // Measured with the title's font still set, so the line stays below the title at any font
    // size.
    const int lineY = QFontMetrics(painter.font()).height() + sy(10) + sy(3);
    DrawEtchedLine(&painter, sx(15), lineY, sx(515), lineY);

    for (const auto& group : m_definition->groups) {
        if (group->headingY > 0) {
            if (bold)
                painter.setFont(*bold);
            painter.setPen(text);
            const QString heading = QString::fromStdString(group->heading);
            drawAt(sx(15), group->headingY, heading);
            const QFontMetrics metrics(painter.font());
            const int start = sx(15) + sx(5) + metrics.horizontalAdvance(heading);
            // The line fills the space to the right of the heading; a heading that reaches the
            // edge gets none.
            if (start < sx(515))
                DrawEtchedLine(&painter, start, group->headingY + metrics.height() / 2, sx(515),
                    group->headingY + metrics.height() / 2);
        }
        if (normal)
            painter.setFont(*normal);
        // Taken after the normal font is set, since the heading's bold font would give wrong label
        // widths.
        const QFontMetrics metrics(painter.font());
        for (const auto& p : group->properties) {
            // Properties that the build left without a row still have zeros here.
            if (p->rowY <= 0 || p->firstControlId <= 0)
                continue;
            const QString label = QString::fromStdString(p->label);
            for (int k = 0; k < p->elementCount; ++k) {
                const int y = p->rowY + k * rowStep();
                // Null for a type without a control; the row then keeps its label in the normal
                // colour and shows no status.
                QWidget* control = qobject_cast<QWidget*>(GetDlgItem(m_canvas, p->firstControlId + k));
                painter.setPen(notApplicable(control) ? grey : text);
                // The label stands once, beside the first element; later rows show only their
                // number.
                if (k == 0)
                    drawAt(sx(25), y + sy(5), label);
                if (m_source == kActiveObjectBDL && p->unitsCode >= kFirstUnitsCode) {
                    std::string units;
                    if (Modax_SetUnitsString(p->unitsCode, units, -1) && !units.empty())
                        drawAt(p->rightEdge + sx(5), y + sy(5), QString::fromStdString(units));
                }
                painter.setPen(grey);
                if (p->elementCount > 1) {
                    const int x = sx(25) + (label.isEmpty() ? 0 : sx(5) + metrics.horizontalAdvance(label));
                    // Elements are shown from 1 as in the definition file, though the library
                    // counts from 0. The number follows the label's width in all rows, so the
                    // numbers line up.
                    drawAt(x, y + sy(5), QString("[%1]").arg(k + 1));
                }
                const int status = statusOf(control);
                if (status != kNoStatus) {
                    const QString statusText = QString::fromUtf8(GetDataStatusText(status, false));
                    // Right-aligned to end at 275, just short of the controls that start at 280.
                    painter.drawText(
                        QRect(0, y + sy(5), sx(275), metrics.height() + 2), Qt::AlignRight | Qt::AlignTop, statusText);
                }
            }
        }
    }
}
