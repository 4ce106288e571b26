#pragma once
// "User Default" for one keyword: a user default value, a user default
// expression or nothing (the program default again); in its second mode the
// value's own expression. What OK writes is decided by PlanUserDefault
// (plain C++, tested without a window) and written by StoreUserDefault.

#include <QDialog>

#include <cstdint>
#include <string>

class QComboBox;
class QFont;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace talvane::propscreens {

// BDL write modes of the dialog.
inline constexpr int kWriteOwnExpression = 6;
inline constexpr int kWriteUserDefaultValue = 7;
inline constexpr int kWriteUserDefaultExpression = 8;
// The value that clears a user default.
inline constexpr float kUnsetUserDefault = -99999.0f;

enum class UserDefaultChoice { None, Default, Value, Expression };

struct UserDefaultRequest
{
    int command = 0;
    int keyword = 0;
    int element = 0;
    bool expressionMode = false; // the value's own expression
    UserDefaultChoice choice = UserDefaultChoice::None;
    std::string expression;
    std::string number; // the typed number of a numeric keyword
    int symbol = 0; // the chosen symbol of a symbolic keyword (0 none)
    bool symbolic = false;
    bool numeric = false;
    int decimals = 2;
};

struct UserDefaultWrite
{
    enum class Action {
        Nothing, // no choice made: nothing is written
        RestoreValue, // the value's own expression emptied: the value goes back to its default
        Store, // BDLSetData with the mode, word or text below
        Refuse // the message says why; the dialog stays
    };
    Action action = Action::Nothing;
    int mode = 0;
    std::int32_t word = 0;
    bool isFloat = false;
    std::string text; // an expression's text
    std::string message;
    bool focusValue = false; // a refusal of the value control (else the editor)
};

UserDefaultWrite PlanUserDefault(const UserDefaultRequest& request);

// Writes a planned Store or RestoreValue into the model and queues it: true
// when the model took it (a refusal leaves the processor's error records).
bool StoreUserDefault(const UserDefaultWrite& write, int command, int keyword, int element, int reference);

// The part of an expression text (of the given length) that the processor's
// latest error records name: the first expression error (number below 1000)
// whose characters lie inside the text, as [from, to). False when none does.
bool ProcessorErrorRange(int textLength, int& from, int& to);

// The expression kinds the copy buttons read: 0 the value's own, 1 the user
// default's, 2 the program default's; their names and levels.
const char* ExpressionKindName(int kind);
std::string ExpressionOfKind(int kind, int command, int keyword, int element, int reference);

inline constexpr int kUserDefaultDialogId = 31899;
inline constexpr int kUserDefaultRadioDefault = 31898;
inline constexpr int kUserDefaultRadioValue = 31895;
inline constexpr int kUserDefaultRadioExpression = 31894;
inline constexpr int kUserDefaultValueId = 31893;
inline constexpr int kUserDefaultExpressionId = 31892;
inline constexpr int kCopyProgramExpressionId = 31891;
inline constexpr int kCopyUserExpressionId = 31890;
inline constexpr int kCopyValueExpressionId = 31889;

} // namespace talvane::propscreens

class CDlgViewUserDefault : public QDialog
{
    Q_OBJECT
public:
    CDlgViewUserDefault(int databaseId, int reference, int expressionMode, int decimals, QWidget* parent, int flag);
    ~CDlgViewUserDefault() override;

    QRadioButton* DefaultButton() const { return m_default; }
    QRadioButton* ValueButton() const { return m_value; }
    QRadioButton* ExpressionButton() const { return m_expression; }
    QLineEdit* ValueEdit() const { return m_valueEdit; }
    QComboBox* ValueCombo() const { return m_valueCombo; }
    QPlainTextEdit* ExpressionEdit() const { return m_expressionEdit; }
    QPushButton* CopyButton(int kind) const;

    void OnOK();
    void CopyExpression(int kind);
    // The program default again for a building-database property (its
    // expression emptied while a building-database object is the active
    // object); false when the property kept its value.
    bool RestoreBuildingDefault();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    talvane::propscreens::UserDefaultChoice choice() const;

    int m_databaseId = 0;
    long m_givenId = 0; // the ID as given (a building-database property's own)
    // The ID is a property of the active building-database object, not a
    // BDL keyword value: only its default can be put back.
    bool m_buildingProperty = false;
    int m_command = 0;
    int m_keyword = 0;
    int m_element = 0;
    int m_reference = 0;
    int m_expressionMode = 0;
    bool m_symbolic = false;
    bool m_numeric = false;
    int m_decimals = 2;
    int m_unitsIndex = 0;
    int m_flag = 0;
    std::string m_heading;
    QFont* m_fixedFont = nullptr;
    QRadioButton* m_default = nullptr;
    QRadioButton* m_value = nullptr;
    QRadioButton* m_expression = nullptr;
    QLineEdit* m_valueEdit = nullptr;
    QComboBox* m_valueCombo = nullptr;
    QPlainTextEdit* m_expressionEdit = nullptr;
    QPushButton* m_copyProgram = nullptr;
    QPushButton* m_copyOther = nullptr;
    int m_copyOtherKind = 0;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
