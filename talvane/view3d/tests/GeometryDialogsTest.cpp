// The geometry dialogs on the offscreen platform: the listing's columns and
// rows, the error listing, and the child-location dialog's list and lines.
#include "talvane/view3d/GeometryDialogs.h"
#include "talvane/view3d/FacetColorDialog.h"
#include "talvane/view3d/FacetLightingDialog.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "talvane/geometry/tests/FakeGeometrySource.h"
#include "talvane/view3d/tests/FakeColorDatabase.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace talvane::view3d;
using talvane::geometry::testing::FakeGeometrySource;

// Drives four dialogs without an event loop: each slot builds its own data, constructs a dialog on
// it, works the grid or tree, and checks texts, result codes and what reached the database.
// Calling accept directly leaves its outcome in result(). Where a dialog reports to the user, a
// ScopedMessageBoxHandler collects the text and gives the reply, so it has to be in place before
// the dialog that may report. Qt Test runs the private slots in the order they are declared.
class GeometryDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void listingWithoutGeometryHasItsColumnsAndNoRows()
    {
        FakeGeometrySource empty;
        CDlgGeometryList dialog(empty);
        QCOMPARE(dialog.windowTitle(), QString("Geometry Listing"));
        QCOMPARE(dialog.List()->columnCount(), 6);
        QCOMPARE(dialog.List()->headerItem()->text(2), QString("Vtx"));
        QCOMPARE(dialog.List()->topLevelItemCount(), 0);
    }

    // Four vertices give four rows. Row 3 is the last vertex, {1, 0, 2}, so it is numbered "4:"
    // and its z of 2 stands in column 5 with one decimal.
    void listingShowsAWindowVertexByVertex()
    {
        FakeGeometrySource source;
        const int window = source.add(talvane::geometry::kCmdWindow, "South Win");
        source.setBlock(12, window, {{1, 0, 1}, {2, 0, 1}, {2, 0, 2}, {1, 0, 2}});
        CDlgGeometryList dialog(source);
        QCOMPARE(dialog.List()->topLevelItemCount(), 4);
        QCOMPARE(dialog.List()->topLevelItem(0)->text(0), QString("Window"));
        QCOMPARE(dialog.List()->topLevelItem(0)->text(1), QString("South Win"));
        QCOMPARE(dialog.List()->topLevelItem(3)->text(2), QString("4:"));
        QCOMPARE(dialog.List()->topLevelItem(3)->text(5), QString("2.0"));
    }

    void errorListingNamesKindComponentAndProblem()
    {
        CDlgGeometryErrors dialog({{4, 7, "Bent Wall", "fewer than three vertices"}});
        QCOMPARE(dialog.windowTitle(), QString("Geometry Component Error Listing"));
        QCOMPARE(dialog.List()->topLevelItemCount(), 1);
        QCOMPARE(dialog.List()->topLevelItem(0)->text(0), QString("Exterior Wall"));
        QCOMPARE(dialog.List()->topLevelItem(0)->text(1), QString("Bent Wall"));
    }

    // One bad cell has to hold back the whole save, and correcting it has to let all edits
    // through. The edits go to set 1, so set 0 must still read 40 at the end.
    void lightingKeepsTheStandardSetAndRefusesIntensitiesThatAreNoNumbers()
    {
        auto db = talvane::view3d::testing::FakeColorDatabase::Standard();
        // The fake starts with every light at 0; a known 40 with default status gives the later
        // checks something to differ from.
        for (int j = 0; j < 3; ++j)
            for (int l = 0; l < kLightCount; ++l)
                db.SetIntensity(j, l, 40, kStatusDefault);
        std::vector<std::string> shown;
        talvane::common::ScopedMessageBoxHandler boxes([&](const MessageBoxRequest& r) {
            shown.push_back(r.text);
            return reply::kOk;
        });
        CDlg3DFacetLighting standard(db, 0);
        QVERIFY(!(standard.Grid()->item(0, 0)->flags() & Qt::ItemIsEditable));

        CDlg3DFacetLighting dialog(db, 1);
        QCOMPARE(dialog.Grid()->item(2, 0)->text(), QString("40"));
        // Row 0 gets a good value beside the bad one in row 2. A save that wrote each row as it
        // went would already have stored the 80 on reaching "dim", and the check for 40 below
        // would fail.
        dialog.Grid()->item(2, 0)->setText("dim");
        dialog.Grid()->item(0, 0)->setText("80");
        dialog.accept();
        // QDialog's result starts out equal to Rejected and changes when the dialog is closed with
        // another code.
        QCOMPARE(dialog.result(), int(QDialog::Rejected)); // still open
        QCOMPARE(shown.size(), std::size_t(1));
        // The message has to name the light of the offending row, row 2.
        QVERIFY(QString::fromStdString(shown[0]).contains("Bottom"));
        QCOMPARE(db.Intensity(1, 0), std::optional<int>(40)); // nothing written
        // Only the bad cell is corrected: the 80 typed earlier is still in the grid, and this
        // second accept stores it.
        dialog.Grid()->item(2, 0)->setText("35");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(db.Intensity(1, 0), std::optional<int>(80));
        QCOMPARE(db.IntensityStatus(1, 2), kStatusUser);
        QCOMPARE(db.Intensity(0, 0), std::optional<int>(40));
    }

    void colourDialogStoresOnlyTheColoursTheUserChanged()
    {
        auto db = talvane::view3d::testing::FakeColorDatabase::Standard();
        talvane::view3d::testing::FakeComponentNames names;
        // Standard gives schemes without any values, so the default colours must be put in before
        // a dialog can show them or a status can be compared.
        Init3DViewColorsAndLights(db, names, ViewDefaults::BuiltIn(), {100, 40, 40, 40, 40});
        std::vector<std::string> shown;
        talvane::common::ScopedMessageBoxHandler boxes([&](const MessageBoxRequest& r) {
            shown.push_back(r.text);
            return reply::kNo;
        });
        CDlg3DFacetColor dialog(db, 0, kOptionWallsBySurface);
        QCOMPARE(dialog.Grid()->rowCount(), 8);
        QCOMPARE(dialog.Grid()->item(0, 0)->text(), QString("Exterior Walls"));
        // Stands in for the colour chooser, which would wait for a user; it must be set before
        // EditCell asks for a colour.
        dialog.pickColor = [](QColor) { return QColor(255, 0, 0); };
        dialog.EditCell(1, 1); // Interior Walls, fill on black
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Channels are stored as fractions from 0 to 1, so a red of 255 becomes 1.0.
        QCOMPARE(db.Value(0, ColorChannel::FacetBlkR, 1), std::optional<double>(1.0));
        QCOMPARE(db.Status(0, ColorChannel::FacetBlkR, 1), kStatusUser);
        // The frame colour in the same row and the fill in row 0 were not edited. A save that
        // wrote the whole grid as user colours would change their status and fail here.
        QCOMPARE(db.Status(0, ColorChannel::FrameBlkR, 1), kStatusDefault);
        QCOMPARE(db.Status(0, ColorChannel::FacetBlkR, 0), kStatusDefault);
        QVERIFY(shown.empty());

        // Option 7 belongs to none of the standard schemes, so the constructor itself reports it
        // and leaves the grid empty. The check that nothing was shown has to come before this.
        CDlg3DFacetColor unknown(db, 0, 7);
        QCOMPARE(unknown.Grid()->rowCount(), 0);
        QCOMPARE(shown, std::vector<std::string>{"Unknown Facet Type."});
    }
};

// Supplies a main that creates the application object, without which no widget can be built. The
// .moc include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(GeometryDialogsTest)
#include "GeometryDialogsTest.moc"
