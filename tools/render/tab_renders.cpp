/*
 * Draws the apps and power tabs, each in a TabRenderFrame, and writes them to a file. The image
 * functions take the monitor from their caller; the command functions supply it from a
 * RenderServices, pass the picture to write and end the process. That monitor is made without a
 * demo battery, so it works from this machine's, while the energy users are fixed demo entries.
 */
#include "tools/render/tab_renders.h"

#include "alerts/notification_mirror.h"
#include "battery/battery_monitor.h"
#include "power/open_apps_model.h"
#include "settings/alert_settings.h"
#include "tabs/apps_view.h"
#include "tabs/charge_view.h"
#include "tools/render/render_frame.h"
#include "tools/render/render_services.h"
#include "tools/render/tab_render_frame.h"
#include "ui/palette.h"
#include "ui/render_flags.h"

namespace TabRenders {

namespace {

// The one name fills both text fields of the entry.
EnergyUser energyUser(const QString& name, double impact) {
    return {name, name, impact};
}

// With `word` "apps" and an 800 × 1000 pixel image at scale 2, the success line reads "rendered
// apps (400.0, 500.0) -> " followed by the path.
RenderFrame::Outcome write(const QImage& image, const QString& path, const QString& word) {
    return RenderFrame::writeRendered(
        image, path, "rendered " + word + " " + RenderFrame::sizeText(RenderFrame::pointSize(image)) + " -> " + path,
        word + " render failed");
}

}  // namespace

QList<EnergyUser> demoEnergyUsers() {
    return {energyUser(QStringLiteral("Final Cut Pro"), 38.2), energyUser(QStringLiteral("Safari"), 14.6),
            energyUser(QStringLiteral("Xcode"), 9.1)};
}

QImage renderAppsImage(BatteryMonitor& monitor, SignificantEnergy& energy, std::unique_ptr<OpenAppsModel> model) {
    model->setBatteryMonitor(&monitor);
    model->refresh();
    // The tab shows in an open panel, which would start the model's 15 s sampling: the one
    // listing above is the picture's.
    model->setFrozen(true);
    energy.stop(demoEnergyUsers());
    // The frame takes the view, so nothing here deletes it; the model has moved into the view, and
    // `model` is empty from here on.
    auto* view = new AppsView({&monitor, &energy}, std::move(model), true, true);
    TabRenderFrame frame(view, TabRenderFrame::flagAppearance());
    return frame.render();
}

QImage renderPowerImage(BatteryMonitor& monitor) {
    // Declared before the frame, so it outlives the view that was given its address.
    AlertSettings alerts(Defaults::standard());
    auto* view = new ChargeView(&alerts, &NotificationMirror::shared(), &monitor, true, Palette::brandGreen);
    TabRenderFrame frame(view, TabRenderFrame::flagAppearance());
    return frame.render();
}

void renderAppsTab(const QString& path) {
    RenderFlags::assetRenderMode = true;
    RenderFrame::Outcome outcome;
    {
        // The services go (and their scratch copies with them) before the process ends.
        RenderServices services;
        outcome = write(renderAppsImage(services.monitor(), services.energy(), std::make_unique<OpenAppsModel>()),
                        path, QStringLiteral("apps"));
    }
    RenderFrame::finish(outcome);
}

void renderPowerTab(const QString& path) {
    RenderFlags::assetRenderMode = true;
    RenderFrame::Outcome outcome;
    {
        RenderServices services;
        outcome = write(renderPowerImage(services.monitor()), path, QStringLiteral("power"));
    }
    RenderFrame::finish(outcome);
}

}  // namespace TabRenders
