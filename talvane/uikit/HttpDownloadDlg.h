#pragma once
// The modal dialog that downloads one file over HTTP(S) into a local file,
// showing the connection state, a progress bar, the amount copied, the time
// left and the transfer rate, with Cancel. The transfer runs on a worker
// thread; its end comes back as a posted message. A server or proxy that asks
// for a user name and password gets them from the credentials prompt and the
// request is sent again. DoModal answers reply::kOk only when the whole file is in
// place; a failed, cancelled or declined download leaves no partial file.

#include "talvane/uikit/HttpDownload.h"
#include "talvane/uikit/WindowMessage.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace talvane::http {

// Asks the user for a user name and password when a server or proxy wants
// them (called on the window thread, over the download dialog); nothing when
// the user cancels. The one prompt every download dialog goes through, so
// that tests can answer it.
using CredentialsPrompt = std::function<std::optional<Credentials>(const AuthChallenge&, QWidget* parent)>;

// Installs the prompt and returns the one it replaces; an empty prompt
// restores the default, PromptForCredentials.
CredentialsPrompt SetCredentialsPrompt(CredentialsPrompt prompt);

// The default prompt: a modal dialog with the user name (offered filled in
// with the one tried last) and the password (never shown).
std::optional<Credentials> PromptForCredentials(const AuthChallenge& challenge, QWidget* parent);

// Installs a prompt for the lifetime of the object.
class ScopedCredentialsPrompt
{
public:
    explicit ScopedCredentialsPrompt(CredentialsPrompt prompt) : m_previous(SetCredentialsPrompt(std::move(prompt))) { }
    ~ScopedCredentialsPrompt() { SetCredentialsPrompt(std::move(m_previous)); }
    ScopedCredentialsPrompt(const ScopedCredentialsPrompt&) = delete;
    ScopedCredentialsPrompt& operator=(const ScopedCredentialsPrompt&) = delete;

private:
    CredentialsPrompt m_previous;
};

} // namespace talvane::http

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

    // reply::kOk: downloaded completely; reply::kCancel: not downloaded (reported to the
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
    // On the worker: asks the prompt on the window thread and waits for its
    // answer (nothing when the download is cancelled meanwhile).
    std::optional<talvane::http::Credentials> AskCredentials(const talvane::http::AuthChallenge& challenge);
    void Ended(quintptr failed);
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
