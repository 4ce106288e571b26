#pragma once
// "BDL Error(s)": the short notice after a BDL read or import found errors.
// It names the count and the processor's listing and asks whether to remain
// in the program (Continue, reply::kOk) or to leave it (Exit, reply::kCancel).

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace talvane::shell {
// Control ids of the notice.
inline constexpr int kIdBDLErrorCount = 1010;
inline constexpr int kIdBDLErrorPath = 1011;
inline constexpr int kIdBDLErrorQuestion = 1012;
} // namespace talvane::shell

class CDlgBDLError : public QDialog
{
    Q_OBJECT
public:
    // variant: the second wording of the count's text (UI string 41/1, else
    // 41/0); continueIsDefault makes Continue the default button, else Exit.
    CDlgBDLError(int errorCount, bool continueIsDefault, const char* path, bool variant, QWidget* parent);

    // reply::kOk for Continue, reply::kCancel for Exit.
    int DoModal();

    QLabel* CountText() const { return m_count; }
    QLabel* PathText() const { return m_path; }
    QLabel* QuestionText() const { return m_question; }
    QPushButton* ContinueButton() const { return m_continue; }
    QPushButton* ExitButton() const { return m_exit; }

private:
    QLabel* m_count = nullptr;
    QLabel* m_path = nullptr;
    QLabel* m_question = nullptr;
    QPushButton* m_continue = nullptr;
    QPushButton* m_exit = nullptr;
};
