/*
 * Sends geometry text to the energy trace and standard error while the probe is on.
 */
#include "app/panel/panel_geometry_probe.h"

#include "battery/energy_log.h"
#include "platform/defaults.h"

#include <QCoreApplication>

#include <cstdio>

namespace PanelGeometryProbe {

bool isEnabled() {
    if (QCoreApplication::arguments().contains(kArgument)) return true;
    // The argument wins over the setting; a missing setting means off.
    return Defaults::standard().boolean(kDefaultsKey).value_or(false);
}

void geometryLine(const QString& text) {
    if (!isEnabled()) return;
    EnergyLog::geometry(text);
    const QByteArray line = ("[geometry] " + text + "\n").toUtf8();
    // The length is in UTF-8 bytes, not characters.
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

}  // namespace PanelGeometryProbe
