#pragma once

#include <QString>

// The developer switch of the panel's geometry diagnostics: on with "--betageometry" or when the
// standard settings hold true for "BWLGeometryProbe" (looked at on every call).
namespace PanelGeometryProbe {

constexpr const char* kArgument = "--betageometry";
constexpr const char* kDefaultsKey = "BWLGeometryProbe";

bool isEnabled();
// While switched on: the energy trace's geometry line and "[geometry] <text>" on standard error.
void geometryLine(const QString& text);

}  // namespace PanelGeometryProbe
