/*
 * Drives the start dialog through its options, buttons and recent-project list, and reads the
 * outcome from Choice(). The string table is loaded once before the tests, because the dialog
 * takes its texts from it. Each test gets its own scratch folder, where real files are made since
 * the dialog drops recent projects whose file does not exist. Options take effect on Choice() at
 * once, but the entry picked in the recent list is worked out at Confirm(). A small parent window
 * records the messages the dialog sends.
 */
#include "talvane/shell/DlgStartLoad.h"

#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "talvane/services/FrameMessages.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <fstream>

using talvane::testing::TempDir;

namespace {

// A frame that notes the messages sent to it.
class Frame : public QWidget
{
public:
    // Message number and first parameter, in order of arrival; the second parameter is not kept.
    std::vector<std::pair<unsigned, quintptr>> messages;

protected:
    bool event(QEvent* event) override
    {
        // from() gives null for an event that is not a window message, and such events go on to
        // QWidget. A window message is noted and ends here.
        if (const talvane::WindowMessage* m = talvane::WindowMessage::from(event)) {
            messages.emplace_back(m->message(), m->wParam());
            return true;
        }
        return QWidget::event(event);
    }
};

} // namespace

class StartLoadTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempDir> m_dir;

    QString touch(const std::string& name)
    {
        const auto path = m_dir->path() / name;
        // An output stream does not create folders, so for "Office/Office.qv2" the folder Office
        // has to be made first.
        std::filesystem::create_directories(path.parent_path());
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // its path is handed to a dialog.
        std::ofstream(path) << "x";
        return QString::fromStdString(path.string());
    }
    QString base() const { return QString::fromStdString(m_dir->folder()); }

private slots:
    void initTestCase() { QVERIFY(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt")); }
    // Called before each test function and each data row, so no files are carried over from one to
    // the next.
    void init() { m_dir = std::make_unique<TempDir>("startload"); }
    void cleanup() { m_dir.reset(); }

    void textsFromTheStringTable()
    {
        CDlgStartLoad dialog(nullptr, {}, base());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Talvane") + QString::fromUtf8(GetUIString(1, 0)));
        // The comparison above would also hold for an empty string from the table. The program's
        // name has 7 letters, so a longer title proves there was a text to add.
        QVERIFY(dialog.windowTitle().size() > 7);
        const std::pair<int, int> texts[] = {{CDlgStartLoad::kIdRecent, 1}, {CDlgStartLoad::kIdSelectExisting, 2},
            {CDlgStartLoad::kIdWizard, 3}, {CDlgStartLoad::kIdMeasureAnalysis, 4}, {CDlgStartLoad::kIdBlankSlate, 5},
            {CDlgStartLoad::kIdOk, 6}, {CDlgStartLoad::kIdViewOverview, 7}, {CDlgStartLoad::kIdExit, 8}};
        for (const auto& [id, index] : texts) {
            // The ids belong to radio buttons and push buttons alike, so the cast goes to their
            // common base class.
            auto* button = qobject_cast<QAbstractButton*>(talvane::GetDlgItem(&dialog, id));
            QVERIFY2(button, std::to_string(id).c_str());
            QCOMPARE(button->text(), QString::fromUtf8(GetUIString(1, index)));
        }
    }

    void noUsableRecentProjects_data()
    {
        QTest::addColumn<QStringList>("recent");
        QTest::newRow("none") << QStringList{};
        // Missing files and an empty path are all left out, so this row must behave like an empty
        // list.
        QTest::newRow("all gone") << QStringList{"/nonexistent/a.qv2", "", "/nonexistent/b.qv2"};
    }
    void noUsableRecentProjects()
    {
        QFETCH(QStringList, recent);
        CDlgStartLoad dialog(nullptr, recent, base());
        QCOMPARE(dialog.RecentList()->count(), 0);
        QVERIFY(!dialog.RecentList()->isEnabled());
        QVERIFY(!dialog.Option(CDlgStartLoad::kIdRecent)->isEnabled());
        // The wizard would be selected; the blank slate stands in for it.
        QVERIFY(!dialog.Option(CDlgStartLoad::kIdWizard)->isEnabled());
        QVERIFY(!dialog.Option(CDlgStartLoad::kIdMeasureAnalysis)->isEnabled());
        QVERIFY(dialog.Option(CDlgStartLoad::kIdBlankSlate)->isChecked());
        QCOMPARE(dialog.Choice(), CDlgStartLoad::kBlankSlate);
        // A disabled option cannot be chosen.
        dialog.Option(CDlgStartLoad::kIdWizard)->click();
        // Qt ignores a click on a disabled button, but SelectOption is called directly and has to
        // refuse disabled options by itself.
        dialog.SelectOption(CDlgStartLoad::kIdRecent);
        dialog.SelectOption(CDlgStartLoad::kIdWizard);
        QCOMPARE(dialog.Choice(), CDlgStartLoad::kBlankSlate);
        QVERIFY(dialog.Confirm());
    }

    void recentProjectChosen()
    {
        const QString office = touch("Office/Office.qv2");
        const QString other = touch("elsewhere/Shop.qv2");
        // Index 1 is gone: the list keeps the original indices.
        CDlgStartLoad dialog(nullptr, {office, "/nonexistent/x.qv2", other}, base() + "Office/..");
        QComboBox* list = dialog.RecentList();
        QCOMPARE(list->count(), 2);
        // The folder was given as "Office/..", which means the scratch folder itself. It must be
        // resolved before it is compared with the path, or the name would not be shortened.
        QCOMPARE(list->itemText(0), QStringLiteral("Office/Office.qv2"));
        // Three paths went in and the middle one is gone, so row 1 carries the original index 2.
        QCOMPARE(list->itemData(1).toInt(), 2);
        QCOMPARE(list->currentIndex(), 0);
        QVERIFY(dialog.Option(CDlgStartLoad::kIdRecent)->isEnabled());

        // The newest recent project is the first choice.
        QVERIFY(dialog.Option(CDlgStartLoad::kIdRecent)->isChecked());
        QVERIFY(!dialog.Option(CDlgStartLoad::kIdBlankSlate)->isChecked());
        QCOMPARE(dialog.Choice(), 0);
        // Picking an entry while the blank slate is selected moves to the
        // recent-project option.
        dialog.Option(CDlgStartLoad::kIdBlankSlate)->click();
        QCOMPARE(dialog.Choice(), CDlgStartLoad::kBlankSlate);
        // Emitting the signal does not move the list's current row, so the dialog has to take the
        // row from the signal's argument.
        emit list->activated(1);
        QVERIFY(dialog.Option(CDlgStartLoad::kIdRecent)->isChecked());
        QVERIFY(!dialog.Option(CDlgStartLoad::kIdBlankSlate)->isChecked());
        // Still 0: the picked row does not count until the dialog is confirmed. Confirm() then
        // turns row 1 into the original index 2.
        QCOMPARE(dialog.Choice(), 0);
        QVERIFY(dialog.Confirm());
        QCOMPARE(dialog.Choice(), 2);
    }

    void otherChoices()
    {
        // Declared before the dialog so that it is destroyed after it. In the other order the
        // frame would try to delete its child dialog, which lives on the stack.
        Frame frame;
        CDlgStartLoad dialog(&frame, {}, base());
        dialog.Option(CDlgStartLoad::kIdSelectExisting)->click();
        QCOMPARE(dialog.Choice(), CDlgStartLoad::kSelectExisting);
        // Picking from an empty list changes nothing.
        dialog.SelectRecent(0);
        QCOMPARE(dialog.Choice(), CDlgStartLoad::kSelectExisting);

        qobject_cast<QPushButton*>(talvane::GetDlgItem(&dialog, CDlgStartLoad::kIdViewOverview))->click();
        // Checked right after the click without running the event loop, so the message has to be
        // sent and not posted.
        QCOMPARE(frame.messages.size(), std::size_t(1));
        QCOMPARE(frame.messages[0].first, talvane::msg::kShowHelpTopic);
        QCOMPARE(frame.messages[0].second, quintptr(2));

        dialog.show();
        qobject_cast<QPushButton*>(talvane::GetDlgItem(&dialog, CDlgStartLoad::kIdExit))->click();
        QCOMPARE(dialog.Choice(), CDlgStartLoad::kExit);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void versionLineAfterFirstPaint()
    {
        CDlgStartLoad dialog(nullptr, {}, base());
        QLabel* version = dialog.VersionLine();
        // isHidden() is used because a child of a dialog not yet shown is not visible in any case;
        // this tells that the line itself was hidden.
        QVERIFY(version->isHidden());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The line appears some time after the first paint, so the check is repeated while events
        // are handled.
        QTRY_VERIFY(!version->isHidden());
        QVERIFY(version->text().startsWith(QStringLiteral("Talvane ")));
        QVERIFY(!version->isEnabled());
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::newRow("inside the projects folder") << "/p/Projects/A/A.qv2"
                                                    << "/p/Projects/"
                                                    << "A/A.qv2";
        QTest::newRow("elsewhere") << "/q/B/B.qv2"
                                   << "/p/Projects/"
                                   << "/q/B/B.qv2";
        QTest::newRow("no folder") << "/q/B/B.qv2"
                                   << ""
                                   << "/q/B/B.qv2";
        // This path has 71 characters. The second folder gives way to "...", which leaves 44 with
        // the first folder and the file name whole.
        const QString deep = "/" + QString("d").repeated(30) + "/" + QString("e").repeated(30) + "/Deep.qv2";
        QTest::newRow("too long") << deep << "/p/"
                                  << "/" + QString("d").repeated(30) + "/.../Deep.qv2";
        const QString longFile = "/x/" + QString("f").repeated(60) + ".qv2";
        // The path has 67 characters and its file name alone 64. The folders go without a "..."
        // and the file name is not cut, even though it is still too long.
        QTest::newRow("file name alone is too long") << longFile << "/p/" << QString("f").repeated(60) + ".qv2";
    }
    void displayNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, base);
        QFETCH(QString, name);
        QCOMPARE(CDlgStartLoad::DisplayName(path, base), name);
    }
};

QTEST_MAIN(StartLoadTest)
#include "StartLoadTest.moc"
