// The splash window, the navigation bar with its module buttons, and the
// shell's pictures, on the offscreen platform.
#include "talvane/shell/NavBar.h"
#include "talvane/shell/ShellBitmaps.h"
#include "talvane/shell/SplashWnd.h"
#include "talvane/uikit/BitmapResources.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QtTest>

using namespace talvane::shell;

// A control class the bar knows only through its run-time class.
class CTestGauge : public QProgressBar
{
    Q_OBJECT
public:
    // Q_INVOKABLE lets the constructor be called through the meta-object, which is how a widget
    // can be made from its class description alone.
    Q_INVOKABLE explicit CTestGauge(QWidget* parent = nullptr) : QProgressBar(parent) { }
};

// One given to the bar by its meta-object, never registered.
class CTestDial : public QProgressBar
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTestDial(QWidget* parent = nullptr) : QProgressBar(parent) { }
};

namespace {
// An object passed to deleteLater lives until its DeferredDelete event is handled. Sending those
// events here lets a test check at once that a QPointer has become null, without going back to the
// event loop.
void DeleteDeferred() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A flat or empty picture gives 1 here, so a higher count shows that something was really drawn.
int DistinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// Moves the pointer onto the button and tells it, as the window system does.
void MovePointerOnto(QWidget* button)
{
    // Both steps are needed. The move event starts the button's hover timer, while the timer's
    // handler goes by the real cursor position, so an event alone would not count as the pointer
    // being there.
    const QPoint local = button->rect().center();
    QCursor::setPos(button->mapToGlobal(local));
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(button->mapToGlobal(local)), Qt::NoButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(button, &move);
}

// Dark pixels of the text line at the bottom of a button picture.
int DarkTextPixels(const QImage& image)
{
    // Counts in a strip of 13 rows, leaving out 3 pixels at each side so that the button's edge
    // does not count. For a button of 120 by 40 this is x 3 to 116 and y 24 to 36.
    int dark = 0;
    for (int y = image.height() - 16; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++dark;
    return dark;
}
} // namespace

class SplashNavBarTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void splashClosesAtFirstPressAndUsesItUp_data();
    void splashClosesAtFirstPressAndUsesItUp();
    void splashClosesAfterItsTimeAndWithoutPictureShowsNothing();
    void splashPaletteFollowsTheColourCount();
    void hoverLookMovesOnlyAfterTheSharedFlagIsCleared();
    void hoverFlagIsNotLeftSetByAGoneButton();
    void disabledButtonShowsActiveImageOnWindowColourInBold();
    void addControlCreatesEachClassInPlaceOfItsButton_data();
    void addControlCreatesEachClassInPlaceOfItsButton();
    void addControlWithUnknownClassCreatesNothing();
    void addDataEditPlacesTheCallersControlAtTheItemsCorner();
    void shellPicturesLoadAtTheirSizes();
    void toolBarIconsAndImageListsLoad();
};

// Runs once before the other tests. The pictures have to be registered before a splash or button
// can load them by number, and the fixed palette makes the face (grey 200) and the window colour
// (white) easy to tell apart in grabbed images.
void SplashNavBarTest::initTestCase()
{
    QVERIFY(RegisterShellBitmaps() > 0);
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Button, QColor(200, 200, 200));
    palette.setColor(QPalette::Base, QColor(255, 255, 255));
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 0));
    QApplication::setPalette(palette);
}

void SplashNavBarTest::splashClosesAtFirstPressAndUsesItUp_data()
{
    QTest::addColumn<int>("press"); // 0 key, else the mouse button
    QTest::newRow("key") << 0;
    QTest::newRow("left button") << int(Qt::LeftButton);
    QTest::newRow("right button") << int(Qt::RightButton);
    QTest::newRow("middle button") << int(Qt::MiddleButton);
}

void SplashNavBarTest::splashClosesAtFirstPressAndUsesItUp()
{
    QFETCH(int, press);
    // The line edit has the focus and gets the press, yet it must see none of it while the splash
    // is up. Its text and the counter below both show whether the press came through.
    QLineEdit receiver;
    receiver.show();
    receiver.setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&receiver));
    int pressesSeen = 0;
    // An event filter runs before the widget's own handling, so a count of 0 means the press was
    // used up before it got even this far. Returning false lets events pass on, which the last key
    // press of the test relies on.
    struct Counter : QObject
    {
        int* seen;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress)
                ++*seen;
            return false;
        }
    } counter;
    counter.seen = &pressesSeen;
    receiver.installEventFilter(&counter);

    // The long time keeps the timeout from closing the splash during the test, so the press must
    // be the cause. The QPointer turns null once the splash has deleted itself.
    QPointer<CQVSplashWnd> splash = new CQVSplashWnd(kSplashBitmapID, 60000);
    QVERIFY(splash->Create());
    QVERIFY(CQVSplashWnd::IsSplashShown());
    QVERIFY(splash->isVisible());
    QCOMPARE(splash->size(), kSplashSize);

    if (press == 0)
        QTest::keyClick(&receiver, Qt::Key_A);
    else
        QTest::mousePress(&receiver, Qt::MouseButton(press), Qt::NoModifier, QPoint(2, 2));
    QCOMPARE(pressesSeen, 0);
    QVERIFY(receiver.text().isEmpty());
    // The shown flag falls at the press itself, but the object goes later through a deferred
    // delete. That is why the pending deletes are run before the pointer is checked.
    QVERIFY(!CQVSplashWnd::IsSplashShown());
    DeleteDeferred();
    QVERIFY(splash.isNull());

    // The next press is the receiver's again.
    QTest::keyClick(&receiver, Qt::Key_B);
    QCOMPARE(receiver.text(), QString("b"));
}

void SplashNavBarTest::splashClosesAfterItsTimeAndWithoutPictureShowsNothing()
{
    // With so short a time the splash closes on its own. QTRY_VERIFY keeps the event loop running
    // while it waits, which the timer needs in order to fire.
    QPointer<CQVSplashWnd> splash = new CQVSplashWnd(kSplashBitmapID, 30);
    QVERIFY(splash->Create());
    QTRY_VERIFY(!CQVSplashWnd::IsSplashShown());
    DeleteDeferred();
    QVERIFY(splash.isNull());

    // No picture: nothing shown, and the flag does not stay set.
    auto missing = std::make_unique<CQVSplashWnd>(9999, 2500);
    // No picture is registered under 9999, so Create fails. The test holds this splash in a
    // unique_ptr and deletes it itself.
    QVERIFY(!missing->Create());
    QVERIFY(!missing->isVisible());
    QVERIFY(!CQVSplashWnd::IsSplashShown());
}

void SplashNavBarTest::splashPaletteFollowsTheColourCount()
{
    // A picture of 16 colours keeps its colour table.
    QImage indexed(8, 8, QImage::Format_Indexed8);
    // Sixteen different entries, from (0, 255, 7) to (240, 15, 7), so the comparison below also
    // catches a changed order. The fill uses entry 3, which is (48, 207, 7).
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table.append(qRgb(i * 16, 255 - i * 16, 7));
    indexed.setColorTable(table);
    indexed.fill(3);
    talvane::RegisterBitmapResource(9001, indexed);
    auto small = std::make_unique<CQVSplashWnd>(9001, 2500);
    QVERIFY(small->Create());
    QVERIFY(!small->HalftonePalette());
    QCOMPARE(small->PaletteColours(), table);
    // Deleting a splash that is still up has to clear the shown flag as well, not just closing it
    // by a press or by time.
    small.reset();
    QVERIFY(!CQVSplashWnd::IsSplashShown());

    // The true-colour splash picture gets the halftone palette: no table.
    auto full = std::make_unique<CQVSplashWnd>(kSplashBitmapID, 2500);
    QVERIFY(full->Create());
    QVERIFY(full->HalftonePalette());
    QVERIFY(full->PaletteColours().isEmpty());
}

// Follows the one hover flag that all buttons share as it passes from one button to the next. The
// ticks are called by hand, which fixes the order in which the two buttons get their turn.
void SplashNavBarTest::hoverLookMovesOnlyAfterTheSharedFlagIsCleared()
{
    QWidget bar;
    bar.resize(300, 60);
    auto* first = new CNavButton(&bar);
    auto* second = new CNavButton(&bar);
    // The buttons touch at x = 120, so the pointer can go from one straight to the other without
    // crossing the bar.
    first->setGeometry(0, 0, 120, 40);
    second->setGeometry(120, 0, 120, 40);
    first->SetImages(NavActiveImageID(0), NavNormalImageID(0));
    second->SetImages(NavActiveImageID(1), NavNormalImageID(1));
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    MovePointerOnto(first);
    // Moving onto the button just starts its timer; the raised look and the shared flag come with
    // the tick.
    QVERIFY(first->HoverTimerActive());
    first->OnHoverTimer();
    QVERIFY(first->HoverLookDrawn());
    QVERIFY(CNavButton::HoverFlag());

    // Straight onto the second: it waits while the first still holds the flag.
    MovePointerOnto(second);
    // The pointer is on the second button, but its tick finds the flag taken and draws nothing.
    // The first button has not had a tick since the pointer left, so it still shows the hover
    // look.
    second->OnHoverTimer();
    QVERIFY(!second->HoverLookDrawn());
    QVERIFY(first->HoverLookDrawn());

    first->OnHoverTimer(); // the pointer has left it
    QVERIFY(!first->HoverLookDrawn());
    // One tick with the pointer gone does three things: it removes the look, stops the timer and
    // frees the flag. If the flag stayed set, the second button could not light up below.
    QVERIFY(!first->HoverTimerActive());
    QVERIFY(!CNavButton::HoverFlag());

    second->OnHoverTimer();
    QVERIFY(second->HoverLookDrawn());
    QVERIFY(CNavButton::HoverFlag());

    // The hover look is drawn: a raised edge, light at the top left.
    const QImage look = second->grab().toImage();
    QCOMPARE(look.pixel(0, 10), second->palette().color(QPalette::Light).rgb());
    QCOMPARE(look.pixel(second->width() - 1, 10), second->palette().color(QPalette::Dark).rgb());

    // Pressing takes the hover look away.
    QTest::mousePress(second, Qt::LeftButton);
    QVERIFY(second->IsPressed());
    // The pointer is still on the button, so it is the pressed state that makes this tick drop the
    // look and free the flag.
    second->OnHoverTimer();
    QVERIFY(!second->HoverLookDrawn());
    QVERIFY(!CNavButton::HoverFlag());
    QTest::mouseRelease(second, Qt::LeftButton);
    QVERIFY(!second->IsPressed());
}

void SplashNavBarTest::hoverFlagIsNotLeftSetByAGoneButton()
{
    QWidget bar;
    bar.resize(300, 60);
    auto* doomed = new CNavButton(&bar);
    auto* other = new CNavButton(&bar);
    doomed->setGeometry(0, 0, 120, 40);
    other->setGeometry(120, 0, 120, 40);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    MovePointerOnto(doomed);
    doomed->OnHoverTimer();
    QVERIFY(CNavButton::HoverFlag());
    // The flag outlives the button that set it, so deleting the button has to release it.
    // Otherwise no other button could show the hover look again.
    delete doomed;
    QVERIFY(!CNavButton::HoverFlag());
    MovePointerOnto(other);
    other->OnHoverTimer();
    QVERIFY(other->HoverLookDrawn());
    // The point (290, 55) is on the bar but outside the button, which ends at x 239 and y 39. No
    // event is sent: the tick notices by itself that the pointer has left, and the flag is clear
    // for later tests.
    QCursor::setPos(bar.mapToGlobal(QPoint(290, 55)));
    other->OnHoverTimer();
    QVERIFY(!CNavButton::HoverFlag());
}

void SplashNavBarTest::disabledButtonShowsActiveImageOnWindowColourInBold()
{
    QWidget bar;
    auto* button = new CNavButton(&bar);
    button->setGeometry(0, 0, 120, 40);
    // Seven wide letters give enough text pixels for the count at the end to tell light text from
    // dark.
    button->setText(QStringLiteral("WWWWWWW"));
    button->SetImages(NavActiveImageID(2), NavNormalImageID(2));
    button->setFocusPolicy(Qt::NoFocus); // focus would draw the active look too
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const QColor window = button->palette().color(QPalette::Base);
    const QColor face = button->palette().color(QPalette::Button);

    const QImage normal = button->grab().toImage();
    // The pixel (3, 3) lies inside the edge and shows the background. It is read in all three
    // looks: face colour when normal or pressed, window colour when disabled.
    QCOMPARE(normal.pixelColor(3, 3), face);

    // Pressed: the face colour, the active picture, the text light.
    button->setDown(true);
    const QImage pressed = button->grab().toImage();
    QCOMPARE(pressed.pixelColor(3, 3), face);
    QVERIFY(pressed != normal); // active picture instead of the normal one
    button->setDown(false);

    button->setEnabled(false);
    const QImage disabled = button->grab().toImage();
    QCOMPARE(disabled.pixelColor(3, 3), window);
    // The pressed text is light and adds few dark pixels, so the dark bold text of the disabled
    // button must give a higher count.
    QVERIFY(DarkTextPixels(disabled) > DarkTextPixels(pressed));
}

void SplashNavBarTest::addControlCreatesEachClassInPlaceOfItsButton_data()
{
    // Each row names the class asked for, the class of the widget that is really made, and whether
    // its text is checked. Several names lead to the same Qt widget, such as CEdit to QLineEdit.
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("expectedClass");
    QTest::addColumn<bool>("takesText");
    QTest::newRow("combo") << "CComboBox"
                           << "QComboBox" << false;
    QTest::newRow("flat combo") << "CCJFlatComboBox"
                                << "QComboBox" << false;
    QTest::newRow("edit") << "CEdit"
                          << "QLineEdit" << false;
    QTest::newRow("button") << "CButton"
                            << "QPushButton" << true;
    QTest::newRow("flat button") << "CCJFlatButton"
                                 << "QPushButton" << true;
    QTest::newRow("navigation button") << "CNavButton"
                                       << "CNavButton" << true;
    QTest::newRow("static") << "CStatic"
                            << "QLabel" << true;
    QTest::newRow("registered class") << "CTestGauge"
                                      << "CTestGauge" << false;
}

void SplashNavBarTest::addControlCreatesEachClassInPlaceOfItsButton()
{
    QFETCH(QString, className);
    QFETCH(QString, expectedClass);
    QFETCH(bool, takesText);
    // The name "CTestGauge" can be looked up once this has run. The test runs once per row, so the
    // same class is registered again each time.
    CQVNavBar::RegisterControlClass(&CTestGauge::staticMetaObject);
    QMainWindow frame;
    auto* bar = new CQVNavBar(&frame);
    frame.addToolBar(bar);
    // Set before the control is added, because the control takes over the bar's font; the size of
    // 13 is there to be recognised.
    QFont barFont(QStringLiteral("Sans Serif"), 13);
    bar->setFont(barFont);
    // Three buttons, so that the one replaced has a neighbour on each side and a control put at
    // the end of the bar would be noticed.
    bar->AddButton(32783, QStringLiteral("first"));
    QAction* second = bar->AddButton(32784, QStringLiteral("second"));
    bar->AddButton(32785, QStringLiteral("third"));
    // The action may be deleted when its button is replaced. The QPointer is then null instead of
    // dangling, and the later search through the bar's actions still works.
    QPointer<QAction> replaced = second;

    // The control goes in place of button 32784. The last two arguments, 3 and 2, shift it from
    // the top left of its item, which the check of its position relies on.
    QPointer<QWidget> control = bar->AddControl(
        className.toLatin1().constData(), QStringLiteral("Shell"), QRect(0, 0, 120, 30), 32784, BS_OWNERDRAW, 3, 2);
    QVERIFY(control);
    QCOMPARE(QString(control->metaObject()->className()), expectedClass);
    QVERIFY(bar->isAncestorOf(control));
    QCOMPARE(control->size(), QSize(120, 30));
    QCOMPARE(control->font(), bar->font());
    QCOMPARE(bar->Controls(), QList<QWidget*>{control.data()});
    QCOMPARE(bar->Control(32784), control.data());
    if (takesText)
        QCOMPARE(control->property("text").toString(), QString("Shell"));

    // The control stands where the button was, between its neighbours, at
    // the offsets from the item's top left.
    QVERIFY(!bar->actions().contains(replaced.data()));
    // The number of actions stays at 3 because the control's own action takes the place of the old
    // one. It stands at index 1 and carries the same number, 32784.
    QCOMPARE(bar->actions().size(), 3);
    QCOMPARE(bar->actions().at(1)->data().toInt(), 32784);
    // The layout gives the items their places when the window is shown, so positions are checked
    // after this and not before.
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The control sits inside a holder widget that fills the place in the bar. Its own position is
    // relative to that holder, while the holder is what is compared with the neighbouring buttons.
    QWidget* item = control->parentWidget();
    QCOMPARE(control->pos(), QPoint(3, 2));
    QVERIFY(item->geometry().left() > bar->widgetForAction(bar->actions().at(0))->geometry().left());
    QVERIFY(item->geometry().right() < bar->widgetForAction(bar->actions().at(2))->geometry().left());
    QVERIFY(control->isVisible());

    // The bar owns its controls.
    delete bar;
    QVERIFY(control.isNull());
}

void SplashNavBarTest::addDataEditPlacesTheCallersControlAtTheItemsCorner()
{
    CQVNavBar bar;
    bar.AddButton(32940);
    bar.AddButton(32941);
    // Nothing made: the button stays.
    QCOMPARE(bar.AddDataEdit(QRect(0, 0, 80, 22), 32940, {}), static_cast<QWidget*>(nullptr));
    // A function that makes nothing is treated like the empty one above: the result is null and
    // button 32940 keeps its place.
    QCOMPARE(bar.AddDataEdit(QRect(0, 0, 80, 22), 32940, [](QWidget*, const QRect&) { return nullptr; }),
        static_cast<QWidget*>(nullptr));
    QVERIFY(bar.ButtonAction(32940));
    QCOMPARE(bar.actions().size(), 2);
    // The caller's control, of the rectangle's size, at the item's corner in
    // its own font; the button's place is taken.
    QFont own("DejaVu Sans Mono", 13);
    QRect given;
    // Just the size of the rectangle counts. The origin (30, 5) is dropped and the function is
    // given (0, 0, 80, 22), which is relative to the parent it has to use.
    QWidget* edit = bar.AddDataEdit(QRect(30, 5, 80, 22), 32940, [&](QWidget* parent, const QRect& rect) {
        given = rect;
        auto* e = new QLineEdit(parent);
        e->setFont(own);
        e->setGeometry(rect);
        return e;
    });
    QVERIFY(qobject_cast<QLineEdit*>(edit));
    QCOMPARE(given, QRect(0, 0, 80, 22));
    QCOMPARE(edit->pos(), QPoint(0, 0));
    // Unlike a control made by AddControl, this one keeps the font the caller gave it.
    QCOMPARE(edit->font().family(), own.family());
    QCOMPARE(bar.Control(32940), edit);
    QCOMPARE(bar.actions().size(), 2);
    QCOMPARE(edit->parentWidget()->width(), 80);
}

void SplashNavBarTest::addControlWithUnknownClassCreatesNothing()
{
    CQVNavBar bar;
    bar.AddButton(32783);
    // The class is looked up before the button is touched: with an unknown name the result is null
    // and the bar stays as it was.
    QCOMPARE(bar.AddControl("CNoSuchControl", QString(), QRect(0, 0, 50, 20), 32783, 0, 0, 0),
        static_cast<QWidget*>(nullptr));
    QVERIFY(bar.Controls().isEmpty());
    QVERIFY(bar.ButtonAction(32783));
    QCOMPARE(bar.actions().size(), 1);
    // A class given by its meta-object needs no registration.
    QVERIFY(!CQVNavBar::FindControlClass("CTestDial"));
    // Passing the meta-object skips the lookup by name, which has just failed for this class. The
    // dial then takes the place of button 32783.
    QWidget* dial = bar.AddControl(&CTestDial::staticMetaObject, QString(), QRect(0, 0, 50, 20), 32783, 0);
    QVERIFY(qobject_cast<CTestDial*>(dial));
    // A class without a constructor the bar can call is not created.
    QCOMPARE(bar.AddControl(&QProgressBar::staticMetaObject, QString(), QRect(0, 0, 50, 20), 32784, 0),
        static_cast<QWidget*>(nullptr));
    // The failed attempt with QProgressBar, whose constructor is not invokable, has left no entry
    // behind.
    QCOMPARE(bar.Controls(), QList<QWidget*>{dial});

    // A module text with "&" shows it, and makes no keyboard shortcut.
    auto* module = qobject_cast<CNavButton*>(
        bar.AddControl("CNavButton", QStringLiteral("Project & Site"), QRect(0, 0, 120, 30), 32785, BS_OWNERDRAW));
    // The bar has no button 32785, and the control is made all the same; a button to replace is
    // not required.
    QVERIFY(module);
    QCOMPARE(module->text(), QString("Project & Site"));
    // Qt's buttons take "&" as the mark of a shortcut letter, so the text has to be stored in a
    // way that still reads back with a single "&".
    QVERIFY(module->shortcut().isEmpty());
}

void SplashNavBarTest::shellPicturesLoadAtTheirSizes()
{
    struct Expected
    {
        int id;
        QSize size;
    };
    // The tool bar picture is a strip with 16 pixels for each command: 18 commands make it 288 by
    // 16. The image lists are strips too, with two pictures of 16 by 16.
    std::vector<Expected> expected = {{kSplashBitmapID, kSplashSize}, {kAboutBitmapID, QSize(488, 190)},
        {kMainToolBarBitmapID, QSize(16 * int(ToolBarCommands().size()), 16)}, {kProjectTabsImageListID, QSize(32, 16)},
        {kResultsTreesImageListID, QSize(32, 16)}};
    for (int id = kFirstNavImageID; id <= kLastNavImageID; ++id)
        expected.push_back({id, kNavImageSize});
    for (const Expected& e : expected) {
        const QImage image = talvane::LoadBitmapResource(e.id);
        // The number is printed on failure, as the loop would not otherwise tell which picture was
        // at fault.
        QVERIFY2(!image.isNull(), qPrintable(QString::number(e.id)));
        QCOMPARE(image.size(), e.size);
        QVERIFY2(DistinctColours(image) > 3, qPrintable(QString::number(e.id)));
    }
    // Each module's two images differ, and no two modules look alike.
    QSet<QByteArray> seen;
    for (int id = kFirstNavImageID; id <= kLastNavImageID; ++id) {
        const QImage image = talvane::LoadBitmapResource(id);
        // The set drops equal entries, so its size matches the number of pictures only if all of
        // them differ. The bytes are copied into the QByteArray, which must outlive the image.
        seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes())));
    }
    QCOMPARE(seen.size(), kLastNavImageID - kFirstNavImageID + 1);
}

void SplashNavBarTest::toolBarIconsAndImageListsLoad()
{
    QCOMPARE(ToolBarCommands().size(), std::size_t(18));
    QSet<QByteArray> seen;
    for (int command : ToolBarCommands()) {
        const QIcon icon = ToolBarIcon(command);
        QVERIFY2(!icon.isNull(), qPrintable(QString::number(command)));
        const QImage image = icon.pixmap(16, 16).toImage();
        QCOMPARE(image.size(), QSize(16, 16));
        // The see-through background counts as one colour, so an icon needs at least two more.
        QVERIFY2(DistinctColours(image) > 2, qPrintable(QString::number(command)));
        // The face around the picture is see-through.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes())));
    }
    QCOMPARE(seen.size(), int(ToolBarCommands().size()));
    // A number that is no tool bar command gives a null icon.
    QVERIFY(ToolBarIcon(12345).isNull());

    for (int list : {kProjectTabsImageListID, kResultsTreesImageListID}) {
        for (int index : {0, 1}) {
            const QImage image = ImageListImage(list, index);
            QCOMPARE(image.size(), QSize(16, 16));
            QCOMPARE(qAlpha(image.pixel(0, 15)), 0); // the mask colour
            QVERIFY(DistinctColours(image) > 2);
        }
        // Each list holds the indices 0 and 1, so 2 is one past the end and gives a null image.
        QVERIFY(ImageListImage(list, 2).isNull());
    }
}

// Q_OBJECT classes declared in a .cpp file need their generated .moc file included after them, or
// the program does not link.
QTEST_MAIN(SplashNavBarTest)
#include "SplashNavBarTest.moc"
