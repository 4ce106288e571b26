// The parent combo box of a new component, filled from a small building read
// through the processor.
#include "talvane/services/ParentComboBox.h"

#include "common/testing/TempDir.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <QApplication>
#include <QComboBox>
#include <QtTest>

#include <filesystem>

namespace fs = std::filesystem;

// Checks how FillParentComponentCombo fills, enables and selects in a combo box, against a
// building that readBuilding() loads afresh at the start of each test. Both tests run on one
// object, so they share its temporary folder.
class ParentComboBoxTest : public QObject
{
    Q_OBJECT
private slots:
    void withoutParentsTheBoxIsEmptyAndDisabled();
    void aWindowsParentsAreTheWalls();

private:
    void readBuilding();
    talvane::testing::TempDir dir{"parentcombo"};
};

void ParentComboBoxTest::readBuilding()
{
    QCOMPARE(RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN"), 1);
    // The second test copies into the same folder again, and without overwrite_existing
    // fs::copy_file would throw on the files already there.
    for (const char* f : {"materials.inc", "glass-2020.inc"})
        fs::copy_file(fs::path(BESTEST_DATA) / f, dir.path() / f, fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(TALVANE_SOURCE_DIR "/talvane/tests/data/valueops.inp"), dir.path() / "valueops.inp",
        fs::copy_options::overwrite_existing);
    TamselInitFileDirInfo(dir.path().c_str(), TALVANE_ENGINE_DIR, "valueops.inp", 0);
    QCOMPARE(ReadParsekInputFile(0, 0, 12, 1, 0, nullptr), 0);
    // The block source is set before Modax32_Init runs.
    Modax_SetBlockSource(&GetBDLStruct);
    QCOMPARE(Modax32_Init(""), 1);
}

void ParentComboBoxTest::withoutParentsTheBoxIsEmptyAndDisabled()
{
    readBuilding();
    QComboBox box;
    // This stale item makes the zero count below prove that the fill clears the box.
    box.addItem("left over");
    QCOMPARE(FillParentComponentCombo(&box, 1), 0); // a schedule has no parent
    QCOMPARE(box.count(), 0);
    QVERIFY(!box.isEnabled());
}

void ParentComboBoxTest::aWindowsParentsAreTheWalls()
{
    readBuilding();
    QComboBox box;
    // Starting disabled shows that the fill itself enables the box.
    box.setEnabled(false);
    QCOMPARE(FillParentComponentCombo(&box, 12), 1);
    QVERIFY(box.isEnabled());
    QCOMPARE(box.count(), 4);
    QCOMPARE(box.itemText(0), QString("South Wall"));
    // Indexes 0 and 3 are other components, so "Office Floor" sits at 1 or 2; Qt's default
    // selection of the first item could not produce it.
    QCOMPARE(box.itemText(3), QString("Attic Floor"));
    // The active exterior wall (the last read) is selected; the item data
    // is its absolute reference.
    QCOMPARE(box.currentText(), QString("Office Floor"));
    QCOMPARE(box.currentData().toLongLong(), static_cast<qlonglong>(GetActiveBDLReference(10)));
}

QTEST_MAIN(ParentComboBoxTest)
#include "ParentComboBoxTest.moc"
