#pragma once
// The modal dialog that downloads one file over HTTP(S) into a local file,
// showing the connection state, a progress bar, the amount copied, the time
// left and the transfer rate, with Cancel. The transfer runs on a worker
// thread; its end comes back as a posted message. DoModal answers IDOK only
// when the whole file is in place; a failed or cancelled download leaves no
// partial file.

#include "uikit/HttpDownload.h"
#include "uikit/WindowMessage.h"

#include <QDialog>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class CHttpDownloadDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kAnimationId = 1057;
    static constexpr int kStatusId = 1058;
    static constexpr int kSourceId = 1059;
    static constexpr int kProgressId = 1060;
    static constexpr int kTimeLeftId = 1061;
    static constexpr int kRateId = 1062;
    static constexpr int kCancelId = 2;

    explicit CHttpDownloadDlg(QWidget* parent = nullptr);
    ~CHttpDownloadDlg() override;

    // Set by the caller before DoModal.
    std::string m_url;
    std::string m_localFile;
    std::string m_userName; // empty: anonymous
    std::string m_password; // used only with a user name

    // IDOK: downloaded completely; IDCANCEL: not downloaded (reported to the
    // user already, declined, or cancelled).
    int DoModal();
    // Cancel: the transfer stops at its next check; the dialog stays until the
    // worker reports.
    void OnCancel();

    QString StatusText() const;
    QString SourceText() const;
    QString TimeLeftText() const;
    QString RateText() const;
    int ProgressValue() const;
    int ProgressMaximum() const;
    bool IsCancelEnabled() const;
    bool IsTransferStarted() const { return m_started.load(); }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool Initialise();
    void RunWorker();
    void Ended(talvane::WPARAM failed);
    void SetStatus(const std::string& text);

    talvane::MessageMap m_messages;
    QLabel* m_animation = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_source = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_timeLeft = nullptr;
    QLabel* m_rate = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_animationTimer = nullptr;
    int m_animationFrame = 0;

    std::string m_error;
    talvane::http::ParsedUrl m_parsed;
    std::string m_fileTitle;
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_started{false};
    bool m_safeToClose = false;
    std::unique_ptr<talvane::common::AtomicFile> m_file;
    std::thread m_worker;
};
