/*
 * Runs a dialog that shows one of three overlapping page areas at a time, with ShowPage as the
 * single switch between them. The constructor gathers the texts, builds the controls and then
 * opens the first page, in that order, because ShowPage uses the controls without checking them.
 * The credits scroll through two images: BeginLine renders the current line once into m_lineImage,
 * and each timer tick copies one row of it to the bottom of m_canvas after moving the rest up.
 * m_scrolled is the next row to copy and links the two. A null line image means there is nothing
 * to scroll and stops the timer.
 */
#include "talvane/shell/AboutDlg.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "talvane/services/VersionText.h"
#include "talvane/shell/QV2App.h"
#include "talvane/shell/ShellBitmaps.h"
#include "talvane/uikit/BitmapResources.h"
#include "talvane/uikit/IconResources.h"
#include "talvane/uikit/ScreenMetrics.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

#include <cstring>

namespace talvane::shell {

namespace {
constexpr QColor kHeadingColour(0, 255, 255);
constexpr QColor kTitleColour(255, 0, 0);
constexpr QColor kSubHeadingColour(255, 255, 0);
constexpr QColor kPlainColour(255, 255, 255);

// The size is in sixteenths of the screen text height, multiplied before dividing so that the
// fraction is not lost: at a height of 13, 21 sixteenths give 273 / 16 = 17 pixels. The minimum of
// 1 is there because Qt rejects a pixel size of zero or less.
QFont CreditFont(int weight, int textHeight, int sixteenths)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, textHeight * sixteenths / 16));
    font.setWeight(QFont::Weight(weight));
    return font;
}
} // namespace

// Only the last character decides the style. An empty line has no code and falls through to plain.
CreditLineStyle CreditStyle(const std::string& line, int textHeight)
{
    CreditLineStyle style;
    const char code = line.empty() ? '\0' : line.back();
    switch (code) {
    case '\t':
        style = {CreditLineStyle::Heading, CreditFont(QFont::Bold, textHeight, 17), kHeadingColour};
        break;
    case '\n':
        style = {CreditLineStyle::Title, CreditFont(QFont::Bold, textHeight, 21), kTitleColour};
        break;
    case '\r':
        style = {CreditLineStyle::SubHeading, CreditFont(QFont::Bold, textHeight, 19), kSubHeadingColour};
        break;
    // Font and colour keep their defaults, since BeginLine draws a picture without using them.
    case '\b':
        style.kind = CreditLineStyle::Bitmap;
        break;
    default:
        style = {CreditLineStyle::Plain, CreditFont(QFont::Thin, textHeight, 15), kPlainColour};
        break;
    }
    return style;
}

} // namespace talvane::shell

using namespace talvane::shell;

namespace {

// A layout size in dialog units (a quarter of the average character width
// across, an eighth of the text height down) in pixels.
QRect DialogUnits(int x, int y, int width, int height)
{
    const talvane::ScreenTextMetrics metrics = talvane::GetScreenTextMetrics();
    // Offsets and sizes are each rounded down on their own. With an average width of 6 and a text
    // height of 13, the dialog's 294 by 156 units become 441 by 253 pixels.
    const auto across = [&](int v) { return v * metrics.averageCharWidth / 4; };
    const auto down = [&](int v) { return v * metrics.textHeight / 8; };
    return QRect(across(x), down(y), across(width), down(height));
}

QString UIString(int group, int index)
{
    // A missing string becomes an empty one, so the caller needs no null check.
    const char* text = GetUIString(group, index);
    return text ? QString::fromUtf8(text) : QString();
}

// The credits area: shows the picture the timer scrolls.
class CreditsView : public QWidget
{
public:
    CreditsView(const QImage& canvas, QWidget* parent) : QWidget(parent), m_canvas(canvas)
    {
        // The canvas has the same size as this widget and covers it fully, so Qt can skip clearing
        // the background before each paint, which would be wasted work at every scroll step.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_canvas);
    }

private:
    // A reference, so that rows drawn into the dialog's canvas show at the next paint without
    // being handed over. The dialog's members are destroyed before its child widgets, so this must
    // not be used in a destructor here.
    const QImage& m_canvas;
};

// A picture named in the credits: by its resource number, or by its name
// among the named pictures.
QImage LoadNamedBitmap(const std::string& name)
{
    // At most eight digits count as a number, so the largest, 99999999, still fits an int and
    // std::stoi cannot throw. Longer digit strings are looked up as names.
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() < 9)
        return talvane::LoadBitmapResource(std::stoi(name));
    const int id = talvane::GetIconResourceID(name);
    return id < 0 ? QImage() : talvane::LoadBitmapResource(id);
}

// Only web addresses become links: an address from the settings file must
// not open local files or programs.
bool IsWebAddress(const QString& address)
{
    const QUrl url(address);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    // The line shows "unknown" in words when the version cannot be read.
    std::string version;
    GetAboutVersionText(version);
    m_versionLine = QString::fromStdString(version);
    m_label = UIString(3, 5);
    m_address1 = QString::fromUtf8(DefaultNames::kProductWebPage);
    m_address2 =
        QString::fromStdString(GetINIString(kPartnerWebPageSection, kPartnerWebPageKey, kDefaultPartnerWebPage, false));
    for (const char* line : CreditLines())
        m_credits.emplace_back(line);
    m_timer.setInterval(kCreditsIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &CAboutDlg::OnCreditsTimer);
    BuildControls();
    InitDialog();
}

CAboutDlg::~CAboutDlg() { m_timer.stop(); }

// Neither the position nor the current picture is reset here. If the credits are scrolling, the
// current line finishes from its own image and the next index is taken modulo the new size; an
// empty list stops the timer at the next tick.
void CAboutDlg::SetCredits(std::vector<std::string> lines) { m_credits = std::move(lines); }

void CAboutDlg::BuildControls()
{
    setFixedSize(DialogUnits(0, 0, 294, 156).size());
    // Returns the widget so that a page area can be placed and hidden in one statement.
    auto place = [](QWidget* widget, QRect rect) {
        widget->setGeometry(rect);
        return widget;
    };
    m_icon = new QLabel(this);
    place(m_icon, DialogUnits(7, 106, 20, 20));
    const QIcon programIcon = QApplication::windowIcon();
    if (!programIcon.isNull())
        m_icon->setPixmap(programIcon.pixmap(m_icon->size()));
    m_version = new QLabel(m_versionLine, this);
    m_version->setObjectName(QString::number(IDC_VERSION));
    place(m_version, DialogUnits(32, 106, 200, 10));
    m_webLabel = new QLabel(m_label, this);
    place(m_webLabel, DialogUnits(32, 118, 36, 10));
    auto link = [this](const QString& address) {
        auto* label = new QLabel(this);
        if (IsWebAddress(address)) {
            label->setText(
                QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), address.toHtmlEscaped()));
            label->setTextFormat(Qt::RichText);
            label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
            // With this on, QLabel would open the link itself and not emit linkActivated, which
            // would bypass the check in OpenAddress.
            label->setOpenExternalLinks(false);
            connect(label, &QLabel::linkActivated, this, &CAboutDlg::OpenAddress);
        } else {
            // Set before the text, because QLabel otherwise guesses the format and could render
            // markup contained in the address.
            label->setTextFormat(Qt::PlainText);
            label->setText(address);
        }
        return label;
    };
    m_link1 = link(m_address1);
    place(m_link1, DialogUnits(70, 118, 180, 10));
    m_link2 = link(m_address2);
    place(m_link2, DialogUnits(70, 128, 180, 10));

    m_aboutButton = new QPushButton(QStringLiteral("&About"), this);
    place(m_aboutButton, DialogUnits(7, 138, 50, 14));
    m_creditsButton = new QPushButton(QStringLiteral("&Credits"), this);
    place(m_creditsButton, DialogUnits(62, 138, 50, 14));
    m_licenseButton = new QPushButton(QStringLiteral("&License"), this);
    place(m_licenseButton, DialogUnits(117, 138, 50, 14));
    m_done = new QPushButton(QStringLiteral("&Done"), this);
    place(m_done, DialogUnits(237, 138, 50, 14));
    connect(m_aboutButton, &QPushButton::clicked, this, [this]() { ShowPage(AboutPage); });
    connect(m_creditsButton, &QPushButton::clicked, this, [this]() { ShowPage(CreditsPage); });
    connect(m_licenseButton, &QPushButton::clicked, this, [this]() { ShowPage(LicensePage); });
    // accept() hides the dialog without destroying it, so the timer has to be stopped explicitly.
    connect(m_done, &QPushButton::clicked, this, [this]() {
        StopCredits();
        accept();
    });

    // The three page areas lie at the same place.
    const QRect area = DialogUnits(7, 7, 279, 95);
    m_picture = new QLabel(this);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setPixmap(QPixmap::fromImage(talvane::LoadBitmapResource(kAboutBitmapID)));
    place(m_picture, area);
    // Must have the same 32-bit format as the line images, because DrawBottomRow copies raw pixels
    // between them.
    m_canvas = QImage(area.size(), QImage::Format_RGB32);
    m_canvas.fill(Qt::black);
    m_creditsArea = new CreditsView(m_canvas, this);
    place(m_creditsArea, area)->hide();
    m_licence = new QTextBrowser(this);
    m_licence->setReadOnly(true);
    // A QTextBrowser follows a clicked link by loading it in place of its text, which would
    // replace the licence.
    m_licence->setOpenLinks(false);
    place(m_licence, area)->hide();
}

void CAboutDlg::InitDialog()
{
    setWindowTitle(UIString(3, 0) + QString::fromUtf8(kProgramTitle));
    m_done->setText(UIString(3, 1));
    m_aboutButton->setText(UIString(3, 2));
    m_creditsButton->setText(UIString(3, 3));
    m_licenseButton->setText(UIString(3, 4));
    // The same fraction as the plain credits font: a text height of 16 gives 15 rows.
    m_lineHeight = std::max(1, talvane::GetScreenTextMetrics().textHeight * 15 / 16);
    m_bitmapScrolling = false;
    m_scrolled = 0;
    ShowPage(AboutPage);
}

QPushButton* CAboutDlg::PageButton(int page) const
{
    switch (page) {
    case AboutPage:
        return m_aboutButton;
    case CreditsPage:
        return m_creditsButton;
    case LicensePage:
        return m_licenseButton;
    default:
        return nullptr;
    }
}

QWidget* CAboutDlg::PageArea(int page) const
{
    switch (page) {
    case AboutPage:
        return m_picture;
    case CreditsPage:
        return m_creditsArea;
    case LicensePage:
        return m_licence;
    default:
        return nullptr;
    }
}

void CAboutDlg::ShowPage(int page)
{
    // An unknown page leaves the current one untouched, and the loop below never gets a null
    // button or area.
    if (page < AboutPage || page > LicensePage)
        return;
    m_page = page;
    for (int other = AboutPage; other <= LicensePage; ++other) {
        QPushButton* button = PageButton(other);
        button->setEnabled(other != page);
        button->setDefault(false);
        // Push buttons in a QDialog are auto-default, so Enter could otherwise trigger a page
        // button instead of Done.
        button->setAutoDefault(false);
        PageArea(other)->setVisible(other == page);
    }
    if (page == CreditsPage) {
        // Started before RestartCredits, which stops it again when the list is empty or the first
        // picture is missing. In the other order the timer would be restarted with nothing to
        // draw.
        m_timer.start();
        RestartCredits();
    } else {
        StopCredits();
    }
    if (page == LicensePage && !m_licenceLoaded) {
        // The licence goes into the control once per dialog.
        m_licence->setLineWrapMode(QTextEdit::WidgetWidth);
        m_licence->setHtml(QString::fromUtf8(LicenceText()));
        m_licenceLoaded = true;
        ++m_licenceLoads;
    }
    m_done->setDefault(true);
    m_done->setFocus();
}

void CAboutDlg::StopCredits()
{
    m_timer.stop();
    m_bitmapScrolling = false;
}

void CAboutDlg::RestartCredits()
{
    m_lineIndex = 0;
    m_scrolled = 0;
    // Blackens the area so that the first line rises into an empty one, even when the page was
    // left halfway through the list.
    m_canvas.fill(Qt::black);
    m_creditsArea->update();
    if (m_credits.empty()) {
        StopCredits();
        return;
    }
    BeginLine();
}

// Makes line m_lineIndex current: its picture is drawn once, as wide as the
// area and as tall as its text (or its bitmap); the timer then moves it up
// row by row.
void CAboutDlg::BeginLine()
{
    // Needs a non-empty list and an index within it; RestartCredits and OnCreditsTimer both see to
    // that before calling.
    m_currentLine = m_credits[static_cast<std::size_t>(m_lineIndex)];
    m_style = CreditStyle(m_currentLine, talvane::GetScreenTextMetrics().textHeight);
    // Drops the format code. The empty case is kept apart because size() - 1 would wrap around.
    const std::string shown = m_currentLine.empty() ? std::string() : m_currentLine.substr(0, m_currentLine.size() - 1);
    m_bitmapScrolling = m_style.kind == CreditLineStyle::Bitmap;
    if (m_bitmapScrolling) {
        const QImage bitmap = LoadNamedBitmap(shown);
        if (bitmap.isNull()) {
            // Stopped before the message appears, so that no tick scrolls while it is open. The
            // null image set afterwards tells OnCreditsTimer to draw nothing.
            StopCredits();
            ShowMessageBox(
                "Could not find bitmap resource \"" + shown + "\". Be sure to assign the bitmap a QUOTED resource name",
                "");
            m_lineImage = QImage();
            m_currentLineHeight = 0;
            return;
        }
        m_currentLineHeight = bitmap.height();
        m_lineImage = QImage(m_canvas.width(), m_currentLineHeight, QImage::Format_RGB32);
        m_lineImage.fill(Qt::black);
        QPainter p(&m_lineImage);
        // A bitmap wider than the area gets a negative offset and loses the same amount on both
        // sides: 500 pixels in an area of 418 start at -41.
        p.drawImage((m_canvas.width() - bitmap.width()) / 2, 0, bitmap);
        return;
    }
    // A text line takes the line height, or its font's height when that is
    // taller, so no large heading loses the bottom of its letters.
    const QFontMetrics metrics(m_style.font);
    m_currentLineHeight = std::max(m_lineHeight, metrics.height());
    m_lineImage = QImage(m_canvas.width(), m_currentLineHeight, QImage::Format_RGB32);
    m_lineImage.fill(Qt::black);
    QPainter p(&m_lineImage);
    p.setFont(m_style.font);
    p.setPen(m_style.colour);
    p.drawText(m_lineImage.rect(), Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(shown));
}

void CAboutDlg::OnCreditsTimer()
{
    if (m_credits.empty() || m_lineImage.isNull()) {
        StopCredits();
        return;
    }
    // Rows run from 0 to the height less one. After the last row of a 20-row line, the next tick
    // begins the new line and also draws its row 0, so no blank row appears between lines.
    if (m_scrolled >= m_currentLineHeight) {
        // The whole line is in: the next one follows, the list starting again
        // after its last line.
        m_lineIndex = (m_lineIndex + 1) % static_cast<int>(m_credits.size());
        m_scrolled = 0;
        BeginLine();
        if (m_lineImage.isNull())
            return;
    }
    // Draws before counting on, because m_scrolled is the row to copy and must still be below the
    // line's height.
    DrawBottomRow();
    ++m_scrolled;
    m_creditsArea->update();
}

// Moves the area up by one pixel and draws the next row of the current line
// into the row that opened at the bottom.
void CAboutDlg::DrawBottomRow()
{
    const int height = m_canvas.height();
    if (height <= 0)
        return;
    const auto bytes = static_cast<std::size_t>(m_canvas.bytesPerLine());
    // Goes from the top down, so each row is read before it is overwritten; the reverse order
    // would spread the bottom row over the whole area.
    for (int y = 0; y + 1 < height; ++y)
        std::memcpy(m_canvas.scanLine(y), m_canvas.constScanLine(y + 1), bytes);
    const int width = std::min(m_canvas.width(), m_lineImage.width());
    std::memcpy(m_canvas.scanLine(height - 1), m_lineImage.constScanLine(m_scrolled),
        static_cast<std::size_t>(width) * sizeof(QRgb));
}

void CAboutDlg::OpenAddress(const QString& link)
{
    if (IsWebAddress(link))
        QDesktopServices::openUrl(QUrl(link));
}
