/*
 * Shows local help pages in a single text browser window, which is reused as long as it stands on
 * the right owner. ShowPage checks the file, picks the owner and makes or replaces the window
 * before loading the page. From then on the browser's signals drive the rest: its history enables
 * Back and Forward, a click goes to followLink, and a new source renews the title.
 */
#include "talvane/shell/HelpWindow.h"

#include "talvane/shell/MainFrame.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace talvane::shell {

namespace {

// The window deletes itself when closed, and the QPointer then turns null by itself, so the next
// ShowPage makes a new one.
QPointer<CHelpWindow>& instance()
{
    static QPointer<CHelpWindow> window;
    return window;
}

} // namespace

CHelpWindow::CHelpWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(tr("Talvane Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    const auto button = [this, bar](const QString& text) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        return b;
    };
    QToolButton* contents = button(tr("&Contents"));
    m_back = button(tr("&Back"));
    m_forward = button(tr("&Forward"));
    bar->addStretch(1);
    layout->addLayout(bar);
    m_browser = new QTextBrowser(this);
    // Links to other pages of the help stay here; web addresses open in the
    // desktop's browser.
    m_browser->setOpenLinks(false);
    layout->addWidget(m_browser, 1);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(contents, &QToolButton::clicked, this, [this] {
        if (m_contents.isValid())
            m_browser->setSource(m_contents);
    });
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &CHelpWindow::followLink);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? tr("Talvane Help") : tr("Talvane Help - %1").arg(title));
    });
    resize(640, 560);
}

void CHelpWindow::followLink(const QUrl& link)
{
    // Relative links are taken from the page being shown. A target that is neither a local file
    // nor a web address is ignored.
    const QUrl target = m_browser->source().resolved(link);
    if (target.isLocalFile())
        m_browser->setSource(target);
    else if (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(target);
}

CHelpWindow* CHelpWindow::Instance() { return instance(); }

bool CHelpWindow::ShowPage(const QUrl& page)
{
    if (!page.isLocalFile() || !QFileInfo(page.toLocalFile()).isReadable())
        return false;
    // While a modal window is open (a property screen) the help stands on
    // it, else the person could not scroll it.
    QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : MainWindow();
    if (instance() && instance()->parentWidget() != owner) {
        instance()->close();
        // Closing deletes the window only later, from the event loop, so the pointer is cleared by
        // hand; otherwise the closing window would be reused below.
        instance() = nullptr;
    }
    if (!instance())
        instance() = new CHelpWindow(owner);
    CHelpWindow* window = instance();
    // The contents page is index.html in the folder of the page shown: Help/walls.html#glass gives
    // Help/index.html. The fragment is dropped first.
    QUrl contents = page;
    contents.setFragment({});
    contents = contents.resolved(QUrl(QStringLiteral("index.html")));
    window->m_contents = contents;
    window->m_browser->setSource(page);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace talvane::shell
