#include "windows/onboarding_controller.h"

#include "ui/window_count.h"

OnboardingController& OnboardingController::shared() {
    static OnboardingController* controller = new OnboardingController;
    return *controller;
}

OnboardingController::OnboardingController(Defaults defaults) : defaults_(std::move(defaults)) {}

void OnboardingController::show() {
    if (window_) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    std::unique_ptr<QWidget> view = makeView ? makeView([this] { finish(); }) : nullptr;
    if (!view) return;
    WindowCount::windowOpened();
    view->setWindowFlag(Qt::Window);
    view->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    view->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    view->setFixedSize(kWidth, kHeight);
    window_ = view.release();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void OnboardingController::finish() {
    defaults_.setBoolean(QString::fromLatin1(kHasOnboardedKey), true);
    if (window_) {
        window_->close();
        window_->deleteLater();
        window_ = nullptr;
    }
    WindowCount::windowClosed();
}
