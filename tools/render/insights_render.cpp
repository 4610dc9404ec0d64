#include "tools/render/insights_render.h"

#include "battery/battery_monitor.h"
#include "platform/defaults.h"
#include "power/sleep_drain_detective.h"
#include "tabs/insights_demo.h"
#include "tabs/insights_view.h"
#include "tools/render/render_frame.h"
#include "tools/render/render_services.h"
#include "tools/render/tab_render_frame.h"
#include "ui/render_flags.h"

namespace InsightsRender {

QImage insightsImage(BatteryMonitor& monitor, HeatEventLog& heatLog, SleepDrainDetective& sleep,
                     const std::optional<QString>& variant, Date now) {
    std::optional<QList<HealthSample>> history = InsightsDemo::wornHistory(variant, now);
    if (history) monitor.freeze(InsightsDemo::wornSnapshot(now));
    auto* view = new InsightsView(&monitor, &heatLog, &sleep, true, std::move(history));
    TabRenderFrame frame(view, TabRenderFrame::flagAppearance());
    return frame.render();
}

void renderInsightsTab(const QString& path, const std::optional<QString>& variant) {
    RenderFlags::assetRenderMode = true;
    // The export menu cannot be drawn open into a picture: it draws as its plain symbol.
    RenderFlags::renderingImage = true;
    RenderFrame::Outcome outcome;
    {
        // The services go (and their scratch copies with them) before the process ends.
        RenderServices services;
        const Date now = Date::now();
        // The worn variants draw the worn battery on any machine.
        BatteryMonitor& monitor = services.monitor(
            InsightsDemo::wornHistory(variant, now) ? std::optional<BatterySnapshot>(InsightsDemo::wornSnapshot(now))
                                                    : std::nullopt);
        // The user's sleeps, read from a copy so nothing the detective does reaches their file.
        SleepDrainDetective sleep(services.storeCopy(QString::fromLatin1(SleepDrainDetective::kFileName)),
                                  Defaults::standard());
        const QImage image = insightsImage(monitor, monitor.heatLog(), sleep, variant, now);
        outcome = RenderFrame::writeRendered(
            image, path, "rendered insights " + RenderFrame::sizeText(RenderFrame::pointSize(image)) + " -> " + path,
            "insights render failed");
    }
    RenderFrame::finish(outcome);
}

}  // namespace InsightsRender
