#pragma once
// "Expressions": the three levels a value can take an expression from — the
// component's own, the user default and the program default — side by side,
// with buttons that open the user default dialog to create or change the
// first two. The layout is worked out by LayOutExpressions (plain C++, tested
// without a window); the controls are built again after every edit.

#include "talvane/propscreens/DlgViewRangeDefault.h"

#include <QDialog>

#include <string>
#include <vector>

class QFont;
class QPlainTextEdit;
class QPushButton;

namespace talvane::propscreens {

// The expression texts of a value at its three levels (empty: none) and the
// value's data status.
struct ValueExpressions
{
    int status = 0;
    std::string value; // the component's own (only with data status 6)
    std::string user; // the user default's
    std::string program; // the program default's
};

ValueExpressions ReadValueExpressions(int command, int keyword, int element, int reference);

// The dialog's sections in definition units: section height, the tops of
// the value, user default and program default sections, the total height,
// and the UI strings (group 34) of the two edit buttons.
struct ExpressionLayout
{
    int section = 0;
    int y1 = 0;
    int y2 = 0;
    int y3 = 0;
    int height = 0;
    int valueButtonText = 0;
    int userButtonText = 0;
};

// A screen tall enough for the larger sections: more than about 506 pixels
// of work area at the standard character height of 16.
bool TallExpressionScreen(int workAreaHeight, int charHeight);

ExpressionLayout LayOutExpressions(bool value, bool user, bool program, bool tallScreen);

// The section labels (and the default values beside them where a level has
// no expression) for the dialog's painting.
std::vector<RangeDefaultText> ExpressionSectionTexts(int command, int keyword, int element, int reference, int decimals,
    const ValueExpressions& expressions, const ExpressionLayout& layout);

inline constexpr int kExpressionDialogId = 31886;
inline constexpr int kExpressionValueEditId = 31883;
inline constexpr int kExpressionUserEditId = 31882;
inline constexpr int kExpressionProgramEditId = 31881;
inline constexpr int kExpressionValueButtonId = 31885;
inline constexpr int kExpressionUserButtonId = 31884;

} // namespace talvane::propscreens

class CDlgExpression : public QDialog
{
    Q_OBJECT
public:
    CDlgExpression(int databaseId, int reference, int decimals, QWidget* parent, int flag);
    ~CDlgExpression() override;

    const talvane::propscreens::ExpressionLayout& Layout() const { return m_layout; }
    const talvane::propscreens::ValueExpressions& Expressions() const { return m_expressions; }
    const std::vector<talvane::propscreens::RangeDefaultText>& Texts() const { return m_texts; }
    QPlainTextEdit* ValueEdit() const { return m_valueEdit; }
    QPlainTextEdit* UserEdit() const { return m_userEdit; }
    QPlainTextEdit* ProgramEdit() const { return m_programEdit; }
    QPushButton* ValueButton() const { return m_valueButton; }
    QPushButton* UserButton() const { return m_userButton; }

    // Builds the controls from the expressions that exist now.
    void CreateControls();
    void OnEditValueExpression();
    void OnEditUserDefaultExpression();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QPlainTextEdit* expressionEdit(int id, int top, const std::string& text);

    int m_databaseId = 0;
    int m_command = 0;
    int m_keyword = 0;
    int m_element = 0;
    int m_reference = 0;
    int m_decimals = 2;
    int m_flag = 0;
    std::string m_heading;
    talvane::propscreens::ValueExpressions m_expressions;
    talvane::propscreens::ExpressionLayout m_layout;
    std::vector<talvane::propscreens::RangeDefaultText> m_texts;
    QFont* m_fixedFont = nullptr;
    QPlainTextEdit* m_valueEdit = nullptr;
    QPlainTextEdit* m_userEdit = nullptr;
    QPlainTextEdit* m_programEdit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_valueButton = nullptr;
    QPushButton* m_userButton = nullptr;
};
