/*
 * Downloads a file over HTTP or HTTPS with libcurl into an AtomicFile and builds the status, rate
 * and time-left texts. RunTransfer drives it on the caller's thread: it works through the
 * candidate URLs, asks for credentials when refused, and commits the file only after a 200
 * response. OnHeader, OnBody and OnProgress run inside curl_easy_perform and share one Transfer
 * with it, whose started flag marks the point after which nothing is retried. ProgressTracker
 * stands apart: it is fed running totals and returns the texts that are due for a refresh.
 */
#include "talvane/uikit/HttpDownload.h"

#include "common/IOException.h"
#include "common/StringFormat.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <mutex>
#include <vector>

using talvane::common::FormatString;

namespace talvane::http {

namespace {

const std::map<int, const char*> kTexts = {
    {kIdsFileFromServer, "%1 from %2"},
    {kIdsConnected, "Connected to %1"},
    {kIdsResolvingName, "Resolving name: %1"},
    {kIdsResolvedName, "Resolved name to %1"},
    {kIdsConnecting, "Connecting to %1"},
    {kIdsRedirecting, "Redirecting to %1"},
    {kIdsGettingFileInformation, "Getting file information"},
    {kIdsDownloadError, "An error occurred while attempting to download the file, Error:%1"},
    {kIdsConnectError, "An error occurred connecting to the server, Error:%1"},
    {kIdsInvalidResponse, "Failed to receive a valid response from the server"},
    {kIdsInvalidHttpResponse, "Failed to receive a valid HTTP response from the server"},
    {kIdsReadError, "An error occurred while downloading the file, Error:%1"},
    {kIdsPercentCompleted, "%1% of %2 Completed"},
    {kIdsRetrievingFile, "Retrieving the file"},
    {kIdsOfSize, "%1 of %2"},
    {kIdsSeconds, "%1 sec"},
    {kIdsMinutes, "%1 min"},
    {kIdsMinutesSeconds, "%1 min %2 sec"},
    {kIdsBytes, "%1 Bytes"},
    {kIdsKilobytes, "%1 KB"},
    {kIdsMegabytes, "%1 MB"},
    {kIdsTimeLeft, "%1 (%2 copied)"},
    {kIdsBytesPerSecond, "%1 Bytes/Sec"},
    {kIdsKilobytesPerSecond, "%1 KB/Sec"},
    {kIdsOkToOverwrite, "The file '%1' already exists.\nDo you want to replace it?"},
    {kIdsFileOpenError, "An error occured while opening the file to be downloaded, Error:%1"},
    {kIdsAbortingTransfer, "Aborting transfer"},
};

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

std::string DownloadText(int id)
{
    const auto it = kTexts.find(id);
    return it == kTexts.end() ? std::string() : it->second;
}

std::string FormatDownloadText(int id, std::string_view first, std::string_view second)
{
    const std::string text = DownloadText(id);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A % not followed by 1 or 2 is copied, so "%1% of %2 Completed" with 42 and a.zip gives
        // "42% of a.zip Completed". Inserted text is not scanned again, so a % in a file name
        // stays as it is.
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? first : second;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FormatTransferRate(double bytesPerMs)
{
    // Bytes per millisecond are used directly as KB per second; below 1 they are scaled by 1024,
    // so 0.5 reads 512 Bytes/Sec, 2.5 reads 2.50 KB/Sec and 12.4 reads 12 KB/Sec.
    if (bytesPerMs < 1)
        return FormatDownloadText(kIdsBytesPerSecond, FormatString("%0.0f", bytesPerMs * 1024));
    if (bytesPerMs < 10)
        return FormatDownloadText(kIdsKilobytesPerSecond, FormatString("%0.2f", bytesPerMs));
    return FormatDownloadText(kIdsKilobytesPerSecond, FormatString("%0.0f", bytesPerMs));
}

std::string FormatTransferSize(std::int64_t bytes)
{
    if (bytes < 1024)
        return FormatDownloadText(kIdsBytes, FormatString("%lld", static_cast<long long>(bytes)));
    if (bytes < 1048576)
        return FormatDownloadText(kIdsKilobytes, FormatString("%0.1f", bytes / 1024.0));
    return FormatDownloadText(kIdsMegabytes, FormatString("%0.2f", bytes / 1048576.0));
}

std::string FormatTimeLeft(std::int64_t seconds)
{
    if (seconds < 60)
        return FormatDownloadText(kIdsSeconds, FormatString("%lld", static_cast<long long>(seconds)));
    const auto minutes = FormatString("%lld", static_cast<long long>(seconds / 60));
    if (seconds % 60 == 0)
        return FormatDownloadText(kIdsMinutes, minutes);
    return FormatDownloadText(kIdsMinutesSeconds, minutes, FormatString("%lld", static_cast<long long>(seconds % 60)));
}

std::string ParsedUrl::url() const
{
    std::string text = scheme + "://" + server;
    // The port is written only if the address named it, which lets SecureAlternative change the
    // scheme without an old number staying in the text.
    if (explicitPort)
        text += ":" + std::to_string(port);
    return text + object;
}

std::optional<ParsedUrl> ParseUrl(std::string_view url)
{
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos)
        return std::nullopt;
    ParsedUrl parsed;
    parsed.scheme = Lower(url.substr(0, schemeEnd));
    if (parsed.scheme == "http")
        parsed.port = 80;
    else if (parsed.scheme == "https")
        parsed.port = 443;
    else
        return std::nullopt;
    std::string_view rest = url.substr(schemeEnd + 3);
    const auto pathStart = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, pathStart);
    if (pathStart != std::string_view::npos) {
        parsed.object = std::string(rest.substr(pathStart));
        // A query straight after the host gets a path in front: host?x=1 gives the object /?x=1.
        if (parsed.object.front() == '?')
            parsed.object.insert(0, "/");
    }
    if (authority.find('@') != std::string_view::npos)
        return std::nullopt; // credentials belong in the dialog's fields, not in the URL
    const auto colon = authority.rfind(':');
    // The last colon starts the port, except in an authority with a bracket, where colons can be
    // part of an IPv6 address and the text is kept whole.
    if (colon != std::string_view::npos && authority.find(']') == std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        int value = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        // The end check makes sure the whole text is a number: 80a stops early and is refused, as
        // are an empty port, 0 and 65536.
        if (port.empty() || error != std::errc() || end != port.data() + port.size() || value <= 0 || value > 65535)
            return std::nullopt;
        parsed.port = value;
        parsed.explicitPort = true;
        authority = authority.substr(0, colon);
    }
    if (authority.empty())
        return std::nullopt;
    for (char c : authority)
        if (std::isspace(static_cast<unsigned char>(c)) || c == '\\')
            return std::nullopt;
    for (char c : parsed.object)
        if (std::isspace(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) < 0x20)
            return std::nullopt;
    parsed.server = std::string(authority);
    return parsed;
}

std::optional<ParsedUrl> ParseDownloadUrl(std::string_view url)
{
    if (auto parsed = ParseUrl(url))
        return parsed;
    // Covers an address without a scheme. One with an unsupported scheme still fails: behind the
    // prefix its old scheme becomes the authority, such as ftp: with an empty port, which ParseUrl
    // refuses.
    return ParseUrl("http://" + std::string(url));
}

std::string FileTitle(std::string_view objectPath)
{
    // A bare / or an empty path is returned as it is. Longer ones lose everything up to the last
    // slash: /pub/a.zip gives a.zip, and /pub/ gives an empty title.
    if (objectPath.size() <= 1)
        return std::string(objectPath);
    auto cut = objectPath.rfind('/');
    if (cut == std::string_view::npos)
        cut = objectPath.rfind('\\');
    return std::string(cut == std::string_view::npos ? objectPath : objectPath.substr(cut + 1));
}

std::optional<std::string> SecureAlternative(const ParsedUrl& url)
{
    // An explicit port belongs to the plain HTTP service on it, so no HTTPS address can be derived
    // from it.
    if (url.scheme != "http" || url.explicitPort)
        return std::nullopt;
    ParsedUrl secure = url;
    secure.scheme = "https";
    secure.port = 443;
    return secure.url();
}

ProgressTracker::ProgressTracker(std::int64_t contentLength, std::string fileTitle, std::uint64_t startMs)
    : m_length(contentLength), m_fileTitle(std::move(fileTitle)), m_start(startMs), m_lastUpdate(startMs)
{
}

int ProgressTracker::RangeKb() const
{
    // Rounds to the nearest KB and stops at 65535: 1535 bytes give 1, 1536 give 2. An unknown
    // (negative) length gives 0.
    return m_length >= 0 ? static_cast<int>(std::min<std::int64_t>((m_length + 512) / 1024, 0xFFFF)) : 0;
}

// total is the running sum, not the newest block, and nowMs must not go backwards, since the
// unsigned subtraction would wrap to a huge interval.
ProgressTracker::Update ProgressTracker::Add(std::int64_t total, std::uint64_t nowMs)
{
    Update update;
    if (m_length > 0) {
        const int percent = static_cast<int>(double(total) * 100 / double(m_length));
        if (percent != m_lastPercent) {
            update.caption = FormatDownloadText(kIdsPercentCompleted, std::to_string(percent), m_fileTitle);
            update.progressKb = static_cast<int>(total / 1024);
            m_lastPercent = percent;
        }
    }
    // More than a second has to pass between rate updates, which also keeps the divisor below from
    // being 0.
    if (nowMs - m_lastUpdate <= 1000)
        return update;
    const double rate = double(total - m_bytesAtLastUpdate) / double(nowMs - m_lastUpdate);
    update.rate = FormatTransferRate(rate);
    m_lastUpdate = nowMs;
    m_bytesAtLastUpdate = total;
    if (m_length >= 0 && total > 0) {
        // Average milliseconds per byte since the start, times the bytes left: 512 KB of 2 MB
        // after 10000 ms leaves three times as much, 30000 ms, so the text is "30 sec (512.0 KB of
        // 2.00 MB copied)".
        const auto seconds =
            static_cast<std::int64_t>(double(nowMs - m_start) / double(total) * double(m_length - total) * 0.001);
        update.timeLeft = FormatDownloadText(kIdsTimeLeft, FormatTimeLeft(seconds),
            FormatDownloadText(kIdsOfSize, FormatTransferSize(total), FormatTransferSize(m_length)));
    }
    return update;
}

namespace {

// The state one transfer shares with libcurl's callbacks.
struct Transfer
{
    CURL* curl = nullptr;
    talvane::common::AtomicFile* file = nullptr;
    const std::atomic<bool>* abort = nullptr;
    const TransferEvents* events = nullptr;
    // Set by Start at the first accepted body block, or at the end for an empty file; from then on
    // the file may hold data, so RunTransfer does not try again.
    bool started = false;
    // Cleared by RunTransfer before each retry, so that the new connection is reported too.
    bool connected = false;
    long rejectedStatus = 0; // a status other than 200
    int writeError = -1; // errno of a failed write (0: no number)
    std::int64_t total = 0;
    // The realms the last response's authentication headers named.
    std::string realm;
    std::string proxyRealm;
};

// The realm="..." parameter of an authentication header's value, if any.
std::string RealmOf(std::string_view value)
{
    // Lowering works byte for byte, so a position found in the copy is valid in value, from which
    // the realm is taken with its letter case intact.
    const std::string lower = Lower(value);
    const auto at = lower.find("realm=");
    if (at == std::string::npos)
        return {};
    std::string_view rest = value.substr(at + 6);
    if (!rest.empty() && rest.front() == '"') {
        rest.remove_prefix(1);
        return std::string(rest.substr(0, rest.find('"')));
    }
    return std::string(rest.substr(0, rest.find_first_of(", \t\r\n")));
}

void Tell(const Transfer& t, const std::string& status)
{
    if (t.events->status)
        t.events->status(status);
}

void Start(Transfer& t)
{
    // OnBody and the end of RunTransfer both come here, and the guard lets the started event out
    // once. The length is -1 when the server sent none.
    if (t.started)
        return;
    t.started = true;
    Tell(t, DownloadText(kIdsGettingFileInformation));
    curl_off_t length = -1;
    curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    Tell(t, DownloadText(kIdsRetrievingFile));
    if (t.events->started)
        t.events->started(length);
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (!t.connected) {
        t.connected = true;
        char* ip = nullptr;
        curl_easy_getinfo(t.curl, CURLINFO_PRIMARY_IP, &ip);
        Tell(t, FormatDownloadText(kIdsConnected, ip ? ip : ""));
    }
    const std::string lower = Lower(line.substr(0, 20));
    // A status line opens a new response, as after a redirect, so the realms of the one before are
    // forgotten.
    if (lower.starts_with("http/")) {
        t.realm.clear();
        t.proxyRealm.clear();
    } else if (lower.starts_with("www-authenticate:")) {
        if (auto realm = RealmOf(line.substr(17)); !realm.empty())
            t.realm = std::move(realm);
    } else if (lower.starts_with("proxy-authenticate:")) {
        if (auto realm = RealmOf(line.substr(19)); !realm.empty())
            t.proxyRealm = std::move(realm);
    }
    if (line.size() > 9 && Lower(line.substr(0, 9)) == "location:") {
        std::string target(line.substr(9));
        target.erase(0, target.find_first_not_of(" \t"));
        target.erase(target.find_last_not_of(" \t\r\n") + 1);
        Tell(t, FormatDownloadText(kIdsRedirecting, target));
    }
    return size * count;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // Returning 0 for a non-empty block makes libcurl end with a write error; abort,
    // rejectedStatus or writeError then tells RunTransfer the real reason.
    if (t.abort->load())
        return 0;
    if (!t.started) {
        long status = 0;
        curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
        // Checked before the first write, so the body of an error page does not get into the file.
        if (status != 200) {
            t.rejectedStatus = status;
            return 0;
        }
        Start(t);
    }
    try {
        t.file->Write(std::string_view(data, bytes));
    } catch (const CQVIOException& error) {
        // The exception becomes a stored number because it must not unwind through libcurl's C
        // code.
        t.writeError = error.GetOSError();
        return 0;
    }
    t.total += static_cast<std::int64_t>(bytes);
    if (t.events->received)
        t.events->received(t.total);
    return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // libcurl also calls this while no data arrives, so an abort is noticed on a stalled
    // connection; a non-zero answer ends the transfer.
    return static_cast<Transfer*>(user)->abort->load() ? 1 : 0;
}

// Several of these codes, such as receive errors and timeouts, can also come in the middle of a
// body, so the callers test started as well.
bool IsConnectionFailure(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return true;
    default:
        return false;
    }
}

void GlobalInit()
{
    static std::once_flag once;
    // curl_global_init is not thread-safe in every libcurl build, so transfers starting together
    // wait here for a single call.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One attempt at a URL; nothing written yet when it fails to connect.
CURLcode Attempt(Transfer& t, const TransferRequest& request, const std::string& url, const Credentials& server,
    const Credentials& proxy)
{
    CURL* curl = t.curl;
    // Drops the options of the previous attempt, credentials included, but keeps the handle's live
    // connections; whatever the request needs is therefore set again below.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, request.agent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Without this, libcurl may use signals for timeouts while resolving names, which is a problem
    // in a program with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A server that stops sending for two minutes has failed.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 120L);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 1024L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // Progress reports are off by default; without this line OnProgress would not be called.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    if (!server.userName.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, server.userName.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, server.password.c_str());
        // Lets libcurl pick among the methods the server offers, so a first request may go out
        // without the credentials just to learn them.
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    }
    if (!proxy.userName.empty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy.userName.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy.password.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    }
    const std::string host = request.url.server;
    Tell(t, FormatDownloadText(kIdsConnecting, host));
    return curl_easy_perform(curl);
}

TransferResult Failed(int id, long number)
{
    return {TransferEnd::failed, FormatDownloadText(id, std::to_string(number))};
}

// The status the attempt ended with: that of a rejected response, else that of
// the last response; 407 when the proxy refused the tunnel to a secure server.
long EndStatus(const Transfer& t)
{
    if (t.rejectedStatus != 0)
        return t.rejectedStatus;
    long status = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    long tunnel = 0;
    curl_easy_getinfo(t.curl, CURLINFO_HTTP_CONNECTCODE, &tunnel);
    return tunnel == 407 ? tunnel : status;
}

} // namespace

TransferResult RunTransfer(const TransferRequest& request, talvane::common::AtomicFile& file,
    const std::atomic<bool>& abort, const TransferEvents& events)
{
    GlobalInit();
    Transfer t;
    t.file = &file;
    t.abort = &abort;
    t.events = &events;
    t.curl = curl_easy_init();
    if (!t.curl)
        return Failed(kIdsDownloadError, CURLE_FAILED_INIT);
    struct Cleanup
    {
        CURL* curl;
        ~Cleanup() { curl_easy_cleanup(curl); }
    } cleanup{t.curl};

    std::vector<std::string> urls;
    // For a plain http address without a port the list holds the https form, then the address as
    // given; otherwise it has one entry.
    if (const auto secure = SecureAlternative(request.url))
        urls.push_back(*secure);
    urls.push_back(request.url.url());
    std::size_t which = 0;
    Credentials server{request.userName, request.password};
    Credentials proxy;
    CURLcode code = CURLE_OK;
    for (;;) {
        if (abort.load())
            return {TransferEnd::aborted, {}};
        code = Attempt(t, request, urls[which], server, proxy);
        // Looked at before the result code, since an abort ends curl_easy_perform with an error
        // that would otherwise be reported as a failed read.
        if (abort.load())
            return {TransferEnd::aborted, {}};
        const long status = EndStatus(t);
        // Fall back to plain HTTP only when the secure server could not be
        // reached (a proxy that wants a user name for the tunnel is asked below).
        const bool askProxy = status == 407 && events.credentials;
        // A set started flag or a rejected status means that a server did answer, so the next URL
        // is not tried then.
        if (which + 1 < urls.size() && IsConnectionFailure(code) && !t.started && t.rejectedStatus == 0 && !askProxy) {
            ++which;
            t.connected = false;
            continue;
        }
        if ((status != 401 && status != 407) || t.started || !events.credentials)
            break;
        // The server or the proxy wants a user name and password: ask, and
        // send the request again with the answer. A server reached through a
        // redirect is the one that asks: it is named and asked again.
        AuthChallenge challenge;
        challenge.proxy = status == 407;
        challenge.server = request.url.server;
        char* effective = nullptr;
        // By default libcurl does not pass the user name on to another host after a redirect, so
        // the retry goes straight to the address that refused.
        if (!challenge.proxy && curl_easy_getinfo(t.curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            if (const auto asking = ParseUrl(effective)) {
                challenge.server = asking->server;
                urls[which] = effective;
            }
        challenge.realm = challenge.proxy ? t.proxyRealm : t.realm;
        // A reference, so the answer lands where the next Attempt reads it while the other pair is
        // kept. A user name already there counts as refused, including one given in the request.
        Credentials& sent = challenge.proxy ? proxy : server;
        challenge.userName = sent.userName;
        challenge.refused = !sent.userName.empty();
        std::optional<Credentials> answer = events.credentials(challenge);
        if (abort.load())
            return {TransferEnd::aborted, {}};
        if (!answer)
            return {TransferEnd::declined, {}};
        sent = std::move(*answer);
        // EndStatus and the check after the loop look at this value first, so a 401 left here
        // would be reported as the failure even after a successful retry.
        t.rejectedStatus = 0;
        t.connected = false;
    }
    // The stored causes come before the libcurl code, which is merely a write error when OnBody
    // returned 0.
    if (t.rejectedStatus != 0)
        return Failed(kIdsInvalidHttpResponse, t.rejectedStatus);
    if (t.writeError >= 0)
        return Failed(kIdsReadError, t.writeError);
    if (code != CURLE_OK) {
        if (IsConnectionFailure(code) && !t.started)
            return Failed(kIdsConnectError, code);
        return Failed(kIdsReadError, code);
    }
    long status = 0;
    if (curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status == 0)
        return {TransferEnd::failed, DownloadText(kIdsInvalidResponse)};
    // Catches a status whose response had no body, such as 204, since OnBody was not called to
    // reject it.
    if (status != 200)
        return Failed(kIdsInvalidHttpResponse, status);
    Start(t); // an empty file
    try {
        // Reached only after libcurl reported success and the status was 200, so a broken-off
        // download is not committed.
        file.Commit();
    } catch (const CQVIOException& error) {
        return Failed(kIdsReadError, error.GetOSError());
    }
    return {TransferEnd::completed, {}};
}

}
