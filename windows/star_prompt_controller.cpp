#include "windows/star_prompt_controller.h"

StarPromptController& StarPromptController::shared() {
    static StarPromptController* controller = new StarPromptController;
    return *controller;
}

void StarPromptController::recordLaunch() {}

void StarPromptController::showIfDue() {}

void StarPromptController::show() {}
