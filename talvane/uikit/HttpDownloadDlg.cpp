/*
 * Runs one HTTP download behind a modal dialog, with the window thread and one worker thread
 * sharing the work. DoModal calls Initialise, which parses the URL, opens the target and starts
 * the worker, and then enters the event loop. The worker runs the transfer and queues its widget
 * changes to the window thread; a question for a user name goes the same way, while the worker
 * waits for the reply. Cancelling just raises the atomic m_abort, and the dialog stays up until
 * the worker's final message reaches Ended, which joins the thread and picks the dialog's result.
 */
#include "talvane/uikit/HttpDownloadDlg.h"

#include "common/IOException.h"
#include "common/MessageBox.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>

using namespace talvane;
using namespace talvane::http;

namespace {

// Milliseconds on the steady clock, so a change of the system time cannot upset the rate or the
// time left. The value has no meaning as a date; just differences between two calls count.
std::uint64_t NowMs()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A short looping "copying" animation.
constexpr const char* kAnimationFrames[] = {
    "[>      ]", "[ >     ]", "[  >    ]", "[   >   ]", "[    >  ]", "[     > ]", "[      >]"};

std::mutex g_promptMutex;
CredentialsPrompt g_prompt;

// Returns a copy, so the lock is released before the prompt runs. A prompt may stay open for long,
// and one that called SetCredentialsPrompt under this non-recursive mutex would block itself.
CredentialsPrompt CurrentPrompt()
{
    std::lock_guard lock(g_promptMutex);
    return g_prompt ? g_prompt : CredentialsPrompt(PromptForCredentials);
}

// A label for text that comes from the server: shown as it stands, never as markup.
QLabel* PlainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Set explicitly because a label's default format guesses: a realm such as "<b>x</b>" would
    // otherwise be shown as bold text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

}

namespace talvane::http {

CredentialsPrompt SetCredentialsPrompt(CredentialsPrompt prompt)
{
    std::lock_guard lock(g_promptMutex);
    // After the swap the parameter holds the former prompt. It is empty when the default was in
    // force, and passing that empty value back later restores the default.
    std::swap(g_prompt, prompt);
    return prompt;
}

std::optional<Credentials> PromptForCredentials(const AuthChallenge& challenge, QWidget* parent)
{
    // Lives on the stack and owns its widgets and layouts as children, so they go with it on
    // either return.
    QDialog dialog(parent);
    dialog.setWindowTitle("Enter Network Password");
    auto* layout = new QVBoxLayout(&dialog);
    if (challenge.refused)
        layout->addWidget(PlainLabel("The user name or password was not accepted.", &dialog));
    layout->addWidget(
        PlainLabel(challenge.proxy ? QString("The proxy server asks for a user name and password.")
                                   : "The server " + Q(challenge.server) + " asks for a user name and password.",
            &dialog));
    if (!challenge.realm.empty())
        layout->addWidget(PlainLabel("Realm: " + Q(challenge.realm), &dialog));
    auto* form = new QFormLayout;
    auto* userName = new QLineEdit(Q(challenge.userName), &dialog);
    userName->setObjectName("userName");
    auto* password = new QLineEdit(&dialog);
    password->setObjectName("password");
    password->setEchoMode(QLineEdit::Password);
    form->addRow("User name:", userName);
    form->addRow("Password:", password);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    (challenge.userName.empty() ? userName : password)->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Credentials{userName->text().toStdString(), password->text().toStdString()};
}

} // namespace talvane::http

CHttpDownloadDlg::CHttpDownloadDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("File Download");
    auto* grid = new QGridLayout(this);
    m_animation = new QLabel(this);
    m_status = new QLabel(this);
    m_source = new QLabel(this);
    m_progress = new QProgressBar(this);
    // A range of 0 to 0 makes the bar a busy indicator until the content length is known; it stays
    // one if the length never is.
    m_progress->setRange(0, 0);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_timeLeft = new QLabel(this);
    m_rate = new QLabel(this);
    m_cancel = new QPushButton("Cancel", this);
    m_cancel->setDefault(true);
    SetControlId(m_animation, kAnimationId);
    SetControlId(m_status, kStatusId);
    SetControlId(m_source, kSourceId);
    SetControlId(m_progress, kProgressId);
    SetControlId(m_timeLeft, kTimeLeftId);
    SetControlId(m_rate, kRateId);
    SetControlId(m_cancel, kCancelId);
    grid->addWidget(m_animation, 0, 0, 1, 2);
    grid->addWidget(m_status, 1, 0, 1, 2);
    grid->addWidget(m_source, 2, 0, 1, 2);
    grid->addWidget(m_progress, 3, 0, 1, 2);
    grid->addWidget(new QLabel("Estimated time left:", this), 4, 0);
    grid->addWidget(m_timeLeft, 4, 1);
    grid->addWidget(new QLabel("Transfer rate:", this), 5, 0);
    grid->addWidget(m_rate, 5, 1);
    grid->addWidget(m_cancel, 6, 1, Qt::AlignRight);
    connect(m_cancel, &QPushButton::clicked, this, &CHttpDownloadDlg::OnCancel);

    m_animationTimer = new QTimer(this);
    // The counter keeps growing and the remainder wraps it: with seven frames, count 7 shows frame
    // 0 again.
    connect(m_animationTimer, &QTimer::timeout, this,
        [this] { m_animation->setText(kAnimationFrames[m_animationFrame++ % std::size(kAnimationFrames)]); });
    m_messages.on(msg::kHttpDownloadEnded, [this](quintptr w, qintptr) {
        Ended(w);
        return qintptr(0);
    });
}

CHttpDownloadDlg::~CHttpDownloadDlg()
{
    // The flag must go up before the join, since it is what makes a running transfer or a waiting
    // AskCredentials return. Destroying a thread that is still joinable would end the program;
    // after Ended it is already joined and this does nothing.
    m_abort = true;
    if (m_worker.joinable())
        m_worker.join();
}

bool CHttpDownloadDlg::Initialise()
{
    const auto parsed = ParseDownloadUrl(m_url);
    if (!parsed)
        return false; // quietly, as an unparsable URL always did
    m_parsed = *parsed;

    std::error_code error;
    // The error_code overload does not throw: if the path can't be examined it counts as absent,
    // no question is asked, and opening the file below decides.
    if (std::filesystem::exists(m_localFile, error) &&
        ShowMessageBox(FormatDownloadText(kIdsOkToOverwrite, m_localFile), {}, mbox::kYesNo | mbox::kIconQuestion) !=
            reply::kYes)
        return false;
    // The download goes to a file beside the target, renamed over it when complete.
    try {
        m_file = std::make_unique<talvane::common::AtomicFile>(m_localFile);
    } catch (const CQVIOException& failure) {
        ShowMessageBox(FormatDownloadText(kIdsFileOpenError, std::to_string(failure.GetOSError())), {},
            mbox::kOk | mbox::kIconError);
        return false;
    }
    m_fileTitle = FileTitle(m_parsed.object);
    m_source->setText(Q(FormatDownloadText(kIdsFileFromServer, m_fileTitle, m_parsed.server)));
    try {
        // Started last, because the worker reads m_parsed, m_fileTitle and m_file without a lock.
        // If it finishes before exec runs, its message waits in the queue for the event loop.
        m_worker = std::thread([this] { RunWorker(); });
    } catch (const std::system_error&) {
        m_file.reset();
        return false;
    }
    return true;
}

int CHttpDownloadDlg::DoModal()
{
    if (!Initialise())
        return reply::kCancel;
    return exec() == QDialog::Accepted ? reply::kOk : reply::kCancel;
}

void CHttpDownloadDlg::SetStatus(const std::string& text)
{
    // Called on the worker, while widgets belong to the window thread. The text is captured by
    // value because the call runs after this function has returned.
    QMetaObject::invokeMethod(
        this, [this, text = Q(text)] { m_status->setText(text); }, Qt::QueuedConnection);
}

void CHttpDownloadDlg::RunWorker()
{
    TransferRequest request;
    request.url = m_parsed;
    request.userName = m_userName;
    request.password = m_password;
    // The tracker can't be built until the length is known, so both callbacks share this holder,
    // empty at first. Being a shared_ptr, it also keeps the lambdas copyable, as std::function
    // requires. Both run on the worker, so it needs no lock.
    auto tracker = std::make_shared<std::unique_ptr<ProgressTracker>>();
    TransferEvents events;
    events.status = [this](const std::string& text) { SetStatus(text); };
    events.started = [this, tracker](std::int64_t length) {
        *tracker = std::make_unique<ProgressTracker>(length, m_fileTitle, NowMs());
        const int range = (*tracker)->RangeKb();
        // Set directly on the worker, so IsTransferStarted can be true slightly before the queued
        // call below has set the bar's range.
        m_started = true;
        QMetaObject::invokeMethod(
            this,
            [this, range] {
                m_animationTimer->start(100);
                m_progress->setRange(0, range);
            },
            Qt::QueuedConnection);
    };
    events.received = [this, tracker](std::int64_t total) {
        if (!*tracker)
            return;
        const ProgressTracker::Update update = (*tracker)->Add(total, NowMs());
        // Most chunks may change nothing visible; returning here keeps them from filling the
        // window thread's event queue.
        if (!update.caption && !update.progressKb && !update.rate && !update.timeLeft)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, update] {
                if (update.caption)
                    setWindowTitle(Q(*update.caption));
                // QProgressBar ignores a value outside its range, so the value is capped: 101 with
                // a maximum of 100 shows a full bar. The range was queued earlier and is therefore
                // already set.
                if (update.progressKb)
                    m_progress->setValue(std::min(*update.progressKb, m_progress->maximum()));
                if (update.rate)
                    m_rate->setText(Q(*update.rate));
                if (update.timeLeft)
                    m_timeLeft->setText(Q(*update.timeLeft));
            },
            Qt::QueuedConnection);
    };
    events.credentials = [this](const AuthChallenge& challenge) { return AskCredentials(challenge); };
    const TransferResult result = RunTransfer(request, *m_file, m_abort, events);
    if (result.end != TransferEnd::completed)
        m_file->Discard();
    // A user who declines to give a user name and password has cancelled the
    // download: it ends quietly, as a cancel does.
    if (result.end == TransferEnd::declined)
        m_abort = true;
    // Stored before the message is posted; Ended reads it after joining this thread, so it needs
    // no lock.
    m_error = result.error;
    // 1 stands for failed alone. A declined transfer sends 0 with m_abort set, so Ended rejects
    // without a message box.
    PostMessage(this, msg::kHttpDownloadEnded, result.end == TransferEnd::failed ? 1 : 0);
}

std::optional<Credentials> CHttpDownloadDlg::AskCredentials(const AuthChallenge& challenge)
{
    // Shared between both threads: the worker may give up and return while the queued call still
    // holds the promise, and setting it then must remain valid.
    auto answer = std::make_shared<std::promise<std::optional<Credentials>>>();
    std::future<std::optional<Credentials>> future = answer->get_future();
    // Queued to this dialog: when the dialog goes first the call is dropped
    // with it, and the wait below ends on the abort flag.
    QMetaObject::invokeMethod(
        this,
        [this, challenge, answer] {
            if (m_abort)
                answer->set_value(std::nullopt);
            else
                answer->set_value(CurrentPrompt()(challenge, this));
        },
        Qt::QueuedConnection);
    // Waits in 50 ms slices rather than for good. The destructor blocks the window thread in join,
    // where the queued prompt could never run, so an endless wait here would hang both threads.
    while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (m_abort)
            return std::nullopt;
    return future.get();
}

void CHttpDownloadDlg::Ended(quintptr failed)
{
    // From here on reject and closeEvent really close the dialog instead of asking for a cancel.
    m_safeToClose = true;
    m_animationTimer->stop();
    if (m_worker.joinable())
        m_worker.join();
    m_file.reset();
    // Tested before the failure flag, so a cancelled transfer that also reports an error shows no
    // message box.
    if (m_abort) {
        QDialog::reject();
        return;
    }
    if (failed == 0) {
        accept();
        return;
    }
    ShowMessageBox(m_error, {}, mbox::kOk | mbox::kIconError);
    QDialog::reject();
}

void CHttpDownloadDlg::OnCancel()
{
    // Doesn't wait for the worker: the window thread has to keep handling events to receive the
    // ended message. Calling it again is harmless.
    m_abort = true;
    m_cancel->setEnabled(false);
    m_status->setText(Q(DownloadText(kIdsAbortingTransfer)));
}

// Escape arrives here too. While the worker runs it counts as Cancel, so the dialog can't vanish
// under a live transfer.
void CHttpDownloadDlg::reject()
{
    if (m_safeToClose)
        QDialog::reject();
    else
        OnCancel();
}

void CHttpDownloadDlg::closeEvent(QCloseEvent* event)
{
    if (m_safeToClose) {
        QDialog::closeEvent(event);
        return;
    }
    // Ignoring the event keeps the window open until the worker has reported.
    event->ignore();
    OnCancel();
}

// The message map sees each event first, which is how the worker's ended message reaches Ended;
// what it doesn't take goes to QDialog.
bool CHttpDownloadDlg::event(QEvent* e) { return m_messages.dispatch(e) || QDialog::event(e); }

// These getters read the widgets themselves, so they belong on the window thread and reflect the
// queued updates applied so far.
QString CHttpDownloadDlg::StatusText() const { return m_status->text(); }
QString CHttpDownloadDlg::SourceText() const { return m_source->text(); }
QString CHttpDownloadDlg::TimeLeftText() const { return m_timeLeft->text(); }
QString CHttpDownloadDlg::RateText() const { return m_rate->text(); }
int CHttpDownloadDlg::ProgressValue() const { return m_progress->value(); }
int CHttpDownloadDlg::ProgressMaximum() const { return m_progress->maximum(); }
bool CHttpDownloadDlg::IsCancelEnabled() const { return m_cancel->isEnabled(); }
