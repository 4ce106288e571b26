/*
 * Gathers what is known about one BDL keyword value into positioned texts and paints them in a
 * fixed-size dialog. The constructor splits the database ID into command, keyword and element,
 * settles the keyword, then has RangeDefaultLines build the texts once; painting afterwards just
 * scales and draws that stored list. RangeDefaultLines depends on no window: the caller hands it a
 * measuring function, and a running y position shared by its small lambdas places each text. The
 * helpers above it turn raw codes, 32-bit words and statuses into wording taken from one UI string
 * group.
 */
#include "talvane/propscreens/DlgViewRangeDefault.h"

#include "talvane/propscreens/DlgExpression.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "modax/Modax32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/DataStatus.h"
#include "talvane/services/KeywordTypeTests.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/WindowMessage.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <cstring>

using namespace talvane::propscreens;

namespace {

// Keyword codes that stand for parts of a component rather than a keyword.
constexpr int kKeywordName = 0;
// The four codes 9998, 9997, 9992 and 9991 get fixed texts in keywordPart whether or not the
// command is real; 0 and 9990 do so after a real command is established.
constexpr int kKeywordParent = 9998;
constexpr int kKeywordLibrary = 9997;
constexpr int kKeywordType = 9992;
constexpr int kKeywordValue = 9991;
constexpr int kKeywordCode9990 = 9990;
constexpr int kKeywordCode9989 = 9989;

// Layout, in definition units.
constexpr int kHeadingX = 20;
constexpr int kLineX = 40;
constexpr int kValueX = 180;
constexpr int kFirstHeadingY = 15;
constexpr int kFirstLineGap = 20;
constexpr int kLineGap = 17;
constexpr int kHeadingGap = 30;
constexpr int kWidth = 550;
constexpr int kHeight = 400;

// A missing string becomes an empty one, so callers can join the pieces without testing for null.
std::string ui(int index)
{
    const char* text = GetUIString(33, index);
    return text ? text : std::string();
}

// Commands count from 1 here while the name lookup is given command - 1, so command 1 asks for
// index 0. The short name is added in brackets when there is one; the zeroed buffers read as empty
// if nothing is written into them.
std::string commandName(int command)
{
    char longName[64] = {};
    char shortName[64] = {};
    RDKEYGetCommandName(command - 1, longName, 1);
    RDKEYGetCommandName(command - 1, shortName, 0);
    std::string name = longName;
    if (*shortName)
        name += std::string(" (") + shortName + ")";
    return name;
}

std::string keywordName(int keyword)
{
    char longName[64] = {};
    char shortName[64] = {};
    RDKEYGetKeywordName(keyword - 1, longName, 1);
    RDKEYGetKeywordName(keyword - 1, shortName, 0);
    std::string name = longName;
    if (*shortName)
        name += std::string(" (") + shortName + ")";
    return name;
}

// The order of tests matters: the part codes are answered first, then a command out of range ends
// the search, and a keyword name is looked up last. Keyword 9998 therefore gives text 28 even when
// realCommand is false.
std::string keywordPart(int command, int keyword, bool realCommand)
{
    switch (keyword) {
    case kKeywordParent:
        return ui(28);
    case kKeywordLibrary:
        return ui(29);
    case kKeywordType:
        return ui(30);
    case kKeywordValue:
        return ui(31);
    default:
        break;
    }
    if (!realCommand)
        return ui(24);
    if (keyword == kKeywordName)
        return ui(26);
    if (keyword == kKeywordCode9990)
        return ui(27);
    (void)command;
    return keywordName(keyword);
}

std::string number(float value, int decimals)
{
    std::string text;
    Modax_FloatToString(text, value, decimals, true);
    return text;
}

// Builds the line from a count, a type word and the closing text 44. String types are answered
// first and return a whole text of their own; type 7 also returns early. A type that matches none
// of the later branches leaves just the count and the ending.
std::string dataTypeLine(int type, int keyword, int length, int symbolType)
{
    if (IsStringKeywordType(type, keyword, true)) {
        std::string text = ui(32);
        const auto at = text.find("%d");
        // The number is put in by hand, so a text without "%d" passes through unchanged. A length
        // of 10 gives 40.
        if (at != std::string::npos)
            text.replace(at, 2, std::to_string(4 * length));
        return text;
    }
    if (type == 7)
        return ui(24);
    std::string line;
    bool plural = false;
    // Types 11 to 19 take the fixed text 34 instead of a count and are worded as plural, whatever
    // the length.
    if (type >= 11 && type <= 19) {
        line = ui(34);
        plural = true;
    } else if (length < 2) {
        line = ui(33);
    } else {
        line = std::to_string(length) + " ";
        plural = true;
    }
    if (IsNumericKeywordType(type, true)) {
        line += type == 6 ? ui(35) : ui(36);
        if (plural)
            line += "s";
    } else if (type == 10) {
        line += ui(40);
    } else if (type == 20) {
        line += ui(41);
    } else if (IsSymbolKeywordType(type, true)) {
        // Symbol types above 99 form their plural by adding an "s"; the others have separate
        // singular and plural texts.
        if (symbolType > 99)
            line += ui(37) + (plural ? "s" : "");
        else
            line += plural ? ui(39) : ui(38);
    }
    return line + ui(44);
}

// The word holds either the bits of a float or a symbol index, and the type decides which. A
// status of zero or less means the word is not looked at. Reserved values are tried first, because
// they would otherwise be printed as an ordinary number or symbol.
std::string valueText(int status, const std::int32_t word, int type, int decimals)
{
    std::string text;
    if (status <= 0)
        return ui(25);
    if (!AppendReservedValueText(&word, text)) {
        if (IsNumericKeywordType(type, true)) {
            float value = 0;
            // The bits are copied, not converted: the word 0x3F800000 reads as 1.0, where a cast
            // would give 1065353216.
            std::memcpy(&value, &word, sizeof value);
            text = number(value, decimals);
        } else if (IsSymbolKeywordType(type, true)) {
            const char* name = word > 0 ? BDLExpSymbolIndexToName(word) : nullptr;
            text = name && *name ? name : ui(24);
        }
    }
    const char* statusText = GetDataStatusText(status, false);
    return text + "  " + (statusText ? statusText : "");
}

} // namespace

namespace talvane::propscreens {

// Tries spaces from the right, so the left part is as long as the width allows. With one unit per
// character and a width of 10, "Space one two" (13) splits at position 9 into "Space one" and
// "two"; the space itself is dropped. The rest is not measured, so it may still be wider than the
// width.
std::pair<std::string, std::string> SplitItemText(const std::string& text, int width, const TextWidth& measure)
{
    if (measure(text) <= width)
        return {text, {}};
    // Stopping at position 0 keeps at - 1 from wrapping round to npos, which would restart the
    // search from the end and never finish.
    for (auto at = text.rfind(' '); at != std::string::npos && at > 0; at = text.rfind(' ', at - 1)) {
        const std::string left = text.substr(0, at);
        if (measure(left) <= width)
            return {left, text.substr(at + 1)};
    }
    return {text, {}};
}

std::vector<RangeDefaultText> RangeDefaultLines(int command, int keyword, int element, int reference,
    const std::string& itemText, int decimals, int itemWidth, const TextWidth& measure)
{
    std::vector<RangeDefaultText> texts;
    int y = kFirstHeadingY;
    // The step after a heading is 20 - 17 = 3, since line() adds its own 17 before placing. The
    // first heading sits at 15, its lines at 35 and 52, and the next heading at 52 + 30 = 82.
    const auto heading = [&](int index, bool first) {
        if (!first)
            y += kHeadingGap;
        texts.push_back({kHeadingX, y, ui(index), true});
        y += kFirstLineGap - kLineGap;
    };
    const auto line = [&](const std::string& text, int x = kLineX) {
        y += kLineGap;
        texts.push_back({x, y, text, false});
    };
    // The value goes in at the same y as its label because line() has already moved down and
    // nothing moves again until the next line.
    const auto valueLine = [&](int label, const std::string& value) {
        line(ui(label));
        texts.push_back({kValueX, y, value, false});
    };

    const bool realCommand = command >= 1 && command <= RDKEYGetNumCommands();
    heading(4, true);
    line(ui(5) + (realCommand ? commandName(command) : ui(24)) + ui(6) + keywordPart(command, keyword, realCommand));

    heading(7, false);
    if (itemText.empty()) {
        line(ui(25));
    } else {
        const auto [first, rest] = SplitItemText(itemText, itemWidth, measure);
        line(first);
        if (!rest.empty())
            line(rest);
    }
    // The remaining sections look up type, limits and values by keyword, so part codes and unreal
    // keywords stop here with two sections.
    if (!IsRealCommandKeyword(command, keyword))
        return texts;

    const int type = BDLExpGetKeywordType(keyword);
    BDLInfoQuery info;
    GetBDLInfoFromKeyIdx(keyword, &info);
    // An array size of zero is treated as one, which gives the singular wording.
    const int length = std::max(1, static_cast<int>(info.arraySize));
    heading(8, false);
    line(dataTypeLine(type, keyword, length, info.symbolType));
    if (IsSymbolKeywordType(type, true) && BDLExpCanLoadFromLibrary(keyword))
        line(ui(9));
    if (IsSymbolKeywordType(type, true) && info.symbolType >= 1 && info.symbolType <= 99) {
        std::vector<int> values(256, 0);
        const int k = BDLGetSubtypeValues(keyword, values.data());
        // A count outside 1 to 256 lists nothing, and the type of the first value decides for the
        // whole list.
        if (k > 0 && k <= static_cast<int>(values.size()) && BDLExpSymbolIndexToType(values[0]) > 99) {
            std::string text = k > 1 ? ui(11) : ui(10);
            for (int i = 0; i < k; ++i) {
                const char* name = BDLExpSymbolIndexToName(values[static_cast<std::size_t>(i)]);
                text += name ? name : "";
                // The last value gets the closing text 44, the one before it text 43 and earlier
                // ones text 42. For A, B, C the order is A 42 B 43 C 44; a single value goes
                // straight to 44.
                text += i == k - 1 ? ui(44) : i == k - 2 ? ui(43) : ui(42);
            }
            line(text);
        }
    } else if (IsNumericKeywordType(type, true)) {
        const float min = BDLExpGetKeywordMinValue(keyword);
        const float max = BDLExpGetKeywordMaxValue(keyword);
        // Limits that both round up to zero count as no range and give text 12. Limits of 0 and
        // 0.5 are still shown, because 0.5 rounds up to 1.
        if (std::ceil(min) != 0 || std::ceil(max) != 0)
            line(ui(13) + ui(15) + (type == 1 && std::ceil(min) == 0 ? ui(16) : ui(17)) + number(min, -1) + ui(45) +
                (type == 1 ? ui(14) : ui(13)) + ui(15) + ui(18) + number(max, -1) + ui(44));
        else
            line(ui(12));
    }

    heading(19, false);
    // These types do not fit the single 32-bit word read below, so their values are not fetched.
    if (IsStringKeywordType(type, keyword, true) || type == 7) {
        line(ui(25));
    } else {
        std::int32_t current = 0;
        const int currentStatus =
            BDLRetrieveData(command, keyword, &current, reference, element, element, -1, -1, -1, 0, 2);
        std::int32_t fallback = 0;
        const int defaultStatus = BDLRetrieveDefault(command, keyword, &fallback, reference, element, -1, -1);
        // The model answers the default in force: a user default (status 7)
        // hides the program's own.
        const bool userDefault = defaultStatus == 7;
        valueLine(20, valueText(currentStatus, current, type, decimals));
        // Both rows draw on the one fetched default, and its status decides which row shows it.
        // With status 7 the value goes in the user row and the program row gets text 25.
        valueLine(21, userDefault ? valueText(defaultStatus, fallback, type, decimals) : ui(24));
        valueLine(22, userDefault ? ui(25) : valueText(defaultStatus, fallback, type, decimals));
    }

    heading(23, false);
    std::string units;
    if (info.unitsIndex > 0)
        Modax_SetUnitsString(info.unitsIndex, units, -1);
    line(units.empty() ? ui(25) : units);
    return texts;
}

} // namespace talvane::propscreens

// The keyword must be settled and the font set before RangeDefaultLines runs: the texts are looked
// up by the keyword and the item text is measured in that font.
CDlgViewRangeDefault::CDlgViewRangeDefault(
    long databaseId, int reference, int decimals, const std::string& itemText, QWidget* parent, int keywordByType)
    : QDialog(parent), m_databaseId(databaseId), m_reference(reference), m_itemText(itemText),
      m_decimals(decimals < 0 ? 2 : decimals), m_keywordByType(keywordByType)
{
    m_command = Modax_DBIDToCommand(databaseId);
    m_keyword = Modax_DBIDToKeyword(databaseId);
    m_element = Modax_DBIDToArray(databaseId, 0);
    const int typeKeyword = BDLExpGetTypeCommandKeywordIdx(m_command);
    // With two or more keyword sets the keyword index depends on the component's type, so it is
    // replaced by the one for this reference. That needs a reference of at least 1, and the type
    // keyword and the special codes stay as they are.
    if (keywordByType == 0 && m_keyword != 0 && m_keyword != kKeywordCode9989 && m_keyword != kKeywordCode9990 &&
        m_keyword != typeKeyword && reference >= 1 && GetBDLNumKeywordSets(m_command) >= 2)
        m_keyword = BDLExpGetCommandTypeOffsetKeywordIndex(m_command, m_keyword, reference);

    talvane::SetControlId(this, kRangeDefaultDialogId);
    setWindowTitle(QString::fromStdString(ui(3)));
    setFixedSize(unitsX(kWidth), unitsY(kHeight));
    setFont(talvane::GetAppFont(talvane::kFontStyleNormal));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_ok->setGeometry(unitsX(455), unitsY(340), unitsX(75), unitsY(24));
    talvane::SetControlId(m_ok, reply::kOk);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_expression = new QPushButton(QString::fromStdString(ui(2)), this);
    m_expression->setGeometry(unitsX(270), unitsY(340), unitsX(170), unitsY(24));
    m_expression->setEnabled(m_command != kParameterCommand);
    talvane::SetControlId(m_expression, kRangeDefaultExpressionId);
    connect(m_expression, &QPushButton::clicked, this, &CDlgViewRangeDefault::OnExpression);

    const QFontMetrics metrics(font());
    // The lower bound of 1 protects the division below. Pixels become definition units at 7 units
    // per average character: 160 pixels with an 8-pixel character give 140.
    const int unit = std::max(1, talvane::GetScreenTextMetrics().averageCharWidth);
    const auto measure = [metrics, unit](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text)) * 7 / unit;
    };
    // The room for the item text is 550 - 10 - 40 = 500 units, from the line indent to 10 units
    // short of the right edge.
    m_texts = RangeDefaultLines(
        m_command, m_keyword, m_element, m_reference, m_itemText, m_decimals, kWidth - 10 - kLineX, measure);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center().x() - width() / 2, area.center().y() + unitsY(20) - height() / 2);
    }
}

int CDlgViewRangeDefault::unitsX(int x) const { return talvane::ScaleX(x); }

int CDlgViewRangeDefault::unitsY(int y) const { return talvane::ScaleY(y); }

// Hands on the ID exactly as it was given, not the adjusted m_keyword, together with the flag that
// controls the adjustment.
void CDlgViewRangeDefault::OnExpression()
{
    CDlgExpression dialog(static_cast<int>(m_databaseId), m_reference, m_decimals, this, m_keywordByType);
    dialog.exec();
}

void CDlgViewRangeDefault::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int textHeight = talvane::GetAppFontHeight(talvane::kFontStyleNormal) > 0
        ? talvane::GetAppFontHeight(talvane::kFontStyleNormal)
        : metrics.height();
    for (const RangeDefaultText& t : m_texts) {
        const QString text = QString::fromStdString(t.text);
        const int x = unitsX(t.x);
        const int y = unitsY(t.y);
        // drawText takes the baseline, so the ascent is added to turn the stored top position into
        // one.
        painter.drawText(x, y + metrics.ascent(), text);
        if (!t.heading)
            continue;
        const int start = x + metrics.horizontalAdvance(text) + unitsX(5);
        // The right margin grows with the text height: 30 pixels at a height of 16, 60 at 32.
        const int end = width() - 30 * talvane::GetScreenTextMetrics().textHeight / 16;
        const int lineY = y + textHeight * 7 / 13;
        // A heading that nearly reaches the margin gets no line, rather than a stub or one running
        // backwards.
        if (start + 5 < end)
            DrawEtchedLine(&painter, start, lineY, end, lineY);
    }
}
