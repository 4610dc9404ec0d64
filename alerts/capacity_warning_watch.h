#pragma once

#include "settings/smart_alert.h"
#include "battery/battery_snapshot.h"
#include "battery/health_sample.h"
#include "platform/defaults.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class AlertSettings;

// Tells the user once when the measured capacity has stayed under the limit they chose for three
// days. It remembers the limit it last warned at (so a relaunch does not repeat the warning) and
// re-arms when the readings recover, for example after a battery replacement.
class CapacityWarningWatch : public QObject {
    Q_OBJECT

public:
    using Emit = std::function<void(const SmartAlert&)>;
    // The history store's current samples; nothing once the monitor that owns it is gone.
    using HistorySource = std::function<std::optional<QList<HealthSample>>()>;
    // The monitor's current snapshot; nothing without a monitor or a reading.
    using SnapshotSource = std::function<std::optional<BatterySnapshot>()>;

    static constexpr const char* kFiredBelowKey = "capacityWarningFiredBelow";
    static constexpr qsizetype kDaysBelow = 3;          // readings in a row under the limit
    static constexpr qint64 kRecoveryMarginPoints = 2;  // above the fired limit before re-arming
    static constexpr int kHistoryDebounceMs = 5000;
    static constexpr int kSettingsDebounceMs = 300;

    // The default emit shows the card through the shared presenter.
    static void presentOnSharedPresenter(const SmartAlert& card);

    explicit CapacityWarningWatch(Emit emit = presentOnSharedPresenter,
                                  Defaults defaults = Defaults::standard(), QObject* parent = nullptr);

    Emit emit;
    Defaults defaults;                 // holds the latch
    QPointer<AlertSettings> settings;  // absent until start; evaluate does nothing without it
    HistorySource history;             // absent until start
    SnapshotSource snapshot;           // absent until start
    bool started = false;

    // Runs once; later calls do nothing. Keeps the settings, subscribes to their changes (0.3 s
    // debounce) and arms the first history evaluation (5 s). The caller routes the history
    // store's change signal to historyChanged(), or uses the overload below that connects it.
    void start(AlertSettings* alertSettings, HistorySource historySource, SnapshotSource snapshotSource);

    // The same, connecting `samplesChanged` of the history store `store` to historyChanged().
    template <typename Store, typename Signal>
    void start(AlertSettings* alertSettings, HistorySource historySource, SnapshotSource snapshotSource,
               const Store* store, Signal samplesChanged) {
        if (started) return;
        if (store != nullptr)
            QObject::connect(store, samplesChanged, this, &CapacityWarningWatch::historyChanged);
        start(alertSettings, std::move(historySource), std::move(snapshotSource));
    }

    // Decides on `samples` with the current settings and latch; may write or remove the latch and
    // may emit one card.
    void evaluate(const QList<HealthSample>& samples);
    // The limit the warning last fired at; nothing while armed (or when the key holds no integer).
    std::optional<qint64> firedBelow() const;

    // The outcome of one decision.
    struct Decision {
        std::optional<qint64> warnLevel;   // the level to warn with, when the warning fires
        std::optional<qint64> remembered;  // the latch afterwards

        bool operator==(const Decision&) const = default;
    };
    // The rule: a recovery (the newest three at least remembered + 2) forgets the latch; the
    // warning fires when on, the newest three are under the limit, and the latch is clear or
    // higher than the limit; firing remembers the limit.
    static Decision decide(const QList<HealthSample>& samples, qint64 limit, bool on,
                           std::optional<qint64> remembered);
    // The newest health when the newest three (by date) are all strictly under the limit.
    static std::optional<qint64> latestIfAllBelow(const QList<HealthSample>& samples, qint64 limit);
    // The card; the system's own figure is named when it is above 0.
    static SmartAlert makeAlert(qint64 latest, qint64 limit, std::optional<qint64> systemFigure);

    // Debounce lengths; tests shorten them.
    void setDebounceIntervals(int historyMs, int settingsMs);
    bool isHistoryEvaluationPending() const { return historyTimer_.isActive(); }
    bool isSettingsEvaluationPending() const { return settingsTimer_.isActive(); }

public Q_SLOTS:
    // The history changed: evaluate once it has been quiet for the history debounce.
    void historyChanged();
    // A setting is about to change: evaluate once they have been quiet for the settings debounce.
    void settingsWillChange();

private:
    void evaluateCurrentHistory();

    QTimer historyTimer_;
    QTimer settingsTimer_;
};
