// The hourly report block dialog offscreen on the office test building.
#include "talvane/components/ComponentText.h"
#include "talvane/components/DlgHourlyReportBlock.h"
#include "talvane/components/HourlyReports.h"
#include "talvane/propscreens/BoundControls.h"
#include "talvane/services/DisplayState.h"

#include "talvane/components/tests/HourlyFixture.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace talvane::components;

namespace {

// Returns the first exact match or null. The check lists put a blank before each name, so callers
// pass texts such as " Unused" with it.
QListWidgetItem* itemNamed(QListWidget* list, const QString& text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
}

// Searches all levels, so it finds a block whether it stands at the top or under a report. For a
// block shown under several reports it returns just one of the items.
QTreeWidgetItem* treeItem(QTreeWidget* tree, const QString& text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

// Counts the list entries stored in the model, so the tests can tell a real write from a change
// that only shows in the widget.
int listSize(int command, int keyword, int reference)
{
    return BDLArrayOrListMaxOrNumDefined(command, keyword, reference, 0, 0, 0, 0);
}

} // namespace

class HourlyReportDialogTest : public QObject
{
    Q_OBJECT
private slots:
    // Only builds the office. Each test loads it itself, because one of them needs it without the
    // hourly components.
    void init() { office = std::make_unique<propscreens_test::OfficeScreens>(); }
    void cleanup() { office.reset(); }
    void withoutReportsOrBlocksNothingCanBeDeletedOrShown();
    void aBlockUsedByTwoReportsShowsUnderBoth();
    void clearingTheLastVariableIsRefusedAndTheCheckComesBack();
    void aGlobalTypeHidesTheComponentsAndResetsTheVariables();
    void theSeparatorIsNeverWritten();
    void aNewNameShowsInTheTree();
    void aSpaceBlockShowsTheShippedVariableNames();

private:
    std::unique_ptr<propscreens_test::OfficeScreens> office;
};

void HourlyReportDialogTest::withoutReportsOrBlocksNothingCanBeDeletedOrShown()
{
    // The false leaves out the added reports and blocks, so the tree starts empty and the current
    // kind is 0.
    QVERIFY(hourly_test::loadHourlyOffice(*office, false));
    CDlgHourlyReportBlock dialog(true, nullptr, false);
    QCOMPARE(dialog.CurrentKind(), 0);
    QVERIFY(!dialog.DeleteButton()->isEnabled());
    QVERIFY(!dialog.NewReportButton()->isEnabled());
    // With no block in the model, creating a block is the one action on offer; a new report and a
    // deletion are both disabled.
    QVERIFY(dialog.NewBlockButton()->isEnabled());
    QVERIFY(!dialog.HasFieldControls());
    QCOMPARE(dialog.Tree()->topLevelItemCount(), 0);
}

void HourlyReportDialogTest::aBlockUsedByTwoReportsShowsUnderBoth()
{
    QVERIFY(hourly_test::loadHourlyOffice(*office));
    CDlgHourlyReportBlock dialog(true, nullptr, false);
    QCOMPARE(dialog.CurrentKind(), kHourlyReportCommand);
    QVERIFY(dialog.DeleteButton()->isEnabled());
    QVERIFY(dialog.BlockList());
    const auto shared = dialog.Tree()->findItems("Shared", Qt::MatchExactly | Qt::MatchRecursive);
    // One block gives two tree items, and the loop below checks that both hang under a report and
    // none stands at the top.
    QCOMPARE(shared.size(), 2);
    for (QTreeWidgetItem* item : shared)
        QVERIFY(item->parent());
    // Choosing a block shows its fields in place of the report's.
    dialog.Tree()->setCurrentItem(treeItem(dialog.Tree(), "Globals"));
    QCOMPARE(dialog.CurrentKind(), kReportBlockCommand);
    // The accessors return null for fields of the kind that is not shown. Pointers to the field
    // controls should be fetched again after the tree selection changes.
    QVERIFY(!dialog.BlockList());
    QVERIFY(dialog.VariableList());
    QCOMPARE(dialog.DeleteButton()->text().toStdString(), UIText(26, 5));
}

void HourlyReportDialogTest::clearingTheLastVariableIsRefusedAndTheCheckComesBack()
{
    QVERIFY(hourly_test::loadHourlyOffice(*office));
    CDlgHourlyReportBlock dialog(false, nullptr, false);
    // "Globals" lists variable 3 alone, which the small table names "Wind speed", so clearing it
    // would leave the block empty.
    dialog.Tree()->setCurrentItem(treeItem(dialog.Tree(), "Globals"));
    QListWidgetItem* wind = itemNamed(dialog.VariableList(), " Wind speed");
    QVERIFY(wind);
    QCOMPARE(wind->checkState(), Qt::Checked);
    wind->setCheckState(Qt::Unchecked);
    // The message comes while the check state is being set, so it can be counted without waiting.
    QCOMPARE(office->boxes.size(), std::size_t(1));
    QCOMPARE(office->boxes.front(), UIText(26, 14));
    // Runs the event loop until the check is back, and looks the item up again each time, since a
    // refilled list would leave the earlier pointer dangling.
    QTRY_VERIFY(itemNamed(dialog.VariableList(), " Wind speed") &&
        itemNamed(dialog.VariableList(), " Wind speed")->checkState() == Qt::Checked);
    QCOMPARE(listSize(kReportBlockCommand, HourlyKeywords().variableList, dialog.ShownReference()), 1);
}

void HourlyReportDialogTest::aGlobalTypeHidesTheComponentsAndResetsTheVariables()
{
    QVERIFY(hourly_test::loadHourlyOffice(*office));
    CDlgHourlyReportBlock dialog(false, nullptr, false);
    // The dialog must be shown here because isVisible() is false for every control of an unshown
    // window.
    dialog.show();
    dialog.Tree()->setCurrentItem(treeItem(dialog.Tree(), "Space Temps"));
    QVERIFY(dialog.ComponentCombo()->isVisible());
    QCOMPARE(dialog.ComponentCombo()->currentText(), QString("Office 2"));
    const int global = dialog.VariableTypeCombo()->findText("GLOBAL");
    QVERIFY(global >= 0);
    dialog.VariableTypeCombo()->setCurrentIndex(global);
    // QComboBox reports a choice through activated() only when the user makes it, so the test
    // calls the handler itself after moving the index.
    dialog.OnVariableTypeChosen(global);
    QVERIFY(!dialog.ComponentCombo()->isVisible());
    QListWidget* list = dialog.VariableList();
    QVERIFY(list->count() > 0);
    // The block held variables 8 and 6 of a space, which mean nothing for the global family. The
    // list goes back to variable 1, "Dry-bulb", and the loop below checks that nothing else stays
    // checked.
    QCOMPARE(list->item(0)->text(), QString(" Dry-bulb"));
    QCOMPARE(list->item(0)->checkState(), Qt::Checked);
    for (int i = 1; i < list->count(); ++i)
        QVERIFY(list->item(i)->checkState() != Qt::Checked);
}

void HourlyReportDialogTest::theSeparatorIsNeverWritten()
{
    QVERIFY(hourly_test::loadHourlyOffice(*office));
    CDlgHourlyReportBlock dialog(true, nullptr, false);
    dialog.Tree()->setCurrentItem(treeItem(dialog.Tree(), "Hourly B"));
    QListWidget* blocks = dialog.BlockList();
    QVERIFY(blocks);
    QListWidgetItem* separator = itemNamed(blocks, kReportBlockSeparator);
    QVERIFY(separator);
    QVERIFY(!(separator->flags() & Qt::ItemIsUserCheckable));
    const int keyword = HourlyKeywords().reportBlocks;
    const int report = dialog.ShownReference();
    // The separator cannot be checked by hand, so the handler is called directly to show that it
    // ignores the item. The report keeps its single block, "Shared".
    dialog.OnBlockCheckChange(separator);
    QCOMPARE(listSize(kHourlyReportCommand, keyword, report), 1);
    // A real block checked in is written, and the tree shows it under the report.
    QListWidgetItem* unused = itemNamed(blocks, " Unused");
    QVERIFY(unused);
    unused->setCheckState(Qt::Checked);
    // The model is written at once, so the count needs no waiting; the tree follows through the
    // event loop and is polled below.
    QCOMPARE(listSize(kHourlyReportCommand, keyword, report), 2);
    QTRY_VERIFY(treeItem(dialog.Tree(), "Unused") && treeItem(dialog.Tree(), "Unused")->parent());
}

void HourlyReportDialogTest::aNewNameShowsInTheTree()
{
    QVERIFY(hourly_test::loadHourlyOffice(*office));
    SetEnforceInterfaceMode(0); // detailed edits allowed without a project
    CDlgHourlyReportBlock dialog(false, nullptr, false);
    dialog.show();
    dialog.Tree()->setCurrentItem(treeItem(dialog.Tree(), "Unused"));
    // The edit is found by its object name, since the dialog is not asked for it through an
    // accessor.
    auto* name = dialog.findChild<CQVCtrlEdit*>("edit31908");
    QVERIFY(name);
    QCOMPARE(name->text(), QString("Unused"));
    name->setFocus();
    name->setText("Spare");
    name->setModified(true);
    // Typing is imitated by setting the text and the modified mark in both the widget and its
    // model, then committing by hand. A result other than 0 means that the name was taken.
    name->Model().modified = true;
    name->Model().text = "Spare";
    QVERIFY(name->CommitValue() != 0);
    QTRY_VERIFY(treeItem(dialog.Tree(), "Spare"));
    QVERIFY(!treeItem(dialog.Tree(), "Unused"));
    // The renamed block must stay selected after the tree is refreshed.
    QCOMPARE(dialog.Tree()->currentItem()->text(0), QString("Spare"));
    // The mode is not part of the office object, so it is set back here for the tests that follow.
    SetEnforceInterfaceMode(1);
}

void HourlyReportDialogTest::aSpaceBlockShowsTheShippedVariableNames()
{
    QVERIFY(hourly_test::loadHourlyOffice(*office));
    // Has to follow loadHourlyOffice(), which loads the small table that this one replaces, and to
    // precede the dialog, which fills its lists from the table.
    QVERIFY(hourly_test::loadShippedSeries(office->dir.path() / "engine"));
    CDlgHourlyReportBlock dialog(false, nullptr, false);
    dialog.show();
    dialog.Tree()->setCurrentItem(treeItem(dialog.Tree(), "Space Temps"));
    QListWidget* list = dialog.VariableList();
    QVERIFY(list);
    QListWidgetItem* heating = itemNamed(list, " Heating load (kW)");
    QVERIFY(heating);
    QCOMPARE(heating->checkState(), Qt::Unchecked);
    // The shipped table has no name for variable 8, but the block uses it, so it is listed by
    // number.
    QVERIFY(itemNamed(list, " Variable 8"));
    heating->setCheckState(Qt::Checked);
    // Once checked, the variable moves to the top, ahead of the chosen ones that have no name. The
    // list is fetched anew on each try because it is filled again.
    QTRY_VERIFY(dialog.VariableList() && dialog.VariableList()->item(0)->text() == " Heating load (kW)" &&
        dialog.VariableList()->item(0)->checkState() == Qt::Checked);
    // The stored list now holds the original 8 and 6 and the added heating load.
    QCOMPARE(listSize(kReportBlockCommand, HourlyKeywords().variableList, dialog.ShownReference()), 3);
}

QTEST_MAIN(HourlyReportDialogTest)
#include "HourlyReportDialogTest.moc"
