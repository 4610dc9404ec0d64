/*
 * Maps each tab to a fixed text name and back, with one shared list of the tabs as the source for
 * the reverse lookup.
 */
#include "panel/refresh_tab.h"

namespace RefreshTabs {

QString rawValue(RefreshTab tab) {
    switch (tab) {
        case RefreshTab::Mac:
            return "mac";
        case RefreshTab::Apps:
            return "apps";
        case RefreshTab::Devices:
            return "devices";
        case RefreshTab::History:
            return "history";
        case RefreshTab::Insights:
            return "insights";
        case RefreshTab::Power:
            return "power";
        case RefreshTab::Other:
            return "other";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "other";
}

std::optional<RefreshTab> fromRaw(const QString& raw) {
    for (RefreshTab tab : all()) {
        if (rawValue(tab) == raw) return tab;
    }
    return std::nullopt;
}

const QList<RefreshTab>& all() {
    // Built once, on the first call; fromRaw finds only tabs listed here.
    static const QList<RefreshTab> list = {RefreshTab::Mac,     RefreshTab::Apps,     RefreshTab::Devices,
                                           RefreshTab::History, RefreshTab::Insights, RefreshTab::Power,
                                           RefreshTab::Other};
    return list;
}

}  // namespace RefreshTabs
