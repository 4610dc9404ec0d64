// Prints how long the menu-bar label takes to draw at scale 2: the first draw (gauge pictures
// made and cached) and the mean of many later draws (served from the cache), for each icon style.
// A figure for people, not a test: it asserts nothing.
#include "menubar/menu_bar_label.h"
#include "platform/defaults.h"
#include "settings/menu_bar_settings.h"
#include "ui/interface_font.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr double kScale = 2.0;
constexpr int kRounds = 500;

BatterySnapshot demoSnapshot() {
    BatterySnapshot snapshot;
    snapshot.percent = 73;
    snapshot.isCharging = true;
    snapshot.isPluggedIn = true;
    snapshot.voltageV = 12.6;
    snapshot.amperageA = 2.3;
    snapshot.timeToFullMinutes = 83;
    snapshot.temperatureC = 31.5;
    snapshot.designCapacitymAh = 6000;
    snapshot.currentMaxCapacitymAh = 5400;
    return snapshot;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir scratch;  // the settings suite below stays out of the user's folders
    qputenv("XDG_CONFIG_HOME", scratch.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The process's first text draw loads the fonts; time that apart from the label.
    QElapsedTimer fontTimer;
    fontTimer.start();
    {
        QImage warmUp(QSize(64, 32), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&warmUp);
        painter.setFont(interfaceFont(13, QFont::Medium));
        painter.drawText(QPointF(0, 20), "0%");
        painter.setFont(interfaceFont(10, QFont::Black));
        painter.drawText(QPointF(0, 20), "0%");
    }
    std::printf("font loading (once per process): %.2f ms\n",
                static_cast<double>(fontTimer.nsecsElapsed()) / 1e6);

    MenuBarSettings settings(Defaults::suite("bench.menubar"));
    settings.setMetrics({MenuBarSettings::Metric::Power, MenuBarSettings::Metric::Time});
    MenuBarLabel label;
    label.snapshot = demoSnapshot();
    label.settings = &settings;
    label.keepAwakeActive = true;

    for (MenuBarSettings::IconStyle style : MenuBarSettings::allIconStyles()) {
        settings.setIconStyle(style);
        QElapsedTimer timer;
        timer.start();
        QImage first = label.render(kScale);
        const double firstMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        for (int i = 0; i < kRounds; ++i) {
            label.colorScheme = i % 2 == 0 ? Appearance::Dark : Appearance::Light;
            first = label.render(kScale);
        }
        const double meanMs = static_cast<double>(timer.nsecsElapsed()) / 1e6 / kRounds;
        std::printf(
            "menu-bar label, style %-6s at scale 2: first draw (gauges drawn and cached) %.2f ms, then %.3f "
            "ms per draw (%dx%d px)\n",
            qPrintable(MenuBarSettings::rawValue(style)), firstMs, meanMs, first.width(), first.height());
    }
    Defaults::removePersistentDomain("bench.menubar");
    return 0;
}
