/*
 * Lays out a small modal notice with an error count, a path and a question, answered by one of two
 * buttons. Each button ends the dialog with its own reply code, and DoModal() runs it and reduces
 * the result to those two codes. Texts come from the UI string table, with built-in English
 * wording as the fallback.
 */
#include "talvane/shell/DlgBDLError.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "talvane/uikit/WindowMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace talvane::shell;

namespace {

// A null or empty table entry gives the fallback, so a label is not left blank. The bytes are read
// as Latin-1.
QString uiText(int group, int index, const char* fallback)
{
    const char* text = GetUIString(group, index);
    return QString::fromLatin1(text && *text ? text : fallback);
}

} // namespace

CDlgBDLError::CDlgBDLError(int errorCount, bool continueIsDefault, const char* path, bool variant, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("BDL Error(s)"));
    // The count goes into the text's "%d" (the text is data: no printf).
    QString count = variant ? uiText(41, 1, "%d error(s) found.") : uiText(41, 0, "%d error(s) found.");
    // Every "%d" is replaced, so a count of 3 turns the fallback into "3 error(s) found."; wording
    // without the marker shows no number.
    count.replace(QStringLiteral("%d"), QString::number(errorCount));
    m_count = new QLabel(count, this);
    m_count->setWordWrap(true);
    m_count->setTextFormat(Qt::PlainText);
    talvane::SetControlId(m_count, kIdBDLErrorCount);
    // A null path becomes an empty label, since a string must not be built from a null pointer.
    m_path = new QLabel(QString::fromStdString(path ? path : ""), this);
    m_path->setTextFormat(Qt::PlainText);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    talvane::SetControlId(m_path, kIdBDLErrorPath);
    m_question =
        new QLabel(uiText(41, 2, "Press 'Continue' to remain in the program, or press 'Exit' to exit it."), this);
    m_question->setTextFormat(Qt::PlainText);
    talvane::SetControlId(m_question, kIdBDLErrorQuestion);
    m_continue = new QPushButton(tr("&Continue"), this);
    m_exit = new QPushButton(tr("E&xit"), this);
    talvane::SetControlId(m_continue, reply::kOk);
    talvane::SetControlId(m_exit, reply::kCancel);
    connect(m_continue, &QPushButton::clicked, this, [this] { done(reply::kOk); });
    connect(m_exit, &QPushButton::clicked, this, [this] { done(reply::kCancel); });
    QPushButton* preferred = continueIsDefault ? m_continue : m_exit;
    m_continue->setDefault(continueIsDefault);
    m_exit->setDefault(!continueIsDefault);
    // Focus has to agree with the default button: in a dialog, a focused push button takes over
    // the Enter key.
    preferred->setFocus();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_continue);
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_count);
    layout->addWidget(m_path);
    layout->addSpacing(8);
    layout->addWidget(m_question);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

int CDlgBDLError::DoModal()
{
    const int result = exec();
    // Closing the window answers as Exit.
    return result == reply::kOk ? reply::kOk : reply::kCancel;
}
