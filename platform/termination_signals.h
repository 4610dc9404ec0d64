#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

// SIGTERM, SIGINT and SIGHUP as a Qt signal on the main loop. The handler only writes the signal's
// number into a socket pair; the main loop reads it between two pieces of work, so a store is
// never cut off in the middle of a write.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    // Installs the handlers once per process.
    static TerminationSignals& install();

Q_SIGNALS:
    void received(int signalNumber);

private:
    TerminationSignals();
    void readSignal();

    std::unique_ptr<QSocketNotifier> notifier_;
};
