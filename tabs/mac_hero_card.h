#pragma once

#include "alerts/breathing_glow_view.h"
#include "battery/battery_snapshot.h"
#include "battery/live_reading.h"
#include "ui/dynamic_color.h"
#include "ui/rounded_shadow_effect.h"

#include <QColor>
#include <QGlyphRun>
#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QRawFont>
#include <QRectF>
#include <QWidget>

#include <array>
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
    double edgeTextGap = 3;         // the edge line's core stops this far around the letters it would cross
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

// One of the two lines, laid out once to be painted often: its glyphs, cut to the width, where
// they are drawn, with each glyph's box, and its colour.
struct Line {
    QList<QGlyphRun> runs;
    QList<QList<QRectF>> boxes;  // of each run's glyphs
    QColor color;
};
using Lines = std::array<Line, 2>;

// The title over the subtitle from `topLeft`, each cut to `width`.
Lines layOut(const QPointF& topLeft, double width, const QString& title, const QString& subtitle);
// Draws the lines; with an `area`, only the glyphs that reach into it.
void paint(QPainter& painter, const Lines& lines, const std::optional<QRectF>& area = std::nullopt);

}  // namespace HeroCardLines

// Where the edge line's bright core stops: each glyph of the lines and a band around its outline,
// a gap wide. The line's glow passes under them. A glyph's outline and band are worked out only
// when a line first comes near it, and kept.
class HeroLetters {
public:
    HeroLetters() = default;
    // Glyphs given by their outlines.
    HeroLetters(const QList<QPainterPath>& glyphs, double gap);
    // The glyphs of `lines`, moved by `offset`.
    static HeroLetters of(const HeroCardLines::Lines& lines, double gap, const QPointF& offset = {});

    // Erases from what `painter` drew the glyphs, grown by the gap, that reach into `area`; its
    // composition mode is kept.
    void erase(QPainter& painter, const QRectF& area) const;
    // Whether `point` lies in a glyph grown by the gap.
    bool contains(const QPointF& point) const;
    // The glyphs' own outlines, all together.
    QPainterPath shapes() const;
    // The boxes of all glyphs grown by the gap, together.
    QRectF bounds() const;

private:
    struct Glyph {
        QRawFont font;
        quint32 index = 0;
        QPointF origin;
        QRectF reach;  // the box of the glyph grown by the gap
        mutable std::optional<QPainterPath> shape;
        mutable QPainterPath margin;
    };
    const Glyph& outlined(const Glyph& glyph) const;

    QList<Glyph> glyphs_;
    double gap_ = 0;
};

// The hero's live power lines. It alone listens to the panel's live value, so a live tick
// repaints these two lines and nothing else.
class HeroLivePowerLines : public QWidget {
    Q_OBJECT

public:
    explicit HeroLivePowerLines(LiveValue* live, QWidget* parent = nullptr);

    void setSnapshot(const std::optional<BatterySnapshot>& snapshot);
    QString title() const;
    QString subtitle() const;
    // Draws the two lines as this view shows them, in its coordinates (with an `area`, only the
    // glyphs that reach into it).
    void paintText(QPainter& painter, const std::optional<QRectF>& area = std::nullopt) const;
    // The lines laid out for the text and the width (a frame of the breathing line draws them too).
    const HeroCardLines::Lines& laidOut() const;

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
    void resizeEvent(QResizeEvent* event) override;

private:
    void liveChanged();

    QPointer<LiveValue> live_;
    std::optional<BatterySnapshot> snapshot_;
    mutable std::optional<HeroCardLines::Lines> laidOut_;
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
    // The lines' letters the edge line's core stops at, in the card's coordinates; worked out again
    // only when the lines' text or place change.
    const HeroLetters& letters() const;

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
    // The card's gradient, its first fill.
    void paintBackground(QPainter& painter, const HeroColors& colors, Appearance look) const;
    void paintLevel(QPainter& painter, const HeroColors& colors, Appearance look);
    // The light band of the charge, the dimmer rest and, while charging, the glow strip.
    void paintFill(QPainter& painter, const HeroColors& colors, Appearance look) const;
    // The edge line's two glows around `line`.
    void paintEdgeGlows(QPainter& painter, const QRectF& line, const QColor& glow) const;
    // The edge line's bright core: `line` filled, less the letters it crosses.
    void paintEdgeCore(QPainter& painter, const QRectF& line, const QColor& color) const;
    // The lines' text as the breathing line draws it over its glow, in the card's coordinates.
    void paintLinesOver(QPainter& painter) const;
    // The breathing line draws the card under its glow: a change of the card repaints it too.
    void repaintLayerLine();
    // Moves the breathing line to the fill's edge.
    void placeLayerLine();
    // The lines say something else: the breathing line draws them again over its glow.
    void textChanged();

    HeroLivePowerLines* lines_;
    std::optional<BatterySnapshot> snapshot_;
    HeroEdgeStyle edge_;
    double fraction_ = 0;
    QPointer<SpringAnimation> fillAnimation_;
    BreathingGlowView* layerView_ = nullptr;
    QPointer<RoundedShadowView> shadow_;

    // Where the lines were when their letters were last worked out (none: worked out again).
    mutable std::optional<QRect> lettersPlace_;
    mutable HeroLetters letters_;
};
