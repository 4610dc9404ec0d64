#pragma once

#include "settings/icon_style.h"

#include <QImage>
#include <QString>

// "--rendericon out [style]": the application icon in one of its looks, on a transparent 1024 pt
// canvas with the laptop at 620 pt, written as a PNG at twice the scale.
namespace IconRender {

constexpr double kScale = 2;

QImage iconImage(IconStyle style, double scale = kScale);

// "rendered icon (1024.0, 1024.0) -> out", or "icon render failed" and status 1.
[[noreturn]] void renderAppIcon(const QString& path, IconStyle style);

}  // namespace IconRender
