/*
 * Turns a variant or kind word into a demonstration alert, draws it in an off-screen widget and
 * writes the picture to a path. The render functions at the end are the entry points: each gets
 * its data from islandVariant, stickyVariant or SmartAlertSamples, passes it to the matching image
 * function, and hands the image and a log line to RenderFrame. The image functions put a scene
 * widget on the stack, so it lives just long enough for renderToImage. Pills and cards are painted
 * by the alerts' own views and painters; the widgets here add the backdrop, margins and placing.
 * Renders that set the process-wide asset flag do so before any widget is built, and nothing here
 * resets it.
 */
#include "tools/render/alert_renders.h"

#include "alerts/island_shadows.h"
#include "alerts/notch_island_surface.h"
#include "alerts/notch_stage_view.h"
#include "alerts/smart_alert_engine.h"
#include "alerts/smart_alert_samples.h"
#include "alerts/smart_alert_view.h"
#include "alerts/sticky_pill_content.h"
#include "battery/formatting.h"
#include "platform/localization.h"
#include "platform/render.h"
#include "tools/render/render_frame.h"
#include "ui/palette.h"
#include "ui/render_flags.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace AlertRenders {

namespace {

using Tone = StickyAlert::Tone;

// The demonstration's heaviest application and devices.
const QString kHeaviestApp = QStringLiteral("Chrome");
// Two sets of AirPods texts are kept: the island ones feed islandVariant, the asset ones feed the
// pictures of stickyVariant. Changing one set leaves the other pictures as they are.
const QString kIslandAirPodsName = QStringLiteral("Halvard’s AirPods Pro");
const QString kIslandAirPodsID = QStringLiteral("airpods:x");
const QString kIPhoneName = QStringLiteral("iPhone");
const QString kIPhoneID = QStringLiteral("ios:x");
const QString kAssetAirPodsName = QStringLiteral("AirPods Pro");
const QString kAssetAirPodsID = QStringLiteral("airpods:web");
const QString kAirPodsSymbol = QStringLiteral("airpods.pro");
const QString kIPhoneSymbol = QStringLiteral("iphone");
// Below this an AirPods pill of the pictures is critical.
constexpr qint64 kAirPodsLowFrom = 11;

// The island scene's notch and the menu-bar strip's opacity.
constexpr double kStripOpacity = 0.34;
constexpr double kNotchWidth = 186;
constexpr double kNotchHeight = 33;
constexpr double kNotchCornerRadius = 11;
// The pill's surface alone.
constexpr double kPillCornerRadius = 16;

// --- The demonstration pills and cards of the island scene ---

StickyAlert lowPill() {
    // 18 percent with 22 minutes left, so the island's default pill carries the same wording as
    // the asset pictures.
    return assetLowSticky(18, 22);
}

// The numbers go both into the fields and into the texts, from the same constants, so the pill's
// figure and its sentence can't disagree.
StickyAlert criticalPill() {
    constexpr qint64 kPercent = 4, kMinutes = 5;
    StickyAlert pill;
    pill.tone = Tone::critical;
    pill.percent = kPercent;
    pill.minutesLeft = kMinutes;
    pill.title = localized("%lld%% — plug in now", {kPercent});
    pill.detail = localized("Your computer will sleep in about %lld minutes.", {kMinutes});
    return pill;
}

// With no deviceID or symbol the pill stands for the computer itself, as "pill-charging" uses it;
// the AirPods variants pass both. The detail and minutesLeft stay at their defaults.
StickyAlert chargingPill(qint64 percent, const QString& title, std::optional<QString> deviceID = std::nullopt,
                         std::optional<QString> symbol = std::nullopt) {
    StickyAlert pill;
    pill.tone = Tone::charging;
    pill.percent = percent;
    pill.title = title;
    pill.deviceID = std::move(deviceID);
    pill.symbol = std::move(symbol);
    return pill;
}

// The caller chooses the tone; it is not derived from the percent here. "pill-iphone" passes
// critical with 8, while assetAirPodsSticky works its tone out from a threshold first.
StickyAlert devicePill(Tone tone, qint64 percent, const QString& name, DeviceLevel::Kind kind, const QString& id,
                       const QString& symbol) {
    StickyAlert pill;
    pill.tone = tone;
    pill.percent = percent;
    pill.title = localized("%@ at %lld%%", {name, percent});
    // The detail comes from the alert engine's own wording for this kind of device, asked with a
    // count of 1, so the picture follows the engine when that text changes.
    pill.detail = SmartAlertEngine::deviceDetail(kind, 1);
    pill.deviceID = id;
    pill.symbol = symbol;
    return pill;
}

StickyAlert islandAirPodsPill() {
    return devicePill(Tone::low, 18, kIslandAirPodsName, DeviceLevel::Kind::airPods, kIslandAirPodsID,
                      kAirPodsSymbol);
}

// A card of the island scene: the pill's texts, sticky, not charging.
SmartAlert islandCard(AlertKind kind, const StickyAlert& pill, std::optional<QString> symbol = std::nullopt) {
    SmartAlert card;
    card.kind = kind;
    card.percent = pill.percent;
    card.charging = false;
    card.title = pill.title;
    card.detail = pill.detail;
    card.symbolOverride = std::move(symbol);
    card.sticky = true;
    return card;
}

// --- The scenes ---

// The desktop under the island: a gradient, the menu-bar strip and the notch, with the island's
// view over the whole scene.
class IslandScene : public QWidget {
public:
    // The view works on the caller's stage by reference, so the stage must outlive this scene. The
    // empty callback means that nothing happens when the view calls back.
    IslandScene(NotchStage& stage, double stripHeight) : stripHeight_(stripHeight) {
        setObjectName("island-scene");
        resize(static_cast<int>(kSceneWidth), static_cast<int>(kSceneHeight));
        // The parent owns the view, and Qt paints a child after its parent, so the island lands on
        // top of the desktop, strip and notch drawn in paintEvent.
        auto* island = new NotchStageView(stage, [] {}, this);
        island->setGeometry(rect());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient desktop(QPointF(0, 0), QPointF(width(), height()));
        desktop.setColorAt(0, Palette::islandSceneDesktopTop);
        desktop.setColorAt(0.5, Palette::islandSceneDesktopMiddle);
        desktop.setColorAt(1, Palette::islandSceneDesktopBottom);
        painter.fillRect(rect(), desktop);
        painter.fillRect(QRectF(0, 0, width(), stripHeight_), withOpacity(Palette::black, kStripOpacity));
        // Painted after the translucent strip, so that the notch keeps its own colour where the
        // two overlap.
        painter.fillPath(notchPath(), Palette::notch);
    }

private:
    // Square at the top, rounded at the bottom, centred on the top edge.
    QPainterPath notchPath() const {
        // In a widget 586 wide the notch would run from x = 200 to x = 386, since (586 - 186) / 2
        // = 200.
        const QRectF notch((width() - kNotchWidth) / 2, 0, kNotchWidth, kNotchHeight);
        const double r = kNotchCornerRadius;
        QPainterPath path;
        path.moveTo(notch.topLeft());
        path.lineTo(notch.right(), notch.top());
        path.lineTo(notch.right(), notch.bottom() - r);
        // Qt measures arc angles from three o'clock, counter-clockwise when positive. The box is a
        // whole circle of 2r in the corner, here 22 by 22; starting at 0 and sweeping -90 goes
        // from the right side down to the bottom edge, turning with the path.
        path.arcTo(QRectF(notch.right() - 2 * r, notch.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
        path.lineTo(notch.left() + r, notch.bottom());
        // The mirror corner: from 270, the bottom of its circle, another -90 ends at the left
        // side. Closing the path then draws the left edge up to the start.
        path.arcTo(QRectF(notch.left(), notch.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
        path.closeSubpath();
        return path;
    }

    double stripHeight_;
};

// The live pill alone on its surface, with the collapsed island's shadows, in a transparent margin.
class PillAsset : public QWidget {
public:
    explicit PillAsset(const StickyAlert& sticky) : sticky_(sticky) {
        setObjectName("sticky-pill-asset");
        setAttribute(Qt::WA_TranslucentBackground);
        const QSizeF pill = StickyPillContent::size(sticky_);
        // Rounded up so that a fractional pill size never loses its last pixels: a total of 160.4
        // becomes 161. The pill itself is still painted at its exact size from the margin.
        resize(static_cast<int>(std::ceil(pill.width() + 2 * kAssetMargin)),
               static_cast<int>(std::ceil(pill.height() + 2 * kAssetMargin)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF pill(QPointF(kAssetMargin, kAssetMargin), StickyPillContent::size(sticky_));
        // Expansion 0 with presence 1 describes an island that is fully there but still collapsed.
        // Only the shadows of the resulting frame are used; the geometry comes from the pill
        // rectangle above.
        NotchStageView::Presentation collapsed;
        collapsed.expansion = 0;
        collapsed.presence = 1;
        const QList<Shadow> shadows =
            NotchStageView::frame(pill.width(), 0, pill.size(), pill.size(), sticky_.tint(), collapsed).shadows;
        // The shadows must come before the clip is set, because they lie largely outside the pill
        // and the clip would cut them away.
        paintRoundedShadows(painter, pill, kPillCornerRadius, shadows);
        QPainterPath clip;
        clip.addRoundedRect(pill, kPillCornerRadius, kPillCornerRadius);
        // Keeps the surface and the contents inside the rounded corners.
        painter.setClipPath(clip);
        NotchIslandSurface::paint(painter, pill, kPillCornerRadius);
        StickyPillContent::paint(painter, pill, sticky_);
    }

private:
    StickyAlert sticky_;
};

// A card alone in a transparent margin: the card's own view, moved so the card stands the margin
// from each edge (its shadows reach into the margin and end at its edge).
class CardAsset : public QWidget {
public:
    CardAsset(const SmartAlert& alert, double margin) {
        setObjectName("alert-card-asset");
        setAttribute(Qt::WA_TranslucentBackground);
        auto* card = new SmartAlertView(alert, 1, this);
        const QRectF cardRect = card->cardRect();
        // The card's rectangle sits somewhere inside its view, so the view is shifted by the
        // difference. If the card began at x = 30 in the view and the margin were 24, the view
        // would move to -6 and the card would start at 24; what hangs over the widget's edge is
        // cut off.
        card->move(static_cast<int>(margin - cardRect.left()), static_cast<int>(margin - cardRect.top()));
        resize(static_cast<int>(std::ceil(cardRect.width() + 2 * margin)),
               static_cast<int>(std::ceil(cardRect.height() + 2 * margin)));
    }
};

// A card at the top of a dark gradient.
class AlertScene : public QWidget {
public:
    explicit AlertScene(const SmartAlert& alert) {
        setObjectName("alert-scene");
        resize(static_cast<int>(kAlertSceneWidth), static_cast<int>(kAlertSceneHeight));
        auto* card = new SmartAlertView(alert, 1, this);
        // Centres the whole view, not just the card's rectangle, and leaves its top at the scene's
        // edge.
        card->move((width() - card->width()) / 2, 0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient backdrop(QPointF(0, 0), QPointF(0, height()));
        backdrop.setColorAt(0, Palette::alertSceneTop);
        backdrop.setColorAt(1, Palette::alertSceneBottom);
        painter.fillRect(rect(), backdrop);
    }
};

QString sizeText(const QImage& image) {
    return RenderFrame::sizeText(RenderFrame::pointSize(image));
}

}  // namespace

// Matches the word exactly and falls back to the low pill for an unknown or empty one, so a
// mistyped variant still gives a picture. Card variants carry the pill as well, because the stage
// is given both, and the face decides which one it is asked to show.
IslandVariant islandVariant(const QString& variant) {
    const StickyAlert low = lowPill();
    const StickyAlert critical = criticalPill();
    const StickyAlert airPods = islandAirPodsPill();
    if (variant == "pill-airpods") return {airPods, std::nullopt, IslandFace::pill};
    if (variant == "pill-iphone") {
        return {devicePill(Tone::critical, 8, kIPhoneName, DeviceLevel::Kind::iPhone, kIPhoneID, kIPhoneSymbol),
                std::nullopt, IslandFace::pill};
    }
    if (variant == "pill-airpods-charging") {
        return {chargingPill(19, QStringLiteral("AirPods"), kIslandAirPodsID, kAirPodsSymbol), std::nullopt,
                IslandFace::pill};
    }
    if (variant == "card-airpods") {
        // islandCard takes only the percent and texts from the pill, so the symbol has to be
        // passed again for the card to have it.
        return {airPods, islandCard(AlertKind::deviceLow, airPods, kAirPodsSymbol), IslandFace::card};
    }
    if (variant == "pill-critical") return {critical, std::nullopt, IslandFace::pill};
    if (variant == "pill-charging") return {chargingPill(4, localized("Charging")), std::nullopt, IslandFace::pill};
    if (variant == "card-low") return {low, islandCard(AlertKind::lowPredictive, low), IslandFace::card};
    // Same as "card-low", but the last member asks setUpStage for the close button.
    if (variant == "card-hover") return {low, islandCard(AlertKind::lowPredictive, low), IslandFace::card, true};
    if (variant == "card-critical") {
        return {critical, islandCard(AlertKind::critical, critical), IslandFace::card};
    }
    return {low, std::nullopt, IslandFace::pill};
}

// Content goes in before the face that refers to it. An absent card or close button is skipped
// here, not cleared, so give this a fresh stage, as renderAlertPill does.
void setUpStage(NotchStage& stage, const IslandVariant& variant) {
    stage.setRestInset(kRestInset);
    stage.setSticky(variant.sticky);
    if (variant.card) stage.setCard(variant.card);
    stage.setFace(variant.face);
    if (variant.showsClose) stage.setShowsClose(true);
}

StickyAlert assetLowSticky(qint64 percent, std::optional<qint64> minutes) {
    StickyAlert pill;
    pill.tone = Tone::low;
    pill.percent = percent;
    pill.minutesLeft = minutes;
    // Without minutes the title is worded for a duration of 0, while minutesLeft stays empty.
    pill.title = localized("About %@ left", {formatDuration(minutes.value_or(0))});
    pill.detail = localized("%@ is the heaviest right now — wrap up or plug in.", {kHeaviestApp});
    return pill;
}

StickyAlert assetAirPodsSticky(qint64 percent) {
    // At 10 percent the pill is critical; at 11 it is low.
    return devicePill(percent < kAirPodsLowFrom ? Tone::critical : Tone::low, percent, kAssetAirPodsName,
                      DeviceLevel::Kind::airPods, kAssetAirPodsID, kAirPodsSymbol);
}

// Reads NAME[:PERCENT[:MINUTES]]. "card:18:22" gives a low card with 18 percent and 22 minutes;
// "airpods:8" gives a critical AirPods pill. An unknown name, or an empty word, gives the low
// pill.
StickyVariant stickyVariant(const QString& variant) {
    // Empty parts are dropped, so a field can't be left blank to reach the next one: "card::30"
    // reads 30 as the percent and has no minutes.
    const QStringList parts = variant.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QString name = parts.value(0);
    const qint64 p = parts.size() > 1 ? RenderFrame::integerWord(parts[1]).value_or(kDefaultStickyPercent)
                                      : kDefaultStickyPercent;
    const std::optional<qint64> m = parts.size() > 2 ? RenderFrame::integerWord(parts[2]) : std::nullopt;

    if (name == "card") return {assetLowSticky(p, m), true};
    if (name == "airpods-card") return {assetAirPodsSticky(p), true};
    // Unlike the island's critical pill, this one sets no detail.
    if (name == "critical") {
        StickyAlert pill;
        pill.tone = Tone::critical;
        pill.percent = p;
        pill.minutesLeft = m;
        pill.title = localized("%lld%% — plug in now", {p});
        return {pill, false};
    }
    if (name == "charging") return {chargingPill(p, localized("Charging")), false};
    if (name == "airpods") return {assetAirPodsSticky(p), false};
    if (name == "airpods-charging") {
        return {chargingPill(p, kAssetAirPodsName, kAssetAirPodsID, kAirPodsSymbol), false};
    }
    return {assetLowSticky(p, m), false};
}

QImage islandSceneImage(NotchStage& stage, double stripHeight) {
    IslandScene scene(stage, stripHeight);
    return renderToImage(&scene, kIslandScale);
}

QImage stickyAssetImage(const StickyVariant& variant) {
    if (variant.drawsCard) {
        // The card is made from the pill by StickyAlert itself, and uses alertCardImage's default
        // margin and scale, not the pill's kAssetScale.
        return alertCardImage(variant.sticky.card());
    }
    PillAsset asset(variant.sticky);
    return renderToImage(&asset, kAssetScale);
}

QImage alertCardImage(const SmartAlert& alert, double margin, double scale) {
    CardAsset asset(alert, margin);
    return renderToImage(&asset, scale);
}

QImage alertSceneImage(const SmartAlert& alert) {
    AlertScene scene(alert);
    return renderToImage(&scene, kAlertScale);
}

void renderAlertPill(const QString& path, const QString& variant) {
    // Set before the stage and its view exist, so that whatever reads the flag while they are
    // built or painted sees it.
    RenderFlags::assetRenderMode = true;
    NotchStage stage;
    setUpStage(stage, islandVariant(variant));
    const QImage image = islandSceneImage(stage);
    RenderFrame::finish(RenderFrame::writeRendered(
        image, path, "rendered alert-pill(" + variant + ") " + sizeText(image) + " -> " + path, "pill render failed"));
}

void renderStickyAsset(const QString& path, const QString& variant) {
    RenderFlags::assetRenderMode = true;
    const QImage image = stickyAssetImage(stickyVariant(variant));
    RenderFrame::finish(RenderFrame::writeRendered(
        image, path, "rendered sticky(" + variant + ") " + sizeText(image) + " -> " + path,
        "sticky asset render failed"));
}

void renderAlertCard(const QString& path, const QString& kind) {
    // The one alert render that leaves the asset flag alone.
    const QImage image = alertCardImage(SmartAlertSamples::sample(kind));
    RenderFrame::finish(RenderFrame::writeRendered(
        image, path, "rendered alert-card(" + kind + ") " + sizeText(image) + " -> " + path,
        "alert-card render failed"));
}

void renderAlert(const QString& path, const QString& kind) {
    RenderFlags::assetRenderMode = true;
    const QImage image = alertSceneImage(SmartAlertSamples::sample(kind));
    RenderFrame::finish(RenderFrame::writeRendered(
        image, path, "rendered alert(" + kind + ") " + sizeText(image) + " -> " + path, "alert render failed"));
}

}  // namespace AlertRenders
