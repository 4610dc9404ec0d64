/*
 * Keeps at most one onboarding window per controller and handles the two ways it can end. show()
 * fronts an existing window, or builds a view through makeView and wraps it in a LaunchWindow. The
 * view's callback leads to finish(), which stores the flag, while closeRequested leads to
 * closedWithoutFinishing(), which stores nothing. Both go through forgetWindow(), which leaves
 * window_ null so that a later show() builds afresh.
 */
#include "windows/onboarding_controller.h"

#include "battery/battery_reader.h"
#include "platform/localization.h"
#include "ui/window_count.h"
#include "windows/launch_window.h"
#include "windows/onboarding_view.h"

#include <QApplication>

OnboardingController& OnboardingController::shared() {
    static OnboardingController* controller = new OnboardingController;
    return *controller;
}

OnboardingController::OnboardingController(Defaults defaults) : defaults_(std::move(defaults)) {
    makeView = [this](std::function<void()> onFinish) -> std::unique_ptr<QWidget> {
        auto view = std::make_unique<OnboardingView>(std::move(onFinish), std::nullopt, false);
        if (BatteryMonitor* readings = monitor) {
            // The view keeps this reader, so it holds the monitor weakly and reads the battery
            // directly once the monitor is gone or has no snapshot.
            view->setBatteryReader([readings = QPointer<BatteryMonitor>(readings)] {
                return readings && readings->snapshot() ? readings->snapshot() : BatteryReader::read();
            });
            QObject::connect(readings, &BatteryMonitor::snapshotChanged, view.get(),
                             [page = view.get(), readings] { page->setSnapshot(readings->snapshot()); });
        }
        return view;
    };
}

OnboardingController::~OnboardingController() {
    delete window_.data();
}

void OnboardingController::show() {
    if (window_) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    std::unique_ptr<QWidget> view = makeView ? makeView([this] { finish(); }) : nullptr;
    if (!view) return;
    window_ = new LaunchWindow(
        view.release(), QSize(kWidth, kHeight),
        {QStringLiteral("brightwell-onboarding"), localized(QStringLiteral("Brightwell")), true});
    new WindowCount::Guard(window_);
    QObject::connect(window_, &LaunchWindow::closeRequested, window_, [this] { closedWithoutFinishing(); });
    window_->present();
}

void OnboardingController::finish() {
    defaults_.setBoolean(QString::fromLatin1(kHasOnboardedKey), true);
    // Read before forgetWindow() clears the pointer; finishing without a window stores the flag
    // but skips afterFinish.
    const bool wasShown = window_ != nullptr;
    forgetWindow();
    // Queued: the finish runs inside the window's own button press, and the panel opened after it
    // must not lose the focus to a window still on its way out.
    if (wasShown && afterFinish) QMetaObject::invokeMethod(qApp, afterFinish, Qt::QueuedConnection);
}

void OnboardingController::closedWithoutFinishing() {
    forgetWindow();
}

void OnboardingController::forgetWindow() {
    if (window_) {
        window_->dismiss();
        // Deleted later because finish() can run inside a button press of this same window.
        window_->deleteLater();
        window_ = nullptr;
    }
}
