// Takes the platform's lid-closed sleep lock without asking, says "held" (or "refused") on standard
// output and waits to be killed, so a test can see the lock go with the process.
#include "platform/platform.h"
#include "platform/sleep_lock.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (!Platform::sleepLock().take(false)) {
        std::puts("refused");
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    for (;;) QThread::sleep(60);
}
