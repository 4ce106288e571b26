/*
 * Turns control records of the property screens into live Qt widgets and carries values between
 * those widgets and their models. CreateBoundControl picks the widget class, and
 * CreateFromDefinition places the widget and fills its model from the record. From then on a read
 * goes from the host found by HostOf through the model to the screen, and a commit takes the way
 * back and repaints from the model, whatever the result. The parent has to be set before the first
 * read, because the host is looked up among the parents. Pictures have no such model and work out
 * their image each time they paint.
 */
#include "talvane/propscreens/BoundControls.h"

#include "common/FileFunctions.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "formbook/PictureIDs.h"
#include "formbook/Records.h"
#include "modax/Modax32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/propscreens/ListEditor.h"
#include "talvane/propscreens/QVDialog.h"
#include "talvane/services/DataStatus.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/uikit/ImageFile.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/SysColors.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

using namespace talvane;
using namespace talvane::propscreens;

namespace talvane::propscreens {

// The search begins at the control's parent, so a control is never its own host. A null control,
// or one with no host above it, gets the default host.
PropertyEditHost& HostOf(QWidget* control)
{
    for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* host = dynamic_cast<PropertyEditHost*>(w))
            return *host;
    return DefaultEditHost();
}

// Each case holds the new widget in a unique_ptr until CreateFromDefinition succeeds. On failure
// it is deleted there, which also takes it off the dialog; on success release() leaves it to the
// dialog, which owns it as its Qt parent.
QWidget* CreateBoundControl(
    QWidget* dialog, const CSKControl& control, QPoint origin, int defaultTopic, bool inPage, int boxInset)
{
    const int x = origin.x();
    const int y = origin.y();
    // A list bound as a whole: its own field, with the list editor.
    if ((control.kind == SK_EDIT || control.kind == SK_COMBO) && control.arrayIndex < 0 &&
        IsListKeywordType(control.keywordType)) {
        // This test has to come before the switch, because a whole list uses the same kinds as a
        // plain edit or combo box. With an arrayIndex of 0 or more the record stands for one entry
        // and falls through to the ordinary cases.
        auto l = std::make_unique<CQVCtrlListValues>(dialog);
        return l->CreateFromDefinition(dialog, &control, x, y, defaultTopic) ? l.release() : nullptr;
    }
    switch (control.kind) {
    case SK_EDIT:
    case SK_NAVEDIT: {
        auto e = std::make_unique<CQVCtrlEdit>(dialog);
        return e->CreateFromDefinition(dialog, &control, x, y, defaultTopic, false, true) ? e.release() : nullptr;
    }
    // The inset moves the origin only; with an origin of (10, 20) and a boxInset of 3 the field is
    // laid out from (13, 23), its size unchanged.
    case SK_COMBO: {
        auto c = std::make_unique<CQVCtrlComboBox>(dialog);
        return c->CreateFromDefinition(dialog, &control, x + boxInset, y + boxInset, defaultTopic, inPage, true)
            ? c.release()
            : nullptr;
    }
    case SK_BUTTON:
    case SK_CHECKBOX:
    case SK_RADIOFIRST:
    case SK_RADIONEXT: {
        auto b = std::make_unique<CQVCtrlButton>(dialog);
        return b->CreateFromDefinition(dialog, &control, x, y, defaultTopic, true) ? b.release() : nullptr;
    }
    case SK_PICTURE: {
        auto p = std::make_unique<CQVCtrlPicture>(dialog);
        return p->CreateFromDefinition(dialog, &control, x + boxInset, y + boxInset, defaultTopic, 0) ? p.release()
                                                                                                      : nullptr;
    }
    default:
        return nullptr;
    }
}

// Tries the classes one by one, since they share no bound base class to ask. A null control and a
// picture both fail every cast and give 0.
long BoundDatabaseId(QWidget* control)
{
    if (auto* e = qobject_cast<CQVCtrlEdit*>(control))
        return e->DatabaseId();
    if (auto* c = qobject_cast<CQVCtrlComboBox*>(control))
        return c->DatabaseId();
    if (auto* b = qobject_cast<CQVCtrlButton*>(control))
        return b->DatabaseId();
    if (auto* l = qobject_cast<CQVCtrlListValues*>(control))
        return l->DatabaseId();
    return 0;
}

UnitMetrics CurrentUnitMetrics()
{
    const ScreenTextMetrics m = GetScreenTextMetrics();
    return {m.averageCharWidth, m.textHeight};
}

// The origin is already in pixels and is added after the conversion; only the record's own
// position and size are scaled from layout units.
QRect DefinitionRect(const CSKControl& definition, int originX, int originY)
{
    const UnitMetrics m = CurrentUnitMetrics();
    return QRect(originX + UnitsToX(definition.x, m), originY + UnitsToY(definition.y, m),
        UnitsToX(definition.width, m), UnitsToY(definition.height, m));
}

// The menu is opened by the main frame, so all it needs is packed into one record. A control at
// global x 300 and 80 pixels wide gives leftEndX 300 and x 380. The element is the reference only
// for a BDL binding: reference 2 gives 2 there, but -1 for a database binding.
bool BoundControlCommon::ShowDataItemMenu(
    QWidget* self, long databaseId, int reference, bool bdl, bool editable, int decimals, bool keywordByType) const
{
    QObject* frame = PropertyDialogFrame();
    if (!frame)
        return false;
    const QPoint topLeft = self->mapToGlobal(QPoint(0, 0));
    talvane::shell::QuickMenuRecord record;
    record.leftEndX = topLeft.x();
    record.x = topLeft.x() + self->width();
    record.y = topLeft.y();
    record.topicHelpId = topicHelpId;
    record.itemHelpId = helpId;
    record.databaseId = databaseId;
    // The component's ordinal among its command's, -1 the active one.
    record.element = static_cast<short>(bdl && reference >= 0 ? reference : -1);
    record.canRestore = editable ? 1 : 0;
    record.source = bdl ? 1 : 2;
    record.label = QString::fromStdString(toolTip);
    record.passOnFirst = decimals;
    record.passOnLast = keywordByType ? 1 : 0;
    // The record lives on this stack frame, so its address may be sent but not posted, and the
    // receiver must not keep the pointer after the call.
    SendMessage(frame, msg::kQuickMenu, 0, qintptr(&record));
    return true;
}

} // namespace talvane::propscreens

namespace {

// Text colour of a data status, background by whether it may be edited.
void paintStatus(QWidget* w, bool notApplicable, int status, bool editableLook)
{
    QPalette pal = w->palette();
    const QColor text = ToQColor(GetDataStatusColor(notApplicable, status));
    // The same colour goes into three roles because edits, labels and buttons take their text
    // colour from different ones.
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::ButtonText, text);
    // The background is taken from the application's palette and not from the widget's, whose Base
    // is overwritten below. Otherwise a field once shown as not editable could not get its normal
    // background back.
    const QColor base =
        editableLook ? QApplication::palette().color(QPalette::Base) : QApplication::palette().color(QPalette::Button);
    pal.setColor(QPalette::Base, base);
    w->setPalette(pal);
}

// Returns a reference to the one shared pointer, so the setter can assign through it. The target
// is not owned, so it has to be reset before the object it points to goes away.
QObject*& pushButtonTarget()
{
    static QObject* target = nullptr;
    return target;
}

// Turns a null result into an empty string, since building a std::string from a null pointer is
// undefined.
std::string ui(int group, int index)
{
    const char* t = GetUIString(group, index);
    return t ? t : "";
}

} // namespace

void SetPushButtonCommandTarget(QObject* target) { pushButtonTarget() = target; }

// ---- What the edit and the combo box share -------------------------------------

namespace talvane::propscreens {

// The record is kept by address and not copied, so it must outlive the control. The parent is set
// before the geometry because the rectangle is in the parent's coordinates.
void BoundControlCommon::Attach(QWidget* self, QWidget* parent, const CSKControl& record, const QRect& rect,
    const char* namePrefix, int defaultTopicHelpId)
{
    self->setParent(parent);
    definition = &record;
    self->setGeometry(rect);
    SetControlId(self, record.id);
    self->setObjectName(QString("%1%2").arg(namePrefix).arg(record.id));
    helpId = record.helpId;
    // This must be settled before the help property below falls back on it. With a helpId of 0, a
    // record topic of 0 and a default of 1200, F1 gets 1200.
    topicHelpId = record.topicHelpId ? record.topicHelpId : defaultTopicHelpId;
    // F1 on the field opens its keyword's topic, else its component's.
    self->setProperty(kHelpTopicProperty, unsigned(helpId > 0 ? helpId : topicHelpId));
    toolTip = record.toolTipText;
    self->setToolTip(QString::fromStdString(toolTip));
    self->setFont(GetAppFont(record.fontStyle > 0 ? record.fontStyle : kFontStyleNormal));
}

// The callbacks are copied into the message map. The controls pass lambdas that hold their own
// this pointer, which is sound because the map is a member of the same control and goes away with
// it.
void BoundControlCommon::AnswerMessages(std::function<void()> reload, std::function<int()> commit,
    std::function<int()> status, std::function<bool()> notApplicable)
{
    m_messages.on(msg::kReloadValue, [reload](quintptr, qintptr) {
        reload();
        return qintptr(1);
    });
    m_messages.on(msg::kCommitControl, [commit](quintptr, qintptr) { return qintptr(commit()); });
    m_messages.on(msg::kAskDataStatus, [status](quintptr, qintptr) { return qintptr(status()); });
    m_messages.on(
        msg::kAskNotApplicable, [notApplicable](quintptr, qintptr) { return qintptr(notApplicable() ? 1 : 0); });
    m_messages.on(msg::kAskNothing, [](quintptr, qintptr) { return qintptr(0); });
}

} // namespace talvane::propscreens

// ---- Edit -----------------------------------------------------------------

CQVCtrlEdit::CQVCtrlEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(true);
    m_common.AnswerMessages([this] { ReadValue(); }, [this] { return CommitValue(); },
        [this] { return m_model.status; }, [this] { return m_model.notApplicable; });
    // textEdited reports a person's changes and not setText, so showing a value from the model
    // does not mark it as modified.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.text = text.toStdString();
        m_model.modified = true;
    });
}

// The order matters: Attach gives the control its parent, through which the host is found, and the
// model's fields must be filled before the value is read by them. A null definition leaves the
// control untouched.
bool CQVCtrlEdit::CreateFromDefinition(QWidget* parent, const CSKControl* definition, int originX, int originY,
    int defaultTopicHelpId, bool fileNameSafe, bool editable, int bindingKind)
{
    if (!definition)
        return false;
    m_common.Attach(
        this, parent, *definition, DefinitionRect(*definition, originX, originY), "edit", defaultTopicHelpId);
    m_model.bindingKind = bindingKind;
    m_model.databaseId = definition->databaseId;
    m_model.keywordType = definition->keywordType;
    m_model.decimals = definition->decimals;
    m_model.fileNameSafe = fileNameSafe;
    m_model.noPath = fileNameSafe;
    m_model.editable = editable;
    if (m_model.IsNumeric())
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ReadValue();
    show();
    return true;
}

void CQVCtrlEdit::ReadValue()
{
    m_model.Read(HostOf(this));
    showModel();
}

void CQVCtrlEdit::showModel()
{
    // While typed text is uncommitted the field is left alone, so a reload cannot wipe out what a
    // person is typing. In a focused field the new text is selected, so that the next key replaces
    // it.
    if (!m_model.modified) {
        setText(QString::fromStdString(m_model.text));
        setModified(false);
        if (hasFocus())
            selectAll();
    }
    // Lock state and colour are refreshed even when the text is kept. The editable look asks for
    // more than the read-only flag: the model must also be editable, and either alwaysEditable or
    // the host must allow detailed edits.
    setReadOnly(m_model.locked || m_model.notApplicable);
    paintStatus(this, m_model.notApplicable, m_model.status,
        m_model.editable && !m_model.notApplicable && !m_model.locked &&
            (m_model.alwaysEditable || HostOf(this).DetailedEditsAllowed()));
}

// The model is shown again after a refusal too, so that its status colour is always current.
int CQVCtrlEdit::CommitValue()
{
    const int result = m_model.Commit(HostOf(this));
    showModel();
    return result;
}

bool CQVCtrlEdit::event(QEvent* event)
{
    // The private messages are taken out first; only events the map does not handle reach Qt.
    if (m_common.Dispatch(event))
        return true;
    return QLineEdit::event(event);
}

void CQVCtrlEdit::keyPressEvent(QKeyEvent* event)
{
    // Alt+F1 must be caught before the filter below; plain F1 goes on to Qt as an ordinary key.
    if (event->key() == Qt::Key_F1 && (event->modifiers() & Qt::AltModifier)) {
        ShowDataItemMenu();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        // The paste filter: the whole text or nothing.
        const std::string pasted = QGuiApplication::clipboard()->text().toStdString();
        // insert() replaces the selection, so the filter is told how many characters are about to
        // go. Afterwards the model takes the whole field text, not just the pasted piece.
        if (m_model.FilterPaste(pasted, static_cast<int>(selectedText().size()))) {
            insert(QString::fromStdString(pasted));
            m_model.text = text().toStdString();
            m_model.modified = true;
        } else {
            QApplication::beep();
        }
        event->accept();
        return;
    }
    // Reduces the key to one character for the model's filter. The key 7 becomes '7' and is
    // filtered; an arrow key has no text, stays 0 and goes straight to Qt. Tab and Escape are
    // mapped to '\t' and also bypass the filter, and so does anything pressed with Ctrl, such as
    // Ctrl+Backspace.
    const QString typed = event->text();
    const int key = event->key();
    char ch = 0;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        ch = '\r';
    else if (key == Qt::Key_Backspace)
        ch = 8;
    else if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape)
        ch = '\t';
    else if (typed.size() == 1 && typed[0].unicode() < 128 && typed[0].unicode() >= 32)
        ch = static_cast<char>(typed[0].unicode());
    if (ch == 0 || ch == '\t' || key == Qt::Key_Delete || key == Qt::Key_Left || key == Qt::Key_Right ||
        key == Qt::Key_Home || key == Qt::Key_End || (event->modifiers() & Qt::ControlModifier)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    switch (m_model.FilterChar(ch, static_cast<int>(selectedText().size()))) {
    // Qt makes the actual change, and its textEdited signal then brings the model up to date.
    case CharVerdict::Accept:
        QLineEdit::keyPressEvent(event);
        break;
    // Return commits only when something was typed. Accepting the key keeps it from travelling up
    // to the dialog, where it could press a default button.
    case CharVerdict::Commit:
        if (m_model.modified)
            CommitValue();
        event->accept();
        break;
    case CharVerdict::Refuse:
        QApplication::beep();
        event->accept();
        break;
    // Swallows the key like Refuse does, but without the beep.
    case CharVerdict::Drop:
        event->accept();
        break;
    }
}

bool CQVCtrlEdit::ShowDataItemMenu()
{
    return m_common.ShowDataItemMenu(this, m_model.databaseId, m_model.reference, m_model.bindingKind == kBindBDL,
        m_model.editable, m_model.decimals, m_model.keywordByType);
}

// The base handler is not called, so Qt's own cut and paste menu does not appear.
void CQVCtrlEdit::contextMenuEvent(QContextMenuEvent* event)
{
    selectAll();
    ShowDataItemMenu();
    event->accept();
}

void CQVCtrlEdit::focusOutEvent(QFocusEvent* event)
{
    // Leaving the field commits only typed text, so tabbing through a screen writes nothing.
    if (m_model.modified)
        CommitValue();
    QLineEdit::focusOutEvent(event);
}

void CQVCtrlEdit::focusInEvent(QFocusEvent* event)
{
    // Qt's handler runs first, as it may set a selection of its own; selecting everything
    // afterwards has the last word.
    QLineEdit::focusInEvent(event);
    selectAll();
}

// ---- Combo box --------------------------------------------------------------

CQVCtrlComboBox::CQVCtrlComboBox(QWidget* parent) : QComboBox(parent)
{
    m_common.AnswerMessages([this] { ReadValue(); }, [this] { return CommitPosition(currentIndex()); },
        [this] { return m_model.status; }, [this] { return m_model.notApplicable; });
    // activated is sent for a person's choice and not for setCurrentIndex, so moving to the
    // model's item does not commit. m_filling guards the refill as well.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int position) {
        if (!m_filling)
            CommitPosition(position);
    });
}

bool CQVCtrlComboBox::CreateFromDefinition(QWidget* parent, const CSKControl* definition, int originX, int originY,
    int defaultTopicHelpId, bool inPage, bool editable, int bindingKind)
{
    if (!definition)
        return false;
    QRect r = DefinitionRect(*definition, originX, originY);
    // The record's height is the dropped list's; the field has its own.
    const int fieldHeight = definition->decimals > 0 ? UnitsToY(definition->decimals, CurrentUnitMetrics()) : 0;
    // For a combo box the record's decimals hold the height of the closed field in layout units.
    // With decimals 14 the field is 14 units high; with 0 it takes the record's height, but at
    // most 22 units.
    if (fieldHeight > 0)
        r.setHeight(fieldHeight);
    else
        r.setHeight(std::min(r.height(), UnitsToY(22, CurrentUnitMetrics())));
    m_common.Attach(this, parent, *definition, r, "combo", defaultTopicHelpId);
    m_model.bindingKind = bindingKind;
    m_model.keywordType = definition->keywordType;
    m_model.symbolType = definition->symbolType;
    m_model.editable = editable;
    m_model.deferredOpen = inPage;
    long id = definition->databaseId;
    const int command = Modax_DBIDToCommand(id);
    const int keyword = Modax_DBIDToKeyword(id);
    // The special keywords and the command's own type keyword are used as they stand; any other
    // BDL keyword is translated first. If keyword 40 came back as 55, the model would be bound to
    // an ID with 55 while the record still holds 40, so DatabaseId() can differ from the record's
    // databaseId.
    if (bindingKind == kBindBDL && keyword != kKeywordComponent && keyword != kKeyword9989 && keyword != kKeyword9990 &&
        keyword != BDLExpGetTypeCommandKeywordIdx(command)) {
        const int translated = BDLExpGetCommandTypeOffsetKeywordIndex(command, keyword, -1);
        if (translated != keyword)
            id = Modax_UpdateDBIDWithKeyword(id, translated);
    }
    m_model.databaseId = id;
    ReadValue();
    show();
    return true;
}

void CQVCtrlComboBox::ReadValue()
{
    m_model.Read(HostOf(this));
    showModel();
}

void CQVCtrlComboBox::showModel()
{
    // Clearing and adding rows changes the current index, so signals are blocked during the
    // refill. The model's selection is set last because adding the first row to an empty list
    // selects it. Rows must stay in the order of m_model.items, since positions are what the model
    // selects by and gets back on commit.
    m_filling = true;
    const QSignalBlocker block(this);
    clear();
    for (const ComboItem& item : m_model.items)
        addItem(QString::fromStdString(item.text), QVariant::fromValue<qlonglong>(item.data));
    setCurrentIndex(m_model.selected);
    m_filling = false;
    paintStatus(this, m_model.notApplicable, m_model.status, m_model.editable && !m_model.notApplicable);
}

// Rebuilds the list after the commit, so the box shows the item the model holds as selected, even
// when the choice was not taken.
int CQVCtrlComboBox::CommitPosition(int position)
{
    const int result = m_model.Commit(position, HostOf(this));
    showModel();
    return result;
}

bool CQVCtrlComboBox::ShowDataItemMenu()
{
    return m_common.ShowDataItemMenu(this, m_model.databaseId, m_model.reference, m_model.bindingKind == kBindBDL,
        m_model.editable, -1, m_model.keywordByType);
}

void CQVCtrlComboBox::contextMenuEvent(QContextMenuEvent* event)
{
    // Taking the focus first makes an edit that had it commit its typed text before the menu
    // opens.
    setFocus();
    ShowDataItemMenu();
    event->accept();
}

void CQVCtrlComboBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && (event->modifiers() & Qt::AltModifier)) {
        ShowDataItemMenu();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool CQVCtrlComboBox::event(QEvent* event)
{
    if (m_common.Dispatch(event))
        return true;
    return QComboBox::event(event);
}

// ---- Buttons ----------------------------------------------------------------

CQVCtrlButton::CQVCtrlButton(QWidget* parent) : QAbstractButton(parent)
{
    // The checked state lives in the model, so Qt must not toggle one of its own.
    setCheckable(false);
    setFocusPolicy(Qt::StrongFocus);
    m_messages.on(msg::kReloadValue, [this](quintptr, qintptr) {
        ReadValue();
        return qintptr(1);
    });
    m_messages.on(msg::kAskDataStatus, [this](quintptr, qintptr) { return qintptr(m_model.status); });
    m_messages.on(msg::kAskNotApplicable, [this](quintptr, qintptr) { return qintptr(m_model.notApplicable ? 1 : 0); });
}

// Unlike the edit and the combo box, the button does not read its value here; the caller has to
// follow with ReadValue or a kReloadValue message.
bool CQVCtrlButton::CreateFromDefinition(
    QWidget* parent, const CSKControl* definition, int originX, int originY, int defaultTopicHelpId, bool editable)
{
    if (!definition)
        return false;
    setParent(parent);
    m_definition = definition;
    setGeometry(DefinitionRect(*definition, originX, originY));
    SetControlId(this, definition->id);
    setObjectName(QString("button%1").arg(definition->id));
    (void)defaultTopicHelpId;
    m_model.kind = definition->kind;
    m_model.databaseId = definition->databaseId;
    m_model.keywordType = definition->keywordType;
    m_model.editable = editable;
    // buttonValue has two meanings. For a push button with controlValue 12 and buttonValue 3 the
    // command is 12 with argument 3; for a check box or radio button the 3 becomes its radioValue.
    if (definition->kind == SK_BUTTON) {
        m_model.command = definition->controlValue;
        m_model.argument = definition->buttonValue;
    } else {
        m_model.radioValue = definition->buttonValue;
    }
    m_toolTip = definition->toolTipText;
    setToolTip(QString::fromStdString(m_toolTip));
    setText(QString::fromStdString(definition->labelText));
    setFont(GetAppFont(definition->fontStyle > 0 ? definition->fontStyle : kFontStyleNormal));
    show();
    return true;
}

void CQVCtrlButton::ReadValue()
{
    m_model.Read(HostOf(this));
    // Push buttons keep their normal colours, as they show no data status.
    if (!m_model.IsPushButton())
        paintStatus(this, m_model.notApplicable, m_model.status, true);
    update();
}

void CQVCtrlButton::Click()
{
    if (m_model.IsPushButton()) {
        // The command is posted, not sent, so it is handled after this click has returned, when
        // closing the dialog no longer pulls the button away under its own event handler. A
        // command of 0 or less does nothing.
        if (m_model.command > 0) {
            QObject* target = pushButtonTarget() ? pushButtonTarget() : window();
            PostMessage(target, msg::kPushButtonCommand, m_model.CommandWParam(),
                static_cast<qintptr>(reinterpret_cast<std::intptr_t>(parentWidget())));
        }
        return;
    }
    // A result of 0 means refused and beeps. The repaint follows in either case, so the mark drawn
    // is the model's and not the one the person expected.
    if (m_model.Commit(HostOf(this)) == 0)
        QApplication::beep();
    paintStatus(this, m_model.notApplicable, m_model.status, true);
    update();
}

// Answers with the present size, so a size adjustment keeps the rectangle taken from the record.
QSize CQVCtrlButton::sizeHint() const { return size(); }

bool CQVCtrlButton::event(QEvent* event)
{
    if (m_messages.dispatch(event))
        return true;
    return QAbstractButton::event(event);
}

void CQVCtrlButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    // Copies the palette, and with it the status colours set by paintStatus, along with the focus
    // and enabled states.
    option.initFrom(this);
    option.text = text();
    option.rect = rect();
    if (!m_model.IsPushButton())
        option.state |= m_model.checked ? QStyle::State_On : QStyle::State_Off;
    if (isDown())
        option.state |= QStyle::State_Sunken;
    // Whatever is neither a push button nor a check box is drawn as a radio button, which covers
    // both radio kinds.
    const QStyle::ControlElement element = m_model.IsPushButton() ? QStyle::CE_PushButton
        : m_model.kind == SK_CHECKBOX                             ? QStyle::CE_CheckBox
                                                                  : QStyle::CE_RadioButton;
    style()->drawControl(element, &option, &painter, this);
}

void CQVCtrlButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the button cancels the click: on one 80 pixels wide, letting go at x 85
    // only raises it again. The base handler is not called, so the action runs through Click() and
    // not through Qt's clicked signal.
    const bool inside = rect().contains(event->position().toPoint());
    setDown(false);
    if (inside && event->button() == Qt::LeftButton)
        Click();
    event->accept();
}

void CQVCtrlButton::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat is left out because holding the key down can produce a stream of releases, each
    // of which would count as a click.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        setDown(false);
        Click();
        event->accept();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

// ---- Picture ------------------------------------------------------------------

CQVCtrlPicture::CQVCtrlPicture(QWidget* parent) : QFrame(parent) { }

// Defined here because the header only declares CImageFile, and the unique_ptr needs the full type
// to delete it.
CQVCtrlPicture::~CQVCtrlPicture() = default;

// A picture record uses label and unit fields for its own purposes: unitsIndex for stretching,
// unitsFlag for keeping proportions, three offsets for the background colour and decimals for the
// large picture's ID. Only the IDs are kept; the file is looked up when painting.
bool CQVCtrlPicture::CreateFromDefinition(
    QWidget* parent, const CSKControl* definition, int originX, int originY, int, int)
{
    if (!definition)
        return false;
    setParent(parent);
    m_definition = definition;
    setGeometry(DefinitionRect(*definition, originX, originY));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(2);
    SetControlId(this, definition->id);
    setObjectName(QString("picture%1").arg(definition->id));
    setWindowTitle(QString::fromStdString(definition->labelText));
    m_stretch = definition->unitsIndex != 0;
    m_keepProportions = definition->unitsFlag != 0;
    // QColor takes components from 0 to 255 only, so offsets of 300, 128 and -5 become 255, 128
    // and 0.
    m_background = QColor(std::clamp(definition->labelOffsetX, 0, 255), std::clamp(definition->labelOffsetY, 0, 255),
        std::clamp(definition->unitsOffsetX, 0, 255));
    m_pictureId = definition->controlValue;
    m_largePictureId = definition->decimals;
    show();
    return true;
}

int CQVCtrlPicture::PictureIdInUse() const
{
    return PictureIdForTextHeight(m_pictureId, m_largePictureId, CurrentUnitMetrics().textHeight);
}

// A path comes back only when the picture ID has data and its name has a known image type;
// otherwise the result is empty and imageType is -1. The path is not checked for existence, which
// is left to the caller.
std::string CQVCtrlPicture::ResolvedPath(int* imageType) const
{
    const CPictureData* data = nullptr;
    if (imageType)
        *imageType = -1;
    if (!Formbook_GetPictureData(&data, PictureIdInUse()) || !data)
        return {};
    const int type = PictureImageType(data->name);
    if (type < 0)
        return {};
    if (imageType)
        *imageType = type;
    std::string folder = GetINIString("paths", PictureFolderKey(type), "Screens/Pictures/", true);
    // Adds the separator only where it is needed, so "Art" and "logo.bmp" give "Art/logo.bmp". An
    // empty folder stays empty, which leaves the name relative and not at the root.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder + data->name;
}

void CQVCtrlPicture::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inner = contentsRect();
    int type = -1;
    const std::string path = ResolvedPath(&type);
    // Reset on each paint, so the two accessors describe this paint even when it ends with the
    // text.
    m_showedImage = false;
    m_drawn = QRect();
    const bool exists = !path.empty() && FileExists(path);
    if (exists && type == kImageSVG) {
        // A drawing is rendered at the size it is shown, so it stays sharp.
        QImageReader reader(QString::fromStdString(path));
        const QSize natural = reader.size();
        if (natural.width() > 0 && natural.height() > 0) {
            const PixelRect r = PictureDrawRect(
                inner.width(), inner.height(), natural.width(), natural.height(), m_stretch, m_keepProportions);
            // The scaled size must be set before read(). If reading fails, control drops to the
            // explanatory lines below.
            reader.setScaledSize(QSize(r.width, r.height));
            const QImage drawing = reader.read();
            if (!drawing.isNull()) {
                painter.fillRect(inner, m_background);
                m_drawn = QRect(inner.left() + r.left, inner.top() + r.top, r.width, r.height);
                painter.drawImage(m_drawn.topLeft(), drawing);
                m_showedImage = true;
                return;
            }
        }
    } else if (exists) {
        // The image is loaded on the first paint that finds the file and then kept, so later
        // paints do not read it again.
        if (!m_image)
            m_image = std::make_unique<CImageFile>(path, type);
        if (m_image->GetWidth() > 0 && m_image->GetHeight() > 0) {
            painter.fillRect(inner, m_background);
            const PixelRect r = PictureDrawRect(
                inner.width(), inner.height(), m_image->GetWidth(), m_image->GetHeight(), m_stretch, m_keepProportions);
            // r is relative to the inside of the frame. With inner at (2, 2) and r at (10, 0) the
            // picture is drawn at (12, 2); the background filled before shows wherever it does not
            // reach.
            m_drawn = QRect(inner.left() + r.left, inner.top() + r.top, r.width, r.height);
            if (m_stretch)
                m_image->Stretch(&painter, m_drawn.left(), m_drawn.top(), m_drawn.width(), m_drawn.height());
            else
                m_image->Draw(&painter, m_drawn.left(), m_drawn.top());
            m_showedImage = true;
            return;
        }
    }
    // Two lines of explanation in place of the picture.
    painter.fillRect(rect(), QApplication::palette().color(QPalette::Button));
    // A path to a file that is not there is shown in lower case, for display only. The type is
    // valid here, because ResolvedPath sets it before it returns a path. The other branch covers
    // both an ID without a path and a file that gave no image.
    if (!path.empty() && !exists) {
        m_line1 = QString::fromStdString(ui(22, type) + ui(15, 26));
        m_line2 = QString::fromStdString(path).toLower();
    } else {
        m_line1 = QString::fromStdString(ui(15, 25));
        std::string line = ui(15, 27);
        // Only the first %d is replaced, and by hand, so a text without one is shown as it is.
        if (const auto at = line.find("%d"); at != std::string::npos)
            line.replace(at, 2, std::to_string(PictureIdInUse()));
        m_line2 = QString::fromStdString(line);
    }
    painter.setFont(GetAppFont(kFontStyleNormal));
    painter.setPen(QApplication::palette().color(QPalette::ButtonText));
    const int lineHeight = painter.fontMetrics().height();
    // The lines sit around the middle with 4 pixels between them. At a height of 100 and a line
    // height of 16 the first runs from 30 to 46 and the second starts at 50.
    const int half = height() / 2;
    painter.drawText(QRect(0, half - lineHeight - 4, width(), lineHeight), Qt::AlignHCenter, m_line1);
    painter.drawText(QRect(0, half, width(), lineHeight), Qt::AlignHCenter, m_line2);
}
