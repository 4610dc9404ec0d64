/*
 * Tests the update check from its text rules up to a controller that talks to an HTTPS server on
 * loopback. The first tests pass text and statuses directly to the feed parser, the status type
 * and the window, with no network. The TLS tests use a fixture that starts the server, fills its
 * routes and builds options pointing at one of them; its check() then runs an event loop until the
 * controller is ready again. The server answers on the test's own thread, so it makes progress
 * only while that loop runs.
 */
#include "app/updater_controller.h"
#include "windows/release_feed.h"
#include "windows/update_status_window.h"

#include "test_support.h"

#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using State = UpdateStatus::State;
using Failure = UpdateStatus::Failure;

TEST(ReleaseFeedTest, VersionsCompareByNumericComponents) {
    struct Case {
        const char* left;
        const char* right;
        // Empty when either text is no valid version, which keeps "cannot compare" apart from 0
        // for "equal".
        std::optional<int> expected;
    };
    // Missing components count as zero, so 1.2 equals 1.2.0, and 1.10 beats 1.9 because 10 > 9,
    // where a text comparison would say the opposite. Leading zeros are accepted. Letters, empty
    // components and signs are refused, and so is the ten-digit 1234567890, although it would fit
    // a 32-bit int.
    const Case cases[] = {
        {"1.2.0", "1.2.0", 0}, {"1.2", "1.2.0", 0}, {"1.10", "1.9", 1},      {"1.9.9", "1.10", -1},
        {"2", "1.99.99", 1},   {"1.0.1", "1.0", 1}, {"0.9", "1", -1},        {"01.2", "1.2", 0},
        {"1.2b", "1.2", {}},   {"1..2", "1.2", {}}, {"", "1", {}},           {"v1.2", "1.2", {}},
        {"1.2.", "1.2", {}},   {"1.-2", "1.2", {}}, {"1234567890", "1", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReleaseFeed::compareVersions(c.left, c.right), c.expected) << c.left << " vs " << c.right;
    }
}

TEST(ReleaseFeedTest, ParsesOnlyAVersionAndAnHttpsPage) {
    const QByteArray good = R"({"latestVersion": "1.2.0", "pageURL": "https://example.org/r/1.2.0"})";
    EXPECT_EQ(ReleaseFeed::parse(good), (ReleaseFeed::Release{"1.2.0", QUrl("https://example.org/r/1.2.0")}));
    // The last body is well-formed JSON with a good version and page, but its padding alone is
    // kMostFeedBytes long, so the whole exceeds the size limit.
    const QByteArray bad[] = {
        R"({"latestVersion": "1.2.0", "pageURL": "http://example.org/r"})",
        R"({"latestVersion": "1.2.0", "pageURL": "file:///etc/passwd"})",
        R"({"latestVersion": "1.2.0", "pageURL": "https://"})",
        R"({"latestVersion": "1.2 beta", "pageURL": "https://example.org/r"})",
        R"({"latestVersion": 2, "pageURL": "https://example.org/r"})",
        R"({"pageURL": "https://example.org/r"})",
        R"(["1.2.0", "https://example.org/r"])",
        "not json",
        QByteArray(R"({"latestVersion": "1.2.0", "pageURL": "https://example.org/r", "pad": ")") +
            QByteArray(ReleaseFeed::kMostFeedBytes, 'x') + "\"}",
    };
    for (const QByteArray& body : bad) EXPECT_FALSE(ReleaseFeed::parse(body)) << body.left(80).constData();
}

TEST(UpdateStatusTest, AFeedGivesAvailableUpToDateOrInvalid) {
    const QByteArray feed = R"({"latestVersion": "1.2.0", "pageURL": "https://example.org/r"})";
    EXPECT_EQ(UpdateStatus::fromFeed(feed, "1.0.0"),
              (UpdateStatus{State::updateAvailable, "1.2.0", QUrl("https://example.org/r")}));
    // A shorter spelling of the same version must not be offered as an update: 1.2 equals the
    // feed's 1.2.0.
    EXPECT_EQ(UpdateStatus::fromFeed(feed, "1.2").state, State::upToDate);
    EXPECT_EQ(UpdateStatus::fromFeed(feed, "1.3.0").state, State::upToDate) << "an older feed is no update";
    EXPECT_EQ(UpdateStatus::fromFeed("{}", "1.0.0"), UpdateStatus::failedWith(Failure::invalidFeed));
}

TEST(UpdateStatusTest, TheWindowShowsEachState) {
    // One window goes through all the states, so each showStatus() has to replace the title,
    // message and buttons left by the one before.
    UpdateStatusWindow window;
    window.showStatus(UpdateStatus::checking(), "1.0.0");
    EXPECT_EQ(window.titleText(), QString::fromUtf8("Checking for updates…"));
    EXPECT_EQ(window.buttonTexts(), QStringList{"Cancel"});

    window.showStatus({State::updateAvailable, "1.2.0", QUrl("https://example.org/r")}, "1.0.0");
    EXPECT_EQ(window.titleText(), "A new version of Brightwell is available!");
    EXPECT_TRUE(window.messageText().startsWith(
        QString::fromUtf8("Brightwell 1.2.0 is now available — you have 1.0.0.")));
    EXPECT_EQ(window.buttonTexts(), QStringList({"Later", "Open Release Page"}));

    window.showStatus({State::upToDate, "1.0.0"}, "1.0.0");
    EXPECT_EQ(window.messageText(), "Brightwell 1.0.0 is currently the newest version available.");
    EXPECT_EQ(window.buttonTexts(), QStringList{"OK"});

    window.showStatus(UpdateStatus::failedWith(Failure::untrusted), "1.0.0");
    EXPECT_EQ(window.titleText(), "Update Error!");
    EXPECT_EQ(window.messageText(), QString::fromUtf8("The update server’s identity could not be verified."));
    EXPECT_TRUE(window.isVisible());
    // A default-constructed status has nothing to tell, so it hides the window that the error had
    // opened.
    window.showStatus({}, "1.0.0");
    EXPECT_FALSE(window.isVisible());
}

TEST(UpdaterControllerTest, WithoutAnHttpsFeedNoCheckCanStart) {
    // Plain http is refused even on loopback; the host makes no exception to the https rule.
    for (const QString& address :
         {QString(), QString("http://127.0.0.1/feed.json"), QString("ftp://x/feed")}) {
        UpdaterController::Options options;
        options.feedUrl = QUrl(address);
        options.currentVersion = "1.0.0";
        options.showsWindow = false;
        UpdaterController updater(options);
        EXPECT_FALSE(updater.canCheck()) << address.toStdString();
        // Called in spite of canCheck() being false: the controller itself must ignore the request
        // and stay idle, whatever its caller does.
        updater.checkForUpdates();
        EXPECT_EQ(updater.status().state, State::idle) << address.toStdString();
    }
    EXPECT_FALSE(UpdaterController(UpdaterController::standardOptions()).canCheck()) << "no feed is built in";
}

// A feed server on loopback with a key and certificate made for this test alone.
class FeedServer {
public:
    // An empty location leaves the Location header out of the reply; the redirect routes set it
    // together with status 302.
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray location;
    };

    // Returns false when openssl is missing or any step fails. Key and certificate are read into
    // memory here, and the TLS configuration is set before listening so that the first connection
    // already has it.
    bool start(const QString& folder) {
        const QString openssl = QStandardPaths::findExecutable("openssl");
        if (openssl.isEmpty()) return false;
        const QString keyPath = folder + "/test-key.pem";
        const QString certificatePath = folder + "/test-certificate.pem";
        QProcess generate;
        generate.start(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                 "-nodes", "-keyout", keyPath, "-out", certificatePath, "-days", "1", "-subj",
                                 "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-batch"});
        if (!generate.waitForFinished(30000) || generate.exitCode() != 0) return false;
        QFile keyFile(keyPath);
        QFile certificateFile(certificatePath);
        if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly)) return false;
        certificate = QSslCertificate(certificateFile.readAll());
        // The algorithm must agree with the "ec" key requested above, otherwise the key comes out
        // null.
        const QSslKey key(keyFile.readAll(), QSsl::Ec);
        if (certificate.isNull() || key.isNull()) return false;

        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        server.setSslConfiguration(tls);
        // One signal may stand for several waiting connections, hence the loop until the queue is
        // empty.
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) serve(socket);
        });
        // No port is given, so the system picks a free one; url() is therefore meaningful only
        // after start() has succeeded.
        return server.listen(QHostAddress::LocalHost);
    }

    QUrl url(const QString& path) const {
        return QUrl(QString("https://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
    }

    QSslServer server;
    QSslCertificate certificate;
    QHash<QString, Response> routes;
    // Counts complete requests, those for unknown paths included, so a followed redirect adds two.
    int requests = 0;

private:
    void serve(QTcpSocket* socket) {
        // A request may arrive in pieces, so they are gathered per connection. The readyRead
        // handler holds the buffer, which lives as long as that connection.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // The blank line ends the headers; until it has arrived, the handler waits for more
            // data.
            if (!buffer->contains("\r\n\r\n")) return;
            ++requests;
            // The second word of the request line is the path: "GET /newer HTTP/1.1" gives
            // "/newer".
            const QString path = QString::fromLatin1(buffer->split(' ').value(1));
            const Response response = routes.value(path, Response{404, "missing"});
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
            if (!response.location.isEmpty()) reply += "Location: " + response.location + "\r\n";
            reply += "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                     QByteArray::number(response.body.size()) + "\r\n\r\n" + response.body;
            socket->write(reply);
            // Closes only after the reply has been written out. Each connection serves one
            // request, as the Connection header announces.
            socket->disconnectFromHost();
        });
    }
};

class UpdaterControllerTlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps a proxy configured on the machine from catching the requests to loopback.
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        // Must come before the routes, since the redirect targets contain the port chosen by
        // start(). A failed assertion here also keeps the test body from running.
        ASSERT_TRUE(server.start(scratch.path())) << "the test feed needs openssl (scripts/packages.txt)";
        server.routes["/newer"] = {200,
                                   R"({"latestVersion": "1.2.0", "pageURL": "https://example.org/r/1.2.0"})"};
        server.routes["/same"] = {200,
                                  R"({"latestVersion": "1.0.0", "pageURL": "https://example.org/r/1.0.0"})"};
        server.routes["/broken"] = {200, "<html>not a feed</html>"};
        server.routes["/moved"] = {302, {}, server.url("/newer").toEncoded()};
        // Same host, port and path as the good feed with only the scheme changed, so the downgrade
        // is the one reason to refuse this redirect.
        QUrl plain = server.url("/newer");
        plain.setScheme("http");
        server.routes["/downgrade"] = {302, {}, plain.toEncoded()};
    }

    UpdaterController::Options options(const QString& path, bool trustTestCertificate = true) {
        UpdaterController::Options options;
        options.feedUrl = server.url(path);
        options.currentVersion = "1.0.0";
        options.showsWindow = false;
        // Shorter than the 15 seconds check() waits, so a stalled request ends with the
        // controller's own failure before the test gives up.
        options.timeoutMilliseconds = 10000;
        // The certificate is self-signed, so without this entry verification fails; the untrusted
        // case relies on that.
        if (trustTestCertificate) options.trustedCertificates = {server.certificate};
        return options;
    }

    // Checks once and waits for the result.
    static UpdateStatus check(UpdaterController& updater) {
        constexpr int kPatienceMilliseconds = 15000;
        QEventLoop loop;
        // Connected before the check starts so the final signal cannot be missed. The change to
        // false at the start is ignored; only the return to true ends the wait.
        QObject::connect(&updater, &UpdaterController::canCheckChanged, &loop, [&](bool canCheck) {
            if (canCheck) loop.quit();
        });
        QTimer::singleShot(kPatienceMilliseconds, &loop, &QEventLoop::quit);
        updater.checkForUpdates();
        EXPECT_FALSE(updater.canCheck()) << "no second check while one runs";
        EXPECT_EQ(updater.status().state, State::checking);
        loop.exec();
        // Tells a finished check from a wait that ran out: in the second case the controller would
        // still be busy.
        EXPECT_TRUE(updater.canCheck());
        return updater.status();
    }

    QTemporaryDir scratch;
    FeedServer server;
};

TEST_F(UpdaterControllerTlsTest, ANewerReleaseIsOfferedWithItsPage) {
    UpdaterController updater(options("/newer"));
    EXPECT_TRUE(updater.canCheck()) << "ready right after construction";
    EXPECT_EQ(check(updater),
              (UpdateStatus{State::updateAvailable, "1.2.0", QUrl("https://example.org/r/1.2.0")}));
}

TEST_F(UpdaterControllerTlsTest, TheSameVersionIsUpToDate) {
    UpdaterController updater(options("/same"));
    EXPECT_EQ(check(updater).state, State::upToDate);
}

TEST_F(UpdaterControllerTlsTest, AnHttpsRedirectIsFollowed) {
    UpdaterController updater(options("/moved"));
    EXPECT_EQ(check(updater).state, State::updateAvailable);
    // One request for /moved and one for /newer, which shows that the redirect was really
    // followed.
    EXPECT_EQ(server.requests, 2);
}

TEST_F(UpdaterControllerTlsTest, FailuresAreShownAsSuch) {
    struct Case {
        const char* name;
        const char* path;
        bool trusted;
        Failure expected;
    };
    // A 404 counts as unreachable, while a 200 with an unreadable body is an invalid feed. The
    // last row asks for the same /newer that succeeds elsewhere, so only the missing trust can
    // make it fail.
    const Case cases[] = {
        {"redirect to plain http", "/downgrade", true, Failure::insecureRedirect},
        {"an answer that is no feed", "/broken", true, Failure::invalidFeed},
        {"no feed at the address", "/nothing", true, Failure::unreachable},
        {"a certificate nobody vouches for", "/newer", false, Failure::untrusted},
    };
    for (const Case& c : cases) {
        // A fresh controller for each row, so no status carries over from the failure before.
        UpdaterController updater(options(c.path, c.trusted));
        EXPECT_EQ(check(updater), UpdateStatus::failedWith(c.expected)) << c.name;
    }
}

}  // namespace
