#pragma once

#include "alerts/breathing_glow_view.h"
#include "battery/battery_snapshot.h"
#include "battery/live_reading.h"
#include "ui/dynamic_color.h"
#include "ui/rounded_shadow_effect.h"

#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class LiveValue;
class SpringAnimation;

// The hero's three colours: its gradient's top and bottom, and the glow of its edge line.
struct HeroColors {
    DynamicColor top;
    DynamicColor bottom;
    DynamicColor glow;

    bool operator==(const HeroColors&) const = default;
};

// How the edge line at the end of the fill is drawn: a 2-point line in the glow colour with two
// glows around it, the first of `opacity` and `radius`, the second of 0.55 × that opacity and
// 2.3 × that radius.
struct HeroEdgeStyle {
    double opacity = 0;
    double radius = 0;

    bool operator==(const HeroEdgeStyle&) const = default;
};

// The hero's sizes, in points.
struct MacHeroCardMetrics {
    double cornerRadius = 16;
    double padding = 14;
    double spacing = 12;  // between the symbol and the lines
    double symbolFrameWidth = 26;
    double symbolPixelSize = 17;  // the title2 text style
    double symbolOpacity = 0.95;
    double fillStartOpacity = 0.07;
    double fillEndOpacity = 0.15;
    double restOpacity = 0.2;  // black over the part above the charge
    double glowStripWidth = 56;
    double glowStripOpacity = 0.16;
    double edgeLineWidth = 2;
    double layerLineWidth = 82;     // the breathing line's frame
    double layerLineShift = 40;     // towards the trailing side: its centre 1 inside the fill's edge
    double edgeHaloOpacity = 0.55;  // of the edge's opacity
    double edgeHaloRadius = 2.3;    // of the edge's radius
    double edgeTextGap = 3;         // the edge line stops this far around the text it would cross
    double borderWidth = 1;
    double borderTopOpacity = 0.3;
    double borderBottomOpacity = 0.02;
    double shadowRadius = 12;
    double shadowOffsetY = 5;
    double chargingShadowOpacity = 0.25;  // of the glow colour
    double restingShadowOpacity = 0.3;    // black
    // A change of the charge springs the fill while the panel is open.
    double fillResponse = 0.55;
    double fillDampingFraction = 0.85;
};

// The two white lines of the hero: a title over a dimmer subtitle.
namespace HeroCardLines {

constexpr double kTitlePixelSize = 17;
constexpr double kSpacing = 2;
constexpr double kSubtitleOpacity = 0.66;

double height();
// Draws the two lines from `topLeft`, each cut to `width`.
void paint(QPainter& painter, const QPointF& topLeft, double width, const QString& title,
           const QString& subtitle);
// The boxes the two lines' letters cover when painted so.
QList<QRectF> textBoxes(const QPointF& topLeft, double width, const QString& title, const QString& subtitle);

}  // namespace HeroCardLines

// The hero's live power lines. It alone listens to the panel's live value, so a live tick
// repaints these two lines and nothing else.
class HeroLivePowerLines : public QWidget {
    Q_OBJECT

public:
    explicit HeroLivePowerLines(LiveValue* live, QWidget* parent = nullptr);

    void setSnapshot(const std::optional<BatterySnapshot>& snapshot);
    QString title() const;
    QString subtitle() const;
    // Where the lines' letters are, in this view's coordinates.
    QList<QRectF> textBoxes() const;

    // The snapshot with its live power and voltage replaced by the reading's (both absent
    // without a reading).
    static BatterySnapshot applyLiveReading(BatterySnapshot snapshot,
                                            const std::optional<LiveReading>& reading);
    // "Power adapter · Battery 12.61 V", "Battery · 12.61 V", or the source alone without a voltage.
    static QString liveLine(const BatterySnapshot& snapshot);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

Q_SIGNALS:
    // The lines say something else (their letters may cover another part of the card).
    void textChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void liveChanged();

    QPointer<LiveValue> live_;
    std::optional<BatterySnapshot> snapshot_;
};

// The large coloured card under the Mac tab's header: the charge as a light band filling the card
// from the leading edge, the state in its colours and symbol, and the live power lines.
class MacHeroCard : public QWidget {
    Q_OBJECT

public:
    using Metrics = MacHeroCardMetrics;

    explicit MacHeroCard(LiveValue* live, QWidget* parent = nullptr);

    // A new reading; the fill springs to a new charge while the panel is open.
    void setSnapshot(const std::optional<BatterySnapshot>& snapshot, bool popoverOpen);
    // The edge line's look; repaints when it changes.
    void setEdgeStyle(HeroEdgeStyle style);
    // The breathing glow line in place of the painted edge line (none: the painted line).
    void setLayerLine(const std::optional<BreathingGlowLine>& line);
    BreathingGlowView* layerLine() const { return layerView_; }
    // The card's shadow: a widget of its own in the card's parent, stacked under the card.
    RoundedShadowView* shadow() const { return shadow_; }
    HeroLivePowerLines* lines() const { return lines_; }
    double shownFraction() const { return fraction_; }

    // --- The rules, on given values ---
    static HeroColors heroColors(const std::optional<BatterySnapshot>& snapshot);
    static QString heroSymbol(const std::optional<BatterySnapshot>& snapshot);
    // What the card shows, in words: the level and whether it charges, is plugged in or runs on
    // the battery ("47%, Charging"); "Unknown" without a reading.
    static QString accessibleText(const std::optional<BatterySnapshot>& snapshot);
    // The charge as a fraction of the card: 0 without a reading, the percent clamped to 0-100.
    static double levelFraction(const std::optional<BatterySnapshot>& snapshot);
    // The filled part's width in a card `cardWidth` wide; never negative.
    static double fillWidth(double cardWidth, double fraction);
    // Where the edge line may draw: the card less a margin around the letters it would cross, so
    // the line passes behind the text instead of through it.
    static QPainterPath edgeArea(const QRectF& card, const QList<QRectF>& textBoxes, double gap);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The shadow's colour for the state and the appearance.
    void updateColors();
    // The card without its children: the breathing line's underlay too.
    void paintCard(QPainter& painter);
    void paintLevel(QPainter& painter, const HeroColors& colors, Appearance look);
    // The breathing line draws the card under its glow: a change of the card repaints it too.
    void repaintLayerLine();
    // Moves the breathing line to the fill's edge, its shown area clear of the lines' letters.
    void placeLayerLine();
    // The lines' letters in the card's coordinates (a live tick repaints the card beneath them too).
    QList<QRectF> textBoxesInCard() const;

    HeroLivePowerLines* lines_;
    std::optional<BatterySnapshot> snapshot_;
    HeroEdgeStyle edge_;
    double fraction_ = 0;
    QPointer<SpringAnimation> fillAnimation_;
    BreathingGlowView* layerView_ = nullptr;
    QPointer<RoundedShadowView> shadow_;
};
