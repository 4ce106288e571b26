// The program's own help window: the local help pages shown in a text
// browser with Back, Forward and Contents. One window serves the whole
// program; a topic asked for while it is open is shown in it and raised.
#pragma once

#include <QDialog>
#include <QUrl>

class QTextBrowser;
class QToolButton;

namespace talvane::shell {

class CHelpWindow : public QDialog
{
    Q_OBJECT
public:
    // Shows the page (a local file, with its #place) in the program's help
    // window, made on first use; false when the file cannot be read.
    static bool ShowPage(const QUrl& page);
    // The window while it exists (tests), else null.
    static CHelpWindow* Instance();

    QTextBrowser* Browser() const { return m_browser; }

private:
    explicit CHelpWindow(QWidget* parent);
    void followLink(const QUrl& link);

    QTextBrowser* m_browser = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    QUrl m_contents;
};

} // namespace talvane::shell
