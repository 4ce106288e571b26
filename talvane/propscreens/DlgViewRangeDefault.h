#pragma once
// "Range and Default": what the program knows about one BDL keyword value —
// its command and keyword, the item's text, its data type and range, its
// current, user default and program default values and its units. The texts
// are worked out by RangeDefaultLines (plain C++, tested without a window);
// the dialog paints them in definition units.

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QPushButton;

namespace talvane::propscreens {

// One painted text in definition units: a section heading (with an etched
// line after it) or a line.
struct RangeDefaultText
{
    int x = 0;
    int y = 0;
    std::string text;
    bool heading = false;
};

// The width of a text in definition units.
using TextWidth = std::function<int(const std::string&)>;

// Splits the text at the last space whose left part fits the width: the
// left part and the rest; a text that fits, or has no fitting space, stays
// whole (the rest empty).
std::pair<std::string, std::string> SplitItemText(const std::string& text, int width, const TextWidth& measure);

// The dialog's texts for the value (command, keyword, element) of the
// component; itemWidth is the room of the item line.
std::vector<RangeDefaultText> RangeDefaultLines(int command, int keyword, int element, int reference,
    const std::string& itemText, int decimals, int itemWidth, const TextWidth& measure);

// The dialog's identifier and its expression button's.
inline constexpr int kRangeDefaultDialogId = 31888;
inline constexpr int kRangeDefaultExpressionId = 31887;
// The command whose values have no expressions (PARAMETER).
inline constexpr int kParameterCommand = 28;

} // namespace talvane::propscreens

class CDlgViewRangeDefault : public QDialog
{
    Q_OBJECT
public:
    CDlgViewRangeDefault(
        long databaseId, int reference, int decimals, const std::string& itemText, QWidget* parent, int keywordByType);

    int Command() const { return m_command; }
    int Keyword() const { return m_keyword; }
    QPushButton* ExpressionButton() const { return m_expression; }
    const std::vector<talvane::propscreens::RangeDefaultText>& Texts() const { return m_texts; }

    void OnExpression();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int unitsX(int x) const;
    int unitsY(int y) const;

    long m_databaseId = 0;
    int m_command = 0;
    int m_keyword = 0;
    int m_element = 0;
    int m_reference = 0;
    std::string m_itemText;
    int m_decimals = 2;
    int m_keywordByType = 0;
    QPushButton* m_ok = nullptr;
    QPushButton* m_expression = nullptr;
    std::vector<talvane::propscreens::RangeDefaultText> m_texts;
};
