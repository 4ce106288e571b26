#include "talvane/uikit/HttpDownloadDlg.h"

#include "common/MessageBox.h"
#include "common/testing/ScopedEnv.h"
#include "common/testing/TempDir.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

using namespace talvane::http;

namespace {

// The user names and passwords the local server takes.
constexpr const char* kUser = "alice";
constexpr const char* kPassword = "s3cret-Pa55";
constexpr const char* kProxyUser = "porter";
constexpr const char* kProxyPassword = "pr0xy-Pa55";

// A small HTTP server on 127.0.0.1 for one test: "/file.dat" answers 200 with
// the body, "/private.dat" the same with the user name and password of kUser
// and 401 without them, "/stall" announces 7,000,000 bytes, sends 100,000 and
// waits, other paths 404. Asked as a proxy (a whole URL in the request line)
// it wants kProxyUser's name and password (407 without them) and then serves
// the path. It closes every connection and stops when it goes.
class LocalServer : public QObject
{
public:
    explicit LocalServer(QByteArray body) : m_body(std::move(body))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
            }
        });
    }
    ~LocalServer() override { m_server.close(); }
    QString url(const char* path) const
    {
        return QString("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

private:
    void Answer(QTcpSocket* socket)
    {
        const QByteArray request = socket->readAll();
        if (!request.startsWith("GET ")) {
            socket->close();
            return;
        }
        QByteArray path = request.mid(4, request.indexOf(' ', 4) - 4);
        const QByteArray origin = url("").toLatin1();
        if (path.startsWith(origin)) {
            if (!Authorised(request, "proxy-authorization", kProxyUser, kProxyPassword)) {
                Refuse(socket, "407 Proxy Authentication Required", "Proxy-Authenticate: Basic realm=\"Office proxy\"");
                return;
            }
            path = path.mid(origin.size());
        }
        if (path == "/private.dat" && !Authorised(request, "authorization", kUser, kPassword)) {
            Refuse(socket, "401 Unauthorized", "WWW-Authenticate: Basic realm=\"Weather files\"");
            return;
        }
        if (path == "/file.dat" || path == "/private.dat") {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                "\r\nConnection: close\r\n\r\n" + m_body);
            socket->disconnectFromHost();
        } else if (path == "/stall") {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 7000000\r\n\r\n" + QByteArray(100000, 'x'));
        } else {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
            socket->disconnectFromHost();
        }
    }
    static bool Authorised(const QByteArray& request, const QByteArray& header, const char* user, const char* password)
    {
        const QByteArray expected = "basic " + QByteArray(user).append(':').append(password).toBase64();
        for (const QByteArray& line : request.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == header)
                return line.mid(colon + 1).trimmed().toLower() == expected.toLower();
        }
        return false;
    }
    static void Refuse(QTcpSocket* socket, const char* status, const char* challenge)
    {
        socket->write(QByteArray("HTTP/1.1 ") + status + "\r\n" + challenge +
            "\r\nContent-Length: 6\r\nConnection: close\r\n\r\ndenied");
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
    QByteArray m_body;
};

// A download of one path of a local server into a scratch folder.
struct Download
{
    LocalServer server;
    talvane::testing::TempDir dir{"download"};
    CHttpDownloadDlg dialog;
    Download(const char* path, const char* file, QByteArray body = {}) : server(std::move(body))
    {
        dialog.m_url = server.url(path).toStdString();
        dialog.m_localFile = dir.file(file);
    }
};

std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Whether any file under the folder holds the text.
bool AnyFileHolds(const std::filesystem::path& folder, const std::string& text)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && talvane::testing::readFile(entry.path()).find(text) != std::string::npos)
            return true;
    return false;
}

}

class HttpDownloadTest : public QObject
{
    Q_OBJECT
    std::vector<MessageBoxRequest> m_boxes;
    std::unique_ptr<talvane::common::ScopedMessageBoxHandler> m_handler;
    int m_answer = reply::kYes;

private slots:
    // The local server is reached directly, whatever proxy the machine names.
    void initTestCase()
    {
        qputenv("no_proxy", "127.0.0.1,localhost");
        qputenv("NO_PROXY", "127.0.0.1,localhost");
    }
    void init()
    {
        m_boxes.clear();
        m_handler = std::make_unique<talvane::common::ScopedMessageBoxHandler>([this](const MessageBoxRequest& r) {
            m_boxes.push_back(r);
            return m_answer;
        });
    }
    void cleanup() { m_handler.reset(); }

    void texts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bytes/sec") << QString::fromStdString(FormatTransferRate(0.5)) << "512 Bytes/Sec";
        QTest::newRow("KB/sec decimals") << QString::fromStdString(FormatTransferRate(2.5)) << "2.50 KB/Sec";
        QTest::newRow("KB/sec whole") << QString::fromStdString(FormatTransferRate(25)) << "25 KB/Sec";
        QTest::newRow("min sec") << QString::fromStdString(FormatTimeLeft(125)) << "2 min 5 sec";
        QTest::newRow("min") << QString::fromStdString(FormatTimeLeft(120)) << "2 min";
        QTest::newRow("sec") << QString::fromStdString(FormatTimeLeft(59)) << "59 sec";
        QTest::newRow("bytes") << QString::fromStdString(FormatTransferSize(1023)) << "1023 Bytes";
        QTest::newRow("KB") << QString::fromStdString(FormatTransferSize(12800)) << "12.5 KB";
        QTest::newRow("MB") << QString::fromStdString(FormatTransferSize(3500000)) << "3.34 MB";
        QTest::newRow("source") << QString::fromStdString(FormatDownloadText(kIdsFileFromServer,
                                       FileTitle(ParseDownloadUrl("host/dir/file.dat")->object),
                                       ParseDownloadUrl("host/dir/file.dat")->server))
                                << "file.dat from host";
        QTest::newRow("root title") << QString::fromStdString(FileTitle("/")) << "/";
        QTest::newRow("backslash title") << QString::fromStdString(FileTitle("\\dir\\w.bin")) << "w.bin";
    }
    void texts()
    {
        QFETCH(QString, actual);
        QTEST(actual, "expected");
    }

    void urlsAreParsedAsTheDialogTakesThem()
    {
        const auto plain = ParseDownloadUrl("host/dir/file.dat");
        QVERIFY(plain);
        QCOMPARE(QString::fromStdString(plain->url()), QString("http://host/dir/file.dat"));
        QCOMPARE(QString::fromStdString(SecureAlternative(*plain).value_or("")), QString("https://host/dir/file.dat"));
        const auto ported = ParseUrl("HTTP://127.0.0.1:8080/w.bin?x=1");
        QVERIFY(ported && ported->explicitPort && ported->port == 8080);
        QCOMPARE(QString::fromStdString(ported->object), QString("/w.bin?x=1"));
        QVERIFY(!SecureAlternative(*ported)); // a server on its own port is taken as it is
        QVERIFY(!ParseUrl("ftp://host/file"));
        QVERIFY(!ParseDownloadUrl("file:///etc/passwd"));
        QVERIFY(!ParseDownloadUrl("http://host:99999/x"));
        QVERIFY(!ParseDownloadUrl("http://user:secret@host/x"));
        QVERIFY(!ParseDownloadUrl(""));
    }

    void progressCaptionAndSizesFollowTheChunks()
    {
        ProgressTracker tracker(7000000, "file.dat", 1000);
        QCOMPARE(tracker.RangeKb(), 6836);
        ProgressTracker::Update u = tracker.Add(3500000, 1500); // within the first second
        QCOMPARE(QString::fromStdString(u.caption.value_or("")), QString("50% of file.dat Completed"));
        QCOMPARE(u.progressKb.value_or(-1), 3417);
        QVERIFY(!u.rate && !u.timeLeft);
        u = tracker.Add(3500000, 2500);
        QVERIFY(!u.caption); // same percentage
        QCOMPARE(QString::fromStdString(u.rate.value_or("")), QString("2333 KB/Sec"));
        QCOMPARE(QString::fromStdString(u.timeLeft.value_or("")), QString("1 sec (3.34 MB of 6.68 MB copied)"));
        // Without a length: no caption, no time left, the rate still.
        ProgressTracker unknown(-1, "file.dat", 0);
        QCOMPARE(unknown.RangeKb(), 0);
        u = unknown.Add(1000, 2000);
        QVERIFY(!u.caption && !u.progressKb && !u.timeLeft);
        QCOMPARE(QString::fromStdString(u.rate.value_or("")), QString("512 Bytes/Sec"));
    }

    void aGoodDownloadIsAcceptedWithTheSameBytes()
    {
        QByteArray body;
        for (int i = 0; i < 300000; ++i)
            body.append(char(i * 7 % 251));
        Download d("/file.dat", "file.dat", body);
        auto& dialog = d.dialog;
        auto& dir = d.dir;
        QCOMPARE(dialog.DoModal(), reply::kOk);
        QVERIFY(m_boxes.empty());
        std::ifstream in(dialog.m_localFile, std::ios::binary);
        const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        QVERIFY(got == body.toStdString());
        QCOMPARE(FilesIn(dir.path()), std::vector<std::string>{"file.dat"});
        QCOMPARE(dialog.SourceText(), QString("file.dat from 127.0.0.1"));
        QCOMPARE(dialog.ProgressMaximum(), 293);
    }

    void aMissingFileIsReportedAndNothingIsLeft()
    {
        Download d("/missing.dat", "missing.dat");
        auto& dialog = d.dialog;
        auto& dir = d.dir;
        QCOMPARE(dialog.DoModal(), reply::kCancel);
        QCOMPARE(m_boxes.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(m_boxes[0].text),
            QString("Failed to receive a valid HTTP response from the server"));
        QVERIFY(FilesIn(dir.path()).empty());
    }

    // A server or proxy that wants a user name and password: the prompt is
    // asked (again after a refusal) and the request sent again with its answer;
    // "user:password" per answer, an empty one cancels the prompt.
    void askedCredentialsAreSentAgain_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("viaProxy");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("realm");
        const QString right = QString("%1:%2").arg(kUser, kPassword);
        const QString proxy = QString("%1:%2").arg(kProxyUser, kProxyPassword);
        QTest::newRow("server asks") << "/private.dat" << false << "" << QStringList{right} << reply::kOk
                                     << "Weather files";
        QTest::newRow("refused, then right")
            << "/private.dat" << false << "" << QStringList{"alice:wrong", right} << reply::kOk << "Weather files";
        QTest::newRow("caller's refused")
            << "/private.dat" << false << "alice:wrong" << QStringList{right} << reply::kOk << "Weather files";
        QTest::newRow("caller's taken") << "/private.dat" << false << right << QStringList{} << reply::kOk << "";
        QTest::newRow("prompt cancelled")
            << "/private.dat" << false << "" << QStringList{""} << reply::kCancel << "Weather files";
        QTest::newRow("proxy asks") << "/file.dat" << true << "" << QStringList{proxy} << reply::kOk << "Office proxy";
        QTest::newRow("proxy prompt cancelled")
            << "/file.dat" << true << "" << QStringList{""} << reply::kCancel << "Office proxy";
    }
    void askedCredentialsAreSentAgain()
    {
        QFETCH(QString, path);
        QFETCH(bool, viaProxy);
        QFETCH(QString, given);
        QFETCH(QStringList, answers);
        QFETCH(int, result);
        QFETCH(QString, realm);
        const QByteArray body(5000, 'w');
        Download d(path.toLatin1().constData(), "weather.dat", body);
        std::optional<talvane::testing::ScopedEnv> proxy, noProxy, noProxyUpper;
        if (viaProxy) {
            proxy.emplace("http_proxy", d.server.url("").toStdString());
            noProxy.emplace("no_proxy", std::nullopt);
            noProxyUpper.emplace("NO_PROXY", std::nullopt);
        }
        if (!given.isEmpty()) {
            d.dialog.m_userName = given.section(':', 0, 0).toStdString();
            d.dialog.m_password = given.section(':', 1).toStdString();
        }
        std::vector<AuthChallenge> asked;
        ScopedCredentialsPrompt prompt([&](const AuthChallenge& challenge, QWidget*) -> std::optional<Credentials> {
            asked.push_back(challenge);
            if (asked.size() > std::size_t(answers.size()) || answers[asked.size() - 1].isEmpty())
                return std::nullopt;
            const QString& answer = answers[asked.size() - 1];
            return Credentials{answer.section(':', 0, 0).toStdString(), answer.section(':', 1).toStdString()};
        });

        QCOMPARE(d.dialog.DoModal(), result);
        QCOMPARE(asked.size(), std::size_t(answers.size()));
        for (std::size_t i = 0; i < asked.size(); ++i) {
            QCOMPARE(asked[i].proxy, viaProxy);
            QCOMPARE(QString::fromStdString(asked[i].server), QString("127.0.0.1"));
            QCOMPARE(QString::fromStdString(asked[i].realm), realm);
            // A refusal of the name sent is told, and the name offered again.
            const QString sent = i > 0 ? answers[i - 1].section(':', 0, 0) : given.section(':', 0, 0);
            QCOMPARE(asked[i].refused, !sent.isEmpty());
            QCOMPARE(QString::fromStdString(asked[i].userName), sent);
        }
        QVERIFY(m_boxes.empty()); // a cancelled prompt ends quietly
        if (result == reply::kOk) {
            QCOMPARE(talvane::testing::readFile(d.dialog.m_localFile), body.toStdString());
            QCOMPARE(FilesIn(d.dir.path()), std::vector<std::string>{"weather.dat"});
        } else {
            QVERIFY(FilesIn(d.dir.path()).empty());
        }
        for (const char* secret : {kPassword, kProxyPassword, "wrong"})
            QVERIFY(!AnyFileHolds(d.dir.path(), secret));
    }

    // The prompt as the user sees it: the password typed is hidden, and what
    // is typed is what is sent.
    void theDefaultPromptHidesThePasswordAndSendsIt()
    {
        Download d("/private.dat", "weather.dat", "contents");
        bool answered = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* user = modal ? modal->findChild<QLineEdit*>("userName") : nullptr;
            auto* password = modal ? modal->findChild<QLineEdit*>("password") : nullptr;
            if (answered || !user || !password)
                return;
            answered = true;
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            user->setText(kUser);
            password->setText(kPassword);
            modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        poll.start(10);
        QTimer::singleShot(20000, &d.dialog, [&] { d.dialog.OnCancel(); }); // bounded
        QCOMPARE(d.dialog.DoModal(), reply::kOk);
        QVERIFY(answered);
        QCOMPARE(talvane::testing::readFile(d.dialog.m_localFile), std::string("contents"));
    }

    void cancelMidTransferDeletesThePartialFileWithoutABox()
    {
        Download d("/stall", "big.dat");
        auto& dialog = d.dialog;
        auto& dir = d.dir;
        QTimer poll;
        bool cancelled = false;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!cancelled && dialog.IsTransferStarted() && dialog.ProgressValue() > 0) {
                cancelled = true;
                dialog.OnCancel();
                QVERIFY(!dialog.IsCancelEnabled());
                QCOMPARE(dialog.StatusText(), QString("Aborting transfer"));
            }
        });
        poll.start(10);
        QTimer::singleShot(20000, &dialog, [&] { dialog.OnCancel(); }); // bounded
        QCOMPARE(dialog.DoModal(), reply::kCancel);
        QVERIFY(cancelled);
        QVERIFY(m_boxes.empty());
        QVERIFY(FilesIn(dir.path()).empty());
    }

    void anExistingFileIsKeptWhenTheUserDeclines()
    {
        talvane::testing::TempDir dir("download");
        const std::string path = dir.write("keep.dat", "old");
        m_answer = reply::kNo;
        CHttpDownloadDlg dialog;
        dialog.m_url = "http://127.0.0.1:9/keep.dat";
        dialog.m_localFile = path;
        QCOMPARE(dialog.DoModal(), reply::kCancel);
        m_answer = reply::kYes;
        QCOMPARE(m_boxes.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(m_boxes[0].text),
            QString::fromStdString("The file '" + path + "' already exists.\nDo you want to replace it?"));
        std::ifstream in(path);
        std::string kept;
        in >> kept;
        QCOMPARE(QString::fromStdString(kept), QString("old"));
    }
};

int RunHttpDownloadTest(int argc, char** argv)
{
    HttpDownloadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "HttpDownloadTest.moc"
