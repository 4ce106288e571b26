// The action buttons: which exist and where, what a click posts, and the
// scroll range of a narrow bar.
#include "talvane/workspace/ViewActionButtons.h"

#include "common/UIStringData.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/uikit/BitmapResources.h"
#include "talvane/uikit/ButtonAction.h"
#include "talvane/uikit/ScreenMetrics.h"

#include <QScrollBar>
#include <QStyle>
#include <QtTest>

#include <vector>

using namespace talvane;
using namespace talvane::workspace;

namespace {

// Stands for the frame: records the messages posted to it.
class Recorder : public QObject
{
public:
    // Registers a handler for the message of every row of the button table, so whichever button
    // posts, its message lands in received. Only the message number and lParam are kept; wParam is
    // dropped.
    Recorder()
    {
        for (const ActionButtonDef& b : ActionButtonTable())
            m_messages.on(b.message, [this, m = b.message](quintptr, qintptr l) {
                received.push_back({m, l});
                return qintptr(1);
            });
    }
    std::vector<std::pair<unsigned, qintptr>> received;

protected:
    // The message map gets the first look at every event. What it doesn't handle goes on to
    // QObject, so ordinary events keep working.
    bool event(QEvent* e) override { return m_messages.dispatch(e) || QObject::event(e); }

private:
    MessageMap m_messages;
};

} // namespace

// QtTest runs the private slots in the order they are declared, with initTestCase before all of
// them. Each test builds its own views, so no button state carries over from one to the next.
class ViewActionButtonsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void buttonsStackWithTheirGaps();
    void clickPostsOnceUntilEnabledAgain();
    void narrowBarScrollsWideBarDoesNot();
    void picturesAreRegistered();
};

void ViewActionButtonsTest::initTestCase()
{
    QApplication::setStyle("Fusion");
    // The pixel positions below hold only for this text size, so it is set before any view is
    // built.
    SetScreenTextMetrics({7, 16});
    QCOMPARE(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
}

void ViewActionButtonsTest::buttonsStackWithTheirGaps()
{
    // Text height 16: buttons 50 high, 2 apart, gaps of 12.
    CViewActionButtons all(ActionButtonOptions{true, true, true});
    all.resize(300, 600);
    // Each top is the one before plus 52 (50 high, 2 apart), plus 12 where a group starts: 12, 12
    // + 52 = 64, 64 + 52 + 12 = 128, 128 + 52 = 180, 180 + 52 + 12 = 244, 244 + 52 = 296.
    const std::vector<std::pair<int, int>> tops = {{kButtonBuildingWizard, 12}, {kButtonEEMWizard, 64},
        {kButtonSimulate, 128}, {kButtonCompliance, 180}, {kButtonResults, 244}, {kButtonComplianceReport, 296}};
    for (const auto& [id, top] : tops) {
        QVERIFY(all.Button(id));
        QCOMPARE(all.Button(id)->geometry().top(), top);
        QCOMPARE(all.Button(id)->height(), 50);
        QCOMPARE(all.Button(id)->x(), 7);
    }
    QCOMPARE(all.Button(kButtonSimulate)->GetCaption(), QString("Perform Simulation"));
    QCOMPARE(all.Button(kButtonSimulate)->GetAlternativeCaption(), QString("Simulate"));
    // The last button's top, its height with the spacing, and 5 more below: 353.
    QCOMPARE(all.ContentHeight(), 296 + 52 + 5);

    // Without the wizards the simulate button moves up by the two buttons
    // and keeps its own gap; without compliance its partners go too.
    CViewActionButtons noWizards(ActionButtonOptions{false, true, true});
    QVERIFY(!noWizards.Button(kButtonBuildingWizard));
    QVERIFY(!noWizards.Button(kButtonEEMWizard));
    // Two buttons less is 2 × 52 = 104, so simulate moves from 128 to 24. Both gaps of 12 stay,
    // also the one in front of the missing wizards.
    QCOMPARE(noWizards.Button(kButtonSimulate)->y(), 12 + 12);
    CViewActionButtons neither(ActionButtonOptions{false, false, true});
    QVERIFY(!neither.Button(kButtonCompliance));
    QVERIFY(!neither.Button(kButtonComplianceReport));
    QCOMPARE(neither.Button(kButtonResults)->y(), 24 + 52 + 12);
}

void ViewActionButtonsTest::clickPostsOnceUntilEnabledAgain()
{
    Recorder frame;
    CViewActionButtons view(ActionButtonOptions{true, true, true});
    view.SetMessageTarget(&frame);
    view.resize(300, 600);
    view.show();
    // The mouse clicks below go to a button in a real window, so the view has to be on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    CButtonAction* simulate = view.Button(kButtonSimulate);
    QTest::mouseClick(simulate, Qt::LeftButton);
    // Checked before any event is processed: the click itself disables the button, not the
    // handling of the message.
    QVERIFY(!view.IsButtonEnabled(kButtonSimulate));
    // A second click while the action runs posts nothing.
    QTest::mouseClick(simulate, Qt::LeftButton);
    // Calls the handler directly, past the button widget, so the handler too must refuse while the
    // button is disabled.
    view.OnButtonClicked(kButtonSimulate);
    // Clicks post their messages, so nothing reaches the recorder until the event queue runs.
    QCoreApplication::processEvents();
    QCOMPARE(frame.received.size(), std::size_t(1));
    QCOMPARE(frame.received[0].first, msg::kPerformSimulation);

    // The frame enables it again; the next click posts again.
    QVERIFY(view.EnableButton(kButtonSimulate, true));
    // EnableButton tells whether the state changed: true the first time, false when the button is
    // already enabled.
    QVERIFY(!view.EnableButton(kButtonSimulate, true));
    view.OnButtonClicked(kButtonSimulate);
    QCoreApplication::processEvents();
    QCOMPARE(frame.received.size(), std::size_t(2));

    // Each button posts its own message; a missing button is no change.
    frame.received.clear();
    // Simulate is disabled again by the click above, but the state is kept per button, so these
    // three still post.
    for (int id : {kButtonCompliance, kButtonResults, kButtonComplianceReport})
        view.OnButtonClicked(id);
    QCoreApplication::processEvents();
    QCOMPARE(frame.received,
        (std::vector<std::pair<unsigned, qintptr>>{
            {msg::kPerformCompliance, 0}, {msg::kResultsOutputMode, 0}, {msg::kShowComplianceReport, 0}}));
    // No button has this id, so the call answers false, as it does for a button already in the
    // wanted state.
    QVERIFY(!view.EnableButton(4711, true));

    // The wizards are not there yet: their buttons cannot be clicked.
    QVERIFY(!view.IsButtonEnabled(kButtonBuildingWizard));
    view.OnButtonClicked(kButtonBuildingWizard);
    QCoreApplication::processEvents();
    // Still the three messages from the loop above, as the list was not cleared; the wizard added
    // none.
    QCOMPARE(frame.received.size(), std::size_t(3));
}

void ViewActionButtonsTest::narrowBarScrollsWideBarDoesNot()
{
    CViewActionButtons view(ActionButtonOptions{true, true, true});
    // Asked of the view's own style, since the scroll bar width depends on the style in use.
    const int extent = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    const int minimum = 80; // 80 × 7 / 7
    QCOMPARE(view.MinimumContentWidth(), minimum);
    view.resize(60, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Below the minimum width the range stops shrinking with the window: it stays at the 80 of
    // content plus the scroll bar and 4, although the view is only 60 wide.
    QCOMPARE(view.ScrollTotalSize().width(), extent + 4 + minimum);
    QCOMPARE(view.ScrollTotalSize().height(), extent + 4 + view.ContentHeight());
    QVERIFY(view.horizontalScrollBar()->maximum() > 0);
    QVERIFY(view.verticalScrollBar()->maximum() > 0);

    view.resize(400, 800);
    QCoreApplication::processEvents();
    // With room to spare the range follows the window instead of the content, which leaves nothing
    // to scroll in either direction.
    QCOMPARE(view.ScrollTotalSize(), QSize(400 - 4 - extent, 800 - 4 - extent));
    QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
    QCOMPARE(view.verticalScrollBar()->maximum(), 0);
    // The buttons follow the width.
    QCOMPARE(view.Button(kButtonSimulate)->geometry().right(), 400 - 14 + 4 - 1);
}

void ViewActionButtonsTest::picturesAreRegistered()
{
    RegisterActionButtonBitmaps();
    for (int id = 511; id <= 522; ++id) {
        const QImage picture = LoadBitmapResource(id);
        // The id goes into the failure text, because the line alone would not tell which picture
        // of the loop is missing.
        QVERIFY2(!picture.isNull(), qPrintable(QString::number(id)));
        QCOMPARE(picture.size(), QSize(32, 32));
    }
    // Lit and normal pictures differ.
    QVERIFY(LoadBitmapResource(515) != LoadBitmapResource(516));
}

// The test class is declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(ViewActionButtonsTest)
#include "ViewActionButtonsTest.moc"
