/*
 * Turns a help topic number into a local page, decides when a property change needs a question
 * about custom facets, and carries out the quick menu of a data item. The openers, the menu
 * runner, the topic map and the restore switch are shared by the whole process and changed through
 * the setters. For the quick menu, EvaluateQuickMenu derives a state from the record,
 * BuildQuickMenu turns it into actions that carry command IDs, and RunQuickMenu acts on the ID
 * chosen. Its help entries end in ShowHelpTopic, while restoring a default is only posted to the
 * parent of the focused window.
 */
#include "talvane/shell/FrameServices.h"
#include "talvane/services/RequiredData.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/QVTextFile.h"
#include "common/UIStringData.h"
#include "modax/Modax32.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/HelpTopics.h"
#include "talvane/shell/DisplayPreferences.h"
#include "talvane/shell/HelpWindow.h"
#include "talvane/shell/QV2App.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QUrl>

#include <array>
#include <memory>
#include <optional>

using namespace talvane;

namespace talvane::shell {

namespace {

// The command parameters (PARAMETER) keep no defaults and no user defaults.
constexpr int kParameterCommand = 28;

// An empty function stands for the program's own help window. As a function static it exists from
// its first use on, whatever the order in which other statics are set up.
HelpPageOpener& helpOpener()
{
    static HelpPageOpener opener;
    return opener;
}

PopupMenuRunner& menuRunner()
{
    static PopupMenuRunner runner;
    return runner;
}

// No value means the map has not been read yet; a value without topics means that reading was
// tried and failed. ResetHelpTopics brings back the first state, so the next topic asked for reads
// the file again.
std::optional<HelpTopicMap>& helpTopics()
{
    static std::optional<HelpTopicMap> topics;
    return topics;
}

bool g_restoreDefaultSwitch = true;

// A string the table does not have becomes an empty one, so callers can join the parts of a
// message without testing each.
std::string uiString(int group, int index)
{
    const char* text = GetUIString(group, index);
    return text ? text : "";
}

QString uiText(int group, int index) { return QString::fromStdString(uiString(group, index)); }

// The help folder's topic map, read once; an unreadable map leaves no
// topics and the reader's message names the file, line and column.
const HelpTopicMap& topicMap(std::string& error)
{
    // The map is put in place before it is loaded, so a failed read is not tried again for every
    // topic. The error text is set only by the call that does the reading; later calls find the
    // empty map and leave it alone.
    if (!helpTopics()) {
        helpTopics().emplace();
        const std::string file = talvane::common::GetProgramDirectory() + kHelpFolder + kHelpTopicMapFile;
        try {
            helpTopics()->Load(file);
        } catch (const CQVFileException& e) {
            error = e.what();
            // Drops whatever was taken in before the fault, so that a half-read map never answers
            // for some topics and not for others.
            helpTopics().emplace();
        }
    }
    return *helpTopics();
}

bool openPage(const QUrl& url)
{
    if (helpOpener())
        return helpOpener()(url);
    return CHelpWindow::ShowPage(url);
}

WebAddressOpener& webOpener()
{
    static WebAddressOpener opener;
    return opener;
}

} // namespace

// ---- Help ----

void SetHelpPageOpener(HelpPageOpener opener) { helpOpener() = std::move(opener); }

void ResetHelpTopics() { helpTopics().reset(); }

unsigned SubstituteWizardHelpID(unsigned id)
{
    switch (id) {
    case 100065:
    case 100067:
        return 100063;
    case 100100:
        return 100090;
    case 100160:
        return 100150;
    default:
        return id;
    }
}

bool ShowHelpTopic(unsigned id, int command, bool secondaryWindow, bool wizardHelp)
{
    static_cast<void>(secondaryWindow); // pages open in the one help window
    if (DisplayHelpIDs()) {
        char text[128];
        std::snprintf(text, sizeof text, "%s Help ID: %u", wizardHelp ? "Wizard" : kProgramTitle, id);
        ShowMessageBox(text, {}, mbox::kOk);
    }
    std::string error;
    const HelpTopicMap& map = topicMap(error);
    // The contents command ignores the ID and asks the map for topic 0.
    const unsigned topic = command == kHelpCommandContents ? 0 : id;
    const std::string page = map.Page(topic);
    if (page.empty()) {
        std::string text = "The help pages could not be found";
        text += error.empty() ? "." : ":\n" + error;
        ShowMessageBox(text, kProgramTitle, mbox::kOk | mbox::kIconError);
        return false;
    }
    const QString path = QString::fromStdString(talvane::common::GetProgramDirectory() + kHelpFolder);
    // The place within the page has to be split off, because the file test below needs a plain
    // path. For "walls.html#glass" the file is "walls.html" and the fragment "glass"; without a
    // "#" the position is npos and substr takes the whole name.
    const auto hash = page.find('#');
    const QString file = path + QString::fromStdString(page.substr(0, hash));
    QUrl url = QUrl::fromLocalFile(file);
    if (hash != std::string::npos)
        url.setFragment(QString::fromStdString(page.substr(hash + 1)));
    if (!QFileInfo::exists(file) || !openPage(url)) {
        ShowMessageBox("The help page " + file.toStdString() + " could not be opened.", kProgramTitle,
            mbox::kOk | mbox::kIconError);
        return false;
    }
    return true;
}

void SetWebAddressOpener(WebAddressOpener opener) { webOpener() = std::move(opener); }

bool OpenWebAddress(const QString& address)
{
    const QUrl url(address);
    // Other schemes, such as file, are refused here. The && on the next line then keeps a refused
    // address from reaching either opener, and the person only hears the beep.
    const bool web = url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    const bool opened = web && (webOpener() ? webOpener()(url) : QDesktopServices::openUrl(url));
    if (!opened)
        QApplication::beep();
    return opened;
}

unsigned FocusedHelpTopic(const QWidget* focus)
{
    for (const QWidget* w = focus; w; w = w->parentWidget()) {
        // A window without the property gives an invalid variant, which converts to 0, so the
        // search moves on to its parent.
        if (const unsigned id = w->property(kHelpTopicProperty).toUInt(); id > 0)
            return id;
        // Tested after the window's own number, so a dialog can carry a topic for all its fields,
        // but the window that owns the dialog is not asked.
        if (w->isWindow())
            break;
    }
    return 0;
}

// ---- Shell-wizard property question ----

int AskShellWizardPropertyChange(int objectIndex, long databaseId)
{
    if (databaseId <= 1000000)
        return 1;
    const CorvaneIDs& ids = GlobalIDs().corvane;
    // Dropping the last three digits brings the IDs of one property to the same key: 12034005 and
    // 12034001 both give 12034001. The watched IDs are reduced in the same way before they are
    // compared.
    const long key = databaseId / 1000 * 1000 + 1;
    const std::array<long, 27> watched = {ids.ShellWiz_BldgType, ids.ShellWiz_GrossArea, ids.ShellWiz_FlrsAboveGrade,
        ids.ShellWiz_FlrsBelowGrade, ids.ShellWiz_Footprint, ids.ShellWiz_ZoningPattern, ids.ShellWiz_AspectRatio,
        ids.ShellWiz_X, ids.ShellWiz_Y, ids.ShellWiz_FlrToFlr, ids.ShellWiz_FlrToCeiling, ids.ShellWiz_TargetShellDepth,
        ids.ShellWiz_AvgPerimZoneArea, ids.ShellWiz_ZBAInputOption, ids.ShellWiz_ActAreaX, ids.ShellWiz_ActAreaY,
        ids.ShellWiz_ActAreaWidth, ids.ShellWiz_ActAreaDepth, ids.ShellWiz_ActAreaXPct, ids.ShellWiz_ActAreaYPct,
        ids.ShellWiz_ActAreaWdPct, ids.ShellWiz_ActAreaDpPct, ids.ShellWiz_FloorVertX, ids.ShellWiz_FloorVertY,
        ids.ShellWiz_UseAspectRatio, ids.CustomZone_MultiLevel, ids.CustomZone_MLOpenToBelow};
    bool listed = false;
    for (long id : watched)
        listed = listed || (id > 0 && id / 1000 * 1000 + 1 == key);
    if (!listed || ids.ShellWiz <= 0 || ids.FacetWiz <= 0)
        return 1;
    // The shell the property belongs to: the object named for a shell
    // property, else the active shell.
    const int shell = databaseId / 1000000 == ids.ShellWiz ? objectIndex : BDX_GetActiveObjectIndex(ids.ShellWiz, 0);
    // Without a shell (a negative index) the count is 0, and the change goes ahead with no
    // question, as there are no facets to lose.
    const int facets = shell >= 0 ? BDX_GetNumChildren(ids.ShellWiz, shell, 0, ids.FacetWiz) : 0;
    if (facets <= 0)
        return 1;
    char first[512];
    std::snprintf(first, sizeof first, uiString(10, facets == 1 ? 237 : 228).c_str(), facets);
    const std::string text = first + uiString(10, 229) + uiString(10, 230);
    // The second button, No, is the default, so pressing Enter by habit keeps the facets.
    return ShowMessageBox(text, kProgramTitle, mbox::kYesNo | mbox::kIconQuestion | mbox::kDefaultButton2) ==
            reply::kYes
        ? 1
        : 0;
}

// ---- Quick menu ----

void SetRestoreDefaultSwitch(bool on) { g_restoreDefaultSwitch = on; }
bool RestoreDefaultSwitch() { return g_restoreDefaultSwitch; }

void SetPopupMenuRunner(PopupMenuRunner runner) { menuRunner() = std::move(runner); }

// Reads the model but changes nothing in it, so it can be called without showing a menu. Fields
// that cannot be worked out for the record stay 0 or false.
QuickMenuState EvaluateQuickMenu(const QuickMenuRecord& record)
{
    QuickMenuState state;
    const long id = record.databaseId;
    const bool bdl = record.source == 1;
    const CorvaneIDs& ids = GlobalIDs().corvane;
    // Without a project the mode stays 0, which disables the user-default edit entry wherever the
    // interface mode is enforced.
    if (ids.Project > 0 && BDX_GetNumObjects(ids.Project, 0, nullptr) > 0)
        BDX_SetDataInteger(ids.Project_InterfaceMode, &state.interfaceMode, 0, 0, -1, nullptr, 0);

    // For other than BDL items the class number is the part above the last six digits: 12034005
    // belongs to class 12. A BDL ID has to be translated by the model instead.
    state.command = bdl ? (id > 0 ? Modax_DBIDToCommand(id) : 0) : int(id / 1000000);
    state.commandParameter = bdl && state.command == kParameterCommand;
    if (bdl && record.element >= 0 && state.command > 0) {
        // The element counts from 0 within its command, while references run on across commands:
        // with a first reference of 41, element 2 is reference 43. A command without components
        // gives 0.
        const int first = BDLExpGetFirstCommandReference(state.command);
        state.reference = first > 0 ? first + record.element : 0;
    }
    if (id > 0)
        state.dataStatus =
            bdl ? Modax_GetDataStatus(id, state.reference) : BDX_GetBDDataStatus(id, record.element, 0, nullptr);
    // The property number is the middle part of the ID: 12034005 leaves 34005 after the class and
    // gives 34. An ID that names only a class, such as 12000000, gives 0 and so has nothing to
    // restore.
    const long property = bdl ? 0 : (id % 1000000) / 1000;

    state.topicHelp = record.topicHelpId != 0;
    state.itemHelp = record.itemHelpId != 0;
    bool restore = id > 0 && g_restoreDefaultSwitch && record.canRestore != 0;
    // Where detailed edits are refused, BDL items and the project's own
    // properties keep their values.
    if (restore && !DetailedEditsAllowed() && (bdl || state.command == ids.Project))
        restore = false;
    if (restore) {
        // The two kinds of item are judged differently: for BDL the model decides, unless the
        // record's passOnLast rules it out, while other data needs status 7 and a property number.
        if (bdl)
            restore =
                record.passOnLast == 0 && CanRestoreDefault(id, state.dataStatus, state.reference, record.element) != 0;
        else
            restore = state.dataStatus == 7 && property > 0;
    }
    state.restoreDefault = restore;
    return state;
}

bool BuildQuickMenu(const QuickMenuRecord* record, QMenu& menu, QuickMenuState& state)
{
    // Cleared first, so a caller that reuses its state object sees no values of an earlier record
    // when no menu is built.
    state = QuickMenuState{};
    if (!record || record->databaseId < 0)
        return false;
    state = EvaluateQuickMenu(*record);
    const bool showIds = DisplayHelpIDs();
    // The command ID stored in the action is all that ties an entry to the switch in RunQuickMenu;
    // the text and the position in the menu play no part.
    const auto add = [&](int command, const QString& text, bool enabled) {
        QAction* action = menu.addAction(text);
        action->setData(command);
        action->setEnabled(enabled);
        return action;
    };
    const auto withId = [&](int index, long helpId) {
        const QString text = uiText(10, index);
        return showIds ? QString("%1   (%2)").arg(text).arg(helpId) : text;
    };
    add(kQuickTopicHelp, withId(58, record->topicHelpId), state.topicHelp);
    add(kQuickItemHelp, withId(59, record->itemHelpId), state.itemHelp);
    menu.addSeparator();
    const bool bdl = record->source == 1;
    // A dialog not installed (a tool without the property screens) is
    // offered disabled and says so.
    const QString later = QApplication::translate("QuickMenu", " (not available yet)");
    const bool rangeDefault = GetRangeDefaultDialogRunner() != nullptr;
    if (bdl)
        add(kQuickRangeDefault, uiText(10, 145) + (rangeDefault ? QString() : later), rangeDefault);
    add(kQuickRestoreDefault, uiText(10, 60), state.restoreDefault);
    if (bdl) {
        // Parameters have no user defaults; the value's own expression is
        // for the detailed interface where that is enforced.
        const bool userDefault = GetUserDefaultDialogRunner() != nullptr;
        const QString suffix = userDefault ? QString() : later;
        add(kQuickUserDefault, uiText(10, 146) + suffix, userDefault && !state.commandParameter);
        add(kQuickUserDefaultEdit, uiText(10, 172) + suffix,
            userDefault && !state.commandParameter && !(EnforceInterfaceMode() && state.interfaceMode != 1));
    }
    return true;
}

QPoint QuickMenuPosition(const QuickMenuRecord& record, int screenWidth, int menuWidth)
{
    // On a screen 1920 wide, a point at x 1200 with a left end of 1100 and a menu 200 wide opens
    // the menu at 900. A point at exactly 960 still opens at the point itself. A width of 0, when
    // no screen is known, puts any positive x in the right half.
    if (record.x > screenWidth / 2)
        return QPoint(record.leftEndX - menuWidth, record.y);
    return QPoint(record.x, record.y);
}

int RunQuickMenu(const QuickMenuRecord* record, QWidget* owner)
{
    // The menu owns its actions and lives until this function returns, so the chosen action stays
    // valid through the switch below.
    QMenu menu(owner);
    QuickMenuState state;
    if (!BuildQuickMenu(record, menu, state))
        return 1;
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 0;
    const QPoint at = QuickMenuPosition(*record, screenWidth, menu.sizeHint().width());
    QAction* chosen = menuRunner() ? menuRunner()(menu, at) : menu.exec(at);
    // A replaced runner can return a disabled action, so that is tested here too. Dismissing the
    // menu also returns 1; the result does not tell whether a command was carried out.
    if (!chosen || !chosen->isEnabled())
        return 1;
    // Noted before a help page or dialog opens, since those take the focus; it is given back at
    // the end.
    QWidget* focus = QApplication::focusWidget();
    switch (chosen->data().toInt()) {
    case kQuickTopicHelp:
        ShowHelpTopic(unsigned(record->topicHelpId), kHelpCommandTopic, true, false);
        break;
    case kQuickItemHelp:
        ShowHelpTopic(unsigned(record->itemHelpId), kHelpCommandTopic, false, false);
        break;
    case kQuickRangeDefault:
        if (const RangeDefaultDialogRunner& run = GetRangeDefaultDialogRunner())
            run(record->databaseId, state.reference, record->label.toStdString(), owner);
        break;
    case kQuickUserDefault:
    case kQuickUserDefaultEdit:
        if (const UserDefaultDialogRunner& run = GetUserDefaultDialogRunner()) {
            QWidget* parent = focus && focus->parentWidget() ? focus->parentWidget() : owner;
            // The dialog is told -1, not 0, when the item has no reference. The next argument is 1
            // for the edit entry and 0 for the plain one, the only difference between the two
            // commands.
            run(record->databaseId, state.reference > 0 ? state.reference : -1,
                chosen->data().toInt() == kQuickUserDefaultEdit ? 1 : 0, record->passOnFirst, parent,
                record->passOnLast);
        }
        break;
    case kQuickRestoreDefault:
        // The element is sent one higher, so -1 (no element) travels as 0 and element 2 as 3. The
        // receiver is the focused window's parent, so nothing is restored when no such window has
        // the focus.
        if (focus && focus->parentWidget() && record->databaseId > 0)
            PostMessage(focus->parentWidget(), msg::kRestoreDefault, quintptr(std::uint16_t(record->element + 1)),
                qintptr(record->databaseId));
        break;
    default:
        break;
    }
    if (focus)
        focus->setFocus();
    return 1;
}

} // namespace talvane::shell
