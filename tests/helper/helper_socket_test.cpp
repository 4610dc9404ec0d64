// The helper program under socket activation, as its user service runs it, talking to real
// clients: the allowed one (a copy of the probe named by KESTRIN_HELPER_CLIENT), another
// executable (the probe in the build folder, the same program in another file) and, as root, the
// allowed one under another uid.

#include "test_paths.h"
#include "platform/helper_protocol.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kProcessMilliseconds = 20000;
constexpr int kAllClosedMilliseconds = 10000;
constexpr int kSocketWaitSteps = 200;
constexpr unsigned long kSocketWaitStepMilliseconds = 25;
constexpr uid_t kNobody = 65534;

const QString kVersionCall = R"({"call":"versionWithReply:"})";
const QString kPingCall = R"({"call":"pingWithReply:"})";
const QByteArray kBothReplies = "{\"reply\":1}\n{\"reply\":\"ok\"}\n";

struct Exchange {
    int exitCode = -1;
    QByteArray received;
};

class HelperSocket : public ::testing::Test {
protected:
    void SetUp() override {
        activator_ = QStandardPaths::findExecutable("systemd-socket-activate");
        if (activator_.isEmpty())
            GTEST_SKIP() << "systemd-socket-activate is missing (Debian package systemd)";
        ASSERT_TRUE(scratch_.isValid());
        // Open to other users, for the client that runs under another uid.
        ::chmod(QFile::encodeName(scratch_.path()).constData(), 0755);
        ASSERT_TRUE(QDir(scratch_.path()).mkdir("client"));
        allowedClient_ = scratch_.filePath("client/helper_probe");
        ASSERT_TRUE(QFile::copy(testpaths::helperProbe(), allowedClient_));
        QFile::setPermissions(allowedClient_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther);
        socket_ = scratch_.filePath("helper.sock");
    }

    void TearDown() override { stopHelper(); }

    // Starts the helper's socket the way its unit does; `client` is the variable's value (none:
    // the variable is not set).
    void startHelper(const std::optional<QString>& client) {
        stopHelper();
        QFile::remove(socket_);
        QStringList arguments{"-l", socket_};
        if (client) arguments << "-E" << QString::fromUtf8(HelperInfo::clientVariable) + "=" + *client;
        arguments << testpaths::helperProgram();
        service_ = std::make_unique<QProcess>();
        service_->start(activator_, arguments);
        ASSERT_TRUE(service_->waitForStarted());
        // The socket's file appears when it is bound, a moment before it listens: a client that
        // connects in between is refused.
        for (int step = 0; step < kSocketWaitSteps && !isListening(socket_); ++step)
            QThread::msleep(kSocketWaitStepMilliseconds);
        ASSERT_TRUE(isListening(socket_)) << "the socket does not listen";
    }

    // Whether a Unix socket bound at `path` listens, from the kernel's table of them (a test
    // connection would start the helper).
    static bool isListening(const QString& path) {
        QFile table("/proc/net/unix");
        if (!table.open(QIODevice::ReadOnly)) return false;
        // "Num RefCount Protocol Flags Type St Inode Path": the flags of a listening one hold
        // 00010000.
        constexpr int kFlagsField = 3;
        constexpr int kPathField = 7;
        constexpr unsigned kListening = 0x10000;
        // Read whole: the file's size reads 0.
        const QList<QByteArray> lines = table.readAll().split('\n');
        for (const QByteArray& line : lines) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > kPathField && fields[kPathField] == QFile::encodeName(path) &&
                (fields[kFlagsField].toUInt(nullptr, 16) & kListening))
                return true;
        }
        return false;
    }

    void stopHelper() {
        if (!service_) return;
        service_->kill();
        service_->waitForFinished();
        service_.reset();
    }

    Exchange talk(const QString& probe, const QStringList& lines, const QStringList& runAs = {}) {
        QProcess process;
        const QStringList command = runAs + QStringList{probe, socket_} + lines;
        process.start(command.first(), command.mid(1));
        // -1: it crashed, or had not ended in time.
        const bool ended = process.waitForFinished(kProcessMilliseconds);
        return {ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput()};
    }

    QString activator_;
    QTemporaryDir scratch_;
    QString allowedClient_;
    QString socket_;
    std::unique_ptr<QProcess> service_;
};

TEST_F(HelperSocket, AllowedClientGetsBothRepliesOnEveryConnection) {
    startHelper(allowedClient_);
    for (int connection = 1; connection <= 2; ++connection) {
        const Exchange exchange = talk(allowedClient_, {kVersionCall, kPingCall});
        EXPECT_EQ(exchange.exitCode, 0) << "connection " << connection;
        EXPECT_EQ(exchange.received, kBothReplies) << "connection " << connection;
    }
}

TEST_F(HelperSocket, AnotherExecutableGetsNoByte) {
    startHelper(allowedClient_);
    const Exchange exchange = talk(testpaths::helperProbe(), {kVersionCall, kPingCall});
    EXPECT_EQ(exchange.exitCode, 0);
    EXPECT_EQ(exchange.received, QByteArray());
}

TEST_F(HelperSocket, AnythingButAKnownCallClosesWithoutAReply) {
    const struct {
        const char* name;
        QString line;
    } cases[] = {
        {"unknown call", R"({"call":"shutdownWithReply:"})"},
        {"bad JSON", R"({"call":"pingWithReply:")"},
        {"line over 1 KiB", R"({"call":"pingWithReply:")" + QString(HelperProtocol::maxLineBytes, ' ') + "}"},
    };
    startHelper(allowedClient_);
    for (const auto& c : cases) {
        const Exchange exchange = talk(allowedClient_, {c.line, kPingCall});
        EXPECT_EQ(exchange.exitCode, 0) << c.name;
        EXPECT_EQ(exchange.received, QByteArray()) << c.name;
    }
    EXPECT_EQ(talk(allowedClient_, {kPingCall}).received, "{\"reply\":\"ok\"}\n")
        << "the helper still serves";
}

TEST_F(HelperSocket, WithoutAnAbsoluteAllowedPathEveryoneIsRefused) {
    const struct {
        const char* name;
        std::optional<QString> value;
    } cases[] = {{"unset", std::nullopt}, {"empty", QString()}, {"relative", "client/helper_probe"}};
    for (const auto& c : cases) {
        startHelper(c.value);
        const Exchange exchange = talk(allowedClient_, {kVersionCall, kPingCall});
        EXPECT_EQ(exchange.exitCode, 0) << c.name;
        EXPECT_EQ(exchange.received, QByteArray()) << c.name;
    }
}

// More silent connections than the helper holds at once: each is closed after a second, and a
// client behind them is still answered.
TEST_F(HelperSocket, SilentConnectionsAreClosedAndHoldNobodyUp) {
    constexpr int kSilent = 40;
    startHelper(allowedClient_);
    std::vector<std::unique_ptr<QProcess>> silent;
    for (int i = 0; i < kSilent; ++i) {
        silent.push_back(std::make_unique<QProcess>());
        silent.back()->start(allowedClient_, {socket_, "--hold"});
    }
    for (auto& process : silent) {
        ASSERT_TRUE(process->waitForReadyRead(kProcessMilliseconds));
        ASSERT_EQ(process->readLine(), "connected\n");
    }

    const Exchange behind = talk(allowedClient_, {kPingCall});
    EXPECT_EQ(behind.exitCode, 0) << "3: no answer within 10 s";
    EXPECT_EQ(behind.received, "{\"reply\":\"ok\"}\n");
    // The helper closes a connection that stays silent for a second; all of them share one
    // deadline, so a helper that never closes them fails in seconds, not one wait per client.
    const QDeadlineTimer allClosed(kAllClosedMilliseconds);
    int closed = 0;
    for (auto& process : silent) {
        if (process->waitForFinished(static_cast<int>(std::max<qint64>(allClosed.remainingTime(), 0))) &&
            process->readAll() == "closed\n")
            ++closed;
        process->kill();
        process->waitForFinished();
    }
    EXPECT_EQ(closed, kSilent);
}

// The server's own limit: a request that keeps growing without a newline is refused while it
// grows, not read on until the client stops.
TEST_F(HelperSocket, ALineGrowingPastTheLimitWithoutANewlineIsClosed) {
    constexpr qint64 kFlood = 16 << 20;
    startHelper(allowedClient_);
    const Exchange exchange = talk(allowedClient_, {"--flood", QString::number(kFlood)});
    EXPECT_EQ(exchange.exitCode, 0);
    ASSERT_TRUE(exchange.received.startsWith("sent ")) << exchange.received.toStdString();
    EXPECT_LT(exchange.received.mid(5).trimmed().toLongLong(), kFlood) << "the helper read on";
    EXPECT_EQ(talk(allowedClient_, {kPingCall}).received, "{\"reply\":\"ok\"}\n") << "the helper still serves";
}

// A process connects, forks a child that keeps the socket, and replaces itself with the allowed
// client; the child asks once the exec is done. Half the tries start the helper by that very
// connection (socket activation), half meet it running.
TEST_F(HelperSocket, AChildLeftTheSocketByAProcessThatBecameTheClientIsRefused) {
    constexpr int kTries = 100;
    int served = 0;
    QStringList failed;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt % 2 == 0) startHelper(allowedClient_);
        const Exchange exchange =
            talk(testpaths::helperProbe(), {"--exec-race", allowedClient_, kVersionCall, kPingCall});
        if (exchange.exitCode != 0)
            failed << QString("try %1 (%2): exit %3")
                          .arg(attempt)
                          .arg(attempt % 2 == 0 ? "starting the helper" : "helper running")
                          .arg(exchange.exitCode);
        if (!exchange.received.isEmpty()) ++served;
    }
    EXPECT_EQ(served, 0) << "of " << kTries;
    EXPECT_TRUE(failed.isEmpty()) << "tries that did not run to the end: " << failed.join("; ").toStdString();
    EXPECT_EQ(talk(allowedClient_, {kPingCall}).received, "{\"reply\":\"ok\"}\n") << "the client is served";
}

// The executable counts as it was when the peer connected: a served peer that then replaced itself
// with another program is refused from then on; one that ran the same program again is served.
TEST_F(HelperSocket, APeerThatExecsAnotherProgramIsRefused) {
    startHelper(allowedClient_);
    const Exchange other = talk(allowedClient_, {"--exec-then-ask", testpaths::helperProbe(), kVersionCall, kPingCall});
    EXPECT_EQ(other.exitCode, 0);
    EXPECT_EQ(other.received, "{\"reply\":1}\n") << "only the call made before the exec is answered";
    const Exchange same = talk(allowedClient_, {"--exec-then-ask", allowedClient_, kVersionCall, kPingCall});
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_EQ(same.received, kBothReplies);
}

TEST_F(HelperSocket, TheAllowedExecutableUnderAnotherUidIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a client under another uid";
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty()) GTEST_SKIP() << "setpriv is missing (Debian package util-linux)";
    startHelper(allowedClient_);
    ::chmod(QFile::encodeName(socket_).constData(), 0666);
    const QString nobody = QString::number(kNobody);
    const Exchange exchange = talk(allowedClient_, {kVersionCall, kPingCall},
                                   {setpriv, "--reuid", nobody, "--regid", nobody, "--clear-groups"});
    EXPECT_EQ(exchange.exitCode, 0) << "the client connected";
    EXPECT_EQ(exchange.received, QByteArray());
}

TEST(HelperProgram, WithoutAPassedSocketExitsOneSayingNothing) {
    const struct {
        const char* name;
        QStringList environment;
    } cases[] = {
        {"no variables", {}},
        {"meant for another process", {"LISTEN_PID=1", "LISTEN_FDS=1"}},
    };
    for (const auto& c : cases) {
        QProcess helper;
        helper.setEnvironment(c.environment);
        helper.start(testpaths::helperProgram(), {});
        ASSERT_TRUE(helper.waitForFinished(kProcessMilliseconds)) << c.name;
        EXPECT_EQ(helper.exitCode(), 1) << c.name;
        EXPECT_EQ(helper.readAllStandardOutput() + helper.readAllStandardError(), QByteArray()) << c.name;
    }
}

}  // namespace
