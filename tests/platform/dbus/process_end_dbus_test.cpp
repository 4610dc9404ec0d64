#include "event_wait.h"
#include "platform/process_end.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <gtest/gtest.h>

// The end of the process on a private bus CTest starts for this suite (run_on_private_bus.sh).
namespace {

const QString kEndPath = QStringLiteral("/ends");
const QString kEndInterface = QStringLiteral("org.kestrin.EndTest");

class Listener : public QObject {
    Q_OBJECT
public:
    qsizetype received = -1;
public Q_SLOTS:
    void sent(const QByteArray& payload) { received = payload.size(); }
};

TEST(ProcessEndOnBus, WhatWasSentJustBeforeTheEndReachesThePeer) {
    if (qgetenv("KESTRIN_PRIVATE_SYSTEM_BUS") != "1") GTEST_SKIP() << "runs only on the private bus CTest starts";
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    Listener listener;
    ASSERT_TRUE(bus.connect(QString(), kEndPath, kEndInterface, QStringLiteral("Sent"), &listener,
                            SLOT(sent(QByteArray))));

    // Larger than a socket's buffer: the connection still holds most of it when the process ends.
    constexpr qsizetype kSize = 1 << 20;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QDBusConnection own = QDBusConnection::sessionBus();
            ProcessEnd::deliverBeforeTheEnd(own);
            QDBusMessage signal = QDBusMessage::createSignal(kEndPath, kEndInterface, QStringLiteral("Sent"));
            signal << QByteArray(kSize, 'x');
            own.send(signal);
            ProcessEnd::now(0);
        },
        ::testing::ExitedWithCode(0), "");

    waitFor([&] { return listener.received >= 0; }, 10000);
    EXPECT_EQ(listener.received, kSize);
}

}  // namespace

#include "process_end_dbus_test.moc"
