/*
 * Switches the process-wide sleep lock for the two real controls, and reads the sleep setting out
 * of a power-management status text.
 */
#include "power/sleep_control.h"

#include "platform/platform.h"
#include "platform/sleep_lock.h"

#include <QRegularExpression>
#include <QStringDecoder>

bool SleepControl::parsePmsetSleepDisabled(const QByteArray& output) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString does the decoding, so the error can be asked for only after it.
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

bool LockSleepControl::setSleepDisabled(bool disabled) {
    if (disabled)
        lock_.take(mayAsk_);
    else
        lock_.release();
    // The lock's state after the switch decides the answer, so a take that did not succeed returns
    // false.
    return lock_.isHeld() == disabled;
}

bool LockSleepControl::readSleepDisabled() {
    return lock_.isHeld();
}

AuthorizedSleepControl::AuthorizedSleepControl() : AuthorizedSleepControl(Platform::sleepLock()) {}
InteractiveSleepControl::InteractiveSleepControl() : InteractiveSleepControl(Platform::sleepLock()) {}
