/*
 * Draws one settings pane from the user's settings and writes it as an image. renderSettings sets
 * the render flags and the application appearance first, then has renderSettingsImage build the
 * view on the given services, and ends the process with the outcome of the write. Hooks that would
 * act outside the picture are replaced before the view receives them.
 */
#include "tools/render/settings_render.h"

#include "app/settings_window.h"
#include "battery/battery_monitor.h"
#include "platform/defaults.h"
#include "settings/alert_settings.h"
#include "settings/menu_bar_settings.h"
#include "tools/render/render_frame.h"
#include "tools/render/render_services.h"
#include "tools/render/tab_render_frame.h"
#include "ui/app_appearance.h"
#include "ui/render_flags.h"
#include "ui/view_appearance.h"

namespace SettingsRender {

namespace {

constexpr double kScale = 2;

MenuBarSettingsView::PreviewPane previewPane(CommandLine::RenderSettings::Pane pane) {
    using Pane = CommandLine::RenderSettings::Pane;
    using Preview = MenuBarSettingsView::PreviewPane;
    switch (pane) {
        case Pane::MenuBar:
            return Preview::menuBar;
        case Pane::About:
            return Preview::about;
        case Pane::General:
            return Preview::general;
        case Pane::WideAwake:
            return Preview::wideAwake;
        case Pane::Animation:
            return Preview::animation;
    }
    // Reached only by a value outside the listed panes; leaving out a default case lets compilers
    // warn when a new pane is not handled.
    return Preview::menuBar;
}

}  // namespace

QImage renderSettingsImage(RenderServices& services, CommandLine::RenderSettings::Pane pane) {
    // Read from the user's settings; nothing here sets a value, so nothing is written.
    MenuBarSettings settings(Defaults::standard());
    AlertSettings alerts(Defaults::standard());
    MenuBarSettingsView::Services hooks =
        SettingsWindow::services(&settings, &services.monitor(), &alerts, &services.wideAwake());
    // A picture never plays, restarts or opens anything.
    hooks.playChargeAnimation = [] {};
    hooks.relaunch = [] {};
    hooks.openUrl = [](const QUrl&) {};
    hooks.applyLanguage = [](const QString&) {};
    hooks.setLoginEnabled = [](bool) { return false; };
    // Declared after `settings` and `alerts`, so it is destroyed before the objects whose
    // addresses went into the hooks.
    MenuBarSettingsView view(hooks, previewPane(pane));
    const Appearance appearance = TabRenderFrame::flagAppearance();
    ViewAppearance::set(&view, appearance);
    return view.render(kScale);
}

void renderSettings(const QString& path, CommandLine::RenderSettings::Pane pane) {
    RenderFlags::assetRenderMode = true;
    RenderFlags::renderingImage = true;
    AppAppearance::setApplicationAppearance(TabRenderFrame::flagAppearance());
    RenderFrame::Outcome outcome;
    {
        // The inner block destroys the services, and their scratch folder with them, before finish
        // exits without running the destructors of locals.
        RenderServices services;
        const QImage image = renderSettingsImage(services, pane);
        // A null image has size 0 × 0 here; the success text built from it is dropped and the
        // failure line returned.
        outcome = RenderFrame::writeRendered(
            image, path, "rendered settings " + RenderFrame::sizeText(RenderFrame::pointSize(image)) + " -> " + path,
            "settings render failed");
    }
    RenderFrame::finish(outcome);
}

}  // namespace SettingsRender
