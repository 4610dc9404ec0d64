#pragma once

#include "approved_image.h"
#include "platform/render.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

// Views driven live, as a user meets them: built on the simulated laptop, changed while shown,
// then checked against their own layout and against a view built fresh in the same end state.
namespace Live {

// --- The simulated laptop ---

// One state of the battery, written into the simulated laptop's registry and power-source files.
struct BatteryState {
    const char* name;
    bool hasBattery = true;
    int percent = 62;
    bool pluggedIn = false;
    bool charging = false;
    int amperagemA = -1240;
    int minutesToEmpty = 152;
    int minutesToFull = 0;
};

inline const BatteryState kOnBattery{"on battery"};
inline const BatteryState kCharging{"charging", true, 47, true, true, 2900, 0, 58};
inline const BatteryState kHeld{"plugged in and held", true, 80, true, false, 0, 0, 0};
inline const BatteryState kNoBattery{"no battery", false};
inline const BatteryState kLow{"low", true, 14, false, false, -1900, 24};
inline const BatteryState kCritical{"critical", true, 4, false, false, -2100, 6};
inline const BatteryState kAllStates[] = {kOnBattery, kCharging, kHeld, kNoBattery, kLow, kCritical};

// A copy of the simulated laptop's fixture folder that the process's platform reads; set up once,
// before anything asks the platform, by the test environment.
class SimLaptop : public ::testing::Environment {
public:
    static SimLaptop& shared();
    void SetUp() override;
    // Writes `state` into the copy; the next reading sees it.
    void write(const BatteryState& state) const;
    QString folder() const { return copy_.path(); }

private:
    QTemporaryDir copy_;
    QJsonObject registry_;
    QJsonObject sources_;
};

// --- Driving a view ---

// Runs queued events, layouts and timers for `milliseconds`.
void pump(int milliseconds = 50);
// Runs events until every finite animation under `root` has finished (at most `milliseconds`);
// false when one still runs.
bool settle(QWidget* root, int milliseconds = 4000);
// A press and release of the left button at the middle of `widget`, as the mouse sends them.
void clickWithMouse(QWidget* widget);

// --- Checking a view ---

// Every fault of `root`'s layout as laid out now: a visible widget that a layout gives less height
// than it needs at its width (its height for that width, or its minimum size hint), and two
// visible widgets of one layout that overlap. Each fault names the widgets.
QStringList layoutFaults(QWidget* root);
// Expects no layout faults under `root`, naming `what` in the failure.
void expectSoundLayout(QWidget* root, const QString& what);
// Expects `live` to look like `fresh` (same size, at most a few differing pixels), writing both
// pictures under live-failures/ in the build folder when they differ.
void expectSamePicture(const QImage& live, const QImage& fresh, const QString& what);

}  // namespace Live
