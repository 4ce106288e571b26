#pragma once
// The About box: three pages in one area (the program's picture with its
// version line and web addresses, a scrolling list of credits, and the
// licence text), switched by three buttons.

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QString>
#include <QTimer>

#include <span>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace talvane::shell {

// The partner web site shown on the About page beside the product's own:
// [internet] PartnerWebPage in the settings file.
inline constexpr const char* kPartnerWebPageSection = "internet";
inline constexpr const char* kPartnerWebPageKey = "PartnerWebPage";
inline constexpr const char* kDefaultPartnerWebPage = "https://talvane.example.org/partners/";

// The credits as compiled into the program, each line ending in its format
// code: '\t' heading, '\n' title, '\r' sub-heading, '\b' (the rest of the
// line names a picture that scrolls through instead of text), any other
// character plain text. The code is not shown.
std::span<const char* const> CreditLines();
// The licence text (HTML).
const char* LicenceText();

// How a credits line is shown.
struct CreditLineStyle
{
    enum Kind { Heading, Title, SubHeading, Bitmap, Plain };
    Kind kind = Plain;
    QFont font;
    QColor colour;
};
// textHeight: the screen text height the sizes are fractions of.
CreditLineStyle CreditStyle(const std::string& line, int textHeight);

} // namespace talvane::shell

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    // Control and timer numbers.
    static constexpr int IDC_VERSION = 1019;
    static constexpr int IDC_ABOUT = 1017;
    static constexpr int IDC_CREDITS = 1018;
    static constexpr int IDC_LICENSE = 1022;
    static constexpr int kCreditsTimerID = 150;
    static constexpr int kCreditsIntervalMs = 40;

    enum Page { AboutPage = 0, CreditsPage = 1, LicensePage = 2 };

    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    // Replaces the credits (tests, and a build with other credits); takes
    // effect the next time the Credits page is shown.
    void SetCredits(std::vector<std::string> lines);

    void ShowPage(int page);
    int CurrentPage() const { return m_page; }

    // One tick of the credits scrolling.
    void OnCreditsTimer();

    // State of the credits and licence, for the pages' callers and tests.
    bool CreditsScrolling() const { return m_timer.isActive(); }
    int CreditLineIndex() const { return m_lineIndex; }
    int ScrolledPixels() const { return m_scrolled; }
    int CreditLineHeight() const { return m_lineHeight; }
    // The height of the current line: the line height, or its font's or
    // picture's height when that is taller.
    int CurrentLineHeight() const { return m_currentLineHeight; }
    const QImage& CreditsImage() const { return m_canvas; }
    int LicenceLoadCount() const { return m_licenceLoads; }
    QString VersionLine() const { return m_versionLine; }
    QString WebAddress(int which) const { return which == 0 ? m_address1 : m_address2; }

    QPushButton* PageButton(int page) const;
    QPushButton* DoneButton() const { return m_done; }
    QWidget* PageArea(int page) const;

private:
    void BuildControls();
    void InitDialog();
    void RestartCredits();
    void BeginLine();
    void DrawBottomRow();
    void StopCredits();
    void OpenAddress(const QString& link);

    QString m_versionLine;
    QString m_label;
    QString m_address1;
    QString m_address2;

    // Controls.
    QLabel* m_icon = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_webLabel = nullptr;
    QLabel* m_link1 = nullptr;
    QLabel* m_link2 = nullptr;
    QPushButton* m_done = nullptr;
    QPushButton* m_aboutButton = nullptr;
    QPushButton* m_creditsButton = nullptr;
    QPushButton* m_licenseButton = nullptr;
    QLabel* m_picture = nullptr;
    QWidget* m_creditsArea = nullptr;
    QTextBrowser* m_licence = nullptr;

    // Credits.
    std::vector<std::string> m_credits;
    QTimer m_timer;
    int m_page = -1;
    int m_lineIndex = 0;
    std::string m_currentLine;
    talvane::shell::CreditLineStyle m_style;
    QImage m_lineImage; // the current line as it will stand, drawn once
    int m_currentLineHeight = 0;
    int m_scrolled = 0;
    int m_lineHeight = 15;
    bool m_bitmapScrolling = false;
    QImage m_canvas; // the credits area as it is shown
    // Licence.
    bool m_licenceLoaded = false;
    int m_licenceLoads = 0;
};
