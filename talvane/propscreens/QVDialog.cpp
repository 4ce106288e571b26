/*
 * Builds a dialog from a window definition at run time, keeps its controls in step with the
 * building data, and decides whether it may close. The controls are made at the first show from
 * the definition's active case chain, and that walk also yields the command and keyword pairs
 * whose change forces a rebuild. Other data changes only reload the controls concerned. OK, Cancel
 * and a close by the screen go through EndDialogChecked, which can leave the dialog open. The
 * frame and the work area are static state shared by the dialogs.
 */
#include "talvane/propscreens/QVDialog.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "formbook/Formbook.h"
#include "formbook/Records.h"
#include "modax/Modax32.h"
#include "modax/Symbols.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/propscreens/BoundControls.h"
#include "talvane/propscreens/DefinitionPainting.h"
#include "talvane/propscreens/ListEditor.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/uikit/EditFunnel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

using namespace talvane;
using namespace talvane::propscreens;

namespace {

QObject*& frameObject()
{
    static QObject* frame = nullptr;
    return frame;
}

// A width or height of 0 leaves the placement to the primary screen, and a caption of -1 has
// CreateControls work the height out from the text height.
struct WorkArea
{
    int width = 0;
    int height = 0;
    int caption = -1;
};

WorkArea& workArea()
{
    static WorkArea area;
    return area;
}

} // namespace

void SetPropertyDialogFrame(QObject* frame) { frameObject() = frame; }
QObject* PropertyDialogFrame() { return frameObject(); }

void CQVDialog::SetWorkArea(int width, int height, int captionHeight) { workArea() = {width, height, captionHeight}; }

QRect PropertyDialogWorkArea()
{
    const WorkArea& area = workArea();
    if (area.width > 0 && area.height > 0)
        return QRect(0, 0, area.width, area.height);
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Only looks up the definition and registers the message handlers. The controls wait for the first
// show, because CreateControls is virtual and a call from here would not reach an override.
CQVDialog::CQVDialog(bool loadDefinition, int dialogId, int secondId, QWidget* parent)
    : QDialog(parent), m_dialogId(dialogId), m_secondId(secondId)
{
    if (loadDefinition) {
        const CSKDlgWin* definition = nullptr;
        if (Formbook_GetDialogWindow(&definition, dialogId) && definition)
            m_definition = definition;
        else
            ShowMessageBox("Error loading dialog information for DlgID = " + std::to_string(dialogId));
    }
    m_messages.on(msg::kRefreshChildren, [this](quintptr, qintptr l) { return RefreshChildren(l); });
    m_messages.on(msg::kBDLDataChanged, [this](quintptr, qintptr) { return OnBDLDataChanged(); });
    m_messages.on(msg::kActiveComponentChanged, [this](quintptr, qintptr) {
        // Ends through done directly: the component is gone, so there is nothing left for
        // EndDialogChecked to evaluate or ask values for.
        if (m_definition && m_definition->commandIndex > 0 && GetActiveBDLReference(m_definition->commandIndex) <= 0)
            done(QDialog::Rejected);
        return qintptr(0);
    });
    m_messages.on(msg::kPerformOK, [this](quintptr, qintptr) {
        accept();
        return qintptr(0);
    });
    m_messages.on(msg::kPerformCancel, [this](quintptr, qintptr) {
        reject();
        return qintptr(0);
    });
    m_messages.on(msg::kMayCommitSelector, [](quintptr, qintptr) { return qintptr(1); });
    // The data-item menu's restore entry: wParam the component's ordinal + 1
    // (0 the active one), lParam the value's database ID.
    m_messages.on(msg::kRestoreDefault, [this](quintptr w, qintptr l) {
        // The ordinal is shifted back by one: 0 becomes -1, the active component, and 3 becomes
        // ordinal 2.
        return qintptr(RestoreBDLDefault(long(l), int(w) - 1, false, *this) ? 1 : 0);
    });
}

// Runs with place set at the first show and without it on a rebuild, so a window the person has
// moved stays where it is.
void CQVDialog::CreateControls(bool place)
{
    if (!m_definition)
        return;
    const UnitMetrics m = CurrentUnitMetrics();
    if (place) {
        const QRect area = PropertyDialogWorkArea();
        // With no caption height set, a text height of 16 gives 19 pixels and one of 32 gives 38.
        const int caption = workArea().caption >= 0 ? workArea().caption : 19 * m.textHeight / 16;
        m_placement = PlaceDefinitionWindow(m_definition->x, m_definition->y, m_definition->width, m_definition->height,
            area.width(), area.height(), caption, m);
        // The definition's height includes the caption; the client is what is left.
        resize(m_placement.width, std::max(m_placement.height - caption, 1));
        move(m_placement.left, m_placement.top);
        std::string title = m_definition->caption;
        setWindowTitle(QString::fromStdString(title));
    }
    int focusId = 0;
    for (const CSKCase* c : ActiveCaseChain(m_definition->rootCase, m_depCommands, m_depKeywords)) {
        for (const CSKControl& control : c->controls) {
            QWidget* made = CreateBoundControl(this, control, QPoint(0, 0), 0, false, 0);
            if (made)
                m_controls.push_back(made);
            // The first control with an ID that is neither a picture nor of kind 24 or 25 gets the
            // focus once the controls are made.
            if (focusId == 0 && control.kind != SK_PICTURE && control.kind != 24 && control.kind != 25 &&
                control.id != 0)
                focusId = control.id;
        }
    }
    ++m_buildCount;
    if (QObject* child = GetDlgItem(this, focusId); auto* w = qobject_cast<QWidget*>(child))
        w->setFocus();
}

qintptr CQVDialog::RefreshChildren(qintptr)
{
    for (QWidget* w : m_controls)
        SendMessage(w, msg::kReloadValue);
    update();
    return 1;
}

// A changed condition value can alter which cases are active, so it needs new controls. Any other
// change leaves the layout valid, and only controls whose own value is in the modification list
// reload.
qintptr CQVDialog::OnBDLDataChanged()
{
    bool rebuild = false;
    for (std::size_t i = 0; i < m_depCommands.size() && !rebuild; ++i)
        rebuild = IsInBDLModList(static_cast<int>(m_depCommands[i]), static_cast<int>(m_depKeywords[i])) != 0;
    if (rebuild) {
        setUpdatesEnabled(false);
        for (QWidget* w : m_controls) {
            // The commit that led here may still be running inside one of these controls, so they
            // are hidden now and deleted when the event loop is reached again.
            w->hide();
            w->deleteLater();
        }
        m_controls.clear();
        CreateControls(false);
        setUpdatesEnabled(true);
        update();
        return 1;
    }
    for (QWidget* w : m_controls) {
        const long id = BoundDatabaseId(w);
        if (id > 0 && IsDBIDInBDLModList(id))
            SendMessage(w, msg::kReloadValue);
    }
    update();
    return 1;
}

void CQVDialog::NotifyFrameAfterCommit(long databaseId)
{
    if (frameObject())
        SendMessage(frameObject(), msg::kFrameAfterCommit, 0, databaseId);
}

// Posted rather than sent, so the reload starts only after the commit calling this has returned.
void CQVDialog::RefreshParent(long databaseId) { PostMessage(this, msg::kRefreshChildren, 0, databaseId); }

// Returning before done keeps the dialog open. With processing deferred, either the command's
// component is evaluated or, for the required-values dialog, the values are checked. The result
// kClosedByScreen passes both by.
void CQVDialog::EndDialogChecked(int result)
{
    if (result != kClosedByScreen && ImmediateBDLProcessing() == 0 && m_command > 0) {
        // Stays on after the evaluation. If errors keep the dialog open, ending it again finds
        // processing immediate and goes straight to the close.
        ImmediateBDLProcessing() = 1;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        BDLExpEvaluateEntireCommand(m_command, GetActiveBDLReference(m_command), 1, 1, 1, 0);
        ProcessBDLModifications();
        QApplication::restoreOverrideCursor();
        if (BDLExpGetNumBDLErrors() > 0) {
            std::string text = "BDL Errors:\n\n";
            AppendBDLErrorMessages(text);
            ShowMessageBox(text);
            return;
        }
    } else if (result != kClosedByScreen && ImmediateBDLProcessing() == 0 && m_dialogId == kRequiredDialogId) {
        bool skipped = false;
        if (!CheckRequiredValues(result, skipped))
            return;
        m_skipped = skipped;
    }
    if (frameObject())
        SendMessage(frameObject(), msg::kRefreshChildren);
    OnClosing(m_skipped);
    done(result);
}

namespace {
constexpr int kRequiredGroup = 16;
}

// True lets the dialog close. Only direct children with IDs from kRequiredFirstId up count as
// values.
bool CQVDialog::CheckRequiredValues(int result, bool& skipped)
{
    // Every value shown is committed; an empty one keeps the dialog open.
    bool missing = false;
    int command = 0;
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Hidden controls include those a rebuild has replaced but the event loop has not deleted
        // yet.
        if (!w || w->isHidden() || GetControlId(w) < kRequiredFirstId)
            continue;
        if (auto* edit = qobject_cast<CQVCtrlEdit*>(w)) {
            if (command == 0)
                command = Modax_DBIDToCommand(edit->DatabaseId());
            auto& model = edit->Model();
            if (!model.text.empty()) {
                // Marked as modified so that a value merely shown, not typed, is put forward for
                // the commit too. Statuses 5 and 6 keep their flag as it was.
                if (model.status != 5 && model.status != 6)
                    model.modified = true;
                if (edit->CommitValue() == 0)
                    return false;
            }
            // The model is read again because the commit may have changed the text. This also
            // catches a field that was empty from the start.
            if (edit->Model().text.empty()) {
                missing = true;
                break;
            }
        } else if (auto* combo = qobject_cast<CQVCtrlComboBox*>(w)) {
            if (combo->currentIndex() < 0) {
                missing = true;
                break;
            }
            combo->CommitPosition(combo->currentIndex());
        }
    }
    // With nothing missing the result no longer matters: Cancel closes the dialog just as OK does,
    // with the values committed.
    if (!missing)
        return true;
    const auto ui = [](int index) {
        const char* text = GetUIString(kRequiredGroup, index);
        return std::string(text ? text : "");
    };
    if (result == QDialog::Accepted) {
        ShowMessageBox(ui(5), ui(11), mbox::kOk | mbox::kIconError);
        return false;
    }
    if (result != QDialog::Rejected)
        return false;
    // Cancel: skip a component that others depend on, or delete it.
    const int reference = RequiredReference();
    if (command <= 0 && reference > 0)
        command = BDLExpGetCommandFromReference(reference);
    // Turns the absolute reference into the ordinal the calls below take: with references 4, 9 and
    // 12, a required 9 gives position 1.
    int position = 0;
    for (int i = 0; i < BDLExpGetCommandNumOccurences(command); ++i)
        if (Modax_GetReferenceIndex(command, i) == reference)
            position = i;
    int direct = 0, like = 0;
    CBDLSymTypeArray linked;
    Modax_GetNumLinkages(command, position, direct, like, linked, false);
    int assignments = 0, required = 0, optional = 0, requiredFixed = 0, optionalFixed = 0;
    Modax_GetNumKeywordAssignments(
        command, position, assignments, required, optional, requiredFixed, optionalFixed, nullptr, 0);
    // One child, direct linkage or keyword assignment is enough to rule out deletion and offer
    // skipping instead.
    const bool referred =
        BDLGetNumChildrenAndOrAssignments(command, position, 0, 1, 0, -1, 1) > 0 || direct > 0 || assignments > 0;
    if (referred) {
        // OK returns to the missing values here, and Cancel leaves them for later.
        if (ShowMessageBox(ui(6) + ui(7) + ui(8), ui(11), mbox::kOkCancel | mbox::kIconError) == reply::kOk)
            return false;
        skipped = true;
        return true;
    }
    // The answers are the other way round from the box above: OK deletes the component and Cancel
    // returns to the dialog. The second button is the default, so a stray Enter does not delete.
    if (ShowMessageBox(ui(9) + ui(10), ui(11), mbox::kOkCancel | mbox::kIconError | mbox::kDefaultButton2) !=
        reply::kOk)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int deleted = Modax_DeleteComponent(command, position);
    QApplication::restoreOverrideCursor();
    if (deleted < 0) {
        ShowMessageBox(ui(12));
        return false;
    }
    talvane::EditFunnel().refreshAfter(true, true);
    return true;
}

void CQVDialog::accept()
{
    // Enter can end the dialog while the edit still has the focus, so typed text is committed here
    // before the checks read the data.
    if (auto* edit = qobject_cast<CQVCtrlEdit*>(QApplication::focusWidget());
        edit && edit->parentWidget() == this && edit->Model().modified)
        edit->CommitValue();
    EndDialogChecked(QDialog::Accepted);
}

void CQVDialog::reject() { EndDialogChecked(QDialog::Rejected); }

bool CQVDialog::event(QEvent* event)
{
    if (m_messages.dispatch(event))
        return true;
    return QDialog::event(event);
}

void CQVDialog::showEvent(QShowEvent* event)
{
    if (m_definition) {
        if (m_createPending) {
            CreateControls(true);
            m_createPending = false;
        } else {
            // Shown again after being hidden: the controls exist already, but the data may have
            // changed meanwhile.
            RefreshChildren(0);
        }
    }
    QDialog::showEvent(event);
}

void CQVDialog::paintEvent(QPaintEvent*)
{
    if (!m_definition)
        return;
    QPainter painter(this);
    // Labels and value texts are painted on the dialog itself and are not child widgets, so a
    // changed value needs update() as well as a control reload.
    PaintLevelTexts(painter, this, {&m_definition->rootCase, QPoint(0, 0)}, m_lastTexts);
    for (QWidget* w : m_controls) {
        if (auto* e = qobject_cast<CQVCtrlEdit*>(w); e && e->Definition())
            PaintControlLabel(painter, e, *e->Definition(), e->IsNotApplicable());
        else if (auto* c = qobject_cast<CQVCtrlComboBox*>(w); c && c->Definition())
            PaintControlLabel(painter, c, *c->Definition(), c->IsNotApplicable());
        else if (auto* l = qobject_cast<CQVCtrlListValues*>(w); l && l->Definition())
            PaintControlLabel(painter, l, *l->Definition(), false);
    }
}
