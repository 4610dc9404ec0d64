#pragma once

#include "alerts/island_animation.h"
#include "alerts/notch_stage.h"
#include "ui/blur_layer.h"

#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

struct NotchStageMetrics {
    double cardCornerRadius = 30;
    double pillCornerRadius = 16;
    double hiddenOffset = -180;
    QSizeF cardPlaceholder{358, 1};
    QSizeF pillPlaceholder{1, 32};
    double collapsedCardScale = 0.9;
    double collapsedCardBlur = 6;
    double expandedPillScale = 1.12;
    double expandedPillBlur = 5;
    // The black shadow and the tint's, expanded (card) and collapsed (pill).
    double cardShadowOpacity = 0.6;
    double pillShadowOpacity = 0.5;
    double cardShadowRadius = 30;
    double pillShadowRadius = 13;
    double cardShadowOffset = 18;
    double pillShadowOffset = 7;
    double cardTintShadowOpacity = 0.22;
    double pillTintShadowOpacity = 0.3;
    double cardTintShadowRadius = 40;
    double pillTintShadowRadius = 16;
    QPointF tintShadowOffset{0, 4};
    double closeSize = 18;
};

// The island's root view: it draws the presenter's stage and morphs between the card and the pill
// (the island's size, the two faces cross-fading, growing or shrinking and blurring), drops in from
// above the window and leaves upwards. It tells the stage when the pointer is over the island and
// calls `onDismiss` on a click on it (or its "Dismiss" accessibility action).
class NotchStageView : public QWidget {
    Q_OBJECT

public:
    using Metrics = NotchStageMetrics;

    // Where the island's animations stand: expansion 1 shows the card form, 0 the pill; presence
    // 1 shows the island, 0 hides it above the window; the battery liquid's fill; the close glyph.
    struct Presentation {
        double expansion = 1;
        double presence = 0;
        double fill = 1;
        double close = 0;
        bool operator==(const Presentation&) const = default;
    };

    // One frame of the island, from the presentation and the two faces' sizes.
    struct Frame {
        QRectF island;
        double cornerRadius = 0;
        double opacity = 0;
        QRectF cardLayer;
        double cardOpacity = 0, cardScale = 1, cardBlur = 0;
        QRectF pillLayer;
        double pillOpacity = 0, pillScale = 1, pillBlur = 0;
        QRectF close;
        double closeOpacity = 0;
        QList<Shadow> shadows;
    };
    static Frame frame(double windowWidth, double restInset, const QSizeF& cardSize, const QSizeF& pillSize,
                       const QColor& tint, const Presentation& presentation, const Metrics& m = {});

    // The card form shows while the face is the card or there is no pill.
    static bool isExpanded(const NotchStage& stage);
    // The card drawn in the card form: a sticky card shows the live pill's latest values (unless the
    // pill is charging); without a card, the pill's card form.
    static std::optional<SmartAlert> displayedCard(const NotchStage& stage);
    static QString accessibilityText(const NotchStage& stage);
    // Where the presentation comes to rest for the stage's state.
    static Presentation target(const NotchStage& stage);

    NotchStageView(NotchStage& stage, std::function<void()> onDismiss, QWidget* parent = nullptr);

    const NotchStage& stage() const { return stage_; }
    const Presentation& presentation() const { return presentation_; }
    // Whether changes animate (a window on screen) or take effect at once (a picture).
    void setAnimated(bool animated) { animated_ = animated; }
    // Whether shadows and translucency are drawn (off without a compositor: the window is then cut
    // to the island's shape and drawn opaque).
    void setTranslucent(bool translucent);
    // The island's current frame and the area that takes the pointer (the rounded island and the
    // close glyph), in the view's coordinates.
    Frame currentFrame() const;
    QPainterPath islandShape() const;
    void dismiss();

    // Paints the island as it stands now.
    void paintStage(QPainter& painter) const;

Q_SIGNALS:
    // The island moved or changed its size or shape.
    void shapeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void stageChanged(const IslandAnimation& animation);
    void animate(double Presentation::*channel, QPointer<QVariantAnimation>& running, double target,
                 const IslandAnimation& animation);
    void presentationChanged();
    void fillChanged();
    QColor tint() const;

    NotchStage& stage_;
    std::function<void()> onDismiss_;
    Presentation presentation_;
    Presentation targets_;
    double paintedFill_ = -1;  // the liquid's fill at the last paint
    QPointer<QVariantAnimation> expansionAnimation_;
    QPointer<QVariantAnimation> presenceAnimation_;
    QPointer<QVariantAnimation> fillAnimation_;
    QPointer<QVariantAnimation> closeAnimation_;
    bool translucent_ = true;
    bool animated_ = false;
    QString accessibleText_;
    Metrics metrics_;
};
