#pragma once

#include <QString>

#include <optional>

// Facts about the machine shown in the Mac tab and the settings window. Model, chip, cores and
// memory are computed once per process; the version and uptime at every call.
namespace SystemInfo {

QString model();         // the model identifier, else "—"
QString chip();          // the processor name, else "—"
QString cores();         // "12-core (8P + 4E)", "8-core", else "—"
QString memory();        // "16 GB", else "—"
QString macOSVersion();  // "macOS 14.5.0" (on Linux the distribution's name and version)
QString uptimeText();    // "3d 4h", "5h 7m", "42m"

std::optional<QString> sysctlString(const QString& name);
std::optional<qint64> sysctlInt(const QString& name);
std::optional<qint64> bootUptimeSeconds();

// The rules behind the texts above, on given values.
QString coresText(std::optional<qint64> performance, std::optional<qint64> efficiency,
                  std::optional<qint64> physical);
QString memoryText(std::optional<qint64> bytes);
QString uptimeText(qint64 seconds);
std::optional<qint64> uptimeFromBoot(std::optional<qint64> bootSeconds, qint64 nowSeconds);

}  // namespace SystemInfo
