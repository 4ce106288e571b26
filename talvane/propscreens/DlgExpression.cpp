/*
 * Shows the expressions behind one keyword value of a component, in three sections: the value's
 * own, the user default and the program default. The constructor turns the database ID into
 * command, keyword and element, and CreateControls then reads the expressions, lays out the
 * sections, composes their texts and makes the controls, in that order because each step uses the
 * one before. paintEvent draws the heading, the current value and the section texts straight onto
 * the dialog. The two edit buttons open CDlgViewUserDefault, after which everything is read and
 * built again.
 */
#include "talvane/propscreens/DlgExpression.h"

#include "common/UIStringData.h"
#include "modax/Modax32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/propscreens/DlgViewUserDefault.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/KeywordTypeTests.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/WindowMessage.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include <array>
#include <cstring>

using namespace talvane::propscreens;

namespace {

constexpr int kGroup = 34;
constexpr int kWidth = 600;
constexpr int kTextBytes = 4096;
// The level passed to expressionAt picks which of the three expressions is read.
constexpr int kLevelValue = -1;
constexpr int kLevelUser = 8;
constexpr int kLevelProgram = 2;
// A value with status 5 or 6 counts as the component's own; only for 6 is an expression text
// looked up.
constexpr int kStatusUserExpression = 6;
constexpr int kStatusUserValue = 5;
constexpr int kUserDefaultStatus = 7;

std::string ui(int index)
{
    const char* text = GetUIString(kGroup, index);
    return text ? text : std::string();
}

// "(none)", or "(not available)" for a value a user default hides.
std::string noneText(bool hidden)
{
    const char* text = GetUIString(33, hidden ? 25 : 24);
    return text ? text : std::string();
}

// An answer of zero or less gives "", which the rest of the dialog takes to mean that there is no
// expression at this level.
std::string expressionAt(int command, int keyword, int element, int reference, int level)
{
    std::array<char, kTextBytes> buffer{};
    if (TamselGetExpressionTextAt(command, keyword, element, reference, buffer.data(), level) <= 0)
        return {};
    return buffer.data();
}

// A default value as the dialog shows it: its reserved-value text, a
// symbol's name or a number.
std::string defaultValueText(std::int32_t word, int type, int decimals)
{
    std::string text;
    // Reserved values are tested first, since their word would otherwise be read as a symbol index
    // or a number.
    if (AppendReservedValueText(&word, text))
        return text;
    if (IsSymbolKeywordType(type, true)) {
        const char* name = word > 0 ? BDLExpSymbolIndexToName(word) : nullptr;
        return name ? name : std::string();
    }
    float value = 0;
    // The word holds the bits of a float, so they are copied, not converted: 0x3F800000 reads as
    // 1.0, where a cast would give 1065353216.
    std::memcpy(&value, &word, sizeof value);
    Modax_FloatToString(text, value, decimals, true);
    return text;
}

} // namespace

namespace talvane::propscreens {

ValueExpressions ReadValueExpressions(int command, int keyword, int element, int reference)
{
    ValueExpressions e;
    e.status = BDLExpGetBDLDataType(command, keyword, element, reference);
    // For other statuses the value expression stays empty, and with it the first section gets no
    // edit. The two defaults are read whatever the status.
    if (e.status == kStatusUserExpression)
        e.value = expressionAt(command, keyword, element, reference, kLevelValue);
    e.user = expressionAt(command, keyword, element, reference, kLevelUser);
    e.program = expressionAt(command, keyword, element, reference, kLevelProgram);
    return e;
}

bool TallExpressionScreen(int workAreaHeight, int charHeight)
{
    if (charHeight <= 0)
        return false;
    // The limit grows with the character height. At 16 pixels the divisor is 100, so a work area
    // of 1080 gives about 0.0192 and counts as tall; the change comes between 505 and 506 pixels.
    // A height of 0, as when there is no screen, is not tall.
    return workAreaHeight * 0.0017793594 / (charHeight * 100.0 / 16.0) > 0.009;
}

// Positions are unscaled and are the tops of the edits. A section with an expression takes its
// edit plus 35 before the next top, one without takes 30. With value and user expressions on a
// tall screen the section is 155, y2 = 255, y3 = 445 and the height 200 + 160 + 160 = 520. All
// three together use the smaller 116 even on a tall screen, giving 216, 367 and 563.
ExpressionLayout LayOutExpressions(bool value, bool user, bool program, bool tallScreen)
{
    ExpressionLayout l;
    l.section = (value && user && program) || !tallScreen ? 116 : 155;
    l.height = 200;
    l.y1 = 65;
    if (value) {
        l.height += l.section + 5;
        l.y2 = l.section + 100;
    } else {
        l.y2 = 95;
    }
    if (user) {
        l.height += l.section + 5;
        l.y3 = l.y2 + l.section + 35;
    } else {
        l.y3 = l.y2 + 30;
    }
    if (program)
        l.height += l.section + 5;
    l.valueButtonText = value ? 9 : 10;
    l.userButtonText = user ? 11 : 12;
    return l;
}

std::vector<RangeDefaultText> ExpressionSectionTexts(int command, int keyword, int element, int reference, int decimals,
    const ValueExpressions& expressions, const ExpressionLayout& layout)
{
    std::vector<RangeDefaultText> texts;
    const int status = expressions.status;
    const bool own = status == kStatusUserValue || status == kStatusUserExpression;
    // Text 2 stands for a value that is not the component's own, 4 for its own expression and 3
    // for its own value without one.
    texts.push_back({15, layout.y1 - 21, ui(!own ? 2 : !expressions.value.empty() ? 4 : 3), false});

    const int type = BDLExpGetKeywordType(keyword);
    // Keywords that are neither symbols nor numbers show only the section label, as
    // defaultValueText has no form for them.
    const bool valued = IsSymbolKeywordType(type, true) || IsNumericKeywordType(type, true);
    // The model answers the default in force: a user default hides the
    // program's own value.
    std::int32_t word = 0;
    const int defaultStatus = BDLRetrieveDefault(command, keyword, &word, reference, element, -1, -1);
    const bool userValue = defaultStatus == kUserDefaultStatus;
    const bool hidden = defaultStatus == kUserDefaultStatus || defaultStatus == 8;
    // A section with an expression needs only its label, since the edit below shows the content.
    // Otherwise the default is written beside the label. With default status 1 the user section
    // reads "(none)" and the program section shows the value; with 7 the user section shows it and
    // the program section reads "(not available)".
    const auto section = [&](int y, bool expression, int labelOnly, int labelWithValue, int valueX, bool hasValue) {
        if (expression || !valued) {
            texts.push_back({15, y - 21, ui(labelOnly), false});
            return;
        }
        texts.push_back({15, y - 21, ui(labelWithValue), false});
        const std::string value = hasValue ? defaultValueText(word, type, decimals) : noneText(hidden);
        texts.push_back({valueX, y - 21, value, false});
    };
    section(layout.y2, !expressions.user.empty(), 6, 5, 185, userValue);
    // The program's own value is known only while no user default hides it.
    section(layout.y3, !expressions.program.empty(), 8, 7, 150, defaultStatus == 1);
    return texts;
}

} // namespace talvane::propscreens

// The reference is the component's number in the model, not its position within the command;
// paintEvent converts it. Negative decimals become 2.
CDlgExpression::CDlgExpression(int databaseId, int reference, int decimals, QWidget* parent, int flag)
    : QDialog(parent), m_databaseId(databaseId), m_reference(reference), m_decimals(decimals < 0 ? 2 : decimals),
      m_flag(flag)
{
    m_command = Modax_DBIDToCommand(databaseId);
    m_keyword = Modax_DBIDToKeyword(databaseId);
    m_element = Modax_DBIDToArray(databaseId, -1);
    // When a command has several keyword sets, the keyword is moved to the one that applies to
    // this component. This is left out when flag is set, for the pseudo-keywords, for the type
    // keyword itself and without a real reference. It must come before the heading and
    // CreateControls, which both use m_keyword.
    if (flag == 0 && m_keyword != 0 && m_keyword != 9989 && m_keyword != 9990 && reference >= 1 &&
        GetBDLNumKeywordSets(m_command) >= 2 && m_keyword != BDLExpGetTypeCommandKeywordIdx(m_command))
        m_keyword = BDLExpGetCommandTypeOffsetKeywordIndex(m_command, m_keyword, reference);

    // Must exist before CreateControls, because expressionEdit dereferences it. Qt rejects a pixel
    // size of zero or less, hence the lower bound of 1.
    m_fixedFont = new QFont(QStringLiteral("Courier New"));
    m_fixedFont->setStyleHint(QFont::TypeWriter);
    m_fixedFont->setFixedPitch(true);
    m_fixedFont->setPixelSize(std::max(1, talvane::GetScreenTextMetrics().textHeight));

    talvane::SetControlId(this, kExpressionDialogId);
    setFont(talvane::GetAppFont(talvane::kFontStyleNormal));
    setWindowTitle(QString::fromStdString(ui(0)));
    std::string label;
    m_heading = ui(1);
    if (FormatComponentKeywordLabel(m_keyword, m_element, m_reference, label) && !label.empty())
        m_heading += " for " + label;
    m_heading += ":";
    CreateControls();
}

// The edits are destroyed later, by the base class, but each holds its own copy of the font.
CDlgExpression::~CDlgExpression() { delete m_fixedFont; }

// Takes its height from m_layout, so the layout must be set first.
QPlainTextEdit* CDlgExpression::expressionEdit(int id, int top, const std::string& text)
{
    auto* edit = new QPlainTextEdit(QString::fromStdString(text), this);
    talvane::SetControlId(edit, id);
    edit->setReadOnly(true);
    edit->setFont(*m_fixedFont);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setGeometry(
        talvane::ScaleX(30), talvane::ScaleY(top), talvane::ScaleX(575 - 30), talvane::ScaleY(m_layout.section));
    // A child added to a window already on screen stays hidden until shown, which is the case
    // after rebuild.
    edit->show();
    return edit;
}

void CDlgExpression::CreateControls()
{
    // A negative element means that the keyword has no array index; the model is then asked for
    // element 0.
    const int element = m_element < 0 ? 0 : m_element;
    m_expressions = ReadValueExpressions(m_command, m_keyword, element, m_reference);
    int workArea = 0;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        workArea = screen->availableGeometry().height();
    const bool tall = TallExpressionScreen(workArea, talvane::GetScreenTextMetrics().textHeight);
    m_layout = LayOutExpressions(
        !m_expressions.value.empty(), !m_expressions.user.empty(), !m_expressions.program.empty(), tall);
    m_texts = ExpressionSectionTexts(m_command, m_keyword, element, m_reference, m_decimals, m_expressions, m_layout);

    // The size must be set before the move, which centres the window by its width and height and
    // then lowers it by 20 scaled units.
    setFixedSize(talvane::ScaleX(kWidth), talvane::ScaleY(m_layout.height));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center().x() - width() / 2, area.center().y() + talvane::ScaleY(20) - height() / 2);
    }

    // An edit is made only where there is an expression; the other pointers stay null.
    if (!m_expressions.value.empty())
        m_valueEdit = expressionEdit(kExpressionValueEditId, m_layout.y1, m_expressions.value);
    if (!m_expressions.user.empty())
        m_userEdit = expressionEdit(kExpressionUserEditId, m_layout.y2, m_expressions.user);
    if (!m_expressions.program.empty())
        m_programEdit = expressionEdit(kExpressionProgramEditId, m_layout.y3, m_expressions.program);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_ok->setGeometry(
        talvane::ScaleX(505), talvane::ScaleY(m_layout.height - 60), talvane::ScaleX(75), talvane::ScaleY(24));
    talvane::SetControlId(m_ok, 1);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    // For the parameter command both edit buttons are shown but disabled.
    const bool editable = m_command != kParameterCommand;
    m_valueButton = new QPushButton(QString::fromStdString(ui(m_layout.valueButtonText)), this);
    m_valueButton->setGeometry(
        talvane::ScaleX(360), talvane::ScaleY(m_layout.y1 - 27), talvane::ScaleX(215), talvane::ScaleY(24));
    m_valueButton->setEnabled(editable);
    talvane::SetControlId(m_valueButton, kExpressionValueButtonId);
    connect(m_valueButton, &QPushButton::clicked, this, &CDlgExpression::OnEditValueExpression);

    m_userButton = new QPushButton(QString::fromStdString(ui(m_layout.userButtonText)), this);
    m_userButton->setGeometry(
        talvane::ScaleX(360), talvane::ScaleY(m_layout.y2 - 27), talvane::ScaleX(215), talvane::ScaleY(24));
    m_userButton->setEnabled(editable);
    talvane::SetControlId(m_userButton, kExpressionUserButtonId);
    connect(m_userButton, &QPushButton::clicked, this, &CDlgExpression::OnEditUserDefaultExpression);
    for (QPushButton* b : {m_ok, m_valueButton, m_userButton})
        b->show();
}

// Since CreateControls also sizes and centres the window, a dialog that was moved returns to the
// middle of the screen.
void CDlgExpression::rebuild()
{
    for (QWidget* w :
        std::initializer_list<QWidget*>{m_valueEdit, m_userEdit, m_programEdit, m_ok, m_valueButton, m_userButton})
        delete w;
    // Cleared because CreateControls sets an edit pointer only when its expression exists. If an
    // expression has just been removed, the old pointer would otherwise be deleted a second time
    // by the next rebuild.
    m_valueEdit = m_userEdit = m_programEdit = nullptr;
    m_ok = m_valueButton = m_userButton = nullptr;
    CreateControls();
    // The section texts are painted, not held by child controls, so they need a repaint to show
    // the new state.
    update();
}

void CDlgExpression::OnEditValueExpression()
{
    // The third argument chooses what is edited: 1 the value's expression, 0 the user default. The
    // ID and flag are passed as first given, not with the keyword the constructor may have moved.
    CDlgViewUserDefault dialog(m_databaseId, m_reference, 1, m_decimals, this, m_flag);
    dialog.exec();
    rebuild();
}

void CDlgExpression::OnEditUserDefaultExpression()
{
    CDlgViewUserDefault dialog(m_databaseId, m_reference, 0, m_decimals, this, m_flag);
    dialog.exec();
    // Runs however the dialog was closed, as its result is not looked at.
    rebuild();
}

void CDlgExpression::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const QString heading = QString::fromStdString(m_heading);
    const int top = talvane::ScaleY(10) + metrics.ascent();
    painter.drawText(talvane::ScaleX(15), top, heading);
    std::string value;
    int status = 0;
    // With a first reference of 10, component 12 has position 2. Without a reference, -1 stands
    // for the active component.
    int reserved = 0;
    // The value's text, addressed by the component's position in its command.
    const int position = m_reference > 0 ? m_reference - BDLExpGetFirstCommandReference(m_command) : -1;
    // Built again from m_keyword, so the value shown belongs to the same keyword as the
    // expressions, even where the constructor moved it.
    const long id = Modax_ComKeyArrToDBID(m_command, m_keyword, m_element < 0 ? 0 : m_element);
    Modax_RetrieveStringAndStatus(
        id, value, status, reserved, BDLExpGetKeywordType(m_keyword), true, m_decimals, 0, position, true, "");
    painter.drawText(talvane::ScaleX(30) + metrics.horizontalAdvance(heading), top, QString::fromStdString(value));
    // The texts keep unscaled positions; scaling happens only here, and the ascent again turns the
    // top into a baseline.
    for (const RangeDefaultText& t : m_texts)
        painter.drawText(talvane::ScaleX(t.x), talvane::ScaleY(t.y) + metrics.ascent(), QString::fromStdString(t.text));
}
