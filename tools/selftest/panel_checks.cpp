/*
 * Checks the menu panel in four parts: its preferred size, the rules that choose stable or dynamic
 * geometry by system version, where the tab picker lands in hosts of different widths, and the
 * colours of the switch as rendered. The rules are plain functions and are called with made-up
 * versions. The other parts build real widgets; the two that host the root view deliver pending
 * layout requests by hand before measuring, because no event loop runs in between. Switch colours
 * are read from single pixels, whose places come from a geometry table kept here.
 */
#include "app/app_services.h"
#include "panel/hosting_view.h"
#include "panel/menu_panel_controller.h"
#include "panel/popover_view.h"
#include "panel/tab_band.h"
#include "platform/platform_version.h"
#include "platform/render.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"
#include "tools/selftest/self_test_text.h"
#include "ui/palette.h"
#include "ui/panel_switch.h"
#include "ui/view_appearance.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace SelfTest {

namespace {

// --- The stable-panel policy ---

constexpr int kDynamicMajor = 26;
constexpr int kStableMajor = 27;

// Chains the two decisions, version to panel kind and panel kind to transition, so the checks
// cover the pair as the panel uses it.
bool slides(int major, const QStringList& arguments) {
    return PopoverView::tabTransition(MenuPanelController::usesStablePanel(major, arguments)) ==
           PopoverView::TabTransition::Slide;
}

// Passes no arguments, so here the version alone decides the kind of panel and the test flag plays
// no part.
bool shown(int major, bool panelExists, bool stablePresentationActive) {
    return MenuPanelController::countsAsShown(MenuPanelController::usesStablePanel(major, {}), panelExists,
                                              stablePresentationActive);
}

// --- The panel's fitting size ---

constexpr int kPanelWidth = 400;
// A wide band on purpose: the height follows the content, and only a collapsed or runaway layout
// should fall outside it.
constexpr int kLeastFittingHeight = 400;
constexpr int kMostFittingHeight = 900;
constexpr int kLayoutPasses = 4;

// --- The tab picker in hosts of three widths ---

constexpr double kHostHeight = 653;
constexpr double kPickerInset = 16;
constexpr double kPickerTolerance = 0.5;

// An empty field means that the picker or a scroll area was not found, which is kept apart from a
// real position of 0.
struct PickerMeasure {
    std::optional<double> leading;
    std::optional<QRectF> scrollFrame;
};

// The root view in a borderless window of `width` × 653 that never reaches the screen.
PickerMeasure measureTabPicker(double width) {
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(static_cast<int>(width), static_cast<int>(kHostHeight));
    // Sizing::None leaves the host at the width set below. Were it to take its preferred size, the
    // narrow and wide cases would not be tested.
    auto* host = new HostingView(AppServices::shared().rootView(Defaults::standard()),
                                 HostingView::Sizing::None, &window);
    host->setGeometry(0, 0, static_cast<int>(width), static_cast<int>(kHostHeight));
    window.show();
    // Handling one layout request can post another for a nested layout, so a single pass may
    // measure positions that are not final.
    for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    PickerMeasure measure;
    measure.leading = TabBand::tabBandMinX(host);
    const QList<QAbstractScrollArea*> scrolls = TabBand::collectScrollViews(host);
    if (!scrolls.isEmpty()) {
        QAbstractScrollArea* first = scrolls.first();
        // Mapped into the host's coordinates, since the scroll area may lie several widgets deep.
        // The frame only adds to the detail of a check and decides nothing.
        measure.scrollFrame = QRectF(QPointF(first->mapTo(host, QPoint(0, 0))), QSizeF(first->size()));
    }
    window.hide();
    // Deleted while the window still exists. Qt takes a deleted child off its parent's list, so
    // the window's own destructor doesn't delete it again.
    delete host;
    return measure;
}

QString pickerDetail(const PickerMeasure& measure) {
    return "picker x=" +
           (measure.leading ? SelfTestText::cFormat("%.1f", *measure.leading) : QString("none"));
}

QString scrollDetail(const PickerMeasure& measure) {
    if (!measure.scrollFrame) return "scroll=none";
    const QRectF& r = *measure.scrollFrame;
    return QString("scroll=(%1,%2 %3x%4)")
        .arg(SelfTestText::shortest(r.x()), SelfTestText::shortest(r.y()), SelfTestText::shortest(r.width()),
             SelfTestText::shortest(r.height()));
}

bool pickerAtInset(const PickerMeasure& measure) {
    // The limit is strict: 16.4 passes and 16.5 does not. A picker that was not found fails as
    // well.
    return measure.leading && std::abs(*measure.leading - kPickerInset) < kPickerTolerance;
}

// --- The switch's colours ---

struct Rgb {
    double red = 0, green = 0, blue = 0;
};

struct SwitchGeometry {
    double width, height, inset;
};

// The geometry the sampler assumes, by system and size (independent of the switch's own table).
SwitchGeometry assumedGeometry(ControlSize size) {
    // Both sets of figures are needed because the control has a different track from
    // kSlimControlsMajor on; with the wrong set the sample could land on the knob or outside the
    // track.
    const bool slim = PlatformVersion::current().isAtLeast(kSlimControlsMajor);
    switch (size) {
        case ControlSize::Small:
            return slim ? SwitchGeometry{44, 20, 2} : SwitchGeometry{32, 18, 1};
        case ControlSize::Mini:
            return slim ? SwitchGeometry{36, 16, 1.5} : SwitchGeometry{26, 15, 1};
        default:
            break;
    }
    return slim ? SwitchGeometry{54, 24, 2} : SwitchGeometry{38, 22, 1};
}

constexpr double kPadding = 4;
constexpr double kSampleInset = 3;  // from the track's end, away from the knob
constexpr double kScale = 2;

// Renders one switch on a plain backdrop and reads a single track pixel at the end away from the
// knob: on the left when on, on the right when off. With the 38 × 22 track and inset 1, x is (1 +
// 4 + 3) × 2 = 16 when on and (38 + 4 - 1 - 3) × 2 = 76 when off, and y is (11 + 4) × 2 = 30.
// Returns nothing when there is no image or the point lies outside it.
std::optional<Rgb> sampleSwitchColor(bool isOn, bool dark, ControlSize size) {
    const SwitchGeometry g = assumedGeometry(size);
    QWidget frame;
    const Appearance appearance = dark ? Appearance::Dark : Appearance::Light;
    ViewAppearance::set(&frame, appearance);
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    // A fixed backdrop for each appearance, so the surroundings don't depend on the system's own
    // window colour.
    palette.setColor(QPalette::Window, Palette::selfTestBackdrop.resolve(appearance));
    frame.setPalette(palette);
    auto* layout = new QVBoxLayout(&frame);
    const int padding = static_cast<int>(kPadding);
    layout->setContentsMargins(padding, padding, padding, padding);
    auto* toggle = new PanelSwitch;
    toggle->setControlSize(size);
    toggle->setChecked(isOn);
    layout->addWidget(toggle);
    // Exactly the size the layout asks for, so no spare room shifts the switch away from the
    // padding that the sample point counts on.
    frame.resize(layout->sizeHint());

    const QImage image = renderToImage(&frame, kScale).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return std::nullopt;
    const double x = isOn ? (g.inset + kPadding + kSampleInset) * kScale
                          : (g.width + kPadding - g.inset - kSampleInset) * kScale;
    const double y = (g.height * 0.5 + kPadding) * kScale;
    const QPoint pixel(static_cast<int>(x), static_cast<int>(y));
    if (!image.rect().contains(pixel)) return std::nullopt;
    const QColor color = image.pixelColor(pixel).toRgb();
    if (!color.isValid()) return std::nullopt;
    return Rgb{color.redF(), color.greenF(), color.blueF()};
}

double maxComponent(const Rgb& c) {
    return std::max({c.red, c.green, c.blue});
}

double saturation(const Rgb& c) {
    const double high = maxComponent(c);
    // Black has no saturation, and the division below would be by zero.
    if (high == 0) return 0;
    // The spread of the channels relative to the strongest: (0.8, 0.4, 0.2) gives 0.6 / 0.8 =
    // 0.75, and any grey gives 0.
    return (high - std::min({c.red, c.green, c.blue})) / high;
}

// The gap between the two limits is deliberate room: an accent must be clearly coloured and the
// off track almost grey, and a value between them fails either way.
constexpr double kOnSaturation = 0.5;
constexpr double kOffSaturation = 0.08;

}  // namespace

void testPopoverFittingSize() {
    // The root view as the panel shows it, asked for the size it prefers.
    HostingView host(AppServices::shared().rootView(Defaults::standard()), HostingView::Sizing::PreferredContentSize);
    // The size is asked for only after these passes, so that it comes from a finished layout.
    for (int pass = 0; pass < kLayoutPasses; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize fitting = host.fittingSize();
    check("popover content measures its real width", fitting.width() == kPanelWidth, QString::number(fitting.width()));
    check("popover content measures a real height (not placeholder territory)",
          fitting.height() >= kLeastFittingHeight && fitting.height() <= kMostFittingHeight,
          QString::number(fitting.height()));
}

void testStablePanelPolicy() {
    const QStringList none;
    const QStringList flag{MenuPanelController::kTestStablePanelArgument};
    check("macOS 26 preserves dynamic panel geometry",
          !MenuPanelController::usesStablePanel(kDynamicMajor, none));
    check("macOS 27 selects stable AppKit geometry",
          MenuPanelController::usesStablePanel(kStableMajor, none));
    // Uses the version that would otherwise be dynamic, so the result can only come from the flag.
    check("stable-geometry test flag selects the beta path",
          MenuPanelController::usesStablePanel(kDynamicMajor, flag));
    check("macOS 26 preserves tab transitions", slides(kDynamicMajor, none));
    check("macOS 27 disables geometry-moving tab transitions", !slides(kStableMajor, none));
    // The two kinds differ here: with no active session, a dynamic panel counts as shown because
    // it exists, while a stable one, made ahead of time, doesn't.
    check("macOS 26 still treats an existing hidden dynamic panel as owned",
          shown(kDynamicMajor, true, false));
    check("macOS 27 treats its launch-prepared panel as hidden", !shown(kStableMajor, true, false));
    check("macOS 27 keeps an active session owned if AppKit orders its panel out",
          shown(kStableMajor, true, true));
    bool neverShown = true;
    // Four cases, both versions with and without an active session: with no panel, none of them
    // may count as shown.
    for (int major : {kDynamicMajor, kStableMajor}) {
        for (bool active : {false, true}) neverShown = neverShown && !shown(major, false, active);
    }
    check("no panel is never treated as shown", neverShown);
}

void testTabPickerGeometry() {
    // Without the flag nothing is measured and no check is recorded, since these positions belong
    // to the stable panel.
    if (!QCoreApplication::arguments().contains(MenuPanelController::kTestStablePanelArgument)) return;
    const PickerMeasure at400 = measureTabPicker(400);
    check("geometry: picker at the inset in a 400-point host", pickerAtInset(at400), pickerDetail(at400));
    // 64 points narrower than the panel, and the last host is 64 wider. Centred content would move
    // its leading edge by 32 points each way, far beyond the tolerance of 0.5.
    const PickerMeasure at336 = measureTabPicker(336);
    check("geometry: a 336-point proposal must NOT shift the leading edge (macOS 27 repro)",
          pickerAtInset(at336), pickerDetail(at336) + " " + scrollDetail(at336));
    const PickerMeasure at464 = measureTabPicker(464);
    check("geometry: a 464-point proposal must not shift the leading edge either", pickerAtInset(at464),
          pickerDetail(at464));
}

void testPanelSwitchRender() {
    const std::pair<const char*, bool> appearances[] = {{"light", false}, {"dark", true}};
    const std::pair<const char*, ControlSize> sizes[] = {
        {"regular", ControlSize::Regular}, {"small", ControlSize::Small}, {"mini", ControlSize::Mini}};
    for (const auto& [appearanceName, dark] : appearances) {
        for (const auto& [sizeName, size] : sizes) {
            const QString label = QString(appearanceName) + " " + sizeName;
            const std::optional<Rgb> on = sampleSwitchColor(true, dark, size);
            // Not sampled when the first state gave nothing, as the pair has already failed by
            // then.
            const std::optional<Rgb> off = on ? sampleSwitchColor(false, dark, size) : std::nullopt;
            if (!on || !off) {
                check("panel switch renders (" + label + ")", false);
                continue;
            }
            const double onSat = saturation(*on);
            const double offSat = saturation(*off);
            check("panel switch: on is the accent, off is neutral (" + label + ")",
                  maxComponent(*on) != 0 && onSat > kOnSaturation && offSat < kOffSaturation,
                  QString::asprintf("on sat %.2f, off sat %.2f", onSat, offSat));
        }
    }
    const int major = PlatformVersion::current().major;
    // The expected figures below hold only from this version on, so older systems stop after the
    // colour checks.
    if (major < kSlimControlsMajor) return;
    // Written out here so that a change in the switch's table is noticed. The first pair and the
    // last number of each entry are also the slim figures in assumedGeometry, so a deliberate
    // change has to be made in both places.
    const bool native =
        PanelSwitchMetrics::forSize(ControlSize::Regular, major) ==
            PanelSwitchMetrics{{54, 24}, {32, 20}, 2} &&
        PanelSwitchMetrics::forSize(ControlSize::Small, major) == PanelSwitchMetrics{{44, 20}, {26, 16}, 2} &&
        PanelSwitchMetrics::forSize(ControlSize::Mini, major) == PanelSwitchMetrics{{36, 16}, {21, 13}, 1.5};
    check("panel switch: native macOS 26+ geometry", native);
}

}  // namespace SelfTest
