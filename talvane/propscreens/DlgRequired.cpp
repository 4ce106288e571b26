/*
 * Asks for the required values of one component in a dialog that is sized to its contents. The
 * constructor puts the component on the list of those being gathered, and the destructor takes it
 * off. Build gets keyword and element pairs from rowSources, measures their labels, then makes the
 * bound controls through makeControl and records their places in m_layout. The paint handler draws
 * labels, units and grid lines from that same layout, so Build has to run before the first paint;
 * both showEvent and RunRequiredDataDialog see to it. Positions are kept in dialog units and
 * turned into pixels only when a widget is placed or something is drawn.
 */
#include "talvane/propscreens/DlgRequired.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "formbook/BDLDefaults.h"
#include "formbook/Records.h"
#include "modax/Modax32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/propscreens/BoundControls.h"
#include "talvane/propscreens/ScreenLayout.h"
#include "talvane/services/BDLModel.h"
#include "talvane/services/EditState.h"
#include "talvane/services/KeywordTypeTests.h"
#include "talvane/services/RequiredData.h"
#include "talvane/uikit/ScreenMetrics.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

using talvane::propscreens::CurrentUnitMetrics;
using talvane::propscreens::UnitMetrics;
using talvane::propscreens::UnitsToX;
using talvane::propscreens::UnitsToY;

namespace {

constexpr int kCaptionGroup = 16;
constexpr int kGridGroup = 45;
constexpr int kLuminaireCommand = 83;
// Shown rows fall at 15, 45, 75 and so on; a source that is skipped takes no space.
constexpr int kRowStart = 15;
constexpr int kRowStep = 30;
constexpr int kValueColumn = 100;
constexpr int kValueWidth = 200;
constexpr int kNumericWidth = 125;
constexpr int kLabelGap = 40;
constexpr int kGridWidthMinimum = 750;
constexpr int kGridEditWidth = 40;
// Left edges of the nine grid cells, in three groups of three: 48 units apart within a group and
// 54 between groups. With cells 40 wide that leaves gaps of 8 and 14.
constexpr int kGridXs[9] = {97, 145, 193, 247, 295, 343, 397, 445, 493};
// The order fixes the order of the grid's rows and has to match the fixed row labels 1, 5 and 10
// in paintEvent.
constexpr const char* kGridKeywords[3] = {"CU-RCR-1", "CU-RCR-5", "CU-RCR-10"};

std::string ui(int group, int index)
{
    // A std::string must not be built from a null pointer, so a missing text becomes an empty one.
    const char* text = GetUIString(group, index);
    return text ? text : "";
}

// Text widths in dialog units (the normal font).
int textUnits(const std::string& text)
{
    const UnitMetrics m = CurrentUnitMetrics();
    const int pixels =
        QFontMetrics(talvane::GetAppFont(talvane::kFontStyleNormal)).horizontalAdvance(QString::fromStdString(text));
    // Seven units make one average character width, and the division rounds up so that text is not
    // measured short: 100 pixels at a width of 8 give 707 / 8 = 88 units. Without a character
    // width the pixel count is returned as it is.
    return m.charWidth > 0 ? (pixels * 7 + m.charWidth - 1) / m.charWidth : pixels;
}

// One test shared by all dialogs of this class. It starts as an empty function, which would throw
// if called, so Build checks it first.
CDlgRequired::SymbolListTest& symbolListTest()
{
    static CDlgRequired::SymbolListTest test;
    return test;
}

// Turns the lookup's success flag into a pointer: null means there is no default record.
const CBDLDefaultData* defaultRecord(int command, int typeValue, int keyword)
{
    CBDLDefaultData* record = nullptr;
    return Formbook_GetDefaultData(&record, command, typeValue, keyword) ? record : nullptr;
}

} // namespace

CDlgRequired::SymbolListTest CDlgRequired::SetComplianceSymbolListTest(SymbolListTest test)
{
    // After the swap the parameter holds the former test, which is returned so that a caller can
    // put it back later.
    std::swap(symbolListTest(), test);
    return test;
}

// A reference of 0 or less selects the active component of the command. The type value is 0 when
// no type symbol is given, and also when the symbol converts to a negative value.
CDlgRequired::CDlgRequired(
    int command, int reference, int typeSymbolIndex, bool byValue, int count, QWidget* parent, bool typeOnly)
    : CQVDialog(false, kRequiredValuesDialogId, kRequiredValuesDialogId, parent), m_command(command),
      m_reference(reference > 0 ? reference : GetActiveBDLReference(command)), m_typeSymbol(typeSymbolIndex),
      m_typeValue(typeSymbolIndex > 0 ? std::max(0, BDLExpSymbolIndexToValue(typeSymbolIndex)) : 0), m_byValue(byValue),
      m_typeOnly(typeOnly), m_count(count)
{
    AddRefToCurrentlyGatheringReqKeyValueList(m_reference, parent);
}

CDlgRequired::~CDlgRequired()
{
    // However the dialog ended, the component is no longer being gathered.
    RemoveRefFromCurrentlyGatheringReqKeyValueList(m_reference);
}

int CDlgRequired::RequiredReference() const { return m_reference; }

void CDlgRequired::OnClosing(bool skipped)
{
    RemoveRefFromCurrentlyGatheringReqKeyValueList(m_reference);
    // Only a skipped component with a real reference goes on the skip list; closing by any other
    // way leaves that list alone.
    if (skipped && m_reference > 0)
        AddRefToSkipRequiredKeywordProcessingList(m_reference, this);
}

// Returns exactly m_count entries, in the order Build shows them. Type-only takes precedence over
// by-value. An entry whose keyword stays 0 is still returned, and Build passes over it; negative
// elements become 0.
std::vector<CDlgRequired::RowSource> CDlgRequired::rowSources() const
{
    std::vector<RowSource> rows;
    const int position = talvane::shell::bdlmodel::positionOf(m_command, m_reference);
    for (int n = 0; n < m_count; ++n) {
        RowSource r;
        if (m_typeOnly) {
            r.keyword = BDLExpGetTypeCommandKeywordIdx(m_command);
        } else if (m_byValue) {
            Modax_GetRequiredValueData(m_command, position, 0, n, r.keyword, r.element);
            r.element = std::max(0, r.element);
        } else {
            Modax_GetRequiredKeyword(m_command, m_typeSymbol, n, r.keyword, r.element);
            r.element = std::max(0, r.element);
        }
        rows.push_back(r);
    }
    return rows;
}

QWidget* CDlgRequired::makeControl(
    const RequiredDialogRow& row, long databaseId, int keywordType, int symbolType, int decimals, int id, int xUnits)
{
    // A deque does not move its elements when it grows at the end, so the address handed to each
    // control's CreateFromDefinition stays valid while later rows are added. A vector would not
    // guarantee that.
    CSKControl& d = m_definitions.emplace_back();
    d.id = id;
    d.x = xUnits;
    d.y = row.y;
    d.width = row.width;
    d.keywordType = keywordType;
    d.symbolType = symbolType;
    d.decimals = decimals;
    d.databaseId = static_cast<int>(databaseId);
    d.commandIndex = m_command;
    d.keywordIndex = row.keyword;
    d.arrayIndex = row.element;
    d.labelText = row.label;
    if (row.combo) {
        d.kind = SK_COMBO;
        d.height = 220;
        auto* combo = new CQVCtrlComboBox(this);
        combo->CreateFromDefinition(this, &d, 0, 0, 0, false, true);
        // The 220 above is the height in the definition only; the widget itself is set back to the
        // combo box's natural height.
        combo->setGeometry(combo->x(), combo->y(), combo->width(), combo->sizeHint().height());
        return combo;
    }
    d.kind = SK_EDIT;
    d.height = 14;
    auto* edit = new CQVCtrlEdit(this);
    edit->CreateFromDefinition(this, &d, 0, 0, 0, false, true);
    // As high as a standard edit, less a pixel.
    edit->setGeometry(edit->x(), edit->y(), edit->width(), edit->sizeHint().height() - 1);
    return edit;
}

void CDlgRequired::Build()
{
    if (m_built)
        return;
    // Set before the work starts, so that a second call returns at once even while Build is still
    // running, for instance while one of its message boxes is open.
    m_built = true;
    RequiredDialogLayout& L = m_layout;
    L = {};

    // The caption names the component.
    std::string caption =
        ui(kCaptionGroup, 0) + talvane::shell::bdlmodel::componentTypeName(m_command) + ui(kCaptionGroup, 1);
    const std::string name = talvane::shell::bdlmodel::componentName(m_command, m_reference);
    if (!name.empty())
        caption += ui(kCaptionGroup, 2) + name + "'";
    setWindowTitle(QString::fromStdString(caption));
    L.minimumWidth = textUnits(caption) + 50;

    const std::vector<RowSource> sources = rowSources();
    // The indexes stay 0 for every command but the luminaire. The test for a keyword above 0 in
    // isGridKeyword keeps those zeros from matching.
    int cuRcr[3] = {};
    if (m_command == kLuminaireCommand)
        for (int i = 0; i < 3; ++i)
            cuRcr[i] = RDKEYGetBDLKeywordIndex(kGridKeywords[i], kLuminaireCommand, 0);
    const auto isGridKeyword = [&](int keyword) {
        return keyword > 0 && std::find(std::begin(cuRcr), std::end(cuRcr), keyword) != std::end(cuRcr);
    };

    // First walk: the widest label. A missing default record is reported
    // once for its row.
    int widest = 0;
    // Runs parallel to sources. A null entry makes the second walk leave the row out, so the
    // missing record is not reported again.
    std::vector<const CBDLDefaultData*> records(sources.size(), nullptr);
    for (std::size_t n = 0; n < sources.size(); ++n) {
        if (sources[n].keyword <= 0)
            continue;
        records[n] = defaultRecord(m_command, m_typeValue, sources[n].keyword);
        if (!records[n]) {
            char text[160];
            std::snprintf(text, sizeof text, "Unable to locate Default Data for Command=%d, Type=%d, Keyword=%d.",
                m_command, m_typeValue, sources[n].keyword);
            ShowMessageBox(text, {}, mbox::kOk | mbox::kIconError);
            continue;
        }
        widest = std::max(widest, textUnits(records[n]->labelText));
    }

    // A widest label of 80 units puts the column at 120 and makes the dialog 120 + 25 + 200 = 345
    // wide. If the caption needs 401, the extra 56 is split: the column moves by 28 to 148, and
    // the rest falls to its right. rowsValueColumnX keeps the 120.
    L.valueColumnX = std::max(kValueColumn, widest + kLabelGap);
    L.rowsValueColumnX = L.valueColumnX;
    L.width = L.valueColumnX + 25 + kValueWidth;
    if (L.width < L.minimumWidth) {
        const int extra = L.minimumWidth - L.width;
        L.width = L.minimumWidth;
        L.valueColumnX += extra / 2;
        L.checkListWidth += extra / 2;
    }

    // Second walk: one control per row.
    int y = kRowStart;
    int id = kRequiredFirstControlId;
    bool grid = false;
    std::vector<int> shownKeywords;
    for (std::size_t n = 0; n < sources.size(); ++n) {
        const RowSource& s = sources[n];
        if (s.keyword <= 0 || !records[n])
            continue;
        BDLInfoQuery info;
        if (GetBDLInfoFromKeyIdx(s.keyword, &info) == 0)
            continue;
        // Any one of the three grid keywords brings up the whole grid, and none of them gets a row
        // of its own.
        if (isGridKeyword(s.keyword)) {
            grid = true;
            continue;
        }
        const long databaseId = Modax_ComKeyArrToDBID(m_command, s.keyword, s.element);
        RequiredDialogRow row;
        const bool repeated = std::find(shownKeywords.begin(), shownKeywords.end(), s.keyword) != shownKeywords.end();
        // A repeated keyword is stored as 0 with an empty label, so paintEvent writes the label
        // only beside the first of its rows. The unit text is still drawn for each.
        row.keyword = repeated ? 0 : s.keyword;
        row.element = s.element;
        row.y = y;
        row.unitsIndex = info.unitsIndex;
        // Symbol keywords get a combo box. A numeric one does only while a rule set is active and
        // an installed test accepts this database ID; the order of the conditions keeps an empty
        // test from being called.
        row.combo = IsSymbolKeywordType(info.keywordType, true) ||
            (talvane::shell::editState().ruleSet.active && IsNumericKeywordType(info.keywordType, true) &&
                symbolListTest() && symbolListTest()(databaseId));
        const bool numeric = IsNumericKeywordType(info.keywordType, true);
        row.width = row.combo || !numeric ? kValueWidth : kNumericWidth;
        int element = s.element;
        // The -1 is only a mark for the bound ID below: an edit of a string keyword is bound to
        // the ID of element 0 plus 999, whatever its own element. If element 0 had ID 5000, the
        // edit would get 5999.
        if (!row.combo && IsStringKeywordType(info.keywordType, s.keyword, true))
            element = -1;
        if (!repeated) {
            row.label = records[n]->labelText;
            // A default label that ends in a space expects a number, counted from 1: "Zone " with
            // element 2 becomes "Zone 3:".
            if (!row.label.empty() && row.label.back() == ' ')
                row.label += std::to_string(s.element + 1);
            row.label += ":";
        }
        shownKeywords.push_back(s.keyword);
        const long boundId = element < 0 ? Modax_ComKeyArrToDBID(m_command, s.keyword, 0) + 999 : databaseId;
        m_rowControls.push_back(
            makeControl(row, boundId, info.keywordType, info.symbolType, records[n]->decimals, id++, L.valueColumnX));
        L.rows.push_back(row);
        y += kRowStep;
    }

    // The luminaire's coefficients of utilization: a grid of three rows of
    // nine elements.
    if (grid) {
        L.gridY = y + 10;
        y += 85;
        int gridRowY = L.gridY + 30;
        for (int k : cuRcr) {
            // The record is looked up with type 0 here, not with the component's own type value as
            // for the rows.
            if (k <= 0 || !defaultRecord(kLuminaireCommand, 0, k)) {
                char text[120];
                std::snprintf(text, sizeof text, "Unable to locate Default Data for Command=%d, Keyword=%d.",
                    kLuminaireCommand, k);
                ShowMessageBox(text, {}, mbox::kOk | mbox::kIconError);
                // A keyword that can't be shown leaves its row blank, so the next keyword keeps
                // its place.
                gridRowY += 25;
                continue;
            }
            BDLInfoQuery info;
            GetBDLInfoFromKeyIdx(k, &info);
            for (int e = 0; e < 9; ++e) {
                RequiredDialogRow cell;
                cell.keyword = k;
                cell.element = e;
                cell.y = gridRowY;
                cell.width = kGridEditWidth;
                // Cells go through makeControl as plain edits with two decimals and continue the
                // row controls' IDs. They are not added to L.rows, so paintEvent draws no label or
                // units for them.
                m_gridControls.push_back(makeControl(cell, Modax_ComKeyArrToDBID(kLuminaireCommand, k, e),
                    info.keywordType, info.symbolType, 2, id++, kGridXs[e]));
            }
            gridRowY += 25;
        }
        y = std::max(y, gridRowY + 15);
        L.width = std::max(L.width, kGridWidthMinimum);
    }

    // OK and Cancel at the bottom right.
    const UnitMetrics m = CurrentUnitMetrics();
    const int buttonsY = y + 7;
    // At a width of 345 the right edge is 325: OK spans 160 to 235 and Cancel 250 to 325.
    const int right = L.width - 20;
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    ok->setGeometry(UnitsToX(right - 165, m), UnitsToY(buttonsY, m), UnitsToX(75, m), UnitsToY(24, m));
    talvane::SetControlId(ok, 1);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setGeometry(UnitsToX(right - 75, m), UnitsToY(buttonsY, m), UnitsToX(75, m), UnitsToY(24, m));
    talvane::SetControlId(cancel, 2);
    connect(ok, &QPushButton::clicked, this, &CDlgRequired::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgRequired::reject);
    L.height = buttonsY + 24 + 14;
    setFixedSize(UnitsToX(L.width, m), UnitsToY(L.height, m));
}

void CDlgRequired::showEvent(QShowEvent* event)
{
    // The controls and the fixed size have to exist before the base class handles the event. After
    // an earlier Build this does nothing.
    Build();
    CQVDialog::showEvent(event);
}

void CDlgRequired::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const UnitMetrics m = CurrentUnitMetrics();
    const QFont normal = talvane::GetAppFont(talvane::kFontStyleNormal);
    const QFont message = talvane::GetAppFont(talvane::kFontStyleMessage);
    const int rowHeight = QFontMetrics(normal).height();
    for (std::size_t i = 0; i < m_layout.rows.size(); ++i) {
        const RequiredDialogRow& row = m_layout.rows[i];
        const int top = UnitsToY(row.y + 3, m);
        if (row.keyword > 0) {
            painter.setFont(normal);
            // Labels end 15 units left of the value column, whatever their length.
            const int right = UnitsToX(m_layout.valueColumnX - 15, m);
            painter.drawText(
                QRect(0, top, right, rowHeight), Qt::AlignRight | Qt::AlignTop, QString::fromStdString(row.label));
        }
        std::string units;
        if (row.unitsIndex > 0 && Modax_SetUnitsString(row.unitsIndex, units, -1) && !units.empty()) {
            painter.setFont(message);
            // Units start 5 units past the control's own width, so after a numeric edit they stand
            // nearer to the column than after a combo box. Drawing at a point sets the baseline,
            // hence the added ascent.
            const int left = UnitsToX(m_layout.valueColumnX + row.width + 5, m);
            painter.drawText(QPoint(left, top + QFontMetrics(message).ascent()),
                QString::fromLatin1(units.c_str())); // the tables' texts are Latin-1
        }
    }
    if (m_layout.gridY < 0)
        return;
    // The grid's headings and lines.
    painter.setFont(normal);
    const int x0 = 25;
    const int y0 = m_layout.gridY;
    const auto at = [&](int x, int y) { return QPoint(UnitsToX(x0 + x, m), UnitsToY(y0 + y, m)); };
    const auto text = [&](int x, int y, int index, Qt::Alignment align) {
        const QString t = QString::fromStdString(ui(kGridGroup, index));
        const QPoint p = at(x, y);
        const int w = QFontMetrics(normal).horizontalAdvance(t);
        // x is the right end, the middle or the left end of the text. A text 30 pixels wide at x =
        // 100 starts at 70, 85 or 100.
        const int left = align & Qt::AlignRight ? p.x() - w : align & Qt::AlignHCenter ? p.x() - w / 2 : p.x();
        painter.drawText(QPoint(left, p.y() + QFontMetrics(normal).ascent()), t);
    };
    text(0, 0, 0, Qt::AlignLeft);
    text(60, 22, 1, Qt::AlignRight);
    text(60, 37, 2, Qt::AlignRight);
    text(60, 52, 3, Qt::AlignRight);
    text(140, 29, 4, Qt::AlignHCenter);
    text(290, 29, 5, Qt::AlignHCenter);
    text(440, 29, 6, Qt::AlignHCenter);
    const int subX[9] = {92, 140, 188, 242, 290, 348, 392, 440, 488};
    for (int i = 0; i < 9; ++i)
        text(subX[i], 51, 8 + i % 3, Qt::AlignHCenter);
    text(520, 29, 7, Qt::AlignLeft);
    text(520, 51, 11, Qt::AlignLeft);
    const char* rcr[3] = {"1", "5", "10"};
    for (int i = 0; i < 3; ++i) {
        const QPoint p = at(57, 78 + 25 * i);
        const int w = QFontMetrics(normal).horizontalAdvance(rcr[i]);
        painter.drawText(QPoint(p.x() - w, p.y() + QFontMetrics(normal).ascent()), rcr[i]);
    }
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawLine(at(65, 46), at(620, 46));
    // Back to a solid pen; only the line between the two heading levels is dotted.
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(at(20, 68), at(620, 68));
    painter.drawLine(at(65, 23), at(65, 148));
    for (int x : {215, 365, 515})
        painter.drawLine(at(x, 28), at(x, 148));
}

// Any result but Accepted is reported as cancel. The dialog lives on the stack, so its destructor
// has ended the gathering by the time the caller gets the reply.
int RunRequiredDataDialog(
    int command, int reference, int typeSymbol, bool byValue, int count, QWidget* parent, bool typeOnly)
{
    CDlgRequired dialog(command, reference, typeSymbol, byValue, count, parent, typeOnly);
    dialog.Build();
    return dialog.exec() == QDialog::Accepted ? reply::kOk : reply::kCancel;
}
