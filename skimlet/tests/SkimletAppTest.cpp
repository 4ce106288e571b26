/*
 * Runs a complete viewer inside the test process and drives it by its local socket, its document
 * manager, or its windows and dialogs directly. The viewer serves its socket from the event loop
 * of the test's own thread, so client calls that need an answer from it are made on another thread
 * while this one keeps processing events. Message boxes are answered at once by a handler and
 * their texts kept, so tests can check what the user would have been told. Listings are made in a
 * scratch folder per test, which also holds the socket. Two tests start the real program as a
 * separate process, and the remainder check helpers such as line drawing, command-line reading and
 * the choice of a private socket folder.
 */
#include "skimlet/app/SkimletApp.h"
#include "skimlet/app/FixedPitchText.h"
#include "skimlet/app/PaintThreads.h"
#include "skimlet/app/SimOutputView.h"
#include "skimlet/app/SkimletStyle.h"
#include "skimlet/app/SkmvMainFrame.h"
#include "skimlet/app/ViewerCommand.h"
#include "skimlet/app/WindowPrinting.h"
#include "skimlet/testing/ListingMaker.h"

#include "common/MessageBox.h"
#include "common/testing/ScopedEnv.h"
#include "common/testing/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyleFactory>
#include <QThreadPool>
#include <QToolBar>
#include <QtTest>

#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace talvane::skimlet;
using talvane::testing::TempDir;

namespace {

// Leaves a socket file at the path, as a copy that crashed does.
bool leaveSocketFile(const QString& path)
{
    // Closing a bound Unix socket does not remove its name from the file system, so the file stays
    // behind with nobody listening on it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    // A path exactly as long as the array is refused too: the address was zeroed, and one byte
    // must be left as the terminating zero.
    if (fd < 0 || bytes.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    // Also false when something already stands at the path, since bind does not replace an
    // existing file.
    return bound;
}

// Waits for a blocking client call made on another thread while this thread
// serves the viewer's socket.
template <typename T> T await(std::future<T>& future)
{
    // Polls without blocking, up to 1000 rounds of 10 ms, so about ten seconds. The waiting is
    // done by qWait because it runs the event loop, which is what lets the viewer accept and
    // answer the client this future waits for.
    for (int i = 0; i < 1000 && future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready; ++i)
        QTest::qWait(10);
    // Rethrows what the client thread threw, and blocks if the thread has not finished by now.
    return future.get();
}

// A strip of listing text drawn at `x` by drawText, or, with `fixedPitch`,
// without shaping (a null image when that refuses the text).
QImage drawLine(const QString& text, int zoom, qreal x, bool fixedPitch)
{
    // Both ways of drawing start from the same blank strip, font, pen and baseline, so their
    // images can be compared pixel by pixel. Whatever falls outside the 400 by 40 strip is cut
    // off.
    QImage image(400, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The zoom is a position in kZoomSteps, whose entries are percentages: an entry of 150 would
    // give one and a half times the listing's point size.
    painter.setFont(ListingFont(kListingPointSize * kZoomSteps[zoom] / 100.0));
    painter.setPen(Qt::black);
    const QPointF origin(x, 25);
    if (!fixedPitch)
        painter.drawText(origin, text);
    else if (!FixedPitchText(painter.font()).draw(painter, origin, text, image.width()))
        return {};
    return image;
}

// Counts the page objects in the raw bytes of a PDF. The pattern takes "/Type /Page" but not
// "/Type /Pages", the node that groups pages. Page objects packed into compressed streams would
// not be seen. An unreadable file gives -1, which matches no expected count.
int pdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<int>(QString::fromLatin1(file.readAll()).count(QRegularExpression("/Type\\s*/Page\\b(?!s)")));
}

} // namespace

// Qt Test runs the private slots in order, with init before and cleanup after each test. A slot
// whose name ends in _data fills the table for the test of the same name, which then runs once per
// row, so each row too gets a fresh viewer and scratch folder.
class SkimletAppTest : public QObject
{
    Q_OBJECT

private slots:
    // Test mode moves the folders QStandardPaths hands out to separate test locations, keeping the
    // user's own files out of the run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt's painting hands long fills to the global thread pool, whose threads
    // would otherwise be ended only by the pool's destructor at exit, racing
    // the leak check's scan of the last thread's data. End them here.
    void cleanupTestCase() { QThreadPool::globalInstance()->waitForDone(); }

    // The order matters: the folder must exist before the socket is named in it, and the box
    // handler must stand before the viewer is made, so that a box raised during its start is
    // recorded too. The handler replies with the default answer for the box's buttons, so no test
    // waits for a click. If listening fails here, Qt Test does not run the test itself.
    void init()
    {
        m_dir = std::make_unique<TempDir>("skimlet");
        m_boxes.clear();
        m_handler = std::make_unique<talvane::common::ScopedMessageBoxHandler>([this](const MessageBoxRequest& r) {
            m_boxes << QString::fromStdString(r.text);
            return talvane::common::DefaultMessageBoxAnswer(r.flags);
        });
        // A socket of this run only, inside its scratch folder.
        m_socket = QString::fromStdString(m_dir->file("viewer.sock"));
        m_app = std::make_unique<CSkimletApp>(m_socket);
        QVERIFY(m_app->listen());
    }

    // Takes things down in the reverse order of init. The viewer goes first, while its boxes can
    // still be caught; its destructor must have removed the socket file by the time the check
    // looks, and the scratch folder may go only after that check, or the file would vanish with
    // it.
    void cleanup()
    {
        m_app.reset();
        QVERIFY2(!QFile::exists(m_socket), "the test left its server socket behind");
        m_handler.reset();
        m_dir.reset();
    }

    void theSocketIsTheUsersAlone()
    {
        // Whatever the creation mask, the socket is the user's alone, and the
        // mask is given back.
        const mode_t given = ::umask(0022);
        // Under a mask of 0022 a new socket would come out as 0755, with 0055 left for group and
        // others. The check for zero below therefore passes only if the viewer narrows the mode
        // itself.
        const QString path = QString::fromStdString(m_dir->file("own.sock"));
        {
            CSkimletApp other(path);
            QVERIFY(other.listen());
            // The word struct is required, because stat is also the name of a function.
            struct stat info
            {
            };
            // lstat looks at the name itself, so a link leading to a socket elsewhere would not
            // pass.
            QCOMPARE(::lstat(path.toLocal8Bit().constData(), &info), 0);
            QVERIFY(S_ISSOCK(info.st_mode));
            QCOMPARE(info.st_mode & 0077, mode_t(0));
        }
        // umask returns the mask it replaces, so one call both restores the process's first mask
        // and shows that 0022 was back in force after listening.
        QCOMPARE(::umask(given), mode_t(0022));
    }

    void aSocketLeftBehindIsTakenOverAndALiveOneIsNot()
    {
        // A live copy of this user's keeps its socket.
        CSkimletApp second(m_socket);
        // The viewer made in init is listening on this path, so the second one must give way.
        QVERIFY(!second.listen());
        // A socket file a crashed copy left behind is taken over and served.
        const QString path = QString::fromStdString(m_dir->file("left.sock"));
        // Makes a socket name that nobody answers, which is what separates this case from the live
        // viewer above.
        QVERIFY(leaveSocketFile(path));
        {
            CSkimletApp taking(path);
            QVERIFY(taking.listen());
            // An answer of 0 means a viewer replied that the file is not open; no value at all
            // means nobody replied. Getting 0 here therefore proves that the taken-over socket is
            // really served.
            auto future = std::async(std::launch::async, [path] {
                return sendViewerCommand(path, {ViewerCommand::Kind::positioned, "/no/such.sim", 0});
            });
            QCOMPARE(await(future), std::optional<int>(0));
        }
        QVERIFY(!QFile::exists(path));
        // With no viewer on the path there is nothing to serve, so this call can be made on the
        // test's own thread; it gives up with no value.
        QCOMPARE(sendViewerCommand(path, {ViewerCommand::Kind::exit, {}, 0}, 200), std::optional<int>());
    }

    void requestsAreLinesHoweverTheyArrive()
    {
        // A request cut into pieces, then two requests in one write: three
        // answers, in order.
        const QByteArray check = encodeCommand({ViewerCommand::Kind::positioned, "/no/such.sim", 0});
        auto future = std::async(std::launch::async, [this, check] {
            QLocalSocket socket;
            socket.connectToServer(m_socket);
            if (!socket.waitForConnected(3000))
                return QByteArray("no connection");
            // Ten bytes end in the middle of the request. The pause after them gives the viewer
            // time to read this piece alone, so it has to keep it until the line end arrives with
            // the next write.
            socket.write(check.left(10));
            socket.waitForBytesWritten(3000);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Completes the first request and adds a second valid one and one bad line in a single
            // write. The viewer must split at line ends and answer each line, the bad one
            // included.
            socket.write(check.mid(10) + check + "nonsense\n");
            socket.waitForBytesWritten(3000);
            QByteArray reply;
            // Reads on until three line ends have come, or until three seconds pass with nothing
            // new.
            while (reply.count('\n') < 3 && socket.waitForReadyRead(3000))
                reply += socket.readAll();
            return reply;
        });
        const QList<QByteArray> answers = await(future).split('\n');
        // Three answers, each closed by a line end, split into four parts, the last one empty.
        QCOMPARE(answers.size(), 4);
        QCOMPARE(parseAnswer(answers[0]), std::optional<int>(0));
        QCOMPARE(parseAnswer(answers[1]), std::optional<int>(0));
        QVERIFY2(answers[2].contains("\"ok\":false"), answers[2].constData());
    }

    void aClientGoneBeforeItsAnswerLeavesTheViewerServing()
    {
        // The answer goes to a closed connection: no signal ends the viewer,
        // and the next client is served.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = m_socket.toLocal8Bit();
        QVERIFY(fd >= 0 && path.size() < qsizetype(sizeof address.sun_path));
        std::memcpy(address.sun_path, path.constData(), path.size());
        QCOMPARE(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        const QByteArray request = encodeCommand({ViewerCommand::Kind::positioned, "/no/such.sim", 0});
        QCOMPARE(::write(fd, request.constData(), request.size()), ssize_t(request.size()));
        ::close(fd);
        // Only now does the viewer run: it accepts the queued connection, reads the request and
        // writes its answer to a peer that has already gone.
        QTest::qWait(100);
        QCOMPARE(send({ViewerCommand::Kind::positioned, "/no/such.sim", 0}), std::optional<int>(0));
    }

    void twoListingsOpenTwoWindowsThatTheWindowListNames()
    {
        const QString a = listing("alpha.sim", 6);
        const QString b = listing("beta.sim", 6);
        // An answer of 1 says the command was carried out.
        QCOMPARE(send({ViewerCommand::Kind::open, a, 0}), std::optional<int>(1));
        QCOMPARE(send({ViewerCommand::Kind::open, b, 0}), std::optional<int>(1));
        // The same file again brings its window up instead of a third.
        QCOMPARE(send({ViewerCommand::Kind::open, a, 0}), std::optional<int>(1));
        const auto frames = m_app->manager().frames();
        QCOMPARE(frames.size(), std::size_t(2));
        // Frames stand in the order their files were opened, and opening the first file again has
        // not moved it.
        QCOMPARE(frames[0]->windowTitle(), QString("alpha.sim - Skimlet"));
        QCOMPARE(frames[1]->windowTitle(), QString("beta.sim - Skimlet"));
        // Both windows must show the complete list, not just the files opened before them. The
        // ampersand makes the digit the menu item's shortcut key.
        for (CSkmvMainFrame* frame : frames) {
            const QStringList items = windowListItems(frame);
            QCOMPARE(items, (QStringList{"&1 alpha.sim", "&2 beta.sim"}));
        }
        QCOMPARE(send({ViewerCommand::Kind::positioned, a, 0}), std::optional<int>(1));
        QCOMPARE(send({ViewerCommand::Kind::check, b, 0}), std::optional<int>(1));
        // A file that is not open is answered with 0, and asking about it opens no window.
        QCOMPARE(send({ViewerCommand::Kind::check, QString::fromStdString(m_dir->file("other.sim")), 0}),
            std::optional<int>(0));
    }

    void recentFileIsListedAtOnceAndWrittenByTheEnd()
    {
        const QString path = listing("recent.sim", 6);
        QVERIFY(m_app->manager().OpenDocumentFile(path));
        // The list is read at once, before any event has been processed, so the path must already
        // be there, in absolute form.
        QCOMPARE(m_app->manager().recentFiles().value(0), QFileInfo(path).absoluteFilePath());
        // The program ends before the delayed write: the list still reaches the settings.
        m_app.reset();
        // A new manager has no memory of the first one, so what it lists must have come from the
        // stored settings. The reset in cleanup then finds no viewer left, which does no harm.
        CSkimletDocManager later;
        QCOMPARE(later.recentFiles().value(0), QFileInfo(path).absoluteFilePath());
    }

    void indexingGoesOnAfterTheFirstSliceShownOrNot()
    {
        // More than the first slice: the rest waits for the first paint, or
        // for a moment when the view is never painted.
        const QString path = listing("slices.sim", 400);
        // A new view in each round starts its index from nothing. Loading must come back with the
        // index unfinished, which the check right after it proves, as no event has run in between.
        for (const bool shown : {true, false}) {
            CSimOutputView view;
            QString error;
            QVERIFY(view.LoadListing(path, &error));
            QVERIFY(!view.document().indexComplete());
            if (shown)
                view.show();
            QTRY_VERIFY_WITH_TIMEOUT(view.document().indexComplete(), 5000);
            QCOMPARE(view.document().pageCount(), std::size_t(400));
        }
    }

    void toolBarsComeAfterTheFirstPaintKeepingTheLists()
    {
        // Painted or never painted, the bars come, holding the lists filled
        // before them, with their toggles before the status bar's (which
        // still hides and shows it); a window closed before them goes cleanly.
        enum class Round { shown, neverPainted, closedAtOnce };
        for (const Round round : {Round::shown, Round::neverPainted, Round::closedAtOnce}) {
            const QString path = QString::fromStdString(m_dir->write(
                QString("bars%1.sim").arg(int(round)).toStdString(), talvane::skimlet::testing::makeListing(12, 20)));
            // The QPointer turns null when the window is deleted, which is how the closing round
            // below learns that it is gone.
            QPointer<CSkmvMainFrame> frame = m_app->manager().OpenDocumentFile(path);
            QVERIFY(frame);
            // Hiding the window before control returns to the event loop means it is never
            // painted, so the bars have to come by the waiting time instead.
            if (round != Round::shown)
                frame->hide();
            // No event has been processed since the window opened, so the bars cannot be there
            // yet, while the lists are already filled: 12 pages at three pages a report make 4
            // reports.
            QVERIFY(frame->findChildren<QToolBar*>().isEmpty());
            QCOMPARE(frame->reportList()->count(), 4);
            if (round == Round::closedAtOnce) {
                frame->close();
                QTRY_VERIFY(!frame);
                // Twice the waiting time lets any timer set for the bars run out, so a late call
                // into the deleted window would show itself here.
                QTest::qWait(2 * kFirstPaintWaitMs);
                continue;
            }
            QTRY_COMPARE(frame->findChildren<QToolBar*>().size(), 2);
            // A combo box placed on a tool bar becomes its child, so the parent tells whether the
            // list filled earlier was moved onto the bar rather than made anew.
            auto* reports = qobject_cast<QToolBar*>(frame->reportList()->parentWidget());
            QVERIFY(reports);
            QCOMPARE(reports->objectName(), QString("Reports"));
            QCOMPARE(frame->componentList()->parentWidget(), reports);
            QCOMPARE(frame->reportList()->count(), 4);
            QCOMPARE(frame->reportList()->currentText(), QString("REP-0"));
            // isVisible is true only if all parents are visible as well, so in the hidden window
            // the list must report false although it sits on its bar.
            QTRY_COMPARE(frame->reportList()->isVisible(), round == Round::shown);
            QMenu* view = nullptr;
            for (QAction* action : frame->menuBar()->actions())
                if (action->text() == "&View")
                    view = action->menu();
            QVERIFY(view);
            QStringList toggles;
            // The bars' toggles are added later than the status bar's, so their place at the front
            // of the menu has to be arranged on purpose.
            for (QAction* action : view->actions().mid(0, 3))
                toggles << action->text();
            QCOMPARE(toggles, QStringList({"&Toolbar", "&Report Bar", "&Status Bar"}));
            // The toggle can be judged only in a visible window, as a hidden one would report its
            // status bar as not visible either way. Two triggers bring it back to where it began.
            if (round == Round::shown) {
                QAction* status = view->actions().at(2);
                status->trigger();
                QVERIFY(!frame->statusBar()->isVisible());
                status->trigger();
                QVERIFY(frame->statusBar()->isVisible());
            }
            frame->close();
        }
    }

    void extensionIconsAreQtsOwnReadAsPng()
    {
        // The icons read as PNG alone look as the platform style's; an image
        // that cannot be read gives no icon, and the style then asks its base.
        CSkimletStyle style;
        // A separate copy of the base style gives the icons to compare with, untouched by anything
        // CSkimletStyle changes.
        const std::unique_ptr<QStyle> plain(QStyleFactory::create(style.baseStyle()->name()));
        QVERIFY(plain);
        for (const auto icon :
            {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
            const QIcon own = style.standardIcon(icon);
            const QIcon theirs = plain->standardIcon(icon);
            // The sizes are compared first; the loop then compares the pixels at each of them.
            QCOMPARE(own.availableSizes(), theirs.availableSizes());
            for (const QSize& size : theirs.availableSizes())
                QCOMPARE(own.pixmap(size).toImage(), theirs.pixmap(size).toImage());
        }
        // The name ends in .png but the content starts like a GIF, so the reader must go by the
        // content.
        QVERIFY(ReadPngIcon({QString::fromStdString(m_dir->write("not-a.png", "GIF89a"))}).isNull());
        QVERIFY(ReadPngIcon({":/no/such/image.png"}).isNull());
        // An icon that is not one of the two extension arrows must still be the base style's.
        QCOMPARE(style.standardIcon(QStyle::SP_DialogOkButton).availableSizes(),
            plain->standardIcon(QStyle::SP_DialogOkButton).availableSizes());
    }

    void positionedOpenScrollsToTheLine()
    {
        const QString path = listing("long.sim", 200);
        QCOMPARE(send({ViewerCommand::Kind::open, path, 1234}), std::optional<int>(1));
        CSkmvMainFrame* frame = m_app->manager().findFrame(path);
        QVERIFY(frame);
        QVERIFY(frame->view()->isPositioned());
        QCOMPARE(frame->view()->topLine(), std::size_t(1233));
        // A second positioned open of the open file moves its window.
        QCOMPARE(send({ViewerCommand::Kind::open, path, 40}), std::optional<int>(1));
        QCOMPARE(frame->view()->topLine(), std::size_t(39));
        QCOMPARE(m_app->manager().frames().size(), std::size_t(1));
    }

    void exitCommandClosesEveryWindow()
    {
        QVERIFY(m_app->manager().OpenDocumentFile(listing("one.sim", 3)));
        QVERIFY(m_app->manager().OpenDocumentFile(listing("two.sim", 3)));
        // The spy is set up before the command is sent, so a signal given while the windows close
        // cannot be missed.
        QSignalSpy last(&m_app->manager(), &CSkimletDocManager::lastWindowClosed);
        QCOMPARE(send({ViewerCommand::Kind::exit, {}, 0}), std::optional<int>(1));
        QTRY_VERIFY(m_app->manager().frames().empty());
        // Two windows close but the signal must come once, for the last of them. It is waited for
        // because the answer to the command can arrive before the windows are gone.
        QTRY_COMPARE(last.count(), 1);
    }

    void secondStartHandsItsFileToTheFirst()
    {
        const QString path = listing("handed.sim", 4);
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The variable names the socket the second process looks for, which leads it to this
        // test's viewer. The offscreen platform below lets it start without a display.
        environment.insert(kSocketEnvironment, m_socket);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        second.setProcessEnvironment(environment);
        // The relative name on the command line can be resolved only from the folder that holds
        // the listing.
        second.setWorkingDirectory(QString::fromStdString(m_dir->path().string()));
        // A relative path is made whole by the second start before it is handed over.
        second.start(SKIMLET_PROGRAM, {"-nosplash", "handed.sim", "ignored.sim"});
        QVERIFY(second.waitForStarted());
        // Waiting with QTRY_VERIFY rather than waitForFinished keeps this thread's event loop
        // running. The second process needs that, as it is this viewer that has to answer it.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // One window, although two names were given: the second name is not handed over.
        QTRY_COMPARE(m_app->manager().frames().size(), std::size_t(1));
        QCOMPARE(m_app->manager().frames()[0]->windowTitle(), QString("handed.sim - Skimlet"));
    }

    void openWithoutAFileAsksForOneAndCancellingClosesTheWindow()
    {
        QStringList answer;
        int asked = 0;
        // The prompt reads `answer` by reference, so the test can change the user's choice between
        // the two commands. The first time the list is empty, which stands for cancelling.
        m_app->manager().setFilePrompt([&](QWidget*) {
            ++asked;
            return answer;
        });
        // The answer is 1 before any file has been chosen. The question comes later, from the
        // event loop, so both the asking and the closing of the window are waited for.
        QCOMPARE(send({ViewerCommand::Kind::open, {}, 0}), std::optional<int>(1));
        QTRY_COMPARE(asked, 1);
        QTRY_VERIFY(m_app->manager().frames().empty());

        // Two files chosen at once get a window each, in the order chosen.
        answer = {listing("asked.sim", 2), listing("also.sim", 2)};
        QCOMPARE(send({ViewerCommand::Kind::open, {}, 0}), std::optional<int>(1));
        QTRY_COMPARE(m_app->manager().windowTitles(), (QStringList{"asked.sim", "also.sim"}));
    }

    void malformedCommandsAreRefusedWithoutEffect()
    {
        // Each line breaks a different rule: not JSON, not an object, an unknown command, a path
        // that is relative or no string, a line that is negative or fractional, a check with no
        // path, an exit that has one, an unknown key, and an empty line.
        const QByteArray cases[] = {
            "garbage",
            "[1,2]",
            "{\"command\":\"format-disk\"}",
            "{\"command\":\"open\",\"path\":\"relative.sim\"}",
            "{\"command\":\"open\",\"path\":42}",
            "{\"command\":\"open\",\"path\":\"/x.sim\",\"line\":-3}",
            "{\"command\":\"open\",\"path\":\"/x.sim\",\"line\":1.5}",
            "{\"command\":\"check\"}",
            "{\"command\":\"exit\",\"path\":\"/x.sim\"}",
            "{\"command\":\"open\",\"extra\":1}",
            "",
        };
        for (const QByteArray& request : cases) {
            const QByteArray reply = sendRaw(request + "\n");
            // A refusal may be an error message or an answer whose ok is false; both forms are
            // accepted here.
            QVERIFY2(reply.startsWith("{\"error\"") || reply.contains("\"ok\":false"), reply.constData());
        }
        // An endless line is cut off and the connection closed.
        QCOMPARE(sendRaw(QByteArray(kMaxCommandLength + 10, 'x')), QByteArray());
        // Neither a window nor a message box may come of a refused command.
        QVERIFY(m_app->manager().frames().empty());
        QVERIFY(m_boxes.isEmpty());
        // The viewer still serves well-formed commands.
        QCOMPARE(send({ViewerCommand::Kind::open, listing("after.sim", 2), 0}), std::optional<int>(1));
    }

    void growingListingShowsNewLinesWithinASecondWithoutRereading()
    {
        const QString path = listing("growing.sim", 400);
        CSkmvMainFrame* frame = m_app->manager().OpenDocumentFile(path);
        QVERIFY(frame);
        const CSimOutputDoc& doc = frame->view()->document();
        QTRY_VERIFY(doc.indexComplete());
        // Lets work begun by the opening come to rest, so that the byte count taken next rises
        // only through the append.
        QTest::qWait(300);
        const std::size_t before = doc.lineCount();
        const std::uint64_t readBefore = doc.bytesRead();
        std::string more;
        for (int i = 0; i < 10000; ++i)
            more += "   appended result line " + std::to_string(i) + "\n";
        // The temporary stream is closed at the end of this statement, so all 10000 lines are in
        // the file before the waiting starts.
        std::ofstream(path.toStdString(), std::ios::binary | std::ios::app) << more;
        QTRY_COMPARE_WITH_TIMEOUT(doc.lineCount(), before + 10000, 1000);
        QCOMPARE(doc.line(doc.lineCount() - 1), std::string("   appended result line 9999"));
        // Growth must be taken as the same file getting longer, not as a replaced one.
        QCOMPARE(doc.reopenCount(), 0);
        // The appended text is 288,890 bytes: 10000 lines of 24 fixed characters and a line end,
        // plus 38,890 digits. With 4096 bytes to spare there is no room for reading the whole
        // listing again.
        QVERIFY2(doc.bytesRead() - readBefore <= more.size() + 4096,
            qPrintable(QString("read %1 bytes for %2 appended").arg(doc.bytesRead() - readBefore).arg(more.size())));
    }

    void replacedListingIsReadAfreshKeepingThePlace()
    {
        const QString path = listing("rerun.sim", 50);
        CSkmvMainFrame* frame = m_app->manager().OpenDocumentFile(path, 300);
        QVERIFY(frame);
        // The new listing differs in both page count and page length, so old pages or reports kept
        // by mistake would show in the counts below.
        const std::string fresh = talvane::skimlet::testing::makeListing(60, 20);
        // Removing the file first makes the new one a different file under the same name, not the
        // old one overwritten.
        QFile::remove(path);
        talvane::testing::writeFile(path.toStdString(), fresh);
        QTRY_COMPARE(frame->view()->document().reopenCount(), 1);
        QTRY_VERIFY(frame->view()->document().indexComplete());
        QCOMPARE(frame->view()->topLine(), std::size_t(299));
        QCOMPARE(frame->view()->document().pageCount(), std::size_t(60));
        // 60 pages at three pages a report make 20 reports, so the list was filled again as well.
        QCOMPARE(frame->reportList()->count(), 20);
    }

    void checkCommandReadsAppendedTextAtOnce()
    {
        const QString path = listing("checked.sim", 3);
        CSkmvMainFrame* frame = m_app->manager().OpenDocumentFile(path);
        QVERIFY(frame);
        const std::size_t before = frame->view()->document().lineCount();
        std::ofstream(path.toStdString(), std::ios::binary | std::ios::app) << "one more\n";
        // Called directly and not by the socket, so no event runs between the append and the
        // count. The new line can only have been read by the command itself.
        QCOMPARE(m_app->execute({ViewerCommand::Kind::check, path, 0}), 1);
        QCOMPARE(frame->view()->document().lineCount(), before + 1);
    }

    void printReportWithNothingChosenPrintsNothingAndStaysOpen()
    {
        CSkmvMainFrame* frame = m_app->manager().OpenDocumentFile(listing("choose.sim", 9));
        QVERIFY(frame);
        CPrintReport dialog(frame);
        // The dialog offers the same reports as the window's list.
        QCOMPARE(dialog.list()->count(), frame->reportList()->count());
        dialog.show();
        // With no report selected the button must do nothing: the dialog stays open and no message
        // appears.
        dialog.OnPrint();
        QVERIFY(dialog.isVisible());
        QVERIFY(m_boxes.isEmpty());
    }

    void missingFileGivesAClearMessageAndNoWindow()
    {
        const QString missing = QString::fromStdString(m_dir->file("nowhere.sim"));
        QCOMPARE(send({ViewerCommand::Kind::open, missing, 0}), std::optional<int>(0));
        // The answer can reach the client before the box is raised, so the box is waited for.
        QTRY_COMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes[0].contains(missing));
        QVERIFY(m_boxes[0].contains("does not exist"));
        QVERIFY(m_app->manager().frames().empty());
    }

    void binaryOrDamagedFileOpensAsText()
    {
        std::string binary;
        // Because 131 is odd, each run of 256 steps yields every byte value once, starting 7, 138,
        // 13. The text thus holds zero bytes, control characters and line ends at odd places.
        for (int i = 0; i < 300000; ++i)
            binary.push_back(static_cast<char>((i * 131 + 7) % 256));
        // Bytes that are not valid UTF-8, then the start of a report header that is cut off by the
        // end of the file. It must not count as a report.
        binary += "\xff\xfe REPORT- half a header";
        const QString path = QString::fromStdString(m_dir->write("damaged.sim", binary));
        CSkmvMainFrame* frame = m_app->manager().OpenDocumentFile(path);
        QVERIFY(frame);
        frame->show();
        QTRY_VERIFY(frame->view()->document().indexComplete());
        QVERIFY(frame->view()->document().lineCount() > 0);
        // No report header: the lists stay off, and the window still says it is placed.
        QVERIFY(!frame->reportList()->isEnabled());
        QVERIFY(frame->view()->isPositioned());
        // Goes to the end, selects everything and copies it, so that the damaged bytes pass
        // through scrolling, selection and the clipboard.
        frame->view()->verticalScrollBar()->setValue(frame->view()->verticalScrollBar()->maximum());
        frame->view()->selectAll();
        frame->view()->copy();
        // This text stands at the very end of the file, so finding it shows that the zero bytes
        // before it did not cut the reading short.
        QVERIFY(frame->view()->findText("REPORT- half", true, true));
        QVERIFY(frame->view()->grab().width() > 0); // paints without trouble
        QVERIFY(m_boxes.isEmpty());
    }

    void reportListsNavigateTheListing()
    {
        const QString path =
            QString::fromStdString(m_dir->write("reports.sim", talvane::skimlet::testing::makeListing(12, 20)));
        CSkmvMainFrame* frame = m_app->manager().OpenDocumentFile(path);
        QVERIFY(frame);
        // Twelve pages at three to a report give REP-0 to REP-3, and each page of a report has a
        // component of its own, hence 3 components.
        QCOMPARE(frame->reportList()->count(), 4);
        QVERIFY(frame->reportList()->isEnabled());
        QCOMPARE(frame->reportList()->currentText(), QString("REP-0"));
        QCOMPARE(frame->componentList()->count(), 3);
        QVERIFY(frame->componentList()->isEnabled());
        QVERIFY(frame->view()->isPositioned());

        // Index 2 is REP-2, which covers pages 6 to 8 counted from 0, so its first component is
        // COMP-6. The component list must be refilled by this change before the next choice is
        // made.
        frame->reportList()->setCurrentIndex(2);
        QCOMPARE(frame->componentList()->itemText(0), QString("COMP-6"));
        frame->componentList()->setCurrentIndex(2);
        const auto& doc = frame->view()->document();
        // The third component of REP-2 is on page 8, as 2 * 3 + 2 = 8.
        const std::size_t header = doc.firstLineOfPage(8);
        // A jump stops a few lines above the header, so the top line is the header's line less
        // kJumpContextLines.
        QCOMPARE(frame->view()->topLine(), header - kJumpContextLines);
        QCOMPARE(doc.line(header).substr(0, 12), std::string("REPORT- REP-"));
        QTRY_VERIFY(frame->pagePane()->text().startsWith("Page "));
    }

    void windowMenuListsNineWindowsAndMore()
    {
        // The numbers are padded to two digits, giving w00.sim to w10.sim, so eleven windows: two
        // more than the menu can number.
        for (int i = 0; i < 11; ++i)
            QVERIFY(m_app->manager().OpenDocumentFile(listing(QString("w%1.sim").arg(i, 2, 10, QChar('0')), 1)));
        CSkmvMainFrame* first = m_app->manager().frames().front();
        const QStringList items = windowListItems(first);
        // Nine numbered windows and the entry that leads to the full list.
        QCOMPARE(items.size(), 10);
        QCOMPARE(items.front(), QString("&1 w00.sim"));
        QCOMPARE(items[8], QString("&9 w08.sim"));
        QCOMPARE(items.back(), QString("&More windows..."));
        // The dialog is not cut at nine, and it starts on the row of the window it was opened
        // from.
        CWindowDlg dialog(&m_app->manager(), first);
        QCOMPARE(dialog.list()->count(), 11);
        QCOMPARE(dialog.list()->currentRow(), 0);

        // Closing a window renumbers every list.
        m_app->manager().frames()[3]->close();
        QTRY_COMPARE(m_app->manager().frames().size(), std::size_t(10));
        QCOMPARE(windowListItems(first)[3], QString("&4 w04.sim"));
        QCOMPARE(dialog.list()->count(), 10);
    }

    void tilingOneWindowGivesItTheWholeArea()
    {
        CSkmvMainFrame* frame = m_app->manager().OpenDocumentFile(listing("tile.sim", 2));
        QVERIFY(frame);
        m_app->manager().TileVertically();
        QCOMPARE(m_app->manager().arrangement(), Arrangement::tiledVertically);
        // Frames are tiled over the screen's available area, which leaves out panels and docks. A
        // single window has nobody to share it with.
        QCOMPARE(frame->geometry(), frame->screen()->availableGeometry());
        // Closing everything must also forget the arrangement, or it would outlive the windows it
        // describes.
        m_app->manager().ExitAll();
        QCOMPARE(m_app->manager().arrangement(), Arrangement::none);
    }

    void printingAReportPrintsEveryPageOfIt()
    {
        const QString path =
            QString::fromStdString(m_dir->write("print.sim", talvane::skimlet::testing::makeListing(9, 20)));
        CSkmvMainFrame* frame = m_app->manager().OpenDocumentFile(path);
        QVERIFY(frame);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = QString::fromStdString(m_dir->file("report.pdf"));
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(QPageLayout::Landscape);
        // Nine pages make three reports, and REP-1 covers pages 3 to 5, so three are printed. The
        // PDF is then counted as well, since the returned number alone would not show what was
        // written.
        QCOMPARE(frame->printReports({"REP-1"}, printer), 3);
        QCOMPARE(pdfPageCount(pdf), 3);
        // An unknown report name selects no pages and prints none.
        QCOMPARE(frame->printReports({"NO SUCH REPORT"}, printer), 0);
    }

    void aWindowPrintsThroughThePrintingLibraryOpenedOnFirstUse()
    {
        const QString path =
            QString::fromStdString(m_dir->write("library.sim", talvane::skimlet::testing::makeListing(9, 20)));
        CSkmvMainFrame* frame = m_app->manager().OpenDocumentFile(path);
        QVERIFY(frame);
        WindowPrinting* printing = frame->printing();
        QVERIFY(printing);
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(frame->printing(), printing); // made once per window
        // Two reports, one named twice: each page once, in the order asked.
        const std::vector<std::size_t> pages = frame->pagesOfReports({"REP-2", "REP-0", "REP-2"});
        // Pages are counted from 0, so REP-2 gives 6, 7, 8 and REP-0 gives 0, 1, 2. The second
        // REP-2 adds nothing.
        QCOMPARE(pages, (std::vector<std::size_t>{6, 7, 8, 0, 1, 2}));
        const QString pdf = QString::fromStdString(m_dir->file("library.pdf"));
        QCOMPARE(printing->printToPdf(frame->printListing(), pages, pdf), 6);
        QCOMPARE(pdfPageCount(pdf), 6);
        // A file that cannot be written: nothing printed, nothing left.
        const QString nowhere = QString::fromStdString(m_dir->file("no/such/folder/x.pdf"));
        QCOMPARE(printing->printToPdf(frame->printListing(), pages, nowhere), 0);
        QVERIFY(!QFile::exists(nowhere));
    }

    void aPrintingLibraryThatCannotServeIsNamed()
    {
        // The two ways of failing: a library that is not there, and one that loads but lacks the
        // function the viewer looks up. The C maths library serves for the second.
        const struct
        {
            std::string library;
            QString says;
        } cases[] = {
            {"/nowhere/libskimlet_print.so", "/nowhere/libskimlet_print.so cannot be loaded"},
            {"libm.so.6", "libm.so.6 has no export skimlet_make_window_printing"},
        };
        for (const auto& c : cases) {
            QString error;
            // The result is empty on failure and the reason goes to `error`, which must name the
            // library so the user can tell what is amiss.
            QVERIFY(!MakeWindowPrintingFrom(c.library, &error));
            QVERIFY2(error.startsWith("Printing is not available: ") && error.contains(c.says), qPrintable(error));
        }
    }

    void startingTheViewerLoadsNoPrintingCode()
    {
        // The program itself, with a listing, serving its own socket: by then
        // its window is built, and Qt's printing library is not mapped.
        const QString socket = QString::fromStdString(m_dir->file("started.sock"));
        QProcess viewer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kSocketEnvironment, socket);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        viewer.setProcessEnvironment(environment);
        // The path is absolute, so the program needs no particular working folder.
        const QString path = listing("started.sim", 4);
        viewer.start(SKIMLET_PROGRAM, {path});
        QVERIFY(viewer.waitForStarted());
        std::optional<int> answer;
        // Until the new process listens, each try comes back with no value and is repeated after a
        // short wait, up to 200 times. The first answer of whatever value ends the loop.
        for (int i = 0; i < 200 && !answer; ++i) {
            auto future = std::async(std::launch::async, [socket, path] {
                return sendViewerCommand(socket, {ViewerCommand::Kind::check, path, 0}, 200);
            });
            answer = await(future);
            if (!answer)
                QTest::qWait(50);
        }
        QVERIFY(answer);
        QTest::qWait(200); // the tool bars and whatever else follows the first paint
        // On Linux this file lists everything mapped into the process, shared libraries by their
        // path.
        QFile maps(QString("/proc/%1/maps").arg(viewer.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        // This library must be found first: it proves that the list was read and names libraries
        // as expected, without which the two absences below would show nothing.
        QVERIFY(mapped.contains("libQt6Widgets"));
        QVERIFY(!mapped.contains("libQt6PrintSupport"));
        QVERIFY(!mapped.contains(kPrintingLibrary));
        // Ends the program in the ordinary way. If a check above stops the test early, the
        // destructor of QProcess kills it instead.
        auto bye = std::async(std::launch::async, [socket] {
            return sendViewerCommand(socket, {ViewerCommand::Kind::exit, {}, 0});
        });
        QVERIFY(await(bye));
        QVERIFY(viewer.waitForFinished(10000));
    }

    void findGoesRoundAndSaysWhenThereIsNothing()
    {
        // The phrase is added once, after the last page, so there is a single match in any mixture
        // of cases.
        const QString path = QString::fromStdString(
            m_dir->write("find.sim", talvane::skimlet::testing::makeListing(30, 20) + "LAST WORD\n"));
        CSkmvMainFrame* frame = m_app->manager().OpenDocumentFile(path);
        QVERIFY(frame);
        CFindDlg find(frame);
        find.text()->setText("last word");
        // Without case matching, "last word" finds "LAST WORD", and the selection shows the text
        // as the listing has it.
        QVERIFY(find.findNext());
        QCOMPARE(frame->view()->selectedText(), std::optional<QString>("LAST WORD"));
        find.matchCase()->setChecked(true);
        // With case matching on, the only candidate no longer fits. The search goes round the
        // whole listing and ends in a message that quotes the text looked for.
        QVERIFY(!find.findNext());
        QCOMPARE(m_boxes, QStringList{"Cannot find \"last word\"."});
        // Backward from the end reaches the first page.
        QVERIFY(frame->view()->findText("page       0 line    0", false, false));
        QCOMPARE(frame->view()->selectedText(), std::optional<QString>("page       0 line    0"));
    }

    void listingLinesDrawWithoutShapingAsDrawTextDoes_data()
    {
        // `zoom` is a position in kZoomSteps, not a percentage, and `x` is where the line starts
        // in the strip.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<qreal>("x");
        const QString body = "   page       3 line   17          21.500       38.250        0.375      119.000   KBTU";
        QTest::newRow("body line") << body << kDefaultZoomStep << 4.0;
        QTest::newRow("every printable character")
            << QString(
                   " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~")
            << kDefaultZoomStep << 4.0;
        QTest::newRow("pairs a shaper might join") << "fi ff ffl -> => != == www <= ->> ::" << kDefaultZoomStep << 4.0;
        QTest::newRow("control marks") << QString("ab\u00B7\u00B7cd") << kDefaultZoomStep << 4.0;
        // Starts 77 pixels left of the strip, so the first characters are cut off and the rest
        // must still land on the same pixels.
        QTest::newRow("scrolled right") << body << kDefaultZoomStep << -77.0;
        // Three bodies in a row run past the 400 pixels of the strip, which tests the width handed
        // to the unshaped drawing.
        QTest::newRow("beyond the right edge") << body + body + body << kDefaultZoomStep << 4.0;
        // Steps 0 and 12 are the smallest and the largest zoom, and the two between them give
        // other sizes, where rounding of character widths could differ.
        for (const int zoom : {0, 3, 8, 12})
            QTest::newRow(qPrintable(QString("zoom %1").arg(zoom))) << body << zoom << 4.0;
    }

    void listingLinesDrawWithoutShapingAsDrawTextDoes()
    {
        QFETCH(QString, text);
        QFETCH(int, zoom);
        QFETCH(qreal, x);
        // A null image means the unshaped way refused this text or font. There is then nothing to
        // compare, so the row is skipped and does not fail.
        const QImage fast = drawLine(text, zoom, x, true);
        if (fast.isNull())
            QSKIP("the listing font of this system is one drawText shapes");
        // The images must match in every pixel; the unshaped way may be quicker but not look
        // different.
        QCOMPARE(fast, drawLine(text, zoom, x, false));
    }

    void onlyPlainTextInAFontThatDrawsItApartSkipsShaping()
    {
        // Any other character goes to drawText, whatever the font.
        QVERIFY(drawLine("r\u00E9sum\u00E9", kDefaultZoomStep, 4, true).isNull());
        QVERIFY(drawLine("tab\tstop", kDefaultZoomStep, 4, true).isNull());
        // A kerned font is shaped.
        const QFont kerned("DejaVu Sans");
        // Qt quietly puts another font in place of one that is not installed, so the family
        // actually found is asked for first.
        if (QFontInfo(kerned).family() != "DejaVu Sans")
            QSKIP("DejaVu Sans is not installed");
        QVERIFY(!DrawsCharactersApart(QRawFont::fromFont(kerned)));
        QVERIFY(!FixedPitchText(kerned).usable());
    }

    // The threads started ahead of the first paint all start, then stand
    // idle: none is left holding the pool, whose next fill runs at once.
    void paintThreadsStartedAheadGoIdleAndServe()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        StartPaintThreads();
        // The count falls to 0 only when no started thread is still busy, so a thread kept waiting
        // inside its task would fail this within the second.
        QTRY_COMPARE_WITH_TIMEOUT(pool->activeThreadCount(), 0, 1000);
        std::promise<void> ran;
        // The task fulfils the promise from a pool thread, which shows that the pool still takes
        // work after the early start.
        pool->start([&ran] { ran.set_value(); });
        QVERIFY(ran.get_future().wait_for(std::chrono::seconds(1)) == std::future_status::ready);
    }

    void zoomStopsAtItsEnds()
    {
        CSimOutputView view;
        QCOMPARE(view.zoomIndex(), kDefaultZoomStep);
        // Step 12 is the last one and 0 the first, so a further step in either direction must
        // leave the zoom as it is.
        view.SetZoom(12);
        view.StepZoom(+1);
        QCOMPARE(view.zoomIndex(), 12);
        view.SetZoom(0);
        view.StepZoom(-1);
        QCOMPARE(view.zoomIndex(), 0);
        // A value far beyond the end is brought down to 12, not ignored: the zoom stood at 0
        // before.
        view.SetZoom(99);
        QCOMPARE(view.zoomIndex(), 12);
    }

    void commandLineReadsOptionsAndTheFirstFile_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<QString>("file");
        QTest::newRow("two files") << QStringList{"a.sim", "b.sim"} << (kStartFile) << "a.sim";
        // A leading slash can also begin an option, as two rows below, so a path must still be
        // recognized as a file.
        QTest::newRow("absolute path") << QStringList{"/runs/a.sim"} << (kStartFile) << "/runs/a.sim";
        QTest::newRow("register in capitals") << QStringList{"-REGSERVER"} << kStartRegister << "";
        QTest::newRow("slash option") << QStringList{"/UnregServer"} << kStartUnregister << "";
        // The registration options are read in any case, but -dde only in small letters: in
        // capitals it sets no flag, and the file after it is still taken.
        QTest::newRow("dde in capitals ignored") << QStringList{"-DDE", "x.sim"} << kStartFile << "x.sim";
        QTest::newRow("dde") << QStringList{"-dde"} << kStartDde << "";
        // Two dashes work like one, and the unknown -other is dropped without setting a flag or
        // being taken for a file.
        QTest::newRow("nosplash") << QStringList{"--NoSplash", "-other"} << kStartNoSplash << "";
    }

    void commandLineReadsOptionsAndTheFirstFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(unsigned, flags);
        QFETCH(QString, file);
        const StartOptions options = ReadCommandLine(arguments);
        QCOMPARE(options.flags, flags);
        // The name is returned as typed. Making a relative path whole is left to a later step.
        QCOMPARE(options.file, file);
    }

    void fileTypeRegistrationWritesTheUsersDesktopFiles()
    {
        // The registration goes by XDG_DATA_HOME, so the variable is pointed into the scratch
        // folder and the user's real file types stay untouched.
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(m_dir->file("data")));
        // An empty string means success. The path holds a space and quotes to test the escaping:
        // in the Exec line it must be quoted as a whole, with a backslash before each inner quote.
        QCOMPARE(RegisterFileType("/opt/my \"tools\"/skimlet"), QString());
        const auto desktop = talvane::testing::readFile(m_dir->file("data/applications/skimlet.desktop"));
        QVERIFY(desktop.find("Exec=\"/opt/my \\\"tools\\\"/skimlet\" %f\n") != std::string::npos);
        const auto mime = talvane::testing::readFile(m_dir->file("data/mime/packages/skimlet-sim.xml"));
        QVERIFY(mime.find("<glob pattern=\"*.sim\"/>") != std::string::npos);
        QCOMPARE(UnregisterFileType(), QString());
        QVERIFY(!QFile::exists(QString::fromStdString(m_dir->file("data/applications/skimlet.desktop"))));
        // A null value means the variable was not set, which differs from set but empty, so it is
        // removed and not put back as an empty one.
        if (saved.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", saved);
    }

    // The folder of the socket: only a folder of this user's that nobody else
    // may enter or list. Another user's folder is shown by asking for another
    // user id.
    void socketFolderIsChecked_data()
    {
        QTest::addColumn<QString>("kind"); // "folder", "link" (to a private folder), "file" or "missing"
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("anotherUser");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("own private folder") << "folder" << 0700 << false << true;
        QTest::newRow("group may list") << "folder" << 0750 << false << false;
        QTest::newRow("others may enter") << "folder" << 0701 << false << false;
        // The mode commonly given to a shared temporary folder. The sticky bit stops others from
        // deleting files but not from entering, so it does not help.
        QTest::newRow("open to all, sticky") << "folder" << 01777 << false << false;
        QTest::newRow("another user's") << "folder" << 0700 << true << false;
        // A link is refused for being a link, whatever it leads to.
        QTest::newRow("link to a private folder") << "link" << 0700 << false << false;
        QTest::newRow("a file") << "file" << 0600 << false << false;
        QTest::newRow("missing") << "missing" << 0 << false << false;
    }
    void socketFolderIsChecked()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QFETCH(bool, anotherUser);
        QFETCH(bool, accepted);
        const QString place = QString::fromStdString(m_dir->file("place"));
        const QString target = QString::fromStdString(m_dir->file("target"));
        if (kind == "folder")
            QVERIFY(QDir().mkdir(place));
        else if (kind == "link")
            QVERIFY(QDir().mkdir(target) && QFile::link(target, place));
        else if (kind == "file")
            m_dir->write("place", "x");
        // mkdir is subject to the creation mask, so the exact mode is set afterwards. A link is
        // left out because chmod would follow it and change the target.
        if (kind != "missing" && kind != "link")
            QCOMPARE(::chmod(place.toLocal8Bit().constData(), mode), 0);
        // Asking on behalf of the next user id makes this user's folder look like a stranger's,
        // with no second account needed.
        const QString refusal = socketFolderRefusal(place, anotherUser ? ::getuid() + 1 : ::getuid());
        QVERIFY2(refusal.isEmpty() == accepted, qPrintable(refusal));
        // A refusal must name the folder, so that the user can find it.
        if (!accepted)
            QVERIFY2(refusal.contains(place), qPrintable(refusal));
    }

    // Where the socket goes: in the runtime folder when it is private, else in
    // a private folder of the temporary folder; SKIMLET_SOCKET only in a
    // private folder too. "<x>" stands for the scratch folder x.
    void socketNameIsInAPrivateFolder_data()
    {
        QTest::addColumn<QString>("runtime"); // XDG_RUNTIME_DIR; empty: unset
        QTest::addColumn<QString>("given"); // SKIMLET_SOCKET; empty: unset
        QTest::addColumn<QString>("before"); // what the temporary folder holds: "open" folder, "stale" socket
        QTest::addColumn<QString>("expected"); // empty: refused
        const QString uid = QString::number(::getuid());
        // The fallback folder carries the user id in its name, so users who share a temporary
        // folder do not meet in the same place.
        const QString fallback = "<tmp>/skimlet-" + uid + "/socket";
        QTest::newRow("private runtime folder") << "<private>"
                                                << ""
                                                << ""
                                                << "<private>/skimlet-" + uid;
        QTest::newRow("no runtime folder") << ""
                                           << ""
                                           << "" << fallback;
        QTest::newRow("runtime folder open to others") << "<open>"
                                                       << ""
                                                       << "" << fallback;
        QTest::newRow("given in a private folder") << ""
                                                   << "<private>/v.sock"
                                                   << ""
                                                   << "<private>/v.sock";
        QTest::newRow("given in an open folder") << ""
                                                 << "<open>/v.sock"
                                                 << ""
                                                 << "";
        // The real /tmp, written out and not as a placeholder, so it is not turned into the
        // scratch folder.
        QTest::newRow("given in the shared /tmp") << ""
                                                  << "/tmp/given.sock"
                                                  << ""
                                                  << "";
        // A name without a folder goes into the private fallback folder, not into the working
        // directory.
        QTest::newRow("given as a bare name") << ""
                                              << "v.sock"
                                              << ""
                                              << "<tmp>/skimlet-" + uid + "/v.sock";
        QTest::newRow("someone else's folder in its place") << ""
                                                            << ""
                                                            << "open"
                                                            << "";
        // A socket file standing where the folder should be is cleared away and the folder made in
        // its place, unlike the open folder in the row above, which leads to a refusal.
        QTest::newRow("socket of an earlier version in its place") << ""
                                                                   << ""
                                                                   << "stale" << fallback;
    }
    void socketNameIsInAPrivateFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, given);
        QFETCH(QString, before);
        QFETCH(QString, expected);
        const QString root = QString::fromStdString(m_dir->path().string());
        // Takes its text by value, because replace changes the string it is called on. An empty
        // text stays empty, which the refused rows rely on.
        auto fill = [&](QString text) {
            return text.replace("<private>", root + "/private")
                .replace("<open>", root + "/open")
                .replace("<tmp>", root + "/tmp");
        };
        for (const char* folder : {"private", "open", "tmp"})
            QVERIFY(QDir(root).mkdir(folder));
        // 0755 lets others list and enter the folder, which is enough for it to be passed over;
        // 0700 on the next one shuts them out.
        QCOMPARE(::chmod(fill("<open>").toLocal8Bit().constData(), 0755), 0);
        QCOMPARE(::chmod(fill("<private>").toLocal8Bit().constData(), 0700), 0);
        const QString fallbackFolder = fill("<tmp>/skimlet-") + QString::number(::getuid());
        if (before == "open") {
            // The folder belongs to this user, but mode 0777 lets anyone in, and that alone must
            // cause the refusal.
            QVERIFY(QDir().mkdir(fallbackFolder));
            QCOMPARE(::chmod(fallbackFolder.toLocal8Bit().constData(), 0777), 0);
        } else if (before == "stale") {
            QVERIFY(leaveSocketFile(fallbackFolder));
        }
        // An empty column becomes no value, which stands for a variable that is not set.
        const auto valueOf = [&](const QString& text) {
            return text.isEmpty() ? std::nullopt : std::optional(fill(text).toStdString());
        };
        // The three variables must be in place before viewerServerName is called, as they decide
        // its result.
        const talvane::testing::ScopedEnv tmp("TMPDIR", valueOf("<tmp>"));
        const talvane::testing::ScopedEnv xdg("XDG_RUNTIME_DIR", valueOf(runtime));
        const talvane::testing::ScopedEnv socket(kSocketEnvironment, valueOf(given));

        QString why;
        const QString name = viewerServerName(&why);
        QCOMPARE(name, fill(expected));
        // There is a reason exactly when there is no name.
        QCOMPARE(why.isEmpty(), !expected.isEmpty());
        // Applies to the rows that end in the fallback folder. It must be a real folder and no
        // link, with mode exactly 0700; the mask 07777 also rules out the sticky and set-id bits.
        if (name.startsWith(fallbackFolder + "/")) {
            struct stat info
            {
            };
            QCOMPARE(::lstat(fallbackFolder.toLocal8Bit().constData(), &info), 0);
            QVERIFY(S_ISDIR(info.st_mode));
            QCOMPARE(info.st_mode & 07777, mode_t(0700));
        }
    }

    // Commands go between processes of one user only.
    void onlyTheOwnUserIsAPeer_data()
    {
        QTest::addColumn<int>("peer"); // -1: unknown
        QTest::addColumn<int>("self");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("own user") << 1000 << 1000 << true;
        QTest::newRow("another user") << 1001 << 1000 << false;
        // The ids must be equal: even the administrator, id 0, is refused by another user's
        // viewer.
        QTest::newRow("the administrator to a user") << 0 << 1000 << false;
        QTest::newRow("a user to the administrator") << 1000 << 0 << false;
        QTest::newRow("the administrator to itself") << 0 << 0 << true;
        QTest::newRow("unknown") << -1 << 1000 << false;
    }
    void onlyTheOwnUserIsAPeer()
    {
        QFETCH(int, peer);
        QFETCH(int, self);
        QFETCH(bool, accepted);
        // The table cannot hold an optional, so -1 is turned into no value here, and an unknown
        // peer must be refused.
        const std::optional<uid_t> known = peer < 0 ? std::nullopt : std::optional<uid_t>(uid_t(peer));
        QCOMPARE(isOwnUser(known, uid_t(self)), accepted);
    }

    // The user id comes from the connection itself: a connection to this
    // test's own viewer carries this user's id.
    void aConnectionCarriesItsPeersUserId()
    {
        // The client asks who is at the other end of its connection. That is the viewer in this
        // same process, so the answer must be this process's own user id.
        auto future = std::async(std::launch::async, [this] {
            QLocalSocket socket;
            socket.connectToServer(m_socket);
            if (!socket.waitForConnected(3000))
                return std::optional<uid_t>();
            return peerUserId(socket.socketDescriptor());
        });
        QCOMPARE(await(future), std::optional<uid_t>(::getuid()));
        // An invalid descriptor gives no id, which isOwnUser then treats as a stranger.
        QCOMPARE(peerUserId(-1), std::optional<uid_t>());
    }

private:
    // Writes a made listing into the scratch folder and returns its full path. Writing alone opens
    // nothing; the caller hands the path to the viewer.
    QString listing(const QString& name, long pages)
    {
        return QString::fromStdString(
            m_dir->write(name.toStdString(), talvane::skimlet::testing::makeListing(pages, 30)));
    }

    // Sends a command as a separate client would. The call blocks until the answer comes, and the
    // viewer answers from this thread, so it is made on another thread while await keeps the
    // events going. No value means that no answer came.
    std::optional<int> send(const ViewerCommand& command)
    {
        auto future = std::async(std::launch::async, [this, command] { return sendViewerCommand(m_socket, command); });
        return await(future);
    }

    // Sends bytes as they are, so that a test can break the format on purpose. Reading stops at
    // the first line end, when the connection closes, or after three seconds of silence; in the
    // last two cases whatever has arrived, perhaps nothing, is returned.
    QByteArray sendRaw(const QByteArray& bytes)
    {
        auto future = std::async(std::launch::async, [this, bytes] {
            QLocalSocket socket;
            socket.connectToServer(m_socket);
            if (!socket.waitForConnected(3000))
                return QByteArray("no connection");
            socket.write(bytes);
            socket.waitForBytesWritten(3000);
            QByteArray reply;
            while (!reply.contains('\n') && socket.waitForReadyRead(3000))
                reply += socket.readAll();
            return reply;
        });
        return await(future);
    }

    // Picks out the numbered windows and the entry for more windows by their text, such as "&3
    // name" or "&More windows...", leaving out the other commands of the menu.
    static QStringList windowListItems(CSkmvMainFrame* frame)
    {
        QStringList items;
        for (QAction* action : frame->windowMenu()->actions())
            if (QRegularExpression("^&(\\d+ |More windows)").match(action->text()).hasMatch())
                items << action->text();
        return items;
    }

    // Members are destroyed in reverse order, so the viewer goes before the box handler and the
    // scratch folder even when cleanup stopped at a failed check.
    std::unique_ptr<TempDir> m_dir;
    std::unique_ptr<talvane::common::ScopedMessageBoxHandler> m_handler;
    QStringList m_boxes;
    QString m_socket;
    std::unique_ptr<CSkimletApp> m_app;
};

// Supplies main with the application object that widgets need. The generated file below must be
// included because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(SkimletAppTest)
#include "SkimletAppTest.moc"
