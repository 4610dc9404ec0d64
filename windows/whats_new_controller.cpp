#include "windows/whats_new_controller.h"

#include <QCoreApplication>

WhatsNewController& WhatsNewController::shared() {
    static WhatsNewController* controller = new WhatsNewController;
    return *controller;
}

bool WhatsNewController::showIfNeeded() {
    return false;
}

QString WhatsNewController::currentVersion() {
    return QCoreApplication::applicationVersion();
}
