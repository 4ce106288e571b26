// The rule-error list dialog on the offscreen platform.
#include "talvane/propscreens/ErrorListDlg.h"

#include "common/MessageBox.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <vector>

using talvane::propscreens::ErrorTable;
using talvane::propscreens::ErrorTarget;
using talvane::propscreens::ErrorValue;

namespace {

// Code, message, no-navigate flag, database ID, severity, reference.
ErrorTable sampleErrors()
{
    // Rows 0 and 3 can be navigated to. Row 1 has an item but its flag is set, and row 2 has no
    // database ID, so the two reasons for refusing are kept apart.
    ErrorTable table;
    table.AppendRow({101, "Wall area is below the minimum allowed.", 0, 80001000, 7, 3});
    table.AppendRow({102, "The rule set has no default for this property.", 1, 80002000, 7, 4});
    table.AppendRow({103, "Roof azimuth out of range.", 0, 0, 7, 2});
    table.AppendRow({104, "Window height exceeds the wall height.", 0, 81003000, 7, 5});
    return table;
}

} // namespace

// Each test builds its own dialog from a fresh table. Where navigating could bring up a message
// box, a scoped handler is installed first, since a real box would wait for a user. Qt Test finds
// the tests because they are private slots.
class ErrorListDlgTest : public QObject
{
    Q_OBJECT
private slots:
    void showsTheRowsInSizedColumns();
    void navigateFollowsTheSelectedRow();
    void threeColumnsKeepTheHiddenFields();
    void anItemWithoutAPropertyScreenIsNamedInABox();
    void anEmptyListNeverNavigates();
};

void ErrorListDlgTest::showsTheRowsInSizedColumns()
{
    CErrorListDlg dlg(sampleErrors());
    QCOMPARE(dlg.windowTitle(), QString("Rules Evaluation Error List"));
    QTreeWidget* list = dlg.List();
    QCOMPARE(list->columnCount(), 2);
    QCOMPARE(list->headerItem()->text(0), QString("Error Code"));
    QCOMPARE(list->headerItem()->text(1), QString("Message"));
    QCOMPARE(list->topLevelItemCount(), 4);
    QCOMPARE(list->topLevelItem(0)->text(0), QString("101"));
    QCOMPARE(list->topLevelItem(3)->text(1), QString("Window height exceeds the wall height."));
    const QFontMetrics metrics(list->font());
    // The widest text decides the width: the title here, as the codes have three digits, and the
    // longest message in the next check. The 20 pixels are the margin expected beyond the text.
    QVERIFY(list->columnWidth(0) >= metrics.horizontalAdvance("Error Code") + 20);
    QVERIFY(list->columnWidth(1) >= metrics.horizontalAdvance("The rule set has no default for this property.") + 20);
    QCOMPARE(dlg.NavigateButton()->text(), QString("&Navigate to Selected Error"));
    // Nothing is selected at the start, so there is no row to navigate to.
    QVERIFY(!dlg.NavigateButton()->isEnabled());
    QCOMPARE(dlg.SelectedRow(), -1);
}

void ErrorListDlgTest::navigateFollowsTheSelectedRow()
{
    CErrorListDlg dlg(sampleErrors());
    std::vector<std::pair<long, long>> opened;
    // Returning true tells the dialog that a screen was opened. A parent other than the dialog
    // gives false, which would lead to the message box instead.
    dlg.SetPropertyScreenHook([&](const ErrorTarget& t, QWidget* parent) {
        opened.emplace_back(t.databaseID, t.reference);
        return parent == &dlg;
    });
    QSignalSpy requested(&dlg, &CErrorListDlg::navigateRequested);
    talvane::common::ScopedMessageBoxHandler noBox([](const MessageBoxRequest& r) -> int {
        qWarning("unexpected box: %s", r.text.c_str());
        return reply::kOk;
    });

    // Row: can navigate. Flag set, no database ID: selectable, not navigable.
    const std::pair<int, bool> rows[] = {{1, false}, {0, true}, {2, false}, {3, true}, {1, false}};
    for (auto [r, navigable] : rows) {
        dlg.List()->setCurrentItem(dlg.List()->topLevelItem(r));
        QCOMPARE(dlg.SelectedRow(), r);
        QCOMPARE(dlg.NavigateButton()->isEnabled(), navigable);
    }
    // A disabled button may still be triggered (keyboard, a caller): nothing happens.
    dlg.OnNavigate();
    QVERIFY(opened.empty());

    dlg.List()->setCurrentItem(dlg.List()->topLevelItem(3));
    // Goes through the button itself, and so also checks that its click is connected to the
    // navigation.
    QTest::mouseClick(dlg.NavigateButton(), Qt::LeftButton);
    QCOMPARE(opened.size(), std::size_t(1));
    QCOMPARE(opened[0], (std::pair<long, long>(81003000, 5)));
    QCOMPARE(requested.count(), 1);
    // The signal carries the database ID; the reference reaches only the hook.
    QCOMPARE(requested[0][0].value<long>(), 81003000L);
}

void ErrorListDlgTest::threeColumnsKeepTheHiddenFields()
{
    CHeaderInfo columns;
    columns.AddColumn("Code", 40);
    columns.AddColumn("Message", 200);
    // The third column shows the flag field, which the dialog also reads to decide whether a row
    // can be navigated to.
    columns.AddColumn("No Navigation", 40);
    CErrorListDlg dlg(sampleErrors(), &columns);
    QCOMPARE(dlg.List()->columnCount(), 3);
    QCOMPARE(dlg.List()->topLevelItem(1)->text(2), QString("1"));
    // The same answers as with two columns: showing the flag must not shift where the item is
    // read.
    for (auto [r, navigable] : {std::pair{0, true}, {1, false}, {2, false}, {3, true}}) {
        dlg.List()->setCurrentItem(dlg.List()->topLevelItem(r));
        QCOMPARE(dlg.NavigateButton()->isEnabled(), navigable);
    }
}

void ErrorListDlgTest::anItemWithoutAPropertyScreenIsNamedInABox()
{
    std::vector<MessageBoxRequest> shown;
    talvane::common::ScopedMessageBoxHandler answer([&](const MessageBoxRequest& r) {
        shown.push_back(r);
        return reply::kOk;
    });
    // Without a hook, and with a hook that opens nothing, the outcome must be the same single box.
    for (bool withHook : {false, true}) {
        shown.clear();
        CErrorListDlg dlg(sampleErrors());
        if (withHook)
            dlg.SetPropertyScreenHook([](const ErrorTarget&, QWidget*) { return false; });
        dlg.List()->setCurrentItem(dlg.List()->topLevelItem(0));
        dlg.OnNavigate();
        QCOMPARE(shown.size(), std::size_t(1));
        // Only the separator is looked for, so the test does not rest on the names found for the
        // item.
        QVERIFY2(shown[0].text.find("  ->  ") != std::string::npos, shown[0].text.c_str());
        // The mask takes the button bits out of the flags, so an icon or other option does not
        // matter.
        QCOMPARE(shown[0].flags & mbox::kButtonsMask, mbox::kOk);
    }
}

void ErrorListDlgTest::anEmptyListNeverNavigates()
{
    int boxes = 0;
    // The comma expression counts the box and then yields the answer to return.
    talvane::common::ScopedMessageBoxHandler answer([&](const MessageBoxRequest&) { return ++boxes, reply::kOk; });
    CErrorListDlg dlg(ErrorTable{});
    QCOMPARE(dlg.List()->topLevelItemCount(), 0);
    QVERIFY(!dlg.NavigateButton()->isEnabled());
    // Called directly, since a click on the disabled button would not get this far. With no row
    // selected it must return without a box.
    dlg.OnNavigate();
    QCOMPARE(boxes, 0);
}

QTEST_MAIN(ErrorListDlgTest)
#include "ErrorListDlgTest.moc"
