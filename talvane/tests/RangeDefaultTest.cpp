// "Range and Default" of a value of the office test building: the item text
// split where it fits, the texts worked out for a SPACE's HEIGHT, and the
// expression button of a PARAMETER value; the expressions dialog's sections,
// and the user default dialog's choices written into the model.
#include "talvane/propscreens/BoundValues.h"
#include "talvane/propscreens/DlgExpression.h"
#include "talvane/propscreens/DlgViewRangeDefault.h"
#include "talvane/propscreens/DlgViewUserDefault.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "modax/Modax32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;
using namespace talvane::propscreens;

namespace {

// The command number of SPACE, passed wherever a call asks for a command; keyword indexes such as
// that of HEIGHT are looked up within it.
constexpr int kSpace = 8;

// One unit per character.
int characters(const std::string& text) { return static_cast<int>(text.size()); }

// Matches a part anywhere in a text, so a test need not know the full wording or how a line was
// put together. An empty part is found as soon as the list holds one text.
bool hasText(const std::vector<RangeDefaultText>& texts, const std::string& part)
{
    return std::any_of(
        texts.begin(), texts.end(), [&](const RangeDefaultText& t) { return t.text.find(part) != std::string::npos; });
}

// A string that is not there comes back as empty, because building a std::string from a null
// pointer is undefined.
std::string ui(int group, int index)
{
    const char* text = GetUIString(group, index);
    return text ? text : std::string();
}

// Looked up on each call and not kept in a constant: the keyword table is loaded in initTestCase,
// long after namespace-scope constants would have been set.
int spaceHeight() { return RDKEYGetBDLKeywordIndex("HEIGHT", kSpace, -1); }
int office() { return TamselGetReferenceIndex(kSpace, 0, 0); }
// Packs command, keyword and a third index of 0 into the one number by which the dialogs know a
// value. It is a long, hence the casts to int where a dialog is opened.
long heightId() { return Modax_ComKeyArrToDBID(kSpace, spaceHeight(), 0); }

} // namespace

// Qt Test runs the private slots in the order they are declared, all on the one model read by
// initTestCase. A test that writes expressions therefore has to give them back: later ones count
// on HEIGHT having none, for instance parameterValuesHaveNoExpressions, which expects the dialog
// at its bare height of 200.
class RangeDefaultTest : public QObject
{
    Q_OBJECT

private:
    // Holds the copies of the input files. It is created in initTestCase and kept as a member
    // because the program path and the input folder point into it for as long as the tests run.
    std::unique_ptr<talvane::testing::TempDir> m_dir;

private slots:
    // Loads what the tests share: keyword table, interface strings, then the building. A failed
    // QCOMPARE here makes Qt Test skip the test functions, so none of them runs on a half-loaded
    // model.
    void initTestCase()
    {
        QCOMPARE(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1);
        QCOMPARE(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
        m_dir = std::make_unique<talvane::testing::TempDir>("rangedefault");
        talvane::common::OverrideProgramPath(m_dir->path() / "talvane");
        // The input is read from the temporary folder, so the files it goes with are copied along.
        // copy_file throws when a source is missing, which ends the set-up there.
        for (const char* f : {"office.inp", "office-materials.inc", "user.lib"})
            fs::copy_file(fs::path(OFFICE_DATA) / f, m_dir->path() / f);
        // Must come before the read below: that call is given no file name, so folder and input
        // name have to be set first.
        TamselInitFileDirInfo(m_dir->folder().c_str(), TALVANE_ENGINE_DIR, "office.inp", 0);
        QCOMPARE(ReadParsekInputFile(0, 0, 12, 1, 0, nullptr), 0);
    }

    void cleanupTestCase() { talvane::common::OverrideProgramPath({}); }

    // Widths are in characters, as measured by the function above. In the split row "The height of
    // the space" takes 23 of 25; adding " above" would make 29, so the cut falls before it and the
    // blank at the cut is dropped. In the last row the first word alone has 20 characters against
    // a width of 10, so there is no blank to cut at and the text stays whole, too wide as it is.
    void itemTextSplitsAtTheLastFittingSpace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("rest");
        QTest::newRow("fits") << "Space height" << 20 << "Space height"
                              << "";
        QTest::newRow("split") << "The height of the space above its floor" << 25 << "The height of the space"
                               << "above its floor";
        QTest::newRow("no fitting space") << "Supercalifragilistic height" << 10 << "Supercalifragilistic height"
                                          << "";
    }
    void itemTextSplitsAtTheLastFittingSpace()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, first);
        QFETCH(QString, rest);
        const auto [left, right] = SplitItemText(text.toStdString(), width, characters);
        QCOMPARE(QString::fromStdString(left), first);
        QCOMPARE(QString::fromStdString(right), rest);
    }

    // Checks the texts as data, with their positions, so no dialog has to be opened or painted.
    void spaceHeightShowsTypeRangeValuesAndUnits()
    {
        const int height = RDKEYGetBDLKeywordIndex("HEIGHT", kSpace, -1);
        const int office = TamselGetReferenceIndex(kSpace, 0, 0);
        const auto texts = RangeDefaultLines(kSpace, height, 0, office, "Height of the space", 2, 500, characters);
        QVERIFY(hasText(texts, "SPACE"));
        QVERIFY(hasText(texts, "HEIGHT"));
        QVERIFY(hasText(texts, "Height of the space"));
        QVERIFY(hasText(texts, "A single number"));
        // HEIGHT must be above 0 (a keyword of type 1).
        QVERIFY(hasText(texts, "Value > 0,"));
        // The current value as the input gives it.
        const auto current = std::find_if(
            texts.begin(), texts.end(), [](const RangeDefaultText& t) { return t.text == "Current value:"; });
        // The next search dereferences this iterator. QVERIFY returns from the test when the label
        // is missing, so the end iterator is never read.
        QVERIFY(current != texts.end());
        // A value belongs to a label by position: same y, larger x.
        const auto value = std::find_if(texts.begin(), texts.end(),
            [&](const RangeDefaultText& t) { return t.y == current->y && t.x > current->x; });
        QVERIFY(value != texts.end());
        // Compares the start alone, leaving open how many decimals and which units follow the
        // number.
        QVERIFY2(value->text.starts_with("10"), value->text.c_str());
        // Five headings, each above its lines.
        QCOMPARE(std::count_if(texts.begin(), texts.end(), [](const RangeDefaultText& t) { return t.heading; }), 5);
        // Texts must come from top to bottom. The strict comparison lets neighbours share a y, as
        // a label and its value do.
        QVERIFY(std::is_sorted(texts.begin(), texts.end(),
            [](const RangeDefaultText& a, const RangeDefaultText& b) { return a.y < b.y; }));
    }

    // A component reference that may name a library entry says so; a code
    // word and a number do not.
    void theLibraryLineFollowsTheKeyword_data()
    {
        // The rows give names, not indexes, since an index is known only once the keyword table is
        // loaded.
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("library");
        QTest::newRow("schedule reference") << "PEOPLE-SCHEDULE" << true;
        QTest::newRow("code word") << "SHAPE" << false;
        QTest::newRow("number") << "HEIGHT" << false;
    }
    void theLibraryLineFollowsTheKeyword()
    {
        QFETCH(QString, keyword);
        const int k = RDKEYGetBDLKeywordIndex(keyword.toLatin1().constData(), kSpace, -1);
        // A name that is not in the table fails here, so a row expecting false cannot pass merely
        // because its keyword was not found.
        QVERIFY(k > 0);
        const auto texts = RangeDefaultLines(kSpace, k, 0, office(), "", 2, 500, characters);
        QTEST(hasText(texts, ui(33, 9)), "library");
    }

    // The rows follow one sum: a bare dialog is 200 high, and each expression that exists adds its
    // section plus 5. One tall section gives 200 + 155 + 5 = 360, three of the lower ones 200 + 3
    // * 121 = 563. The tops start at 65 and step by 30, plus 121 or 160 when the section before
    // has an expression: with all three, y2 = 65 + 30 + 121 = 216 and y3 = 216 + 30 + 121 = 367.
    void expressionSectionsFollowTheExpressionsThatExist_data()
    {
        QTest::addColumn<bool>("value");
        QTest::addColumn<bool>("user");
        QTest::addColumn<bool>("program");
        QTest::addColumn<bool>("tall");
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("y2");
        QTest::addColumn<int>("y3");
        QTest::newRow("none") << false << false << false << true << 155 << 200 << 95 << 125;
        QTest::newRow("all three, tall screen") << true << true << true << true << 116 << 563 << 216 << 367;
        // Same numbers as on the tall screen: with all three expressions the lower section of 116
        // is used there as well.
        QTest::newRow("all three, short screen") << true << true << true << false << 116 << 563 << 216 << 367;
        // The value has no expression, so y2 stays at 95; the user default's own section then
        // pushes y3 to 95 + 30 + 160 = 285.
        QTest::newRow("user default only, tall") << false << true << false << true << 155 << 360 << 95 << 285;
        QTest::newRow("program only, short") << false << false << true << false << 116 << 321 << 95 << 125;
    }
    void expressionSectionsFollowTheExpressionsThatExist()
    {
        QFETCH(bool, value);
        QFETCH(bool, user);
        QFETCH(bool, program);
        QFETCH(bool, tall);
        const ExpressionLayout l = LayOutExpressions(value, user, program, tall);
        QTEST(l.section, "section");
        QTEST(l.height, "height");
        QCOMPARE(l.y1, 65);
        QTEST(l.y2, "y2");
        QTEST(l.y3, "y3");
        // Indexes into string group 34, the same ones the dialog tests read back from the buttons:
        // 9 and 11 when the expression exists, 10 and 12 when it has yet to be created.
        QCOMPARE(l.valueButtonText, value ? 9 : 10);
        QCOMPARE(l.userButtonText, user ? 11 : 12);
        // A 600-pixel work area at the standard character height is tall, 500 is not.
        QVERIFY(TallExpressionScreen(600, 16));
        QVERIFY(!TallExpressionScreen(500, 16));
    }

    void aValueWithoutExpressionsOffersToCreateThem()
    {
        CDlgExpression dialog(static_cast<int>(heightId()), office(), 2, nullptr, 0);
        QCOMPARE(dialog.Layout().height, 200);
        // An editor is made only for an expression that exists; for the others the accessor
        // returns null, so callers must test it before use.
        QVERIFY(!dialog.ValueEdit() && !dialog.UserEdit() && !dialog.ProgramEdit());
        QCOMPARE(dialog.ValueButton()->text().toStdString(), ui(34, 10));
        QCOMPARE(dialog.UserButton()->text().toStdString(), ui(34, 12));
        QVERIFY(dialog.ValueButton()->isEnabled());
        // The three section labels; the defaults' values beside theirs.
        const auto& texts = dialog.Texts();
        QVERIFY(hasText(texts, ui(34, 3)));
        QVERIFY(hasText(texts, ui(34, 5)));
        QVERIFY(hasText(texts, ui(34, 7)));
        QCOMPARE(texts.size(), std::size_t{5});

        // A text keyword: its default sections show only their labels.
        const int title = BDLExpIsCommandName("TITLE");
        QVERIFY(title > 0);
        const int line = RDKEYGetBDLKeywordIndex("LINE-1", title, -1);
        QVERIFY(line > 0);
        // Calls the function behind the section texts directly, with a layout worked out for no
        // expressions, so this keyword needs no dialog.
        const auto textKeyword = ExpressionSectionTexts(
            title, line, 0, TamselGetReferenceIndex(title, 0, 0), 2, {}, LayOutExpressions(false, false, false, true));
        QCOMPARE(textKeyword.size(), std::size_t{3});
        // Strings 6 and 8 replace 5 and 7 when no value stands beside the label. String 6 also
        // heads a user default that is held as an expression, as a later test shows.
        QCOMPARE(textKeyword[1].text, ui(34, 6));
        QCOMPARE(textKeyword[2].text, ui(34, 8));

        // A PARAMETER has no reference index, hence -1. Its dialog still opens, but with both
        // buttons disabled.
        CDlgExpression parameter(static_cast<int>(Modax_ComKeyArrToDBID(kParameterCommand, 1, 0)), -1, 2, nullptr, 0);
        QVERIFY(!parameter.ValueButton()->isEnabled());
        QVERIFY(!parameter.UserButton()->isEnabled());
    }

    // The mode column names what is written: 6 the value's own expression, 7 a user default value,
    // 8 a user default expression. The same numbers come back as the status when the model is
    // read. Rows that store nothing leave the mode at 0.
    void userDefaultChoicesAreCheckedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<bool>("expressionMode");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("symbolic");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        using A = UserDefaultWrite::Action;
        // Cast to int so the columns need no metatype registration for the enums.
        const int none = int(UserDefaultChoice::None), def = int(UserDefaultChoice::Default),
                  val = int(UserDefaultChoice::Value), expr = int(UserDefaultChoice::Expression);
        QTest::newRow("nothing chosen") << false << none << ""
                                        << "" << false << true << int(A::Nothing) << 0 << "";
        QTest::newRow("default clears") << false << def << ""
                                        << "" << false << true << int(A::Store) << 7 << "";
        QTest::newRow("no symbol") << false << val << ""
                                   << "" << true << false << int(A::Refuse) << 0 << "You must select an item";
        QTest::newRow("text keyword") << false << val << ""
                                      << "x" << false << false << int(A::Refuse) << 0
                                      << "only be entered for symbolic or numeric";
        // A lone blank counts as no entry.
        QTest::newRow("empty number") << false << val << ""
                                      << " " << false << true << int(A::Refuse) << 0 << "You must enter a valid number";
        // The second character is the letter O, so reading the leading 1 and ignoring the rest
        // would not be enough: the whole entry has to be a number.
        QTest::newRow("not a number") << false << val << ""
                                      << "1O" << false << true << int(A::Refuse) << 0
                                      << "You must enter a valid number";
        // HEIGHT must be above 0, so -3 is refused. The message column is empty, which matches any
        // wording; the test then asks only that there is some message.
        QTest::newRow("below range") << false << val << ""
                                     << "-3" << false << true << int(A::Refuse) << 0 << "";
        QTest::newRow("number") << false << val << ""
                                << "12" << false << true << int(A::Store) << 7 << "";
        QTest::newRow("user default expression") << false << expr << "#L(\"AREA\") / 100"
                                                 << "" << false << true << int(A::Store) << 8 << "";
        // Blanks count as emptied, and the plan turns from an expression, mode 8, into the same
        // clearing write as the Default choice, mode 7.
        QTest::newRow("emptied user default expression") << false << expr << "  "
                                                         << "" << false << true << int(A::Store) << 7 << "";
        QTest::newRow("own expression") << true << none << "12 * 2"
                                        << "" << false << true << int(A::Store) << 6 << "";
        // For the value itself there is no unset number to write: emptying its expression asks for
        // RestoreValue, an action apart from Store.
        QTest::newRow("emptied own expression") << true << none << ""
                                                << "" << false << true << int(A::RestoreValue) << 0 << "";
    }
    void userDefaultChoicesAreCheckedBeforeAnythingIsWritten()
    {
        QFETCH(bool, expressionMode);
        QFETCH(int, choice);
        QFETCH(QString, expression);
        QFETCH(QString, number);
        QFETCH(bool, symbolic);
        QFETCH(bool, numeric);
        QFETCH(QString, message);
        UserDefaultRequest r;
        r.command = kSpace;
        r.keyword = spaceHeight();
        r.expressionMode = expressionMode;
        r.choice = UserDefaultChoice(choice);
        r.expression = expression.toStdString();
        r.number = number.toStdString();
        r.symbolic = symbolic;
        r.numeric = numeric;
        // Planning is separate from writing. PlanUserDefault only returns what should be done, so
        // these rows leave the shared model as it was.
        const UserDefaultWrite w = PlanUserDefault(r);
        QTEST(int(w.action), "action");
        QTEST(w.mode, "mode");
        QVERIFY2(w.message.find(message.toStdString()) != std::string::npos, w.message.c_str());
        if (w.action == UserDefaultWrite::Action::Refuse)
            QVERIFY(!w.message.empty());
        // Picks the rows that clear the user default; the row that stores 12 has a number and is
        // left out.
        if (w.mode == kWriteUserDefaultValue && number.isEmpty()) {
            float unset = 0;
            // The word carries the bits of a float. Copying the bytes recovers it, while a cast
            // would convert the integer's value to a different number.
            std::memcpy(&unset, &w.word, sizeof unset);
            QCOMPARE(unset, kUnsetUserDefault);
            QVERIFY(w.isFloat);
        }
    }

    // The road a person takes: an expression for the value, one for the user
    // default, both shown in their sections; then both given back.
    void expressionsAreWrittenShownAndGivenBack()
    {
        const int height = spaceHeight();
        const int ref = office();
        UserDefaultRequest own;
        own.command = kSpace;
        own.keyword = height;
        own.expressionMode = true;
        own.expression = "5 * 3";
        QVERIFY2(StoreUserDefault(PlanUserDefault(own), kSpace, height, 0, ref), LatestBDLErrorText().c_str());
        // A copy of the first request, so command and keyword stay the same and just the target
        // and the expression change.
        UserDefaultRequest user = own;
        user.expressionMode = false;
        user.choice = UserDefaultChoice::Expression;
        user.expression = "4 * 3";
        QVERIFY2(StoreUserDefault(PlanUserDefault(user), kSpace, height, 0, ref), LatestBDLErrorText().c_str());
        BDLExpResetModStruct();

        float value = 0;
        // Status 6 says the value comes from its own expression, and 15 that the expression was
        // evaluated: 5 * 3, not the user default's 4 * 3.
        QCOMPARE(BDLRetrieveData(kSpace, height, &value, ref, 0, 0, -1, -1, -1, 0, 2), 6);
        QCOMPARE(value, 15.f);
        {
            CDlgExpression dialog(static_cast<int>(heightId()), ref, 2, nullptr, 0);
            QVERIFY(dialog.ValueEdit() && dialog.UserEdit());
            QVERIFY(dialog.ValueEdit()->isReadOnly());
            QCOMPARE(dialog.ValueEdit()->toPlainText(), QStringLiteral("5 * 3"));
            QCOMPARE(dialog.UserEdit()->toPlainText(), QStringLiteral("4 * 3"));
            QCOMPARE(dialog.ValueButton()->text().toStdString(), ui(34, 9));
            QCOMPARE(dialog.UserButton()->text().toStdString(), ui(34, 11));
            QVERIFY(hasText(dialog.Texts(), ui(34, 4)));
            QVERIFY(hasText(dialog.Texts(), ui(34, 6)));
            // The user default hides the program's own value: not shown as a number.
            QVERIFY(hasText(dialog.Texts(), ui(33, 25)));
            // The section height depends on the screen the test runs on, so it is read from the
            // layout. Two expressions give 200 + 2 * 160 = 520 with sections of 155, or 200 + 2 *
            // 121 = 442 with sections of 116.
            QCOMPARE(dialog.Layout().height, 200 + 2 * (dialog.Layout().section + 5));
            // The user default dialog starts on the stored expression, and
            // offers the value's own expression to copy.
            CDlgViewUserDefault userDefault(static_cast<int>(heightId()), ref, 0, 2, &dialog, 0);
            QVERIFY(userDefault.ExpressionButton()->isChecked());
            QCOMPARE(userDefault.ExpressionEdit()->toPlainText(), QStringLiteral("4 * 3"));
            QVERIFY(userDefault.CopyButton(0));
            // With 1 as the third argument the dialog edits the value's own expression. There is
            // no default to choose then, so that button is null, and the copy offered is the user
            // default's expression.
            CDlgViewUserDefault valueExpression(static_cast<int>(heightId()), ref, 1, 2, &dialog, 0);
            QVERIFY(!valueExpression.DefaultButton());
            QCOMPARE(valueExpression.ExpressionEdit()->toPlainText(), QStringLiteral("5 * 3"));
            QVERIFY(valueExpression.CopyButton(1));
        }

        // Back to the default: the user default cleared with the unset
        // value, the value's own expression emptied.
        UserDefaultRequest clear = user;
        // The request still carries the text "4 * 3"; the choice decides, so the text is ignored
        // and the default is cleared.
        clear.choice = UserDefaultChoice::Default;
        QVERIFY(StoreUserDefault(PlanUserDefault(clear), kSpace, height, 0, ref));
        own.expression.clear();
        QVERIFY(StoreUserDefault(PlanUserDefault(own), kSpace, height, 0, ref));
        BDLExpResetModStruct();
        char buffer[4096];
        // Asked once with 8, the mode of a user default expression, and once with -1; both return
        // 0 now that neither expression is left.
        QCOMPARE(TamselGetExpressionTextAt(kSpace, height, 0, ref, buffer, 8), 0);
        QCOMPARE(TamselGetExpressionTextAt(kSpace, height, 0, ref, buffer, -1), 0);
        std::int32_t word = 0;
        const int status = BDLRetrieveDefault(kSpace, height, &word, ref, 0, -1, -1);
        // 7 or 8 would mean that a user default, as a value or as an expression, is still in
        // force.
        QVERIFY(status != 7 && status != 8);
        QVERIFY(BDLRetrieveData(kSpace, height, &value, ref, 0, 0, -1, -1, -1, 0, 2) != 6);
        CDlgExpression dialog(static_cast<int>(heightId()), ref, 2, nullptr, 0);
        QCOMPARE(dialog.Layout().height, 200);
    }

    // The user default dialog as a person uses it: copying an expression
    // asks before it overwrites, OK writes what was chosen, a refused number
    // keeps the dialog open.
    void userDefaultDialogCopiesAndWrites()
    {
        const int height = spaceHeight();
        const int ref = office();
        const int id = static_cast<int>(heightId());
        UserDefaultRequest own;
        own.expressionMode = true;
        own.expression = "5 * 3";
        QVERIFY(StoreUserDefault(PlanUserDefault(own), kSpace, height, 0, ref));
        UserDefaultRequest user;
        user.choice = UserDefaultChoice::Expression;
        user.expression = "4 * 3";
        QVERIFY(StoreUserDefault(PlanUserDefault(user), kSpace, height, 0, ref));
        BDLExpResetModStruct();

        std::vector<std::string> shown;
        // The handler captures this by reference, so changing it between two calls changes the
        // reply to the next question.
        int answer = reply::kNo;
        // Answers message boxes in place of a person while it is in scope; a real box would wait
        // for a click. The text is copied because the request is only lent to the handler.
        talvane::common::ScopedMessageBoxHandler boxes([&](const MessageBoxRequest& r) {
            shown.push_back(std::string(r.text));
            return answer;
        });
        {
            CDlgViewUserDefault dialog(id, ref, 1, 2, nullptr, 0);
            // The editor already holds "5 * 3", so the copy has to ask first, and the answer No
            // leaves the text alone.
            dialog.CopyExpression(1);
            QCOMPARE(dialog.ExpressionEdit()->toPlainText(), QStringLiteral("5 * 3"));
            QCOMPARE(shown.size(), std::size_t{1});
            QVERIFY(shown[0].find("User Default expression?") != std::string::npos);
            answer = reply::kYes;
            dialog.CopyExpression(1);
            QCOMPARE(dialog.ExpressionEdit()->toPlainText(), QStringLiteral("4 * 3"));
            // No program default expression to copy: said so, the editor kept.
            dialog.CopyExpression(2);
            QVERIFY(shown.back().find("Expression Not Found") != std::string::npos);
            QCOMPARE(dialog.ExpressionEdit()->toPlainText(), QStringLiteral("4 * 3"));
            dialog.OnOK();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        float value = 0;
        QCOMPARE(BDLRetrieveData(kSpace, height, &value, ref, 0, 0, -1, -1, -1, 0, 2), 6);
        // 4 * 3, the copied user default expression, is now the value's own.
        QCOMPARE(value, 12.f);

        // Emptied so that the count of one below covers the refusal alone and not the earlier
        // questions.
        shown.clear();
        {
            CDlgViewUserDefault dialog(id, ref, 0, 2, nullptr, 0);
            QVERIFY(dialog.ValueEdit());
            dialog.ValueButton()->setChecked(true);
            dialog.ValueEdit()->setText("-3");
            dialog.OnOK();
            QCOMPARE(shown.size(), std::size_t{1});
            // The result of a dialog not yet closed is 0, so this shows that the refused -3 did
            // not accept it. The same dialog is then used again.
            QCOMPARE(dialog.result(), 0);
            QVERIFY(dialog.DefaultButton());
            // Checking this button takes the choice away from the value, so the -3 still in the
            // edit field no longer matters and OK goes through.
            dialog.DefaultButton()->setChecked(true);
            dialog.OnOK();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        std::int32_t word = 0;
        const int status = BDLRetrieveDefault(kSpace, height, &word, ref, 0, -1, -1);
        QVERIFY(status != 7 && status != 8);
        {
            CDlgViewUserDefault dialog(id, ref, 1, 2, nullptr, 0);
            // Clears the value's own expression the way a person would, which also returns the
            // shared model to having none for the tests that follow.
            dialog.ExpressionEdit()->clear();
            dialog.OnOK();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QVERIFY(BDLRetrieveData(kSpace, height, &value, ref, 0, 0, -1, -1, -1, 0, 2) != 6);
        BDLExpResetModStruct();
    }

    // An expression the processor refuses keeps the dialog open with the
    // part in error selected in the editor; the value keeps what it held.
    void aRefusedExpressionSelectsThePartInError()
    {
        const int height = spaceHeight();
        const int ref = office();
        float before = 0;
        // Status and number are both kept: the number alone would not show whether the value had
        // changed from a plain one to an expression.
        const int statusBefore = BDLRetrieveData(kSpace, height, &before, ref, 0, 0, -1, -1, -1, 0, 2);
        std::vector<std::string> shown;
        talvane::common::ScopedMessageBoxHandler boxes([&](const MessageBoxRequest& r) {
            shown.push_back(std::string(r.text));
            return reply::kOk;
        });
        CDlgViewUserDefault dialog(static_cast<int>(heightId()), ref, 1, 2, nullptr, 0);
        // The unknown name stands on the second line after an indent, so the error position has to
        // be carried across the line break to select it. The selection covers "nosuch" without its
        // brackets.
        dialog.ExpressionEdit()->setPlainText("2 *\n  nosuch(3)");
        dialog.OnOK();
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(shown.size(), std::size_t{1});
        QCOMPARE(dialog.ExpressionEdit()->textCursor().selectedText(), QStringLiteral("nosuch"));
        float after = 0;
        QCOMPARE(BDLRetrieveData(kSpace, height, &after, ref, 0, 0, -1, -1, -1, 0, 2), statusBefore);
        QCOMPARE(after, before);
        BDLExpResetModStruct();
    }

    void parameterValuesHaveNoExpressions()
    {
        const int height = RDKEYGetBDLKeywordIndex("HEIGHT", kSpace, -1);
        CDlgViewRangeDefault space(Modax_ComKeyArrToDBID(kSpace, height, 0), -1, 2, "Height", nullptr, 0);
        QCOMPARE(space.Command(), kSpace);
        QVERIFY(space.ExpressionButton()->isEnabled());
        // Its expression button opens the expressions dialog of the same value.
        int opened = 0;
        // Must be queued before the click. The click opens a modal dialog and does not return
        // until it closes, so the timer fires inside that dialog's event loop, notes its height
        // and accepts it. If no such dialog is active, opened stays 0 and the comparison below
        // fails.
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<CDlgExpression*>(QApplication::activeModalWidget())) {
                opened = d->Layout().height;
                d->accept();
            }
        });
        space.ExpressionButton()->click();
        QCOMPARE(opened, 200);
        CDlgViewRangeDefault parameter(Modax_ComKeyArrToDBID(kParameterCommand, 1, 0), -1, 2, "", nullptr, 0);
        QCOMPARE(parameter.Command(), kParameterCommand);
        QVERIFY(!parameter.ExpressionButton()->isEnabled());
    }
};

// Supplies a main with a QApplication, which the widgets need. The class is declared in a source
// file, so its generated moc code has to be included after it.
QTEST_MAIN(RangeDefaultTest)
#include "RangeDefaultTest.moc"
