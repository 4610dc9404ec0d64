#pragma once

#include "app/command_line.h"

#include <QImage>
#include <QString>

class RenderServices;

// "--rendersettings out [--about|--general|--wideawake|--animation] [--light]": one settings pane
// on its own, 460 points wide at scale 2, over the window background of the chosen appearance.
namespace SettingsRender {

QImage renderSettingsImage(RenderServices& services, CommandLine::RenderSettings::Pane pane);
[[noreturn]] void renderSettings(const QString& path, CommandLine::RenderSettings::Pane pane);

}  // namespace SettingsRender
