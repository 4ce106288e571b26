#pragma once
// A resizable modal dialog showing a list of text lines in a read-only,
// scrollable field under a label, with one closing button. Its size and
// position are kept in the program's INI file under the caller's section.

#include "talvane/uikit/ResizableDialog.h"

#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class CDlgDisplayList : public CResizableDialog
{
    Q_OBJECT
public:
    static constexpr int kButtonId = 1;
    static constexpr int kLabelId = 1248;
    static constexpr int kListId = 1249;
    static constexpr const char* kPlacementEntry = "Window Size";

    // Null or non-positive arguments take the defaults: section "Display List
    // Dialog", 450 × 300 design units, no label, title "List Display", button
    // "Done"; a null or empty list shows "(no list provided)".
    CDlgDisplayList(const char* section = nullptr, int width = 0, int height = 0, const char* label = nullptr,
        const char* title = nullptr, const char* buttonText = nullptr, const QStringList* list = nullptr,
        QWidget* parent = nullptr);

    // The field's text: the lines joined with "\r\n", no line end after the last.
    QString ListText() const;
    const QString& Section() const { return m_section; }

    QPushButton* Button() const { return m_button; }
    QLabel* Label() const { return m_label; }
    QPlainTextEdit* ListField() const { return m_listField; }

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;

private:
    QPushButton* m_button = nullptr;
    QLabel* m_label = nullptr;
    QPlainTextEdit* m_listField = nullptr;
    QString m_section;
    QString m_labelText;
    QString m_title;
    QString m_buttonText;
    const QStringList* m_list = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_firstInit = true;
};
