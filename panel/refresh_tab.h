#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// What the refresh coordinator switches work for: one of the panel's six tabs, or Other before
// the first opening and while the panel is closed. The order is also the list of all cases.
enum class RefreshTab { Mac, Apps, Devices, History, Insights, Power, Other };

namespace RefreshTabs {

// The stored and logged names: "mac", "apps", "devices", "history", "insights", "power", "other".
QString rawValue(RefreshTab tab);
// Exactly the seven names above; nothing for any other text.
std::optional<RefreshTab> fromRaw(const QString& raw);
const QList<RefreshTab>& all();

}  // namespace RefreshTabs

// Hashes the raw name, so a tab hashes like its stored form.
inline size_t qHash(RefreshTab tab, size_t seed = 0) {
    return qHash(RefreshTabs::rawValue(tab), seed);
}
