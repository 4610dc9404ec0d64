// The helper program under socket activation, as its user service runs it, talking to real
// clients: the allowed one (a copy of the probe named by KESTRIN_HELPER_CLIENT), another
// executable (the probe in the build folder, the same program in another file) and, as root, the
// allowed one under another uid.

#include "platform/helper_protocol.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace {

constexpr int kProcessMilliseconds = 20000;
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
        ASSERT_TRUE(QFile::copy(KESTRIN_HELPER_PROBE, allowedClient_));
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
        arguments << KESTRIN_HELPER_BINARY;
        service_ = std::make_unique<QProcess>();
        service_->start(activator_, arguments);
        ASSERT_TRUE(service_->waitForStarted());
        for (int step = 0; step < kSocketWaitSteps && !QFileInfo::exists(socket_); ++step)
            QThread::msleep(kSocketWaitStepMilliseconds);
        ASSERT_TRUE(QFileInfo::exists(socket_)) << "the socket did not appear";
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
        process.waitForFinished(kProcessMilliseconds);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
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
    const Exchange exchange = talk(KESTRIN_HELPER_PROBE, {kVersionCall, kPingCall});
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

TEST_F(HelperSocket, ASilentConnectionDoesNotHoldUpAnother) {
    startHelper(allowedClient_);
    QProcess silent;
    silent.start(allowedClient_, {socket_, "--hold"});
    ASSERT_TRUE(silent.waitForReadyRead(kProcessMilliseconds));
    ASSERT_EQ(silent.readAllStandardOutput(), "connected\n");

    const Exchange second = talk(allowedClient_, {kPingCall});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.received, "{\"reply\":\"ok\"}\n");
    EXPECT_EQ(silent.state(), QProcess::Running) << "the silent client was still connected";
    silent.kill();
    silent.waitForFinished();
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
        helper.start(KESTRIN_HELPER_BINARY, {});
        ASSERT_TRUE(helper.waitForFinished(kProcessMilliseconds)) << c.name;
        EXPECT_EQ(helper.exitCode(), 1) << c.name;
        EXPECT_EQ(helper.readAllStandardOutput() + helper.readAllStandardError(), QByteArray()) << c.name;
    }
}

}  // namespace
