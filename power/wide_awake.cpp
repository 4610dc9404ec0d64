#include "power/wide_awake.h"

#include "battery/process_runner.h"

#include <QThreadPool>

namespace {
constexpr double kDisplaySleepLimitSeconds = 5;
}

WideAwake::WideAwake(Defaults defaults, QObject* parent)
    : QObject(parent), dimDisplay(&WideAwake::sleepDisplay), defaults_(std::move(defaults)) {}

void WideAwake::sleepDisplay() {
    QThreadPool::globalInstance()->start([] {
        runProcess(QStringLiteral("/usr/bin/xset"),
                   {QStringLiteral("dpms"), QStringLiteral("force"), QStringLiteral("off")},
                   kDisplaySleepLimitSeconds);
    });
}
