#pragma once

#include "alerts/smart_alert_engine.h"
#include "alerts/sticky_alert.h"
#include "battery/battery_snapshot.h"
#include "settings/smart_alert.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class AlertSettings;

// What the self-test's alert engines hand out, recorded in memory: nothing is shown or posted.
namespace SelfTest {

struct AlertLog {
    QList<SmartAlert> cards;
    QList<std::optional<StickyAlert>> pills;  // one entry per pill update; none: taken down
    QList<StickyAlert::Tone> posted;          // the tone of each notification copy posted
    qint64 cleared = 0;                       // notification copies removed

    // The last pill update when it shows a pill; none when there is none or it took the pill down.
    std::optional<StickyAlert> lastPill() const;
    void recordPosted(const StickyAlert& pill) { posted.append(pill.tone); }
};

// An engine that is never started: every output goes into `log`, `onPlugIn` does nothing, the
// warn levels come from `warnLevels` (20 for any other device), no energy sampler or bridge.
std::unique_ptr<SmartAlertEngine> makeLoggingAlertEngine(AlertSettings& settings,
                                                         const std::shared_ptr<AlertLog>& log,
                                                         const QHash<QString, qint64>& warnLevels = {});

// The low-battery scenarios' settings: the master switch, the low warning at 20 % and its pill on;
// the Notification Center copy, charge protection, heat and full-charge cards off.
void applyEpisodeSettings(AlertSettings& settings);

// The reading the alert scenarios feed: a 8579 mAh battery at `percent`, on battery unless
// `charging` (which also plugs it in), with the minutes to empty given.
BatterySnapshot alertSnapshot(qint64 percent, std::optional<qint64> minutesLeft = std::nullopt,
                              bool charging = false);

// "StickyAlert(tone: low, percent: 18, minutesLeft: Optional(22), title: "…", …)" or "nil".
QString describe(const std::optional<StickyAlert>& pill);
// "[StickyAlert.Tone.low, StickyAlert.Tone.critical]".
QString describe(const QList<StickyAlert::Tone>& tones);
// "[true, false]".
QString stickyFlags(const QList<SmartAlert>& cards);
// The cards' titles as a quoted list.
QString titles(const QList<SmartAlert>& cards);

}  // namespace SelfTest
