/*
 * Shows a component's property screen as up to three levels of controls: the sheet's own, the
 * selected page's and the selected sub-page's. InitDialog lays out the sheet once, and BuildPage
 * then makes the controls of the levels a change affects, noting each control's level in m_levels.
 * Tab changes and changed case conditions first call DestroyPageControls and then BuildPage with
 * the same type number. Commits are remembered in a journal that Undo takes back one at a time
 * until the screen closes. A component found missing sets m_closing, which stops further building
 * and ends the dialog.
 */
#include "talvane/propscreens/QVTabDialog.h"

#include "common/UIStringData.h"
#include "formbook/Formbook.h"
#include "formbook/Records.h"
#include "modax/Modax32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/propscreens/BoundControls.h"
#include "talvane/propscreens/DefinitionPainting.h"
#include "talvane/propscreens/ListEditor.h"
#include "talvane/propscreens/QVDialog.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/EditState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/uikit/EditFunnel.h"
#include "talvane/uikit/ScreenMetrics.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

#include <algorithm>
#include <memory>

using namespace talvane;
using namespace talvane::propscreens;

namespace {

// The control ID of the component's name field.
constexpr int kNameFieldId = 31908;

// Counts the screens constructed and not yet destroyed, shown or not. The destructor uses it to
// tell when the last one goes.
int& openCount()
{
    static int count = 0;
    return count;
}

QObject* frameObject() { return PropertyDialogFrame(); }

std::function<void()>& lastClosedHook()
{
    static std::function<void()> hook;
    return hook;
}

CQVTabDialog::PrerequisiteCheck& prerequisiteCheck()
{
    static CQVTabDialog::PrerequisiteCheck check;
    return check;
}

// Gives a bound value as caption text, with its units after a space where asked for: a value of
// "12.5" with units "ft" becomes "12.5 ft". No binding, or an empty value, gives an empty string.
std::string captionBindingText(const CaptionBinding& b)
{
    if (b.commandIndex == kNoCaptionBinding)
        return {};
    std::string text;
    int status = 0;
    int reserved = 0;
    const long id = Modax_ComKeyArrToDBID(b.commandIndex, b.keywordIndex, b.arrayIndex);
    if (Modax_RetrieveStringAndStatus(
            id, text, status, reserved, b.keywordType, true, b.decimals, -1, -1, true, nullptr) == 0 &&
        text.empty())
        return {};
    if (b.unitsFlag && b.unitsIndex > 2) {
        std::string units;
        if (Modax_SetUnitsString(b.unitsIndex, units, -1) && !units.empty())
            text += " " + units;
    }
    return text;
}

} // namespace

// Tab positions and page indexes differ once a page is hidden: with pages 0, 2 and 3 shown, tab 1
// is page 2. The page index is therefore kept as the tab's data, and a position without data gives
// -1.
int CQVTabCtrl::PageOfTab(int position) const
{
    const QVariant data = tabData(position);
    return data.isValid() ? data.toInt() : -1;
}

int CQVTabCtrl::TabOfPage(int pageIndex) const
{
    for (int i = 0; i < count(); ++i)
        if (PageOfTab(i) == pageIndex)
            return i;
    return -1;
}

// Makes just the Close button and the message handlers. The sheet is not looked up until
// InitDialog, so a wrong sheet ID shows up there and not here.
CQVTabDialog::CQVTabDialog(int sheetId, int tabIndex, QWidget* parent, int command, int subTabIndex, int centre)
    : QDialog(parent), m_sheetId(sheetId), m_tabIndex(tabIndex), m_subTabIndex(subTabIndex), m_centre(centre),
      m_command(command)
{
    ++openCount();
    setWindowTitle("Building Data");
    setObjectName("propertyScreen");
    m_close = new QPushButton("&Close", this);
    m_close->setObjectName("closeButton");
    SetControlId(m_close, 1);
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &CQVTabDialog::accept);
    // A provisional size until InitDialog fixes the real one. The button's width and height do
    // last, as InitDialog reads them back to lay out the sheet around it.
    resize(450, 250);
    m_close->setGeometry(350, 200, 87, 26);

    m_messages.on(msg::kRefreshChildren, [this](quintptr, qintptr l) { return RefreshChildren(l); });
    m_messages.on(msg::kBDLDataChanged, [this](quintptr, qintptr) { return OnBDLDataChanged(); });
    m_messages.on(msg::kActiveComponentChanged, [this](quintptr, qintptr) {
        if (checkActiveComponent()) {
            if (m_nameEdit)
                m_nameEdit->ReadValue();
            // Taken before the rebuild, because BuildPage resets m_subPageIndex, and the person
            // should stay on the same sub-page.
            const int sub = m_subPage ? m_subPageIndex : 0;
            DestroyPageControls(2);
            BuildPage(2, sub);
        } else {
            QDialog::reject();
        }
        return qintptr(1);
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
    // The frame's Edit > Undo while a field of this screen has the focus.
    m_messages.on(msg::kWmCommand, [this](quintptr wParam, qintptr) {
        constexpr quintptr kEditUndo = 57643;
        return qintptr(wParam == kEditUndo && Undo() ? 1 : 0);
    });
    // Undo keys pressed anywhere on the screen reach Undo (the fields would
    // take them for their own typing only).
    qApp->installEventFilter(this);
    // The data-item menu's restore entry: wParam the component's ordinal + 1
    // (0 the active one), lParam the value's database ID.
    m_messages.on(msg::kRestoreDefault, [this](quintptr w, qintptr l) {
        return qintptr(RestoreBDLDefault(long(l), int(w) - 1, false, *this) ? 1 : 0);
    });
    m_messages.on(msg::kHelpContext, [](quintptr, qintptr) { return qintptr(1); });
}

CQVTabDialog::~CQVTabDialog()
{
    // The last screen to go sets the closed flag, runs the hook and then posts a refresh to the
    // frame. Posting lets the refresh run after this destructor is through.
    if (--openCount() <= 0) {
        openCount() = 0;
        PropertyDialogsClosed() = true;
        if (lastClosedHook())
            lastClosedHook()();
        if (frameObject())
            PostMessage(frameObject(), msg::kRefreshChildren, 0, 0);
    }
}

int CQVTabDialog::OpenCount() { return openCount(); }
void CQVTabDialog::SetFrame(QObject* frame) { SetPropertyDialogFrame(frame); }
void CQVTabDialog::SetLastClosedHook(std::function<void()> hook) { lastClosedHook() = std::move(hook); }
void CQVTabDialog::SetPrerequisiteCheck(PrerequisiteCheck check) { prerequisiteCheck() = std::move(check); }

bool CQVTabDialog::PrerequisitesMet(int command, QWidget* parent)
{
    // With no check installed, or for a command that is not valid, nothing is required and the
    // answer is true.
    return !prerequisiteCheck() || !Modax_IsValidBDLCommand(command) || prerequisiteCheck()(command, parent);
}

bool& CQVTabDialog::PropertyDialogsClosed()
{
    static bool closed = false;
    return closed;
}

// A negative level asks for the controls of every level. The name field is not in m_levels and so
// is not among them.
std::vector<QWidget*> CQVTabDialog::BoundControls(int level) const
{
    std::vector<QWidget*> out;
    for (const auto& [w, l] : m_levels)
        if (level < 0 || l == level)
            out.push_back(w);
    return out;
}

bool CQVTabDialog::InitDialog()
{
    if (m_initialised)
        return m_sheet != nullptr;
    // Set before anything can fail, so a failed build is not tried again: later calls just report
    // whether a sheet was found.
    m_initialised = true;
    // Comes before the sheet is looked up, as it may prompt for required values and find the
    // component gone afterwards.
    if (!checkActiveComponent())
        return false;
    const CSKTabDlgSheet* sheet = nullptr;
    if (m_sheetId == 0 || !Formbook_GetTabbedDialog(&sheet, m_sheetId) || !sheet)
        return false;
    m_sheet = sheet;
    const UnitMetrics m = CurrentUnitMetrics();
    const int margin = DialogMargin(m);
    if (const char* close = GetUIString(14, 0); close && *close)
        m_close->setText(close);
    const int bw = m_close->width();
    const int bh = m_close->height();
    // The button's height goes into the calculation, so the sheet has room for the bottom row that
    // holds Close and the name field.
    m_geometry = ComputeTabSheetGeometry(*sheet, 0, bh, m);
    setFixedSize(m_geometry.clientWidth, m_geometry.clientHeight);
    m_close->move(m_geometry.clientWidth - margin - bw, m_geometry.clientHeight - margin - bh);
    createNameField(margin);

    m_hasTabs = sheet->pages.GetSize() > 0;
    if (m_hasTabs) {
        // Adding the first tab makes it current. The flag, and connecting the signal only once the
        // tabs are filled, keep that from building a page before the BuildPage call below.
        m_building = true;
        m_tabs = new CQVTabCtrl(this);
        m_tabs->setObjectName("mainTabs");
        SetControlId(m_tabs, kMainTabId);
        m_tabs->setFont(GetAppFont(kFontStyleNormal));
        m_tabs->setDrawBase(false);
        m_tabs->setExpanding(false);
        m_tabs->setGeometry(margin, m_geometry.top, m_geometry.pageWidth, TabStripHeight(m));
        for (int page : ShownPages(*sheet)) {
            const int position = m_tabs->addTab(QString::fromStdString(sheet->pages.GetAt(page).caption));
            m_tabs->setTabData(position, page);
        }
        selectPageTab(m_tabIndex);
        m_building = false;
        connect(m_tabs, &QTabBar::currentChanged, this, &CQVTabDialog::onTabChanged);
        m_tabs->show();
    }
    updateCaption();
    BuildPage(0, m_subTabIndex);
    // BuildPage may have found the component gone. The function still returns true then, and the
    // show event closes the dialog.
    if (m_centre && !m_closing) {
        const QRect area = PropertyDialogWorkArea();
        // In an area 1000 wide starting at 0, a dialog 400 wide is put at 500 - 200 = 300.
        move(area.left() + area.width() / 2 - width() / 2, area.top() + area.height() / 2 - height() / 2);
    }
    return true;
}

// Puts the component's name beside the Close button, as an edit bound through a definition made
// here instead of one from the sheet. Commands that are not valid, and the parameter command, get
// no name field.
void CQVTabDialog::createNameField(int margin)
{
    if (!Modax_IsValidBDLCommand(m_command) || m_command == kTamselParameterCommand)
        return;
    auto definition = std::make_unique<CSKControl>();
    definition->id = kNameFieldId;
    definition->commandIndex = m_command;
    definition->keywordIndex = kTamselNameKeyword;
    definition->databaseId = static_cast<int>(Modax_ComKeyArrToDBID(m_command, kTamselNameKeyword, 0));
    // The name is read and written as a text.
    definition->keywordType = kLiteralKeywordType;
    // The dialog owns the definition, because the edit is handed only a bare pointer to it.
    m_nameDefinition = std::move(definition);
    const char* caption = GetUIString(19, 1);
    auto* label = new QLabel(QString(caption ? caption : "Name:").trimmed(), this);
    label->setObjectName("componentNameLabel");
    m_nameEdit = new CQVCtrlEdit(this);
    m_nameEdit->setObjectName("componentName");
    m_nameEdit->CreateFromDefinition(this, m_nameDefinition.get(), 0, 0, 0, false, true);
    const QRect close = m_close->geometry();
    label->adjustSize();
    const int labelWidth = label->sizeHint().width();
    label->setGeometry(margin, close.top(), labelWidth, close.height());
    const int left = margin + labelWidth + margin / 2 + 2;
    // Wide enough for 34 letters n, but stopping a margin short of Close, and below at least 80
    // pixels. With a margin of 10 and a label of 40, the field starts at 57; a Close button at 350
    // then leaves 283.
    const int width =
        std::min(QFontMetrics(m_nameEdit->font()).horizontalAdvance(QString(34, 'n')), close.left() - margin - left);
    m_nameEdit->setGeometry(left, close.top(), std::max(width, 80), close.height());
    label->show();
    m_nameEdit->show();
}

// False means the screen must close. Once set, m_closing is not cleared again, so later calls
// answer false without prompting.
bool CQVTabDialog::checkActiveComponent()
{
    if (m_closing)
        return false;
    if (m_command > 0 && Modax_IsValidBDLCommand(m_command) && BDLDataValid() && GetActiveBDLReference(m_command) <= 0)
        m_closing = true;
    // The component's missing required values are asked for first (by the
    // frame, through the edit funnel); a component gone after that closes
    // the screen.
    if (!m_closing && m_command > 0 && m_command <= RDKEYGetNumCommands() && EditFunnel().installed()) {
        const int reference = static_cast<int>(GetActiveBDLReference(m_command));
        if (reference > 0) {
            EditFunnel().promptRequired(this, reference, true);
            // The prompt can end with the component deleted. The old reference may then belong to
            // another command, so it is not enough that some component of this command is active.
            if (GetActiveBDLReference(m_command) <= 0 || BDLExpGetCommandFromReference(reference) != m_command)
                m_closing = true;
        }
    }
    return !m_closing;
}

void CQVTabDialog::selectPageTab(int pageIndex)
{
    // The constructor's tab names a page; a hidden page before it shifts
    // its tab, so the tab is found by the page it shows.
    int position = m_tabs->TabOfPage(pageIndex);
    // A page that is hidden or does not exist falls back on the first tab.
    if (position < 0)
        position = 0;
    m_tabs->setCurrentIndex(position);
}

void CQVTabDialog::updateCaption()
{
    if (!m_sheet)
        return;
    std::string caption = m_sheet->caption;
    const std::string a = captionBindingText(m_sheet->bindingA);
    // The second binding is added only behind a first one that gave text, so the caption does not
    // end in half a name.
    if (!a.empty()) {
        caption += a;
        caption += captionBindingText(m_sheet->bindingB);
    }
    setWindowTitle(QString::fromStdString(caption));
}

// Gives the point a level's control positions are measured from: the dialog's corner, the page's
// origin, or the area under the sub-tab strip. With a page origin at y 60 and a sub-tab top of 30,
// level 2 starts at y 90.
QPoint CQVTabDialog::levelOrigin(int level) const
{
    if (level == 0)
        return {0, 0};
    const UnitMetrics m = CurrentUnitMetrics();
    if (level == 1)
        return {m_geometry.pageOriginX, m_geometry.pageOriginY};
    return {3 * DialogMargin(m), m_geometry.pageOriginY + m_subTabTop};
}

// The type says how much is made anew: 0 the whole screen, 2 the page with its sub-page, 3 the
// sub-page alone. The caller must have destroyed those levels first, except at opening. Returns 0
// when the screen is closing or has no page to show.
int CQVTabDialog::BuildPage(int type, int subTabIndex)
{
    if (m_closing || !m_sheet)
        return 0;
    const UnitMetrics m = CurrentUnitMetrics();
    const int margin = DialogMargin(m);
    int defaultTopic = m_sheet->topicHelpId;
    m_page = nullptr;
    m_pageIndex = -1;
    if (m_hasTabs) {
        m_pageIndex = m_tabs->PageOfTab(m_tabs->currentIndex());
        if (m_pageIndex < 0 || m_pageIndex >= m_sheet->pages.GetSize())
            return 0;
        m_page = &m_sheet->pages.GetAt(m_pageIndex);
        // A page of another command is shown only when the components that
        // command needs exist: refused, the tab before the change is
        // selected again and its page built anew. A page of the command
        // shown already needs nothing the page before did not.
        const int previous = m_previousTab;
        // Used up at once, so one tab change asks once. The nested call below finds -1 and builds
        // the earlier page without asking again.
        m_previousTab = -1;
        if (previous >= 0 && previous != m_tabs->currentIndex() && Modax_IsValidBDLCommand(m_page->commandIndex) &&
            m_page->commandIndex != m_command && prerequisiteCheck() &&
            !prerequisiteCheck()(m_page->commandIndex, this)) {
            // Keeps the change back from running onTabChanged, which would destroy and build on
            // its own.
            m_building = true;
            m_tabs->setCurrentIndex(previous);
            m_building = false;
            return BuildPage(type, subTabIndex);
        }
        if (m_page->topicHelpId)
            defaultTopic = m_page->topicHelpId;
    }
    // The page's command comes first, then the sheet's, and the command shown so far when neither
    // is valid.
    const int command = m_page && Modax_IsValidBDLCommand(m_page->commandIndex) ? m_page->commandIndex
        : Modax_IsValidBDLCommand(m_sheet->commandIndex)                        ? m_sheet->commandIndex
                                                                                : m_command;
    // Another command's component is checked as at opening: its missing
    // required values are asked for, and a component gone closes the screen.
    if (command != m_command && Modax_IsValidBDLCommand(command)) {
        // Assigned ahead of the check, since checkActiveComponent looks at m_command.
        m_command = command;
        if (!checkActiveComponent())
            return 0;
    }
    if (m_hasTabs)
        m_shownTab = m_tabs->currentIndex();

    m_subPage = nullptr;
    if (type != 3)
        m_subPageIndex = -1;
    if (m_page && m_page->subPages.GetSize() > 0) {
        // A sub-tab change comes from the strip itself, so the strip is kept. Other types make a
        // new one for the page's own sub-pages.
        if (type == 3 && m_subTabs) {
            m_subPageIndex = m_subTabs->PageOfTab(m_subTabs->currentIndex());
        } else {
            // Measured from the top of the main tabs: the main strip and a margin, plus the page's
            // header when it has one. A margin of 8 and a strip of 24 give 32 without a header.
            m_subTabTop = margin + TabStripHeight(m);
            if (m_page->headerHeight > 0)
                m_subTabTop += UnitsToY(m_page->headerHeight + 10, m);
            delete m_subTabs;
            m_building = true;
            m_subTabs = new CQVTabCtrl(this);
            m_subTabs->setObjectName("subTabs");
            SetControlId(m_subTabs, kSubTabId);
            m_subTabs->setFont(GetAppFont(kFontStyleNormal));
            m_subTabs->setDrawBase(false);
            m_subTabs->setExpanding(false);
            m_subTabs->setGeometry(
                3 * margin, m_geometry.top + m_subTabTop, m_geometry.pageWidth - 4 * margin, TabStripHeight(m));
            for (int sub : ShownSubPages(*m_page)) {
                const int position = m_subTabs->addTab(QString::fromStdString(m_page->subPages.GetAt(sub).caption));
                m_subTabs->setTabData(position, sub);
            }
            const int position = m_subTabs->TabOfPage(subTabIndex);
            m_subTabs->setCurrentIndex(position < 0 ? 0 : position);
            m_building = false;
            connect(m_subTabs, &QTabBar::currentChanged, this, &CQVTabDialog::onSubTabChanged);
            m_subTabs->show();
            m_subPageIndex = m_subTabs->PageOfTab(m_subTabs->currentIndex());
        }
        if (m_subPageIndex < 0 || m_subPageIndex >= m_page->subPages.GetSize())
            return 0;
        m_subPage = &m_page->subPages.GetAt(m_subPageIndex);
        if (m_subPage->topicHelpId)
            defaultTopic = m_subPage->topicHelpId;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A type 2 build on a page with sub-pages runs levels 1 and 2 and keeps level 0. A sheet
    // without tabs has level 0 only.
    const int first = type == 0 ? 0 : type == 2 ? 1 : 2;
    const int last = !m_hasTabs ? 0 : m_subTabs && m_subPage ? 2 : 1;
    // The conditions of every level built are listened to, also of the
    // levels kept as they were.
    m_depCommands.clear();
    m_depKeywords.clear();
    const CSKCase* roots[3] = {
        &m_sheet->rootCase, m_page ? &m_page->rootCase : nullptr, m_subPage ? &m_subPage->rootCase : nullptr};
    for (int level = 0; level <= last; ++level) {
        if (!roots[level])
            continue;
        if (level >= first) {
            createLevelControls(level, *roots[level], levelOrigin(level), defaultTopic);
            ++m_buildCounts[level];
        } else {
            // The chain returned is not needed for a kept level. The call is made for the
            // conditions it adds to the two lists.
            ActiveCaseChain(*roots[level], m_depCommands, m_depKeywords);
        }
    }
    // A changed ID of 0 puts no limit on the reload, so controls of kept levels are brought up to
    // date as well.
    RefreshChildren(0);
    update();
    QApplication::restoreOverrideCursor();
    return 1;
}

void CQVTabDialog::createLevelControls(int level, const CSKCase& root, QPoint origin, int defaultTopic)
{
    for (const CSKCase* c : ActiveCaseChain(root, m_depCommands, m_depKeywords)) {
        for (const CSKControl& control : c->controls) {
            if (!TestRulesetCondition(control.displayCondition))
                continue;
            QWidget* made = CreateBoundControl(this, control, origin, defaultTopic, level > 0, 1);
            if (!made)
                continue;
            // Refreshing, painting and destroying go by this map, so a control left out of it
            // would outlive its page and show old values.
            m_levels[made] = level;
            if (control.id == m_focusControlId)
                made->setFocus();
        }
    }
}

// Types 0, 2 and 3 match those of BuildPage, and type 1 takes level 0 alone.
void CQVTabDialog::DestroyPageControls(int type)
{
    for (auto it = m_levels.begin(); it != m_levels.end();) {
        const int level = it->second;
        const bool destroy =
            type == 0 || (type == 1 && level == 0) || (type == 2 && level >= 1) || (type == 3 && level == 2);
        if (destroy) {
            // A control may be the one whose commit led here: it goes
            // when the events of this change are done.
            it->first->hide();
            it->first->deleteLater();
            // Leaves the map at once although the widget lives a little longer, so no later
            // refresh or paint reaches it.
            it = m_levels.erase(it);
        } else {
            ++it;
        }
    }
    // The strip belongs to the page and goes with it. On a sub-page change it stays, being the
    // sender of the signal.
    if ((type == 0 || type == 2) && m_subTabs) {
        m_subTabs->hide();
        m_subTabs->deleteLater();
        m_subTabs = nullptr;
    }
    update();
}

void CQVTabDialog::onTabChanged(int position)
{
    if (m_building)
        return;
    (void)position;
    // The tab bar has already moved on by now, so the tab to return to on a refusal comes from the
    // last accepted build.
    m_previousTab = m_shownTab;
    DestroyPageControls(2);
    BuildPage(2, 0);
}

void CQVTabDialog::onSubTabChanged(int position)
{
    if (m_building)
        return;
    (void)position;
    DestroyPageControls(3);
    BuildPage(3, 0);
}

qintptr CQVTabDialog::RefreshChildren(qintptr changedId)
{
    const int pending = BDLExpGetNumBDLMods();
    // One pending change with a known ID reloads that field alone: with ID 512 and one
    // modification, a control bound to 512 reloads and others are passed over. Two or more
    // modifications, or an active rule set, reload them all, as further values may then differ.
    // Pictures repaint in either case.
    const bool onlyChanged = pending < 2 && changedId > 0 && !talvane::shell::editState().ruleSet.active;
    for (const auto& [w, level] : m_levels) {
        (void)level;
        if (auto* picture = qobject_cast<CQVCtrlPicture*>(w)) {
            picture->update();
            continue;
        }
        if (onlyChanged && BoundDatabaseId(w) != changedId)
            continue;
        SendMessage(w, msg::kReloadValue);
    }
    if (m_nameEdit)
        m_nameEdit->ReadValue();
    update();
    return 1;
}

qintptr CQVTabDialog::OnBDLDataChanged()
{
    if (m_closing)
        return 1;
    bool rebuild = false;
    // One changed condition is enough to rebuild, so the search stops at the first.
    for (std::size_t i = 0; i < m_depCommands.size() && !rebuild; ++i)
        rebuild = IsInBDLModList(static_cast<int>(m_depCommands[i]), static_cast<int>(m_depKeywords[i])) != 0;
    if (rebuild) {
        setUpdatesEnabled(false);
        if (m_hasTabs) {
            const int sub = m_subPage ? m_subPageIndex : 0;
            // Level 0 is kept on a tabbed sheet, while a sheet without tabs has all its controls
            // there and is rebuilt whole.
            DestroyPageControls(2);
            BuildPage(2, sub);
        } else {
            DestroyPageControls(0);
            BuildPage(0, 0);
        }
        setUpdatesEnabled(true);
        update();
        return 1;
    }
    for (const auto& [w, level] : m_levels) {
        (void)level;
        if (BoundDatabaseId(w) > 0)
            SendMessage(w, msg::kReloadValue);
    }
    // The name field stands outside m_levels, so the loop above does not reach it.
    if (m_nameEdit)
        m_nameEdit->ReadValue();
    update();
    return 1;
}

void CQVTabDialog::BDLDataChanged() { OnBDLDataChanged(); }

void CQVTabDialog::NotifyFrameAfterCommit(long databaseId)
{
    if (frameObject())
        SendMessage(frameObject(), msg::kFrameAfterCommit, 0, databaseId);
}

// Posted, so that the commit under way returns before its fields are reloaded.
void CQVTabDialog::RefreshParent(long databaseId) { PostMessage(this, msg::kRefreshChildren, 0, databaseId); }

// Has to run before the value is written, because Undo gives back what the journal remembered
// here.
void CQVTabDialog::BeforeCommit(int command, int keyword, int element, int reference)
{
    m_journal.Remember(command, keyword, element, reference);
}

void CQVTabDialog::accept()
{
    // Typed text not committed yet is committed first; a refusal does not
    // keep the dialog open.
    if (auto* edit = qobject_cast<CQVCtrlEdit*>(QApplication::focusWidget());
        edit && m_levels.count(edit) && edit->Model().modified)
        edit->CommitValue();
    // Undo reaches back no further than this screen: once it closes, its commits stay.
    m_journal.Clear();
    if (frameObject())
        SendMessage(frameObject(), msg::kRefreshChildren);
    QDialog::accept();
}

void CQVTabDialog::reject()
{
    // The screen offers only Close: Escape and Close keep what the screen has
    // committed (Edit > Undo takes a value back), and drop only typed text
    // not committed yet.
    m_journal.Clear();
    if (frameObject())
        SendMessage(frameObject(), msg::kRefreshChildren);
    QDialog::reject();
}

// Works in two stages: typing in the focused field is undone first, and only when the field has
// none left is the last commit taken back. False means there was neither, which the menu handler
// answers with 0.
bool CQVTabDialog::Undo()
{
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        edit && isAncestorOf(edit) && !edit->isReadOnly() && edit->isUndoAvailable()) {
        edit->undo();
        return true;
    }
    if (!m_journal.UndoLast())
        return false;
    // The views, the tree (a name given back) and the geometry follow the
    // value given back, as they follow a commit.
    EditFunnel().refreshAfter(false, false);
    RefreshChildren(0);
    if (frameObject())
        SendMessage(frameObject(), msg::kRefreshChildren);
    return true;
}

unsigned CQVTabDialog::ShowFieldHelp()
{
    // The focused field's keyword topic, else the screen's, else its
    // component type's.
    unsigned topic = 0;
    // Climbs from the focused widget up to the dialog, so an inner widget without a topic takes
    // that of the control around it.
    for (const QWidget* w = QApplication::focusWidget(); w && !topic && (w == this || isAncestorOf(w));
         w = w->parentWidget())
        topic = w->property(kHelpTopicProperty).toUInt();
    // A negative ID counts as none. Converted to unsigned as it is, -1 would become a huge topic
    // number.
    if (!topic && m_sheet)
        topic = unsigned(std::max(0, m_sheet->topicHelpId));
    if (!topic)
        topic = GetComponentTypeHelpID(m_command);
    if (frameObject())
        SendMessage(frameObject(), msg::kShowHelpTopic, quintptr(topic), 0);
    return topic;
}

// Installed on the application, this sees the events of every window, so the ancestor test limits
// it to this screen. QWidget::isAncestorOf stops at window borders, which leaves a dialog opened
// on top to handle its own keys.
bool CQVTabDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        (watched == this || isAncestorOf(static_cast<QWidget*>(watched)))) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Other modifiers, such as the keypad's, are dropped and the rest must match exactly:
        // Ctrl+Shift+Z is not taken as undo.
        const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        const bool undo = (key->key() == Qt::Key_Z && mods == Qt::ControlModifier) ||
            (key->key() == Qt::Key_Backspace && mods == Qt::AltModifier);
        if (undo) {
            Undo();
            // The key is consumed even when there was nothing to undo, so the field does not act
            // on it too.
            return true;
        }
        if (key->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
            ShowFieldHelp();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool CQVTabDialog::event(QEvent* event)
{
    if (m_messages.dispatch(event))
        return true;
    return QDialog::event(event);
}

void CQVTabDialog::showEvent(QShowEvent* event)
{
    // Covers a dialog shown without a prior InitDialog. After one it changes nothing.
    InitDialog();
    QDialog::showEvent(event);
    // Queued, because the dialog is still in the middle of being shown; the rejection runs once
    // the event loop gets control.
    if (m_closing)
        QMetaObject::invokeMethod(
            this, [this] { QDialog::reject(); }, Qt::QueuedConnection);
}

void CQVTabDialog::paintEvent(QPaintEvent*)
{
    if (!m_sheet)
        return;
    QPainter painter(this);
    const UnitMetrics m = CurrentUnitMetrics();
    const int margin = DialogMargin(m);
    if (m_hasTabs) {
        QStyleOptionTabWidgetFrame pane;
        pane.initFrom(this);
        // Starts one pixel up so that the frame meets the tabs: with a top of 10 and a strip of 24
        // it begins at 33.
        pane.rect = QRect(margin, m_geometry.top + TabStripHeight(m) - 1, m_geometry.pageWidth,
            m_geometry.pageHeight - TabStripHeight(m) + 1);
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &pane, &painter, this);
        if (m_subTabs) {
            QStyleOptionTabWidgetFrame sub;
            sub.initFrom(this);
            const int top = m_geometry.top + m_subTabTop + TabStripHeight(m) - 1;
            sub.rect = QRect(3 * margin, top, m_geometry.pageWidth - 4 * margin,
                m_geometry.top + m_geometry.pageHeight - 2 * margin - top);
            style()->drawPrimitive(QStyle::PE_FrameTabWidget, &sub, &painter, this);
        }
    }
    const CSKCase* roots[3] = {
        &m_sheet->rootCase, m_page ? &m_page->rootCase : nullptr, m_subPage ? &m_subPage->rootCase : nullptr};
    for (int level = 0; level < 3; ++level)
        if (roots[level])
            PaintLevelTexts(painter, this, {roots[level], levelOrigin(level)}, m_lastTexts);
    for (const auto& [w, level] : m_levels) {
        (void)level;
        if (auto* e = qobject_cast<CQVCtrlEdit*>(w); e && e->Definition())
            PaintControlLabel(painter, e, *e->Definition(), e->IsNotApplicable());
        else if (auto* c = qobject_cast<CQVCtrlComboBox*>(w); c && c->Definition())
            PaintControlLabel(painter, c, *c->Definition(), c->IsNotApplicable());
        else if (auto* l = qobject_cast<CQVCtrlListValues*>(w); l && l->Definition())
            PaintControlLabel(painter, l, *l->Definition(), false);
    }
}
