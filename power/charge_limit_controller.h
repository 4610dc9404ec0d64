#pragma once

#include "battery/smc_service.h"
#include "platform/defaults.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The settings of a charge limit (on or off, the limit in percent and how it is held) with a
// connection to the system management controller. It never changes how the battery charges: no
// charging control stands behind it, nothing is written to the controller and the status is always
// `preview`. The running application does not make one; the self-test does, to check that the
// settings persist and that no limit is ever applied.
class ChargeLimitController : public QObject {
    Q_OBJECT

public:
    enum class Mode { off, limit, sailing };
    enum class Status { preview, active };

    static constexpr const char* kEnabledKey = "chargeLimitEnabled";
    static constexpr const char* kPercentKey = "chargeLimitPercent";
    static constexpr const char* kModeKey = "chargeLimitMode";
    static constexpr qint64 kDefaultLimitPercent = 80;

    // On the standard settings and the platform's controller. Reading writes nothing back.
    explicit ChargeLimitController(QObject* parent = nullptr);
    ChargeLimitController(Defaults defaults, SmcClient& smc, QObject* parent = nullptr);
    ~ChargeLimitController() override;

    // Published state.
    bool enabled() const { return enabled_; }
    qint64 limitPercent() const { return limitPercent_; }
    Mode mode() const { return mode_; }
    Status status() const { return status_; }
    // Whether the controller connection opened; the settings work either way.
    bool smcAvailable() const { return smcAvailable_; }

    // Each stores its value under its key at once, then recomputes the status.
    void setEnabled(bool enabled);
    void setLimitPercent(qint64 percent);
    void setMode(Mode mode);
    // Stores the current mode's name.
    void persistMode();

    // "Off", "Limit", "Sailing".
    static QString modeName(Mode mode);
    // "Off" and "Sailing" name their modes; anything else, even "limit" in lower case, is `limit`.
    static Mode modeNamed(const std::optional<QString>& name);

Q_SIGNALS:
    void changed();

private:
    void updateStatus();

    Defaults defaults_;
    std::unique_ptr<SMCService> smc_;
    bool enabled_ = false;
    qint64 limitPercent_ = kDefaultLimitPercent;
    Mode mode_ = Mode::limit;
    Status status_ = Status::preview;
    bool smcAvailable_ = false;
};
