/*
 * Checks how an executable's path is turned into an application name, how the text output of top
 * becomes rows, and how the model of the Apps tab starts, stops and formats its values.
 * testProcessEnergy works on fixed strings. testOpenApps also reads the energy counter of the
 * running process, so that check depends on the machine it runs on. Its calls to start and stop
 * build on each other and have to keep their order.
 */
#include "battery/formatting.h"
#include "platform/localization.h"
#include "platform/platform.h"
#include "platform/running_apps.h"
#include "power/open_apps_model.h"
#include "power/significant_energy.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"

#include <QCoreApplication>

namespace SelfTest {

namespace {

// Two simulator paths start with this text. Both go on to contain an .app bundle, yet the expected
// name is Simulator, so the simulator location has to be recognised before the bundle rule
// applies.
const QString kSimulatorRoot = QStringLiteral("/Library/Developer/CoreSimulator/Volumes/iOS_21A/...");

QString nameOrNil(const std::optional<QString>& name) {
    return name ? *name : QString("nil");
}

}  // namespace

// Which application a process's executable belongs to, and the process list's rows.
void testProcessEnergy() {
    // The name comes from the .app folder and not from the executable, so plugin-container is
    // counted as Firefox.
    const auto firefox = SignificantEnergy::appName("/Applications/Firefox.app/Contents/MacOS/plugin-container");
    check("firefox helper → Firefox", firefox == "Firefox", nameOrNil(firefox));
    // The path holds two .app bundles, and the first from the left wins. This puts a helper's
    // energy on the application the user knows.
    check("nested helper → outermost app",
          SignificantEnergy::appName("/Applications/Google Chrome.app/Contents/Frameworks/Chrome.framework/Helpers/"
                                     "Google Chrome Helper.app/Contents/MacOS/Google Chrome Helper") == "Google Chrome");
    // With no .app folder in the path there is no application to name, and the result is empty.
    check("daemon → nil (excluded)", !SignificantEnergy::appName("/usr/libexec/corespeechd"));
    check("WindowServer → nil",
          !SignificantEnergy::appName("/System/Library/PrivateFrameworks/SkyLight.framework/Resources/WindowServer"));
    check("iOS Simulator SpringBoard → Simulator",
          SignificantEnergy::appName(kSimulatorRoot + "/RuntimeRoot/System/Library/CoreServices/SpringBoard.app/"
                                                      "SpringBoard") == "Simulator");
    check("iOS Simulator AegirProxyApp → Simulator",
          SignificantEnergy::appName(kSimulatorRoot + "/AegirProxyApp.app/PlugIns/AegirPoster.appex/AegirPoster") ==
              "Simulator");

    // Two of the five lines are a process id followed by a number. The two heading lines and the
    // bad line must be skipped without ending the parse.
    const QList<SignificantEnergy::Row> rows =
        SignificantEnergy::parseTop("Processes: ...\nPID    POWER\n553 47.6\n597 12.3\nbad line\n");
    QStringList powers;
    for (const SignificantEnergy::Row& row : rows) powers.append(SelfTestText::shortest(row.power));
    check("energy parsePidPower", rows.size() == 2 && rows.first().power == 47.6, SelfTestText::list(powers));
}

// The Apps tab's model: one sampler at a time, the own energy counter and the two text formats.
void testOpenApps() {
    // The model has a timer while it samples and a null one otherwise, so the timer shows its
    // state.
    OpenAppsModel model;
    check("apps: sampler starts idle", model.timer() == nullptr);
    model.start();
    check("apps: visible tab starts one sampler", model.timer() != nullptr);
    model.start();
    check("apps: repeated start stays a single active sampling tier", model.timer() != nullptr);
    // One stop has to be enough after two starts, so starts are not counted and a tab that appears
    // twice cannot leave a sampler running.
    model.stop();
    check("apps: hidden tab stops its sampler", model.timer() == nullptr);

    const auto own = Platform::runningApps().process(static_cast<qint32>(QCoreApplication::applicationPid()));
    std::optional<double> ownWh;
    // The process may be missing from the list, its counter may be absent, or it may read 0. The
    // three cases count alike as not readable, and the pointer-like values are tested before they
    // are used.
    if (own && own->energyWh && *own->energyWh != 0) ownWh = own->energyWh;
    check("apps: own energy counter readable", ownWh.has_value(), SelfTestText::optional(ownWh));

    // The precision falls as the value grows: 0.02 becomes a lower bound text, 4.26 keeps one
    // decimal and 27.2 keeps none.
    check("apps: wh formatting", OpenAppsModel::energyText(0.02) == localized("< 0.1 Wh") &&
                                     OpenAppsModel::energyText(4.26) == formatNumber(4.26, 1) + " Wh" &&
                                     OpenAppsModel::energyText(27.2) == formatNumber(27.2, 0) + " Wh");
    const Date now = Date::now();
    // The same now is used for both ends, so the spans are exact: 18000 seconds is 5 hours, 259200
    // is 3 days, and 1382400 is 16 days, shown as 2 weeks and 2 days.
    const auto ago = [now](double seconds) { return OpenAppsModel::openDurationText(now.addingSeconds(-seconds), now); };
    check("apps: age formatting", ago(120) == localized("%lld min", {2}) && ago(18000) == localized("%lld h", {5}) &&
                                      ago(259200) == localized("%lld d", {3}) &&
                                      ago(1382400) == localized("%lld w %lld d", {2, 2}));
}

}  // namespace SelfTest
