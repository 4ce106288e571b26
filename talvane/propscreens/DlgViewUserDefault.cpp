/*
 * Lets the user set a keyword's user default as a value or an expression, or, in expression mode,
 * edit the value's own expression. The constructor resolves the ID to a command, keyword and
 * element and builds the controls that suit the data type. On OK the dialog state is collected
 * into a request, PlanUserDefault turns it into a planned write without touching the model, and
 * StoreUserDefault carries it out. The dialog closes once the write and the edit funnel both
 * succeed; otherwise it stays open and may select the faulty part of the expression.
 * Building-database properties take a separate path that can do no more than restore a default.
 */
#include "talvane/propscreens/DlgViewUserDefault.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "modax/Modax32.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/propscreens/BoundValues.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/KeywordTypeTests.h"
#include "talvane/uikit/EditFunnel.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/WindowMessage.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextCursor>

#include <algorithm>
#include <array>
#include <cstring>

using namespace talvane::propscreens;

namespace {

constexpr int kGroup = 35;
// The first status is compared with the answer of BDLExpGetBDLDataType, the other two with the
// status from BDLRetrieveDefault.
constexpr int kOwnExpressionStatus = 6;
constexpr int kUserDefaultValueStatus = 7;
constexpr int kUserDefaultExpressionStatus = 8;

std::string ui(int index)
{
    const char* text = GetUIString(kGroup, index);
    return text ? text : std::string();
}

// Copies the bits, because floats and symbol indexes travel in the same 32-bit word. A conversion
// would turn 1.5 into 1.
std::int32_t floatWord(float value)
{
    std::int32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

} // namespace

namespace talvane::propscreens {

// Settles the cases in order: expression, no choice, return to default, symbol, number. Each one
// ends in a return, so the number code at the bottom can count on a numeric value choice. Nothing
// is written here; refusals carry the message for OnOK to show.
UserDefaultWrite PlanUserDefault(const UserDefaultRequest& r)
{
    UserDefaultWrite w;
    const auto refuse = [&](std::string message, bool focusValue) {
        w.action = UserDefaultWrite::Action::Refuse;
        w.message = std::move(message);
        w.focusValue = focusValue;
        return w;
    };
    if (r.expressionMode || r.choice == UserDefaultChoice::Expression) {
        // Text made up of blanks, tabs and line breaks counts as empty, so a box holding just a
        // newline clears instead of storing an expression.
        if (r.expression.find_first_not_of(" \t\r\n") == std::string::npos) {
            // An emptied own expression puts the value itself back to its default, which is a
            // different operation from clearing the user default below.
            if (r.expressionMode) {
                w.action = UserDefaultWrite::Action::RestoreValue;
                return w;
            }
            // An emptied user default expression clears the user default.
            w.action = UserDefaultWrite::Action::Store;
            w.mode = kWriteUserDefaultValue;
            w.word = floatWord(kUnsetUserDefault);
            w.isFloat = true;
            return w;
        }
        w.action = UserDefaultWrite::Action::Store;
        // The text is stored as typed, with its surrounding blanks. The mode alone tells whether
        // it becomes the value's own expression or the user default.
        w.mode = r.expressionMode ? kWriteOwnExpression : kWriteUserDefaultExpression;
        w.text = r.expression;
        return w;
    }
    switch (r.choice) {
    case UserDefaultChoice::None:
        return w;
    case UserDefaultChoice::Default:
        w.action = UserDefaultWrite::Action::Store;
        // Going back to the default is itself a write: the unset marker is stored as a float,
        // whatever the keyword's type, just as for an emptied expression.
        w.mode = kWriteUserDefaultValue;
        w.word = floatWord(kUnsetUserDefault);
        w.isFloat = true;
        return w;
    case UserDefaultChoice::Value:
    // Expression has already returned above and is listed to complete the switch; only Value gets
    // past this point.
    case UserDefaultChoice::Expression:
        break;
    }
    if (r.symbolic) {
        // Valid symbol indexes start at 1, so zero or less is refused in the same way as having
        // nothing selected.
        if (r.symbol <= 0)
            return refuse("You must select an item from the drop-down value list before pressing OK.", true);
        w.action = UserDefaultWrite::Action::Store;
        w.mode = kWriteUserDefaultValue;
        w.word = r.symbol;
        return w;
    }
    if (!r.numeric)
        return refuse("User-defined default values can only be entered for symbolic or numeric data.", true);
    const QString typed = QString::fromStdString(r.number).trimmed();
    bool ok = false;
    // Commas are removed and the C locale is used, so "1,234.5" reads as 1234.5 whatever the
    // system's regional settings. An empty field is caught separately, because its 0 is a
    // placeholder and not an entry.
    const float value = typed.isEmpty() ? 0.0f : QLocale::c().toFloat(QString(typed).remove(','), &ok);
    if (typed.isEmpty() || !ok)
        return refuse("You must enter a valid number in the edit control before pressing OK.", true);
    std::string message;
    // A result of 0 means the value was rejected, and the check supplies the message. It has to
    // come before the write is planned, so that a rejected number never becomes a Store.
    if (CheckBDLValueRange(r.command, r.keyword, value, r.decimals, message, r.element) == 0)
        return refuse(message, true);
    w.action = UserDefaultWrite::Action::Store;
    w.mode = kWriteUserDefaultValue;
    w.word = floatWord(value);
    w.isFloat = true;
    return w;
}

// Answers true when the model accepted the change. Plans to refuse or do nothing come back false
// without a call, so callers must sort those out beforehand, as OnOK does.
bool StoreUserDefault(const UserDefaultWrite& w, int command, int keyword, int element, int reference)
{
    if (w.action == UserDefaultWrite::Action::RestoreValue)
        return ::RestoreBDLDefault(Modax_ComKeyArrToDBID(command, keyword, element), reference) != 0;
    if (w.action != UserDefaultWrite::Action::Store)
        return false;
    // Non-empty text is what marks an expression. It selects the pointer that is passed and the
    // length that goes with it; a value sends the address of its word and a length of 0.
    const bool expression = !w.text.empty();
    const void* value = expression ? static_cast<const void*>(w.text.c_str()) : &w.word;
    return BDLSetData(command, keyword, value, reference, 0, ImmediateBDLProcessing(), element, w.mode, 0,
               w.isFloat ? 1 : 0, expression ? static_cast<int>(w.text.size()) : 0, 0, 1, 1,
               w.mode == kWriteOwnExpression ? 1 : 0) != 0;
}

// Takes the first usable record and gives a half-open range. A record of 4, 9, 12 for a text of 20
// characters gives from 4 and to 10. When no record fits, the answer is false and both outputs
// keep their old values.
bool ProcessorErrorRange(int textLength, int& from, int& to)
{
    // An expression error record: the first and last character of the part
    // in error (the last may be the text's end), then its number.
    for (int i = 0; i < BDLExpGetNumBDLErrors(); ++i) {
        const int* record = BDLExpGetBDLErrorStruct(i);
        if (!record)
            continue;
        const int start = record[0], last = record[1], number = record[2];
        // Records are skipped unless their number is 1 to 999 and their range begins inside the
        // text, so the positions can be used for a selection.
        if (number <= 0 || number >= 1000 || start < 0 || last < start || start >= textLength)
            continue;
        from = start;
        // The last position may equal the text length, and adding one would pass the end: 20 in a
        // text of 20 gives 21, cut back to 20.
        to = std::min(last + 1, textLength);
        return true;
    }
    return false;
}

// The numbers 0, 1 and 2 are shared with ExpressionOfKind, CopyButton and m_copyOtherKind and must
// keep the same meaning in all of them.
const char* ExpressionKindName(int kind)
{
    switch (kind) {
    case 0:
        return "User Input";
    case 1:
        return "User Default";
    case 2:
        return "ZEF-2 Default";
    default:
        return "";
    }
}

std::string ExpressionOfKind(int kind, int command, int keyword, int element, int reference)
{
    // Indexed by kind, so the order must follow the kind numbers: 0 asks for level -1, 1 for level
    // 8 and 2 for level 2.
    static constexpr std::array<int, 3> kLevels{-1, 8, 2};
    // The kind is checked before it is used as an index. An empty result stands for a bad kind, an
    // invalid command and a missing expression alike.
    if (kind < 0 || kind > 2 || !Modax_IsValidBDLCommand(command))
        return {};
    std::array<char, 4096> buffer{};
    if (TamselGetExpressionTextAt(command, keyword, element, reference, buffer.data(), kLevels[std::size_t(kind)]) <= 0)
        return {};
    return buffer.data();
}

} // namespace talvane::propscreens

// Steps depend on each other here: the keyword is settled before its type is looked up, the type
// decides which value control exists, and the stored default then sets that control and the radio
// buttons.
CDlgViewUserDefault::CDlgViewUserDefault(
    int databaseId, int reference, int expressionMode, int decimals, QWidget* parent, int flag)
    : QDialog(parent), m_reference(reference), m_expressionMode(expressionMode),
      m_decimals(decimals < 0 ? 2 : decimals), m_flag(flag)
{
    // Kept unchanged because the building-database call needs the original ID, whereas
    // m_databaseId is rebuilt below from the adjusted keyword.
    m_givenId = databaseId;
    m_command = Modax_DBIDToCommand(databaseId);
    {
        // The numbers of the two kinds of ID overlap: a building-database
        // property is taken only while such an object is the active one,
        // Corvane32 knows the property and the ID names no keyword of a BDL
        // command.
        int source = 0, type = 0, index = 0;
        short status = 0;
        const int keyword = Modax_DBIDToKeyword(databaseId);
        m_buildingProperty = GetActiveObject(source, type, index) && source == kActiveObjectBDB &&
            BDX_GetPropertyTypeFromDBID(databaseId, &status) != nullptr &&
            !(Modax_IsValidBDLCommand(m_command) && keyword > 0 && BDLExpGetCommandFromKeyword(keyword) == m_command);
    }
    m_keyword = Modax_DBIDToKeyword(databaseId);
    // A negative array position is taken as the first element.
    m_element = std::max(0, Modax_DBIDToArray(databaseId, 0));
    // Moves the keyword to the set that belongs to this component's type. The special codes, the
    // type keyword and a missing reference are left alone, and a non-zero flag turns the step off.
    if (flag == 0 && m_keyword != 0 && m_keyword != 9989 && m_keyword != 9990 && reference >= 1 &&
        GetBDLNumKeywordSets(m_command) >= 2 && m_keyword != BDLExpGetTypeCommandKeywordIdx(m_command))
        m_keyword = BDLExpGetCommandTypeOffsetKeywordIndex(m_command, m_keyword, reference);
    m_databaseId = static_cast<int>(Modax_ComKeyArrToDBID(m_command, m_keyword, m_element));
    const int type = BDLExpGetKeywordType(m_keyword);
    m_symbolic = IsSymbolKeywordType(type, true);
    m_numeric = IsNumericKeywordType(type, true);
    BDLInfoQuery info;
    GetBDLInfoFromKeyIdx(m_keyword, &info);
    m_unitsIndex = info.unitsIndex;

    m_fixedFont = new QFont(QStringLiteral("Courier New"));
    m_fixedFont->setStyleHint(QFont::TypeWriter);
    m_fixedFont->setFixedPitch(true);
    // Qt needs a pixel size above zero, hence the lower bound.
    m_fixedFont->setPixelSize(std::max(1, talvane::GetScreenTextMetrics().textHeight));

    using talvane::ScaleX;
    using talvane::ScaleY;
    talvane::SetControlId(this, kUserDefaultDialogId);
    setFont(talvane::GetAppFont(talvane::kFontStyleNormal));
    // Without the radio buttons and value control, 75 fewer units of height are needed.
    const int heightUnits = m_expressionMode ? 300 : 375;
    setFixedSize(ScaleX(600), ScaleY(heightUnits));
    setWindowTitle(QString::fromStdString(ui(m_expressionMode ? 1 : 0)));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center().x() - width() / 2, area.center().y() + ScaleY(20) - height() / 2);
    }
    std::string label;
    m_heading = ui(m_expressionMode ? 1 : 0);
    if (FormatComponentKeywordLabel(m_keyword, m_element, m_reference, label) && !label.empty())
        m_heading += " for " + label;
    m_heading += ":";

    // The word is used below only when the status says a user default value is stored. The status
    // also picks the radio button that starts checked.
    std::int32_t stored = 0;
    const int storedStatus = BDLRetrieveDefault(m_command, m_keyword, &stored, m_reference, m_element, -1, -1);
    if (!m_expressionMode) {
        // The three buttons share this dialog as parent, so Qt makes them exclusive: checking one
        // from code clears the other two.
        m_default = new QRadioButton(QString::fromStdString(ui(2)), this);
        m_default->setGeometry(ScaleX(10), ScaleY(40), ScaleX(150), ScaleY(20));
        talvane::SetControlId(m_default, kUserDefaultRadioDefault);
        m_value = new QRadioButton(QString::fromStdString(ui(3)), this);
        m_value->setGeometry(ScaleX(10), ScaleY(65), ScaleX(190), ScaleY(20));
        talvane::SetControlId(m_value, kUserDefaultRadioValue);
        m_expression = new QRadioButton(QString::fromStdString(ui(4)), this);
        m_expression->setGeometry(ScaleX(10), ScaleY(90), ScaleX(230), ScaleY(20));
        talvane::SetControlId(m_expression, kUserDefaultRadioExpression);
        if (m_symbolic) {
            m_valueCombo = new QComboBox(this);
            m_valueCombo->setGeometry(ScaleX(200), ScaleY(66), ScaleX(200), ScaleY(22));
            talvane::SetControlId(m_valueCombo, kUserDefaultValueId);
            BoundComboModel list;
            list.databaseId = m_databaseId;
            list.keywordType = type;
            list.symbolType = info.symbolType;
            list.reference = m_reference;
            list.keywordByType = true;
            list.Classify();
            // These settings come after Classify and before Load, so Load works with them whatever
            // Classify chose.
            list.addNone = false;
            list.createCommand = 0;
            list.libraryCommand = 0;
            list.Load();
            for (const ComboItem& item : list.items)
                m_valueCombo->addItem(QString::fromStdString(item.text), QVariant::fromValue<qlonglong>(item.data));
            // Qt selects the first item added to an empty list. Clearing that keeps an untouched
            // list from passing for a choice, and a stored symbol that is not in the list also
            // leaves it unselected.
            m_valueCombo->setCurrentIndex(-1);
            if (storedStatus == kUserDefaultValueStatus)
                m_valueCombo->setCurrentIndex(m_valueCombo->findData(QVariant::fromValue<qlonglong>(stored)));
            // The activated signal comes from the user and not from setCurrentIndex, so filling
            // the list does not switch the radio button.
            connect(m_valueCombo, qOverload<int>(&QComboBox::activated), this, [this] { m_value->setChecked(true); });
        } else if (m_numeric) {
            m_valueEdit = new QLineEdit(this);
            m_valueEdit->setAlignment(Qt::AlignRight);
            m_valueEdit->setGeometry(ScaleX(200), ScaleY(65) + 2, ScaleX(100), ScaleY(19));
            talvane::SetControlId(m_valueEdit, kUserDefaultValueId);
            if (storedStatus == kUserDefaultValueStatus) {
                std::string text;
                // A reserved word has its own text; reading its bits as a float would show a
                // meaningless number.
                if (!AppendReservedValueText(&stored, text)) {
                    float value = 0;
                    std::memcpy(&value, &stored, sizeof value);
                    Modax_FloatToString(text, value, m_decimals, true);
                }
                m_valueEdit->setText(QString::fromStdString(text));
            }
            // Unlike textChanged, textEdited is not sent by setText, so showing the stored value
            // leaves the radio buttons alone.
            connect(m_valueEdit, &QLineEdit::textEdited, this, [this] { m_value->setChecked(true); });
        }
        QRadioButton* selected = storedStatus == kUserDefaultValueStatus ? m_value
            : storedStatus == kUserDefaultExpressionStatus               ? m_expression
                                                                         : m_default;
        selected->setChecked(true);
    }

    // The box moves up and widens in expression mode but keeps its height: 193 - 38 and 270 - 115
    // are both 155 units.
    const int left = m_expressionMode ? 15 : 75;
    const int top = m_expressionMode ? 38 : 115;
    const int bottom = m_expressionMode ? 193 : 270;
    m_expressionEdit = new QPlainTextEdit(this);
    m_expressionEdit->setFont(*m_fixedFont);
    m_expressionEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_expressionEdit->setGeometry(ScaleX(left), ScaleY(top), ScaleX(575 - left), ScaleY(bottom - top));
    talvane::SetControlId(m_expressionEdit, kUserDefaultExpressionId);
    if (m_expressionMode) {
        // The box starts empty unless the value really is set by its own expression.
        if (BDLExpGetBDLDataType(m_command, m_keyword, m_element, m_reference) == kOwnExpressionStatus)
            m_expressionEdit->setPlainText(
                QString::fromStdString(ExpressionOfKind(0, m_command, m_keyword, m_element, m_reference)));
    } else {
        m_expressionEdit->setPlainText(
            QString::fromStdString(ExpressionOfKind(1, m_command, m_keyword, m_element, m_reference)));
        connect(m_expressionEdit, &QPlainTextEdit::textChanged, this, [this] {
            // The focus test limits this to typing in the box. Text set from code elsewhere must
            // check the radio button itself, as CopyExpression does.
            if (m_expressionEdit->hasFocus())
                m_expression->setChecked(true);
        });
    }

    const int copyTop = ScaleY(bottom + 3);
    const int copyHeight = ScaleY(24);
    // The button is created only when there is an expression to copy, so m_copyProgram can stay
    // null.
    const bool hasProgram = !ExpressionOfKind(2, m_command, m_keyword, m_element, m_reference).empty();
    if (hasProgram) {
        m_copyProgram = new QPushButton(QString::fromStdString(ui(10)), this);
        m_copyProgram->setGeometry(ScaleX(325), copyTop, ScaleX(250), copyHeight);
        talvane::SetControlId(m_copyProgram, kCopyProgramExpressionId);
        connect(m_copyProgram, &QPushButton::clicked, this, [this] { CopyExpression(2); });
    }
    // The second copy button: the user default's expression into the value's
    // own, or the value's own into the user default.
    m_copyOtherKind = m_expressionMode ? 1 : 0;
    // For the value's own expression the data type must confirm it is in force; finding a text is
    // not enough by itself.
    const bool hasOther = m_expressionMode
        ? !ExpressionOfKind(1, m_command, m_keyword, m_element, m_reference).empty()
        : BDLExpGetBDLDataType(m_command, m_keyword, m_element, m_reference) == kOwnExpressionStatus &&
            !ExpressionOfKind(0, m_command, m_keyword, m_element, m_reference).empty();
    if (hasOther) {
        m_copyOther = new QPushButton(QString::fromStdString(ui(m_copyOtherKind == 1 ? 9 : 8)), this);
        // This button takes the right-hand place at 325 when the program's button is absent, and
        // otherwise stands to its left at 55.
        m_copyOther->setGeometry(ScaleX(hasProgram ? 55 : 325), copyTop, ScaleX(250), copyHeight);
        talvane::SetControlId(m_copyOther, m_copyOtherKind == 1 ? kCopyUserExpressionId : kCopyValueExpressionId);
        const int kind = m_copyOtherKind;
        connect(m_copyOther, &QPushButton::clicked, this, [this, kind] { CopyExpression(kind); });
    }

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_ok->setGeometry(ScaleX(410), ScaleY(heightUnits - 60), ScaleX(75), ScaleY(24));
    talvane::SetControlId(m_ok, 1);
    connect(m_ok, &QPushButton::clicked, this, &CDlgViewUserDefault::OnOK);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setGeometry(ScaleX(505), ScaleY(heightUnits - 60), ScaleX(75), ScaleY(24));
    talvane::SetControlId(m_cancel, 2);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A QFont is not a QObject and has no parent to delete it. The edit box holds its own copy, so the
// order of destruction does not matter.
CDlgViewUserDefault::~CDlgViewUserDefault() { delete m_fixedFont; }

// Null is a normal answer: the button may not have been created, or the kind may not be offered in
// this mode.
QPushButton* CDlgViewUserDefault::CopyButton(int kind) const
{
    if (kind == 2)
        return m_copyProgram;
    return kind == m_copyOtherKind ? m_copyOther : nullptr;
}

// Expression mode has no radio buttons and returns first. None is left for the case where no
// button is checked.
UserDefaultChoice CDlgViewUserDefault::choice() const
{
    if (m_expressionMode)
        return UserDefaultChoice::Expression;
    if (m_default && m_default->isChecked())
        return UserDefaultChoice::Default;
    if (m_value && m_value->isChecked())
        return UserDefaultChoice::Value;
    if (m_expression && m_expression->isChecked())
        return UserDefaultChoice::Expression;
    return UserDefaultChoice::None;
}

// Asks before replacing existing text, and just fills the box; the model is not changed until OK.
// The expression is fetched again at the click, so it may have gone since the button was created,
// which the error box covers.
void CDlgViewUserDefault::CopyExpression(int kind)
{
    const std::string name = ExpressionKindName(kind);
    if (!m_expressionEdit->toPlainText().isEmpty() &&
        ShowMessageBox("Are you sure you wish to overwrite the existing expression with the " + name + " expression?",
            {}, mbox::kYesNo | mbox::kIconQuestion) != reply::kYes) {
        m_expressionEdit->setFocus();
        return;
    }
    const std::string text = ExpressionOfKind(kind, m_command, m_keyword, m_element, m_reference);
    if (text.empty()) {
        ShowMessageBox(
            "CDlgViewUserDefault::CopyExpression() Error:  Expression Not Found.", {}, mbox::kOk | mbox::kIconError);
    } else {
        m_expressionEdit->setPlainText(QString::fromStdString(text));
        // The radio button is null in expression mode.
        if (m_expression)
            m_expression->setChecked(true);
    }
    m_expressionEdit->setFocus();
}

// Leaves by one of several ways: close with nothing to do, stay after a refusal, close after a
// building property, close after a successful write, or stay with the error shown.
void CDlgViewUserDefault::OnOK()
{
    UserDefaultRequest r;
    r.command = m_command;
    r.keyword = m_keyword;
    r.element = m_element;
    r.expressionMode = m_expressionMode != 0;
    r.choice = choice();
    r.expression = m_expressionEdit->toPlainText().toStdString();
    r.symbolic = m_symbolic;
    r.numeric = m_numeric;
    r.decimals = m_decimals;
    // The control that exists follows the data type, so at most one of number and symbol is filled
    // in.
    if (m_valueEdit)
        r.number = m_valueEdit->text().toStdString();
    if (m_valueCombo && m_valueCombo->currentIndex() >= 0)
        r.symbol = static_cast<int>(m_valueCombo->currentData().toLongLong());
    const UserDefaultWrite w = PlanUserDefault(r);
    switch (w.action) {
    case UserDefaultWrite::Action::Nothing:
        accept();
        return;
    case UserDefaultWrite::Action::Refuse: {
        ShowMessageBox(w.message, {}, mbox::kOk | mbox::kIconWarning);
        // For types that are neither symbolic nor numeric both controls are null, so there may be
        // nothing to focus.
        QWidget* focus = m_valueCombo ? static_cast<QWidget*>(m_valueCombo) : m_valueEdit;
        if (focus)
            focus->setFocus();
        return;
    }
    case UserDefaultWrite::Action::RestoreValue:
    case UserDefaultWrite::Action::Store:
        break;
    }
    if (m_buildingProperty) {
        // Only the property's default can be put back; nothing else is a
        // BDL write to make of its ID.
        if (w.action == UserDefaultWrite::Action::RestoreValue)
            RestoreBuildingDefault();
        accept();
        return;
    }
    // The wait cursor is pushed and popped around the write alone, so message boxes further down
    // appear with the normal one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool stored = StoreUserDefault(w, m_command, m_keyword, m_element, m_reference);
    QApplication::restoreOverrideCursor();
    // The funnel runs only after a successful store, and the dialog closes only if both succeed.
    // If the funnel fails, the dialog stays open although the store has been made.
    if (stored && talvane::EditFunnel().process(this, true)) {
        if (ImmediateBDLProcessing() == 1)
            talvane::EditFunnel().refreshAfter(false, false);
        accept();
        return;
    }
    // The processor's error records are read before a box could change them.
    int from = 0, to = 0;
    const QString text = m_expressionEdit->toPlainText();
    // Only an expression has text to mark; a plain value or a return to the default skips the
    // search for an error range.
    const bool inText = !w.text.empty() && ProcessorErrorRange(static_cast<int>(text.size()), from, to);
    if (!stored) {
        const std::string message = LatestBDLErrorText();
        if (!message.empty())
            ShowMessageBox(message, {}, mbox::kOk | mbox::kIconError);
    }
    m_expressionEdit->setFocus();
    // The part of the expression the processor refused is selected and shown.
    if (inText) {
        // textCursor() gives a copy, so the selection takes effect only through setTextCursor. The
        // first call places the anchor and the second extends from it: 4 and 10 select characters
        // 4 to 9.
        QTextCursor cursor = m_expressionEdit->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        m_expressionEdit->setTextCursor(cursor);
        m_expressionEdit->ensureCursorVisible();
    }
}

bool CDlgViewUserDefault::RestoreBuildingDefault()
{
    // Starting at -1 means a call that leaves the status untouched counts as a failure.
    int status = -1;
    BDX_DefaultProperty(m_givenId, &status, m_reference, 0);
    if (status < 0)
        return false;
    // The refresh is posted to the parent with the original ID, after the default has been
    // restored; with no parent there is nobody to tell.
    if (parentWidget())
        talvane::PostMessage(parentWidget(), talvane::msg::kRefreshChildren, 0, m_givenId);
    return true;
}

// Draws the texts that have no widget of their own: the heading, the notice for unsupported data
// types and the units.
void CDlgViewUserDefault::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    painter.drawText(talvane::ScaleX(15), talvane::ScaleY(15) + metrics.ascent(), QString::fromStdString(m_heading));
    if (!m_expressionMode && !m_symbolic && !m_numeric)
        painter.drawText(talvane::ScaleX(200), talvane::ScaleY(65) + metrics.ascent(),
            QStringLiteral("This dialog not implemented for this data type."));
    // The edit box exists only for numeric data outside expression mode, so units appear in that
    // case alone. Their position comes from the box's own geometry and follows it if the layout
    // changes.
    if (m_valueEdit && m_unitsIndex > 0) {
        std::string units;
        Modax_SetUnitsString(m_unitsIndex, units, -1);
        painter.drawText(m_valueEdit->geometry().right() + 6, m_valueEdit->geometry().top() + 2 + metrics.ascent(),
            QString::fromStdString(units));
    }
}
