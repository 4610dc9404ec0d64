#include "platform/termination_signals.h"

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

namespace {

// Written by the signal handler, read by the main loop.
int gSignalPipe[2] = {-1, -1};

void handleSignal(int signalNumber) {
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // Nothing else is safe in a signal handler; a full pipe only loses a repeat of the same request.
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[0], &number, 1);
}

}  // namespace

TerminationSignals& TerminationSignals::install() {
    static TerminationSignals* signals = new TerminationSignals;
    return *signals;
}

TerminationSignals::TerminationSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(gSignalPipe[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) sigaction(signalNumber, &action, nullptr);
}

void TerminationSignals::readSignal() {
    unsigned char number = 0;
    if (::read(gSignalPipe[1], &number, 1) != 1) return;
    Q_EMIT received(number);
}
