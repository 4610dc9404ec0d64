#pragma once

#include "qt_printers.h"

#include <QBackingStore>
#include <QColor>
#include <QImage>
#include <QLocale>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <ctime>

// Switches the default locale for the life of a scope.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) : previous_(QLocale()) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(previous_); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale previous_;
};

// Switches the process's local time zone (the TZ variable) for the life of a scope, so that views
// drawing local times draw the same on every machine.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : previous_(qgetenv("TZ")), hadZone_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadZone_) {
            qputenv("TZ", previous_);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray previous_;
    bool hadZone_;
};

inline const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
inline const QLocale kGerman(QLocale::German, QLocale::Germany);

// A top-level test window filled with `color`, so what it shows does not depend on the style.
inline void fillWindow(QWidget& window, const QColor& color) {
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, color);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

// What a shown window's backing store holds: what the window shows after its last repaint.
inline QImage shownPicture(QWidget& window) {
    return static_cast<QImage*>(window.backingStore()->paintDevice())->copy();
}
