// A program started by skimlet_startup_bench: "bare" shows an empty main
// window (built apart as skimlet_bare_probe, with Qt Widgets alone, as a bare
// Qt program is), "bare-text" the same window drawing one line of text in a
// fixed-pitch font (what any window showing text pays for its fonts),
// "viewer [listing]" starts the viewer as its program does; either
// ends right after the first paint of its window's contents, so that the
// time from starting the process to its end is the time to the first thing
// drawn.
#ifndef SKIMLET_PROBE_BARE_ONLY
#include "skimlet/app/FontConfiguration.h"
#include "skimlet/app/SimOutputView.h"
#include "skimlet/app/SkimletApp.h"
#endif

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

bool isListingViewport([[maybe_unused]] const QWidget* widget)
{
#ifdef SKIMLET_PROBE_BARE_ONLY
    return false;
#else
    const auto* view = qobject_cast<const talvane::skimlet::CSimOutputView*>(widget->parentWidget());
    return view && view->viewport() == widget;
#endif
}

// Quits at the first paint of a window's contents: the viewer's listing view
// or, for the bare window, its central widget.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && watched->isWidgetType()) {
            const QWidget* widget = static_cast<QWidget*>(watched);
            if (widget->objectName() == "BareContents" || isListingViewport(widget)) {
                m_seen = true;
                // Ends as soon as this paint is done, before any of the
                // program's own ending (settings written, windows closed).
                QTimer::singleShot(0, qApp, [] { std::_Exit(0); });
            }
        }
        return false;
    }

private:
    bool m_seen = false;
};

// The bare window's contents for "bare-text": one line in a fixed-pitch font.
class TextContents : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QFont font("Courier New");
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        painter.setFont(font);
        painter.drawText(10, 20, "REPORT- LV-A Spaces Peak Loads");
    }
};

} // namespace

int main(int argc, char** argv)
{
    const bool withText = argc >= 2 && std::strcmp(argv[1], "bare-text") == 0;
    if (argc < 2 || (std::strcmp(argv[1], "bare") != 0 && !withText && std::strcmp(argv[1], "viewer") != 0)) {
        std::fprintf(stderr, "usage: skimlet_startup_probe bare | bare-text | viewer [listing]\n");
        return 2;
    }
    const bool bare = withText || std::strcmp(argv[1], "bare") == 0;
#ifndef SKIMLET_PROBE_BARE_ONLY
    // The viewer's program reads the font configuration while Qt starts.
    std::optional<talvane::skimlet::FontConfigurationReader> fonts;
    if (!bare)
        fonts.emplace();
#endif
    // The viewer reads its own arguments: the mode is taken out of them.
    int qtArgc = argc - 1;
    char** qtArgv = argv + 1;
    qtArgv[0] = argv[0];
    QApplication app(qtArgc, qtArgv);
    FirstPaint filter;
    app.installEventFilter(&filter);
    QTimer::singleShot(20000, &app, [] {
        std::fprintf(stderr, "no first paint within 20 s\n");
        QCoreApplication::exit(3);
    });
    if (bare) {
        QMainWindow window;
        QWidget* contents = withText ? new TextContents : new QWidget;
        contents->setObjectName("BareContents");
        window.setCentralWidget(contents);
        window.resize(900, 700);
        window.show();
        return app.exec();
    }
#ifdef SKIMLET_PROBE_BARE_ONLY
    return 2;
#else
    return talvane::skimlet::RunViewer(app);
#endif
}
