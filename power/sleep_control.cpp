#include "power/sleep_control.h"

#include "platform/platform.h"
#include "platform/sleep_lock.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Switches through the lock and reads the result back from the system.
bool switchLock(SleepLock& lock, bool disabled, bool mayAsk) {
    if (disabled)
        lock.take(mayAsk);
    else
        lock.release();
    return lock.isHeld() == disabled;
}

}  // namespace

bool SleepControl::parsePmsetSleepDisabled(const QByteArray& output) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(output);
    if (decoder.hasError()) return false;
    static const QRegularExpression kFieldSeparators(QStringLiteral("[ \t]+"));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.contains(QLatin1String("SleepDisabled"))) continue;
        const QStringList fields = line.split(kFieldSeparators, Qt::SkipEmptyParts);
        return !fields.isEmpty() && fields.last() == QLatin1String("1");
    }
    return false;
}

AuthorizedSleepControl::AuthorizedSleepControl(SleepLock& lock) : lock_(lock) {}
AuthorizedSleepControl::AuthorizedSleepControl() : AuthorizedSleepControl(Platform::sleepLock()) {}

bool AuthorizedSleepControl::setSleepDisabled(bool disabled) {
    return switchLock(lock_, disabled, false);
}

bool AuthorizedSleepControl::readSleepDisabled() {
    return lock_.isHeld();
}

InteractiveSleepControl::InteractiveSleepControl(SleepLock& lock) : lock_(lock) {}
InteractiveSleepControl::InteractiveSleepControl() : InteractiveSleepControl(Platform::sleepLock()) {}

bool InteractiveSleepControl::setSleepDisabled(bool disabled) {
    return switchLock(lock_, disabled, true);
}

bool InteractiveSleepControl::readSleepDisabled() {
    return lock_.isHeld();
}
