#pragma once

#include "platform/motion_preference.h"
#include "platform/screen_provider.h"

#include <QJsonObject>

#include <memory>

class SimFixtureWatcher;

// The simulated machine's screens from "screens.json", read afresh on each call; without the file,
// the linux backend's. Editing the file is the change signal.
class SimScreenProvider final : public ScreenProvider {
    Q_OBJECT

public:
    static constexpr const char* kScreensFile = "screens.json";

    SimScreenProvider(QString folder, std::unique_ptr<ScreenProvider> fallback, QObject* parent = nullptr);
    ~SimScreenProvider() override;

    QList<ScreenInfo> screens() const override;
    std::optional<ScreenInfo> primary() const override;
    bool compositorRunning() const override;

    // The screens a file describes (a malformed screen is left out) and which one is primary (the
    // one marked "primary", else the first).
    static QList<ScreenInfo> screensFrom(const QJsonObject& file);
    static std::optional<ScreenInfo> primaryFrom(const QJsonObject& file);

private:
    QString folder_;
    std::unique_ptr<ScreenProvider> fallback_;
    std::unique_ptr<SimFixtureWatcher> watcher_;
};

// Reduce Motion from the "reduceMotion" flag of "screens.json" (absent: motion allowed), or forced
// by the environment.
class SimMotionPreference final : public MotionPreference {
    Q_OBJECT

public:
    explicit SimMotionPreference(QString folder, QObject* parent = nullptr);
    ~SimMotionPreference() override;

    bool reduceMotion() const override;

private:
    QString folder_;
    std::unique_ptr<SimFixtureWatcher> watcher_;
};
