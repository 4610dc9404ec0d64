#pragma once

#include "alerts/notch_stage.h"
#include "alerts/sticky_alert.h"
#include "settings/smart_alert.h"

#include <QImage>
#include <QString>

#include <optional>

// "--renderalertpill", "--renderstickyasset", "--renderalertcard" and "--renderalert": pictures of
// the alert island, of its live pill or a card alone, and of a card on a dark gradient.
namespace AlertRenders {

// The island scene: 480 × 250 points at scale 3, under a menu-bar strip 37 points high.
constexpr double kSceneWidth = 480;
constexpr double kSceneHeight = 250;
constexpr double kStripHeight = 37;
// Where the island rests below a 37-point menu bar (the presenter's rule: the bar plus 10).
constexpr double kRestInset = 47;
constexpr double kIslandScale = 3;
// The card on its gradient: 460 × 200 points at scale 2.
constexpr double kAlertSceneWidth = 460;
constexpr double kAlertSceneHeight = 200;
constexpr double kAlertScale = 2;
// A pill or card alone: 56 points of transparent margin around it, at scale 3.
constexpr double kAssetMargin = 56;
constexpr double kAssetScale = 3;
// The percent of a sticky variant without one.
constexpr qint64 kDefaultStickyPercent = 14;

// What the island shows for a variant of "--renderalertpill".
struct IslandVariant {
    std::optional<StickyAlert> sticky;
    std::optional<SmartAlert> card;
    IslandFace face = IslandFace::pill;
    bool showsClose = false;
};
// The variants, compared exactly: "pill-airpods", "pill-iphone", "pill-airpods-charging",
// "card-airpods", "pill-critical", "pill-charging", "card-low", "card-hover", "card-critical";
// anything else shows the low pill.
IslandVariant islandVariant(const QString& variant);
// The stage for a variant, set as the presenter sets it: the pill, the card, the face, the close
// glyph, resting 47 points down.
void setUpStage(NotchStage& stage, const IslandVariant& variant);

// The Mac's low pill of the pictures: `percent`, "About <minutes> left" (0 minutes when none),
// Chrome the heaviest application.
StickyAlert assetLowSticky(qint64 percent, std::optional<qint64> minutes);
// The AirPods Pro pill: critical below 11 %, else low.
StickyAlert assetAirPodsSticky(qint64 percent);

// A variant of "--renderstickyasset": "name:percent:minutes", empty parts dropped.
struct StickyVariant {
    StickyAlert sticky;
    bool drawsCard = false;  // the pill's sticky card instead of the pill
};
StickyVariant stickyVariant(const QString& variant);

// The pictures.
QImage islandSceneImage(NotchStage& stage, double stripHeight = kStripHeight);
QImage stickyAssetImage(const StickyVariant& variant);
// The card alone, `margin` points from each edge of the picture.
QImage alertCardImage(const SmartAlert& alert, double margin = kAssetMargin, double scale = kAssetScale);
QImage alertSceneImage(const SmartAlert& alert);

// The commands; each prints its line and ends the process.
[[noreturn]] void renderAlertPill(const QString& path, const QString& variant);
[[noreturn]] void renderStickyAsset(const QString& path, const QString& variant);
[[noreturn]] void renderAlertCard(const QString& path, const QString& kind);
[[noreturn]] void renderAlert(const QString& path, const QString& kind);

}  // namespace AlertRenders
