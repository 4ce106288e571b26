#pragma once
// The plain half of the HTTP download dialog: its texts, URL parsing, the
// progress arithmetic and the transfer itself (libcurl, run on a worker
// thread). No windows here; CHttpDownloadDlg shows what these produce.

#include "common/AtomicFile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace talvane::http {

// Text ids of the download dialog.
enum TextId : int {
    kIdsFileFromServer = 459,
    kIdsConnected = 460,
    kIdsResolvingName = 461,
    kIdsResolvedName = 462,
    kIdsConnecting = 463,
    kIdsRedirecting = 464,
    kIdsGettingFileInformation = 465,
    kIdsDownloadError = 467,
    kIdsConnectError = 468,
    kIdsInvalidResponse = 469,
    kIdsInvalidHttpResponse = 470,
    kIdsReadError = 471,
    kIdsPercentCompleted = 472,
    kIdsRetrievingFile = 473,
    kIdsOfSize = 474,
    kIdsSeconds = 475,
    kIdsMinutes = 476,
    kIdsMinutesSeconds = 477,
    kIdsBytes = 478,
    kIdsKilobytes = 479,
    kIdsMegabytes = 480,
    kIdsTimeLeft = 482,
    kIdsBytesPerSecond = 483,
    kIdsKilobytesPerSecond = 484,
    kIdsOkToOverwrite = 485,
    kIdsFileOpenError = 486,
    kIdsAbortingTransfer = 487,
};

// The text of an id (empty for an unknown one), and the text with %1 and %2
// replaced.
std::string DownloadText(int id);
std::string FormatDownloadText(int id, std::string_view first, std::string_view second = {});

// The rate value for a rate in bytes per millisecond: "512 Bytes/Sec",
// "2.50 KB/Sec", "25 KB/Sec".
std::string FormatTransferRate(double bytesPerMs);
// "823 Bytes", "12.5 KB", "3.34 MB".
std::string FormatTransferSize(std::int64_t bytes);
// "59 sec", "2 min", "2 min 5 sec".
std::string FormatTimeLeft(std::int64_t seconds);

struct ParsedUrl
{
    std::string scheme; // "http" or "https"
    std::string server;
    std::string object = "/"; // path and query
    int port = 80;
    bool explicitPort = false;

    std::string url() const;
};

// Splits an http or https URL; nothing for any other scheme, no scheme, a
// missing server or a bad port.
std::optional<ParsedUrl> ParseUrl(std::string_view url);
// As the dialog takes a URL: parsed as given, else with "http://" in front.
std::optional<ParsedUrl> ParseDownloadUrl(std::string_view url);
// The last element of the object path (after its last '/', else its last
// '\'), when the path is longer than one character; otherwise the whole path.
std::string FileTitle(std::string_view objectPath);
// The https URL tried first for a plain http URL on the default port (servers
// that offer HTTPS serve it there); nothing otherwise.
std::optional<std::string> SecureAlternative(const ParsedUrl& url);

// The progress texts after each chunk: caption and progress bar when the
// percentage changes (length known), rate and time left at most once a second.
class ProgressTracker
{
public:
    ProgressTracker(std::int64_t contentLength, std::string fileTitle, std::uint64_t startMs);

    struct Update
    {
        std::optional<std::string> caption;
        std::optional<int> progressKb;
        std::optional<std::string> rate;
        std::optional<std::string> timeLeft;
    };
    // Total bytes received so far, at the given time.
    Update Add(std::int64_t total, std::uint64_t nowMs);

    // The progress bar's range in whole kilobytes, or 0 when the length is unknown.
    int RangeKb() const;

private:
    std::int64_t m_length;
    std::string m_fileTitle;
    std::uint64_t m_start;
    std::uint64_t m_lastUpdate;
    std::int64_t m_bytesAtLastUpdate = 0;
    int m_lastPercent = 0;
};

// A user name and password for a server or a proxy. The password is held in
// memory only: never written to a file, a listing or a message.
struct Credentials
{
    std::string userName; // empty: none
    std::string password; // used only with a user name
};

// A server (401) or the proxy (407) asks for a user name and password.
struct AuthChallenge
{
    bool proxy = false;
    std::string server; // the server of the URL asked for
    std::string realm; // as the server or proxy names it; may be empty
    std::string userName; // the name sent with the refused request (empty: none)
    bool refused = false; // a user name and password were sent and not accepted
};

// What the transfer tells its dialog as it goes (called on the worker thread).
struct TransferEvents
{
    std::function<void(const std::string& status)> status;
    // The response was accepted; the content length, or -1 when unknown.
    std::function<void(std::int64_t contentLength)> started;
    // Total bytes written so far.
    std::function<void(std::int64_t total)> received;
    // A 401 or 407 answer: the user name and password for another try, or
    // nothing when the user declines. Without it such an answer is a failure.
    std::function<std::optional<Credentials>(const AuthChallenge&)> credentials;
};

struct TransferRequest
{
    ParsedUrl url;
    std::string userName;
    std::string password; // used only with a user name
    std::string agent = "Talvane";
};

// declined: a server or proxy asked for a user name and password and the user
// gave none.
enum class TransferEnd { completed, aborted, failed, declined };

struct TransferResult
{
    TransferEnd end = TransferEnd::failed;
    std::string error; // the text for the user when failed
};

// Downloads into the file (committed over its target only when complete; a
// failed, aborted or declined transfer discards it). Polls abort between steps
// and while waiting for data. A 401 or 407 answer asks events.credentials and
// sends the request again with what it gives, as often as the user answers.
TransferResult RunTransfer(const TransferRequest& request, talvane::common::AtomicFile& file,
    const std::atomic<bool>& abort, const TransferEvents& events);

}
