#include "main/kestrin_app.h"

#include "app/app_delegate.h"
#include "app/app_identity.h"
#include "app/app_language.h"
#include "app/app_logging.h"
#include "app/app_services.h"
#include "app/command_line.h"
#include "battery/store_file.h"
#include "devices/bluetooth_diagnostics.h"
#include "platform/process_end.h"
#include "platform/qt_platform_choice.h"
#include "platform/single_instance.h"
#include "tools/render/alert_renders.h"
#include "tools/render/charge_frame_export.h"
#include "tools/render/glow_stills_render.h"
#include "tools/render/devices_render.h"
#include "tools/render/film_assets.h"
#include "tools/render/history_render.h"
#include "tools/render/icon_render.h"
#include "tools/render/insights_render.h"
#include "tools/render/launch_window_renders.h"
#include "tools/render/mac_render.h"
#include "tools/render/menu_bar_renders.h"
#include "tools/render/mockup_render.h"
#include "tools/render/promo_assets.h"
#include "tools/render/settings_render.h"
#include "tools/render/tab_renders.h"
#include "tools/render/whats_new_render.h"
#include "tools/render/web_shots.h"
#include "tools/render/widget_render.h"
#include "tools/selftest/self_test.h"
#include "ui/app_appearance.h"
#include "ui/render_flags.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace KestrinApp {

namespace {

constexpr int kFailureStatus = 1;

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

bool hasDesktopSession() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Removed when the process ends: every mode ends it through exit(), which destroys statics.
void recordIntoScratchFolder() {
    static QTemporaryDir scratch(QDir::tempPath() + "/brightwell-stores-XXXXXX");
    // Without a scratch folder the temporary folder itself is unusable, and so is this name: the
    // stores' writes then fail quietly instead of reaching the user's folder.
    StoreFile::recordInto(scratch.isValid() ? scratch.path() : QDir::tempPath() + "/brightwell-stores");
}

QStringList commandLineWords(int argc, char** argv) {
    QStringList words;
    for (int i = 0; i < argc; ++i) words.append(QString::fromLocal8Bit(argv[i]));
    return words;
}

// A mode of the table whose feature has not been built yet ends the process as a failure, so a
// build pipeline notices the missing output instead of getting the application.
[[noreturn]] void notBuilt(const CommandLine::Mode& mode) {
    const QByteArray line =
        "Brightwell: " + CommandLine::switchName(mode).toUtf8() + " is not part of this build yet.\n";
    std::fputs(line.constData(), stderr);
    std::exit(kFailureStatus);
}

// Runs the chosen mode; every mode ends the process.
[[noreturn]] void runMode(const CommandLine::Mode& mode) {
    using namespace CommandLine;
    std::visit(Overloaded{
                   [](const SelfTestRun&) { SelfTest::run(); },
                   [](const AssetSet& m) {
                       switch (m.kind) {
                       case AssetSet::Kind::Film: FilmAssets::renderFilmAssets(m.directory);
                       case AssetSet::Kind::Promo: RenderPromoAssets::run(m.directory);
                       case AssetSet::Kind::WebShots: RenderWebShots::run(m.directory);
                       }
                   },
                   [](const RenderOnboarding& m) { LaunchWindowRenders::renderOnboardingStep(m.out, m.step); },
                   [](const ChargeFrames& m) { ChargeFrameExport::renderChargeFrames(m.arguments); },
                   [](const BluetoothDiagnostic& m) {
                       std::exit(m.full ? BluetoothDiagnostics::runFull(m.outPath)
                                        : BluetoothDiagnostics::runLE(m.outPath));
                   },
                   [](const RenderMenuBar& m) { MenuBarRenders::renderMenuBarLabel(m.out, m.state); },
                   [](const RenderSettings& m) { SettingsRender::renderSettings(m.out, m.pane); },
                   [](const RenderWhatsNew& m) { WhatsNewRender::renderWhatsNew(m.out, m.version); },
                   [](const RenderIcon& m) { IconRender::renderAppIcon(m.out, m.style); },
                   [](const RenderInsights& m) { InsightsRender::renderInsightsTab(m.out, m.variant); },
                   [](const RenderMac& m) { MacRender::renderMacTab(m.out, m.awakeMode, m.state, m.appearance); },
                   [&](const RenderView& m) {
                       if (m.kind == RenderView::Kind::InsideGlyph)
                           MenuBarRenders::renderInsideGlyphSheet(m.out);
                       if (m.kind == RenderView::Kind::StarPrompt) LaunchWindowRenders::renderStarPrompt(m.out);
                       if (m.kind == RenderView::Kind::History) HistoryRender::renderHistoryTab(m.out);
                       if (m.kind == RenderView::Kind::Apps) TabRenders::renderAppsTab(m.out);
                       if (m.kind == RenderView::Kind::Power) TabRenders::renderPowerTab(m.out);
                       if (m.kind == RenderView::Kind::Widget) {
                           WidgetRender::renderWidget(m.out, QCoreApplication::arguments().contains("--web"));
                       }
                       if (m.kind == RenderView::Kind::Devices)
                           DevicesRender::renderDevicesTab(m.out, QCoreApplication::arguments());
                       notBuilt(mode);
                   },
                   [](const RenderLanding& m) { GlowStillsRender::renderLanding(m.out, m.t); },
                   [](const RenderChargeGlow& m) {
                       GlowStillsRender::renderChargeGlow(m.out, m.palette, m.backdrop, m.gradient, m.head);
                   },
                   [](const RenderMockup& m) {
                       MockupRender::renderMockup(m.out, m.variant, m.appearance, m.charging);
                   },
                   [](const RenderVariant& m) {
                       switch (m.kind) {
                       case RenderVariant::Kind::AlertPill: AlertRenders::renderAlertPill(m.out, m.variant);
                       case RenderVariant::Kind::StickyAsset: AlertRenders::renderStickyAsset(m.out, m.variant);
                       case RenderVariant::Kind::AlertCard: AlertRenders::renderAlertCard(m.out, m.variant);
                       case RenderVariant::Kind::Alert: AlertRenders::renderAlert(m.out, m.variant);
                       }
                   },
                   [&](const auto&) { notBuilt(mode); },
               },
               mode);
    notBuilt(mode);
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine::Dispatch dispatch = CommandLine::parseDispatch(commandLineWords(argc, argv));
    const bool offscreenChosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (!hasDesktopSession() && !offscreenChosen) {
        // Developer modes draw offscreen and need no desktop session; the application does.
        if (!dispatch.mode) {
            std::fputs(
                "Brightwell needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                "Run `kestrin --selftest` to check this machine's battery readings.\n",
                stderr);
            return kFailureStatus;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (!dispatch.mode) QtPlatformChoice::applyToEnvironment();
    QApplication app(argc, argv);
    AppLogging::useRules(QCoreApplication::arguments());
    AppIdentity::apply();
    QCoreApplication::setOrganizationName("Kestrin");
    QCoreApplication::setApplicationVersion(KESTRIN_VERSION);
    app.setQuitOnLastWindowClosed(false);
    AppLanguage::useChosenLanguage();

    // One application per user; the developer modes run beside it and never take the lock.
    std::unique_ptr<SingleInstance> instance;
    if (!dispatch.mode) {
        SingleInstance::Acquired acquired = SingleInstance::acquire();
        if (acquired.outcome == SingleInstance::Outcome::AnotherRuns) {
            // The running program was asked to show itself; a switch asked of this start is not
            // passed on, so it fails where the user sees it instead of doing nothing.
            if (!AppDelegate::Switches::fromArguments(QCoreApplication::arguments()).any()) return 0;
            std::fputs("Brightwell is already running and holds the lock: the test and log switches work only in\n"
                       "the program that starts first. Quit Brightwell, then run this command again.\n",
                       stderr);
            return kFailureStatus;
        }
        instance = std::move(acquired.instance);
    }

    // The developer modes build the same services, but their stores record into a scratch folder:
    // the user's stores are never written by them, nor shared with a running Brightwell.
    if (dispatch.mode) recordIntoScratchFolder();

    // Every long-lived service exists, its always-on work started, before any mode runs.
    AppServices::shared();
    AppDelegate delegate(AppDelegate::Switches::fromArguments(QCoreApplication::arguments()));

    if (dispatch.mode && (std::holds_alternative<CommandLine::BluetoothDiagnostic>(*dispatch.mode) ||
                          std::holds_alternative<CommandLine::SelfTestRun>(*dispatch.mode))) {
        runMode(*dispatch.mode);
    }
    if (dispatch.renderLight) {
        RenderFlags::renderLight = *dispatch.renderLight;
        AppAppearance::setApplicationAppearance(*dispatch.renderLight ? Appearance::Light : Appearance::Dark);
    }
    if (dispatch.mode) runMode(*dispatch.mode);

    delegate.installQuitHandling();
    if (instance) {
        QObject::connect(instance.get(), &SingleInstance::showRequested, &delegate,
                         [&delegate] { delegate.applicationShouldHandleReopen(); });
    }
    QMetaObject::invokeMethod(&delegate, &AppDelegate::applicationDidFinishLaunching, Qt::QueuedConnection);
    const int status = app.exec();
    // The quit was accepted and its handlers have run. The lock goes first, so a start that comes
    // now is not sent to this ending process; then the process ends without its teardown.
    instance.reset();
    ProcessEnd::now(status);
}

}  // namespace KestrinApp
